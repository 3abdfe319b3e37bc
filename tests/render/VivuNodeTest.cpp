/*
 * Tests how the tiled patch evaluates a render node: region checks, tile caching, pooled tile
 * surfaces and their return, the surface memory limit and its clean-up, and script parameters.
 * NodeFixture puts one StubNode into a 9000 × 600 tiled patch and evaluates it for a requested
 * region, optionally with a surface clean-up list. It keeps the first tile of the result and the
 * result's count. StubNode's counters show how often the patch actually called the node, and the
 * pool's counts show where surfaces went.
 */
#include "KMPlatform.h"
#include "PlinthMemoryCoder.h"
#include "RenderTestDoubles.h"
#include "VivuRenderSettings.h"
#include "VivuScriptParameter.h"
#include "VivuTiledPatch.h"
#include "ZWCoder.h"
#include "ZWLog.h"
#include "ZWMutableArray.h"
#include "ZWXSurfacePool.h"

#include <QFile>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

struct NodeFixture {
    std::shared_ptr<VivuTiledPatch> patch = std::make_shared<VivuTiledPatch>();
    std::shared_ptr<StubNode> node = ZWStreamNode::create<StubNode>(QStringLiteral("stub"));

    NodeFixture()
    {
        patch->setCanvasSize(QSizeF(9000, 600)); // 256 × 256 tiles
        patch->addNode(node);
    }

    QVariant evaluate(const QRectF& region, const std::shared_ptr<ZWMutableArray>& cleanup = nullptr)
    {
        // Without the region key, evaluation renders nothing and returns an empty list (see the
        // first test).
        QVariantMap context{{kVivuPatchCtxKey_RequestedTileRegion, region}};
        if (cleanup)
            context.insert(kVivuPatchCtxKey_SurfaceCleanupStack, ZWVariant(cleanup));
        TBNArrayListRef result = patch->evaluateNode(node, 0, context);
        const QVariant tile = TBNArrayListFirstObject(result);
        // lastCount keeps the list length, so tests can check that one entry was produced even
        // when that entry is null.
        lastCount = TBNArrayListGetCount(result);
        return tile;
    }

    qint64 lastCount = 0;
};

} // namespace

TEST(VivuNode, AContextWithoutATileRegionGivesTheEmptyList)
{
    NodeFixture f;
    ZWLogCapture log;
    QVariantMap context;
    EXPECT_EQ(TBNArrayListGetCount(f.patch->evaluateNode(f.node, 0, context)), 0);
    EXPECT_EQ(f.node->renders, 0);
    EXPECT_TRUE(log.contains(QStringLiteral("** node 'stub': unable to render, no region specified in eval context")));
}

TEST(VivuNode, TilesOutsideTheRegionOfDefinitionAreEmpty)
{
    struct Case {
        QRectF rod;
        QRectF tile;
        bool renders;
    };
    // A node renders only when its region meets the tile. A negative width counts as unbounded,
    // while a default rectangle covers nothing; each case still yields one list entry.
    const QList<Case> cases = {
        {{0, 0, 100, 100}, {200, 0, 256, 256}, false},
        {{0, 0, 100, 100}, {0, 0, 256, 256}, true},
        {{0, 0, 256, 256}, {256, 0, 256, 256}, false}, // touching is not meeting
        {{0, 0, -1, 10}, {5120, 256, 256, 256}, true},  // unbounded
        {{}, {0, 0, 256, 256}, false},                  // the base covers nothing
    };
    for (const Case& c : cases) {
        // A fresh fixture per case keeps the render count at zero to start.
        NodeFixture f;
        f.node->rod = c.rod;
        const QVariant tile = f.evaluate(c.tile);
        EXPECT_EQ(f.node->renders, c.renders ? 1 : 0) << ZWStringFromRect(c.rod).toStdString();
        EXPECT_EQ(ZWIsNullValue(tile), !c.renders);
        EXPECT_EQ(f.lastCount, 1);
    }
}

