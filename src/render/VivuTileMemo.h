#pragma once

#include "KMTypes.h"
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
    // The tile kept for the region whatever it was made of; an invalid QVariant when there is none.
    QVariant rememberedTile(const QRectF& region) const;
    // Keeps the tile (replacing the region's previous one, which goes back to the pool).
    void setTile(const QVariant& tile, const QRectF& region, const VivuTileStamp& stamp);
    // Keeps `tile`, a new object for the surface of the region's remembered tile whose pixels were
    // brought up to date in place: they differ from the previous tile's only inside `damage` (canvas
    // coordinates). The surface stays; the previous object is let go without giving it back.
    void replaceTileInPlace(const QVariant& tile, const QRectF& region, const VivuTileStamp& stamp,
                            const QRectF& damage);

    // Every tile a memo keeps has a serial number, never reused. A node that drew a remembered tile
    // over (or under) another node's remembered tile can ask later whether that node's tile is now a
    // tile brought up to date in place from it, and where its pixels changed.
    static quint64 serialOfTile(const QVariant& tile);
    // True when `tile` is the tile with serial `serial` (damage empty) or was brought up to date in
    // place from it (damage: where the pixels changed).
    static bool tileDamageSince(const QVariant& tile, quint64 serial, QRectF* damage);

    // --- bringing a remembered tile up to date in place
    // The surface of the region's remembered tile when nothing but the memo holds the tile (so that it
    // may be written over); none otherwise.
    KMSurfaceRef surfaceToUpdateInPlace(const QRectF& region) const;
    // The union of two damage rectangles (an empty rectangle is no damage).
    static QRectF unitedDamage(const QRectF& a, const QRectF& b);
    // The whole pixels of `surface` (the tile of `region`) that `damage` (canvas coordinates) touches, in
    // surface coordinates; an empty rectangle when it touches none.
    static QRectF surfacePartOfDamage(const QRectF& damage, const QRectF& region, KMSurfaceRef surface);
    // Copies the pixels of `part` (surface coordinates, whole pixels inside the surface) from a texture
    // of the surface's size into the surface, byte for byte, as a full copy of the texture would; clears
    // them when there is no texture. False (nothing written) for a texture of another size or without
    // pixels.
    static bool copyTexturePart(KMSurfaceRef surface, KMTextureRef texture, const QRectF& part);
    void purge();
    qint64 count() const;

private:
    struct Entry {
        VivuTileStamp stamp;
        const void* tile = nullptr;
    };
    void forget(const QString& key);

    std::shared_ptr<JXTTileCache> m_tiles;
    QMap<QString, Entry> m_stamps;
};
