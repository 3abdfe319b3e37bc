#pragma once

#include "VivuElementCompNode.h"
#include "VivuTileStamp.h"

class VivuClipElementTraits;
class VivuTileMemo;

// The element comp node of app elements. Beyond its base it
//   - shows the background in place of elements with visual triggers while the canvas's display mode
//     for them ("oscDisplayModeForClipsWithVisualTriggers") is 2;
//   - draws only the rows of a tile below the fold that lie inside the layout ("maxYVisibleInLayout"
//     + 1) and leaves the rest transparent; an element that does not follow the layout flow shows only
//     the background there, without evaluating its sub-patch;
//   - evaluates a sub-patch that has output filters over a transparent background and composites the
//     result over the real background (premultiplied "over");
//   - gives back the pool surfaces its own sub-patch evaluation borrowed as soon as the tile is drawn.
//
// The node keeps no tile cache, yet it answers its last tile for a region again while the stamp of
// what the tile is made of (VivuTileStamp: the context values above, the background's identity and the
// sub-patch's output) is unchanged, so that a screen of elements renders again only the elements that
// changed. While it remembers tiles the element's own layers keep their caches; with remembered tiles
// switched off (VivuTileMemo::setEnabled) they are dropped after every evaluation.
//
// Its element implements VivuClipElementTraits (the element model's base element); without them the
// element counts as having no visual triggers and not following the layout flow.
class QBTClipElementCompNode : public VivuElementCompNode, public VivuTileStamping {
    ZW_OBJECT(QBTClipElementCompNode, VivuElementCompNode)
public:
    explicit QBTClipElementCompNode(const QString& name = QString());
    ~QBTClipElementCompNode() override;

    std::shared_ptr<VivuLayer> clip() const { return element(); }
    void setClip(const std::shared_ptr<VivuLayer>& clip) { setElement(clip); }

    bool cachesTiles() const override { return false; }
    void setOwner(TBNMutablePatch* owner) override;
    void setNeedsRender() override;
    void invalidateCaches() override;
    TBNArrayListRef evaluateOutputAtIndex(qint64 index, const QList<TBNArrayListRef>& inputLists,
                                          QVariantMap& context) override;
    std::optional<VivuTileStamp> tileStampForRegion(const QRectF& region, const QVariantMap& context,
                                                    VivuTileStampCache& cache) override;
    qint64 rememberedTileCount() const;
    QVariant renderTileRegion(const QRectF& region, const QList<TBNArrayListRef>& inputLists,
                              QVariantMap& context) override;
    // The sub-patch's top node first, then the node's own.
    void releaseCachedSurfacesRecursively() override;

private:
    // What a tile of the context shows.
    struct Plan {
        qint64 displayMode = 0;
        bool belowFold = false;
        double maxYVisible = 0;
        bool hasOutputFilters = false;
        // The sub-patch is evaluated (else the background stands in for it).
        bool evaluates = false;
    };
    Plan planForContext(const QVariantMap& context) const;
    VivuClipElementTraits* traits() const;
    VivuTileMemo* memoForOwner();
    void dropMemo();

    std::unique_ptr<VivuTileMemo> m_memo;
};

using QBTClipElementCompNodePtr = std::shared_ptr<QBTClipElementCompNode>;
