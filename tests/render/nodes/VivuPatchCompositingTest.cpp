/*
 * Renders a tiled patch of picture layers and checks the result pixel by pixel. The `Scene` stacks
 * a backdrop under layers that are rotated, half transparent, multiplied, and masked by a clip
 * layer. `kSamples` gives the colour expected at chosen points in the PNG written from it. Other
 * tests check that failed PNG writes leave no file and that remembered tiles still match after a
 * list of edits. They also cover nodes unarchived from old keys and how far the damage reported by
 * the top tile reaches when a layer moves.
 */
#include "GlyvexParameter.h"
#include "GlyvexTree.h"
#include "PlinthMemoryCoder.h"
#include "ZWCoder.h"
#include "TransformTestSupport.h"
#include "VivuPatchPNGRendering.h"
#include "ZWKMPixelBuffer.h"

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Colours are 0xAARRGGBB with full alpha.
constexpr uint32_t kBackdrop = 0xff336699; // (51, 102, 153)
constexpr uint32_t kRed = 0xffff0000;
constexpr uint32_t kGreen = 0xff00ff00;
constexpr uint32_t kYellow = 0xffffff00;
constexpr uint32_t kBlue = 0xff0000ff;
constexpr uint32_t kMagenta = 0xffff00ff;

// Top to bottom: a clip layer masking a blue square, a multiplied yellow square, a green square at half
// opacity, a red square turned by 45°, and an opaque backdrop over the whole canvas.
struct Scene {
    // Layers are added bottom first: the backdrop goes in first and ends at the bottom, and each
    // later layer lands above it.
    std::shared_ptr<VivuTiledPatch> patch = std::make_shared<VivuTiledPatch>();
    std::shared_ptr<TestPictureLayer> backdrop, turned, halfOpaque, multiplied, masked, clip;

    Scene()
    {
        registerTransformTestTypes();
        patch->setCanvasSize(QSizeF(200, 120));
        backdrop = addSquareLayer(*patch, QStringLiteral("backdrop"), 200, kBackdrop, QPointF(100, 60));
        // The picture is 200 × 120 with its anchor in its middle and its centre at (100, 60), so
        // it covers the canvas exactly.
        backdrop->picture()->setSolidPicture(200, 120, kBackdrop);
        backdrop->transform()->setAnchorPoint(QPointF(100, 60));
        turned = addSquareLayer(*patch, QStringLiteral("turned"), 40, kRed, QPointF(40, 40));
        // Turned by 45°, the 40-point square becomes a diamond with a half-diagonal of 20√2 ≈ 28.3
        // around (40, 40).
        turned->transform()->setRotationInDegrees(45);
        halfOpaque = addSquareLayer(*patch, QStringLiteral("half"), 40, kGreen, QPointF(100, 40));
        halfOpaque->comp()->setOpacity(0.5f);
        multiplied = addSquareLayer(*patch, QStringLiteral("multiplied"), 40, kYellow, QPointF(160, 40));
        multiplied->setBlendMode(VivuLayer::BlendMultiply);
        masked = addSquareLayer(*patch, QStringLiteral("masked"), 40, kBlue, QPointF(40, 90));
        clip = addSquareLayer(*patch, QStringLiteral("clip"), 20, kMagenta, QPointF(30, 90));
        // As the top layer, the clip masks the blue square below it: x 20 to 40, y 80 to 100.
        clip->setIsClipLayer(true);
    }
};

// Rotation: (23, 23) is 17 + 17 = 34 > 28.3 from the centre along the axes, so it falls outside
// the diamond. Masking: (50, 90) is inside the blue square (x 20 to 60) but outside the clip, and
// (30, 75) lies above the clip's top at y 80. Half opacity: halves round down, so 25.5 → 0x19,
// 178.5 → 0xb2 and 76.5 → 0x4c.
const QList<PixelSample> kSamples = {
    {"backdrop", {100, 100}, kBackdrop},
    {"turned square's centre", {40, 40}, kRed},
    {"turned square's top point", {40, 15}, kRed},
    {"turned square's left point", {15, 40}, kRed},
    {"unturned square's corner", {23, 23}, kBackdrop},
    {"half opacity", {100, 40}, 0xff19b24c},  // (0, 255, 0) × 0.5 + (51, 102, 153) × 0.5
    {"multiply", {160, 40}, 0xff336600},      // (255, 255, 0) × (51, 102, 153)
    {"masked inside the clip", {30, 90}, kBlue},
    {"masked outside the clip", {50, 90}, kBackdrop},
    {"masked above the clip", {30, 75}, kBackdrop},
};

} // namespace

