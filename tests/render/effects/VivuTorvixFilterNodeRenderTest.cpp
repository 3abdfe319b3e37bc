/*
 * Tests a filter node on two render paths: tiles that a patch evaluates for a requested region,
 * and whole pictures drawn into a cairo bitmap. TileFixture and CanvasFixture each build a patch
 * whose source node feeds the filter's first input, then attach a colourising or blur tree that
 * the filter runs. The tile tests check passthrough, parameter publishing, scissor rectangles and
 * surface-pool use. The canvas tests check the padded and scaled read-back cache and when it is
 * rebuilt, placement from the context, clipping, failure logging and the JavaScript canvas code
 * the node writes.
 */
#include "FilterPatternTestSupport.h"
#include "GlyvexKMMultipassRender.h"
#include "GlyvexTree.h"
#include "KMPixelBuffer.h"
#include "KMPlatform.h"
#include "KMSurface.h"
#include "KMSurfaceAccessScope.h"
#include "TBNArrayList.h"
#include "VivuLayer.h"
#include "VivuPatch.h"
#include "VivuRenderSupport.h"
#include "ZWCairoBitmap.h"
#include "ZWCoder.h"
#include "ZWLog.h"
#include "ZWXRenderContext.h"
#include "ZWXSurfacePool.h"

#include <QTransform>
#include <cairo.h>
#include <gtest/gtest.h>

namespace {

// A one-tile screen (64 × 64): a source node feeding the filter node.
struct TileFixture {
    std::shared_ptr<VivuTiledPatch> patch = std::make_shared<VivuTiledPatch>();
    std::shared_ptr<TileSourceNode> tiles;
    std::shared_ptr<PictureSourceNode> picture;
    std::shared_ptr<CountingFilterNode> filter;

    TileFixture()
    {
        registerFilterPatternTestTypes();
        patch->setCanvasSize(QSizeF(64, 64));
        tiles = ZWStreamNode::create<TileSourceNode>(QStringLiteral("tiles"));
        picture = ZWStreamNode::create<PictureSourceNode>(QStringLiteral("picture"));
        filter = ZWStreamNode::create<CountingFilterNode>(QStringLiteral("filter"));
        patch->addNode(tiles);
        patch->addNode(picture);
        patch->addNode(filter);
        // Only the tile source is wired at first; the picture node sits in the patch unconnected
        // until usePicture rewires the filter's input to it.
        filter->inputs().first()->connectToOutput(tiles->outputs().first());
    }

    void usePicture(uint32_t width, uint32_t height)
    {
        // Sets a solid red picture of the given size before the filter's input is moved onto it.
        picture->setPicture(width, height, kOpaqueRed);
        filter->inputs().first()->connectToOutput(picture->outputs().first());
    }

    QVariant evaluate(const QRectF& region = QRectF(0, 0, 64, 64))
    {
        // The access scope is held for the whole evaluation; a refused scope is recorded as a test
        // failure, but evaluation still runs.
        KMSurfaceAccessScope access;
        EXPECT_TRUE(access.granted());
        // The default region is the whole 64 × 64 canvas, so the single tile is requested.
        QVariantMap context{{kVivuPatchCtxKey_RequestedTileRegion, region}};
        // Output index 0 of the filter is evaluated; a failing evaluation yields an invalid
        // QVariant, which one test checks for.
        return TBNArrayListFirstObject(patch->evaluateNode(filter, 0, context));
    }
};

// Counts the pixels of a tile in each colour, by column halves.
struct Halves {
    int leftGreen = 0, leftRed = 0, rightGreen = 0, rightRed = 0;
};
// Columns below width / 2 count as left: for 64 columns that is 0..31, so each half holds 32 × 64
// = 2048 pixels. Pixels that are neither opaque green nor opaque red are not counted at all.
Halves countHalves(const QVariant& tile, int width, int height)
{
    Halves h;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint32_t p = tilePixel(tile, x, y);
            const bool left = x < width / 2;
            if (p == kOpaqueGreen)
                ++(left ? h.leftGreen : h.rightGreen);
            else if (p == kOpaqueRed)
                ++(left ? h.leftRed : h.rightRed);
        }
    }
    return h;
}

