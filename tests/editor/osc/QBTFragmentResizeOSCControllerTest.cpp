// The screen resize handle as a designer uses it: a stencil of format 2 in editing at 100 %, its handle
// dragged with QTest mouse events on the canvas; the stencil's content size, the notifications, what
// the view shows (grab) and the undo stack are checked. Expected sizes are worked out by hand from the
// format's pixels per point and the drag.

#include "CanvasTestHarness.h"
#include "EditorPostedNotifications.h"
#include "FakeCanvasOSCHost.h"
#include "KMSurface.h"
#include "PixelTestSupport.h"
#include "QBTAppPatch.h"
#include "QBTCanvasVendrilView.h"
#include "QBTDocument.h"
#include "QBTEditorTypes.h"
#include "QBTFragmentResizeOSCController.h"
#include "QBTMobileScreenFormat.h"
#include "QBTNestableFragment.h"
#include "VivuTiledPatch.h"
#include "ZWCursor.h"
#include "ZWOpenGLVendrilView.h"
#include "ZWTrackingArea.h"
#include "ZWUndoManager.h"

#include <QImage>
#include <cmath>
#include <gtest/gtest.h>

namespace {

constexpr QBTMobileScreenFormat kFormat = 2;
const double kPpp = QBTMobileScreenFormatPixelsPerPoint(kFormat);

class StencilCanvas {
public:
    CanvasTestHarness harness{kFormat};
    std::shared_ptr<QBTNestableFragment> stencil = std::make_shared<QBTNestableFragment>(QStringLiteral("Row"));

    explicit StencilCanvas(QSizeF points = QSizeF(50, 50))
    {
        QBTEditorRegisterTypes();
        stencil->makeDefaultClipContainers();
        stencil->setDefaultScreenFormat(kFormat);
        stencil->setScreenFormatInEditing(kFormat);
        stencil->setContentSizeInPoints(points);
        addColourBlock(*stencil, QStringLiteral("block"), QRectF(0, 0, 20, 30), ZWColor::colorWithRGBA_sRGB(1, 0, 0, 1));
        harness.editScreen(stencil);
        draw();
    }

    QBTCanvasViewController& canvas() { return harness.canvas(); }
    QWidget* view() { return harness.canvas().vendrilView(); }
    ZWUndoManager& undo() { return *harness.document().undoManager(); }
    std::shared_ptr<QBTFragmentResizeOSCController> control()
    {
        return std::dynamic_pointer_cast<QBTFragmentResizeOSCController>(canvas().fragmentResizeOSC());
    }
    QImage draw()
    {
        CanvasTestHarness::runEventLoop();
        canvas()._setZoomIncrementFromNonMouse(0);
        canvas().setPan(QPointF());
        canvas().renderNow(canvas().vendrilView());
        canvas().vendrilView()->drawNow();
        return EditorGrab(view());
    }
    // The handle's centre in view points (100 %, no pan: image pixels).
    QPointF handleCentre() { return control()->handleRect().center(); }
    void drag(QPointF from, QPointF to)
    {
        EditorInput::drag(view(), from, to, 4);
        CanvasTestHarness::runEventLoop();
    }
};

int notesFrom(const Posted& posted, const QString& key)
{
    int count = 0;
    for (const auto& note : posted.list)
        if (note.userInfo().value(QStringLiteral("propertyName")).toString() == key || key.isEmpty())
            ++count;
    return count;
}

} // namespace

