#pragma once

#include <array>

#include "KMTransform3D.h"
#include "KMTypes.h"
#include "VivuNode.h"
#include "VivuTileStamp.h"

#include <QPointF>
#include <QSizeF>

// A layer's "trs" node: places the layer's content on the canvas by a centre point, a scale, an anchor
// point, a rotation and the transform inherited from the parent layer (input 1, from the layer's
// VivuParentTransformOffsetNode).
//
// Ports: input 0 "image" (tiles), input 1 "parent transform" (a transform value: sixteen numbers),
// output 0 "transformed image".
//
// The transform carries a content pixel p (z = 0) to the canvas: translate by the negated anchor, scale,
// rotate about z (a positive angle turns x towards y), translate by the centre, then the parent matrix.
// It is the layer's geometry for the rest of the system (hit testing, handles, child layers); it is
// cached and rebuilt by every regionOfDefinition, and by transform3D when it was dropped or the layer
// inherits a parent's transform (the parent may have moved without telling the child).
//
// Tiles: for a requested tile the node asks its content node for exactly the source rectangle the tile
// needs and draws it into a tile surface of the patch's pool. With rendersTransform the source rectangle's
// four corners are carried through the transform and the texture is drawn over that quadrilateral with
// interpolated sampling, so rotations and shears draw the turned image; without it (shape layers, whose
// content is already scaled and turned) the image is only moved by the transform's translation.
class VivuLayerTransformNode : public VivuNode, public VivuTileStamping {
    ZW_OBJECT(VivuLayerTransformNode, VivuNode)
public:
    explicit VivuLayerTransformNode(const QString& name = QString());
    ~VivuLayerTransformNode() override;
    // Key-value properties: the seven values (animatable), "rendersTransform", "centerPoint",
    // "anchorPoint" and "scaleSize".
    static void defineProperties(ZWClassInfo& info);

    // The animatable properties of the class.
    static QStringList keyframeablePropertyNames();

    qint64 typeOfInputAtIndex(qint64 index) const override
    {
        return index == 1 ? kTransformConnectionType : kImageConnectionType;
    }
    bool cachesTiles() const override { return false; }
    bool usesPatchSourcedSurfacesAsTiles() const override { return true; }
    // The content is pulled for exactly the region each tile needs.
    bool wantsLazyEvaluationOfInputs() const override { return true; }
    // A tile is clear wherever the transformed content does not reach.
    bool drawsOnlyInsideRegionOfDefinition() const override { return true; }
    // The base, then the cached transforms are dropped.
    void invalidateCaches() override;
    // Asks the content node to release its cached surfaces.
    void releaseCachedSurfacesRecursively() override;

    // The base, then a centre still at its built-in default moves to the middle of the owner's canvas.
    void setOwner(TBNMutablePatch* owner) override;
    // The base, then the anchor of a node decoded without one becomes the middle of the content bounds.
    void setControllingLayer(VivuLayer* layer) override;

    double centerX() const { return m_centerX; }
    double centerY() const { return m_centerY; }
    double scaleX() const { return m_scaleX; }
    double scaleY() const { return m_scaleY; }
    double anchorX() const { return m_anchorX; }
    double anchorY() const { return m_anchorY; }
    double rotationInDegrees() const { return m_rotationInDeg; }
    bool rendersTransform() const { return m_doRenderTransform; }
    // A value that differs (a NaN on either side counts as different) is stored and drops the cached
    // transform; the centre setters also end the centre default.
    void setCenterX(double value);
    void setCenterY(double value);
    void setScaleX(double value);
    void setScaleY(double value);
    void setAnchorX(double value);
    void setAnchorY(double value);
    // Always stored; the cached transform is dropped.
    void setRotationInDegrees(double value);
    void setRendersTransform(bool flag) { m_doRenderTransform = flag; }

