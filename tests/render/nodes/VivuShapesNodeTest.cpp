/*
 * Tests for VivuShapesNode covering the node's bounds and canvas, its tiles, its cached bitmap,
 * the drawing of strokes, patterns and gradients, its use as a clip, its transforms, and its
 * copies, archives and generated code. Each test builds a node with makeNode, which always sets
 * the affine transform, then the shapes, then calls shapesWereUpdated, in that order. Pixels are
 * read back through the pixel overloads as premultiplied RGBA in 0 … 1. When a test changes a
 * shape after the node was made, it calls setNeedsRender before rendering again.
 */
#include "KMPixelBuffer.h"
#include "ShapesNodeTestSupport.h"
#include "VivuRenderTypes.h"
#include "VivuShapesCodeWriter.h"
#include "ZWCairoBitmap.h"
#include "ZWGradient.h"
#include "ZWGradientStyle.h"
#include "ZWKMPixelBuffer.h"
#include "ZWKeyedArchiver.h"
#include "ZWKeyedUnarchiver.h"
#include "ZWLog.h"

#include <gtest/gtest.h>

#include <cairo.h>
#include <cmath>
#include <cstring>

namespace {

const ZWColor kRed = ZWColor::colorWithRGBA_sRGB(1, 0, 0, 1);
const ZWColor kBlue = ZWColor::colorWithRGBA_sRGB(0, 0, 1, 1);
const ZWColor kGreen = ZWColor::colorWithRGBA_sRGB(0, 1, 0, 1);
const ZWColor kBlack = ZWColor::colorWithRGBA_sRGB(0, 0, 0, 1);
// Every component exactly zero: a pixel nothing was drawn on. Tests compare it with EXPECT_EQ, so
// even a faint anti-aliased edge fails the check.
const std::array<double, 4> kClear{0, 0, 0, 0};

// The default argument is the identity transform. Passing std::nullopt leaves the node unplaced,
// and ContentBoundsAndCanvas expects an empty canvas for such a node.
VivuShapesNodePtr makeNode(const QList<ZWStyledShapePtr>& shapes, const std::optional<QTransform>& transform = QTransform())
{
    auto node = ZWStreamNode::create<VivuShapesNode>(QStringLiteral("shapes"));
    node->setAffineTransform(transform);
    node->setShapes(shapes);
    node->shapesWereUpdated();
    return node;
}

// The overloads read a pixel the same way from a tile image, a drawn bitmap or a raw cairo
// surface. The first two go through ShapesNodePixel on the underlying KM pixel buffer.
std::array<double, 4> pixel(const std::shared_ptr<ZWKMPixelBuffer>& buffer, int x, int y)
{
    return ShapesNodePixel(buffer->kmPixelBuffer(), x, y);
}

std::array<double, 4> pixel(const std::shared_ptr<ZWCairoBitmap>& bitmap, int x, int y)
{
    return ShapesNodePixel(bitmap->kmPixelBuffer(), x, y);
}

std::array<double, 4> pixel(cairo_surface_t* surface, int x, int y)
{
    // Cairo requires a flush before its image data is read directly; otherwise drawing still
    // pending might not be in memory yet.
    cairo_surface_flush(surface);
    // Rows are stride bytes apart, and the stride may be wider than 4 × width, so the row start
    // uses the stride rather than the width.
    const uint8_t* row = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
    uint32_t word;
    // memcpy reads the 32-bit word without an unaligned or type-punned pointer access.
    std::memcpy(&word, row + 4 * x, 4);
    // CAIRO_FORMAT_ARGB32 keeps each pixel as a native-endian word with alpha in the top byte,
    // then red, green and blue. The result is reordered to RGBA, so for example 0xff00ff00 gives
    // {0, 1, 0, 1}.
    return {((word >> 16) & 0xff) / 255.0, ((word >> 8) & 0xff) / 255.0, (word & 0xff) / 255.0,
            ((word >> 24) & 0xff) / 255.0};
}

void setWeights(ZWStyledShape& shape, const QList<double>& weights)
{
    // Entry i of weights becomes vertex i's stroke weight, so a three-point polyline takes three
    // weights.
    for (qsizetype i = 0; i < weights.size(); ++i) {
        ZWStyledVertexInfo info;
        info.flags = kZWStyledVertexInfoPresent | kZWStyledVertexHasStrokeWeight;
        info.strokeWeight = weights[i];
        shape.setVertexInfo(info, i);
    }
}

// Builds a single cubic segment in an empty shape. ZWCurveSegmentMake takes start and end before
// the two control points, unlike this helper's argument order.
ZWStyledShapePtr bezier(const QPointF& start, const QPointF& c1, const QPointF& c2, const QPointF& end)
{
    auto shape = std::make_shared<ZWStyledShape>();
    const KMCurveSegment s = ZWCurveSegmentMake(ZWCurveList::SegmentBezier, start, end, c1, c2);
    shape->insertSegments(&s, 1, 0);
    return shape;
}

} // namespace

// --- bounds and canvas

