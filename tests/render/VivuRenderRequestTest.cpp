/*
 * Tests VivuPerformRenderRequest and VivuRenderPatchRegionToPixelBuffer on a patch with one layer.
 * Every requested tile is evaluated and handed to receiveTile while the screen lock is held, and
 * every surface lent from the patch's pool is returned. A busy lock, refused surface access or a
 * missing patch each skip the render with their own outcome. The fixture's stub node keeps no tile
 * cache and draws on pooled surfaces, so a lent-surface count of zero after a render shows that
 * the render path gave every surface back.
 */
#include "KMPixelBuffer.h"
#include "KMPlatform.h"
#include "RenderTestDoubles.h"
#include "RenderTestSupport.h"
#include "VivuRenderRequest.h"
#include "VivuRenderSupport.h"
#include "ZWKMPixelBuffer.h"
#include "ZWLog.h"
#include "ZWMutableArray.h"
#include "ZWXSurfacePool.h"

#include <gtest/gtest.h>

namespace {

// A screen whose single layer's output is a pooled node that keeps no tiles and is published
// directly (the layer has no comp node).
struct RenderFixture {
    std::shared_ptr<VivuTiledPatch> patch = std::make_shared<VivuTiledPatch>();
    std::shared_ptr<StubNode> node = ZWStreamNode::create<StubNode>(QStringLiteral("painter"));
    TestScreen screen;

    RenderFixture()
    {
        // Without a tile cache, no tile keeps its surface, so any surface still lent after a
        // render was kept by the render path itself.
        node->caches = false;
        node->pooled = true;
        patch->addLayer(makeLayerWithSource<CountingLayer>(QStringLiteral("paint"), node));
        screen.patch = patch;
    }
};

} // namespace

TEST(VivuRenderRequest, EveryTileIsEvaluatedAndEveryPooledSurfaceGoesBack)
{
    RenderFixture f;
    // A width above 8000 gives 256 × 256 tiles. A 600 × 300 request then covers the columns
    // starting at 0, 256 and 512 and the rows starting at 0 and 256.
    f.patch->setCanvasSize(QSizeF(8200, 300));
    const auto background = ZWKMPixelBuffer::createWithKMPixelBuffer(
        KMPixelBufferCreate(nullptr, 4, 4, kKMPixelFormat_RGBA8, nullptr), false);

    VivuRenderRequest request;
    request.patch = f.patch.get();
    request.screenLock = &f.screen;
    request.backgroundImage = ZWVariant(background);
    request.tileRegions = VivuTileRegionsCoveringRegion(QRectF(0, 0, 600, 300), f.patch->tileSize());
    // Extra context entries are passed through into the context the node renders with, as the
    // check on lastContext shows.
    request.extraContext.insert(kVivuPatchCtxKey_IsBelowFold, true);
    QList<QRectF> received;
    int textured = 0;
    request.receiveTile = [&](const QRectF& region, const QVariant& tile) {
        // Tiles are delivered only while the screen is locked.
        EXPECT_TRUE(f.screen.locked);
        received.append(region);
        textured += VivuTextureOfTileObject(tile) ? 1 : 0;
    };

    ASSERT_EQ(VivuPerformRenderRequest(request), VivuRenderOutcome::Rendered);
    EXPECT_EQ(received.size(), 6); // three columns, two rows of 256 × 256
    EXPECT_EQ(textured, 6);
    // The node rendered exactly the regions that were received, in the same order.
    EXPECT_EQ(f.node->renderedRegions, received);
    EXPECT_EQ(f.node->lastContext.value(kVivuPatchCtxKey_IsBelowFold).toBool(), true);
    // The cleanup stack reaches the node inside its context as a mutable array.
    EXPECT_TRUE(ZWObjectFromVariant<ZWMutableArray>(f.node->lastContext.value(kVivuPatchCtxKey_SurfaceCleanupStack)));
    EXPECT_EQ(f.patch->surfacePool()->lentSurfaceCount(), 0u);
    // The screen is unlocked once for the whole request, not once per tile.
    EXPECT_EQ(f.screen.unlocks, 1);
    EXPECT_FALSE(f.screen.locked);
}

TEST(VivuRenderRequest, WithoutACleanupListThePatchStillGetsItsSurfacesBack)
{
    RenderFixture f;
    VivuRenderRequest request;
    request.patch = f.patch.get();
    // With passCleanupList false, the node's context has no cleanup stack. That is logged, and the
    // surface still goes back to the pool.
    request.passCleanupList = false;
    request.tileRegions = {QRectF(QPointF(), f.patch->tileSize())};
    ZWLogCapture log;
    ASSERT_EQ(VivuPerformRenderRequest(request), VivuRenderOutcome::Rendered);
    EXPECT_EQ(f.node->renders, 1);
    EXPECT_TRUE(log.contains(QStringLiteral("no cleanup stack available")));
    EXPECT_EQ(f.patch->surfacePool()->lentSurfaceCount(), 0u);
}