// A CPU-path screen: a whole picture feeding the filter, drawn into a bitmap.
struct CanvasFixture {
    std::shared_ptr<VivuTiledPatch> patch = std::make_shared<VivuTiledPatch>();
    std::shared_ptr<PictureSourceNode> picture;
    std::shared_ptr<CountingFilterNode> filter;

    CanvasFixture(uint32_t width, uint32_t height)
    {
        registerFilterPatternTestTypes();
        // The canvas matches the picture size, so the picture covers it exactly before any
        // padding.
        patch->setCanvasSize(QSizeF(width, height));
        picture = ZWStreamNode::create<PictureSourceNode>(QStringLiteral("picture"));
        picture->setPicture(width, height, kOpaqueRed);
        filter = ZWStreamNode::create<CountingFilterNode>(QStringLiteral("filter"));
        patch->addNode(picture);
        patch->addNode(filter);
        filter->inputs().first()->connectToOutput(picture->outputs().first());
        // A colourise tree with (0, 1, 0) turns the red picture into opaque green, which the
        // canvas tests look for.
        filter->setRenderTree(makeColorizeTree(0, 1, 0));
    }

    ZWObjectPtr draw(const std::shared_ptr<ZWCairoBitmap>& bitmap, QVariantMap context = {})
    {
        // The second argument is passed empty. The tests expect the same bitmap back even when
        // drawing fails.
        return filter->renderInCairoBitmap(bitmap, {}, context);
    }
};

uint32_t bitmapPixel(const std::shared_ptr<ZWCairoBitmap>& bitmap, int x, int y)
{
    bitmap->willModifyFrameBuffer();
    return bufferPixel(bitmap->kmPixelBuffer(), x, y);
}

uint32_t alphaOf(uint32_t pixel)
{
    // Alpha is the top byte; for 0xff0000ffu it is 0xff, that is 255.
    return pixel >> 24;
}

} // namespace

TEST(VivuTorvixFilterNodeTiles, WithoutATreeOrPassingThroughTheTileIsTheInput)
{
    TileFixture f;
    EXPECT_EQ(tilePixel(f.evaluate(), 10, 10), kOpaqueRed);

    // Setting a tree is enough on its own to get a freshly filtered tile, while the passthrough
    // switch below is followed by setNeedsRender.
    f.filter->setRenderTree(makeColorizeTree(0, 1, 0));
    EXPECT_EQ(tilePixel(f.evaluate(), 10, 10), kOpaqueGreen);

    f.filter->setIsForegroundPassthru(true);
    f.filter->setNeedsRender();
    EXPECT_EQ(tilePixel(f.evaluate(), 10, 10), kOpaqueRed);
}

TEST(VivuTorvixFilterNodeTiles, TheTreeRendersWithTheNodesParameters)
{
    TileFixture f;
    auto tree = makeColorizeTree(0, 1, 0);
    // Publishing the tree's Color parameter under standard colour name 0 lets the node's render
    // context override the tree's green.
    tree->rootNode()->parameterNamed(QStringLiteral("Color"))->setPublishedName(
        ZWXStandardParamName(kZWXStandardParamKind_Color, 0));
    f.filter->setRenderTree(tree);
    f.filter->zwxRenderContext()->setRGBAValue({0, 0, 1, 1}, ZWXStandardParamName(kZWXStandardParamKind_Color, 0));
    // The colour set through the context, not the one built into the tree, decides the result: the
    // expected value is the opaque blue pixel.
    EXPECT_EQ(tilePixel(f.evaluate(), 3, 3), 0xff0000ffu);
}