TEST(VivuShapesNode, CurveListBoundsGrowAroundCurvesOnly)
{
    // A cubic from (0, 0) to (100, 80) whose control points sit on its ends spans exactly that box.
    const auto curve = bezier(QPointF(0, 0), QPointF(0, 0), QPointF(100, 80), QPointF(100, 80));
    // The top of an arch lies between samples: the margin keeps it inside.
    const auto arch = bezier(QPointF(0, 0), QPointF(0, 100), QPointF(100, 100), QPointF(100, 0));
    // On the arch, y at t = 0.5 is 0.75 × 100 = 75. The bounds are the samples' box, whose top
    // reaches y 73.5, grown by 10 on each side and rounded out: y −10 … 84 and x −10 … 110.
    EXPECT_EQ(VivuShapesNode::boundsForCurveList(arch.get()), QRectF(-10, -10, 120, 94)); // samples reach y 73.5, the arch 75
    const auto straight = RenderTestPolyline({QPointF(0, 0), QPointF(100, 0), QPointF(100, 80)}, false);
    // Curved lists get the 10-unit margin even when the curve never leaves its end points' box:
    // −10 … 110 by −10 … 90.
    EXPECT_EQ(VivuShapesNode::boundsForCurveList(curve.get()), QRectF(-10, -10, 120, 100));
    // A list of straight segments gives its exact box with no margin.
    EXPECT_EQ(VivuShapesNode::boundsForCurveList(straight.get()), QRectF(0, 0, 100, 80));
    // A null list and a list with no segments both give an empty rectangle.
    EXPECT_EQ(VivuShapesNode::boundsForCurveList(nullptr), QRectF());
    EXPECT_EQ(VivuShapesNode::boundsForCurveList(std::make_shared<ZWStyledShape>().get()), QRectF());
    // Fractional points round outwards.
    const auto fractional = RenderTestPolyline({QPointF(0.5, 0.25), QPointF(10.2, 7.7)}, false);
    // Rounding goes outwards: x 0.5 floors to 0 and 10.2 ceils to 11; y 0.25 floors to 0 and 7.7
    // ceils to 8, which gives 11 × 8.
    EXPECT_EQ(calcBoundsForCurveList(fractional.get()), QRectF(0, 0, 11, 8));

    // Long curved lists are sampled into an array large enough for all of them.
    for (const int segments : {63, 64, 300}) {
        // The segment counts sit on both sides of 64 and well past it.
        auto list = std::make_shared<ZWStyledShape>();
        for (int i = 0; i < segments; ++i) {
            // Each segment runs one unit along x with both control points at y 20, so it peaks at
            // 0.75 × 20 = 15. The expected box is x −10 … segments + 10 and y −10 … 25.
            const KMCurveSegment s = ZWCurveSegmentMake(ZWCurveList::SegmentBezier, QPointF(i, 0), QPointF(i + 1, 0),
                                                        QPointF(i, 20), QPointF(i + 1, 20));
            list->insertSegments(&s, 1, list->numberOfSegments());
        }
        list->close();
        // The log must stay empty: sampling a long list may not warn about running out of room.
        ZWLogCapture log;
        const QRectF bounds = calcBoundsForCurveList(list.get());
        EXPECT_TRUE(log.lines().isEmpty()) << segments;
        EXPECT_EQ(bounds, QRectF(-10, -10, segments + 20, 35)) << segments; // curves reach y = 15
    }
}

TEST(VivuShapesNode, ContentBoundsAndCanvas)
{
    auto rect = ShapesNodeRect(10, 20, 100, 50, kRed);
    auto node = makeNode({rect});
    // With integer edges the content bounds and the region of definition agree.
    EXPECT_EQ(node->contentBounds().value(), QRectF(10, 20, 100, 50));
    EXPECT_EQ(node->regionOfDefinition(), QRectF(10, 20, 100, 50));

    // A visible stroke grows the bounds by 0.56 of its width.
    rect->setStrokeStyle(ZWStyledShape::StrokeSolid);
    rect->setStrokeWidth(4);
    // The shape was changed in place, so the node is told to render again before its bounds are
    // read.
    node->setNeedsRender();
    const QRectF bounds = node->contentBounds().value();
    // 0.56 × 4 = 2.24 on each side: 10 − 2.24 = 7.76, and the width is 100 + 2 × 2.24 = 104.48.
    EXPECT_NEAR(bounds.x(), 7.76, 1e-9);
    EXPECT_NEAR(bounds.y(), 17.76, 1e-9);
    EXPECT_NEAR(bounds.width(), 104.48, 1e-9);
    EXPECT_NEAR(bounds.height(), 54.48, 1e-9);
    // The region rounds the stroked box out: 7.76 → 7 and the right edge 112.24 → 113 give width
    // 106; 17.76 → 17 and 72.24 → 73 give height 56.
    EXPECT_EQ(node->regionOfDefinition(), QRectF(7, 17, 106, 56));

    // The union of several shapes; a 45° rotation gives the rounded-out box of the rotated corners.
    auto second = ShapesNodeRect(0, 0, 100, 50, kRed);
    auto rotated = makeNode({second, ShapesNodeRect(50, 0, 50, 10, kRed)}, QTransform().rotate(45));
    // The content bounds are in shape space, before the transform: the second rectangle lies
    // inside the first, so the union is the first.
    EXPECT_EQ(rotated->contentBounds().value(), QRectF(0, 0, 100, 50));
    // Rotating by 45° maps (100, 0) to (70.7, 70.7), (0, 50) to (−35.4, 35.4) and (100, 50) to
    // (35.4, 106.1). Rounded out, that is x −36 … 71 and y 0 … 107.
    EXPECT_EQ(rotated->regionOfDefinition(), QRectF(-36, 0, 107, 107));

    // Without a transform nothing places the content: the canvas is empty.
    auto unplaced = makeNode({ShapesNodeRect(10, 20, 100, 50, kRed)}, std::nullopt);
    EXPECT_EQ(unplaced->regionOfDefinition(), QRectF());

    // Empty content leaves the canvas as it was and gives empty tiles.
    auto empty = makeNode({});
    EXPECT_EQ(empty->contentBounds().value(), QRectF());
    QVariantMap context;
    // With nothing to draw, rendering a tile gives a null value rather than an image.
    EXPECT_TRUE(ZWIsNullValue(empty->renderTileRegion(QRectF(0, 0, 64, 64), {}, context)));
    // No bitmap is made for empty content.
    EXPECT_FALSE(empty->bitmap());
}

