#include "EffectTreeTestSupport.h"
#include "ElementTestSupport.h"
#include "QBTClipElementCompNode.h"
#include "TBNArrayList.h"
#include "TransformTestSupport.h"
#include "VivuPatch.h"
#include "VivuRenderRequest.h"
#include "VivuRenderSettings.h"
#include "VivuRenderSupport.h"
#include "VivuTileMemo.h"
#include "VivuTorvixFilterNode.h"
#include "ZWCoder.h"
#include "ZWKMPixelBuffer.h"
#include "ZWLog.h"
#include "ZWMutableArray.h"
#include "ZWXSurfacePool.h"

#include <gtest/gtest.h>

namespace {

constexpr uint32_t kBlue = 0xff0000ff;
constexpr uint32_t kRed = 0xffff0000;
constexpr uint32_t kGreen = 0xff00ff00;

// A 40 × 30 screen over a blue background with one app element holding a red square at (0, 0, 10, 10).
struct ScreenFixture {
    std::shared_ptr<VivuTiledPatch> screen = std::make_shared<VivuTiledPatch>();
    std::shared_ptr<TestAppElement> element;
    std::shared_ptr<PaintNode> red;
    QVariant background;

    explicit ScreenFixture(bool clipNode = true)
    {
        registerElementTestTypes();
        screen->setCanvasSize(QSizeF(40, 30));
        element = makeAppElement(QStringLiteral("card"), clipNode);
        screen->addLayer(element);
        element->subpatch()->addLayer(makePaintLayer(QStringLiteral("red"), QRectF(0, 0, 10, 10), kRed, &red));
        background = plainPicture(screen->canvasSize(), kBlue);
    }
    QImage render(const QVariantMap& extra = {}) { return renderCanvas(*screen, background, extra); }
};

uint32_t at(const QImage& image, int x, int y)
{
    return image.pixel(x, y);
}

constexpr uint32_t kBackdrop = 0xff336699; // (51, 102, 153)
constexpr uint32_t kYellow = 0xffffff00;
constexpr uint32_t kGreenHalfOverRed = 0xff808000;
constexpr uint32_t kGreenHalfOverBackdrop = 0xff19b24c;
const QRectF kCanvas(0, 0, 120, 80);

// A 120 × 80 screen built of real layers (picture → transform → comp): an opaque backdrop, and above it
// the app element "card" whose sub-patch holds a red 40 × 40 square around (30, 30).
struct LayeredScreen {
    std::shared_ptr<VivuTiledPatch> screen = std::make_shared<VivuTiledPatch>();
    std::shared_ptr<TestPictureLayer> backdrop, red;
    std::shared_ptr<TestAppElement> card;
    const bool clipNodes;

    // With a video memory size, the screen and the elements' sub-patches render with that budget. The
    // elements render through the app element comp node, or through the plain one.
    explicit LayeredScreen(double videoMemoryInMB = 0, bool appElementNodes = true) : clipNodes(appElementNodes)
    {
        registerElementTestTypes();
        registerTransformTestTypes();
        if (videoMemoryInMB > 0)
            screen->setRenderSettings(VivuRenderSettings::create(videoMemoryInMB));
        screen->setCanvasSize(kCanvas.size());
        backdrop = addSquareLayer(*screen, QStringLiteral("backdrop"), 120, kBackdrop, QPointF(60, 40));
        card = makeAppElement(QStringLiteral("card"), clipNodes);
        screen->addLayer(card);
        red = addSquareLayer(*card->subpatch(), QStringLiteral("red"), 40, kRed, QPointF(30, 30));
    }
    // An app element placed on top of the card's sub-patch.
    std::shared_ptr<TestAppElement> addNestedElement(const QString& name)
    {
        auto element = makeAppElement(name, clipNodes);
        card->subpatch()->addLayer(element);
        return element;
    }
    std::shared_ptr<ZWKMPixelBuffer> render() { return renderRegion(*screen, kCanvas); }
};

// The card holds the element "badge" above its red square; the badge holds a half-opaque green square
// that lies partly over the red one and partly over the backdrop, and a yellow square multiplied with
// the backdrop.
struct NestedScreen : LayeredScreen {
    std::shared_ptr<TestAppElement> badge = addNestedElement(QStringLiteral("badge"));
    std::shared_ptr<TestPictureLayer> green, yellow;

