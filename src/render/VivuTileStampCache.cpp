/*
 * Keeps one evaluation's stamps and regions of definition in a cache object carried in the
 * evaluation context under a private key. inContext creates and stores it on first use,
 * fromContext reads it without changing the context, and removeFromContext detaches it so that a
 * nested evaluation starts empty. Stamps are keyed by node pointer and region key, and regions of
 * definition by node pointer alone. Neither map has entries removed here.
 */
#include "VivuTileStampCache.h"

#include <atomic>

ZW_DEFINE_CLASS(VivuTileStampCache, ZWObject)

namespace {
// Not one of the keys of a render request: private to the nodes that keep their last tiles.
const QString kStampCacheKey = QStringLiteral("VivuTileStampCache");
std::atomic<quint64> gNextCacheSerial{1};
} // namespace

// Relaxed ordering is enough because only the uniqueness of each serial matters. The counter
// starts at 1, so the first cache gets 1.
VivuTileStampCache::VivuTileStampCache() : m_serial(gNextCacheSerial.fetch_add(1, std::memory_order_relaxed)) {}

VivuTileStampCache& VivuTileStampCache::inContext(QVariantMap& context)
{
    auto cache = ZWObjectFromVariant<VivuTileStampCache>(context.value(kStampCacheKey));
    if (!cache) {
        cache = std::make_shared<VivuTileStampCache>();
        context.insert(kStampCacheKey, ZWVariant(cache));
    }
    return *cache;
}

std::shared_ptr<VivuTileStampCache> VivuTileStampCache::fromContext(const QVariantMap& context)
{
    auto cache = ZWObjectFromVariant<VivuTileStampCache>(context.value(kStampCacheKey));
    // The fresh cache is not stored, because the context is const. What it learns is kept only as
    // long as the returned pointer.
    return cache ? cache : std::make_shared<VivuTileStampCache>();
}

void VivuTileStampCache::removeFromContext(QVariantMap& context)
{
    context.remove(kStampCacheKey);
}

std::optional<VivuTileStamp> VivuTileStampCache::stampFor(const TBNNode* node, const QRectF& region) const
{
    const auto it = m_stamps.constFind(Key{node, VivuRegionKey(region)});
    if (it == m_stamps.constEnd())
        return std::nullopt;
    return *it;
}

void VivuTileStampCache::setStamp(const VivuTileStamp& stamp, const TBNNode* node, const QRectF& region)
{
    // insert replaces an earlier stamp for the same node and region key.
    m_stamps.insert(Key{node, VivuRegionKey(region)}, stamp);
}

std::optional<QRectF> VivuTileStampCache::regionOfDefinitionOf(const TBNNode* node) const
{
    const auto it = m_regions.constFind(node);
    if (it == m_regions.constEnd())
        return std::nullopt;
    return *it;
}

void VivuTileStampCache::setRegionOfDefinition(const QRectF& region, const TBNNode* node)
{
    m_regions.insert(node, region);
}
