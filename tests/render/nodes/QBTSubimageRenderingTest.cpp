/*
 * Tests two things: a sub-image node that owns a tiled patch and renders it into one picture on
 * demand, and a tiled renderer that cuts an element's sub-patch into pieces along a flow
 * direction. The node tests add layers to the node's patch and use the test picture's render
 * counter to check when rendering really happens, then check archiving, copying and the
 * single-texture answer. The renderer tests go through TestImageElement, which counts
 * preview-modifier calls and records the screen size at each piece, so each test can check that
 * every transform and size the renderer touches is put back afterwards.
 */
#include "KMPatterns.h"
#include "KMPixelBuffer.h"
#include "KMPlatform.h"
#include "PixelTestSupport.h"
#include "PlinthMemoryCoder.h"
#include "QBTSubimagePatchContainerNode.h"
#include "QBTSubpatchRenderingElement.h"
#include "QBTSubpatchTiledRenderer.h"
#include "TransformTestSupport.h"
#include "VivuBitmapLayer.h"
#include "VivuElement.h"
#include "VivuImageSourceNode.h"
#include "VivuLayerTransformNode.h"
#include "VivuRenderRequest.h"
#include "ZWKMPixelBuffer.h"
#include "ZWKeyedArchiver.h"
#include "ZWKeyedUnarchiver.h"

#include <gtest/gtest.h>

