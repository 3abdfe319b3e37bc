// The canvas's services to its on-screen controls, as a control asks them.

#include "CanvasTestHarness.h"
#include "QBTAppPatch.h"
#include "QBTCanvasCreationRecord.h"
#include "QBTClipContainer.h"
#include "QBTGraphicClip.h"
#include "QBTDocument.h"
#include "QBTMenuFragment.h"
#include "QBTNestableFragment.h"
#include "QBTCanvasVendrilView.h"
#include "VivuCanvasEditingOSC.h"
#include "VivuCanvasOSCHost.h"
#include "VivuShapeLayer.h"
#include "VivuShapesNode.h"
#include "ZWNotificationCenter.h"
#include "ZWStyledRect.h"
#include "ZWUndoManager.h"
#include "VivuTiledPatch.h"
#include "ZWEvent.h"

#include <QMenu>
#include <algorithm>
#include <gtest/gtest.h>

TEST(QBTCanvasViewControllerServices, SnapDistanceFollowsTheZoom)
{
    CanvasTestHarness harness;
    QBTCanvasViewController& canvas = harness.canvas();
    const VivuCanvasOSCHost& host = canvas;
    // Each pair is a zoom factor and the snap distance the host must report at it. The cases sit
    // around 4 and 10: 3.99 gives 1, exactly 4 and exactly 10 give 0.1, and 10.01 gives 0. The
    // last case, 1.0, comes after the high zooms and still gives 1, so the answer follows the
    // current zoom only.
    for (const auto& [zoom, snap] : {std::pair{3.99, 1.0}, {4.0, 0.1}, {10.0, 0.1}, {10.01, 0.0}, {1.0, 1.0}}) {
        canvas._setZoomIncrementFromNonMouse(QBTCanvasViewController::_zoomIncrementFromFactor(zoom));
        EXPECT_EQ(host.oscSnapDistanceInImagePixels(), snap) << "zoom " << zoom;
    }
}

TEST(QBTCanvasViewControllerServices, EventToolAndViewSettingsAsTheControlsAskThem)
{
    CanvasTestHarness harness(2, false);
    QBTCanvasViewController& canvas = harness.canvas();
    // The answers are read through the const VivuCanvasOSCHost view, the same interface a control
    // is handed, rather than through the controller's own type.
    const VivuCanvasOSCHost& host = canvas;

    // Before the first render there is no transform: the drag start is the origin.
    canvas.setClickStartPoint(QPointF(40, 60));
    EXPECT_EQ(host.oscDragStartPointInImage(), QPointF());
    // Delegate, document, zoom and pan are set before renderNow, so the render leaves a transform
    // that the stored click point is then mapped through.
    canvas.setCanvasDelegate(&harness.delegate);
    canvas.setDocument(&harness.document());
    canvas._setZoomIncrementFromNonMouse(2);
    canvas.setPan(QPointF(10, 20));
    canvas.renderNow(&canvas);
    // The expected point is the click (40, 60) minus the pan (10, 20). So at zoom increment 2 this
    // mapping applies no scaling.
    EXPECT_EQ(host.oscDragStartPointInImage(), QPointF(30, 50));

    // Modifiers, button and clicks only while an event is being passed to a control.
    ZWEvent event;
    // Shift plus Option go in, and the expectations show Option answered as Alt, Control as 0,
    // button 1 and click count 2.
    event.setModifierFlags(kZWEventModifierFlagShift | kZWEventModifierFlagOption);
    event.setButtonNumber(1);
    event.setClickCount(2);
    // The three booleans and two counts are gathered as ints, in the order shift, alt, control,
    // button, clicks, so one list comparison checks all five answers.
    const auto answers = [&] {
        return QList<int>{host.oscIsShiftPressed(), host.oscIsAltPressed(), host.oscIsControlPressed(),
                          host.oscIndexOfMouseButton(), host.oscMouseClickCount()};
    };
    // The event already carries flags, button and clicks, but until it is handed to the canvas
    // every answer is zero.
    EXPECT_EQ(answers(), QList<int>({0, 0, 0, 0, 0}));
    canvas.setOSCEvent(&event);
    EXPECT_EQ(answers(), QList<int>({1, 1, 0, 1, 2}));
    // The canvas keeps a pointer to the event rather than a snapshot. Replacing the flags after
    // setOSCEvent swaps shift and alt for control, while button and clicks stay.
    event.setModifierFlags(kZWEventModifierFlagControl);
    EXPECT_EQ(answers(), QList<int>({0, 0, 1, 1, 2}));
    // Clearing the event brings every answer back to zero, as before it was set.
    canvas.setOSCEvent(nullptr);
    EXPECT_EQ(answers(), QList<int>({0, 0, 0, 0, 0}));

    // The tool stack: the palette's tool, and the point selection during sub-object selection.
    struct ToolCase {
        QString tool;
        bool subobjects;
        QStringList stack;
    };
    // The tool name is always answered as set. The stack holds only that tool, except for select
    // during sub-object selection, which adds shapeComponentSelect after it.
    for (const ToolCase& c : {ToolCase{QStringLiteral("drawLine"), false, {QStringLiteral("drawLine")}},
                              ToolCase{QStringLiteral("select"), false, {QStringLiteral("select")}},
                              ToolCase{QStringLiteral("select"), true, {QStringLiteral("select"), QStringLiteral("shapeComponentSelect")}}}) {
        canvas.setActiveToolName(c.tool);
        // Sub-object selection is set in every case, so a true left by one case cannot leak into
        // the next.
        canvas.setInSubobjectSelection(c.subobjects);
        EXPECT_EQ(host.oscActiveToolName(), c.tool);
        EXPECT_EQ(host.oscActiveToolStack(), c.stack) << c.tool.toStdString() << " " << c.subobjects;
    }

    // Showing triggered clips maps to display mode 0 and hiding them maps to mode 2.
    canvas.setShowTriggeredClips(true);
    EXPECT_EQ(host.oscDisplayModeForTriggeredClips(), 0u);
    canvas.setShowTriggeredClips(false);
    EXPECT_EQ(host.oscDisplayModeForTriggeredClips(), 2u);
    // Addresses are compared: the host hands out the controller's own selection list, not a
    // separate copy.
    EXPECT_EQ(&host.oscAllSelectedLayersForTranslate(), &canvas.selectedLayers());
    // The control's setter is seen through the controller's cursorUpdatesDisabled.
    canvas.oscSetCursorUpdatesDisabled(true);
    EXPECT_TRUE(canvas.cursorUpdatesDisabled());
}