TEST(VivuPatchCompositing, RenderedPNGShowsTurnedTranslucentMultipliedAndMaskedLayers)
{
    Scene scene;
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("scene.png"));
    ZWError error;
    ASSERT_TRUE(VivuWritePatchRenderToPNG(*scene.patch, path, &error)) << error.description.toStdString();

    const QImage image(path);
    ASSERT_EQ(image.size(), QSize(200, 120));
    // Reads the pixels back from the written PNG, not from the render in memory.
    expectPixelSamples([&](const QPoint& point) { return uint32_t(image.pixel(point)); }, kSamples);
}

TEST(VivuPatchCompositing, FailedPNGRendersWriteNothing)
{
    Scene scene;
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("nothing.png"));
    ZWError error;
    // A folder that doesn't exist fails with a described error.
    EXPECT_FALSE(VivuWritePatchRenderToPNG(*scene.patch, folder.filePath(QStringLiteral("missing/dir/x.png")), &error));
    EXPECT_FALSE(error.description.isEmpty());
    // A region under one pixel wide is refused too.
    EXPECT_FALSE(VivuWritePatchRenderToPNG(*scene.patch, path, &error, QRectF(0, 0, 0.5, 10)));
    // `path` is used only by the second call, so this shows that a failed render writes no partial
    // file.
    EXPECT_FALSE(QFile::exists(path));
}

TEST(VivuPatchCompositing, RememberedTilesNeverHideAChange)
{
    Scene scene;
    // The child inherits its parent's transform, so "parent moved, child not told" checks that the
    // child follows without an edit of its own.
    auto child = addSquareLayer(*scene.patch, QStringLiteral("child"), 10, kMagenta, QPointF(5, 5));
    child->setParentLayer(scene.halfOpaque);
    child->setInheritsTransform(true);

    // The edits run in this order and each builds on the last: "and back" returns the turned
    // square to x 40, and "show" undoes "hide".
    const QList<NamedEdit> edits = {
        {"nothing", [] {}},
        {"move a middle layer", [&] { scene.halfOpaque->transform()->setCenterPoint(QPointF(110, 50)); }},
        {"move the bottom layer", [&] { scene.backdrop->transform()->setCenterX(90); }},
        {"move a layer by a pixel", [&] { scene.turned->transform()->setCenterX(41); }},
        {"and back", [&] { scene.turned->transform()->setCenterX(40); }},
        {"move the masked layer", [&] { scene.masked->transform()->setCenterX(45); }},
        {"move the clip layer", [&] { scene.clip->transform()->setCenterX(35); }},
        {"move the bottom layer again", [&] { scene.backdrop->transform()->setCenterX(95); }},
        {"turn the top layer", [&] { scene.clip->transform()->setRotationInDegrees(30); }},
        {"opacity", [&] { scene.turned->comp()->setOpacity(0.3f); }},
        {"hide", [&] { scene.multiplied->setHidden(true); }},
        {"show", [&] { scene.multiplied->setHidden(false); }},
        {"blend mode", [&] { scene.halfOpaque->setBlendMode(VivuLayer::BlendScreen); }},
        {"the blend tree switched to multiply in place", [&] {
             // Edits the blend tree's parameter directly, not through the layer's `setBlendMode`.
             const auto blend = scene.halfOpaque->comp()->renderTree()->rootNode();
             blend->parameterNamed(QStringLiteral("Blend mode"))->setIndexOfSelectedItem(6);
         }},
        {"its opacity slider unpublished in place", [&] {
             const auto blend = scene.halfOpaque->comp()->renderTree()->rootNode();
             // Clears every published name, whatever the parameter is.
             for (const GlyvexParameter& parameter : blend->parameters()) {
                 if (!parameter.publishedName().isEmpty())
                     blend->parameterNamed(parameter.name())->setPublishedName(QString());
             }
         }},
        {"new picture", [&] { scene.turned->picture()->setSolidPicture(30, 30, kGreen); }},
        {"reorder", [&] { scene.patch->moveLayers({scene.turned}, 0); }},
        {"clip off", [&] { scene.clip->setIsClipLayer(false); }},
        {"parent moved, child not told", [&] { scene.halfOpaque->transform()->setCenterY(80); }},
        {"draw mode", [&] { scene.masked->transform()->setRendersTransform(false); }},
    };
    const QRectF canvas(0, 0, 200, 120);
    expectRememberedTilesShowEdits(*scene.patch, canvas, edits);
    ASSERT_TRUE(renderRegion(*scene.patch, canvas));
    // After all the edits and a full render, the masked layer's comp holds exactly one remembered
    // tile.
    EXPECT_EQ(scene.masked->comp()->rememberedTileCount(), 1);
}

