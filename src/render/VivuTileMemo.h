#pragma once

#include "VivuTileStamp.h"

#include <QMap>
#include <QRectF>
#include <QSizeF>
#include <QVariant>
#include <memory>

class JXTTileCache;
class ZWXSurfacePool;

// The last tile a node rendered for each region, with the stamp of what it was made of (VivuTileStamp).
// A node that keeps no tile cache — so that a change upstream is never hidden by a stale tile — can still
// answer a tile again when the request's stamp shows that nothing it depends on has changed.
//
// The tiles are surfaces of the patch's pool, kept out of the render's clean-up list; they go back to the
// pool when replaced or purged (a JXTTileCache holds them). A node purges its memo whenever it is marked
// for render, its caches are invalidated or memory runs short.
class VivuTileMemo {
public:
    VivuTileMemo(const QSizeF& tileSize, const std::shared_ptr<ZWXSurfacePool>& pool);
    ~VivuTileMemo();
    VivuTileMemo(const VivuTileMemo&) = delete;
    VivuTileMemo& operator=(const VivuTileMemo&) = delete;

    // Memos are on unless switched off (tests and benchmarks compare both ways).
    static bool isEnabled();
    static void setEnabled(bool enabled);

    // Whether the memo was made for this tile size and pool.
    bool fits(const QSizeF& tileSize, const std::shared_ptr<ZWXSurfacePool>& pool) const;
    // The tile kept for the region when it was made with an equal stamp; an invalid QVariant otherwise.
    QVariant tileForRegion(const QRectF& region, const VivuTileStamp& stamp) const;
    // Keeps the tile (replacing the region's previous one, which goes back to the pool).
    void setTile(const QVariant& tile, const QRectF& region, const VivuTileStamp& stamp);
    void purge();
    qint64 count() const;

private:
    std::shared_ptr<JXTTileCache> m_tiles;
    QMap<QString, VivuTileStamp> m_stamps;
};
