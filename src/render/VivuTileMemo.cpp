/*
 * Keeps, per tile region, the last tile a node rendered together with the stamp it was made from,
 * so that an unchanged request is answered without rendering. The tiles live in a JXTTileCache
 * backed by the patch's surface pool. m_stamps maps the cache's key for a region to the tile's
 * stamp and to its key in the shared VivuTileRecords, and every path that drops an entry forgets
 * its record. Static helpers let a caller update a remembered tile's surface in place: find a
 * surface only the memo holds, clip damage to whole surface pixels, and copy those pixels from a
 * texture.
 */
#include "VivuTileMemo.h"

#include "JXTTileCache.h"
#include "KMSurface.h"
#include "VivuRenderSupport.h"
#include "VivuTileRecords.h"
#include "VivuTiledPatch.h"
#include "ZWMutableArray.h"
#include "ZWObject.h"
#include "ZWXSurfacePool.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

namespace {
// One switch shared by all memos, read and written with relaxed ordering because it orders no
// other memory.
std::atomic<bool> gMemosEnabled{true};
} // namespace

VivuTileMemo::VivuTileMemo(const QSizeF& tileSize, const std::shared_ptr<ZWXSurfacePool>& pool,
                           const std::shared_ptr<VivuTileRecords>& records)
    : m_tiles(std::make_shared<JXTTileCache>(tileSize)), m_records(records)
{
    m_tiles->setName(QStringLiteral("tile memo"));
    m_tiles->setSourceSurfacePool(pool);
}

VivuTileMemo::~VivuTileMemo()
{
    // Purging forgets this memo's entries in the shared records before the cache lets its tiles
    // go.
    purge();
}

bool VivuTileMemo::isEnabled()
{
    return gMemosEnabled.load(std::memory_order_relaxed);
}

void VivuTileMemo::setEnabled(bool enabled)
{
    gMemosEnabled.store(enabled, std::memory_order_relaxed);
}

bool VivuTileMemo::memoForPatch(std::unique_ptr<VivuTileMemo>& memo, VivuTiledPatch* patch)
{
    const auto pool = patch ? patch->surfacePool() : nullptr;
    // Resetting drops any old memo, and false is returned even then because no new memo was made.
    if (!pool || !isEnabled()) {
        memo.reset();
        return false;
    }
    const QSizeF tileSize = patch->tileSize();
    const std::shared_ptr<VivuTileRecords> records = patch->tileRecords();
    // Tile sizes are compared as truncated whole numbers, so a patch tile width of 256.4 matches a
    // memo of width 256.
    if (memo && qint64(tileSize.width()) == memo->m_tiles->tileWidth()
        && qint64(tileSize.height()) == memo->m_tiles->tileHeight() && pool == memo->m_tiles->sourceSurfacePool()
        && records == memo->m_records)
        return false;
    // Replacing the memo destroys the old one, whose destructor purges it.
    memo = std::make_unique<VivuTileMemo>(tileSize, pool, records);
    return true;
}

void VivuTileMemo::giveBackWithRenderCleanup(const QVariant& tile, const QVariantMap& context, TBNMutablePatch* owner)
{
    // The context's clean-up stack wins. When there is no stack and the owner is not a VivuPatch,
    // the tile is handed nowhere.
    if (auto cleanupList = ZWObjectFromVariant<ZWMutableArray>(context.value(kVivuPatchCtxKey_SurfaceCleanupStack)))
        cleanupList->addObject(tile);
    else if (auto* patch = dynamic_cast<VivuPatch*>(owner))
        patch->_keepTileSurfaceUntilRenderCleanup(tile);
}

QVariant VivuTileMemo::tileForRegion(const QRectF& region, const VivuTileStamp& stamp) const
{
    const QString key = m_tiles->keyForRegion(region);
    const auto it = m_stamps.constFind(key);
    // A stamp mismatch answers nothing, although the tile stays kept and rememberedTile still
    // returns it.
    if (it == m_stamps.constEnd() || it->stamp != stamp)
        return QVariant();
    return m_tiles->objectForKey(key);
}

QVariant VivuTileMemo::rememberedTile(const QRectF& region) const
{
    return m_tiles->objectForRegion(region);
}

void VivuTileMemo::forget(const QString& key)
{
    // A key with no entry is ignored, so forget can run before every insert.
    const auto it = m_stamps.constFind(key);
    if (it == m_stamps.constEnd())
        return;
    m_records->forget(it->tile);
    m_stamps.erase(it);
}

void VivuTileMemo::setTile(const QVariant& tile, const QRectF& region, const VivuTileStamp& stamp)
{
    const QString key = m_tiles->keyForRegion(region);
    // The region's old record is dropped before the new tile takes over the key.
    forget(key);
    m_tiles->setObjectForKey(tile, key);
    m_stamps.insert(key, Entry{stamp, m_records->record(tile, 0, QRectF())});
}

