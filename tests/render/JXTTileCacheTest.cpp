/*
 * Tests the tile cache's keying of regions and where its tiles go when they leave it. With a
 * source surface pool, replaced, purged or pool-switched surface tiles are returned to that pool,
 * and its lent count drops back to zero. With no pool, purged pixel buffers are kept for reuse up
 * to a limit. A surface returned without a pool is logged as leaking. The two helpers wrap fresh
 * tile objects in variants.
 */
#include "JXTTileCache.h"
#include "KMPixelBuffer.h"
#include "RenderTestDoubles.h"
#include "VivuRenderSupport.h"
#include "ZWCoder.h"
#include "ZWKMPixelBuffer.h"
#include "ZWKMSurface.h"
#include "ZWLog.h"
#include "ZWXSurfacePool.h"

#include <gtest/gtest.h>

namespace {

// Lends a 256 by 256 surface from the pool, so each call raises the pool's lent count until the
// cache hands the surface back.
QVariant pooledTile(const std::shared_ptr<ZWXSurfacePool>& pool)
{
    return ZWVariant(ZWKMSurface::createWithKMSurface(pool->surfaceWithSize(QSizeF(256, 256)), false));
}

QVariant pixelBufferTile()
{
    // A 2 by 2 RGBA buffer, the same size as the tiles of the 2 by 2 cache in the reuse test.
    return ZWVariant(ZWKMPixelBuffer::createWithKMPixelBuffer(
        KMPixelBufferCreate(nullptr, 2, 2, kKMPixelFormat_RGBA8, nullptr), false));
}

} // namespace

TEST(JXTTileCache, RegionsOfTileSizeAreKeyedByColumnAndRow)
{
    struct Case {
        QRectF region;
        QString key;
    };
    const QList<Case> cases = {
        {{512, 256, 256, 256}, "(2,1)"},
        {{-256, 0, 256, 256}, "(-1,0)"},
        {{0, 0, 100, 100}, "{{0, 0}, {100, 100}}"},
        // Tile-sized but off the grid, or nearly tile-sized: each rectangle keeps a key of its own.
        {{-100, 0, 256, 256}, "{{-100, 0}, {256, 256}}"},
        {{10, 0, 256, 256}, "{{10, 0}, {256, 256}}"},
        {{0, 0.5, 256, 256}, "{{0, 0.5}, {256, 256}}"},
        {{0, 0, 256.4, 255.6}, "{{0, 0}, {256.4, 255.6}}"},
    };
    // The fractional size truncates to 256 by 256 tiles. Only a region exactly one tile in size
    // whose origin lies on the grid gets a "(column,row)" key: x 512 / 256 gives column 2 and y
    // 256 / 256 gives row 1, so the key is "(2,1)", and x -256 gives column -1. Every other region
    // is keyed by its full rectangle string.
    JXTTileCache cache(QSizeF(256.9, 256.2));
    EXPECT_EQ(cache.tileWidth(), 256);
    EXPECT_EQ(cache.tileHeight(), 256);
    for (const Case& c : cases)
        EXPECT_EQ(cache.keyForRegion(c.region), c.key) << ZWStringFromRect(c.region).toStdString();
}

