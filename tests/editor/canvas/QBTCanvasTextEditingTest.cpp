// Texts and button titles edited in place: the text tools draw a new text's box and open the editor
// over it, a click in a text or a double click on a titled button opens it, and closing it (Esc or a
// click outside, through the application's pop-up stack) writes the text back as one undo step. Driven
// with presses and keys on the offscreen canvas; the checks read the editor window's frame and font, the
// model, the undo stack and the canvas's pixels. Expected frames are worked out by hand from the zoom,
// the pixels per point and the padding.

#include "CanvasTestHarness.h"
#include "EditorPostedNotifications.h"
#include "QBTAppPatch.h"
#include "QBTApplication.h"
#include "QBTButtonClip.h"
#include "QBTCanvasVendrilView.h"
#include "QBTClipContainer.h"
#include "QBTDocument.h"
#include "QBTExpandingTextClip.h"
#include "QBTInlineTextEditorWindow.h"
#include "QBTInlineTextEditorWindowController.h"
#include "QBTLayoutRule.h"
#include "QBTLocalizationSheetNode.h"
#include "QBTProjectNotifications.h"
#include "QBTSheetRow.h"
#include "QBTMenuFragment.h"
#include "QBTScreenElements.h"
#include "VivuTextLayer.h"
#include "VivuTextNode.h"
#include "ZWBatchPrompter.h"
#include "ZWColor.h"
#include "ZWFont.h"
#include "ZWLog.h"
#include "ZWRunLoop.h"
#include "ZWSystemInfo.h"
#include "ZWUndoManager.h"

#include <QGuiApplication>
#include <algorithm>
#include <QScreen>
#include <QTest>
#include <QTextEdit>
#include <gtest/gtest.h>

namespace {

QBTInlineTextEditorWindowController& inlineEditor()
{
    return QBTInlineTextEditorWindowController::sharedController();
}

std::shared_ptr<VivuTextNode> textNodeOf(const QBTClipBaseElementPtr& element)
{
    auto* access = dynamic_cast<QBTClipTextLayerAccess*>(element.get());
    auto layer = access ? std::dynamic_pointer_cast<VivuTextLayer>(access->textLayer()) : nullptr;
    return layer ? layer->textNode() : nullptr;
}

// The editor font's size in view points.
double editorFontPixels()
{
    const QFont font = inlineEditor().editor()->currentFont();
    const QScreen* screen = QGuiApplication::primaryScreen();
    return font.pointSizeF() * (screen ? screen->logicalDotsPerInchY() : 96.0) / 72.0;
}

// The harness's screen at 100 % with the image's origin at the view's (view points = image pixels at a
// pixel ratio of 1), with the application's pop-up stack.
class TextEditingCanvas {
public:
    QBTApplication app;
    CanvasTestHarness harness;
    std::shared_ptr<ZWBatchPrompter> prompter = std::make_shared<ZWBatchPrompter>();
    ZWPrompter::Scope scope{prompter};
    ZWLogCapture logs;

    TextEditingCanvas()
    {
        while (ZWReferenceTimeGetCurrent() <= canvas().drawingBlockedUntilT())
            ZWRunLoop::runFor(0.02);
        CanvasTestHarness::runEventLoop();
        render(0);
    }
    ~TextEditingCanvas()
    {
        if (inlineEditor().isEditing())
            inlineEditor().window()->hidePopUp();
    }