// Pictures larger than the canvas: the transform node asks them for source rectangles of the tile's size
// anywhere, mostly off the tile grid, and a moved picture must never show the pixels of its old place.
TEST(VivuPatchCompositing, RememberedTilesShowLargePicturesMovedOffTheGrid)
{
    registerTransformTestTypes();
    auto patch = std::make_shared<VivuTiledPatch>();
    patch->setCanvasSize(QSizeF(200, 120));
    // Red takes x's low byte, green y's, and blue 3x + y, so neighbouring pixels differ and a
    // one-pixel shift changes colours. For example, (10, 20) gives 0xff0a1432 (3 × 10 + 20 = 50 =
    // 0x32). Values wrap every 256.
    const auto gradient = [](int x, int y) {
        return 0xff000000u | uint32_t(x & 0xff) << 16 | uint32_t(y & 0xff) << 8 | uint32_t((x * 3 + y) & 0xff);
    };
    auto big = addSquareLayer(*patch, QStringLiteral("big"), 400, kRed, QPointF(100, 60));
    big->picture()->setPicture(400, 400, gradient);
    auto wide = addSquareLayer(*patch, QStringLiteral("wide"), 300, kRed, QPointF(150, 100));
    // Uses the gradient with x and y swapped. The mask clears each byte's top bit, so alpha
    // becomes 0x7f and the layer is translucent.
    wide->picture()->setPicture(300, 300, [&](int x, int y) { return gradient(y, x) & 0x7f7f7f7fu; });

    const QList<NamedEdit> edits = {
        {"move by ten pixels", [&] { big->transform()->setCenterX(110); }},
        {"and down by a tile's height", [&] { big->transform()->setCenterY(180); }},
        {"up by a whole tile", [&] { big->transform()->setCenterY(60); }},
        {"by half a pixel", [&] { big->transform()->setCenterX(110.5); }},
        {"by a quarter pixel down", [&] { big->transform()->setCenterY(60.25); }},
        {"scale", [&] { big->transform()->setScaleX(1.5); }},
        {"scale down", [&] { big->transform()->setScaleSize(QSizeF(0.5, 0.75)); }},
        {"rotate", [&] { big->transform()->setRotationInDegrees(30); }},
        {"move the translucent one over it", [&] { wide->transform()->setCenterPoint(QPointF(37, 12)); }},
        {"and by a fraction", [&] { wide->transform()->setCenterPoint(QPointF(37.5, 12.5)); }},
        {"back to the grid", [&] {
             big->transform()->setRotationInDegrees(0);
             big->transform()->setScaleSize(QSizeF(1, 1));
             big->transform()->setCenterPoint(QPointF(200, 200));
         }},
    };
    expectRememberedTilesShowEdits(*patch, QRectF(0, 0, 200, 120), edits);
}

TEST(VivuPatchCompositing, LayersFromOldArchivesRenderVisibly)
{
    registerTransformTestTypes();
    // Nodes written before the scale, the opacity, the visibility and the blend tree were archived.
    auto trs = std::dynamic_pointer_cast<VivuLayerTransformNode>(PlinthMemoryCoder::unarchive(PlinthMemoryCoder::object(
        QStringLiteral("VivuLayerTransformNode"), {{QStringLiteral("Vivu::trsX"), 50.0},
                                                    {QStringLiteral("Vivu::trsY"), 40.0},
                                                    {QStringLiteral("Vivu::anchorX"), 10.0},
                                                    {QStringLiteral("Vivu::anchorY"), 10.0},
                                                    {QStringLiteral("Vivu::rendersTransform"), true}})));
    auto comp = std::dynamic_pointer_cast<VivuTorvixCompNode>(
        PlinthMemoryCoder::unarchive(PlinthMemoryCoder::object(QStringLiteral("VivuTorvixCompNode"))));
    ASSERT_TRUE(trs && comp);

    auto layer = TestPictureLayer::createSolid(QStringLiteral("old"), 20, 20, kRed);
    // Puts the unarchived nodes in place of the layer's own transform and comp nodes.
    layer->_setOwnedNode(trs, kVivuLayerNodeRole_Transform);
    layer->_setOwnedNode(comp, kVivuLayerNodeRole_Comp);
    auto patch = std::make_shared<VivuTiledPatch>();
    patch->setCanvasSize(QSizeF(100, 80));
    patch->addLayer(layer);

    const auto pixels = renderRegion(*patch, QRectF(0, 0, 100, 80));
    ASSERT_TRUE(pixels);
    // With its centre at (50, 40) and anchor at (10, 10), the 20 × 20 picture spans x 40 to 60 and
    // y 30 to 50. So (41, 31) is red, and (39, 40), just left of it, is transparent 0.
    EXPECT_EQ(pixelAt(*pixels, 50, 40), kRed);
    EXPECT_EQ(pixelAt(*pixels, 41, 31), kRed);
    EXPECT_EQ(pixelAt(*pixels, 39, 40), 0u);
}

