#pragma once

#include "KMTypes.h"
#include "VivuClipElementTraits.h"
#include "VivuElement.h"
#include "VivuNode.h"
#include "VivuTileStamp.h"
#include "VivuTiledPatch.h"

#include <QImage>
#include <QRectF>
#include <QVariantMap>

// A content node standing in for a layer's chain: its tile is the image below (input 0) with `rect`
// (canvas pixels) filled with an opaque colour. Tiles come from the patch's pool; like a comp node it
// keeps none, and tells what its tile is made of.
class PaintNode : public VivuNode, public VivuTileStamping {
    ZW_OBJECT(PaintNode, VivuNode)
public:
    explicit PaintNode(const QString& name = QString());

    bool cachesTiles() const override { return caches; }
    bool usesPatchSourcedSurfacesAsTiles() const override { return true; }
    QRectF regionOfDefinition() const override { return QRectF(0, 0, -1, -1); }
    std::optional<QRectF> contentBounds() const override { return bounds; }
    QVariant renderTileRegion(const QRectF& region, const QList<TBNArrayListRef>& inputLists,
                              QVariantMap& context) override;
    std::optional<VivuTileStamp> tileStampForRegion(const QRectF& region, const QVariantMap& context,
                                                    VivuTileStampCache& cache) override;

    QRectF rect;
    uint32_t colour = 0xffff0000; // opaque ARGB
    bool caches = false;
    std::optional<QRectF> bounds;
    int renders = 0;
};

// A layer whose chain is one PaintNode.
std::shared_ptr<VivuLayer> makePaintLayer(const QString& name, const QRectF& rect, uint32_t colour,
                                          std::shared_ptr<PaintNode>* nodeOut = nullptr);

// An app element as the element model makes it: on its first owner it makes a tiled sub-patch of its
// owner (50 frames) and an element comp node ("(untitled)") that renders it.
class TestAppElement : public VivuElement, public VivuClipElementTraits {
    ZW_OBJECT(TestAppElement, VivuElement)
public:
    void setOwner(VivuPatch* owner) override;
    bool isTimeVariant() const override { return timeVariant; }
    bool supportsTorvixFiltersOnPublish() const override { return withFilter; }
    bool hasVisualTriggers() const override { return visualTriggers; }
    bool canOverflowScreenInLayout() const override { return followsLayoutFlow; }
    void setLayerCompNeedsRender() override
    {
        ++compMarks;
        VivuElement::setLayerCompNeedsRender();
    }

    bool useClipNode = true;
    bool timeVariant = false;
    bool withFilter = false;
    bool visualTriggers = false;
    bool followsLayoutFlow = true;
    int compMarks = 0;
};

std::shared_ptr<TestAppElement> makeAppElement(const QString& name, bool clipNode = true);

// A picture of one colour (straight ARGB) of the given size, as a tile object.
QVariant plainPicture(const QSizeF& size, uint32_t argb);
// Renders the whole canvas through a render request with the extra context keys; the result is
// premultiplied ARGB32.
QImage renderCanvas(VivuTiledPatch& patch, const QVariant& background, const QVariantMap& extraContext = {});

void registerElementTestTypes();