TEST(VivuTorvixFilterNodeTiles, TheScissorFiltersOnlyThePartOfTheTileUnderIt)
{
    struct Case {
        QRectF scissor;
        bool enabled;
        Halves expected;
    };
    // 32 columns × 64 rows, the pixel count of one half of the tile.
    const int half = 32 * 64;
    const QList<Case> cases = {
        {QRectF(0, 0, 64, 64), true, {half, 0, half, 0}},      // equal to the tile: all filtered
        {QRectF(-10, -10, 100, 100), true, {half, 0, half, 0}}, // covering it
        {QRectF(100, 100, 10, 10), true, {0, half, 0, half}},   // outside: a copy
        {QRectF(0, 0, 32, 64), true, {half, 0, 0, half}},       // the left half
        {QRectF(32, 0, 32, 64), true, {0, half, half, 0}},      // the right half
        {QRectF(0, 0, 32, 64), false, {half, 0, half, 0}},      // switched off
        {QRectF(0, 0, 31.5, 64), true, {31 * 64, 64, 0, half}}, // not on whole pixels: drawn, not copied
    };
    // Each case builds a fresh fixture, so no cached tile or pooled surface carries over between
    // cases.
    for (const Case& c : cases) {
        TileFixture f;
        f.filter->setRenderTree(makeColorizeTree(0, 1, 0));
        f.filter->setScissorRect(c.scissor);
        f.filter->setScissorEnabled(c.enabled);
        const Halves h = countHalves(f.evaluate(), 64, 64);
        const std::string label = ZWStringFromRect(c.scissor).toStdString();
        EXPECT_EQ(h.leftGreen, c.expected.leftGreen) << label;
        EXPECT_EQ(h.leftRed, c.expected.leftRed) << label;
        EXPECT_EQ(h.rightGreen, c.expected.rightGreen) << label;
        EXPECT_EQ(h.rightRed, c.expected.rightRed) << label;
        // Working surfaces go back to the pool; only the cached tiles stay lent.
        EXPECT_EQ(f.patch->surfacePool()->lentSurfaceCount(), 2u) << label;
    }
}

TEST(VivuTorvixFilterNodeTiles, AScissorPieceIsFilteredAsOnItsOwnAndTheRestIsTheInput)
{
    // A blur reaches across the piece's edges and dithers: the piece in the tile must equal the piece
    // rendered on its own, wherever it lies, and every other pixel must be the input's.
    for (const QRect piece : {QRect(13, 7, 29, 41), QRect(8, 16, 32, 32), QRect(0, 50, 64, 14)}) {
        TileFixture f;
        // A two-colour picture gives the blur something to spread across the piece's edges.
        f.picture->setPicture(64, 64, kOpaqueRed, 0x80000060u);
        f.filter->inputs().first()->connectToOutput(f.picture->outputs().first());
        f.filter->setRenderTree(GlyvexTree::treeFromTemplateResource(QStringLiteral("blur_slider1")));
        ASSERT_TRUE(f.filter->renderTree());
        // Slider 0 is set to 6.
        f.filter->setDoubleValueForSliderAtIndex(6, 0);
        f.filter->setScissorRect(piece);
        f.filter->setScissorEnabled(true);
        const QVariant tile = f.evaluate();

        KMSurfaceAccessScope access;
        KMTextureRef input = f.picture->kmTexture();
        // Both surfaces are the size of the piece. `cut` receives the input pixels under the
        // piece, and `alone` receives the tree rendered from that cut alone.
        KMSurfaceRef cut = KMSurfaceCreate(uint32_t(piece.width()), uint32_t(piece.height()), kKMPixelFormat_RGBA8);
        KMSurfaceRef alone = KMSurfaceCreate(uint32_t(piece.width()), uint32_t(piece.height()), kKMPixelFormat_RGBA8);
        size_t inputRowBytes = 0, cutRowBytes = 0, aloneRowBytes = 0;
        const uint8_t* inputPixels = KMTextureGetPixels(input, &inputRowBytes);
        uint8_t* cutPixels = KMSurfaceGetPixels(cut, &cutRowBytes);
        // Rows are copied one at a time because the texture and the surface each have their own
        // row stride; 4 bytes per RGBA8 pixel, starting piece.x() pixels into each input row.
        for (int y = 0; y < piece.height(); ++y)
            std::memcpy(cutPixels + size_t(y) * cutRowBytes,
                        inputPixels + size_t(piece.y() + y) * inputRowBytes + size_t(piece.x()) * 4, size_t(piece.width()) * 4);
        // A copy of the filter's render context is used, so binding the cut as texture 0 leaves
        // the filter's own context untouched.
        ZWXRenderContext context(*f.filter->zwxRenderContext());
        context.setKMTexture(KMSurfaceGetTexture(cut), 0);
        GlyvexKMMultipassRender renderer;
        ASSERT_TRUE(renderer.kmRenderTree(f.filter->renderTree(), alone, KMSurfaceGetBounds(alone), &context));
        const uint8_t* alonePixels = KMSurfaceGetPixels(alone, &aloneRowBytes);

        // Inside the piece a tile pixel must match the standalone render at the same offset;
        // outside it must equal the input byte for byte.
        int wrong = 0;
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x) {
                uint32_t expected = 0;
                if (piece.contains(x, y))
                    std::memcpy(&expected, alonePixels + size_t(y - piece.y()) * aloneRowBytes + size_t(x - piece.x()) * 4, 4);
                else
                    std::memcpy(&expected, inputPixels + size_t(y) * inputRowBytes + size_t(x) * 4, 4);
                wrong += tilePixel(tile, x, y) != expected;
            }
        }
        EXPECT_EQ(wrong, 0) << ZWStringFromRect(QRectF(piece)).toStdString();
        // Both working surfaces are released after each piece.
        KMSurfaceRelease(cut);
        KMSurfaceRelease(alone);
    }
}