// --- tiles

TEST(VivuShapesNode, APlainRectangleFillsItsTilesWithoutABitmap)
{
    // Half-transparent red; read back premultiplied, it is {0.5, 0, 0, 0.5}.
    auto node = makeNode({ShapesNodeRect(10, 20, 100, 50, ZWColor::colorWithRGBA_sRGB(1, 0, 0, 0.5))});
    ShapesNodeScreen screen(node);
    const auto image = screen.render();
    ASSERT_TRUE(image);
    const std::array<double, 4> half{0.5, 0, 0, 0.5};
    EXPECT_TRUE(ShapesNodePixelNear(pixel(image, 10, 20), half));
    // (109, 69) is the last pixel inside x 10 … 110, y 20 … 70.
    EXPECT_TRUE(ShapesNodePixelNear(pixel(image, 109, 69), half));
    EXPECT_TRUE(ShapesNodePixelNear(pixel(image, 60, 45), half));
    // Only the rectangle: the rest of the tile stays transparent.
    for (const QPoint p : {QPoint(9, 20), QPoint(110, 20), QPoint(60, 70), QPoint(60, 19), QPoint(150, 100)})
        EXPECT_EQ(pixel(image, p.x(), p.y()), kClear) << p.x() << "," << p.y();
    // An axis-aligned rectangle with no stroke is filled straight into the tile, so no bitmap is
    // created.
    EXPECT_FALSE(node->bitmap());
}

TEST(VivuShapesNode, RectanglesUnderOtherTransformsAreDrawn)
{
    // Turned by 45° the rectangle is a diamond: the corners of its canvas stay empty.
    auto diamond = makeNode({ShapesNodeRect(0, 0, 40, 40, kRed)}, QTransform().translate(60, 5).rotate(45));
    // The 40-unit square turned by 45° about (60, 5) has corners (60, 5), (88.3, 33.3), (31.7,
    // 33.3) and (60, 61.6). Rounded out, that gives x 31 … 89 and y 5 … 62.
    EXPECT_EQ(diamond->regionOfDefinition(), QRectF(31, 5, 58, 57));
    ShapesNodeScreen screen(diamond);
    auto image = screen.render();
    ASSERT_TRUE(image);
    // (32, 6) and (87, 6) sit near the canvas's top corners, outside the diamond's edges.
    EXPECT_EQ(pixel(image, 32, 6), kClear);
    EXPECT_EQ(pixel(image, 87, 6), kClear);
    EXPECT_TRUE(ShapesNodePixelNear(pixel(image, 60, 33), {1, 0, 0, 1}));
    // A rotated rectangle is drawn through the node's bitmap rather than the tile shortcut.
    EXPECT_TRUE(diamond->bitmap());

    // Fill style 0 paints the fill colour where the bitmap draws, and nothing through the shortcut.
    auto unfilled = ShapesNodeRect(10, 10, 40, 30, ZWColor::white());
    unfilled->setFillStyle(ZWStyledShape::FillNone);
    auto plain = makeNode({unfilled});
    ShapesNodeScreen plainScreen(plain);
    image = plainScreen.render();
    // Through the shortcut, FillNone leaves the rectangle's pixels clear even though its fill
    // colour is white.
    EXPECT_EQ(pixel(image, 30, 25), kClear);
    // A copy of the shape, so the rotated node does not share the shape object with the plain one.
    auto turned = makeNode({std::dynamic_pointer_cast<ZWStyledShape>(unfilled->copyObject())},
                           QTransform().translate(100, 0).rotate(90));
    ShapesNodeScreen turnedScreen(turned);
    image = turnedScreen.render();
    // Rotating by 90° maps (x, y) to (−y, x); after the shift of 100 the rectangle covers x 60 …
    // 90, y 10 … 50. (75, 30) lies inside and shows the white fill colour.
    EXPECT_TRUE(ShapesNodePixelNear(pixel(image, 75, 30), {1, 1, 1, 1}));
}