void VivuTileMemo::replaceTileInPlace(const QVariant& tile, const QRectF& region, const VivuTileStamp& stamp,
                                      const QRectF& damage)
{
    const QString key = m_tiles->keyForRegion(region);
    // The serial must be read before forget, which removes the record it comes from.
    const quint64 previous = m_records->serialOfTile(m_tiles->objectForKey(key));
    forget(key);
    // The old object is taken out of the cache instead of being given back to the pool, because
    // the new tile shares its surface. It is held in replaced until the function returns.
    const QVariant replaced = m_tiles->takeObjectForKey(key);
    m_tiles->setObjectForKey(tile, key);
    // The new record links the new serial to previous with the damage, so tileDamageSince can
    // answer a node that still holds the old serial.
    m_stamps.insert(key, Entry{stamp, m_records->record(tile, previous, damage)});
    // The previous object goes only now: its surface lives on in the new one.
    (void)replaced;
}

quint64 VivuTileMemo::serialOfTile(const QVariant& tile) const
{
    return m_records->serialOfTile(tile);
}

bool VivuTileMemo::tileDamageSince(const QVariant& tile, quint64 serial, QRectF* damage) const
{
    return m_records->tileDamageSince(tile, serial, damage);
}

KMSurfaceRef VivuTileMemo::surfaceToUpdateInPlace(const QRectF& region) const
{
    const QVariant object = m_tiles->objectForRegion(region);
    ZWObjectPtr tile = object.canConvert<ZWObjectPtr>() ? object.value<ZWObjectPtr>() : nullptr;
    // A tile stored as a bare handle is not an object, so it is never offered for an in-place
    // update.
    KMSurfaceRef surface = tile ? VivuSurfaceOfTileObject(ZWVariant(tile)) : nullptr;
    // The memo's reference and this one: anyone else could still be reading the pixels.
    return tile && tile.use_count() <= 2 ? surface : nullptr;
}

QRectF VivuTileMemo::unitedDamage(const QRectF& a, const QRectF& b)
{
    // A rectangle counts as empty when a side is zero, negative or NaN; two empty inputs give a
    // null QRectF rather than either of them.
    const auto empty = [](const QRectF& r) { return !(r.width() > 0 && r.height() > 0); };
    if (empty(a))
        return empty(b) ? QRectF() : b;
    if (empty(b))
        return a;
    return a.united(b);
}

QRectF VivuTileMemo::surfacePartOfDamage(const QRectF& damage, const QRectF& region, KMSurfaceRef surface)
{
    if (!surface || !(damage.width() > 0 && damage.height() > 0))
        return QRectF();
    // Damage (600.5, 300, 20, 10) in the tile region at (512, 256) becomes local (88.5, 44, 20,
    // 10). It widens to whole pixels x 88 to 109 and y 44 to 54, which are then clamped to the
    // surface's bounds.
    const QRectF local = damage.translated(-region.x(), -region.y());
    const double left = std::max(0.0, std::floor(local.left()));
    const double top = std::max(0.0, std::floor(local.top()));
    const double right = std::min(double(KMSurfaceGetWidth(surface)), std::ceil(local.right()));
    const double bottom = std::min(double(KMSurfaceGetHeight(surface)), std::ceil(local.bottom()));
    if (!(right > left && bottom > top))
        return QRectF();
    return QRectF(left, top, right - left, bottom - top);
}

bool VivuTileMemo::copyTexturePart(KMSurfaceRef surface, KMTextureRef texture, const QRectF& part)
{
    if (!surface)
        return false;
    // Only a texture of exactly the surface's size is accepted, so part addresses the same pixels
    // in both.
    if (texture && (KMTextureGetWidth(texture) != KMSurfaceGetWidth(surface)
                    || KMTextureGetHeight(texture) != KMSurfaceGetHeight(surface)))
        return false;
    size_t rowBytes = 0;
    uint8_t* pixels = KMSurfaceGetPixels(surface, &rowBytes);
    size_t sourceRowBytes = 0;
    const uint8_t* source = texture ? KMTextureGetPixels(texture, &sourceRowBytes) : nullptr;
    if (!pixels || (texture && !source))
        return false;
    // Both buffers are addressed at 4 bytes per pixel, and part is taken as whole pixels already
    // inside the surface, in the form surfacePartOfDamage returns.
    const int x = int(part.x()), width = int(part.width());
    for (int y = int(part.y()); y < int(part.bottom()); ++y) {
        uint8_t* row = pixels + size_t(y) * rowBytes + size_t(x) * 4;
        if (source)
            std::memcpy(row, source + size_t(y) * sourceRowBytes + size_t(x) * 4, size_t(width) * 4);
        else
            std::memset(row, 0, size_t(width) * 4);
    }
    return true;
}

void VivuTileMemo::purge()
{
    // Every entry's record is forgotten before the stamps and the cached tiles are cleared.
    for (const Entry& entry : std::as_const(m_stamps))
        m_records->forget(entry.tile);
    m_stamps.clear();
    m_tiles->purge();
}

qint64 VivuTileMemo::count() const
{
    return m_tiles->count();
}
