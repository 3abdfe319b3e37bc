#pragma once

#include "VivuRegionKey.h"
#include "VivuTileStamp.h"

#include <QHash>
#include <QRectF>
#include <QVariantMap>
#include <memory>
#include <optional>

class TBNNode;

// The stamps worked out during one evaluation of a patch, by node and region, so that every node's
// stamp is worked out once however many nodes above it ask; likewise the nodes' regions of definition,
// which do not change while one tile is evaluated (a comp node's region takes in the whole stack below
// it, so asking again for every node of a stack would cost the square of its height). It travels in the evaluation context; only
// stamps that could be worked out are kept (a node whose inputs are evaluated later in the same
// evaluation may be able to tell then).
class VivuTileStampCache : public ZWObject {
    ZW_OBJECT(VivuTileStampCache, ZWObject)
public:
    VivuTileStampCache();
    // The cache of the context, put there on first use.
    static VivuTileStampCache& inContext(QVariantMap& context);
    // The cache of the context, or a new one when it has none (the caller then keeps what it learns
    // to itself).
    static std::shared_ptr<VivuTileStampCache> fromContext(const QVariantMap& context);
    // Takes the cache out of a context, for an evaluation whose stamps must not mix with the caller's
    // (one over other inputs).
    static void removeFromContext(QVariantMap& context);

    // A number no other cache of the process has: a node may keep what it learnt while working out a
    // stamp together with the serial of the cache, and use it again only with that cache.
    quint64 serial() const { return m_serial; }

    std::optional<VivuTileStamp> stampFor(const TBNNode* node, const QRectF& region) const;
    void setStamp(const VivuTileStamp& stamp, const TBNNode* node, const QRectF& region);
    std::optional<QRectF> regionOfDefinitionOf(const TBNNode* node) const;
    void setRegionOfDefinition(const QRectF& region, const TBNNode* node);

private:
    struct Key {
        const TBNNode* node;
        VivuRegionKey region;
        bool operator==(const Key& other) const { return node == other.node && region == other.region; }
    };
    friend size_t qHash(const Key& key, size_t seed) { return qHashMulti(seed, key.node, key.region); }

    QHash<Key, VivuTileStamp> m_stamps;
    QHash<const TBNNode*, QRectF> m_regions;
    quint64 m_serial;
};