TEST(VivuShapesNode, AStrokedRectangleIsDrawnOnItsCanvas)
{
    auto rect = ShapesNodeRect(10, 20, 100, 50, kRed);
    rect->setStrokeStyle(ZWStyledShape::StrokeSolid);
    rect->setStrokeWidth(4);
    rect->setStrokeColor(kBlack);
    auto node = makeNode({rect});
    ShapesNodeScreen screen(node);
    const auto image = screen.render();
    ASSERT_TRUE(image);
    // The stroke is centred on the edge x 10 and is 4 wide, so it covers x 8 … 12.
    EXPECT_TRUE(ShapesNodePixelNear(pixel(image, 8, 40), {0, 0, 0, 1}));   // the left edge, x 8 … 12
    EXPECT_TRUE(ShapesNodePixelNear(pixel(image, 11, 40), {0, 0, 0, 1}));
    EXPECT_TRUE(ShapesNodePixelNear(pixel(image, 60, 45), {1, 0, 0, 1}));  // the fill
    EXPECT_TRUE(ShapesNodePixelNear(pixel(image, 60, 71), {0, 0, 0, 1}));  // the bottom edge, y 68 … 72
    // Pixel 7 covers x 7 … 8, just outside the stroke; pixel 72 likewise covers y 72 … 73, below
    // the bottom edge's 68 … 72.
    EXPECT_EQ(pixel(image, 7, 40), kClear);
    EXPECT_EQ(pixel(image, 60, 72), kClear);
    ASSERT_TRUE(node->bitmap());
    // The bitmap has the size of the stroked region of definition, 106 × 56.
    EXPECT_TRUE(node->bitmap()->matchesSize(QSizeF(106, 56)));
}

TEST(VivuShapesNode, TheBitmapIsDrawnOnceUntilTheNodeNeedsRender)
{
    auto node = makeNode({ShapesNodeRect(0, 0, 40, 40, kRed)}, QTransform().translate(60, 5).rotate(45));
    ShapesNodeScreen screen(node);
    screen.render();
    auto bitmap = node->bitmap();
    ASSERT_TRUE(bitmap);

    // Mark the bitmap's top-left pixel (the canvas origin, outside the diamond) by hand.
    bitmap->willModifyFrameBuffer();
    size_t rowBytes = 0, bytesPerPixel = 0;
    auto* base = static_cast<uint32_t*>(KMPixelBufferLockPixels(bitmap->kmPixelBuffer(), &rowBytes, &bytesPerPixel));
    // Pixel 0 of the bitmap becomes opaque green in the same word layout the pixel readers decode.
    base[0] = 0xff00ff00;
    KMPixelBufferUnlockPixels(bitmap->kmPixelBuffer());
    bitmap->didModifyFrameBuffer();

    // Only the tiles are dropped; if the bitmap were redrawn here, the mark would vanish.
    node->invalidateCaches(); // tiles go, the bitmap stays
    auto image = screen.render();
    EXPECT_EQ(node->bitmap(), bitmap);
    // The canvas origin is (31, 5), so screen pixel (31, 5) is bitmap pixel 0. Green there shows
    // the old bitmap was reused.
    EXPECT_TRUE(ShapesNodePixelNear(pixel(image, 31, 5), {0, 1, 0, 1}));

    // After setNeedsRender the bitmap is drawn again, which overwrites the mark with clear.
    node->setNeedsRender();
    image = screen.render();
    EXPECT_EQ(pixel(image, 31, 5), kClear);
}

TEST(VivuShapesNode, BitmapsThatCannotBeMadeGiveTransparentTiles)
{
    auto node = makeNode({ShapesNodeRect(0, 0, 40, 40, kRed)});
    // With a zero width, the node still makes a bitmap, and the test expects it at 640 × 480.
    node->_recreateCairoBitmapWithSize(QSizeF(0, 300));
    ASSERT_TRUE(node->bitmap());
    EXPECT_EQ(node->bitmap()->pixelsWide(), 640u);
    EXPECT_EQ(node->bitmap()->pixelsHigh(), 480u);
    {
        ZWLogCapture log;
        // A NaN width makes no bitmap and logs "invalid size".
        node->_recreateCairoBitmapWithSize(QSizeF(qQNaN(), 20));
        EXPECT_FALSE(node->bitmap());
        EXPECT_TRUE(log.contains(QStringLiteral("invalid size")));
    }

    // A canvas far beyond any bitmap: the tile is transparent, and says why in the log.
    auto huge = makeNode({bezier(QPointF(0, 0), QPointF(0, 40), QPointF(40, 40), QPointF(40, 0))},
                         QTransform().scale(1e6, 1e6));
    // The shape is closed after the node was made, so the node is told to render again.
    huge->shapes().first()->close();
    huge->setNeedsRender();
    ShapesNodeScreen screen(huge);
    ZWLogCapture log;
    const auto image = screen.render();
    ASSERT_TRUE(image);
    EXPECT_EQ(pixel(image, 100, 60), kClear);
    EXPECT_FALSE(huge->bitmap());
    EXPECT_TRUE(log.contains(QStringLiteral("has no bitmap to draw")));
}