TEST(JXTTileCache, TilesGoBackToTheSourcePoolWhenReplacedPurgedOrMoved)
{
    const auto pool = std::make_shared<ZWXSurfacePool>();
    JXTTileCache cache(QSizeF(256, 256));
    cache.setSourceSurfacePool(pool);
    const QRectF region(0, 0, 256, 256);

    const QVariant first = pooledTile(pool);
    cache.setObject(first, region);
    EXPECT_EQ(ZWObjectFromVariant(cache.objectForRegion(region)), ZWObjectFromVariant(first));
    // The neighbouring tile (1,0) holds nothing yet, so the answer is an invalid variant.
    EXPECT_FALSE(cache.objectForRegion(QRectF(256, 0, 256, 256)).isValid());

    // Replacing the object at the same region returns the first surface to the pool, so only the
    // new one stays lent.
    cache.setObject(pooledTile(pool), region);
    EXPECT_EQ(pool->lentSurfaceCount(), 1u);
    // A null value still takes an entry, making two.
    cache.setObject(ZWNullValue(), QRectF(256, 0, 256, 256));
    EXPECT_EQ(cache.count(), 2);

    // Purging empties the cache and returns the one surface still lent.
    cache.purge();
    EXPECT_EQ(cache.count(), 0);
    EXPECT_EQ(pool->lentSurfaceCount(), 0u);

    // Changing the pool purges into the old one.
    cache.setObject(pooledTile(pool), region);
    // The tile is handed back to the old pool before the new pool takes its place, so the old
    // pool's count falls to zero.
    cache.setSourceSurfacePool(std::make_shared<ZWXSurfacePool>());
    EXPECT_EQ(cache.count(), 0);
    EXPECT_EQ(pool->lentSurfaceCount(), 0u);

    // Surfaces given as pointer values go back too.
    KMSurfaceRef raw = pool->surfaceWithSize(QSizeF(4, 4));
    JXTTileCache other(QSizeF(4, 4));
    other.setSourceSurfacePool(pool);
    // A raw surface reference wrapped as a pointer value is also recognised and returned on purge.
    other.setObject(VivuTileObjectWithSurfacePointer(raw), QRectF(0, 0, 4, 4));
    other.purge();
    EXPECT_EQ(pool->lentSurfaceCount(), 0u);
}

TEST(JXTTileCache, WithoutAPoolUpToEightPixelBuffersAreKeptForReuse)
{
    JXTTileCache cache(QSizeF(2, 2));
    QList<ZWObjectPtr> buffers;
    // Ten buffers at x = 0, 2, …, 18, one tile each, recorded in insertion order for the identity
    // check below.
    for (int i = 0; i < 10; ++i) {
        const QVariant tile = pixelBufferTile();
        buffers.append(ZWObjectFromVariant(tile));
        cache.setObject(tile, QRectF(i * 2, 0, 2, 2));
    }
    // A plain object is neither a surface nor a pixel buffer, so it is not pooled. Only 8 of the
    // 10 buffers are kept.
    cache.setObject(ZWVariant(std::make_shared<ZWObject>()), QRectF(100, 0, 2, 2));
    cache.purge();
    EXPECT_EQ(cache.pooledBufferCount(), 8);
    // Oldest first: the cache's order is that of its keys.
    const QVariant reused = cache.unusedBufferFromPool();
    EXPECT_TRUE(VivuTileObjectAnswersPixelBuffer(reused));
    // The reused buffer is the very first one created, at column 0, and taking it leaves 7.
    EXPECT_EQ(ZWObjectFromVariant(reused), buffers.at(0));
    EXPECT_EQ(cache.pooledBufferCount(), 7);

    // Setting a pool drops the kept pixel buffers, so nothing more can be reused.
    cache.setSourceSurfacePool(std::make_shared<ZWXSurfacePool>());
    EXPECT_FALSE(cache.unusedBufferFromPool().isValid());
}

TEST(JXTTileCache, ASurfaceWithoutAPoolIsReportedAsLeaking)
{
    const auto pool = std::make_shared<ZWXSurfacePool>();
    JXTTileCache cache(QSizeF(256, 256));
    cache.setName(QStringLiteral("orphan"));
    ZWLogCapture log;
    // The cache has no pool, so the surface tile is logged as leaking. The null value logs
    // nothing, which is why exactly one line is expected.
    cache._returnObjectToSurfacePool(pooledTile(pool));
    cache._returnObjectToSurfacePool(ZWNullValue());
    EXPECT_EQ(log.count(QStringLiteral("-- will leak!!")), 1);
    // The description ends with the cache's name and "(no pool)" when no pool is set.
    EXPECT_TRUE(cache.description().contains(QStringLiteral("-- orphan; surfacePool: (no pool)>")));
}