    QBTCanvasViewController& canvas() { return harness.canvas(); }
    QWidget* view() { return canvas().vendrilView(); }
    QBTMenuFragment& screen() { return harness.screen(); }
    ZWUndoManager& undo() { return *harness.document().undoManager(); }
    double ppp() { return QBTMobileScreenFormatPixelsPerPoint(screen().screenFormatInEditing()); }
    void render(double zoomIncrement)
    {
        canvas()._setZoomIncrementFromNonMouse(zoomIncrement);
        canvas().setPan(QPointF(0, 0));
        canvas().renderNow(canvas().vendrilView());
    }
    QList<QBTClipBaseElementPtr> elementsOfClass(const QString& className)
    {
        QList<QBTClipBaseElementPtr> found;
        for (const QBTClipContainerPtr& container : screen().clipContainers())
            if (QBTClipBaseElementPtr element = QBTElementOfClipContainer(container); element && element->className() == className)
                found.append(element);
        return found;
    }
    // The editor's window frame, in the canvas view's points.
    QRect editorFrameInView()
    {
        const QRect frame = inlineEditor().window()->geometry();
        return QRect(view()->mapFromGlobal(frame.topLeft()), frame.size());
    }
    // View pixels inside `imageRect` darker than mid grey (zoom 1).
    int darkPixelsIn(const QRectF& imageRect)
    {
        CanvasTestHarness::runEventLoop();
        render(0);
        const QImage shown = EditorGrab(view()).convertToFormat(QImage::Format_ARGB32);
        const double ratio = shown.devicePixelRatio();
        int dark = 0;
        for (int y = int(imageRect.top() * ratio); y < int(imageRect.bottom() * ratio); ++y)
            for (int x = int(imageRect.left() * ratio); x < int(imageRect.right() * ratio); ++x)
                if (qGray(shown.pixel(x, y)) < 100)
                    ++dark;
        return dark;
    }
    // A button at `frame` (points) with `style`, laid out and rendered.
    std::shared_ptr<QBTButtonClip> addButton(const QRectF& frame, quint64 style, double padding)
    {
        auto button = std::dynamic_pointer_cast<QBTButtonClip>(QBTElementOfClipContainer(
            harness.delegate.addClipContainerWithClipClass(QStringLiteral("QBTButtonClip"), {}, QStringLiteral("button"), false)));
        button->setButtonStyle(style);
        button->setPaddingInPoints(padding);
        button->priorityRuleForEdge(QBTLayoutEdgeLeft)->setPointOffsetFromConstrainer(frame.x());
        button->priorityRuleForEdge(QBTLayoutEdgeTop)->setPointOffsetFromConstrainer(frame.y());
        button->setContentSizeInPoints(frame.size());
        harness.layOutAndNotify();
        render(0);
        return button;
    }
};

} // namespace