// --- drawing

TEST(VivuShapesNode, StrokeStylesAndCaps)
{
    struct Row {
        quint64 style;
        quint64 cap;
        // Row 10 is inside the stroke, which spans y 8.5 … 12.5.
        QList<int> inked;   // x of pixels on row 10 that the stroke covers
        QList<int> empty;   // … and that it leaves empty
    };
    // A line from x 10 to x 90, 4 wide: dashes are 8 on, 4 off from its start.
    const Row rows[] = {
        {ZWStyledShape::StrokeSolid, ZWStyledShape::CapButt, {10, 20, 50, 89}, {8, 91}},
        {ZWStyledShape::StrokeSolid, ZWStyledShape::CapRound, {9, 90}, {6, 94}},
        {ZWStyledShape::StrokeDashed, ZWStyledShape::CapButt, {10, 17, 22, 29, 34}, {19, 20, 31, 32, 43}},
    };
    for (const Row& row : rows) {
        // y 10.5 centres the line on a pixel row, so row 10 is fully covered instead of
        // anti-aliased.
        auto line = RenderTestPolyline({QPointF(10, 10.5), QPointF(90, 10.5)}, false);
        line->setStrokeStyle(row.style);
        line->setStrokeCapStyle(row.cap);
        line->setStrokeWidth(4);
        line->setStrokeColor(kBlack);
        auto node = makeNode({line});
        // Draws the node into a fresh 100 × 20 bitmap.
        const auto bitmap = ShapesNodeDraw(*node, QSizeF(100, 20));
        for (const int x : row.inked)
            EXPECT_TRUE(ShapesNodePixelNear(pixel(bitmap, x, 10), {0, 0, 0, 1})) << row.style << " x " << x;
        for (const int x : row.empty)
            EXPECT_EQ(pixel(bitmap, x, 10), kClear) << row.style << " x " << x;
        EXPECT_EQ(pixel(bitmap, 50, 14), kClear); // the stroke is 4 wide: y 8.5 … 12.5
    }
}

TEST(VivuShapesNode, StrokesWithPerVertexWeights)
{
    // Each sampled segment is as wide as its first vertex's weight times the stroke width.
    auto brush = RenderTestPolyline({QPointF(0, 20), QPointF(50, 20), QPointF(100, 20)}, false);
    // At stroke width 2, weights 1, 3, 3 make the first segment (x 0 … 50) 2 wide and the second
    // (x 50 … 100) 6 wide.
    setWeights(*brush, {1, 3, 3});
    brush->setStrokeStyle(ZWStyledShape::StrokeDashed); // brush strokes stay solid
    brush->setStrokeWidth(2);
    brush->setStrokeColor(kBlack);
    brush->setFillColor(kRed);
    auto node = makeNode({brush});
    auto bitmap = ShapesNodeDraw(*node, QSizeF(100, 40));
    EXPECT_TRUE(ShapesNodePixelNear(pixel(bitmap, 25, 20), {0, 0, 0, 1}));
    EXPECT_EQ(pixel(bitmap, 25, 22), kClear); // 2 wide: y 19 … 21
    EXPECT_TRUE(ShapesNodePixelNear(pixel(bitmap, 75, 22), {0, 0, 0, 1})); // 6 wide: y 17 … 23
    // x 62 is checked inked even though the style is dashed.
    EXPECT_TRUE(ShapesNodePixelNear(pixel(bitmap, 62, 20), {0, 0, 0, 1})); // solid
    EXPECT_EQ(pixel(bitmap, 75, 24), kClear);

    // Two separate pieces: nothing bridges the gap between them.
    auto pieces = std::make_shared<ZWStyledShape>();
    // Two straight segments whose ends do not meet: x 0 … 30 and 70 … 100.
    const KMCurveSegment segments[2] = {
        ZWCurveSegmentMake(ZWCurveList::SegmentStraight, QPointF(0, 20), QPointF(30, 20)),
        ZWCurveSegmentMake(ZWCurveList::SegmentStraight, QPointF(70, 20), QPointF(100, 20))};
    pieces->insertSegments(segments, 2, 0);
    setWeights(*pieces, {2, 2, 2});
    pieces->setStrokeStyle(ZWStyledShape::StrokeSolid);
    pieces->setStrokeWidth(2);
    pieces->setStrokeColor(kBlack);
    node = makeNode({pieces});
    bitmap = ShapesNodeDraw(*node, QSizeF(100, 40));
    EXPECT_TRUE(ShapesNodePixelNear(pixel(bitmap, 15, 20), {0, 0, 0, 1}));
    EXPECT_TRUE(ShapesNodePixelNear(pixel(bitmap, 85, 20), {0, 0, 0, 1}));
    // Nothing is drawn in the 30 … 70 gap.
    EXPECT_EQ(pixel(bitmap, 50, 20), kClear);
}

