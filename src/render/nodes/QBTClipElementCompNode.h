#pragma once

#include "VivuElementCompNode.h"
#include "VivuRememberedTiles.h"
#include "VivuTileStamp.h"

class VivuClipElementTraits;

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
// changed. When only the background or the sub-patch's output changed, and both are remembered tiles
// that tell where their pixels changed since the ones it was drawn from (VivuTileRecords::tileDamageSince),
// it redraws only that part of its remembered tile (copied byte for byte, as a full render copies them)
// and records the part in turn, so the element above learns what changed below it. Anything else (its
// own values, output filters, the fold, a texture of another size) renders the whole tile. While it
// remembers tiles the element's own layers keep their caches; with remembered tiles
// switched off (VivuTileMemo::setEnabled) they are dropped after every evaluation.
//
// Its element implements VivuClipElementTraits (the element model's base element); without them the
// element counts as having no visual triggers and not following the layout flow.
class QBTClipElementCompNode : public VivuElementCompNode, public VivuTileStamping {
    ZW_OBJECT(QBTClipElementCompNode, VivuElementCompNode)
public:
    explicit QBTClipElementCompNode(const QString& name = QString());
    ~QBTClipElementCompNode() override;
    // Remembered tiles follow what lies below through their stamps.
    bool remembersTilesByStamp() const override { return true; }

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
    // What the node's stamp is made of: its own values (region, plan, sub-patch), the background's stamp
    // and the sub-patch output's stamp (none when the sub-patch is not evaluated).
    struct StampParts {
        VivuTileStamp own;
        VivuTileStamp below;
        std::optional<VivuTileStamp> content;
    };
    // Which picture a tile shows.
    enum class Shows { Nothing, Background, Content, Other };
    // How a remembered tile was made, by region: enough to bring it up to date in place.
    struct TileMaking {
        StampParts parts;
        quint64 backgroundSerial = 0; // the serial of the background tile it was drawn over (0: none)
        quint64 contentSerial = 0;    // the serial of the sub-patch output tile it shows (0: none)
        Shows shows = Shows::Other;
    };
    // The parts, or none when the node cannot tell without rendering; a context-refused or null tile has
    // no parts (answers `simple` instead).
    std::optional<StampParts> stampParts(const QRectF& region, const QVariantMap& context, VivuTileStampCache& cache,
                                         std::optional<VivuTileStamp>* simple);
    VivuTileStamp stampFromParts(const StampParts& parts);
    // renderTileRegion, telling how the tile was made.
    QVariant renderTile(const QList<TBNArrayListRef>& inputLists, QVariantMap& context, TileMaking* making);
    // The remembered tile of the region brought up to date in place where the background or the
    // sub-patch's output changed; an invalid QVariant when that cannot give the pixels of a full render.
    QVariant updateRememberedTile(const QRectF& region, const StampParts& parts, const VivuTileStamp& stamp,
                                  const QVariant& background, QVariantMap& context);
    VivuClipElementTraits* traits() const;
    VivuTileMemo* memoForOwner();

    VivuRememberedTiles<TileMaking> m_remembered;
    // The parts last worked out, with the stamp cache they were worked out with (its serial).
    struct PartsLearnt {
        quint64 cacheSerial = 0;
        QRectF region;
        StampParts parts;
    };
    std::optional<PartsLearnt> m_partsLearnt;
};

using QBTClipElementCompNodePtr = std::shared_ptr<QBTClipElementCompNode>;
