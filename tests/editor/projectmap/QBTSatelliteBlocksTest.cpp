// The satellite-app blocks: the Tizen wearable block's controls driven by clicks on the map and checked
// on the project, the pixels shown and against undo; the plain satellite block; the drawing. Names,
// places, texts and colours are written out by hand.

#include "EDUICompViewController.h"
#include "EDUICompViewDelegate.h"
#include "EDUICompositionView.h"
#include "EditorTestSupport.h"
#include "ProjectMapBlockTestSupport.h"
#include "QBTAppPatch.h"
#include "QBTDataSlotNode.h"
#include "QBTDocument.h"
#include "QBTMapGeometry.h"
#include "QBTProjectGraphNodeView.h"
#include "QBTProjectGraphViewController.h"
#include "QBTProjectNotifications.h"
#include "QBTSampleProject.h"
#include "QBTSatelliteAppExporting.h"
#include "QBTSatelliteAppNode.h"
#include "QBTSatelliteAppNodeView.h"
#include "QBTSatelliteAppNodeViewController.h"
#include "QBTTizenWearableSatelliteAppNodeViewController.h"
#include "QBTTizenWearableWidgetFragment.h"
#include "ZWBatchPrompter.h"
#include "ZWLog.h"
#include "ZWNotificationCenter.h"
#include "ZWUndoManager.h"
#include "ZWWindowController.h"

#include <QAbstractButton>
#include <QPainter>
#include <gtest/gtest.h>

namespace satelliteblocks_test {

// A project with a Tizen wearable block (and, when asked, an Apple Watch block), on the map in a window.
struct SatelliteMap {
    // Builds the project before the map exists. The Tizen block goes at (200, -200) and the
    // optional watch block at (600, -200). The undo history and change count are reset only after
    // a settle, so a test's first undo undoes the test's own step. Undoing every step also brings
    // isDocumentEdited back to false.
    explicit SatelliteMap(bool withWatch = false)
        : document(QBTMakeEmptySampleDocument(QStringLiteral("Wear"), QStringLiteral("com.example.wear"))),
          graph(document->appPatch())
    {
        // The nodes the sample document already has are lined up along y = -700 at x = 100, 320,
        // 540, … (220 apart). This keeps them clear of the satellite blocks at y = -200.
        double x = 100;
        for (const TBNNodePtr& node : graph->allNodes()) {
            node->setCenterPoint(QPointF(x, -700));
            x += 220;
        }
        wearable = std::make_shared<QBTTizenWearableSatelliteAppNode>(QStringLiteral("Wearable"));
        graph->addNode(wearable);
        wearable->setCenterPoint(QPointF(200, -200));
        if (withWatch) {
            watch = std::make_shared<QBTAppleWatchSatelliteAppNode>(QStringLiteral("Watch"));
            graph->addNode(watch);
            watch->setCenterPoint(QPointF(600, -200));
        }
        // The setup's additions are flushed first, so the removeAllActions and Cleared change
        // count below also cover them.
        EditorSettle();
        document->undoManager()->removeAllActions();
        document->updateChangeCount(ZWDocumentChangeType::Cleared);
        // The map is made and given the document only once the document is settled. The 900 × 700
        // window shows the map's view, so clicks and grabs have real pixels to work on.
        map = std::make_unique<QBTProjectGraphViewController>();
        window = std::make_unique<EditorTestWindow>(map->view(), QSize(900, 700));
        map->setDocument(document.get());
        EditorSettle();
    }
    // The document is detached from the map before the members go. The map's view is also taken
    // out of the window's widget tree. The window is destroyed before the map (reverse declaration
    // order), so without this the window would take the view with it.
    ~SatelliteMap()
    {
        map->setDocument(nullptr);
        map->view()->setParent(nullptr);
    }
    QWidget* viewport() const { return map->compView()->viewport(); }
    // Returns the map's view for the node, or null when the node has no view or the view is not a
    // project graph node view.
    QBTProjectGraphNodeView* blockOf(const TBNNode& node) const
    {
        return dynamic_cast<QBTProjectGraphNodeView*>(map->compViewController()->findNodeViewWithNode(&node));
    }
    // Looked up afresh on every call, because the block and its embedded controller can be rebuilt
    // by edits and undo. The tests call this again after each such change. Returns null when
    // either the block or the controller cast fails.
    QBTTizenWearableSatelliteAppNodeViewController* wearableController() const
    {
        QBTProjectGraphNodeView* block = blockOf(*wearable);
        return block ? dynamic_cast<QBTTizenWearableSatelliteAppNodeViewController*>(block->embeddedViewController())
                     : nullptr;
    }
    // Clicks the middle of a control of the node's block.
    void clickControl(const TBNNode& node, QWidget* control) const
    {
        // Takes the block's view, whose embedded frame is stored y up.
        QBTProjectGraphNodeView* block = blockOf(node);
        // Flips the embedded frame to y down within the block's height, so its top-left matches
        // the controls' own coordinates.
        const QRectF embedded = QBTMapRectFromYUp(block->embeddedViewFrame(), block->frameSize().height());
        // The control's top-left in the embedded view plus half its size gives its centre. For
        // example, a 20 × 10 control at (30, 5) gives (40, 10).
        const QPointF inView = QPointF(control->mapTo(block->embeddedViewController()->view(), QPoint(0, 0)))
                               + QPointF(control->width() / 2.0, control->height() / 2.0);
        // The block-local point (embedded top-left plus centre) goes to the scene and then to
        // viewport pixels, so the click reaches the control through the map like a real mouse
        // click.
        EditorInput::click(viewport(), map->compView()->viewportPointFromScene(block->mapToScene(embedded.topLeft() + inView)));
        EditorSettle();
    }
    // Collects the graph's watch-screen nodes in the order allNodes returns them. Other node
    // kinds, such as a data slot, are left out.
    QList<std::shared_ptr<QBTTizenWearableWidgetFragment>> wearableScreens() const
    {
        QList<std::shared_ptr<QBTTizenWearableWidgetFragment>> screens;
        for (const TBNNodePtr& node : graph->allNodes())
            if (auto screen = std::dynamic_pointer_cast<QBTTizenWearableWidgetFragment>(node))
                screens.append(screen);
        return screens;
    }