TEST(QBTCanvasViewControllerServices, ScreenSizeIsTheDeviceScreenAlsoBeyondOneTile)
{
    CanvasTestHarness harness;
    QBTCanvasViewController& canvas = harness.canvas();
    // A stencil is as large as its content.
    auto stencil = std::make_shared<QBTNestableFragment>(QStringLiteral("Stencil"));
    stencil->makeDefaultClipContainers();
    // The stencil is added to the document's app patch before it is made the fragment in editing.
    harness.document().appPatch()->addNode(stencil);
    const QBTMobileScreenFormat format = harness.screen().screenFormatInEditing();
    stencil->setScreenFormatInEditing(format);
    // The content height is given in points as height / ppp, so that after applying the format the
    // canvas is height pixels tall, which the ASSERT below checks. For 300 pixels that is 300 /
    // ppp points.
    const double ppp = QBTMobileScreenFormatPixelsPerPoint(format);
    for (const double height : {300.0, 9000.0}) {
        stencil->setContentSizeInPoints(QSizeF(100, height / ppp));
        stencil->applyScreenFormat(format);
        harness.document().setFragmentInEditing(stencil.get());
        // The canvas reloads from the document after each size change, so its patch reflects the
        // new content size.
        canvas._loadFragmentFromDoc();
        const QSizeF canvasSize = canvas.patch()->canvasSize();
        ASSERT_EQ(canvasSize.height(), height);
        // The screen size is the full canvas size in pixels, for 9000 rows as well as for 300.
        EXPECT_EQ(canvas.oscScreenSize(), canvasSize) << height;
        EXPECT_EQ(canvas.oscLayoutSize(), canvas._canvasLayoutSize()) << height;
    }
    // Checked after the 9000-pixel case: the patch then uses 256 by 256 tiles.
    EXPECT_EQ(canvas.patch()->tileSize(), QSizeF(256, 256)) << "beyond one tile the tiles are smaller";
}

TEST(QBTCanvasViewControllerServices, PopUpMenuOpensAtTheEventInTheSmallSystemFont)
{
    CanvasTestHarness harness;
    QBTCanvasViewController& canvas = harness.canvas();
    // The point (30, 40) in the vendril view is taken to screen coordinates. It becomes the
    // event's global location, where the menu is expected to open.
    const QPoint global = canvas.vendrilView()->mapToGlobal(QPoint(30, 40));
    ZWEvent event;
    event.setGlobalLocation(global);
    canvas.setOSCEvent(&event);
    QMenu menu;
    menu.addAction(QStringLiteral("Item"));
    // The point (500, 500) passed here is not where the menu appears: the test expects it within 3
    // pixels (Manhattan distance) of the event's global location.
    canvas.oscPopUpMenu(&menu, QPointF(500, 500));
    EXPECT_TRUE(menu.isVisible());
    EXPECT_EQ(menu.font().pointSizeF(), 11.0);
    EXPECT_LT((menu.pos() - global).manhattanLength(), 3);
    // The menu is hidden and the event cleared while both still exist, since the canvas holds only
    // a pointer to the event.
    menu.hide();
    canvas.setOSCEvent(nullptr);
}

