#pragma once

#include "KMTypes.h"
#include "VivuNode.h"

class VivuLayer;
class VivuPatch;
class VivuTiledPatch;

// The "imageSrc" node of an element: it brings the element's sub-patch into the owner patch. Its single
// input ("background image") carries the image of everything below the element; the node evaluates the
// sub-patch with that image as the sub-patch's published input "backgroundImage" and answers the
// sub-patch's published output "compositedLayers" as its tile (output "element rendered image").
//
// Tiles are surfaces of the owner patch's pool, kept in the node's tile cache. An element outside its
// time window, or without a sub-patch, passes the background through (a cleared tile without one).
//
// The element is not owned: the element owns the node.
class VivuElementCompNode : public VivuNode {
    ZW_OBJECT(VivuElementCompNode, VivuNode)
public:
    explicit VivuElementCompNode(const QString& name = QString());
    // Key-value properties: "element".
    static void defineProperties(ZWClassInfo& info);

    // The element whose sub-patch the node renders (a layer that implements VivuSubpatchOwner).
    std::shared_ptr<VivuLayer> element() const { return m_element.lock(); }
    void setElement(const std::shared_ptr<VivuLayer>& element) { m_element = element; }
    // The element's sub-patch, or none.
    std::shared_ptr<VivuPatch> elementSubpatch() const;

    // The node's own tiles, then the node that produces the sub-patch's "compositedLayers".
    void setNeedsRender() override;
    bool usesPatchSourcedSurfacesAsTiles() const override { return true; }
    // The region of the node behind the sub-patch's "compositedLayers". Without one the node passes
    // its background through, so it covers what the node below covers (everything for a background
    // that is the patch's published input).
    QRectF regionOfDefinition() const override;
    QRectF regionOfDefinitionUsingCache(VivuTileStampCache* cache) const override;
    QVariant renderTileRegion(const QRectF& region, const QList<TBNArrayListRef>& inputLists,
                              QVariantMap& context) override;

    void encodeWithCoder(ZWCoder& coder) const override;
    bool initWithCoder(ZWCoder& coder) override;

protected:
    VivuTiledPatch* tiledOwner() const;
    // The node behind the sub-patch's "compositedLayers", or none.
    VivuNode* compositedLayersNode() const;
    // A fully transparent 4 × 4 picture (always the same object), given to sub-patches in place of a
    // background.
    static QVariant transparentBackground();
    // The surface as a tile object that leaves the surface to its pool, stamped with the current time.
    static QVariant tileObjectWithSurface(KMSurfaceRef surface);
    // Fills the surface with the background's picture, or clears it when the background has none.
    static void fillWithBackground(KMSurfaceRef surface, const QVariant& background);

private:
    std::weak_ptr<VivuLayer> m_element;
};

using VivuElementCompNodePtr = std::shared_ptr<VivuElementCompNode>;