TEST(QBTCanvasTextEditing, ADrawnTextBoxOpensTheEditorOverItAndTheTypedTextIsOneUndoStep)
{
    TextEditingCanvas f;
    f.canvas().setActiveToolName(kVivuToolID_CreateOrEditText_Expanding);
    // Drawn from the bottom right to the top left; the second the other way, elsewhere.
    EditorInput::drag(f.view(), QPointF(150, 120), QPointF(50, 60));
    CanvasTestHarness::runEventLoop();
    ASSERT_TRUE(inlineEditor().isEditing());
    QList<QBTClipBaseElementPtr> texts = f.elementsOfClass(QStringLiteral("QBTExpandingTextClip"));
    ASSERT_EQ(texts.size(), 1);
    const QBTClipBaseElementPtr text = texts[0];
    EXPECT_NEAR(text->priorityRuleForEdge(QBTLayoutEdgeLeft)->pointOffsetFromConstrainer(), 50 / f.ppp(), 1e-6);
    EXPECT_NEAR(text->priorityRuleForEdge(QBTLayoutEdgeTop)->pointOffsetFromConstrainer(), 60 / f.ppp(), 1e-6);
    EXPECT_NEAR(text->contentSizeInPoints().width(), 100 / f.ppp(), 1e-6);
    // An expanding text takes the height of its lines.
    const QRectF frame = text->layoutFrame();
    const QRect opened = f.editorFrameInView();
    EXPECT_EQ(opened.topLeft(), QPoint(47, 60)) << "over the element, 3 points wider each side";
    EXPECT_EQ(opened.width(), 106);
    EXPECT_GE(opened.height(), int(std::lround(std::max(15.0, frame.height())))) << "grown to its first line at most";
    EXPECT_EQ(inlineEditor().editor()->textColor(), QColor(Qt::black));
    const QString before = textNodeOf(text)->text();
    const QRectF inside = frame.adjusted(4, 4, -4, -4);
    const int darkWhenEmpty = f.darkPixelsIn(inside);

    QTest::keyClicks(inlineEditor().editor(), QStringLiteral("Hello"));
    EditorInput::click(f.view(), QPointF(250, 250)); // outside (and clear of the quick tools bar): closes and commits
    CanvasTestHarness::runEventLoop();
    EXPECT_FALSE(inlineEditor().isEditing());
    EXPECT_EQ(textNodeOf(text)->text(), QStringLiteral("Hello"));
    EXPECT_EQ(f.elementsOfClass(QStringLiteral("QBTExpandingTextClip")).size(), 1) << "the closing click made no text";
    EXPECT_EQ(f.canvas().selectedLayers(), QList<std::shared_ptr<VivuLayer>>{text}) << "nor changed the selection";
    EXPECT_GT(f.darkPixelsIn(inside), darkWhenEmpty + 20) << "the text is drawn";
    EXPECT_EQ(f.undo().undoActionName(), QStringLiteral("Edit Text"));

    f.undo().undo();
    EXPECT_EQ(textNodeOf(text)->text(), before);
    EXPECT_EQ(f.darkPixelsIn(inside), darkWhenEmpty);
    EXPECT_EQ(f.undo().undoActionName(), QStringLiteral("Create Text"));
    f.undo().redo();
    EXPECT_EQ(textNodeOf(text)->text(), QStringLiteral("Hello"));

    // The next click acts: a text-tool click without a drag withdraws its new text with an alert.
    ASSERT_EQ(f.undo().undoActionName(), QStringLiteral("Edit Text"));
    EditorInput::click(f.view(), QPointF(250, 250));
    CanvasTestHarness::runEventLoop();
    EXPECT_EQ(f.elementsOfClass(QStringLiteral("QBTExpandingTextClip")).size(), 1);
    ASSERT_EQ(f.prompter->records().size(), 1);
    EXPECT_EQ(f.prompter->records()[0].alert.messageText, QStringLiteral("To create a text element, draw a box."));
    EXPECT_EQ(f.undo().undoActionName(), QStringLiteral("Edit Text")) << "no undo step";
    EXPECT_FALSE(inlineEditor().isEditing());

    EditorInput::drag(f.view(), QPointF(200, 150), QPointF(300, 210));
    CanvasTestHarness::runEventLoop();
    texts = f.elementsOfClass(QStringLiteral("QBTExpandingTextClip"));
    ASSERT_EQ(texts.size(), 2);
    const QBTClipBaseElementPtr second = texts[0] == text ? texts[1] : texts[0];
    EXPECT_EQ(second->contentSizeInPoints(), text->contentSizeInPoints()) << "the same box whichever way it is drawn";
    EXPECT_NEAR(second->priorityRuleForEdge(QBTLayoutEdgeLeft)->pointOffsetFromConstrainer(), 200 / f.ppp(), 1e-6);
    EXPECT_NEAR(second->priorityRuleForEdge(QBTLayoutEdgeTop)->pointOffsetFromConstrainer(), 150 / f.ppp(), 1e-6);

    // Escape commits as a click outside does.
    QTest::keyClicks(inlineEditor().editor(), QStringLiteral("Bye"));
    EditorInput::keyClick(inlineEditor().editor(), Qt::Key_Escape);
    EXPECT_FALSE(inlineEditor().isEditing());
    EXPECT_EQ(textNodeOf(second)->text(), QStringLiteral("Bye"));
    EXPECT_EQ(f.canvas().inlineEditorDismissEventNumber(), -1);
    EXPECT_TRUE(f.app.closablePopUps().isEmpty());

    // A text-tool click inside a selected text opens the editor on its text.
    f.canvas()._notifyOfSelection({text});
    EditorInput::click(f.view(), text->layoutFrame().center());
    ASSERT_TRUE(inlineEditor().isEditing());
    EXPECT_EQ(inlineEditor().editor()->toPlainText(), QStringLiteral("Hello"));
}

