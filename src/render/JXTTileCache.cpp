/*
 * Stores rendered tiles in a map keyed by region text and decides what happens to a tile's surface
 * when it leaves. Replacing a key, purging, changing the source pool and destruction all route the
 * outgoing tiles through _returnObjectToSurfacePool when a pool is set. Without a pool, purge
 * keeps up to kMaxPixbufsToPool pixel buffer tiles, and unusedBufferFromPool hands them out oldest
 * first. take… calls remove a tile without returning anything to a pool.
 */
#include "JXTTileCache.h"

#include "VivuRenderSupport.h"
#include "ZWCoder.h"
#include "ZWLog.h"
#include "ZWStringFormat.h"
#include "ZWXSurfacePool.h"

#include <QtMath>

#include <cmath>

ZW_DEFINE_CLASS(JXTTileCache, ZWObject)

JXTTileCache::JXTTileCache(const QSizeF& tileSize)
    : m_tileW(static_cast<qint64>(tileSize.width())), m_tileH(static_cast<qint64>(tileSize.height()))
{
    // Room for the reuse list, which purge caps at kMaxPixbufsToPool.
    m_pixbufPool.reserve(16);
}

JXTTileCache::~JXTTileCache()
{
    // Destruction purges, so surfaces of remaining tiles go back to the source pool.
    purge();
}

QString JXTTileCache::description() const
{
    return ZWFormat(QStringLiteral("<%@: %p -- %@; surfacePool: %@>"), className(), static_cast<const void*>(this),
                    m_name.isNull() ? QStringLiteral("(no name)") : m_name,
                    m_surfacePool ? ZWFormat(QStringLiteral("%p"), static_cast<const void*>(m_surfacePool.get()))
                                  : QStringLiteral("(no pool)"));
}

QString JXTTileCache::keyForRegion(const QRectF& region) const
{
    // Only a region on the tile grid is named by its column and row: any other region, however close,
    // shows other pixels and must not share that key.
    if (m_tileW > 0 && m_tileH > 0 && region.width() == double(m_tileW) && region.height() == double(m_tileH)) {
        // With 256 × 256 tiles, region (512, 300, 256, 256) gives column 2 and row floor(300 /
        // 256) = 1, but 1 × 256 ≠ 300, so it falls through to the rectangle text.
        const double column = std::floor(region.x() / double(m_tileW));
        const double row = std::floor(region.y() / double(m_tileH));
        // The 1e15 bound keeps column and row well inside the range where the conversion to qint64
        // is exact.
        if (column * double(m_tileW) == region.x() && row * double(m_tileH) == region.y()
            && std::abs(column) < 1e15 && std::abs(row) < 1e15)
            return ZWFormat(QStringLiteral("(%ld,%ld)"), qint64(column), qint64(row));
    }
    return ZWStringFromRect(region);
}

QVariant JXTTileCache::objectForRegion(const QRectF& region) const
{
    return objectForKey(keyForRegion(region));
}

QVariant JXTTileCache::objectForKey(const QString& key) const
{
    return m_cache.value(key);
}

void JXTTileCache::setObject(const QVariant& object, const QRectF& region)
{
    setObjectForKey(object, keyForRegion(region));
}

void JXTTileCache::setObjectForKey(const QVariant& object, const QString& key)
{
    // Only with a source pool is the replaced tile's surface given back; without one, the old tile
    // is simply overwritten.
    if (m_surfacePool) {
        const auto it = m_cache.constFind(key);
        if (it != m_cache.constEnd())
            _returnObjectToSurfacePool(it.value());
    }
    m_cache.insert(key, object);
}

QVariant JXTTileCache::takeObjectForRegion(const QRectF& region)
{
    return takeObjectForKey(keyForRegion(region));
}

QVariant JXTTileCache::takeObjectForKey(const QString& key)
{
    return m_cache.take(key);
}

void JXTTileCache::purge()
{
    if (m_cache.isEmpty())
        return;
    // Take the tiles out first: giving one back may end up here again (a wrapper that is released).
    const QMap<QString, QVariant> tiles = std::exchange(m_cache, {});
    for (const QVariant& tile : tiles) {
        if (m_surfacePool) {
            _returnObjectToSurfacePool(tile);
        } else if (m_pixbufPool.size() < kMaxPixbufsToPool && VivuTileObjectAnswersPixelBuffer(tile)) {
            m_pixbufPool.append(tile);
        }
    }
}

QVariant JXTTileCache::unusedBufferFromPool()
{
    // With a source pool the reuse list is never consulted.
    if (m_surfacePool || m_pixbufPool.isEmpty())
        return QVariant();
    // Buffers are appended in purge and taken from the front, so the oldest kept buffer comes out
    // first.
    return m_pixbufPool.takeFirst();
}

void JXTTileCache::setSourceSurfacePool(const std::shared_ptr<ZWXSurfacePool>& pool)
{
    if (pool == m_surfacePool)
        return;
    // Purging before the swap sends the current tiles to the old pool, the one their surfaces came
    // from.
    purge();
    m_surfacePool = pool;
}

void JXTTileCache::_returnObjectToSurfacePool(const QVariant& object)
{
    // Null markers (empty tiles) and tiles without a surface have nothing to give back.
    if (ZWIsNullValue(object))
        return;
    KMSurfaceRef surface = VivuSurfaceOfTileObject(object);
    if (!surface)
        return;
    if (!m_surfacePool) {
        ZWLog(QStringLiteral("*** %s: no pool for obj %@ (cache %@) -- will leak!!"), ZW_METHOD_NAME, object, this);
        return;
    }
    m_surfacePool->returnSurfaceToPool(surface);
}
