#pragma once

#include "VivuElementCompNode.h"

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
// Its element implements VivuClipElementTraits (the element model's base element); without them the
// element counts as having no visual triggers and not following the layout flow.
class QBTClipElementCompNode : public VivuElementCompNode {
    ZW_OBJECT(QBTClipElementCompNode, VivuElementCompNode)
public:
    explicit QBTClipElementCompNode(const QString& name = QString()) : VivuElementCompNode(name) {}

    std::shared_ptr<VivuLayer> clip() const { return element(); }
    void setClip(const std::shared_ptr<VivuLayer>& clip) { setElement(clip); }

    bool cachesTiles() const override { return false; }
    QVariant renderTileRegion(const QRectF& region, const QList<TBNArrayListRef>& inputLists,
                              QVariantMap& context) override;
    // The sub-patch's top node first, then the node's own.
    void releaseCachedSurfacesRecursively() override;

private:
    VivuClipElementTraits* traits() const;
};

using QBTClipElementCompNodePtr = std::shared_ptr<QBTClipElementCompNode>;
