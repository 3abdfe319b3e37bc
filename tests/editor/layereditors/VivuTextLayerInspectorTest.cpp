/*
 * Tests the text layer inspector against a real document: typed text, alignment, colour, line
 * height, export name, dynamic flag and font. The fixture puts the small project's first screen in
 * editing and adds a text layer holding "x" to its tiled patch. It then shows the inspector in its
 * own window with a recording host as delegate and inspects the layer. Most tests change a value
 * through the panel, check the node or layer, and then walk the document's undo stack. After each
 * undo or redo they check that the panel shows the restored value again.
 */
#include "EditorSmallProject.h"
#include "EditorTestSupport.h"
#include "EditorUserActions.h"
#include "QBTDocument.h"
#include "QBTMenuFragment.h"
#include "RecordingInspectorDelegate.h"
#include "VivuDocumentServices.h"
#include "VivuPatch.h"
#include "VivuTextLayer.h"
#include "VivuTextLayerInspector.h"
#include "VivuTextNode.h"
#include "ZWColorHelpers.h"
#include "ZWColorWell.h"
#include "ZWFont.h"
#include "ZWNotificationCenter.h"
#include "ZWSegmentedControl.h"
#include "ZWUndoManager.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFocusEvent>
#include <QCheckBox>
#include <QColorDialog>
#include <QFontDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTextEdit>
#include <gtest/gtest.h>

namespace {

// A text layer on the small project's first screen; the panel on its own window, answered by a
// recording host.
class VivuTextLayerInspectorTest : public ::testing::Test {
protected:
    // The test look is applied once for the whole suite, before any inspector is built.
    static void SetUpTestSuite() { EditorUseTestLook(); }

    void SetUp() override
    {
        // The first screen is put in editing before the tiled patch is requested.
        project.document->setFragmentInEditing(project.first.get());
        patch = project.document->tiledPatch();
        ASSERT_TRUE(patch);
        layer = VivuLayer::create<VivuTextLayer>(QStringLiteral("title"));
        patch->addLayer(layer);
        node = layer->textNode();
        ASSERT_TRUE(node);
        // The text is set directly on the node, so it adds no undo step. The typing test then
        // starts from "x" with an empty undo stack.
        node->setText(QStringLiteral("x"));
        inspector = std::make_unique<VivuTextLayerInspector>();
        // The delegate is attached and the panel made visible before the window and the first
        // inspectObject, so the first display already goes through the host.
        inspector->setDelegate(&host);
        inspector->setVisible(true);
        window = std::make_unique<EditorTestWindow>(inspector->view(), inspector->view()->size());
        // The layer is inspected only after the window exists, so the panel is filled while it is
        // on screen.
        inspector->inspectObject(layer.get());
        EditorSettle();
    }
    void TearDown() override
    {
        // The colour panel is shared between tests, so it is hidden here to keep a panel opened by
        // one test from carrying into the next.
        ZWColorWell::sharedColorPanel()->hide();
        // The window showing the inspector's view is destroyed before the inspector that owns that
        // view.
        window.reset();
        inspector.reset();
    }
    ZWUndoManager* undo() const { return project.document->undoManager(); }
    void undoStep()
    {
        // Each step is followed by EditorSettle so the panel has redrawn before the test reads it
        // back.
        undo()->undo();
        EditorSettle();
    }
    void redoStep()
    {
        undo()->redo();
        EditorSettle();
    }
    // The colour the panel shows in the middle of `widget`.
    static QColor shownColor(QWidget* widget)
    {
        // Grabbing renders the widget as it appears on screen. Only its centre pixel is sampled,
        // away from any border.
        const QImage image = widget->grab().toImage();
        return image.pixelColor(image.width() / 2, image.height() / 2).toRgb();
    }