TEST(VivuShapesNode, PatternFillsStartAtTheOffsetAndExtend)
{
    // Opaque red and opaque blue words in the pixel buffer's layout.
    const uint32_t R = 0xffff0000, B = 0xff0000ff;
    struct Row {
        quint64 extend;
        std::array<double, 4> expected[7]; // pixels x 0 … 6 of the fill
    };
    // The 4-pixel tile R R B B starts at x 1, so it covers x 1 … 4. With REPEAT, x 5 and 6 start
    // the next tile, and x 0 is the last column of the one before. With NONE, x 0, 5 and 6 are
    // clear. PAD copies the first column leftwards and the last rightwards.
    const std::array<double, 4> red{1, 0, 0, 1}, blue{0, 0, 1, 1};
    // The tile (rows of R R B B) starts at x = 1.
    const Row rows[] = {
        {CAIRO_EXTEND_REPEAT, {blue, red, red, blue, blue, red, red}},
        {CAIRO_EXTEND_NONE, {kClear, red, red, blue, blue, kClear, kClear}},
        {CAIRO_EXTEND_PAD, {red, red, red, blue, blue, blue, blue}},
    };
    for (const Row& row : rows) {
        // The green fill colour appears in none of the expected pixels.
        auto rect = ShapesNodeRect(0, 0, 7, 3, kGreen);
        rect->setFillStyle(ZWStyledShape::FillPattern);
        rect->setFillPattern(
            std::make_shared<ShapesNodeTestPattern>(ShapesNodeMakePixelBuffer(4, 3, {R, R, B, B, R, R, B, B, R, R, B, B}),
                                                    QPointF(1, 0), row.extend));
        auto node = makeNode({rect});
        // The bitmap is one pixel wider than the rectangle.
        const auto bitmap = ShapesNodeDraw(*node, QSizeF(8, 3));
        for (int x = 0; x < 7; ++x)
            EXPECT_TRUE(ShapesNodePixelNear(pixel(bitmap, x, 1), row.expected[x])) << "extend " << row.extend << " x " << x;
    }

    // A pattern that has no pixels fills nothing, and the shapes after it are still drawn.
    auto empty = ShapesNodeRect(0, 0, 4, 4, kGreen);
    empty->setFillStyle(ZWStyledShape::FillPattern);
    // A pattern with a null pixel buffer.
    empty->setFillPattern(std::make_shared<ShapesNodeTestPattern>(nullptr, QPointF(), 1));
    // The blue rectangle is drawn after the empty pattern, which shows drawing goes on past it.
    auto node = makeNode({empty, ShapesNodeRect(4, 0, 4, 4, kBlue)});
    ZWLogCapture log;
    const auto bitmap = ShapesNodeDraw(*node, QSizeF(8, 4));
    EXPECT_EQ(pixel(bitmap, 1, 1), kClear);
    EXPECT_TRUE(ShapesNodePixelNear(pixel(bitmap, 6, 1), blue));
    EXPECT_TRUE(log.contains(QStringLiteral("has no pixels")));
}

TEST(VivuShapesNode, GradientFills)
{
    const auto gradient = ZWGradient::gradientWithBeginningColor(kRed, kBlue);
    // Three levels of 255 allowed.
    const double tolerance = 3.0 / 255;

    auto linear = ZWGradientStyle::gradientStyleWithGradient(gradient);
    linear->setOriginPoint(QPointF(0, 0));
    linear->setEndPoint(QPointF(100, 0));
    auto rect = ShapesNodeRect(0, 0, 100, 10, kGreen);
    rect->setFillStyle(ZWStyledShape::FillGradient);
    rect->setFillGradientStyle(linear);
    auto bitmap = ShapesNodeDraw(*makeNode({rect}), QSizeF(100, 10));
    // Pixels are sampled at their centres: x 0.5 is t 0.005, 49.5 is t 0.495, and 99.5 is t 0.995
    // of the way from red to blue.
    EXPECT_TRUE(ShapesNodePixelNear(pixel(bitmap, 0, 5), {0.995, 0, 0.005, 1}, tolerance));
    EXPECT_TRUE(ShapesNodePixelNear(pixel(bitmap, 49, 5), {0.505, 0, 0.495, 1}, tolerance));
    EXPECT_TRUE(ShapesNodePixelNear(pixel(bitmap, 99, 5), {0.005, 0, 0.995, 1}, tolerance));

    // Radial: the origin is the first stop, the end point's distance the last; beyond it the last colour.
    auto radialGradient = std::dynamic_pointer_cast<ZWGradient>(gradient->copyObject());
    radialGradient->setGradientType(ZWGradient::Radial);
    auto radial = ZWGradientStyle::gradientStyleWithGradient(radialGradient);
    // The half-unit offset puts the centre at pixel (50, 50)'s centre. The radius is 40.
    radial->setOriginPoint(QPointF(50.5, 50.5));
    radial->setEndPoint(QPointF(90.5, 50.5));
    auto square = ShapesNodeRect(0, 0, 100, 100, kGreen);
    square->setFillStyle(ZWStyledShape::FillGradient);
    square->setFillGradientStyle(radial);
    bitmap = ShapesNodeDraw(*makeNode({square}), QSizeF(100, 100));
    EXPECT_TRUE(ShapesNodePixelNear(pixel(bitmap, 50, 50), {1, 0, 0, 1}, tolerance));
    // The centre of pixel (50, 70) is 20 from the origin, half the radius, so the colour is half
    // red and half blue.
    EXPECT_TRUE(ShapesNodePixelNear(pixel(bitmap, 50, 70), {0.5, 0, 0.5, 1}, tolerance));
    // The centre of pixel (95, 50) is 45 away, past the radius of 40, so it takes the last colour.
    EXPECT_TRUE(ShapesNodePixelNear(pixel(bitmap, 95, 50), {0, 0, 1, 1}, tolerance));

    // A gradient style without a gradient fills with the fill colour.
    auto bare = ShapesNodeRect(0, 0, 10, 10, kGreen);
    bare->setFillStyle(ZWStyledShape::FillGradient);
    // A gradient style made with a null gradient.
    bare->setFillGradientStyle(std::make_shared<ZWGradientStyle>(ZWGradientPtr()));
    bitmap = ShapesNodeDraw(*makeNode({bare}), QSizeF(10, 10));
    EXPECT_TRUE(ShapesNodePixelNear(pixel(bitmap, 5, 5), {0, 1, 0, 1}));
}

