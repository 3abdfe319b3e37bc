#pragma once

#include "VivuTileStamp.h"

#include <QHash>
#include <QRectF>
#include <QVariantMap>
#include <memory>
#include <optional>

class TBNNode;

// The stamps worked out during one evaluation of a patch, by node and region, so that every node's
// stamp is worked out once however many nodes above it ask. It travels in the evaluation context; only
// stamps that could be worked out are kept (a node whose inputs are evaluated later in the same
// evaluation may be able to tell then).
class VivuTileStampCache : public ZWObject {
    ZW_OBJECT(VivuTileStampCache, ZWObject)
public:
    // The cache of the context, put there on first use.
    static VivuTileStampCache& inContext(QVariantMap& context);
    // The cache of the context, or a new one when it has none (the caller then keeps what it learns
    // to itself).
    static std::shared_ptr<VivuTileStampCache> fromContext(const QVariantMap& context);
    // Takes the cache out of a context, for an evaluation whose stamps must not mix with the caller's
    // (one over other inputs).
    static void removeFromContext(QVariantMap& context);

    std::optional<VivuTileStamp> stampFor(const TBNNode* node, const QRectF& region) const;
    void setStamp(const VivuTileStamp& stamp, const TBNNode* node, const QRectF& region);

private:
    struct Key {
        const TBNNode* node;
        double x, y, w, h;
        bool operator==(const Key& other) const
        {
            return node == other.node && x == other.x && y == other.y && w == other.w && h == other.h;
        }
    };
    friend size_t qHash(const Key& key, size_t seed) { return qHashMulti(seed, key.node, key.x, key.y, key.w, key.h); }

    QHash<Key, VivuTileStamp> m_stamps;
};