// A layer cut by the edge of the canvas that moves asks its picture for another source rectangle: the
// layers above still bring their remembered tiles up to date over the changed part only, and the top
// tile tells where it changed.
TEST(VivuPatchCompositing, ALayerCutByTheCanvasEdgeMovesAsDamageUpTheStack)
{
    Scene scene;
    const QRectF canvas(0, 0, 200, 120);
    // The square spans x 175 to 215, so the canvas edge at 200 cuts it.
    auto cut = addSquareLayer(*scene.patch, QStringLiteral("cut"), 40, kGreen, QPointF(195, 100));
    // Index 0 is the top, so the last index is the backdrop; moving there puts the square one
    // place above it.
    scene.patch->moveLayers({cut}, scene.patch->layerCount() - 1); // just above the backdrop
    ASSERT_EQ(scene.patch->layers().indexOf(cut), scene.patch->layerCount() - 2);
    TileDamageWatch top(*scene.patch, canvas);
    QRectF damage;
    top.render(&damage);
    top.render(&damage);
    // The square moves from x 175–215 to 174–214, so the damage must fit inside the union of both
    // places: (174, 80, 41, 40).
    cut->transform()->setCenterX(194);
    ASSERT_TRUE(top.render(&damage)) << "the top tile was rendered in full";
    EXPECT_FALSE(damage.isEmpty());
    EXPECT_TRUE(QRectF(174, 80, 41, 40).contains(damage)) << ZWStringFromRect(damage).toStdString();

    expectRememberedTilesShowEdits(*scene.patch, canvas,
                                   {{"a pixel further in", [&] { cut->transform()->setCenterX(193); }},
                                    {"half out at the bottom", [&] { cut->transform()->setCenterY(115); }}});
}

// A clip layer that moves (a picture's crop moving with its element) changes the masked layer's tile only
// in its old and its new place: the tile is brought up to date there, and the pixels are a full render's.
TEST(VivuPatchCompositing, AMovedClipLayerMovesAsDamageUpTheStack)
{
    Scene scene;
    const QRectF canvas(0, 0, 200, 120);
    TileDamageWatch top(*scene.patch, canvas);
    QRectF damage;
    top.render(&damage);
    top.render(&damage);
    scene.clip->transform()->setCenterX(36); // the 20-point clip: x 20 … 40, now 26 … 46
    ASSERT_TRUE(top.render(&damage)) << "the top tile was rendered in full";
    EXPECT_FALSE(damage.isEmpty());
    // The clip's old and new places span x 20 to 46 and y 80 to 100. The allowed rectangle adds
    // one point on each side: x 19 to 47, y 79 to 101.
    EXPECT_TRUE(QRectF(19, 79, 28, 22).contains(damage)) << ZWStringFromRect(damage).toStdString();

    expectRememberedTilesShowEdits(*scene.patch, canvas,
                                   {{"down and out of the masked square", [&] {
                                         scene.clip->transform()->setCenterPoint(QPointF(70, 110));
                                     }},
                                    {"turned", [&] { scene.clip->transform()->setRotationInDegrees(20); }},
                                    {"back over it", [&] { scene.clip->transform()->setCenterPoint(QPointF(40, 90)); }},
                                    {"the masked square moved under it", [&] {
                                         scene.masked->transform()->setCenterX(35);
                                     }}});
}