    // The CPU (2D canvas) path: the transform (its translation only while the node does not render the
    // full transform) goes into the context as "affineTransform", and the call on to the content.
    ZWObjectPtr renderInCairoBitmap(const ZWObjectPtr& destination, const QList<TBNArrayListRef>& inputLists,
                                    QVariantMap& context) override;

    QPointF centerPoint() const { return QPointF(m_centerX, m_centerY); }
    void setCenterPoint(const QPointF& point);
    QPointF anchorPoint() const { return QPointF(m_anchorX, m_anchorY); }
    void setAnchorPoint(const QPointF& point);
    QSizeF scaleSize() const { return QSizeF(m_scaleX, m_scaleY); }
    // Always stored; the cached transform is dropped.
    void setScaleSize(const QSizeF& size);

    // Whether the centre is still the built-in default (a new node not yet placed in a patch).
    bool centerIsDefault() const { return m_centerNotYetSet; }
    // Whether the anchor still waits for the content's size (decoded without an anchor).
    bool needsAnchorSetAtCenter() const { return m_needsAnchorSetAtCenter; }

    // From content pixels to canvas pixels, and back. Owned by the node (copy to keep); valid until the
    // next change. Rebuilt when needed (see the class comment).
    KMTransform3DRef transform3D();
    KMTransform3DRef inverseTransform3D();
    // The parent matrix read at the last rebuild.
    KM4x4Matrix parentMatrix() const { return m_parentMatrixFromEval; }

    // Rebuilds the transforms; the content's region carried through the transform, in whole pixels.
    QRectF regionOfDefinition() const override;
    QVariant renderTileRegion(const QRectF& region, const QList<TBNArrayListRef>& inputLists,
                              QVariantMap& context) override;

    // The bounding rectangle, in whole pixels (floor of the minimum, ceil of the maximum), of the four
    // corners of `region` carried through `transform` as points with z = 0.
    static QRectF regionMappedByTransform(const QRectF& region, KMTransform3DRef transform);

    // VivuTileStamping: the tile region, the transform, the draw mode and the stamp of the content's tile
    // for the source rectangle.
    std::optional<VivuTileStamp> tileStampForRegion(const QRectF& region, const QVariantMap& context,
                                                    VivuTileStampCache& cache) override;

    // The base copy. A copy of a node whose centre is still the default keeps it as the default, and a
    // placed node's copy stays placed.
    ZWObjectPtr copyObject() const override;
    void encodeWithCoder(ZWCoder& coder) const override;
    bool initWithCoder(ZWCoder& coder) override;

private:
    void invalidateTransformsCache();
    void updateTransformIfNeeded();
    // Reads the parent transform from input 1 into m_parentMatrixFromEval.
    void readParentTransform() const;
    // The output connected to input 0, and its node's region.
    TBNOutputPtr contentOutput() const;
    // Whether the content node keeps its tiles in a tile cache.
    bool contentCachesTiles() const;
    QRectF contentRegion() const;
    // The rectangle of the content a tile needs (intersected with the content's region); false when
    // nothing of the layer falls into the tile. Uses the transforms of the last rebuild.
    bool sourceRegionForTile(const QRectF& tile, QRectF* source) const;

    double m_centerX = 160;
    double m_centerY = 120;
    double m_scaleX = 1;
    double m_scaleY = 1;
    double m_rotationInDeg = 0;
    double m_anchorX = 0;
    double m_anchorY = 0;
    bool m_needsAnchorSetAtCenter = false;
    bool m_centerNotYetSet = true;
    mutable KMTransform3DRef m_trs = nullptr;
    mutable KMTransform3DRef m_invTrs = nullptr;
    bool m_doRenderTransform = true;
    mutable KM4x4Matrix m_parentMatrixFromEval = KMIdentity4x4Matrix;
    // The values m_trs and m_invTrs were last built from (the seven parameters, then the parent's
    // matrix): a region worked out again from the same values keeps them instead of building them anew.
    mutable std::array<double, 7 + 16> m_transformsBuiltFrom{};
};

using VivuLayerTransformNodePtr = std::shared_ptr<VivuLayerTransformNode>;