TEST(VivuNode, CachedTilesAreAnsweredUntilTheNodeNeedsRender)
{
    NodeFixture f;
    // With 256-pixel tiles, (512, 256) is column 2, row 1, which the cache names "(2,1)".
    const QRectF region(512, 256, 256, 256);
    const QVariant first = f.evaluate(region);
    const QVariant again = f.evaluate(region);
    EXPECT_EQ(f.node->renders, 1);
    EXPECT_EQ(ZWObjectFromVariant(again), ZWObjectFromVariant(first));
    ASSERT_TRUE(f.node->tileCache());
    EXPECT_EQ(f.node->tileCache()->cachedRegions(), QStringList({"(2,1)"}));
    EXPECT_EQ(f.node->tileCache()->name(), QStringLiteral("stub"));

    // Marking the node makes the next evaluation render again and return a new object.
    f.node->setNeedsRender();
    EXPECT_NE(ZWObjectFromVariant(f.evaluate(region)), ZWObjectFromVariant(first));
    EXPECT_EQ(f.node->renders, 2);

    // Dropping the caches removes the cache object itself; the next evaluation renders again.
    f.node->invalidateCaches();
    EXPECT_EQ(f.node->tileCache(), nullptr);
    f.evaluate(region);
    EXPECT_EQ(f.node->renders, 3);

    // Without a tiled owner there is no cache: every evaluation renders, with a log line.
    auto loose = ZWStreamNode::create<StubNode>(QStringLiteral("loose"));
    // A plain patch is not tiled, so the node gets no cache.
    auto plain = std::make_shared<VivuPatch>();
    plain->addNode(loose);
    ZWLogCapture log;
    QVariantMap context{{kVivuPatchCtxKey_RequestedTileRegion, region}};
    plain->evaluateNode(loose, 0, context);
    plain->evaluateNode(loose, 0, context);
    EXPECT_EQ(loose->renders, 2);
    EXPECT_TRUE(log.contains(QStringLiteral("can't create tileCache, owner not set")));
}

TEST(VivuNode, PooledTilesOfANodeThatDoesNotCacheAlwaysGoBackToThePool)
{
    NodeFixture f;
    f.node->caches = false;
    f.node->pooled = true;
    const auto pool = f.patch->surfacePool();
    const QRectF region(0, 0, 256, 256);

    // With a clean-up list the tile goes there and the caller gives it back.
    auto cleanup = ZWMutableArray::create();
    f.evaluate(region, cleanup);
    EXPECT_EQ(cleanup->count(), 1);
    // One surface is out on loan, held by the clean-up list.
    EXPECT_EQ(pool->lentSurfaceCount(), 1u);
    EXPECT_EQ(f.node->tileCache(), nullptr);

    // Without one the node logs once per evaluation and the patch gives the tile back after the render.
    ZWLogCapture log;
    f.evaluate(region);
    f.evaluate(QRectF(256, 0, 256, 256));
    EXPECT_EQ(log.count(QStringLiteral("but no cleanup stack available for surfaces, so will cache")), 2);
    EXPECT_EQ(f.patch->_pendingTileSurfaceCount(), 2);
    // Three surfaces are lent: one from the first evaluation, still in the clean-up list, and two
    // waiting with the patch.
    EXPECT_EQ(pool->lentSurfaceCount(), 3u);
    f.patch->cleanupAfterEvalRender();
    EXPECT_EQ(f.patch->_pendingTileSurfaceCount(), 0);
    // Clean-up returns the two waiting surfaces; the one in the clean-up list stays lent.
    EXPECT_EQ(pool->lentSurfaceCount(), 1u);
}

TEST(VivuNode, SavedTileCachesComeBack)
{
    NodeFixture f;
    ZWLogCapture log;
    f.node->restoreTileCache();
    // Restoring with nothing saved logs.
    EXPECT_TRUE(log.contains(QStringLiteral("no stack")));

    f.node->saveTileCache(); // "no cache" is saved too
    f.evaluate(QRectF(0, 0, 256, 256));
    const JXTTileCachePtr first = f.node->tileCache();
    ASSERT_TRUE(first);
    f.node->saveTileCache();
    f.node->invalidateCaches();
    f.evaluate(QRectF(0, 0, 256, 256));
    EXPECT_NE(f.node->tileCache(), first);

    // Saves form a stack: the first restore gives back the later save (the first cache), and the
    // second gives back the earlier save (no cache).
    f.node->restoreTileCache();
    EXPECT_EQ(f.node->tileCache(), first);
    f.node->restoreTileCache();
    EXPECT_EQ(f.node->tileCache(), nullptr);
}

