/*
 * Checks the gradient type through its colour stops, the cairo patterns it builds and its QPainter
 * fills, and checks the colour conversions between ZWColor and QColor. Each test starts from a
 * two-stop gradient made of fixed sRGB colours. cairoPixel renders a cairo pattern onto a fresh
 * ARGB32 surface to read one pixel, and the angle test paints a QImage and samples opposite edges.
 * Adding a stop returns a new gradient and leaves the source as it was, so tests compare the old
 * and new stop lists side by side.
 */
#include "ZWBrevaneRegisterTypes.h"
#include "ZWColorHelpers.h"
#include "ZWGradient.h"
#include "ZWLog.h"

#include <QImage>
#include <QPainter>
#include <QRectF>
#include <cairo.h>
#include <gtest/gtest.h>

namespace {

// Opaque primaries, so each pixel check needs one channel only: red in bits 16 to 23 and blue in
// bits 0 to 7 of a 0xAARRGGBB word.
const ZWColor kRed = ZWColor::colorWithRGBA_sRGB(1, 0, 0, 1);
const ZWColor kBlue = ZWColor::colorWithRGBA_sRGB(0, 0, 1, 1);

// Paints `pattern` over a w × h ARGB surface and answers the pixel at (x, y) as 0xAARRGGBB.
quint32 cairoPixel(cairo_pattern_t* pattern, int w, int h, int x, int y)
{
    // A new image surface starts fully transparent, so painting the pattern is the only source of
    // colour.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source(cr, pattern);
    cairo_paint(cr);
    cairo_destroy(cr);
    // Flush before reading the raw data so pending drawing reaches memory; the row offset uses the
    // stride, not w × 4.
    cairo_surface_flush(surface);
    const auto* row = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
    // ARGB32 holds each pixel as one native-endian 32-bit word with premultiplied alpha, so
    // reading it as quint32 gives 0xAARRGGBB directly.
    const quint32 pixel = reinterpret_cast<const quint32*>(row)[x];
    // The pixel is copied out before the surface is destroyed, because its data goes with it.
    cairo_surface_destroy(surface);
    return pixel;
}

} // namespace

TEST(ZWGradient, StopsStayOrderedAndAddingMakesANewGradient)
{
    ZWLogCapture log;
    // The two-colour factory gives a linear gradient with its stops at 0 and 1.
    const ZWGradientPtr g = ZWGradient::gradientWithBeginningColor(ZWColor::colorWithWhite(0.9, 1), kBlue);
    EXPECT_EQ(g->gradientType(), ZWGradient::Linear);
    ASSERT_EQ(g->numberOfColorStops(), 2);
    EXPECT_EQ(g->positionOfColorStopAtIndex(1), 1.0);

    // The calls are chained: the second add works on the three-stop result of the first, not on g.
    const ZWGradientPtr more = g->gradientByAddingColorStop(kRed, 0.25)->gradientByAddingColorStop(kRed, 7.0);
    EXPECT_EQ(g->numberOfColorStops(), 2); // unchanged
    ASSERT_EQ(more->numberOfColorStops(), 4);
    const QList<double> positions{0, 0.25, 1, 1}; // a position beyond 1 is clamped and goes after the equal one
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(more->positionOfColorStopAtIndex(i), positions[i]);
    // Index 1 is the stop added at 0.25, between the white at 0 and the blue at 1.
    EXPECT_EQ(more->colorStopAtIndex(1), kRed);
    EXPECT_EQ(more->colorStopAtIndex(2), kBlue);
    EXPECT_EQ(more->colorStopAtIndex(3), kRed);

    // Out-of-range indexes answer an invalid colour or position 0, and each one logs once; the two
    // messages are counted below.
    EXPECT_FALSE(more->colorStopAtIndex(4).isValid());
    EXPECT_EQ(more->positionOfColorStopAtIndex(-1), 0.0);
    EXPECT_EQ(log.count(QStringLiteral("index out of bounds")), 2);

    // copyObject answers a base-object pointer, and the cast checks that it really is a gradient.
    auto copy = std::dynamic_pointer_cast<ZWGradient>(g->copyObject());
    ASSERT_TRUE(copy && copy->isEqual(*g));
    // Changing the copy's type must not reach g, and isEqual compares the type as well as the
    // stops.
    copy->setGradientType(ZWGradient::Radial);
    EXPECT_EQ(g->gradientType(), ZWGradient::Linear);
    EXPECT_FALSE(copy->isEqual(*g));
}