TEST(QBTFragmentResizeOSCController, DraggingTheHandleResizesWithinTheLimitsAndUndoesInOneStep)
{
    StencilCanvas f;
    ASSERT_TRUE(f.control()) << "the canvas makes the handle of a resizable screen";
    // The handle sits just beyond the screen's far corner: the full width (the stencil fills it in its
    // editor) and 50 points down.
    EXPECT_EQ(f.control()->handleRect().topLeft(), QPointF(240, std::round(50 * kPpp)));
    EXPECT_DOUBLE_EQ(f.control()->handleRect().width(), 10);
    const double laidOut = f.stencil->computedLayoutExtent() / kPpp;
    ASSERT_GT(laidOut, 1.0) << "the block is laid out";
    ASSERT_LT(laidOut, 50.0);

    // Far up and to the left: 1 point wide, as high as the laid-out content.
    Posted sizes(kQBTFragmentContentPropertiesDidChangeNotification);
    Posted patches(kQBTDocumentPatchWasModifiedNotification);
    const qint64 changes = f.harness.document().changeCount();
    f.drag(f.handleCentre(), QPointF(-400, -400));
    EXPECT_DOUBLE_EQ(f.stencil->contentSizeInPoints().width(), 1.0);
    EXPECT_DOUBLE_EQ(f.stencil->contentSizeInPoints().height(), laidOut);
    EXPECT_GE(notesFrom(sizes, QStringLiteral("contentSizeInPoints")), 1);
    EXPECT_EQ(notesFrom(sizes, QString()), notesFrom(sizes, QStringLiteral("contentSizeInPoints")));
    EXPECT_GE(patches.list.size(), sizes.list.size());
    EXPECT_FALSE(f.control()->isSelected());
    EXPECT_NE(f.harness.document().changeCount(), changes) << "the document counts the resize";
    EXPECT_EQ(f.undo().undoActionName(), QStringLiteral("Resize Screen"));
    ASSERT_TRUE(f.undo().undo());
    EXPECT_EQ(f.stencil->contentSizeInPoints(), QSizeF(50, 50));
    ASSERT_TRUE(f.undo().redo());
    EXPECT_DOUBLE_EQ(f.stencil->contentSizeInPoints().width(), 1.0);
    ASSERT_TRUE(f.undo().undo());

    // Far to the right: no wider than 2048 pixels of the default format.
    f.draw();
    f.drag(f.handleCentre(), f.handleCentre() + QPointF(5000, 0));
    const double widest = 2048 / kPpp;
    EXPECT_NEAR(f.stencil->contentSizeInPoints().width(), widest, 1e-9);
    EXPECT_DOUBLE_EQ(f.stencil->contentSizeInPoints().height(), 50);

    // Further right changes nothing: nothing is posted and no undo step is added.
    f.draw();
    const QString before = f.undo().undoActionName();
    Posted none(kQBTFragmentContentPropertiesDidChangeNotification);
    Posted noPatch(kQBTDocumentPatchWasModifiedNotification);
    ASSERT_TRUE(f.undo().undo());
    ASSERT_TRUE(f.undo().redo());
    none.list.clear();
    noPatch.list.clear();
    const bool couldRedo = f.undo().canRedo();
    f.drag(f.handleCentre(), f.handleCentre() + QPointF(600, 0));
    EXPECT_TRUE(none.list.isEmpty());
    EXPECT_TRUE(noPatch.list.isEmpty());
    EXPECT_EQ(f.undo().undoActionName(), before);
    EXPECT_EQ(f.undo().canRedo(), couldRedo);
    EXPECT_NEAR(f.stencil->contentSizeInPoints().width(), widest, 1e-9);
}

TEST(QBTFragmentResizeOSCController, TheHandleIsFilledWhileDraggedAndOutlinedAfter)
{
    StencilCanvas f;
    const QRectF handle = f.control()->handleRect();
    const QPoint centre = handle.center().toPoint();
    const QImage idle = f.draw();
    const uint32_t filled = qRgb(38, 219, 255);
    const auto near = [](uint32_t a, uint32_t b, int tolerance) {
        return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
               && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
    };
    // Outlined: the middle shows the grey around the screen, the edge is blue.
    const auto grey = [](uint32_t p) { return std::abs(qRed(p) - qBlue(p)) <= 2 && std::abs(qGreen(p) - qBlue(p)) <= 2; };
    EXPECT_TRUE(grey(idle.pixel(centre))) << describeARGB(idle.pixel(centre)).toStdString();
    const uint32_t edge = idle.pixel(QPoint(int(handle.x()) + 3, int(handle.y())));
    EXPECT_GT(qBlue(edge), qRed(edge) + 60) << describeARGB(edge).toStdString();

    // Pressed and moved sideways (the stencil keeps filling the width, so the handle stays): filled.
    EditorInput::press(f.view(), handle.center());
    EditorInput::move(f.view(), handle.center() + QPointF(20, 0));
    const QImage dragged = f.draw();
    EXPECT_TRUE(near(dragged.pixel(centre), filled, 2)) << describeARGB(dragged.pixel(centre)).toStdString();
    EditorInput::release(f.view(), handle.center() + QPointF(20, 0));
    const QImage released = f.draw();
    EXPECT_EQ(released.pixel(centre), idle.pixel(centre)) << describeARGB(released.pixel(centre)).toStdString();
}

