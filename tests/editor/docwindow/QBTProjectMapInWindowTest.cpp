// The project map in a project window: registered for the map slot, it calls the window controller back
// to open screens on the canvas and to go back to the map alone.

#include "DocWindowTestDoubles.h"
#include "EDUICompNodeView.h"
#include "EDUICompViewController.h"
#include "EDUICompositionView.h"
#include "EditorSmallProject.h"
#include "EditorTestSupport.h"
#include "QBTDocumentController.h"
#include "QBTDocumentWindow.h"
#include "QBTMainMenu.h"
#include "QBTMapGeometry.h"
#include "QBTAppPatch.h"
#include "QBTDataSlotNode.h"
#include "QBTMapNoteNodeViewController.h"
#include "QBTMenuFragment.h"
#include "QBTProjectGraphNodeView.h"
#include "QBTProjectMapNote.h"
#include "QBTProjectGraphViewController.h"
#include "QBTProjectMapRegisterPanes.h"
#include "ZWLog.h"
#include "ZWPropertyList.h"
#include "ZWUndoManager.h"

#include <QAction>
#include <QGraphicsProxyWidget>
#include <QPlainTextEdit>
#include <QMimeData>
#include <QTest>

// The panes are registered before showWindow so that the window puts the project map controller in
// its map slot, which the cast below checks.
TEST_F(DocWindowTest, TheProjectMapOpensScreensOnTheCanvasAndGoesBackToTheMapAlone)
{
    QBTProjectMapRegisterPanes();
    EditorSmallProject project;
    std::shared_ptr<QBTDocumentWindowController> controller = showWindow(*project.document);
    ASSERT_TRUE(controller);
    auto* map = dynamic_cast<QBTProjectGraphViewController*>(controller->projectMapPane());
    ASSERT_TRUE(map);
    EXPECT_TRUE(map->visibleInTabs());
    EDUICompositionView* view = map->compView();
    // bodyPoint maps a node's centre from project coordinates to the map scene and then to
    // viewport pixels. It moves the point 8 pixels down so the click lands on the block below its
    // centre point.
    const auto bodyPoint = [view](const TBNNode& node) {
        return view->viewportPointFromScene(QBTMapScenePointFromCenterPoint(node.centerPoint())) + QPointF(0, 8);
    };
    // The second screen needs a node view on the map. Otherwise the double click below would land
    // on the background.
    ASSERT_TRUE(map->compViewController()->findNodeViewWithNode(project.second.get()));
    // With no screen opened yet, the window shows the map alone, so the canvas area starts hidden.
    EXPECT_FALSE(controller->window()->canvasArea()->isVisible());

    // Two clicks make a double click on the second screen's block. That opens the screen: it
    // becomes the document's fragment in editing, and the window reveals the canvas.
    EditorInput::clicks(view->viewport(), bodyPoint(*project.second), 2);
    EXPECT_EQ(project.document->fragmentInEditing(), project.second.get());
    EXPECT_TRUE(controller->window()->canvasArea()->isVisible());

    // A press on the map's background shows the map alone again.
    EditorSettle();
    // This press lands 6 pixels in from the viewport's bottom-right corner, which the test takes
    // to be empty background.
    EditorInput::click(view->viewport(), QPointF(view->viewport()->width() - 6, view->viewport()->height() - 6));
    EXPECT_FALSE(controller->window()->canvasArea()->isVisible());

    // A dropped block description reaches the window, which makes the block.
    const qsizetype before = project.graph->allNodes().size();
    // The log is captured across the drop; a "couldn't create" line there means the window failed
    // to make the block.
    ZWLogCapture log;
    QMimeData data;
    // The payload is a property list holding blockId "dataSlot", written as XML under the map's
    // block-description type.
    data.setData(QBTProjectGraphViewController::kBlockDescriptionPboardType,
                 ZWPropertyList::dataFromPropertyList(QVariantMap{{QStringLiteral("blockId"), QStringLiteral("dataSlot")}},
                                                      ZWPropertyListFormat::XML));
    // The drag enter comes before the drop, because Qt delivers a drop only to a widget that
    // accepted the drag enter.
    EditorInput::dragEnter(view->viewport(), data, QPointF(20, 20));
    EditorInput::drop(view->viewport(), data, QPointF(20, 20));
    EXPECT_FALSE(log.contains(QStringLiteral("couldn't create")));
    ASSERT_EQ(project.graph->allNodes().size(), before + 1);
    // The block made from the drop is the last node in the graph, and it must be a data slot node.
    EXPECT_TRUE(dynamic_cast<QBTDataSlotNode*>(project.graph->allNodes().last().get()));
}