TEST(VivuNode, MemoryLimitsFollowTheGPUMemorySize)
{
    struct Case {
        double vram;
        double limit;
    };
    // 2048 gives 90%, 1000 and 800 give 85%, 500 gives 80%, and an unknown size (0 or negative)
    // gives 204.8 MB.
    const QList<Case> cases = {{0, 204.8}, {-3, 204.8}, {2048, 1843.2}, {800, 680}, {500, 400}, {1000, 850}};
    for (const Case& c : cases)
        EXPECT_NEAR(VivuRenderSettings::create(c.vram)->surfaceMemoryLimitInMB(), c.limit, 1e-9) << c.vram;
    // 256 × 256 is 65536 pixels; 0.25 MB is 262144 bytes, which is 4 bytes per pixel.
    EXPECT_EQ(VivuRenderSettings::tileSurfaceCostInMB(QSizeF(256, 256)), 0.25);
}

// The renderer's graphics memory is host memory: a quarter of the machine's (read here from
// /proc/meminfo), within 512 MB … 8 GB. Start-up hands it to every patch made afterwards.
TEST(VivuNode, TheBudgetFollowsTheMachinesMemoryFromStartUpOn)
{
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    ASSERT_TRUE(meminfo.open(QIODevice::ReadOnly));
    const QByteArray total = meminfo.readLine(); // "MemTotal:  24730008 kB"
    ASSERT_TRUE(total.startsWith("MemTotal:"));
    // Takes the figure after "MemTotal:" in kB and turns it into MB: 24730008 kB is about 24150
    // MB, and a quarter, about 6038 MB, lies within the 512–8192 clamp.
    const double physicalMB = total.mid(9).trimmed().split(' ').first().toDouble() / 1024.0;
    const double expectedMB = std::clamp(physicalMB / 4, 512.0, 8192.0);
    // Allows a 1% tolerance.
    EXPECT_NEAR(double(KMPlatformDefaultGraphicsMemoryBytes()) / 1048576.0, expectedMB, expectedMB * 0.01);
    EXPECT_EQ(KMPlatformSettings().graphicsMemoryBytes, KMPlatformDefaultGraphicsMemoryBytes());

    KMPlatformSettings pinned;
    pinned.graphicsMemoryBytes = uint64_t(800) * 1048576;
    // The renderer reports 800 MB while this override lives.
    KMPlatformSettingsOverride renderer(pinned);
    EXPECT_NEAR(VivuTiledPatch().renderSettings()->surfaceMemoryLimitInMB(), 204.8, 1e-9); // not started up
    EXPECT_EQ(VivuRenderSettings::takeVRAMSizeFromRenderer(), 800);
    // After start-up, new patches get the 800 MB limit from the table above: 680 MB.
    EXPECT_NEAR(VivuTiledPatch().renderSettings()->surfaceMemoryLimitInMB(), 680, 1e-9);
    EXPECT_NEAR(VivuRenderSettings::create(2048)->surfaceMemoryLimitInMB(), 1843.2, 1e-9); // pinned still wins
    // Sets the default back to 0, so patches made later get the 204.8 MB limit again.
    VivuRenderSettings::setDefaultVRAMSizeInMB(0);
}