namespace {

const uint32_t kGreen = 0xff00ff00u;
const uint32_t kRed = 0xffff0000u;
const uint32_t kBlue = 0xff0000ffu;

// Wraps the raw buffer in a ZWKMPixelBuffer only so the shared pixelAt helper can read one pixel
// from it.
uint32_t pixelOf(KMPixelBufferRef buffer, int x, int y)
{
    return pixelAt(*ZWKMPixelBuffer::createWithKMPixelBuffer(buffer, true), x, y);
}

// A bitmap layer of one colour, its middle at `centre`, added on top of the patch's layers.
VivuBitmapLayerPtr addBitmapLayer(VivuPatch& patch, int side, uint32_t colour, const QPointF& centre)
{
    auto layer = VivuLayer::create<VivuBitmapLayer>(QStringLiteral("picture"));
    // Both checkerboard colours are the same, so the result is a solid square of `side` pixels;
    // each channel is shifted out of the 0xAARRGGBB word and divided by 255, so kRed gives (1, 0,
    // 0, 1), and alpha is always 1 whatever the word's top byte holds.
    KMPixelBufferRef picture = KMPatternCreateCheckerboardWithTileSizeAndColors(
        1, KMSizeMake(side, side), KMRGBAMake(((colour >> 16) & 0xff) / 255.0, ((colour >> 8) & 0xff) / 255.0,
                                              (colour & 0xff) / 255.0, 1),
        KMRGBAMake(((colour >> 16) & 0xff) / 255.0, ((colour >> 8) & 0xff) / 255.0, (colour & 0xff) / 255.0, 1));
    layer->imageSourceNode()->setKMPixelBuffer(picture);
    // Drops the reference the pattern call returned once the node holds the picture.
    KMPixelBufferRelease(picture);
    patch.addLayer(layer);
    // Relies on the layer's transform node being a VivuLayerTransformNode; the centring is done
    // after addLayer.
    dynamic_cast<VivuLayerTransformNode*>(layer->transformNode().get())->setCenterPoint(centre);
    return layer;
}

class SubimageTest : public ::testing::Test {
protected:
    // Runs before every test of the fixture, so nodes and layers of the test types can be created
    // or decoded.
    void SetUp() override { registerTransformTestTypes(); }
};

// --- the sub-image node

TEST_F(SubimageTest, ANewNodeRendersItsPatchOnceWhenAskedAndAgainAfterAChange)
{
    auto node = ZWStreamNode::create<QBTSubimagePatchContainerNode>(QStringLiteral("sub"));
    EXPECT_EQ(node->primeOutput()->name(), QStringLiteral("rendered image"));
    EXPECT_TRUE(node->inputs().isEmpty());
    // A new node starts at 200 × 200, and its patch canvas and region of definition follow that
    // size.
    EXPECT_EQ(node->contentSize(), QSizeF(200, 200));
    EXPECT_EQ(node->tiledPatch()->canvasSize(), QSizeF(200, 200));
    EXPECT_EQ(node->regionOfDefinition(), QRectF(0, 0, 200, 200));
    EXPECT_TRUE(node->canProvideSingleTexture());

    auto square = addSquareLayer(*node->tiledPatch(), QStringLiteral("square"), 50, kGreen, QPointF(100, 60));
    // Adding a layer alone renders nothing: the counter stays at 0 until pixels are asked for.
    EXPECT_EQ(square->picture()->renders, 0);

    KMPixelBufferRef first = node->kmPixelBuffer();
    ASSERT_TRUE(first);
    EXPECT_EQ(KMPixelBufferGetWidth(first), 200u);
    EXPECT_EQ(pixelOf(first, 100, 60), kGreen);
    EXPECT_EQ(pixelOf(first, 10, 10), 0u); // over a transparent background
    EXPECT_EQ(square->picture()->renders, 1);
    // A second request gives back the same buffer pointer, and the counter shows no second render.
    EXPECT_EQ(node->kmPixelBuffer(), first);
    EXPECT_NE(node->kmTexture(), nullptr);
    QVariantMap context;
    // The region (90, 50, 20, 20) puts tile pixel (10, 10) at canvas (100, 60), the square's
    // centre, so it must be green; the tile comes from the picture already rendered, as the
    // counter still reads 1.
    const auto tile = ZWObjectFromVariant<ZWKMPixelBuffer>(node->renderTileRegion(QRectF(90, 50, 20, 20), {}, context));
    ASSERT_TRUE(tile);
    EXPECT_EQ(pixelAt(*tile, 10, 10), kGreen);
    EXPECT_EQ(square->picture()->renders, 1);

    square->transform()->setCenterPoint(QPointF(150, 150));
    // The test marks the node dirty itself after moving the square; only then does the next
    // request render again, making the count 2.
    node->setNeedsRender();
    KMPixelBufferRef second = node->kmPixelBuffer();
    EXPECT_EQ(square->picture()->renders, 2);
    EXPECT_EQ(pixelOf(second, 100, 60), 0u);
    EXPECT_EQ(pixelOf(second, 150, 150), kGreen);
}

TEST_F(SubimageTest, ADecodedNodeWithoutKeysHasAnEmptyPatchAndNoSize)
{
    ZWError error;
    // Decodes an archive that holds only the class name, so every key the node reads is missing.
    auto node = std::dynamic_pointer_cast<QBTSubimagePatchContainerNode>(
        PlinthMemoryCoder::unarchive(PlinthMemoryCoder::object(QStringLiteral("QBTSubimagePatchContainerNode")), &error));
    ASSERT_TRUE(node) << error.description.toStdString();
    ASSERT_TRUE(node->tiledPatch());
    EXPECT_TRUE(node->tiledPatch()->layers().isEmpty());
    EXPECT_EQ(node->contentSize(), QSizeF(0, 0));
    EXPECT_EQ(node->regionOfDefinition(), QRectF(0, 0, 0, 0));
    // With no size there is nothing to render, so no buffer is given.
    EXPECT_EQ(node->kmPixelBuffer(), nullptr);
}

TEST_F(SubimageTest, ArchivesAndCopiesKeepThePatchAndTheSize)
{
    auto node = ZWStreamNode::create<QBTSubimagePatchContainerNode>(QStringLiteral("sub"));
    node->setContentSize(QSizeF(300, 120));
    addBitmapLayer(*node->tiledPatch(), 40, kRed, QPointF(250, 60));
    // Compares renders by their deflated serialized bytes rather than by buffer pointers.
    const auto rendered = [](const QBTSubimagePatchContainerNode& n) {
        return KMPixelBufferSerializeDeflated(n.kmPixelBuffer());
    };
    const QByteArray expected = rendered(*node);
    EXPECT_EQ(pixelOf(node->kmPixelBuffer(), 250, 60), kRed);

    ZWError error;
    const QByteArray archive = ZWKeyedArchiver::archivedDataWithRootObject(node, &error);
    auto decoded = std::dynamic_pointer_cast<QBTSubimagePatchContainerNode>(
        ZWKeyedUnarchiver::unarchiveObjectWithData(archive, nullptr, &error));
    ASSERT_TRUE(decoded) << error.description.toStdString();
    EXPECT_EQ(decoded->contentSize(), QSizeF(300, 120));
    EXPECT_EQ(decoded->tiledPatch()->canvasSize(), QSizeF(300, 120));
    ASSERT_EQ(decoded->tiledPatch()->layers().size(), 1);
    // The decoded layer's owner must be the decoded patch, not a leftover link to the original.
    EXPECT_EQ(decoded->tiledPatch()->layers().first()->owner(), decoded->tiledPatch().get());
    EXPECT_EQ(rendered(*decoded), expected);

    auto copy = std::dynamic_pointer_cast<QBTSubimagePatchContainerNode>(node->copyObject());
    ASSERT_TRUE(copy);
    // The copy gets a patch of its own, so what follows can clear it without touching the
    // original.
    EXPECT_NE(copy->tiledPatch(), node->tiledPatch());
    EXPECT_EQ(copy->contentSize(), QSizeF(300, 120));
    EXPECT_EQ(copy->tiledPatch()->canvasSize(), QSizeF(300, 120));
    EXPECT_EQ(rendered(*copy), expected);
    copy->tiledPatch()->removeAllLayers();
    copy->setNeedsRender();
    EXPECT_EQ(pixelOf(copy->kmPixelBuffer(), 250, 60), 0u);
    node->setNeedsRender();
    // After the copy's patch is emptied, the original still renders the same bytes as before.
    EXPECT_EQ(rendered(*node), expected);
}

TEST_F(SubimageTest, TheNodeIsASingleTextureEvenBeyondTheTextureSize)
{
    KMPlatformSettings settings = KMPlatformGetSettings();
    settings.maxTextureWidth = settings.maxTextureHeight = 100;
    // Lowers both texture sides to 100 through the override object held for the rest of the test.
    KMPlatformSettingsOverride pinned(settings);
    auto node = ZWStreamNode::create<QBTSubimagePatchContainerNode>(QStringLiteral("sub"));
    node->setContentSize(QSizeF(300, 120));
    // Even at 300 × 120, three times the lowered width, the node still answers that it gives one
    // texture.
    EXPECT_TRUE(node->canProvideSingleTexture());
}

// --- the sub-patch renderer

// A layer with nothing to show that other layers hang from.
class TestNullLayer : public VivuLayer {
    ZW_OBJECT(TestNullLayer, VivuLayer)
public:
    // The transform node is created when the layer is given an owner, so root->transform() is only
    // non-null after the layer is added to a patch.
    void setOwner(VivuPatch* owner) override
    {
        VivuLayer::setOwner(owner);
        createTransformNodeAndConnectToOutput(nullptr);
    }
    // Never drawn itself; it exists only as the parent of the base layer.
    bool isVisibleInRender() const override { return false; }
    VivuLayerTransformNode* transform() const { return dynamic_cast<VivuLayerTransformNode*>(transformNode().get()); }
};
ZW_DEFINE_CLASS(TestNullLayer, VivuLayer)

// An image element as the renderer sees it: an element on a screen whose sub-patch holds a base bitmap
// layer hanging from a root null layer. It records what it was asked while rendering.
class TestImageElement : public VivuElement, public QBTSubpatchRenderingElement {
    ZW_OBJECT(TestImageElement, VivuElement)
public:
    // The order matters: the screen gets its size before the sub-patch is made under it, and the
    // root is added before the base is parented to it and added.
    static std::shared_ptr<TestImageElement> create(KMPixelBufferRef picture)
    {
        auto element = VivuLayer::create<TestImageElement>(QStringLiteral("image"));
        element->screen->setCanvasSize(QSizeF(640, 360));
        element->setSubpatch(VivuTiledPatch::createWithSuperpatch(element->screen));
        element->screen->addLayer(element);
        auto sub = element->subpatch();
        element->root = VivuLayer::create<TestNullLayer>(QStringLiteral("root"));
        sub->addLayer(element->root);
        element->base = VivuLayer::create<VivuBitmapLayer>(QStringLiteral("base"));
        element->base->imageSourceNode()->setKMPixelBuffer(picture);
        element->base->setParentLayer(element->root);
        sub->addLayer(element->base);
        const QSizeF size = element->base->imageSourceNode()->imageSize();
        auto* baseTransform = dynamic_cast<VivuLayerTransformNode*>(element->base->transformNode().get());
        // Anchor and centre both at half the picture size keep the base with its top left at the
        // sub-patch origin; a 600 × 5000 picture gives (300, 2500) for both.
        baseTransform->setAnchorPoint(QPointF(size.width() / 2, size.height() / 2));
        baseTransform->setCenterPoint(QPointF(size.width() / 2, size.height() / 2));
        // Wherever the screen shows the element: the renderer puts this back after each piece.
        element->root->transform()->setAnchorPoint(QPointF(3, 4));
        element->root->transform()->setCenterPoint(QPointF(100, 50));
        element->root->transform()->setScaleX(0.5);
        element->root->transform()->setScaleY(0.25);
        return element;
    }