TEST(VivuRenderRequest, ABusyScreenOrARefusedSurfaceAccessSkipsTheRender)
{
    RenderFixture f;
    VivuRenderRequest request;
    request.patch = f.patch.get();
    request.screenLock = &f.screen;
    request.tileRegions = {QRectF(QPointF(), f.patch->tileSize())};

    f.screen.busy = true;
    // A busy lock skips the render before any lock is taken, so no unlock follows.
    EXPECT_EQ(VivuPerformRenderRequest(request), VivuRenderOutcome::SkippedLockBusy);
    EXPECT_EQ(f.screen.unlocks, 0);

    f.screen.busy = false;
    KMPlatformSettings settings = KMPlatformGetSettings();
    settings.refuseSurfaceAccess = true;
    {
        // The override lasts only for this block, so surface access is refused only for the render
        // inside it.
        KMPlatformSettingsOverride refuse(settings);
        ZWLogCapture log;
        EXPECT_EQ(VivuPerformRenderRequest(request), VivuRenderOutcome::SkippedNoSurfaceAccess);
        EXPECT_TRUE(log.contains(QStringLiteral("unable to lock km context for render")));
    }
    // The refused render took the screen lock and released it once, but the node never rendered.
    EXPECT_EQ(f.screen.unlocks, 1);
    EXPECT_EQ(f.node->renders, 0);

    request.patch = nullptr;
    EXPECT_EQ(VivuPerformRenderRequest(request), VivuRenderOutcome::NoPatch);
}

TEST(VivuRenderRequest, ARegionIsAssembledFromTheTilesThatCoverIt)
{
    RenderFixture f;
    // A width above 8000 again gives 256 × 256 tiles.
    f.patch->setCanvasSize(QSizeF(9000, 600));
    f.node->colour = 0xff336699;
    // The right half of the first tile and the left of the second: 100 × 20 pixels.
    f.node->rod = QRectF(0, 0, 256, 600);
    ZWError error;
    // The region from x 200 to 300 straddles the first tile (200 to 256, 56 pixels) and the second
    // (256 to 300, 44 pixels).
    const auto buffer = VivuRenderPatchRegionToPixelBuffer(*f.patch, QRectF(200, 10, 100, 20), QVariant(), &f.screen, &error);
    ASSERT_TRUE(buffer) << error.description.toStdString();
    EXPECT_EQ(buffer->size(), QSizeF(100, 20));
    EXPECT_EQ(pixelAt(*buffer, 0, 0), 0xff336699u);
    // Buffer x 55 is canvas x 255, the last column of the first tile.
    EXPECT_EQ(pixelAt(*buffer, 55, 19), 0xff336699u);
    EXPECT_EQ(pixelAt(*buffer, 56, 0), 0u); // x 256 lies outside the node's region: an empty tile
    EXPECT_EQ(f.patch->surfacePool()->lentSurfaceCount(), 0u);

    // A region 0.5 pixels wide gives no buffer and sets an error in the Vivu domain.
    EXPECT_EQ(VivuRenderPatchRegionToPixelBuffer(*f.patch, QRectF(0, 0, 0.5, 10), QVariant(), nullptr, &error), nullptr);
    EXPECT_EQ(error.domain, kVivuErrorDomain);
    f.screen.busy = true;
    EXPECT_EQ(VivuRenderPatchRegionToPixelBuffer(*f.patch, QRectF(0, 0, 10, 10), QVariant(), &f.screen, &error), nullptr);

    // A tile whose pixels cannot be read gives no picture rather than a buffer with a hole in it.
    f.screen.busy = false;
    f.node->pooled = false; // its tiles are objects without pixels
    EXPECT_EQ(VivuRenderPatchRegionToPixelBuffer(*f.patch, QRectF(200, 10, 100, 20), QVariant(), &f.screen, &error),
              nullptr);
    EXPECT_EQ(error.code, 4);
}

TEST(VivuRenderRequest, ThePreviewRendererEvaluatesTheTopmostVisibleLayer)
{
    RenderFixture f;
    auto hidden = makeLayerWithSource<CountingLayer>(QStringLiteral("hidden"), ZWStreamNode::create<StubNode>());
    hidden->setHidden(true);
    f.patch->addLayer(hidden);
    // addLayer put the hidden layer on top. Being hidden, it is skipped, so the fixture's node
    // output is chosen.
    EXPECT_EQ(VivuTopmostRenderVisibleOutput(*f.patch), f.node->primeOutput());
    // A patch with no layers has no output to preview.
    EXPECT_EQ(VivuTopmostRenderVisibleOutput(VivuPatch()), nullptr);
}