// Ctrl+Z in the project window takes a block drag back through the main menu's Undo, and Ctrl+Shift+Z
// makes it again.
TEST_F(DocWindowTest, CtrlZTakesBackABlockDragOnTheProjectMap)
{
    QBTProjectMapRegisterPanes();
    QBTDocumentController documents;
    QBTMainMenu menu(documents);
    // install returns the menu that was installed before, and the test puts it back at its end.
    QBTMainMenu* previous = QBTMainMenu::install(&menu);
    EditorSmallProject project;
    documents.addDocument(project.document);
    std::shared_ptr<QBTDocumentWindowController> controller = showWindow(*project.document);
    ASSERT_TRUE(controller);
    // The window must be active for Ctrl+Z to reach the main menu's Undo rather than some other
    // window.
    controller->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(controller->window()));
    auto* map = dynamic_cast<QBTProjectGraphViewController*>(controller->projectMapPane());
    ASSERT_TRUE(map);
    EDUICompositionView* view = map->compView();
    const QPointF start = project.second->centerPoint();
    const QPointF from =
        view->viewportPointFromScene(QBTMapScenePointFromCenterPoint(start)) + QPointF(0, 8);

    // The drag moves the block 40 pixels right and 30 pixels down on the viewport.
    EditorInput::drag(view->viewport(), from, from + QPointF(40, 30));
    EditorSettle();
    // Viewport y grows downward while the block's centre y grows upward. So a drag of (40, 30)
    // pixels becomes (+40, −30) at this zoom.
    EXPECT_EQ(project.second->centerPoint(), start + QPointF(40, -30));
    EXPECT_TRUE(project.document->isDocumentEdited());
    // The titles are refreshed before they are read. The Undo item then names the move's undo
    // action.
    menu.updateUndoTitles();
    EXPECT_EQ(menu.action(QStringLiteral("undo:"))->text(), QStringLiteral("Undo Move Project Block(s)"));

    EditorInput::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
    EditorSettle();
    EXPECT_EQ(project.second->centerPoint(), start);
    // Undo returns the change count to the saved state, so the document no longer counts as
    // edited.
    EXPECT_FALSE(project.document->isDocumentEdited());

    EditorInput::keyClick(view, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EditorSettle();
    EXPECT_EQ(project.second->centerPoint(), start + QPointF(40, -30));
    QBTMainMenu::install(previous);
}

