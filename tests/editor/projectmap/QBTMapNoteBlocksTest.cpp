// Sticky-note and section blocks on the map, driven as a user drives them: clicking into a note, typing,
// leaving, undoing; and what a section block says it holds.

#include "EDUICompNodeView.h"
#include "EDUICompViewController.h"
#include "EDUICompositionView.h"
#include "EditorTestSupport.h"
#include "QBTAppPatch.h"
#include "QBTDocument.h"
#include "QBTMapNoteNodeViewController.h"
#include "QBTMapSectionContents.h"
#include "QBTMapSectionNodeViewController.h"
#include "QBTNestableFragment.h"
#include "QBTProjectGraphNodeView.h"
#include "QBTProjectGraphViewController.h"
#include "QBTProjectGraphViewDelegate.h"
#include "QBTProjectMapNote.h"
#include "QBTProjectMapSection.h"
#include "QBTSampleProject.h"
#include "QBTScreenTypes.h"
#include "QBTSequenceFragment.h"
#include "QBTDataSheetNode.h"
#include "QBTDocumentServices.h"
#include "QBTWidgetFragment.h"
#include "ZWUndoManager.h"

#include <QGraphicsProxyWidget>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class QuietMapDelegate : public QBTProjectGraphViewDelegate {
public:
    void projectMapClicked() override {}
    bool fragmentInEditingShouldChange(QBTFragment*) override { return false; }
    void fragmentInEditingWillChange() override {}
    void fragmentInEditingDidChange() override {}
    void projectGraphReceivedDrag(const QVariantMap&, const QPointF&) override {}
};

// A project whose blocks stand in a row at the bottom, and a sticky note alone at the top left.
struct NoteProject {
    // Lines up every node the sample document already has along y = -450, starting at x = 150 and
    // stepping 240 (150, 390, 630, ...), then adds the note alone at (200, -150), so clicks near
    // the note's editor land only on the note.
    NoteProject()
        : document(QBTMakeEmptySampleDocument(QStringLiteral("Notes"), QStringLiteral("com.example.notes"))),
          graph(document->appPatch())
    {
        double x = 150;
        for (const TBNNodePtr& node : graph->allNodes()) {
            node->setCenterPoint(QPointF(x, -450));
            x += 240;
        }
        note = std::make_shared<QBTProjectMapNote>(QStringLiteral("Note"));
        note->setCenterPoint(QPointF(200, -150));
        graph->addNode(note);
        EditorSettle();
        // The setup's own edits are dropped from the undo history and the change count is cleared,
        // so the later checks of canUndo() and isDocumentEdited() see only what the test itself
        // did.
        document->undoManager()->removeAllActions();
        document->updateChangeCount(ZWDocumentChangeType::Cleared);
    }
    // Declared before graph because members are initialised in declaration order, and the
    // constructor reads graph from document.
    std::shared_ptr<QBTDocument> document;
    QBTAppPatch* graph;
    std::shared_ptr<QBTProjectMapNote> note;
};

struct MapShown {
    // The delegate is set before the document, and the settle after setDocument lets the map build
    // its blocks before any test looks for them.
    explicit MapShown(NoteProject& project) : map(std::make_unique<QBTProjectGraphViewController>())
    {
        map->setMapDelegate(&delegate);
        window = std::make_unique<EditorTestWindow>(map->view(), QSize(800, 600));
        map->setDocument(project.document.get());
        EditorSettle();
    }
    ~MapShown()
    {
        // The destructor body runs before the members are destroyed (window first, then map, then
        // delegate), so the document is detached and the view taken out of the window while all
        // three still exist.
        map->setDocument(nullptr);
        map->view()->setParent(nullptr);
    }
    QWidget* viewport() const { return map->compView()->viewport(); }
    QBTProjectGraphNodeView* blockOf(const TBNNode& node) const
    {
        // Yields nullptr when the node's view is not a QBTProjectGraphNodeView.
        return dynamic_cast<QBTProjectGraphNodeView*>(map->compViewController()->findNodeViewWithNode(&node));
    }
    QPlainTextEdit* editorOf(const TBNNode& node) const
    {
        auto* controller = dynamic_cast<QBTMapNoteNodeViewController*>(blockOf(node)->embeddedViewController());
        // nullptr when the block embeds some other controller than a note controller, which is
        // what the tests' ASSERT_TRUE catches.
        return controller ? controller->note() : nullptr;
    }
    // The viewport rectangle where the note's editor shows.
    QRectF editorRect(const TBNNode& node) const
    {
        QPlainTextEdit* editor = editorOf(node);
        QGraphicsProxyWidget* proxy = nullptr;
        // Keeps the last proxy widget among the block's children, and the editor's rectangle is
        // measured inside that proxy's widget.
        for (QGraphicsItem* child : blockOf(node)->childItems()) {
            if (auto* candidate = dynamic_cast<QGraphicsProxyWidget*>(child))
                proxy = candidate;
        }
        // The editor's origin goes into the proxy widget's coordinates, then into the scene, and
        // the two scene corners become viewport points, so the result can be clicked and compared
        // with a viewport grab.
        const QRectF inView = QRectF(editor->mapTo(proxy->widget(), QPoint(0, 0)), QSizeF(editor->size()));
        const QRectF scene = proxy->mapRectToScene(inView);
        return QRectF(map->compView()->viewportPointFromScene(scene.topLeft()),
                      map->compView()->viewportPointFromScene(scene.bottomRight()));
    }
    // How many pixels of the grab inside `rect` are near `colour` (in the grab's device pixels).
    int pixelsNear(const QImage& grab, const QRectF& rect, const QColor& colour, int tolerance = 40) const
    {
        const double ratio = EditorExpectedPixelRatio();
        int count = 0;
        // The logical rectangle is scaled by the device pixel ratio and inset by 2 device pixels
        // on each side to leave out the editor's edges. For example, left 10 and right 20 at ratio
        // 2 visit x from 22 to 37.
        for (int y = int(rect.top() * ratio) + 2; y < int(rect.bottom() * ratio) - 2; ++y) {
            for (int x = int(rect.left() * ratio) + 2; x < int(rect.right() * ratio) - 2; ++x) {
                const QColor shown = QColor::fromRgba(EditorGrabPixel(grab, QPoint(x, y)));
                // Only red, green and blue are compared, each within the tolerance. Alpha is
                // ignored.
                if (std::abs(shown.red() - colour.red()) <= tolerance && std::abs(shown.green() - colour.green()) <= tolerance
                    && std::abs(shown.blue() - colour.blue()) <= tolerance)
                    ++count;
            }
        }
        return count;
    }

