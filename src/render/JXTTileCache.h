#pragma once

#include "ZWObject.h"

#include <QList>
#include <QMap>
#include <QRectF>
#include <QSizeF>
#include <QStringList>
#include <QVariant>
#include <memory>

class ZWXSurfacePool;

// The tiles one render node has rendered, keyed by tile region, with the pool their surfaces came from.
//
// Keys: a region on the tile grid (its size exactly the tile size, its origin an exact multiple of it)
// is keyed "(column,row)" (so (−256, 0, 256, 256) with 256 × 256 tiles is "(-1,0)"). Any other region
// is keyed by its exact rectangle text ("{{x, y}, {w, h}}"): callers such as the transform node ask for
// source rectangles of tile size anywhere, and two different rectangles must never share a tile.
//
// The cache evicts nothing by itself: a tile leaves it when another is stored under its key, on purge,
// on a change of the source pool and when the cache goes away (which purges). With a source pool, the
// tiles it lets go of are given back to that pool; without one, up to eight pixel buffers are kept for
// reuse (unusedBufferFromPool).
//
// Tiles are QVariants: an object (ZWObjectPtr) such as a ZWKMSurface, the null marker for an empty
// tile, or a surface handle as a pointer value (void*).
class JXTTileCache : public ZWObject {
    ZW_OBJECT(JXTTileCache, ZWObject)
public:
    static constexpr qint64 kMaxPixbufsToPool = 8;

    // initWithTileSize: — each side truncated to whole pixels.
    explicit JXTTileCache(const QSizeF& tileSize);
    ~JXTTileCache() override;
    JXTTileCache(const JXTTileCache&) = delete;
    JXTTileCache& operator=(const JXTTileCache&) = delete;

    qint64 tileWidth() const { return m_tileW; }
    qint64 tileHeight() const { return m_tileH; }

    QString name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }
    // "<JXTTileCache: %p -- name; surfacePool: %p>" with "(no name)" / "(no pool)".
    QString description() const override;

    QString keyForRegion(const QRectF& region) const;
    QStringList cachedRegions() const { return m_cache.keys(); }
    qint64 count() const { return m_cache.size(); }
    // The tile stored under the region's key; an invalid QVariant when there is none.
    QVariant objectForRegion(const QRectF& region) const;
    // setObject:forRegion: — a tile already stored under the key goes back to the source pool first.
    void setObject(const QVariant& object, const QRectF& region);
    void purge();
    // Takes the region's tile out of the cache without giving its surface back (the caller keeps it);
    // an invalid QVariant when there is none.
    QVariant takeObjectForRegion(const QRectF& region);
    // The same by key (keyForRegion), for callers that look a region up more than once.
    QVariant objectForKey(const QString& key) const;
    void setObjectForKey(const QVariant& object, const QString& key);
    QVariant takeObjectForKey(const QString& key);
    // The oldest buffer kept for reuse, taken out of the list; none with a source pool or an empty list.
    QVariant unusedBufferFromPool();
    qint64 pooledBufferCount() const { return m_pixbufPool.size(); }

    std::shared_ptr<ZWXSurfacePool> sourceSurfacePool() const { return m_surfacePool; }
    // A different pool purges the cache first (its surfaces go back to the old pool).
    void setSourceSurfacePool(const std::shared_ptr<ZWXSurfacePool>& pool);

    void _returnObjectToSurfacePool(const QVariant& object);

private:
    qint64 m_tileW;
    qint64 m_tileH;
    QMap<QString, QVariant> m_cache;
    QString m_name;
    std::shared_ptr<ZWXSurfacePool> m_surfacePool;
    QList<QVariant> m_pixbufPool;
};

using JXTTileCachePtr = std::shared_ptr<JXTTileCache>;