// A note typed on the project map of a project window: Ctrl+Z to the window (the main menu's Undo) takes
// the text back and the block shows its placeholder again; Ctrl+Shift+Z brings the text back.
TEST_F(DocWindowTest, CtrlZTakesBackANoteTypedOnTheProjectMap)
{
    QBTProjectMapRegisterPanes();
    QBTDocumentController documents;
    QBTMainMenu menu(documents);
    QBTMainMenu* previous = QBTMainMenu::install(&menu);
    EditorSmallProject project;
    auto note = std::make_shared<QBTProjectMapNote>(QStringLiteral("Note"));
    // Right of every block, level with the first screen.
    double right = project.first->centerPoint().x();
    for (const TBNNodePtr& node : project.graph->allNodes())
        right = std::max(right, node->centerPoint().x());
    note->setCenterPoint(QPointF(right + 320, project.first->centerPoint().y()));
    project.graph->addNode(note);
    // Clearing the undo stack and the change count makes adding the note part of the clean
    // starting state. The later Undo can then only take back the typing.
    project.document->undoManager()->removeAllActions();
    project.document->updateChangeCount(ZWDocumentChangeType::Cleared);
    documents.addDocument(project.document);
    std::shared_ptr<QBTDocumentWindowController> controller = showWindow(*project.document);
    ASSERT_TRUE(controller);
    controller->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(controller->window()));
    auto* map = dynamic_cast<QBTProjectGraphViewController*>(controller->projectMapPane());
    ASSERT_TRUE(map);
    // Centring the map on the note brings its editor into the viewport, which the containment
    // check below asserts.
    map->_centerOnNode(note.get());
    EditorSettle();
    EDUICompositionView* view = map->compView();
    // editorOf looks the editor up on every call, through the node view, then its embedded note
    // controller, then the note editor. It returns null if any of these is missing.
    const auto editorOf = [&]() -> QPlainTextEdit* {
        auto* block = dynamic_cast<QBTProjectGraphNodeView*>(map->compViewController()->findNodeViewWithNode(note.get()));
        auto* notes = block ? dynamic_cast<QBTMapNoteNodeViewController*>(block->embeddedViewController()) : nullptr;
        return notes ? notes->note() : nullptr;
    };
    QPlainTextEdit* editor = editorOf();
    ASSERT_TRUE(editor);
    // The editor's middle, on the viewport.
    QGraphicsProxyWidget* proxy = editor->window()->graphicsProxyWidget();
    ASSERT_TRUE(proxy);
    // The editor's rectangle is mapped from its own coordinates, to the proxied widget, to the
    // scene, and then to the viewport.
    const QRectF inScene = proxy->mapRectToScene(QRectF(editor->mapTo(proxy->widget(), QPoint(0, 0)), QSizeF(editor->size())));
    const QRectF editorArea(view->viewportPointFromScene(inScene.topLeft()), view->viewportPointFromScene(inScene.bottomRight()));
    const QPointF middle = editorArea.center();
    ASSERT_TRUE(view->viewport()->rect().contains(middle.toPoint()));
    const QPointF background(view->viewport()->width() - 6, view->viewport()->height() - 6);

    // What the note shows, on the viewport.
    const double ratio = EditorExpectedPixelRatio();
    // A grab is in device pixels, so the viewport rectangle is scaled by the ratio. At ratio 2, a
    // 100×40 area becomes 200×80, then shrinks by 2 pixels on each side to stay off the edges.
    const QRect area = QRectF(editorArea.topLeft() * ratio, editorArea.size() * ratio).toRect().adjusted(2, 2, -2, -2);
    const auto shownNote = [&] {
        EditorSettle();
        return EditorGrab(view->viewport()).copy(area);
    };
    const QImage placeholder = shownNote();

    EditorInput::click(view->viewport(), middle);
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor->hasFocus(); }));
    QTest::keyClicks(editor, QStringLiteral("Checkout flow"));
    // Clicking the background takes focus from the editor, and the typed text is then expected in
    // the note.
    EditorInput::click(view->viewport(), background);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !editor->hasFocus(); }));
    EXPECT_EQ(note->userNote(), QStringLiteral("Checkout flow"));
    EXPECT_TRUE(project.document->isDocumentEdited());
    const QImage typed = shownNote();
    EXPECT_NE(typed, placeholder);

    EditorInput::keyClick(controller->window(), Qt::Key_Z, Qt::ControlModifier);
    EditorSettle();
    // Undo restores the note's text to a null string, not merely an empty one.
    EXPECT_TRUE(note->userNote().isNull());
    EXPECT_FALSE(project.document->isDocumentEdited());
    // The editor follows the model after the undo, so the test waits until it shows empty text.
    EXPECT_TRUE(QTest::qWaitFor([&] { return editorOf() && editorOf()->toPlainText().isEmpty(); }));
    EXPECT_EQ(shownNote(), placeholder) << "the block shows the placeholder again";

    // Ctrl+Shift+Z is Redo, which brings back the typed text and the same picture.
    EditorInput::keyClick(controller->window(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EditorSettle();
    EXPECT_EQ(note->userNote(), QStringLiteral("Checkout flow"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return editorOf() && editorOf()->toPlainText() == QStringLiteral("Checkout flow"); }));
    EXPECT_EQ(shownNote(), typed);
    QBTMainMenu::install(previous);
}