TEST(VivuTorvixFilterNodeTiles, AScissorInALaterTileFiltersThatTilesPart)
{
    TileFixture f;
    f.patch->setCanvasSize(QSizeF(9000, 600)); // 256 × 256 tiles
    f.filter->setRenderTree(makeColorizeTree(0, 1, 0));
    // The scissor is given in canvas coordinates: x 256..320 is the first 64 columns of the tile
    // that starts at (256, 256).
    f.filter->setScissorRect(QRectF(256, 256, 64, 256));
    f.filter->setScissorEnabled(true);
    // Asks for the tile at column 1, row 1. Tile pixels are local, so column 10 lies under the
    // scissor and column 100 does not.
    const QVariant tile = f.evaluate(QRectF(256, 256, 256, 256));
    EXPECT_EQ(tilePixel(tile, 10, 100), kOpaqueGreen);
    EXPECT_EQ(tilePixel(tile, 100, 100), kOpaqueRed);
}

TEST(VivuTorvixFilterNodeTiles, AWholePictureInputIsFilteredAtItsOwnSize)
{
    TileFixture f;
    // The picture is smaller than the 64 × 64 region requested, yet the result keeps the picture's
    // 40 × 30 size.
    f.usePicture(40, 30);
    f.filter->setRenderTree(makeColorizeTree(0, 1, 0));
    const QVariant tile = f.evaluate();
    KMTextureRef texture = VivuTextureOfTileObject(tile);
    ASSERT_TRUE(texture);
    EXPECT_EQ(KMTextureGetWidth(texture), 40u);
    EXPECT_EQ(KMTextureGetHeight(texture), 30u);
    // (39, 29) is the picture's last pixel, so the whole picture was filtered.
    EXPECT_EQ(tilePixel(tile, 39, 29), kOpaqueGreen);

    // An input that cannot hand over its picture gives no tile.
    f.picture->canProvide = false;
    // The node is marked so the earlier tile is not reused and the input is asked again.
    f.filter->setNeedsRender();
    ZWLogCapture log;
    EXPECT_FALSE(f.evaluate().isValid());
    EXPECT_TRUE(log.contains(QStringLiteral("doesn't support tiled rendering; upstream: <PictureSourceNode")));
}

TEST(VivuTorvixFilterNodeCanvas, ALargePictureIsCachedSmallerAndDrawnAtItsFullSize)
{
    // With 16 pixels of padding on each side, the 2968 × 968 picture becomes 3000 × 1000.
    CanvasFixture f(2968, 968);
    auto bitmap = ZWCairoBitmap::create(QSizeF(3000, 1000));
    ASSERT_EQ(f.draw(bitmap), bitmap);

    KMPixelBufferRef cached = f.filter->cairoCompatibleKMPixelBuffer();
    ASSERT_TRUE(cached);
    // The cache is kept at 0.8 of the padded size on both axes: 3000 × 0.8 = 2400 and 1000 × 0.8 =
    // 800.
    EXPECT_EQ(KMPixelBufferGetWidth(cached), 2400u);
    EXPECT_EQ(KMPixelBufferGetHeight(cached), 800u);
    EXPECT_EQ(KMPixelBufferGetPixelFormat(cached), kKMPixelFormat_ARGB32);
    // The full size is kept apart from the cache size, so drawing scales the smaller cache back up
    // to 3000 × 1000.
    EXPECT_EQ(f.filter->cachedImageFullSize(), QSizeF(3000, 1000));

    // The input lies 16 pixels inside the padded picture, which is drawn at (-16, -16): the filtered
    // input covers the bitmap up to (2968, 968).
    for (const QPoint p : {QPoint(3, 3), QPoint(1500, 500), QPoint(2955, 955)})
        EXPECT_EQ(bitmapPixel(bitmap, p.x(), p.y()), kOpaqueGreen) << p.x() << ", " << p.y();
    // x 2985 lies past 2968 and y 990 past 968, which puts both points in the padding, where
    // nothing is drawn.
    for (const QPoint p : {QPoint(2985, 500), QPoint(1500, 990)})
        EXPECT_EQ(bitmapPixel(bitmap, p.x(), p.y()), 0u) << p.x() << ", " << p.y();
}

