#pragma once

#include "VivuRegionKey.h"
#include "VivuTileMemo.h"

#include <QHash>
#include <QRectF>
#include <memory>
#include <optional>

class VivuTiledPatch;

// What a node that keeps no tile cache holds to answer its last tile for a region again and to bring
// it up to date in place (see VivuTileMemo): the memo, and for each remembered tile how it was made
// (`Making`, which the node defines). The comp nodes of layers and of elements compose one each.
template <class Making> class VivuRememberedTiles {
public:
    // The memo for tiles of `patch`, made again when the patch's tile size, pool or tile records
    // changed; none (and nothing kept) while remembered tiles are off or the patch has no pool, and none
    // (keeping what is kept) while the node may not use it (`allowed`).
    VivuTileMemo* memoFor(VivuTiledPatch* patch, bool allowed = true)
    {
        if (VivuTileMemo::memoForPatch(m_memo, patch))
            m_makings.clear();
        return allowed ? m_memo.get() : nullptr;
    }
    VivuTileMemo* memo() const { return m_memo.get(); }
    // Gives every tile back to the pool.
    void drop()
    {
        if (m_memo)
            m_memo->purge();
        m_makings.clear();
    }
    // For a node that moves to another patch: the tiles go back to the pool they came from.
    void reset()
    {
        m_memo.reset();
        m_makings.clear();
    }
    qint64 count() const { return m_memo ? m_memo->count() : 0; }

    // The tile remembered for the region when it was made with an equal stamp; invalid otherwise.
    QVariant tileForRegion(const QRectF& region, const VivuTileStamp& stamp) const
    {
        return m_memo ? m_memo->tileForRegion(region, stamp) : QVariant();
    }
    // How the region's remembered tile was made, or none.
    std::optional<Making> makingOf(const QRectF& region) const
    {
        const auto it = m_makings.constFind(VivuRegionKey(region));
        return it == m_makings.constEnd() ? std::nullopt : std::optional<Making>(*it);
    }
    // Remembers a rendered tile with its stamp, and how it was made when that is known (none: it cannot
    // be brought up to date in place).
    void keep(const QVariant& tile, const QRectF& region, const VivuTileStamp& stamp, const std::optional<Making>& making)
    {
        m_memo->setTile(tile, region, stamp);
        setMaking(region, making);
    }
    // Remembers a tile brought up to date in place (`damage`: where its pixels changed, canvas pixels).
    void keepUpdated(const QVariant& tile, const QRectF& region, const VivuTileStamp& stamp, const QRectF& damage,
                     const Making& making)
    {
        m_memo->replaceTileInPlace(tile, region, stamp, damage);
        setMaking(region, making);
    }

private:
    void setMaking(const QRectF& region, const std::optional<Making>& making)
    {
        if (making)
            m_makings.insert(VivuRegionKey(region), *making);
        else
            m_makings.remove(VivuRegionKey(region));
    }

    std::unique_ptr<VivuTileMemo> m_memo;
    QHash<VivuRegionKey, Making> m_makings;
};