TEST(VivuNode, CleanupStartsAboveTheLimitAndStopsOnceTenPercentBelowIt)
{
    // 256 × 256 tiles and no GPU memory size: the limit is 204.8 MB, so 819 pooled tiles are within it
    // and 820 are not; the clean-up asks the inputs in order until 737 or fewer are left (184.32 MB).
    struct Case {
        int pooled;
        int asked;
    };
    for (const Case& c : {Case{819, 0}, Case{820, 9}}) {
        NodeFixture f;
        f.node->caches = false;
        f.node->pooled = true;
        const auto pool = f.patch->surfacePool();
        // Surfaces of any size count as tiles; 1 × 1 ones keep the test small.
        std::vector<KMSurfaceRef> heldByTest;
        QList<TBNInputPtr> inputs;
        QList<std::shared_ptr<StubNode>> sources;
        // Twelve sources each borrow ten 1 × 1 surfaces from the pool.
        for (int i = 0; i < 12; ++i) {
            auto source = ZWStreamNode::create<StubNode>(QStringLiteral("source %1").arg(i));
            auto borrowed = std::make_shared<std::vector<KMSurfaceRef>>();
            for (int k = 0; k < 10; ++k)
                borrowed->push_back(pool->surfaceWithSize(QSizeF(1, 1)));
            // Asked to, a source lets go of its ten surfaces.
            source->onRelease = [pool, borrowed] {
                for (KMSurfaceRef surface : *borrowed)
                    pool->returnSurfaceToPool(surface);
                borrowed->clear();
                // Purging after each return lowers the pool's surface count, which the clean-up
                // checks against its target.
                pool->purgeUnused();
            };
            f.patch->addNode(source);
            inputs.append(TBNInput::create(QStringLiteral("in %1").arg(i)));
            inputs.last()->connectToOutput(source->primeOutput());
            sources.append(source);
        }
        f.node->_setInputs(inputs);
        while (pool->surfaceCount() < size_t(c.pooled - 1)) // the rendered tile makes the last one
            heldByTest.push_back(pool->surfaceWithSize(QSizeF(1, 1)));

        ZWLogCapture log;
        f.evaluate(QRectF(0, 0, 256, 256), ZWMutableArray::create());

        // For 820, each source asked frees ten surfaces: 820 − 80 = 740 is still above 737, while
        // 820 − 90 = 730 is not, so nine sources are asked in order.
        int asked = 0;
        for (const auto& source : sources)
            asked += source->releaseRequests;
        EXPECT_EQ(asked, c.asked) << c.pooled << " pooled";
        EXPECT_EQ(sources.first()->releaseRequests, c.asked > 0 ? 1 : 0);
        EXPECT_EQ(sources.last()->releaseRequests, 0);
        // A clean-up ends by purging the pool.
        EXPECT_EQ(pool->surfaceCount() == 0, c.asked > 0);
        EXPECT_EQ(log.contains(QStringLiteral("finished, did clean")), c.asked > 0);
    }
}

TEST(VivuNode, ScriptParametersAreSharedCopiedAndArchived)
{
    // Registers StubNode, so archives of it can be unarchived below.
    registerRenderTestTypes();
    auto parameter = std::make_shared<VivuScriptParameter>();
    parameter->setName(QStringLiteral("speed"));
    parameter->setDoubleValue(2.5);
    auto node = ZWStreamNode::create<StubNode>(QStringLiteral("scripted"));
    node->setTag(77);
    node->setScriptParameters({parameter});
    node->_setComputedValueForScriptParameterNamed(3.0, QStringLiteral("speed"));
    // A computed value is looked up by parameter name; an empty name finds nothing.
    EXPECT_EQ(node->computedValueForScriptParameterNamed(QStringLiteral("speed")).toDouble(), 3.0);
    EXPECT_FALSE(node->computedValueForScriptParameterNamed(QString()).isValid());

    auto copy = std::dynamic_pointer_cast<StubNode>(node->copyObject());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->tag(), 77);
    ASSERT_EQ(copy->scriptParameters().size(), 1);
    // The copy shares the same parameter object rather than a duplicate.
    EXPECT_EQ(copy->scriptParameters().first(), parameter);

    node->setScriptParameters({parameter});
    // Setting the parameters again drops the computed values.
    EXPECT_FALSE(node->computedValueForScriptParameterNamed(QStringLiteral("speed")).isValid());

    const QVariantMap encoded = PlinthMemoryCoder::archive(node);
    EXPECT_TRUE(encoded.contains(QStringLiteral("Vivu::scriptParams")));
    auto decoded = std::dynamic_pointer_cast<StubNode>(PlinthMemoryCoder::unarchive(encoded));
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->scriptParameters().size(), 1);
    EXPECT_EQ(decoded->scriptParameters().first()->doubleValue(), 2.5);
    // A node without parameters writes no parameter key.
    EXPECT_FALSE(PlinthMemoryCoder::archive(ZWStreamNode::create<StubNode>()).contains(QStringLiteral("Vivu::scriptParams")));

    EXPECT_EQ(node->packageIdentifier(), QStringLiteral("com.tavrin.inronode.StubNode"));
    EXPECT_TRUE(node->description().endsWith(QStringLiteral(", tag 77 -- 'scripted'>")));
}