TEST(VivuTorvixFilterNodeCanvas, ThePictureIsRenderedOnceUntilTheNodeIsMarked)
{
    CanvasFixture f(40, 20);
    auto bitmap = ZWCairoBitmap::create(QSizeF(40, 20));
    // Two draws and a direct cache request together cause only one read-back.
    f.draw(bitmap);
    f.draw(bitmap);
    f.filter->cairoCompatibleKMPixelBuffer();
    EXPECT_EQ(f.filter->readBacks, 1);
    KMPixelBufferRef cached = f.filter->cairoCompatibleKMPixelBuffer();
    ASSERT_TRUE(cached);
    // The cached picture includes the padding on both axes: 20 + 2 × 16 = 52 for the height.
    EXPECT_EQ(KMPixelBufferGetWidth(cached), 72u); // 40 + 2 × 16
    EXPECT_EQ(KMPixelBufferGetHeight(cached), 52u);

    // Changing a slider value invalidates the cache, so the next draw reads back again.
    f.filter->setDoubleValueForSliderAtIndex(0.9, 0);
    f.draw(bitmap);
    EXPECT_EQ(f.filter->readBacks, 2);
    f.filter->setRenderTree(makeColorizeTree(0, 0, 1)); // a new tree is a new picture
    // The bitmap is cleared so the check below sees only the blue picture.
    bitmap->clear();
    f.draw(bitmap);
    EXPECT_EQ(f.filter->readBacks, 3);
    EXPECT_EQ(bitmapPixel(bitmap, 20, 10), 0xff0000ffu);
}

TEST(VivuTorvixFilterNodeCanvas, OffsetTransformAndOpacityPlaceThePicture)
{
    struct Case {
        QVariantMap context;
        QPoint inside;
        QPoint outside;
        uint32_t alpha;
    };
    const QList<Case> cases = {
        {{}, {0, 0}, {41, 0}, 255},
        {{{kVivuPatchCtxKey_CanvasContainerOffset, QPointF(10, 5)}}, {29, 14}, {31, 14}, 255},
        {{{"affineTransform", QTransform::fromTranslate(20, 0)}}, {20, 10}, {19, 10}, 255},
        {{{"affineTransform", QTransform::fromScale(2, 2)}}, {70, 30}, {85, 10}, 255},
        {{{"opacity", 0.5}}, {10, 10}, {45, 10}, 128},
        {{{"opacity", 0.00005}}, {10, 10}, {10, 10}, 0},
    };
    for (const Case& c : cases) {
        CanvasFixture f(40, 20);
        auto bitmap = ZWCairoBitmap::create(QSizeF(100, 50));
        f.draw(bitmap, c.context);
        const QString label = c.context.keys().join(QStringLiteral(","));
        // A tolerance of 1 allows for rounding: an opacity of 0.5 gives about 128 rather than
        // exactly 127.5.
        EXPECT_NEAR(double(alphaOf(bitmapPixel(bitmap, c.inside.x(), c.inside.y()))), double(c.alpha), 1.0)
            << label.toStdString();
        EXPECT_EQ(bitmapPixel(bitmap, c.outside.x(), c.outside.y()), 0u) << label.toStdString();
    }
}