TEST(VivuShapesNode, ShapesAsAClipLeaveTheirOverlap)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 40, 40);
    cairo_t* cr = cairo_create(surface);
    // Clears the surface with SOURCE, then paints red through the node's clip. The save and
    // restore keep each call's clip and operator from leaking into the next call.
    auto paintRedThrough = [&](VivuShapesNode& node) {
        cairo_save(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_rgba(cr, 0, 0, 0, 0);
        cairo_paint(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        node.applyClipToCairo(cr);
        cairo_set_source_rgb(cr, 1, 0, 0);
        cairo_paint(cr);
        cairo_restore(cr);
    };

    // The clip is the overlap, whatever the canvas origin.
    auto node = makeNode({ShapesNodeRect(0, 0, 30, 30, kGreen), ShapesNodeRect(10, 10, 30, 30, kGreen)});
    node->setCanvasOrigin(QPointF(5, 5));
    paintRedThrough(*node);
    EXPECT_EQ(pixel(surface, 5, 5), kClear);
    EXPECT_EQ(pixel(surface, 35, 35), kClear);
    EXPECT_EQ(pixel(surface, 35, 5), kClear);
    EXPECT_TRUE(ShapesNodePixelNear(pixel(surface, 20, 20), {1, 0, 0, 1}));

    // No shapes: clip and matrix are left alone.
    cairo_translate(cr, 3, 4);
    cairo_matrix_t before, after;
    cairo_get_matrix(cr, &before);
    auto none = makeNode({});
    none->applyClipToCairo(cr);
    cairo_get_matrix(cr, &after);
    double x1, y1, x2, y2;
    cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
    EXPECT_EQ(std::vector<double>({before.xx, before.yx, before.xy, before.yy, before.x0, before.y0}),
              std::vector<double>({after.xx, after.yx, after.xy, after.yy, after.x0, after.y0}));
    // The clip is still the whole 40 × 40 surface, seen through the translation by (3, 4).
    EXPECT_EQ(std::vector<double>({x1, y1, x2, y2}), std::vector<double>({-3, -4, 37, 36}));
    // Resets the matrix before the next case.
    cairo_identity_matrix(cr);

    // Shapes collapsed by a zero scale leave nothing visible, and the context stays usable.
    auto collapsed = makeNode({ShapesNodeRect(0, 0, 30, 30, kGreen)}, QTransform().scale(0, 0));
    paintRedThrough(*collapsed);
    EXPECT_EQ(cairo_status(cr), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(pixel(surface, 10, 10), kClear);

    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

TEST(VivuShapesNode, DrawingFollowsTheDrawingTransformAndCanvasOrigin)
{
    auto node = makeNode({ShapesNodeRect(0, 0, 10, 10, kRed)}, QTransform().scale(2, 2));
    node->setDrawingTransform(QTransform().translate(20, 0));
    // A point p lands at affine(drawing(p)) − canvas origin: the square covers x 40 … 60, y 0 … 20.
    const auto bitmap = ShapesNodeDraw(*node, QSizeF(40, 30), QPointF(30, -5));
    EXPECT_TRUE(ShapesNodePixelNear(pixel(bitmap, 10, 5), {1, 0, 0, 1}));
    // (29, 24) is the last pixel inside; the clear checks below sit one pixel past the left, right
    // and bottom edges.
    EXPECT_TRUE(ShapesNodePixelNear(pixel(bitmap, 29, 24), {1, 0, 0, 1}));
    EXPECT_EQ(pixel(bitmap, 9, 5), kClear);
    EXPECT_EQ(pixel(bitmap, 30, 5), kClear);
    EXPECT_EQ(pixel(bitmap, 10, 25), kClear);
}

// --- copies, archives, code

TEST(VivuShapesNode, CopiesAndArchivesCarryTheShapes)
{
    VivuRenderRegisterTypes();
    auto line = RenderTestPolyline({QPointF(0, 0), QPointF(30, 40)}, false);
    line->setStrokeStyle(ZWStyledShape::StrokeSolid);
    line->setStrokeWidth(10);
    auto node = makeNode({ShapesNodeRect(10, 20, 100, 50, kRed), line});
    node->setTag(8300);

    // The copy holds new shape objects that are equal to the originals.
    const auto copy = std::dynamic_pointer_cast<VivuShapesNode>(node->copyObject());
    ASSERT_TRUE(copy);
    ASSERT_EQ(copy->shapes().size(), 2);
    EXPECT_NE(copy->shapes().first(), node->shapes().first());
    EXPECT_TRUE(copy->shapes().first()->isEqual(*node->shapes().first()));
    EXPECT_EQ(copy->contentBounds(), node->contentBounds());

    ZWError error;
    const QByteArray data = ZWKeyedArchiver::archivedDataWithRootObject(node, &error);
    ASSERT_FALSE(data.isEmpty()) << error.description.toStdString();
    auto loaded = std::dynamic_pointer_cast<VivuShapesNode>(
        ZWKeyedUnarchiver::unarchiveObjectWithData(data, &VivuShapesNode::staticClassInfo(), &error));
    ASSERT_TRUE(loaded) << error.description.toStdString();
    ASSERT_EQ(loaded->shapes().size(), 2);
    // The first shape comes back as its own class, ZWStyledRect.
    EXPECT_EQ(loaded->shapes().first()->className(), QStringLiteral("ZWStyledRect"));
    EXPECT_TRUE(loaded->shapes().last()->isEqual(*line));
    EXPECT_EQ(loaded->tag(), 8300);
    // The width-10 line grows by 0.56 × 10 = 5.6, giving −5.6 … 35.6 by −5.6 … 45.6. Its union
    // with the rectangle 10 … 110 by 20 … 70 is x −5.6 … 110 and y −5.6 … 70.
    EXPECT_EQ(loaded->contentBounds().value(), QRectF(-5.6, -5.6, 115.6, 75.6));
    EXPECT_EQ(loaded->outputs().size(), 1);
    EXPECT_EQ(loaded->inputs().size(), 0);
}

TEST(VivuShapesNode, CodeOfEachNodeNamesItsOwnFunctions)
{
    // Each call builds a fresh rectangle with its own gradient, so the two nodes share no shapes.
    auto gradientRect = [] {
        auto rect = ShapesNodeRect(0, 0, 10, 10, kRed);
        rect->setFillStyle(ZWStyledShape::FillGradient);
        rect->setFillGradientStyle(ZWGradientStyle::gradientStyleWithGradient(ZWGradient::gradientWithBeginningColor(kRed, kBlue)));
        return rect;
    };
    auto first = makeNode({gradientRect()});
    auto second = makeNode({gradientRect()});
    // The tags become the prefixes shapes8200_ and shapes8201_, so the two nodes' helper functions
    // never share a name.
    first->setTag(8200);
    second->setTag(8201);

    QString functions1, functions2;
    // The third argument receives the helper functions, such as the gradient's shading evaluator,
    // kept apart from the drawing code.
    const QString code1 = first->writeIOSQuartzCode(QString(), nullptr, &functions1, nullptr, false);
    const QString code2 = second->writeIOSQuartzCode(QString(), nullptr, &functions2, nullptr, false);
    EXPECT_TRUE(functions1.contains(QStringLiteral("static void shapes8200_gradientShadingEvaluator0(")));
    EXPECT_TRUE(functions2.contains(QStringLiteral("static void shapes8201_gradientShadingEvaluator0(")));
    EXPECT_TRUE(code1.contains(QStringLiteral("shapes8200_gradientShadingEvaluator0")));
    // The node's code equals what VivuShapesCodeWriter writes for its shapes under the prefix
    // "shapes" + tag + "_".
    EXPECT_EQ(code1, VivuShapesCodeWriter(first->shapes(), QStringLiteral("shapes8200_"))
                         .writeIOSQuartzCode(QString(), nullptr, nullptr, nullptr, false));

    const QString android = first->writeAndroidCanvasCode(QString(), QString(), nullptr, nullptr, nullptr, false, 1.0,
                                                          QStringLiteral("logo_"));
    // The Android code uses the prefix passed in, "logo_".
    EXPECT_TRUE(android.contains(QStringLiteral("logo_colors0"))) << android.toStdString();
    // An untagged node's prefix has no number in it.
    EXPECT_EQ(makeNode({})->codeNamePrefix(), QStringLiteral("shapes_"));
}
