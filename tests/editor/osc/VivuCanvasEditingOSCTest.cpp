// The on-screen control protocol: what a control answers unless it says otherwise, how a layer's control
// knows its layer, and the canvas's tracking areas that name themselves to their owner.

#include "CanvasTestHarness.h"
#include "FakeCanvasOSCHost.h"
#include "QBTCanvasTrackingArea.h"
#include "QBTCanvasVendrilView.h"
#include "QBTEditorTypes.h"
#include "QBTGraphicClip.h"
#include "QBTMenuFragment.h"
#include "VivuCanvasEditingOSC.h"
#include "VivuLayer.h"
#include "ZWEvent.h"
#include "ZWTrackingAreaOwner.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

// Overrides only drawing and the mouse operations; nudge, delete, tracking areas and selection
// fall through to the base class, and the first test checks what those answer.
class PlainControl : public VivuCanvasEditingOSC {
public:
    void renderOSCInSurface(KMSurfaceRef, VivuCanvasOSCHost&) override {}
    // Takes no press, so nothing about this control depends on clicks.
    bool interpretClickAtImagePosition(QPointF, const QString&, const ZWEvent*, VivuCanvasOSCHost&) override
    {
        return false;
    }
    bool interpretRightClickAtImagePosition(QPointF, const ZWEvent*, VivuCanvasOSCHost&) override { return false; }
    void mouseDraggedAtImagePosition(QPointF, const ZWEvent*, VivuCanvasOSCHost&) override {}
    void mouseUpAtImagePosition(QPointF, const ZWEvent*, VivuCanvasOSCHost&) override {}
};

// An owner that notes the areas the mouse moved in, and plain moves.
class AreaOwner : public ZWTrackingAreaOwner, public QBTCanvasTrackingAreaOwner {
public:
    // Each area the mouse moved in, appended in the order the moves arrive, so the first and last
    // entries show which area was entered first and which last.
    QList<const QBTCanvasTrackingArea*> movedIn;
    int plainMoves = 0;
    // Counts moves reported without an area; the canvas's areas should route every move through
    // mouseMovedInTrackingArea, so this stays at zero.
    void mouseMoved(const ZWEvent&) override { ++plainMoves; }
    void mouseMovedInTrackingArea(const ZWEvent&, QBTCanvasTrackingArea& area) override { movedIn.append(&area); }
};

} // namespace

TEST(VivuCanvasEditingOSC, ALayersControlKnowsItsLayerAndAnswersTheCanvasAsTheLayerControlDoes)
{
    CanvasTestHarness harness;
    // The factory ignores the type name it is given and always returns a PlainControl, so any
    // layer made after this has one as its control.
    VivuLayer::setLayerUIControllerFactory([](const QString&) { return std::make_shared<PlainControl>(); });
    auto element = addColourBlock(harness.screen(), QStringLiteral("a"), QRectF(10, 10, 60, 60), ZWColor::colorWithWhite(0, 1));
    auto control = std::dynamic_pointer_cast<VivuCanvasEditingOSC>(element->layerUIController());
    ASSERT_TRUE(control);
    // A second call hands back the same controller rather than a new one from the factory.
    EXPECT_EQ(element->layerUIController(), control) << "made once";
    EXPECT_EQ(control->representedObject(), std::static_pointer_cast<ZWObject>(element));

    FakeCanvasOSCHost host;
    // With nothing overridden the control declines a nudge and a delete, and returns no tracking
    // areas even when given no view.
    EXPECT_FALSE(control->handleNudgeBy(QPointF(1, 0)));
    EXPECT_FALSE(control->handleDeleteSelection());
    EXPECT_TRUE(control->recreateCursorTrackingAreasAndAddToView(nullptr, host).isEmpty());
    EXPECT_FALSE(control->isSelected());
    control->setSelected(true);
    EXPECT_TRUE(control->isSelected());

    QBTEditorRegisterTypes();
}

TEST(VivuCanvasEditingOSC, CanvasTrackingAreaTellsItsOwnerWhichAreaTheMouseMovesIn)
{
    CanvasTestHarness harness;
    QBTCanvasVendrilView& view = *harness.canvas().vendrilView();
    AreaOwner owner;
    // Two 50 × 50 areas 100 points apart, so no point lies in both; both track moves whatever the
    // window state.
    auto left = std::make_shared<QBTCanvasTrackingArea>(QRectF(0, 0, 50, 50), kZWTrackingMouseMoved | kZWTrackingActiveAlways, &owner);
    auto right = std::make_shared<QBTCanvasTrackingArea>(QRectF(100, 0, 50, 50), kZWTrackingMouseMoved | kZWTrackingActiveAlways, &owner);
    view.addTrackingArea(left);
    view.addTrackingArea(right);
    // Two moves inside the left area, then two inside the right, so the owner's list should start
    // with left and end with right.
    QTest::mouseMove(&view, QPoint(20, 20));
    QTest::mouseMove(&view, QPoint(25, 20));
    QTest::mouseMove(&view, QPoint(120, 20));
    QTest::mouseMove(&view, QPoint(125, 20));
    ASSERT_FALSE(owner.movedIn.isEmpty());
    EXPECT_EQ(owner.movedIn.first(), left.get());
    EXPECT_EQ(owner.movedIn.last(), right.get());
    EXPECT_EQ(owner.plainMoves, 0) << "the canvas's areas tell the move with the area";
    // The areas hold a pointer to the owner, a local of this test, so they are taken off the view
    // before it goes out of scope.
    view.removeTrackingArea(left);
    view.removeTrackingArea(right);
}