TEST(VivuTorvixFilterNodeCanvas, ADirectDrawGivesCairosPixelsAndKeepsTheContextsClip)
{
    // A translucent picture over a background: drawn 1:1 (composited directly) and through cairo (a
    // clipping layer that clips nothing forces it) the pixels must be the same.
    const auto background = [](const std::shared_ptr<ZWCairoBitmap>& bitmap) {
        cairo_t* cr = bitmap->lockAndSaveCairoContext();
        cairo_set_source_rgba(cr, 0.2, 0.4, 0.9, 0.7);
        cairo_rectangle(cr, 5, 3, 50, 30);
        cairo_fill(cr);
        bitmap->unlockAndRestoreCairoContext();
    };
    const auto differing = [](const std::shared_ptr<ZWCairoBitmap>& a, const std::shared_ptr<ZWCairoBitmap>& b) {
        // Compares the whole 80 × 40 bitmaps pixel by pixel.
        int count = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 80; ++x)
                count += bitmapPixel(a, x, y) != bitmapPixel(b, x, y);
        return count;
    };
    CanvasFixture f(40, 20);
    f.picture->setPicture(40, 20, kOpaqueRed, 0x80400000u);
    // The fourth argument 0.6 keeps the filtered picture translucent, so blending with the
    // background is tested.
    f.filter->setRenderTree(makeColorizeTree(0, 1, 0, 0.6));
    auto clipper = ZWStreamNode::create<RectClipperNode>(QStringLiteral("shape"));
    // The clip covers the whole 80 × 40 bitmap, so it removes nothing and only switches the draw
    // onto the cairo path.
    clipper->clipRect = QRectF(0, 0, 80, 40);
    auto clipLayer = VivuLayer::create<VivuLayer>(QStringLiteral("mask"));
    clipLayer->_setOwnedNode(clipper, kVivuLayerNodeRole_ImageSource);

    // Zero, negative and mixed offsets also push the picture partly off the bitmap.
    for (const QPointF offset : {QPointF(0, 0), QPointF(-7, 4), QPointF(30, -10)}) {
        const QString label = ZWStringFromPoint(offset);
        auto direct = ZWCairoBitmap::create(QSizeF(80, 40));
        auto viaCairo = ZWCairoBitmap::create(QSizeF(80, 40));
        background(direct);
        background(viaCairo);
        f.draw(direct, {{kVivuPatchCtxKey_CanvasContainerOffset, offset}});
        f.draw(viaCairo, {{kVivuPatchCtxKey_CanvasContainerOffset, offset},
                          {"clippingLayers", QVariantList{ZWVariant(clipLayer)}}});
        EXPECT_EQ(differing(direct, viaCairo), 0) << label.toStdString();
        EXPECT_NE(bitmapPixel(direct, 10, 10), 0u) << label.toStdString();
    }

    // A clip already set on the bitmap's context still holds.
    auto bitmap = ZWCairoBitmap::create(QSizeF(80, 40));
    cairo_t* cr = bitmap->lockAndSaveCairoContext();
    cairo_rectangle(cr, 0, 0, 10, 40);
    cairo_clip(cr);
    // The draw runs while the clipped context is locked and saved, and the clip is restored only
    // afterwards.
    f.draw(bitmap);
    bitmap->unlockAndRestoreCairoContext();
    EXPECT_NE(bitmapPixel(bitmap, 5, 5), 0u);
    // x 15 lies beyond the 10-pixel-wide clip, so the picture must not reach it.
    EXPECT_EQ(bitmapPixel(bitmap, 15, 5), 0u);
}

TEST(VivuTorvixFilterNodeCanvas, ClippingLayersClipWhenTheirNodesCan)
{
    CanvasFixture f(40, 20);
    auto clipper = ZWStreamNode::create<RectClipperNode>(QStringLiteral("shape"));
    clipper->clipRect = QRectF(0, 0, 10, 20);
    auto clipLayer = VivuLayer::create<VivuLayer>(QStringLiteral("mask"));
    clipLayer->_setOwnedNode(clipper, kVivuLayerNodeRole_ImageSource);
    auto plainLayer = VivuLayer::create<VivuLayer>(QStringLiteral("photo"));
    // A layer whose node is a tile source cannot clip on the cairo path. It is logged and skipped,
    // and the draw goes on with the other layer.
    plainLayer->_setOwnedNode(ZWStreamNode::create<TileSourceNode>(QStringLiteral("tiles")), kVivuLayerNodeRole_ImageSource);

    auto bitmap = ZWCairoBitmap::create(QSizeF(40, 20));
    ZWLogCapture log;
    f.draw(bitmap, {{"clippingLayers", QVariantList{ZWVariant(plainLayer), ZWVariant(clipLayer)}}});
    // Only the rectangle clipper clipped, and it did so once.
    EXPECT_EQ(clipper->clips, 1);
    EXPECT_TRUE(log.contains(QStringLiteral("'filter': can't clip with layer 'photo', doesn't do cairo clipping")));
    EXPECT_EQ(bitmapPixel(bitmap, 5, 10), kOpaqueGreen);
    EXPECT_EQ(bitmapPixel(bitmap, 15, 10), 0u);
}

