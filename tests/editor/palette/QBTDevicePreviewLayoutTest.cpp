// The list's geometry: device sizes at the panel's scale, slots, visibility, the scroll target, where a
// preview goes on a screen and the body around notched screens.

#include "QBTDevicePreviewLayout.h"

#include <gtest/gtest.h>

namespace {

using Layout = QBTDevicePreviewLayout;

void expectRect(const QRectF& actual, const QRectF& expected, double tolerance = 1e-9)
{
    EXPECT_NEAR(actual.x(), expected.x(), tolerance);
    EXPECT_NEAR(actual.y(), expected.y(), tolerance);
    EXPECT_NEAR(actual.width(), expected.width(), tolerance);
    EXPECT_NEAR(actual.height(), expected.height(), tolerance);
}

TEST(QBTDevicePreviewLayout, DevicesTakeThePhysicalSizeAtThePanelsScale)
{
    // The panel fits the landscape tablet (160.55 mm wide) plus 30 mm into the list's width.
    const double ppm = 320 / (160.55 + 30);
    EXPECT_NEAR(ppm, 1.679, 1e-3);
    EXPECT_EQ(Layout::formatInfo(18, ppm).displaySize, QSizeF(118, 195)); // 58.5 × 104 mm
    EXPECT_EQ(Layout::formatInfo(15, ppm).displaySize, QSizeF(290, 222)); // 160.55 × 120.41 mm
    EXPECT_EQ(Layout::formatInfo(15, ppm).physicalSize, QSizeF(160.55, 120.41));
    EXPECT_EQ(Layout::formatInfo(15, ppm).bottomMargin, 25);
    // Halves round away from zero: 58.5 × 1.5 = 87.75 → 88, 104 × 1.5 = 156.
    EXPECT_EQ(Layout::formatInfo(18, 1.5).displaySize, QSizeF(108, 176));
}

// Formats 18, 17 and 9 at 1.5 points per millimetre: devices 108 × 176, 176 × 108 and 179 × 110, 25 apart.
TEST(QBTDevicePreviewLayout, SlotsVisibilityAndScrollTargetOfA600PointList)
{
    const Layout layout({18, 17, 9}, 1.5);
    EXPECT_EQ(layout.totalHeight(), 176 + 25 + 108 + 25 + 110 + 25);

    struct Row {
        QBTMobileScreenFormat format;
        QRectF drawing;    // from 600 − 10
        QRectF visibility; // from 600
    };
    const Row rows[] = {
        {18, QRectF(0, 414, 108, 176), QRectF(0, 424, 108, 176)},
        {17, QRectF(0, 281, 176, 108), QRectF(0, 291, 176, 108)},
        {9, QRectF(0, 146, 179, 110), QRectF(0, 156, 179, 110)},
    };
    const QMap<QBTMobileScreenFormat, QRectF> drawing = layout.displayRectsByFormat(600);
    const QList<Layout::Slot> visibility = layout.slotsFrom(600);
    ASSERT_EQ(drawing.size(), 3);
    ASSERT_EQ(visibility.size(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(rows[i].format);
        EXPECT_EQ(drawing.value(rows[i].format), rows[i].drawing);
        EXPECT_EQ(visibility[i].format, rows[i].format);
        EXPECT_EQ(visibility[i].rect, rows[i].visibility);
    }

    // A viewport 270 high scrolled 180 down shows y 150 … 420: the first device's visibility slot starts at
    // 424 and is not seen, though its drawn slot (from 414) would be.
    const QRectF viewport(0, 150, 320, 270);
    EXPECT_EQ(layout.visibleFormats(600, viewport), QList<QBTMobileScreenFormat>({17, 9}));
    EXPECT_TRUE(drawing.value(18).intersects(viewport));
    EXPECT_EQ(layout.visibleFormats(600, QRectF(0, 0, 320, 600)), QList<QBTMobileScreenFormat>({18, 17, 9}));

    // Format 9's visibility slot ends at 156; the target lies 15 + round(0.47 × 270) = 142 above it.
    const std::optional<QRectF> target = layout.scrollTargetRect(9, 600, 270);
    ASSERT_TRUE(target);
    EXPECT_EQ(*target, QRectF(0, 298, 1, 110));
    EXPECT_FALSE(layout.scrollTargetRect(13, 600, 270));
    EXPECT_FALSE(Layout().scrollTargetRect(9, 600, 270));
}

TEST(QBTDevicePreviewLayout, HitTestsFindTheDeviceUnderAPoint)
{
    const QMap<QBTMobileScreenFormat, QRectF> rects = Layout({18, 17}, 1.5).displayRectsByFormat(600);
    EXPECT_EQ(Layout::formatAtPoint(rects, QPointF(50, 500)), 18u);
    EXPECT_EQ(Layout::formatAtPoint(rects, QPointF(150, 300)), 17u);
    EXPECT_EQ(Layout::formatAtPoint(rects, QPointF(150, 500)), 0u); // beside the narrow portrait device
    EXPECT_EQ(Layout::formatAtPoint(rects, QPointF(50, 400)), 0u);  // in the margin between the two
}

TEST(QBTDevicePreviewLayout, NotchedPhonesHaveAThinnerBody)
{
    EXPECT_EQ(Layout::screenInset(24, QSizeF(125, 247)), 6); // floor(20 × 125 / 375)
    EXPECT_EQ(Layout::screenInset(23, QSizeF(247, 125)), 6); // floor(20 × 125 / 375)
    EXPECT_EQ(Layout::screenInset(24, QSizeF(400, 800)), 21);
    EXPECT_EQ(Layout::screenInset(18, QSizeF(118, 195)), 10);
}

// Rectangles grow upwards; the screen is (10, 20, 100, 200), so its top edge is at 220. A tall image is
// 100 × 400 (aspect 0.25), a wide one 400 × 100 (aspect 4). Sources are in the image, growing upwards.
TEST(QBTDevicePreviewLayout, PlacementsCropToTheTopOrLeftOfTheImage)
{
    const QRectF screen(10, 20, 100, 200);
    const QSizeF tall(100, 400), wide(400, 100);
    const QSizeF stencil(160, 284);
    // Format 18 is 750 × 1334 pixels, 4.522792 per point (750 / (58.5 mm / 25.4 × 72)): the stencil
    // fills 0.9648623 × 0.9628733 of it.
    const double sx = 0.9648623, sy = 0.9628733;
    const QRectF stencilRect(10 + (100 - 100 * sx) / 2, 20 + (200 - 200 * sy) / 2, 100 * sx, 200 * sy);
    const QRectF stencilWidthRect(10, 20 + (200 - 200 * sy) / 2, 100, 200 * sy);
    struct Row {
        quint64 placement;
        QSizeF image;
        QRectF destination;
        QRectF source;
    };
    const Row rows[] = {
        {0, tall, screen, QRectF(0, 0, 100, 400)},
        {0, wide, screen, QRectF(0, 0, 400, 100)},
        // Width from the height, at the left edge; too wide keeps the left eighth.
        {1, tall, QRectF(10, 20, 50, 200), QRectF(0, 0, 100, 400)},
        {1, wide, screen, QRectF(0, 0, 50, 100)},
        // Height from the width, at the bottom; too tall keeps the top half.
        {2, tall, screen, QRectF(0, 200, 100, 200)},
        {2, wide, QRectF(10, 20, 100, 25), QRectF(0, 0, 400, 100)},
        // At the top edge.
        {3, tall, screen, QRectF(0, 200, 100, 200)},
        {3, wide, QRectF(10, 195, 100, 25), QRectF(0, 0, 400, 100)},
        {0x100, tall, stencilRect, QRectF(0, 0, 100, 400)},
        {0x100, wide, stencilRect, QRectF(0, 0, 400, 100)},
        {0x101, tall, stencilWidthRect, QRectF(0, 0, 100, 400)},
        {0x101, wide, stencilWidthRect, QRectF(0, 0, 400, 100)},
        {7, tall, screen, QRectF(0, 0, 100, 400)},
        {7, wide, screen, QRectF(0, 0, 400, 100)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "placement " << row.placement << ", image " << row.image.width() << " × "
                                        << row.image.height());
        const std::optional<Layout::Placement> placed = Layout::previewPlacement(row.placement, screen, row.image, 18, stencil);
        ASSERT_TRUE(placed);
        expectRect(placed->destination, row.destination, 1e-4);
        expectRect(placed->source, row.source, 1e-9);
    }
}

TEST(QBTDevicePreviewLayout, ImagesAndStencilsThatCannotBePlacedAreNotDrawn)
{
    const QRectF screen(10, 20, 100, 200);
    struct Row {
        const char* what;
        quint64 placement;
        QSizeF image;
        QBTMobileScreenFormat format;
        QSizeF stencil;
    };
    const Row rows[] = {
        {"no width", 0, QSizeF(0, 100), 18, QSizeF()},
        {"no height", 1, QSizeF(100, 0), 18, QSizeF()},
        {"not a number", 2, QSizeF(qQNaN(), 100), 18, QSizeF()},
        {"stencil on a format without pixels", 0x100, QSizeF(100, 100), 0x5000, QSizeF(160, 284)},
        {"stencil without a content size", 0x101, QSizeF(100, 100), 18, QSizeF(0, 0)},
        {"stencil of a negative size", 0x100, QSizeF(100, 100), 18, QSizeF(-160, 284)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_FALSE(Layout::previewPlacement(row.placement, screen, row.image, row.format, row.stencil));
    }
}

} // namespace
