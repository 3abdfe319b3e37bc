#pragma once

#include "KMTypes.h"
#include "TBNArrayList.h"
#include "VivuNode.h"

#include <QRectF>
#include <QSizeF>
#include <memory>

class ZWXSurfacePool;

// What the output filters of an element's sub-patch share (shadow, blur, background shape, scripted
// image effect): one input "input image", one output "filtered image" (no type key); tiles are surfaces
// of the patch's pool; the input is evaluated by the node itself, before its tile, and its result list
// kept for that one evaluation.
//
// Geometry: tiles are drawn relative to the tile's origin, so a canvas cut into tiles gives the same
// pixels as one tile; an upstream texture larger than the tile (the last tiles of a row or column) is
// read 1:1, never squeezed into the tile.
class QBTElementFilterNode : public VivuNode {
    ZW_OBJECT(QBTElementFilterNode, VivuNode)
public:
    explicit QBTElementFilterNode(const QString& name = QString());
    ~QBTElementFilterNode() override;

    bool usesPatchSourcedSurfacesAsTiles() const override { return true; }
    bool wantsLazyEvaluationOfInputs() const override { return true; }
    bool wantsPreAndPostEvaluation() const override { return true; }
    // The region of the node owning the output connected to the input, else the owner's canvas, else
    // the zero rectangle.
    QRectF regionOfDefinition() const override;
    // Evaluates the input through the owner with the same context and keeps the result list.
    void willEvaluateWithContext(QVariantMap& context) override;
    // Releases the kept list.
    void didEvaluateWithContext(QVariantMap& context) override;

protected:
    TBNNode* upstreamNode() const;
    TBNOutputPtr upstreamOutput() const;
    // Evaluates the input with `context` and keeps the result list (a list kept before is released).
    void evaluateUpstream(QVariantMap& context);
    // The texture of the first object of the kept list, or none.
    KMTextureRef upstreamTexture() const;
    std::shared_ptr<ZWXSurfacePool> surfacePool() const;
    // The owner's canvas, or the zero rectangle without an owner.
    QRectF ownerCanvasRect() const;
    // A cleared surface for the tile: the owner's tile surface when `tileSized`, else one of the
    // region's size; none (logged) when the pool has none. With `clear` false its pixels are left as
    // they are, for a caller that replaces every one of them.
    KMSurfaceRef clearedOutputSurface(const QRectF& region, bool tileSized, bool clear = true) const;
    // The surface as a tile object (the pool keeps it), stamped with the current reference time.
    static QVariant tileObjectForSurface(KMSurfaceRef surface);
    // Draws the part `textureRect` (texture coordinates) of the texture over `position` of the surface;
    // draw-context flags 0 replace the covered pixels, 1 or 2 blend over them.
    static void drawTexture(KMSurfaceRef surface, KMTextureRef texture, const QRectF& position,
                            const KMRect& textureRect, uint32_t flags);
    // The texture coordinates of the part (0, 0, size) of the texture: the texture read 1:1.
    static KMRect textureRectForSize(KMTextureRef texture, const QSizeF& size);

private:
    TBNArrayListRef m_upstreamList;
};