    explicit NestedScreen(double videoMemoryInMB = 0, bool appElementNodes = true)
        : LayeredScreen(videoMemoryInMB, appElementNodes)
    {
        green = addSquareLayer(*badge->subpatch(), QStringLiteral("green"), 20, kGreen, QPointF(50, 50));
        green->comp()->setOpacity(0.5f);
        yellow = addSquareLayer(*badge->subpatch(), QStringLiteral("yellow"), 20, kYellow, QPointF(95, 40));
        yellow->setBlendMode(VivuLayer::BlendMultiply);
    }
};

// Makes the node the only output filter of the element's sub-patch.
void setOutputFilter(TestAppElement& element, const VivuNodePtr& filter)
{
    auto subpatch = std::dynamic_pointer_cast<VivuTiledPatch>(element.subpatch());
    subpatch->addNode(filter);
    subpatch->setOutputFilterNodes({filter});
}

} // namespace

TEST(ElementCompositing, NestedElementComposesInOnePass)
{
    // Under surface memory pressure the nodes inside the elements purge the pool the whole screen shares,
    // and with remembered tiles off each element comp node invalidates its sub-patch's caches, which
    // purges that pool too: the tiles the element comp nodes are drawing survive it.
    struct Row {
        const char* what;
        double videoMemoryInMB;
        bool rememberTiles;
        bool appElementNodes;
    };
    const Row rows[] = {
        {"plenty of surface memory", 0, true, true},
        {"surface memory pressure", 0.01, true, true},
        {"remembered tiles off", 0, false, true},
        {"plain element comp nodes", 0, true, false},
        {"plain element comp nodes, surface memory pressure", 0.01, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        NestedScreen f(row.videoMemoryInMB, row.appElementNodes);
        VivuTileMemo::setEnabled(row.rememberTiles);
        const auto pixels = f.render();
        VivuTileMemo::setEnabled(true);
        ASSERT_TRUE(pixels);
        // The nested element's layers blend with what lies below the card: its layer and the screen's.
        expectPixelSamples(*pixels, {
                                        {"the card's own layer", {15, 15}, kRed},
                                        {"half-opaque green over the card's layer", {45, 45}, kGreenHalfOverRed},
                                        {"half-opaque green over the backdrop", {55, 55}, kGreenHalfOverBackdrop},
                                        {"yellow multiplied with the backdrop", {95, 40}, 0xff336600},
                                        {"the backdrop through both elements", {110, 5}, kBackdrop},
                                    });
        // One request renders every picture once, and every borrowed surface goes back to the pool.
        for (const auto& layer : {f.backdrop, f.red, f.green, f.yellow})
            EXPECT_EQ(layer->picture()->renders, 1) << layer->name().toStdString();
        f.screen->invalidateCaches();
        EXPECT_EQ(f.screen->surfacePool()->lentSurfaceCount(), 0u);
    }
}

TEST(ElementCompositing, RememberedTilesOfNestedElementsNeverHideAChange)
{
    NestedScreen f;
    // Above the card, an element whose green square overlaps the card's red one: a move inside the
    // card changes the picture below it, so it brings its remembered tile up to date in place.
    auto cover = makeAppElement(QStringLiteral("cover"), true);
    f.screen->addLayer(cover);
    auto coverSquare = addSquareLayer(*cover->subpatch(), QStringLiteral("cover square"), 30, kGreen, QPointF(45, 45));
    coverSquare->comp()->setOpacity(0.5f);
    auto filter = ZWStreamNode::create<VivuTorvixFilterNode>(QStringLiteral("_shadow"));
    expectRememberedTilesShowEdits(
        *f.screen, kCanvas,
        {
            {"nothing", [] {}},
            {"move a layer of the low element by a pixel", [&] { f.red->transform()->setCenterPoint(QPointF(31, 30)); }},
            {"and back", [&] { f.red->transform()->setCenterPoint(QPointF(30, 30)); }},
            {"move it under the element above", [&] { f.red->transform()->setCenterPoint(QPointF(50, 55)); }},
            {"move it out from under", [&] { f.red->transform()->setCenterPoint(QPointF(20, 20)); }},
            {"move the element above's square", [&] { coverSquare->transform()->setCenterPoint(QPointF(25, 25)); }},
            {"move a layer of the nested element", [&] { f.green->transform()->setCenterPoint(QPointF(70, 30)); }},
            {"opacity in the nested element", [&] { f.yellow->comp()->setOpacity(0.3f); }},
            {"new picture in the nested element", [&] { f.green->picture()->setSolidPicture(20, 20, kBlue); }},
            {"blend mode of the card's layer", [&] { f.red->setBlendMode(VivuLayer::BlendScreen); }},
            {"move the backdrop", [&] { f.backdrop->transform()->setCenterX(50); }},
            {"hide the nested element", [&] { f.badge->setHidden(true); }},
            {"show it", [&] { f.badge->setHidden(false); }},
            {"the card's layer above the nested element", [&] { f.card->subpatch()->moveLayers({f.red}, 0); }},
            {"output filter on the nested element", [&] { setOutputFilter(*f.badge, filter); }},
            {"its tree", [&] { filter->setRenderTree(makeColorizeTree(1, 0, 1, 0.5)); }},
        });
}

// A change inside the low element reaches the screen's top tile as a tile brought up to date in place,
// telling where its pixels changed (the element above composites only that part again).
TEST(ElementCompositing, AChangeBelowReachesTheTopTileAsDamage)
{
    LayeredScreen f;
    auto cover = makeAppElement(QStringLiteral("cover"), true);
    f.screen->addLayer(cover);
    addSquareLayer(*cover->subpatch(), QStringLiteral("cover square"), 30, kGreen, QPointF(45, 45));
    TileDamageWatch top(*f.screen, kCanvas);
    QRectF damage;
    top.render(&damage);
    ASSERT_TRUE(top.render(&damage)) << "nothing changed: the same tile";
    EXPECT_TRUE(damage.isEmpty());

    f.red->transform()->setCenterPoint(QPointF(31, 30)); // the red square (10, 10, 40, 40) moves right
    ASSERT_TRUE(top.render(&damage));
    EXPECT_FALSE(damage.isEmpty());
    EXPECT_TRUE(QRectF(10, 10, 41, 40).contains(damage)) << ZWStringFromRect(damage).toStdString();
}

// The screen hears that the low element's compositing changed, as a layout's move of one of its layers
// tells it: the element above keeps its remembered tile (its stamp holds the change below) and brings it
// up to date in place from the damage, and what it shows equals a render from nothing.
TEST(ElementCompositing, ACompositingChangeBelowKeepsTheRememberedTilesAbove)
{
    LayeredScreen f;
    auto cover = makeAppElement(QStringLiteral("cover"), true);
    f.screen->addLayer(cover);
    addSquareLayer(*cover->subpatch(), QStringLiteral("cover square"), 30, kGreen, QPointF(45, 45));
    const auto coverNode = std::dynamic_pointer_cast<QBTClipElementCompNode>(cover->sourceNode());
    ASSERT_TRUE(coverNode);
    TileDamageWatch top(*f.screen, kCanvas);
    QRectF damage;
    top.render(&damage);
    ASSERT_TRUE(top.render(&damage));
    ASSERT_EQ(coverNode->rememberedTileCount(), 1);

    f.red->transform()->setCenterPoint(QPointF(31, 30));
    f.screen->layerCompositingWasModified(f.card.get());
    EXPECT_EQ(coverNode->rememberedTileCount(), 1);
    ASSERT_TRUE(top.render(&damage)) << "brought up to date in place";
    EXPECT_TRUE(QRectF(10, 10, 41, 40).contains(damage)) << ZWStringFromRect(damage).toStdString();

    expectRememberedTilesShowEdits(
        *f.screen, kCanvas,
        {
            {"move the card's square back, told as a layout tells it",
             [&] {
                 f.red->transform()->setCenterPoint(QPointF(30, 30));
                 f.screen->layerCompositingWasModified(f.card.get());
             }},
            {"move it under the cover, told the same way",
             [&] {
                 f.red->transform()->setCenterPoint(QPointF(50, 55));
                 f.screen->layerCompositingWasModified(f.card.get());
             }},
            {"hide the card", [&] { f.card->setHidden(true); }},
        });
}

TEST(ElementCompositing, RememberedTilesNeverHideAChange)
{
    ScreenFixture f;
    auto node = std::dynamic_pointer_cast<QBTClipElementCompNode>(f.element->sourceNode());
    EXPECT_EQ(at(f.render(), 5, 5), kRed);
    EXPECT_EQ(node->rememberedTileCount(), 1);
    EXPECT_EQ(at(f.render(), 5, 5), kRed);

    f.red->colour = kGreen; // the content inside the element changes
    EXPECT_EQ(at(f.render(), 5, 5), kGreen);

    f.background = plainPicture(f.screen->canvasSize(), 0xffffff00); // a new picture below
    const QImage image = f.render();
    EXPECT_EQ(at(image, 30, 20), 0xffffff00u);
    EXPECT_EQ(at(image, 5, 5), kGreen);

    EXPECT_EQ(at(f.render({{kVivuPatchCtxKey_IsBelowFold, true}, {kVivuPatchCtxKey_MaxYVisibleInLayout, 2.0}}), 5, 5), 0u);
}

TEST(ElementCompositing, FallbackTilePassesTheBackgroundThrough)
{
    // Outside its window an image element shows what lies below; without a background, nothing.
    ScreenFixture f(false);
    f.element->setInFrame(10);
    f.element->applyCurrentFrameToSublayers(0);
    ASSERT_TRUE(f.element->isOutsideContentSpan());
    QImage image = f.render();
    EXPECT_EQ(at(image, 5, 5), kBlue);
    EXPECT_EQ(at(image, 30, 20), kBlue);
    f.element->setLayerCompNeedsRender(); // a new background: the document marks the stack
    image = renderCanvas(*f.screen, QVariant());
    EXPECT_EQ(at(image, 5, 5), 0u);

    f.element->applyCurrentFrameToSublayers(12);
    image = f.render();
    EXPECT_EQ(at(image, 5, 5), kRed);
    EXPECT_EQ(at(image, 30, 20), kBlue);
}

TEST(ElementCompositing, DisplayModeTwoShowsTheBackgroundOfElementsWithVisualTriggers)
{
    struct Row {
        bool visualTriggers;
        QVariant mode;
        bool showsBackground;
    };
    const Row rows[] = {
        {true, 2, true}, {true, 0, false}, {true, QVariant(), false}, {false, 2, false},
    };
    for (const Row& row : rows) {
        ScreenFixture f;
        f.element->visualTriggers = row.visualTriggers;
        QVariantMap extra;
        if (row.mode.isValid())
            extra.insert(kVivuPatchCtxKey_OSCDisplayModeForClipsWithVisualTriggers, row.mode);
        const QImage image = f.render(extra);
        EXPECT_EQ(at(image, 5, 5), row.showsBackground ? kBlue : kRed) << row.visualTriggers << " " << row.mode.toInt();
        EXPECT_EQ(f.red->renders > 0, !row.showsBackground);
    }
}

TEST(ElementCompositing, BelowTheFoldOnlyTheVisibleRowsAreDrawn)
{
    for (const bool follows : {true, false}) {
        ScreenFixture f;
        f.element->followsLayoutFlow = follows;
        const QImage image = f.render({{kVivuPatchCtxKey_IsBelowFold, true}, {kVivuPatchCtxKey_MaxYVisibleInLayout, 5.0}});
        // Rows 0 … 5 are drawn, the rest of the tile is transparent.
        EXPECT_EQ(at(image, 5, 5), follows ? kRed : kBlue) << follows;
        EXPECT_EQ(at(image, 20, 5), kBlue);
        EXPECT_EQ(at(image, 5, 6), 0u);
        EXPECT_EQ(at(image, 20, 29), 0u);
        // An element outside the layout flow passes the background through without evaluating.
        EXPECT_EQ(f.red->renders > 0, follows);
    }
}

TEST(ElementCompositing, OutputFiltersAreCompositedOverTheRealBackground)
{
    // The filter turns what its element shows into half-transparent green of the same shape. The
    // element's sub-patch is evaluated over a transparent background (over the real one the whole tile
    // would turn green), and the filtered image goes over the real background.
    struct Row {
        const char* what;
        bool nested;
        QList<PixelSample> samples;
    };
    const Row rows[] = {
        {"filter on the screen's element",
         false,
         {{"the filtered square over the backdrop", {30, 30}, kGreenHalfOverBackdrop},
          {"the backdrop", {100, 60}, kBackdrop}}},
        {"filter on an element nested in it",
         true,
         {{"the card's own layer", {20, 20}, kRed},
          {"the filtered square over the card's layer", {40, 40}, kGreenHalfOverRed},
          {"the filtered square over the backdrop", {52, 52}, kGreenHalfOverBackdrop},
          {"the backdrop", {100, 60}, kBackdrop}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        LayeredScreen f;
        std::shared_ptr<TestAppElement> filtered = f.card;
        if (row.nested) {
            filtered = f.addNestedElement(QStringLiteral("badge"));
            addSquareLayer(*filtered->subpatch(), QStringLiteral("white"), 20, 0xffffffff, QPointF(45, 45));
        }
        auto filter = ZWStreamNode::create<VivuTorvixFilterNode>(QStringLiteral("_shadow"));
        filter->setRenderTree(makeColorizeTree(0, 1, 0, 0.5));
        setOutputFilter(*filtered, filter);
        const auto pixels = f.render();
        ASSERT_TRUE(pixels);
        expectPixelSamples(*pixels, row.samples);
    }
}

TEST(ElementCompositing, NoTileWithoutASurface)
{
    registerElementTestTypes();
    auto node = ZWStreamNode::create<QBTClipElementCompNode>(QStringLiteral("(untitled)"));
    auto plain = ZWStreamNode::create<VivuElementCompNode>(QStringLiteral("(untitled)"));
    QVariantMap context;
    ZWLogCapture log;
    EXPECT_FALSE(node->renderTileRegion(QRectF(0, 0, 10, 10), {}, context).isValid());
    EXPECT_FALSE(plain->renderTileRegion(QRectF(0, 0, 10, 10), {}, context).isValid());
    EXPECT_EQ(log.count(QStringLiteral("could not acquire tilesurf")), 2);
}

TEST(ElementCompositing, ClipNodeGivesBackOnlyWhatItsOwnEvaluationBorrowed)
{
    ScreenFixture f;
    // The red node keeps no tiles: they go to the clean-up list of the evaluation.
    const auto pool = f.screen->surfacePool();
    KMSurfaceRef outerSurface = pool->surfaceWithSize(f.screen->tileSize());
    auto outerList = ZWMutableArray::create();
    outerList->addObject(VivuTileObjectWithSurfacePointer(outerSurface));
    const size_t lentBefore = pool->lentSurfaceCount();

    QVariantMap context{{kVivuPatchCtxKey_RequestedTileRegion, QRectF(QPointF(), f.screen->tileSize())},
                        {kVivuPatchCtxKey_SurfaceCleanupStack, ZWVariant(outerList)}};
    auto node = std::dynamic_pointer_cast<QBTClipElementCompNode>(f.element->sourceNode());
    const QVariant tile = node->renderTileRegion(context.value(kVivuPatchCtxKey_RequestedTileRegion).toRectF(),
                                                 {TBNArrayListCreateWithObject(f.background)}, context);
    ASSERT_TRUE(tile.isValid());
    EXPECT_EQ(f.red->renders, 1);
    EXPECT_EQ(outerList->count(), 1);
    EXPECT_EQ(pool->lentSurfaceCount(), lentBefore + 1); // only the node's own tile is still out
    pool->returnSurfaceToPool(VivuSurfaceOfTileObject(tile));
    pool->returnSurfaceToPool(outerSurface);
}

// The top element lies wholly outside the canvas (a scrolling screen's element below the fold): what lies
// below it still shows, in the first render and in renders that remember their tiles; moving the element
// back in shows it again.
TEST(ElementCompositing, AnElementOutsideTheCanvasShowsWhatLiesBelow)
{
    for (const bool clipNodes : {true, false}) {
        SCOPED_TRACE(clipNodes ? "app element node" : "plain element node");
        LayeredScreen s(0, clipNodes);
        s.red->transform()->setCenterPoint(QPointF(300, 300));
        for (int pass = 0; pass < 2; ++pass) {
            const auto picture = s.render();
            ASSERT_TRUE(picture);
            EXPECT_EQ(pixelAt(*picture, 30, 30), kBackdrop);
            EXPECT_EQ(pixelAt(*picture, 100, 70), kBackdrop);
        }
        s.red->transform()->setCenterPoint(QPointF(30, 30));
        s.card->setLayerCompNeedsRender(); // as the document marks the stack after an edit
        const auto picture = s.render();
        ASSERT_TRUE(picture);
        EXPECT_EQ(pixelAt(*picture, 30, 30), kRed);
        EXPECT_EQ(pixelAt(*picture, 100, 70), kBackdrop);
    }
}
