#include "VivuTileMemo.h"

#include "JXTTileCache.h"
#include "ZWXSurfacePool.h"

#include <atomic>

namespace {
std::atomic<bool> gMemosEnabled{true};
} // namespace

VivuTileMemo::VivuTileMemo(const QSizeF& tileSize, const std::shared_ptr<ZWXSurfacePool>& pool)
    : m_tiles(std::make_shared<JXTTileCache>(tileSize))
{
    m_tiles->setName(QStringLiteral("tile memo"));
    m_tiles->setSourceSurfacePool(pool);
}

VivuTileMemo::~VivuTileMemo()
{
    m_tiles->purge();
}

bool VivuTileMemo::isEnabled()
{
    return gMemosEnabled.load(std::memory_order_relaxed);
}

void VivuTileMemo::setEnabled(bool enabled)
{
    gMemosEnabled.store(enabled, std::memory_order_relaxed);
}

bool VivuTileMemo::fits(const QSizeF& tileSize, const std::shared_ptr<ZWXSurfacePool>& pool) const
{
    return qint64(tileSize.width()) == m_tiles->tileWidth() && qint64(tileSize.height()) == m_tiles->tileHeight()
        && pool == m_tiles->sourceSurfacePool();
}

QVariant VivuTileMemo::tileForRegion(const QRectF& region, const VivuTileStamp& stamp) const
{
    const auto it = m_stamps.constFind(m_tiles->keyForRegion(region));
    if (it == m_stamps.constEnd() || *it != stamp)
        return QVariant();
    return m_tiles->objectForRegion(region);
}

void VivuTileMemo::setTile(const QVariant& tile, const QRectF& region, const VivuTileStamp& stamp)
{
    m_tiles->setObject(tile, region);
    m_stamps.insert(m_tiles->keyForRegion(region), stamp);
}

void VivuTileMemo::purge()
{
    m_tiles->purge();
    m_stamps.clear();
}

qint64 VivuTileMemo::count() const
{
    return m_tiles->count();
}