    EditorSmallProject project;
    VivuPatch* patch = nullptr;
    std::shared_ptr<VivuTextLayer> layer;
    std::shared_ptr<VivuTextNode> node;
    RecordingInspectorDelegate host{project.document.get()};
    std::unique_ptr<VivuTextLayerInspector> inspector;
    std::unique_ptr<EditorTestWindow> window;
};

} // namespace

// Every key typed sets the node's text and posts a spatial-only change; the burst is one step back to
// the text from before it, and a pause starts a new one.
TEST_F(VivuTextLayerInspectorTest, TypingSetsTheTextAtEveryKeyAndEachBurstIsOneUndoStep)
{
    QList<QVariantMap> posted;
    // Only patch-modified notifications for this test's patch are collected. Each one's userInfo
    // is kept for the per-key checks.
    ZWNotificationToken token = ZWNotificationCenter::defaultCenter().observe(
        kQBTDocumentPatchWasModifiedNotification, ZWObjectRef(patch), [&](const ZWNotification& n) { posted << n.userInfo(); });
    QTextEdit* view = inspector->textView();
    ASSERT_EQ(view->toPlainText(), QStringLiteral("x"));
    // The click gives the text view focus, and Ctrl+End puts the caret after the existing "x".
    EditorInput::click(view, QPointF(20, 10));
    QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
    const QString typed[] = {QStringLiteral("xa"), QStringLiteral("xab"), QStringLiteral("xabc")};
    const QChar keys[] = {u'a', u'b', u'c'};
    // The node follows every key at once, and each key posts exactly one notification, marked
    // spatial-only and naming the text node.
    for (int i = 0; i < 3; ++i) {
        posted.clear();
        QTest::keyClick(view, keys[i].toLatin1());
        EXPECT_EQ(node->text(), typed[i]);
        ASSERT_EQ(posted.size(), 1) << "key " << i;
        EXPECT_TRUE(posted[0].value("isSpatialChangeOnly").toBool());
        EXPECT_EQ(ZWObjectFromVariant(posted[0].value("modifiedNode")), node);
    }
    // The three keys so far share one undo step named "Typing".
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Typing"));
    EditorSettle();
    EXPECT_TRUE(project.document->isDocumentEdited());

    // A pause ends the burst: the next key is a step of its own.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(!inspector->isTyping()); }, 10000));
    QTest::keyClick(view, 'd');
    EXPECT_EQ(node->text(), QStringLiteral("xabcd"));
    // Two undos: the first removes only "d", and the second removes the whole "abc" burst back to
    // "x".
    undoStep();
    EXPECT_EQ(node->text(), QStringLiteral("xabc"));
    undoStep();
    EXPECT_EQ(node->text(), QStringLiteral("x"));
    EXPECT_EQ(view->toPlainText(), QStringLiteral("x"));
    // Redo brings the burst back as one step, and the text view shows it.
    redoStep();
    EXPECT_EQ(node->text(), QStringLiteral("xabc"));
    EXPECT_EQ(view->toPlainText(), QStringLiteral("xabc"));

    // Another edit ends a burst too.
    QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(view, 'e');
    // The alignment click ends the burst, so "e" and "f" fall into separate steps.
    EditorUser::clickSegment(inspector->alignmentControl(), 1);
    QTest::keyClick(view, 'f');
    EXPECT_EQ(node->text(), QStringLiteral("xabcef"));
    // One undo removes only "f". The alignment set by segment 1 (code 2) is a separate step and
    // stays.
    undoStep();
    EXPECT_EQ(node->text(), QStringLiteral("xabce"));
    EXPECT_EQ(node->textAlignment(), 2);

    // So does the text view losing focus.
    QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(view, 'g');
    // The focus-out event ends the burst at once, without waiting for the timer, so "g" and "h"
    // are separate steps.
    QFocusEvent focusOut(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(view, &focusOut);
    EXPECT_FALSE(inspector->isTyping());
    EditorSettle();
    QTest::keyClick(view, 'h');
    undoStep();
    EXPECT_EQ(node->text(), QStringLiteral("xabceg"));
}

// The segments pair with the stored codes both ways; each choice is one step shown again on refresh.
TEST_F(VivuTextLayerInspectorTest, AlignmentSegmentsPairWithTheStoredCodes)
{
    const struct {
        qint64 code;
        int segment;
    } shown[] = {{0, 0}, {1, 2}, {2, 1}, {3, 3}, {7, 0}, {-1, 0}};
    for (const auto& s : shown) {
        node->setTextAlignment(s.code);
        inspector->updateDisplay();
        EXPECT_EQ(inspector->alignmentControl()->selectedSegment(), s.segment) << "code " << s.code;
    }
    node->setTextAlignment(0);
    inspector->updateDisplay();
    const struct {
        int segment;
        qint64 code;
    } chosen[] = {{3, 3}, {1, 2}, {2, 1}};
    for (const auto& c : chosen) {
        EditorUser::clickSegment(inspector->alignmentControl(), c.segment);
        EditorSettle();
        EXPECT_EQ(node->textAlignment(), c.code) << "segment " << c.segment;
        EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Set Text Alignment"));
        inspector->updateDisplay();
        EXPECT_EQ(inspector->alignmentControl()->selectedSegment(), c.segment);
    }
    // Undoing the last choice (segment 2, code 1) returns to the previous choice, code 2, shown as
    // segment 1.
    undoStep();
    EXPECT_EQ(node->textAlignment(), 2);
    EXPECT_EQ(inspector->alignmentControl()->selectedSegment(), 1);
}

// A node without a colour shows white; a colour picked is one step, and undo leaves no colour again.
TEST_F(VivuTextLayerInspectorTest, ANodeWithoutColorShowsWhiteAndUndoLeavesItWithout)
{
    // A default ZWColor is invalid, meaning the node has no stored colour of its own.
    node->setTextColor(ZWColor());
    ASSERT_FALSE(node->storedTextColor().isValid());
    inspector->updateDisplay();
    EditorSettle();
    // Both the well's colour value and the drawn pixels are white, so the empty case is shown as
    // white as well as reported that way.
    EXPECT_EQ(inspector->textColorWell()->color().toRgb(), QColor(Qt::white));
    EXPECT_EQ(shownColor(inspector->textColorWell()), QColor(Qt::white));

    EditorInput::click(inspector->textColorWell(), QPointF(5, 5));
    // Setting the shared panel's colour applies it right away, with no confirm step.
    ZWColorWell::sharedColorPanel()->setCurrentColor(QColor(255, 0, 0));
    EditorSettle();
    ASSERT_TRUE(node->storedTextColor().isValid());
    EXPECT_EQ(ZWQColorFromColor(node->storedTextColor()).toRgb(), QColor(255, 0, 0));
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Set Text Color"));
    EXPECT_EQ(shownColor(inspector->textColorWell()), QColor(255, 0, 0));

    // Undo restores the missing colour, not white. The well still draws white.
    undoStep();
    EXPECT_FALSE(node->storedTextColor().isValid()) << "no colour, as before";
    EXPECT_EQ(shownColor(inspector->textColorWell()), QColor(Qt::white));
    redoStep();
    EXPECT_EQ(ZWQColorFromColor(node->storedTextColor()).toRgb(), QColor(255, 0, 0));
}

// A blank line height stores 0 and shows an empty field; a number is stored as typed; text that is no
// number changes nothing.
TEST_F(VivuTextLayerInspectorTest, LineHeightBlankStoresZeroAndShowsEmpty)
{
    EditorUser::typeText(inspector->lineHeightField(), QStringLiteral("18.5"));
    EditorSettle();
    EXPECT_EQ(node->lineHeight(), 18.5);
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Set Text Line Height"));
    // Whitespace alone counts as blank: it stores 0 and empties the field.
    EditorUser::typeText(inspector->lineHeightField(), QStringLiteral("  \t "));
    EditorSettle();
    EXPECT_EQ(node->lineHeight(), 0);
    EXPECT_EQ(inspector->lineHeightField()->text(), QString());
    // Text that is not a number leaves 0 stored and adds no step. That is why the next undo
    // reverses the blank step and returns to 18.5.
    EditorUser::typeText(inspector->lineHeightField(), QStringLiteral("tall"));
    EditorSettle();
    EXPECT_EQ(node->lineHeight(), 0);
    undoStep();
    EXPECT_EQ(node->lineHeight(), 18.5);
    EXPECT_EQ(inspector->lineHeightField()->text(), QStringLiteral("18.5"));
}

// The layer's own settings: the export name and the dynamic flag, each one step undone and redone.
TEST_F(VivuTextLayerInspectorTest, ExportNameAndDynamicFlagAreLayerStepsUndoneAndRedone)
{
    // The old name is set directly, not as an undoable step, so one undo of the panel's edit comes
    // back to "old".
    layer->setContentVariableName(QStringLiteral("old"));
    inspector->updateDisplay();
    EditorUser::typeText(inspector->contentVariableNameField(), QStringLiteral("headline"));
    EditorSettle();
    EXPECT_EQ(layer->contentVariableName(), QStringLiteral("headline"));
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Set Text Export Name"));
    undoStep();
    EXPECT_EQ(layer->contentVariableName(), QStringLiteral("old"));
    EXPECT_EQ(inspector->contentVariableNameField()->text(), QStringLiteral("old"));
    redoStep();
    EXPECT_EQ(layer->contentVariableName(), QStringLiteral("headline"));
    EXPECT_EQ(inspector->contentVariableNameField()->text(), QStringLiteral("headline"));

    // The click at (6, 9) lands on the check box itself.
    EditorInput::click(inspector->dynamicCheckBox(), QPointF(6, 9));
    EditorSettle();
    EXPECT_TRUE(layer->isDynamic());
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Set Text Is Dynamic"));
    undoStep();
    EXPECT_FALSE(layer->isDynamic());
    EXPECT_FALSE(inspector->dynamicCheckBox()->isChecked());
}

// A font chosen in the font dialog becomes the node's font and shows in the label; one undo puts the
// old font back.
TEST_F(VivuTextLayerInspectorTest, AFontChosenInTheDialogIsOneStepAndShowsInTheLabel)
{
    const ZWFontPtr before = node->font();
    ASSERT_TRUE(before);
    // The label is built with the inspector's own fontDescription, so the test does not depend on
    // the project's default font.
    EXPECT_EQ(inspector->fontNameField()->text(), VivuTextLayerInspector::fontDescription(*before));
    EditorInput::click(inspector->fontPanelButton(), QPointF(5, 5));
    EditorSettle();
    QFontDialog* panel = inspector->fontPanel();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_FALSE(panel->isModal());
    // Setup changes were made directly, so the undo stack is still empty. Opening the dialog must
    // not add to it.
    EXPECT_FALSE(undo()->canUndo()) << "showing the dialog changes nothing";

    QFont chosen(QStringLiteral("DejaVu Sans"));
    chosen.setStyleName(QStringLiteral("Book"));
    chosen.setPointSizeF(24);
    // The dialog is not modal and applies a new current font at once, without an OK click.
    panel->setCurrentFont(chosen);
    EditorSettle();
    EXPECT_EQ(node->font()->familyName(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(node->font()->pointSize(), 24);
    // The label shows family, then size with one decimal and "px", for example "DejaVu Sans - 24.0
    // px" for the 24-point font chosen here.
    EXPECT_EQ(inspector->fontNameField()->text(), QStringLiteral("DejaVu Sans - 24.0 px"));
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Set Text Layer Font"));
    undoStep();
    EXPECT_TRUE(node->font()->isEqual(*before));
    EXPECT_EQ(inspector->fontNameField()->text(), VivuTextLayerInspector::fontDescription(*before));
    // The font dialog is hidden here; the fixture's teardown hides only the shared colour panel.
    panel->hide();
}