    // Declared first so it outlives map, which holds a pointer to it.
    QuietMapDelegate delegate;
    std::unique_ptr<QBTProjectGraphViewController> map;
    std::unique_ptr<EditorTestWindow> window;
};

} // namespace

TEST(MapNoteBlock, TypingIntoANoteStoresItOnLeavingAsOneUndoStep)
{
    NoteProject project;
    MapShown shown(project);
    QPlainTextEdit* editor = shown.editorOf(*project.note);
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->placeholderText(), "You can write a note here.");
    EXPECT_EQ(editor->font().pointSize(), 10);
    EXPECT_EQ(shown.blockOf(*project.note)->embeddedViewController()->nodeCornerRounding(), 0);
    const QRectF area = shown.editorRect(*project.note);
    // The colours text and placeholder show in, over the editor's base.
    const auto shownOverBase = [editor](QPalette::ColorRole role) {
        // Blends the role's colour over Base by its alpha. For example, black text at alpha 0.5
        // over a white base gives mid grey (0.5, 0.5, 0.5), which is what the grab can actually
        // show.
        const QColor c = editor->palette().color(role);
        const QColor base = editor->palette().color(QPalette::Base);
        const double a = c.alphaF();
        return QColor::fromRgbF(float(c.redF() * a + base.redF() * (1 - a)), float(c.greenF() * a + base.greenF() * (1 - a)),
                                float(c.blueF() * a + base.blueF() * (1 - a)));
    };
    const QColor ink = shownOverBase(QPalette::Text);
    const QColor placeholderInk = shownOverBase(QPalette::PlaceholderText);
    // The two inks must differ in lightness by more than 40, or the pixel counts with tolerance 8
    // below could not tell placeholder text from typed text.
    ASSERT_GT(std::abs(ink.lightness() - placeholderInk.lightness()), 40);

    // Clicking into the empty note and leaving it stores nothing.
    EditorInput::click(shown.viewport(), area.center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor->hasFocus(); }));
    EditorInput::click(shown.viewport(), QPointF(700, 120));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !editor->hasFocus(); }));
    // isNull, not just isEmpty: leaving an untouched note must not store even an empty string.
    EXPECT_TRUE(project.note->userNote().isNull());
    EXPECT_FALSE(project.document->undoManager()->canUndo());
    EXPECT_FALSE(project.document->isDocumentEdited());
    const QImage empty = EditorGrab(shown.viewport());
    EXPECT_GT(shown.pixelsNear(empty, area, placeholderInk, 8), 10) << "the placeholder shows";
    // With a tolerance of 8, not one pixel may match the text ink while only the placeholder is
    // shown.
    EXPECT_EQ(shown.pixelsNear(empty, area, ink, 8), 0);

    // Typing and clicking on the map background stores the text.
    EditorInput::click(shown.viewport(), area.center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor->hasFocus(); }));
    QTest::keyClicks(editor, QStringLiteral("Checkout flow"));
    EditorInput::click(shown.viewport(), QPointF(700, 120));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !editor->hasFocus(); }));
    EXPECT_EQ(project.note->userNote(), "Checkout flow");
    EXPECT_TRUE(project.document->isDocumentEdited());
    ASSERT_TRUE(project.document->undoManager()->canUndo());
    EXPECT_EQ(project.document->undoManager()->undoActionName(), "Edit Note");
    // Settling before the grab lets the stored text repaint.
    EditorSettle();
    const QImage typed = EditorGrab(shown.viewport());
    EXPECT_GT(shown.pixelsNear(typed, area, ink, 8), 10) << "the text shows";

    // Ctrl+Z and Ctrl+Shift+Z in the project window take the text back and bring it again
    // (CtrlZTakesBackANoteTypedOnTheProjectMap, with the project window).
}