TEST(QBTFragmentResizeOSCController, AtBackingScaleTwoTheTrackingAreaCoversTheHandleAtTheFarCorner)
{
    // At backing scale 2 (zoom 1): the handle is 20 view pixels, the area 12 view points from the
    // corner, carried to view points.
    auto stencil = std::make_shared<QBTNestableFragment>(QStringLiteral("Row"));
    auto control = std::make_shared<QBTFragmentResizeOSCController>();
    control->setFragment(stencil.get());
    FakeCanvasOSCHost host;
    host.backingScale = 2;
    host.setImageToView(2, QPointF(10, 6));
    host.screenSize = QSizeF(100, 9000);
    host.viewSize = QSizeF(200, 200);
    KMSurfaceRef surface = KMSurfaceCreate(400, 400, 1);
    control->renderOSCInSurface(surface, host);
    KMSurfaceRelease(surface);
    EXPECT_EQ(control->handleRect(), QRectF(100, 9000, 10, 10)) << "at the far corner, 10 view points";
    const QVariantList areas = control->recreateCursorTrackingAreasAndAddToView(nullptr, host);
    ASSERT_EQ(areas.size(), 1);
    const auto area = areas.first().value<std::shared_ptr<ZWTrackingArea>>();
    ASSERT_TRUE(area);
    // (100 × 2 + 10) / 2 = 105, (9000 × 2 + 6) / 2 = 9003; 12 view points.
    EXPECT_EQ(area->rect(), QRectF(105, 9003, 12, 12));
    const QRectF drawnInPoints(105, 9003, 10, 10);
    EXPECT_TRUE(area->rect().contains(drawnInPoints));
    EXPECT_EQ(area->userInfo().value(QStringLiteral("dragHandle")).toString(), QStringLiteral("resize"));
    EXPECT_EQ(ZWObjectFromVariant<QBTFragmentResizeOSCController>(area->userInfo().value(QStringLiteral("delegate"))),
              control);
}

TEST(QBTFragmentResizeOSCController, OnTheCanvasALongStencilsHandleSitsAtItsFarCorner)
{
    // 9,000 pixels long: beyond one tile, the screen size is still the whole stencil.
    StencilCanvas f(QSizeF(50, 9000 / kPpp));
    EXPECT_EQ(f.control()->handleRect().topLeft(), QPointF(240, 9000));
}

TEST(QBTFragmentResizeOSCController, TheCursorIsUpDownForAStencilFillingTheWidthElseTheCrosshair)
{
    StencilCanvas f;
    auto* view = dynamic_cast<ZWOpenGLVendrilView*>(f.view());
    ASSERT_TRUE(view);
    // The mouse moved onto the handle from the screen's middle.
    for (const bool fill : {true, false}) {
        f.stencil->setFillScreenHorizontally(fill);
        f.draw();
        EditorInput::move(f.view(), QPointF(100, 40));
        view->cursorStack().set(ZWCursor::arrowCursor());
        EditorInput::move(f.view(), f.handleCentre());
        CanvasTestHarness::runEventLoop();
        const ZWCursor expected = fill ? ZWCursor::resizeUpDownCursor() : ZWCursor::crosshairCursor();
        EXPECT_TRUE(view->cursorStack().current() == expected) << fill;
    }
}