    std::shared_ptr<VivuPatch> subpatch() const override { return VivuElement::subpatch(); }
    std::shared_ptr<VivuLayer> baseBitmapLayer() const override { return base; }
    std::shared_ptr<VivuLayer> rootNullLayer() const override { return root; }
    void _disablePreviewModifiers() override { ++disabled; }
    void _reenablePreviewModifiers() override { ++reenabled; }
    KMPixelBufferRef _createPixelBufferFromSubpatchWithRegion(const QRectF& region) override
    {
        // Turns false for good if any piece is rendered while the modifiers are not off exactly
        // once more than they were turned back on.
        modifiersOffWhileRendering = modifiersOffWhileRendering && disabled == reenabled + 1;
        // One entry per rendered piece, in order, so a test can check the screen was resized to
        // each piece.
        screenSizes.append(screen->canvasSize());
        return VivuCreatePixelBufferByRenderingPatchRegionAlone(*subpatch(), region, QStringLiteral("test"));
    }

    // Checks that after rendering, the root transform, both canvas sizes and the modifier counts
    // are as create left them.
    void expectStateRestored() const
    {
        EXPECT_EQ(root->transform()->anchorPoint(), QPointF(3, 4));
        EXPECT_EQ(root->transform()->centerPoint(), QPointF(100, 50));
        EXPECT_EQ(root->transform()->scaleX(), 0.5);
        EXPECT_EQ(root->transform()->scaleY(), 0.25);
        EXPECT_EQ(screen->canvasSize(), QSizeF(640, 360));
        EXPECT_EQ(subpatch()->canvasSize(), QSizeF(640, 360));
        EXPECT_EQ(disabled, reenabled);
        EXPECT_TRUE(modifiersOffWhileRendering);
    }