    // The document owns the graph; graph is a raw pointer into it and is valid only while the
    // document lives.
    std::shared_ptr<QBTDocument> document;
    QBTAppPatch* graph;
    std::shared_ptr<QBTTizenWearableSatelliteAppNode> wearable;
    std::shared_ptr<QBTAppleWatchSatelliteAppNode> watch;
    std::unique_ptr<QBTProjectGraphViewController> map;
    std::unique_ptr<EditorTestWindow> window;
};

// Records the exports asked of the project's window.
class RecordingExportWindow : public ZWWindowController, public QBTSatelliteAppExporting {
public:
    // Records the sender of each openInTizenIDE call; the export test expects exactly one call,
    // with the Tizen controller as sender.
    void openInTizenIDE(QObject* sender) override { senders.append(sender); }
    QList<QObject*> senders;
};

// Fixed colours for the block: selection green, border red (an invalid border: none given).
class SatelliteColours : public EDUICompViewDelegate {
public:
    // The selection colour is a fixed green, so a selected block's fill can be checked against (0,
    // 200, 0).
    QColor selectedColorForNode(const TBNNode&) override { return QColor(0, 200, 0); }
    QColor borderLineColorForNode(const TBNNode&) override { return border; }
    // Red by default. The drawing test sets it to an invalid QColor to see the block fall back to
    // black.
    QColor border = QColor(255, 0, 0);
};



// The screen's place is the wearable's centre plus (45, -90), and a further (20, -15) for each
// screen already there. With the wearable at (200, -200), the first screen lands at (245, -290)
// and the second at (265, -305).
TEST(TizenWearableBlock, TheAddButtonAddsNumberedWatchScreensAsUndoableSteps)
{
    SatelliteMap shown;
    QBTProjectGraphNodeView* block = shown.blockOf(*shown.wearable);
    ASSERT_TRUE(block);
    EXPECT_EQ(block->viewClassName(), QStringLiteral("QBTSatelliteAppNodeView"));
    EXPECT_FALSE(block->hasNodeNameField());
    // The embedded view is 150 × 92 points; the block 17 by 12 larger.
    EXPECT_EQ(block->frameSize(), QSizeF(167, 104));
    auto* controller = shown.wearableController();
    ASSERT_TRUE(controller && controller->addScreenButton());

    // Capture starts before the click, so the "added watch screen" line is caught.
    ZWLogCapture log;
    int graphPosts = 0;
    // Counts only the app-patch notifications sent by this graph; the add must post at least one.
    const ZWNotificationToken token = ZWNotificationCenter::defaultCenter().observe(
        kQBTDocumentAppPatchWasModifiedNotification, ZWObjectRef(shown.graph), [&](const ZWNotification&) { ++graphPosts; });
    // Baseline grab, taken before the new block exists, to compare the pixel at its centre
    // against.
    const QImage before = EditorGrab(shown.viewport());
    shown.clickControl(*shown.wearable, controller->addScreenButton());
    auto screens = shown.wearableScreens();
    ASSERT_EQ(screens.size(), 1);
    EXPECT_EQ(screens[0]->name(), QStringLiteral("watchScreen 1"));
    EXPECT_EQ(screens[0]->centerPoint(), QPointF(245, -290));
    EXPECT_FALSE(screens[0]->clipContainers().isEmpty()) << "the default containers";
    EXPECT_GE(graphPosts, 1);
    EXPECT_TRUE(log.contains(QStringLiteral("added watch screen 'watchScreen 1'")));
    EXPECT_TRUE(shown.document->isDocumentEdited());
    EXPECT_EQ(shown.document->undoManager()->undoActionName(), QStringLiteral("Add Watch Screen"));
    // The map shows the new block where the screen sits.
    QBTProjectGraphNodeView* first = shown.blockOf(*screens[0]);
    ASSERT_TRUE(first);
    const QPointF firstCentre = shown.map->compView()->viewportPointFromScene(first->frameInScene().center());
    // The centre is in logical viewport points; multiplying by the pixel ratio gives the grab's
    // device pixel.
    const QPoint pixel = (firstCentre * EditorExpectedPixelRatio()).toPoint();
    EXPECT_NE(EditorGrabPixel(EditorGrab(shown.viewport()), pixel), EditorGrabPixel(before, pixel));

    // The new block covers part of the wearable block: the second screen comes from the action.
    controller = shown.wearableController();
    controller->addSatelliteScreenAction();
    EditorSettle();
    screens = shown.wearableScreens();
    ASSERT_EQ(screens.size(), 2);
    EXPECT_EQ(screens[1]->name(), QStringLiteral("watchScreen 2"));
    EXPECT_EQ(screens[1]->centerPoint(), QPointF(265, -305));

    // Undo takes the screens away one by one; redo puts the first back at its place.
    ZWUndoManager* undo = shown.document->undoManager();
    // Each screen is its own undo step, so two undos remove both screens.
    ASSERT_TRUE(undo->undo());
    EditorSettle();
    EXPECT_EQ(shown.wearableScreens().size(), 1);
    ASSERT_TRUE(undo->undo());
    EditorSettle();
    EXPECT_TRUE(shown.wearableScreens().isEmpty());
    // The node objects kept in `screens` no longer have a block on the map.
    EXPECT_FALSE(shown.blockOf(*screens[0]));
    // Both undos bring the change count back to the state cleared in the fixture.
    EXPECT_FALSE(shown.document->isDocumentEdited());
    // Redo brings back the same node object held in screens[0], since the map again finds a block
    // for it.
    ASSERT_TRUE(undo->redo());
    EditorSettle();
    ASSERT_EQ(shown.wearableScreens().size(), 1);
    EXPECT_EQ(shown.wearableScreens()[0]->centerPoint(), QPointF(245, -290));
    EXPECT_TRUE(shown.blockOf(*screens[0]));
}

TEST(TizenWearableBlock, ANameTakenByAnotherBlockIsSkippedButThePlaceFollowsTheScreenCount)
{
    // No map or window here: the controller is driven directly against a bare project.
    const std::shared_ptr<QBTDocument> document =
        QBTMakeEmptySampleDocument(QStringLiteral("Wear"), QStringLiteral("com.example.wear"));
    QBTAppPatch* graph = document->appPatch();
    auto wearable = std::make_shared<QBTTizenWearableSatelliteAppNode>(QStringLiteral("Wearable"));
    graph->addNode(wearable);
    wearable->setCenterPoint(QPointF(0, 0));
    // A data slot already holds "watchScreen 1", so that name is taken by a block of another kind.
    graph->addNode(std::make_shared<QBTDataSlotNode>(QStringLiteral("watchScreen 1")));
    // The names tried after "watchScreenN": a space and N + 1, N + 2, …
    EXPECT_EQ(QBTTizenWearableSatelliteAppNodeViewController::nextWatchScreenName(*graph, 0), QStringLiteral("watchScreen 2"));
    // The count argument sets where the search starts. With 3 the first name tried is "watchScreen
    // 4", which is free.
    EXPECT_EQ(QBTTizenWearableSatelliteAppNodeViewController::nextWatchScreenName(*graph, 3), QStringLiteral("watchScreen 4"));
    // The factory picks the controller class from the node's kind; the cast checks the wearable
    // gets the Tizen controller.
    const auto made = QBTProjectNodeViewController::createViewControllerForNode(wearable);
    auto* controller = dynamic_cast<QBTTizenWearableSatelliteAppNodeViewController*>(made.get());
    ASSERT_TRUE(controller);
    // Binds the controller to the wearable whose graph the action adds screens to.
    controller->setNode(wearable);
    controller->addSatelliteScreenAction();
    std::shared_ptr<QBTTizenWearableWidgetFragment> added;
    for (const TBNNodePtr& node : graph->allNodes())
        if (auto screen = std::dynamic_pointer_cast<QBTTizenWearableWidgetFragment>(node))
            added = screen;
    ASSERT_TRUE(added);
    EXPECT_EQ(added->name(), QStringLiteral("watchScreen 2"));
    // The name skipped to 2, but no screen existed yet. The place is the wearable's (0, 0) plus
    // the zero-screen offset (45, -90).
    EXPECT_EQ(added->centerPoint(), QPointF(45, -90));
}

TEST(TizenWearableBlock, TheCompanionBoxTheExplanationAndTheExport)
{
    SatelliteMap shown;
    auto* controller = shown.wearableController();
    ASSERT_TRUE(controller && controller->companionAppCheckbox() && controller->helpButton() && controller->exportButton());
    // A new wearable node starts out as a companion app, so the box starts checked.
    EXPECT_TRUE(controller->companionAppCheckbox()->isChecked());

    // The box: one undo step by key; the block shows the node after undo.
    int graphPosts = 0;
    // A null sender counts this notification from any object. Toggling the box must post none at
    // all, which the zero check below relies on.
    const ZWNotificationToken token = ZWNotificationCenter::defaultCenter().observe(
        kQBTDocumentAppPatchWasModifiedNotification, nullptr, [&](const ZWNotification&) { ++graphPosts; });
    shown.clickControl(*shown.wearable, controller->companionAppCheckbox());
    EXPECT_FALSE(shown.wearable->isCompanionApp());
    EXPECT_EQ(graphPosts, 0);
    EXPECT_TRUE(shown.document->isDocumentEdited());
    EXPECT_EQ(shown.document->undoManager()->undoActionName(), QStringLiteral("Set Companion App"));
    // Undo restores the flag. The controller is looked up again below because the block may be
    // rebuilt.
    ASSERT_TRUE(shown.document->undoManager()->undo());
    EditorSettle();
    EXPECT_TRUE(shown.wearable->isCompanionApp());
    EXPECT_TRUE(shown.wearableController()->companionAppCheckbox()->isChecked());
    EXPECT_FALSE(shown.document->isDocumentEdited());
    // The node is changed outside the undo manager, then passed to setNode again. This shows the
    // box is filled in from the node whenever setNode runs.
    shown.wearable->setIsCompanionApp(false);
    shown.wearableController()->setNode(shown.wearable);
    EXPECT_FALSE(shown.wearableController()->companionAppCheckbox()->isChecked());

    // The explanation: one informational alert with "Ok".
    auto prompter = std::make_shared<ZWBatchPrompter>();
    // While the scope lives, alerts go to the batch prompter, whose records the test reads.
    const ZWPrompter::Scope scope(prompter);
    shown.clickControl(*shown.wearable, shown.wearableController()->helpButton());
    ASSERT_EQ(prompter->records().size(), 1);
    const ZWAlert& alert = prompter->records()[0].alert;
    EXPECT_EQ(alert.style, ZWAlertStyle::Informational);
    EXPECT_EQ(alert.messageText, QStringLiteral("Companion apps explained"));
    EXPECT_TRUE(alert.informativeText.startsWith(QStringLiteral("The Samsung wearables (Gear S2 and Gear Fit 2)")));
    EXPECT_TRUE(alert.informativeText.endsWith(QStringLiteral("communication between wearable and host app.")));
    EXPECT_EQ(alert.buttons, QStringList{QStringLiteral("Ok")});

    // The export goes to the first window of the project, with the controller as sender.
    auto window = std::make_shared<RecordingExportWindow>();
    // The recording window is attached only around the click and removed right after. This way it
    // is the project's window only while the export runs.
    shown.document->addWindowController(window);
    shown.clickControl(*shown.wearable, shown.wearableController()->exportButton());
    shown.document->removeWindowController(window);
    ASSERT_EQ(window->senders.size(), 1);
    EXPECT_EQ(window->senders[0], shown.wearableController());
}

TEST(SatelliteBlock, ThePlainControllerOnlyLogsAndTheBlockDrawsWithTheMapsColours)
{
    // With the Apple Watch block, whose embedded controller is the plain satellite one rather than
    // the Tizen subclass.
    SatelliteMap shown(true);
    QBTProjectGraphNodeView* block = shown.blockOf(*shown.watch);
    ASSERT_TRUE(block);
    EXPECT_EQ(block->viewClassName(), QStringLiteral("QBTSatelliteAppNodeView"));
    auto* controller = dynamic_cast<QBTSatelliteAppNodeViewController*>(block->embeddedViewController());
    ASSERT_TRUE(controller);
    EXPECT_EQ(controller->controllerClassName(), QStringLiteral("QBTSatelliteAppNodeViewController"));
    // Each satellite block names its kind in its header.
    ASSERT_TRUE(controller->headerLabel());
    EXPECT_EQ(controller->headerLabel()->text(), QStringLiteral("Apple Watch"));
    ASSERT_TRUE(shown.wearableController()->headerLabel());
    EXPECT_EQ(shown.wearableController()->headerLabel()->toolTip(), QStringLiteral("Tizen Wearable Satellite App"));
    EXPECT_TRUE(shown.wearableController()->headerLabel()->text().startsWith(QStringLiteral("Tizen Wearable")));
    // The node count before the actions; the plain controller must add nothing.
    const qsizetype nodes = shown.graph->allNodes().size();
    ZWLogCapture log;
    controller->addSatelliteScreenAction();
    controller->showSatelliteAppHelpAction();
    EXPECT_EQ(shown.graph->allNodes().size(), nodes);
    // One "unsupported node class" line per action, so two for the two calls.
    EXPECT_EQ(log.count(QStringLiteral("unsupported node class: <QBTAppleWatchSatelliteAppNode 'Watch'>")), 2);
    EXPECT_TRUE(log.contains(QStringLiteral("addSatelliteScreenAction")));
    EXPECT_FALSE(shown.document->isDocumentEdited());

    // Drawing: the shape from (10, 14) y up, radius 20; a zoom of 0.1 makes the border 7 points wide.
    auto* satellite = dynamic_cast<QBTSatelliteAppNodeView*>(shown.blockOf(*shown.wearable));
    ASSERT_TRUE(satellite);
    // For 167 × 104, the shape is inset 10 on each side (167 − 20 = 147). It sits 14 above the
    // bottom and 6 below the top (104 − 20 = 84).
    EXPECT_EQ(QBTSatelliteAppNodeView::shapeFrameFor(QSizeF(167, 104)), QRectF(10, 14, 147, 84));
    SatelliteColours colours;
    satellite->setAppearanceDelegate(&colours);
    satellite->refreshAppearance();
    satellite->setZoomFactor(0.1);
    const double height = satellite->frameSize().height();
    // The y is flipped from y up. Half the shape's height above its bottom is 14 + 42 = 56 from
    // the bottom, so 104 − 56 = 48 from the top.
    const QPointF inside(40, height - 14 - 42);  // well inside the shape, left of the middle
    const QPointF onBorder(10, height - 14 - 42); // the shape's left edge, half way up
    // Six points left of the shape's edge, outside the border's reach, where the black background
    // shows.
    const QPointF outside(4, height - 14 - 42);
    QColor shownColour = blockPixelOverBlack(*satellite, inside);
    // Unselected: 0.66, 0.68, 0.74 at 0.95 over black.
    EXPECT_TRUE(blockColourNear(shownColour, 160, 165, 179, 3)) << describeBlockColour(shownColour);
    shownColour = blockPixelOverBlack(*satellite, onBorder);
    EXPECT_TRUE(blockColourNear(shownColour, 255, 0, 0, 3)) << describeBlockColour(shownColour);
    shownColour = blockPixelOverBlack(*satellite, outside);
    EXPECT_LT(shownColour.red(), 40) << describeBlockColour(shownColour);
    // Selecting switches the fill to the delegate's selection green.
    satellite->setSelected(true);
    shownColour = blockPixelOverBlack(*satellite, inside);
    EXPECT_TRUE(blockColourNear(shownColour, 0, 200, 0, 3)) << describeBlockColour(shownColour);
    // A delegate that gives no colour: black.
    colours.border = QColor();
    satellite->refreshAppearance();
    // An invalid colour from the delegate is replaced by black, not drawn as given.
    EXPECT_EQ(satellite->borderColor(), QColor(Qt::black));
    shownColour = blockPixelOverBlack(*satellite, onBorder);
    EXPECT_TRUE(blockColourNear(shownColour, 0, 0, 0, 3)) << describeBlockColour(shownColour);
    // Unselects the block, resets the zoom and hands drawing back to the map before the checks
    // against the map's colours.
    satellite->setSelected(false);
    satellite->setZoomFactor(1);
    satellite->setAppearanceDelegate(shown.map.get());
    satellite->refreshAppearance();
    // On the map: the map's border colour for the node.
    EXPECT_EQ(satellite->borderColor(), shown.map->borderLineColorForNode(*shown.wearable));
}

} // namespace satelliteblocks_test
