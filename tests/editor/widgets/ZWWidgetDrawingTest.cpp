#include "WidgetKitTestSupport.h"
#include "ZWWidgetDrawing.h"

#include <QPainter>
#include <gtest/gtest.h>

using namespace WidgetKitTest;

namespace {

// A 40 × 40 white picture at `ratio` with a black 10 × 10 square at (10, 10) drawn with `shadow`.
QImage squareWithShadow(const ZWDrawingShadow& shadow, double ratio)
{
    QImage image(QSize(40, 40) * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    QPainter painter(&image);
    const QRectF square(10, 10, 10, 10);
    ZWDrawWithShadow(painter, shadow, square, [&](QPainter& p) { p.fillRect(square, Qt::black); });
    return image;
}

uint32_t at(const QImage& image, double x, double y)
{
    const double ratio = image.devicePixelRatio();
    return image.pixel(int(x * ratio), int(y * ratio));
}

} // namespace

TEST(ZWWidgetDrawingTest, ShadowTakesTheDrawingsCoverageMovedByItsOffset)
{
    // Offset 3 down, no blur, red at alpha 0.5: a band 3 points high under the square, and under the
    // square itself nothing shows.
    for (double ratio : {1.0, 2.0}) {
        SCOPED_TRACE(ratio);
        const QImage image = squareWithShadow({ZWRGBColor(1, 0, 0, 0.5), QPointF(0, 3), 0}, ratio);
        EXPECT_EQ(at(image, 15, 15), over({Qt::black}));
        EXPECT_EQ(at(image, 15, 21), over({Qt::white, ZWRGBColor(1, 0, 0, 0.5)}));
        EXPECT_EQ(at(image, 15, 22.9), over({Qt::white, ZWRGBColor(1, 0, 0, 0.5)}));
        EXPECT_EQ(at(image, 15, 23.1), over({Qt::white}));
        EXPECT_EQ(at(image, 21, 15), over({Qt::white}));
    }
}

TEST(ZWWidgetDrawingTest, BlurSpreadsTheShadowEvenlyAroundTheDrawing)
{
    // Blur radius 4 (a gaussian of 2 points) without offset: the shadow fades with the distance from
    // the square's edge, the same on every side, and is gone 4 standard deviations away.
    const QImage image = squareWithShadow({ZWGreyColor(0, 1), QPointF(), 4}, 1.0);
    const int left = qRed(at(image, 9, 15)), right = qRed(at(image, 20, 15));
    const int top = qRed(at(image, 15, 9)), bottom = qRed(at(image, 15, 20));
    EXPECT_LT(left, 200);
    EXPECT_NEAR(left, right, 2);
    EXPECT_NEAR(left, top, 2);
    EXPECT_NEAR(left, bottom, 2);
    EXPECT_GT(qRed(at(image, 7, 15)), left);
    EXPECT_EQ(qRed(at(image, 1, 15)), 255);
}