    // The element's own screen; create sets it to 640 × 360 and adds the element to it.
    std::shared_ptr<VivuTiledPatch> screen = std::make_shared<VivuTiledPatch>();
    std::shared_ptr<TestNullLayer> root;
    std::shared_ptr<VivuBitmapLayer> base;
    int disabled = 0;
    int reenabled = 0;
    bool modifiersOffWhileRendering = true;
    QList<QSizeF> screenSizes;
};
ZW_DEFINE_CLASS(TestImageElement, VivuElement)

// A picture in three bands along y: red until 2048, green until 4096, blue after.
KMPixelBufferRef bandedPicture(uint32_t width, uint32_t height)
{
    // Rows are addressed through rowBytes, which may be larger than width × 4, and each pixel is
    // written as one 32-bit word.
    KMPixelBufferRef buffer = KMPixelBufferCreate(nullptr, width, height, kKMPixelFormat_RGBA8, nullptr);
    size_t rowBytes = 0;
    auto* rows = static_cast<uint8_t*>(KMPixelBufferLockPixels(buffer, &rowBytes, nullptr));
    for (uint32_t y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(rows + y * rowBytes);
        std::fill(row, row + width, y < 2048 ? kRed : y < 4096 ? kGreen : kBlue);
    }
    KMPixelBufferUnlockPixels(buffer);
    return buffer;
}

TEST_F(SubimageTest, TilesAlongAVerticalFlowAreAtMostTheMaximumLongAndEndWithTheOutput)
{
    KMPixelBufferRef picture = bandedPicture(600, 5000);
    auto element = TestImageElement::create(picture);
    KMPixelBufferRelease(picture);
    QBTSubpatchTiledRenderer renderer(element.get());
    // With a 2048 maximum, 5000 rows split into 2048 + 2048 + 904, the last piece being 5000 −
    // 4096.
    EXPECT_EQ(renderer.maximumImageDimension(), 2048);
    EXPECT_FALSE(renderer.layoutIsHorizontal());
    EXPECT_EQ(renderer.outputSize(), QSizeF(600, 5000));

    const QList<std::shared_ptr<ZWKMPixelBuffer>> tiles = renderer.renderTilesInFlowDirection();
    ASSERT_EQ(tiles.size(), 3);
    const struct {
        QSizeF size;
        uint32_t top, bottom;
    } expected[] = {{QSizeF(600, 2048), kRed, kRed}, {QSizeF(600, 2048), kGreen, kGreen}, {QSizeF(600, 904), kBlue, kBlue}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(tiles[i]);
        EXPECT_EQ(tiles[i]->size(), expected[i].size);
        const int lastRow = int(expected[i].size.height()) - 1;
        expectPixelSamples(*tiles[i], {{"top left", QPoint(0, 0), expected[i].top},
                                       {"top right", QPoint(599, 0), expected[i].top},
                                       {"bottom", QPoint(300, lastRow), expected[i].bottom}});
    }
    // The screen is resized to each piece's size, the short last piece included.
    EXPECT_EQ(element->screenSizes, (QList<QSizeF>{QSizeF(600, 2048), QSizeF(600, 2048), QSizeF(600, 904)}));
    element->expectStateRestored();

    // The single image covers all 5000 rows despite the 2048 maximum; the samples at rows 2047 and
    // 2048 check the seam between the first two bands.
    const std::shared_ptr<ZWKMPixelBuffer> whole = renderer.renderSingleImage();
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->size(), QSizeF(600, 5000));
    expectPixelSamples(*whole, {{"last red row", QPoint(10, 2047), kRed},
                                {"first green row", QPoint(10, 2048), kGreen},
                                {"last row", QPoint(10, 4999), kBlue}});
    element->expectStateRestored();
}

