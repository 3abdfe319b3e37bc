#pragma once

#include "KMTypes.h"
#include "VivuTileStamp.h"

#include <QMap>
#include <QRectF>
#include <QSizeF>
#include <QVariant>
#include <memory>

class JXTTileCache;
class TBNMutablePatch;
class VivuTiledPatch;
class VivuTileRecords;
class ZWXSurfacePool;

// The last tile a node rendered for each region, with the stamp of what it was made of (VivuTileStamp).
// A node that keeps no tile cache — so that a change upstream is never hidden by a stale tile — can still
// answer a tile again when the request's stamp shows that nothing it depends on has changed.
//
// The tiles are surfaces of the patch's pool, kept out of the render's clean-up list; they go back to the
// pool when replaced or purged (a JXTTileCache holds them). Each tile gets a serial in the patch's tile
// records (VivuTileRecords). A node purges its memo whenever it is marked for render, its caches are
// invalidated or memory runs short.
class VivuTileMemo {
public:
    VivuTileMemo(const QSizeF& tileSize, const std::shared_ptr<ZWXSurfacePool>& pool,
                 const std::shared_ptr<VivuTileRecords>& records);
    ~VivuTileMemo();
    VivuTileMemo(const VivuTileMemo&) = delete;
    VivuTileMemo& operator=(const VivuTileMemo&) = delete;

    // Memos are on unless switched off (tests and benchmarks compare both ways).
    static bool isEnabled();
    static void setEnabled(bool enabled);
    // Makes `memo` fit the patch: a new memo when there is none or the patch's tile size, pool or tile
    // records differ from the memo's (true: the node's notes about its old tiles no longer hold). No
    // memo at all while memos are off or the patch has no pool.
    static bool memoForPatch(std::unique_ptr<VivuTileMemo>& memo, VivuTiledPatch* patch);
    // A pooled tile that no memo keeps goes back to the pool with the render's clean-up: the context's
    // clean-up list, else the owner patch's own list.
    static void giveBackWithRenderCleanup(const QVariant& tile, const QVariantMap& context, TBNMutablePatch* owner);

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

    // The patch's tile records: a node that drew a remembered tile over (or under) another node's
    // remembered tile asks them later whether that tile is now one brought up to date in place from it.
    const VivuTileRecords& records() const { return *m_records; }
    quint64 serialOfTile(const QVariant& tile) const;
    bool tileDamageSince(const QVariant& tile, quint64 serial, QRectF* damage) const;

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
    std::shared_ptr<VivuTileRecords> m_records;
    QMap<QString, Entry> m_stamps;
};