namespace {

// A control of a new element, as the shape and text controls are to the canvas here.
class ElementControl : public VivuCanvasEditingOSC {
public:
    // Every override draws nothing or declines the input. The control only serves to carry its
    // represented object into the finish and cancel calls.
    void renderOSCInSurface(KMSurfaceRef, VivuCanvasOSCHost&) override {}
    bool interpretClickAtImagePosition(QPointF, const QString&, const ZWEvent*, VivuCanvasOSCHost&) override
    {
        return false;
    }
    bool interpretRightClickAtImagePosition(QPointF, const ZWEvent*, VivuCanvasOSCHost&) override { return false; }
    void mouseDraggedAtImagePosition(QPointF, const ZWEvent*, VivuCanvasOSCHost&) override {}
    void mouseUpAtImagePosition(QPointF, const ZWEvent*, VivuCanvasOSCHost&) override {}
};

// What a drawing tool does when a press starts a shape: a new graphic element whose base shape has the
// given content bounds, in temporary focus, its creation registered on a creation record in an open group.
struct Creation {
    std::shared_ptr<QBTGraphicClip> element;
    std::shared_ptr<ElementControl> control = std::make_shared<ElementControl>();

    // The order copies a drawing tool: build the element and its base shape, register the creation
    // step, hand the record to the canvas, then set focus and the control's element.
    Creation(CanvasTestHarness& harness, const QRectF& bounds, bool inTemporaryFocus)
    {
        QBTCanvasViewController& canvas = harness.canvas();
        ZWUndoManager& undo = *harness.document().undoManager();
        // The element comes from the harness's colour block helper. Its base shape is then looked
        // up among its subpatch's layers by the name shapes.
        element = addColourBlock(harness.screen(), QStringLiteral("drawn"), QRectF(20, 20, 40, 40), ZWColor::colorWithWhite(0, 1));
        std::shared_ptr<VivuShapeLayer> shapes;
        for (const VivuLayerPtr& layer : element->subpatch()->layers()) {
            if (auto shape = std::dynamic_pointer_cast<VivuShapeLayer>(layer); shape && shape->name() == QStringLiteral("shapes"))
                shapes = shape;
        }
        EXPECT_TRUE(shapes);
        element->setOwnedLayer(shapes, QBTGraphicClip::kBaseShapeLayerRole);
        auto rect = std::make_shared<ZWStyledRect>();
        // The given bounds become the only shape. A zero width here is what leaves the element
        // empty in the finish test's second case.
        rect->setKMRect(KMRect{bounds.x(), bounds.y(), bounds.width(), bounds.height()});
        rect->setFillStyle(1);
        shapes->shapesNode()->setShapes({rect});
        shapes->shapesNode()->setNeedsRender();
        const auto container = std::dynamic_pointer_cast<QBTClipContainer>(element->clipContainer());
        auto record = std::make_shared<QBTCanvasCreationRecord>(container);
        // In temporary focus a group is opened and left open; finishing must close it, and the
        // finish test then expects grouping level 0.
        if (inTemporaryFocus)
            undo.beginUndoGrouping();
        undo.registerUndo(ZWObjectRef(record.get()), [](const QVariant&) {});
        // Without temporary focus no group is opened here. The step is named Create Text and
        // closes with the event loop.
        if (!inTemporaryFocus)
            undo.setActionName(QStringLiteral("Create Text"));
        // The pending creation is what the canvas later resolves; cancelling must clear it to
        // null.
        canvas.setPendingCreation(record);
        canvas.setInTempClipFocus(inTemporaryFocus);
        if (inTemporaryFocus)
            harness.document().setClipInFocus(element.get());
        // The control is tied to the creation only through its represented object, the element.
        control->setRepresentedObject(std::static_pointer_cast<ZWObject>(element));
    }
};

// Clips are matched by identity across every container of the screen, not by equality.
bool screenHolds(QBTFragment& screen, const QBTClipBaseElement& element)
{
    for (const QBTClipContainerPtr& container : screen.clipContainers()) {
        for (const QBTClipBaseElementPtr& clip : container->clips()) {
            if (clip.get() == &element)
                return true;
        }
    }
    return false;
}

} // namespace