// Registers the screen classes for one test; the services the registration installs when none is
// there (the start-screen maker, the preview renderer) go back to what they were at its end.
struct MapNoteBlocksScreenTypesScope {
    MapNoteBlocksScreenTypesScope() { QBTScreensRegisterTypes(); }
    ~MapNoteBlocksScreenTypesScope()
    {
        QBTAppPatch::setStartScreenMaker(maker);
        QBTDocumentServices::setPreviewRendererFactory(previews);
    }
    // Copies are deleted so the saved services are restored exactly once.
    MapNoteBlocksScreenTypesScope(const MapNoteBlocksScreenTypesScope&) = delete;
    MapNoteBlocksScreenTypesScope& operator=(const MapNoteBlocksScreenTypesScope&) = delete;

    // Default member initialisers run before the constructor body, so maker and previews hold the
    // services as they were before QBTScreensRegisterTypes() installs its own.
    const std::shared_ptr<QBTStartScreenMaker> maker = QBTAppPatch::startScreenMaker();
    const QBTDocumentServices::PreviewRendererFactory previews = QBTDocumentServices::previewRendererFactory();
};

TEST(MapSectionBlock, ContentsLinesCountMultiPageScreensAndStencils)
{
    // The screen classes, without leaving the start-screen maker and the preview renderer the
    // registration installs to the tests that run after this one.
    const MapNoteBlocksScreenTypesScope screenTypes;
    NoteProject project;
    // Each multi-page screen keeps a picture of its own colour, so the block shows it without a render.
    QImage picture(4, 4, QImage::Format_ARGB32);
    // Each multi-page screen in the cases below gets this same green picture as its thumbnail.
    picture.fill(Qt::green);
    const auto pages = [&](const QString& name) {
        auto screen = std::make_shared<QBTSequenceFragment>(name);
        screen->setThumbnailImage(picture);
        project.graph->addNode(screen);
        return TBNNodePtr(screen);
    };
    const auto stencil = [&](const QString& name) {
        auto screen = std::make_shared<QBTNestableFragment>(name);
        project.graph->addNode(screen);
        return TBNNodePtr(screen);
    };
    const auto single = [&](const QString& name) { return TBNNodePtr(QBTAddSampleScreen(*project.graph, name, 9)); };
    const auto sheet = [&](const QString& name) {
        auto node = std::make_shared<QBTDataSheetNode>(name);
        project.graph->addNode(node);
        return TBNNodePtr(node);
    };
    struct Case {
        const char* what;
        QList<TBNNodePtr> members;
        QString block;
        QString inspector;
    };
    // The block line reads "no components" where the inspector line reads "0 components".
    // Single-page screens, data sheets and notes count as neither screens nor components, so that
    // case reads "Empty" just like a section with no members.
    const QList<Case> cases = {
        {"three multi-page screens", {pages("P1"), pages("P2"), pages("P3")}, "3 screens, no components", "3 screens, 0 components"},
        {"one screen, two stencils", {pages("Q1"), stencil("S1"), stencil("S2")}, "1 screen, 2 components", "1 screen, 2 components"},
        {"one screen", {pages("R1")}, "1 screen, no components", "1 screen, 0 components"},
        {"one stencil", {stencil("S3")}, "0 screens, 1 component", "0 screens, 1 component"},
        {"single pages, sheets and notes", {single("Plain"), sheet("Sheet"), project.note}, "Empty", "Empty"},
        {"nothing", {}, "Empty", "Empty"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // ++n numbers the sections 1 to 6, so each case adds a section with its own name to the
        // same graph.
        auto section = std::make_shared<QBTProjectMapSection>(QStringLiteral("Section %1").arg(++n), project.graph);
        project.graph->addSection(section);
        for (const TBNNodePtr& member : c.members)
            section->addProjectNode(member);
        const QBTMapSectionContents contents = QBTMapSectionContents::ofSection(section.get());
        EXPECT_EQ(contents.blockLine(), c.block);
        EXPECT_EQ(contents.inspectorLine(), c.inspector);

        // The controller is built on its own, outside any map, and given the section directly.
        QBTMapSectionNodeViewController controller(QStringLiteral("MapSectionNodeEmb"));
        controller.setNode(section);
        ASSERT_TRUE(controller.dataInfo());
        EXPECT_EQ(controller.dataInfo()->text(), c.block);
        EXPECT_EQ(controller.note()->placeholderText(), "You can write a note to describe this section.");
        EXPECT_EQ(controller.nodeCornerRounding(), 0);
        // The thumbnail is that of the first multi-page member.
        const bool hasScreen = !c.block.startsWith("0") && c.block != "Empty";
        EXPECT_EQ(controller.devicePreview()->previewImage(), hasScreen ? picture : QImage());
    }
}