TEST_F(SubimageTest, TheMaximumLengthMakesOneTileAndOnePixelMoreMakesTwo)
{
    for (const uint32_t width : {2048u, 2049u}) {
        SCOPED_TRACE(width);
        KMPixelBufferRef picture = bandedPicture(width, 10);
        auto element = TestImageElement::create(picture);
        KMPixelBufferRelease(picture);
        QBTSubpatchTiledRenderer renderer(element.get());
        // Forces a horizontal flow so the 2048- and 2049-pixel widths are cut along x.
        renderer.setLayoutIsHorizontal(true);
        const QList<std::shared_ptr<ZWKMPixelBuffer>> tiles = renderer.renderTilesInFlowDirection();
        // A width of exactly the maximum gives one tile; one pixel more gives a second tile of
        // width 1.
        ASSERT_EQ(tiles.size(), width == 2048 ? 1 : 2);
        EXPECT_EQ(tiles.first()->size(), QSizeF(2048, 10));
        if (width == 2049) {
            EXPECT_EQ(tiles.last()->size(), QSizeF(1, 10));
        }
        // The picture is only 10 rows high, all inside the red band, so every tile is red.
        EXPECT_EQ(pixelAt(*tiles.last(), 0, 0), kRed);
        element->expectStateRestored();

        // A zero or infinite size gives no buffer.
        EXPECT_EQ(renderer._createPixbufWithSize(QSizeF(0, 10), QPointF()), nullptr);
        EXPECT_EQ(renderer._createPixbufWithSize(QSizeF(qInf(), 10), QPointF()), nullptr);
    }
}

} // namespace