TEST(QBTCanvasViewControllerServices, FinishingADrawingKeepsAShapeOrWithdrawsAnEmptyElementAndItsStep)
{
    struct Case {
        const char* what;
        QRectF bounds;
        bool kept;
    };
    // A 30 by 20 shape must survive finishing, while a zero-width one counts as empty and must
    // vanish together with its undo step.
    for (const Case& c : {Case{"a shape", QRectF(0, 0, 30, 20), true}, Case{"zero width", QRectF(0, 0, 0, 20), false}}) {
        CanvasTestHarness harness;
        QBTCanvasViewController& canvas = harness.canvas();
        ZWUndoManager& undo = *harness.document().undoManager();
        // Running the event loop first settles any undo step left by the harness, so couldUndo and
        // stepBefore describe a closed state.
        CanvasTestHarness::runEventLoop();
        const bool couldUndo = undo.canUndo();
        const QString stepBefore = undo.undoActionName();
        Creation creation(harness, c.bounds, true);
        QList<QVariantList> announced;
        // Every project-level selection change from this document is recorded with its
        // selectedClips list. Later, exactly one non-empty list is required when the shape is
        // kept.
        const ZWNotificationToken token = ZWNotificationCenter::defaultCenter().observe(
            kQBTDocumentProjectLevelSelectionDidChangeNotification, ZWObjectRef(&harness.document()),
            [&announced](const ZWNotification& n) { announced.append(n.userInfo().value(QStringLiteral("selectedClips")).toList()); });

        canvas.oscFinishShapeEditingForLayerUIController(*creation.control);
        EXPECT_EQ(harness.document().clipInFocus(), nullptr) << c.what;
        EXPECT_FALSE(canvas.oscInTemporaryEditingWithinElement()) << c.what;
        // The group opened for temporary focus must be closed whether the element is kept or
        // withdrawn.
        EXPECT_EQ(undo.groupingLevel(), 0) << c.what;
        EXPECT_EQ(screenHolds(harness.screen(), *creation.element), c.kept) << c.what;
        if (c.kept) {
            // A kept shape ends up as a Create Element step, although Creation named no action in
            // temporary focus.
            EXPECT_EQ(undo.undoActionName(), QStringLiteral("Create Element")) << c.what;
            EXPECT_EQ(canvas.selectedLayers(), QList<std::shared_ptr<VivuLayer>>({creation.element})) << c.what;
            const auto selecting = std::count_if(announced.cbegin(), announced.cend(),
                                                 [](const QVariantList& clips) { return !clips.isEmpty(); });
            // Empty selection announcements are allowed; only one may actually select clips.
            EXPECT_EQ(selecting, 1) << c.what;
        } else {
            // Nothing to undo or redo that would bring back an invisible element.
            EXPECT_EQ(undo.canUndo(), couldUndo) << c.what;
            EXPECT_EQ(undo.undoActionName(), stepBefore) << c.what;
            // Withdrawing must not leave a redo that would bring back the invisible element.
            EXPECT_FALSE(undo.canRedo()) << c.what;
            EXPECT_TRUE(canvas.selectedLayers().isEmpty()) << c.what;
        }

        // A second call for the same drawing does nothing.
        const QString step = undo.undoActionName();
        const qsizetype posts = announced.size();
        // The drawing is already resolved, so neither the undo step nor the announcements may
        // change.
        canvas.oscFinishShapeEditingForLayerUIController(*creation.control);
        EXPECT_EQ(undo.undoActionName(), step) << c.what;
        EXPECT_EQ(announced.size(), posts) << c.what;
    }
}

TEST(QBTCanvasViewControllerServices, CancellingATextCreationRemovesTheElementAndItsStep)
{
    CanvasTestHarness harness;
    QBTCanvasViewController& canvas = harness.canvas();
    ZWUndoManager& undo = *harness.document().undoManager();
    CanvasTestHarness::runEventLoop();
    const bool couldUndo = undo.canUndo();
    Creation creation(harness, QRectF(0, 0, 30, 20), false);
    CanvasTestHarness::runEventLoop(); // the creation's step closes with its event
    ASSERT_EQ(undo.undoActionName(), QStringLiteral("Create Text"));

    // Cancelling must undo everything the creation did: the element, its step, the selection and
    // the pending creation.
    canvas.oscCancelTextCreationForLayerUIController(*creation.control);
    EXPECT_FALSE(screenHolds(harness.screen(), *creation.element));
    // The Create Text step is gone, so undo availability returns to what it was before the
    // creation.
    EXPECT_EQ(undo.canUndo(), couldUndo);
    EXPECT_NE(undo.undoActionName(), QStringLiteral("Create Text"));
    EXPECT_TRUE(canvas.selectedLayers().isEmpty());
    EXPECT_EQ(canvas.pendingCreation(), nullptr);
}