TEST(QBTCanvasTextEditing, TheEditorGrowsDownwardAndNeverShrinks)
{
    TextEditingCanvas f;
    f.canvas().setActiveToolName(kVivuToolID_CreateOrEditText_Expanding);
    EditorInput::drag(f.view(), QPointF(50, 60), QPointF(150, 80));
    CanvasTestHarness::runEventLoop();
    ASSERT_TRUE(inlineEditor().isEditing());
    const QRect opened = f.editorFrameInView();
    for (const QString& line : {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")}) {
        QTest::keyClicks(inlineEditor().editor(), line);
        QTest::keyClick(inlineEditor().editor(), Qt::Key_Return);
    }
    const QRect grown = f.editorFrameInView();
    EXPECT_EQ(grown.top(), opened.top());
    EXPECT_EQ(grown.width(), opened.width());
    EXPECT_GT(grown.height(), opened.height());
    for (int i = 0; i < 8; ++i)
        QTest::keyClick(inlineEditor().editor(), Qt::Key_Backspace);
    EXPECT_EQ(f.editorFrameInView(), grown) << "deleting lines does not shrink it";
}

TEST(QBTCanvasTextEditing, AnElementRemovedWhileTheEditorIsOpenIsNotWritten)
{
    TextEditingCanvas f;
    f.canvas().setActiveToolName(kVivuToolID_CreateOrEditText_Expanding);
    EditorInput::drag(f.view(), QPointF(50, 60), QPointF(150, 120));
    CanvasTestHarness::runEventLoop();
    ASSERT_TRUE(inlineEditor().isEditing());
    const QBTClipBaseElementPtr text = f.elementsOfClass(QStringLiteral("QBTExpandingTextClip")).value(0);
    ASSERT_TRUE(text);
    const QString before = textNodeOf(text)->text();
    f.undo().undo(); // the creation
    ASSERT_TRUE(f.elementsOfClass(QStringLiteral("QBTExpandingTextClip")).isEmpty());
    QTest::keyClicks(inlineEditor().editor(), QStringLiteral("lost"));
    EditorInput::keyClick(inlineEditor().editor(), Qt::Key_Escape);
    EXPECT_EQ(textNodeOf(text)->text(), before);
    EXPECT_TRUE(f.logs.contains(QStringLiteral("no longer on the screen")));
    EXPECT_NE(f.undo().undoActionName(), QStringLiteral("Edit Text"));
}

TEST(QBTCanvasTextEditing, ADoubleClickOpensTheTitleOfTitledButtonsBelowTheirPaddingAtEveryZoom)
{
    TextEditingCanvas f;
    f.canvas().setActiveToolName(QStringLiteral("select"));
    const QRectF frame(20, 20, 80, 40); // points
    for (const auto& [style, opens] : {std::pair{quint64(0), true}, std::pair{quint64(1), false}, std::pair{quint64(2), true},
                                       std::pair{quint64(3), false}, std::pair{quint64(4096), true},
                                       std::pair{quint64(4097), true}, std::pair{quint64(4098), true}}) {
        const auto button = f.addButton(frame, style, 10);
        const QRectF box = button->layoutFrame();
        EditorInput::clicks(f.view(), box.center(), 2);
        EXPECT_EQ(inlineEditor().isEditing(), opens) << "style " << style;
        if (opens) {
            const double pad = 10 * f.ppp();
            EXPECT_EQ(f.editorFrameInView(),
                      QRect(int(std::lround(box.x() - 3)), int(std::lround(box.y() + pad)), int(std::lround(box.width() + 6)),
                            int(std::lround(box.height() - std::floor(2 * pad)))))
                << "style " << style;
            EditorInput::keyClick(inlineEditor().editor(), Qt::Key_Escape);
        }
        f.canvas()._notifyOfSelection({});
        f.screen().removeClipContainer(std::dynamic_pointer_cast<QBTClipContainer>(button->clipContainer()));
        f.harness.layOutAndNotify();
    }

    // At zoom 2 the padding and the font double with the element; a one-blank title opens empty.
    const auto button = f.addButton(frame, 2, 10);
    button->setCachedText(QStringLiteral(" "));
    textNodeOf(button)->setFont(ZWFont::fontWithName(ZWFont::systemFontName(), 17));
    f.render(2);
    const QRectF box = button->layoutFrame();
    EditorInput::clicks(f.view(), QPointF(box.center().x() * 2, box.center().y() * 2), 2);
    ASSERT_TRUE(inlineEditor().isEditing());
    const double pad = 10 * f.ppp();
    EXPECT_EQ(f.editorFrameInView().top(), int(std::lround((box.y() + pad) * 2)));
    EXPECT_NEAR(editorFontPixels(), 34, 0.01);
    EXPECT_EQ(inlineEditor().editor()->toPlainText(), QString());
    EXPECT_EQ(inlineEditor().editor()->textColor(), QColor(Qt::black));
    EditorInput::keyClick(inlineEditor().editor(), Qt::Key_Escape);
    EXPECT_EQ(textNodeOf(button)->text(), QString());
    EXPECT_EQ(button->cachedText(), QString());

    // A button whose padding leaves almost no height still gets an editor 15 view pixels high.
    f.render(0);
    const auto flat = f.addButton(QRectF(150, 20, 80, 40), 0, 19);
    ASSERT_LT(flat->layoutFrame().height() - std::floor(38 * f.ppp()), 15.0);
    // A tiny font, so that its line does not grow the editor.
    textNodeOf(flat)->setFont(ZWFont::fontWithName(ZWFont::systemFontName(), 2));
    EditorInput::clicks(f.view(), flat->layoutFrame().center(), 2);
    ASSERT_TRUE(inlineEditor().isEditing());
    EXPECT_EQ(f.editorFrameInView().height(), 15);
}

TEST(QBTCanvasTextEditing, AKeyedTextGoesIntoTheLocalizationSheetAndTheEditorHidesWhileTheAppIsInactive)
{
    TextEditingCanvas f;
    QBTAppPatch* graph = f.harness.document().appPatch();
    if (!graph->localizationSheet())
        graph->addNode(std::make_shared<QBTLocalizationSheetNode>());
    QBTLocalizationSheetNode* sheet = graph->localizationSheet();
    ASSERT_TRUE(sheet);
    sheet->setEditableLanguage(QStringLiteral("fi"));
    f.canvas().setActiveToolName(kVivuToolID_CreateOrEditText_Expanding);
    EditorInput::drag(f.view(), QPointF(50, 60), QPointF(150, 120));
    CanvasTestHarness::runEventLoop();
    ASSERT_TRUE(inlineEditor().isEditing());
    const QBTClipBaseElementPtr text = f.elementsOfClass(QStringLiteral("QBTExpandingTextClip")).value(0);
    ASSERT_TRUE(text);
    text->setLocalizationKey(QStringLiteral("greeting"));

    // Another application in front hides the editor without closing it; coming back shows it again.
    emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_FALSE(inlineEditor().window()->isVisible());
    EXPECT_TRUE(inlineEditor().isEditing());
    emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_TRUE(inlineEditor().window()->isVisible());

    // The text written back is the editable language's text of the element's key, announced as a change
    // of the sheet.
    Posted changes(kQBTDocumentAppPatchWasModifiedNotification);
    QTest::keyClicks(inlineEditor().editor(), QStringLiteral("Moi"));
    EditorInput::keyClick(inlineEditor().editor(), Qt::Key_Escape);
    ASSERT_FALSE(inlineEditor().isEditing());
    const QBTSheetRowPtr row = sheet->rowForLocalizationKey(QStringLiteral("greeting"));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->dictionary().value(QStringLiteral("fi")).toString(), QStringLiteral("Moi"));
    const bool announced = std::any_of(changes.list.cbegin(), changes.list.cend(), [&](const ZWNotification& n) {
        return ZWObjectFromVariant<ZWObject>(n.userInfo().value(QStringLiteral("modifiedNode"))).get()
            == static_cast<ZWObject*>(sheet);
    });
    EXPECT_TRUE(announced);

    // An element without a key adds no row.
    const qsizetype rows = sheet->sheetRows().size();
    f.canvas().setActiveToolName(QStringLiteral("select"));
    text->setLocalizationKey(QString());
    EditorInput::clicks(f.view(), text->layoutFrame().center(), 2);
    ASSERT_TRUE(inlineEditor().isEditing());
    QTest::keyClicks(inlineEditor().editor(), QStringLiteral("!"));
    EditorInput::keyClick(inlineEditor().editor(), Qt::Key_Escape);
    EXPECT_EQ(sheet->sheetRows().size(), rows);
}
