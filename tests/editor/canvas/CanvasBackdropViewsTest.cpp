/*
 * Tests the editor canvas's backdrop widgets by grabbing them and sampling pixels. The checks
 * cover the opaque grey canvas background and the resizer window's controller: the window's flags,
 * its size and its hidden start, the blue disc on a transparent ground, and hiding while the
 * application is inactive.
 */
#include "EditorTestSupport.h"
#include "QBTCanvasResizerView.h"
#include "QBTCanvasResizerWindowController.h"
#include "VivuCanvasBackgroundView.h"

#include <QGuiApplication>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Scales a logical point by the expected device pixel ratio, so the same points sample correctly
// on high-density screens.
uint32_t pixelAtPoint(const QImage& grab, const QPointF& point)
{
    return EditorGrabPixel(grab, (point * EditorExpectedPixelRatio()).toPoint());
}

} // namespace

TEST(CanvasBackdropViewsTest, BackgroundViewIsOpaqueGrey)
{
    auto* view = new VivuCanvasBackgroundView;
    EditorTestWindow window(view, QSize(50, 30));
    EXPECT_TRUE(view->testAttribute(Qt::WA_OpaquePaintEvent));
    const QImage grab = EditorGrab(view);
    const int g = qRound(0.17 * 255); // 43
    const uint32_t grey = qRgba(g, g, g, 255);
    // Points just inside two opposite corners and at the centre show that the grey covers the
    // whole view.
    for (const QPointF& p : {QPointF(0.2, 0.2), QPointF(25, 15), QPointF(49.2, 29.2)})
        EXPECT_TRUE(nearARGB(pixelAtPoint(grab, p), grey)) << describeARGB(pixelAtPoint(grab, p)).toStdString();
}

TEST(CanvasBackdropViewsTest, ResizerShowsABlueDiscOnTransparency)
{
    QBTCanvasResizerWindowController controller;
    QWidget* window = controller.window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->size(), QSize(20, 20));
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // Making the controller creates the window without showing it.
    EXPECT_FALSE(window->isVisible()) << "nothing shows the marker";
    EXPECT_EQ(controller.resizerView()->geometry(), QRect(0, 0, 20, 20));

    const QImage grab = EditorGrab(controller.resizerView());
    EXPECT_TRUE(nearARGB(pixelAtPoint(grab, {10, 10}), 0xff0000ff)) << describeARGB(pixelAtPoint(grab, {10, 10})).toStdString();
    // Both corners read fully transparent zero, so the disc stays clear of the square's corners.
    EXPECT_EQ(pixelAtPoint(grab, {0.2, 0.2}), 0u);
    EXPECT_EQ(pixelAtPoint(grab, {19.2, 19.2}), 0u);
}

TEST(CanvasBackdropViewsTest, ResizerHidesWhileTheApplicationIsInactive)
{
    QBTCanvasResizerWindowController controller;
    controller.window()->show();
    // Emitting the application's state signal directly stands in for a real focus change. The
    // window must hide on inactive and show again on active.
    QMetaObject::invokeMethod(qGuiApp, "applicationStateChanged", Q_ARG(Qt::ApplicationState, Qt::ApplicationInactive));
    EXPECT_FALSE(controller.window()->isVisible());
    QMetaObject::invokeMethod(qGuiApp, "applicationStateChanged", Q_ARG(Qt::ApplicationState, Qt::ApplicationActive));
    EXPECT_TRUE(controller.window()->isVisible());
}