TEST(VivuTorvixFilterNodeCanvas, ThePatchDrawsThroughTheNodeOnTheCanvasPath)
{
    CanvasFixture f(40, 20);
    auto bitmap = ZWCairoBitmap::create(QSizeF(40, 20));
    // Putting a bitmap under the canvas destination key routes the patch's evaluation to the
    // node's cairo drawing. The bitmap itself comes back as the result.
    QVariantMap context{{kVivuPatchCtxKey_Canvas2DRenderDestination, ZWVariant(bitmap)}};
    const QVariant drawn = TBNArrayListFirstObject(f.patch->evaluateNode(f.filter, 0, context));
    EXPECT_EQ(ZWObjectFromVariant(drawn), bitmap);
    EXPECT_EQ(bitmapPixel(bitmap, 39, 19), kOpaqueGreen);
}

TEST(VivuTorvixFilterNodeCanvas, FailuresDrawNothingAndCacheNothing)
{
    {
        CanvasFixture f(40, 20);
        // Making the read-back fail checks that nothing is drawn or cached, and that nothing is
        // left lent from the pool.
        f.filter->failReadBack = true;
        auto bitmap = ZWCairoBitmap::create(QSizeF(40, 20));
        ZWLogCapture log;
        EXPECT_EQ(f.draw(bitmap), bitmap);
        EXPECT_EQ(bitmapPixel(bitmap, 10, 10), 0u);
        EXPECT_TRUE(log.contains(QStringLiteral("unable to do readback for surface")));
        EXPECT_EQ(f.filter->cairoCompatibleKMPixelBuffer(), nullptr);
        EXPECT_EQ(f.filter->readBacks, 2); // every request tries again

        f.filter->failReadBack = false;
        // Once read-back works again, the next request builds the cache.
        EXPECT_TRUE(f.filter->cairoCompatibleKMPixelBuffer());
        // Every working surface went back to the pool.
        EXPECT_EQ(f.patch->surfacePool()->lentSurfaceCount(), 0u);
    }
    {
        CanvasFixture f(40, 20);
        auto tiles = ZWStreamNode::create<TileSourceNode>(QStringLiteral("tiles"));
        f.patch->addNode(tiles);
        // Rewires the filter to a tile source, which the canvas path does not accept.
        f.filter->inputs().first()->connectToOutput(tiles->outputs().first());
        auto bitmap = ZWCairoBitmap::create(QSizeF(40, 20));
        ZWLogCapture log;
        EXPECT_EQ(f.draw(bitmap), bitmap);
        EXPECT_TRUE(log.contains(QStringLiteral("('filter'): upstream not supported node type: <TileSourceNode")));
        EXPECT_EQ(bitmapPixel(bitmap, 10, 10), 0u);
    }
    {
        CanvasFixture f(40, 20);
        KMPlatformSettings settings = KMPlatformGetSettings();
        settings.refuseSurfaceAccess = true;
        // The override holds only within this block; the cache request fails because surface
        // access is refused.
        KMPlatformSettingsOverride refuse(settings);
        ZWLogCapture log;
        EXPECT_EQ(f.filter->cairoCompatibleKMPixelBuffer(), nullptr);
        EXPECT_TRUE(log.contains(QStringLiteral("unable to lock km context for render")));
    }
}

TEST(VivuTorvixFilterNodeCanvas, CanvasCodeDrawsAScaledDownPictureAtItsFullSize)
{
    CanvasFixture f(2968, 968);
    const QString code = f.filter->writeCanvasJavaScriptCodeWithImageVarName(QStringLiteral("img0"), QString());
    // The generated code shifts by the 16-pixel padding.
    EXPECT_TRUE(code.contains(QStringLiteral("    ctx.translate(-16.0, -16.0);\n")));
    // The image is drawn at the padded full size of 3000 × 1000, not at the smaller cached size.
    EXPECT_TRUE(code.contains(QStringLiteral("    ctx.drawImage(img, 0, 0, 3000.0, 1000.0);\n")));
}
