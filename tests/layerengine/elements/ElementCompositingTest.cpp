#include "ElementTestSupport.h"
#include "QBTClipElementCompNode.h"
#include "TBNArrayList.h"
#include "VivuPatch.h"
#include "ZWLog.h"
#include "ZWMutableArray.h"
#include "VivuRenderSupport.h"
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

} // namespace

TEST(ElementCompositing, NestedElementComposesInOnePass)
{
    ScreenFixture f;
    auto inner = makeAppElement(QStringLiteral("inner"));
    f.element->subpatch()->addLayer(inner);
    inner->subpatch()->addLayer(makePaintLayer(QStringLiteral("green"), QRectF(5, 5, 10, 10), kGreen));
    inner->subpatch()->addLayer(makePaintLayer(QStringLiteral("white"), QRectF(30, 20, 5, 5), 0xffffffff));

    const QImage image = f.render();
    EXPECT_EQ(at(image, 2, 2), kRed);         // the outer element's own layer
    EXPECT_EQ(at(image, 7, 7), kGreen);       // the inner element over it
    EXPECT_EQ(at(image, 12, 12), kGreen);
    EXPECT_EQ(at(image, 32, 22), 0xffffffffu); // the inner element's top layer
    EXPECT_EQ(at(image, 20, 2), kBlue);       // the background through both
    f.screen->invalidateCaches();
    EXPECT_EQ(f.screen->surfacePool()->lentSurfaceCount(), 0u);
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
    ScreenFixture f;
    auto filter = ZWStreamNode::create<GreenWhereOpaqueFilter>(QStringLiteral("_shadow"));
    auto subpatch = std::dynamic_pointer_cast<VivuTiledPatch>(f.element->subpatch());
    subpatch->addNode(filter);
    subpatch->setOutputFilterNodes({filter});

    const QImage image = f.render();
    // The sub-patch saw a transparent background: only the red square is opaque for the filter, and its
    // half-transparent green goes over the blue background.
    EXPECT_EQ(at(image, 5, 5), 0xff00807fu);
    EXPECT_EQ(at(image, 30, 20), kBlue);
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