TEST(ZWGradient, CairoPatternsCarryTheStops)
{
    const ZWGradientPtr g = ZWGradient::gradientWithBeginningColor(kRed, kBlue);
    // The axis runs from x 0 to x 100, across the 100-pixel-wide surface sampled below.
    cairo_pattern_t* linear = g->createLinearCairoPatternFromPoint({0, 0}, {100, 0});
    int stops = 0;
    ASSERT_EQ(cairo_pattern_get_color_stop_count(linear, &stops), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(stops, 2);
    // Shifting by 16 and masking gives the red byte; pixel 0 sits at the start of the axis.
    EXPECT_GT((cairoPixel(linear, 100, 1, 0, 0) >> 16) & 0xffu, 0xf0u); // red at the start
    EXPECT_GT(cairoPixel(linear, 100, 1, 99, 0) & 0xffu, 0xf0u);   // blue at the far end
    EXPECT_LT((cairoPixel(linear, 100, 1, 99, 0) >> 16) & 0xffu, 0x10u);
    cairo_pattern_destroy(linear);

    // Both circles share one centre, so radius 0 to 50 puts the first stop at the centre and the
    // last one at distance 50.
    cairo_pattern_t* radial = g->createRadialCairoPatternFromPoint({50, 50}, {50, 50}, 0, 50);
    EXPECT_EQ(cairo_pattern_get_type(radial), CAIRO_PATTERN_TYPE_RADIAL);
    EXPECT_GT((cairoPixel(radial, 100, 100, 50, 50) >> 16) & 0xffu, 0xf0u); // red in the centre
    // Pixel (99, 50) lies 49 from the centre, just inside radius 50, so blue gets the looser limit
    // 0xe0.
    EXPECT_GT(cairoPixel(radial, 100, 100, 99, 50) & 0xffu, 0xe0u);         // blue at the rim
    cairo_pattern_destroy(radial);
}

TEST(ZWGradient, FillsAtAnAngle)
{
    const ZWGradientPtr g = ZWGradient::gradientWithBeginningColor(kRed, kBlue);
    // redSide and blueSide lie one pixel inside opposite edges of the 40 × 40 image: 0° runs left
    // to right, 90° bottom to top, 180° right to left and -90° top to bottom.
    const struct {
        double angle;
        QPoint redSide, blueSide;
    } cases[] = {{0, {1, 20}, {38, 20}}, {90, {20, 38}, {20, 1}}, {180, {38, 20}, {1, 20}}, {-90, {20, 1}, {20, 38}}};
    for (const auto& k : cases) {
        QImage image(40, 40, QImage::Format_ARGB32);
        // Clearing first keeps unpainted pixels transparent, so a missing fill fails the channel
        // checks.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        g->fillRect(painter, QRectF(0, 0, 40, 40), k.angle);
        // The painter is ended before any pixel is read, so all drawing has finished.
        painter.end();
        EXPECT_GT(qRed(image.pixel(k.redSide)), 200) << k.angle;
        EXPECT_GT(qBlue(image.pixel(k.blueSide)), 200) << k.angle;
    }
}

TEST(ZWColorHelpers, ConvertsForTheDrawingLibraries)
{
    // An invalid ZWColor converts to fully transparent black, and an invalid QColor converts to an
    // invalid ZWColor.
    EXPECT_EQ(ZWQColorFromColor(ZWColor()), QColor::fromRgbF(0, 0, 0, 0));
    EXPECT_NEAR(ZWQColorFromColor(ZWColor::colorWithWhite(1, 0.5)).alphaF(), 0.5, 1e-3);
    // QColor(255, 0, 0) converts to the same value as the sRGB red built above.
    EXPECT_EQ(ZWColorFromQColor(QColor(255, 0, 0)), kRed);
    EXPECT_FALSE(ZWColorFromQColor(QColor()).isValid());
}
