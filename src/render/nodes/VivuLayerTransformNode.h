#pragma once

#include "KMTypes.h"
#include "VivuNode.h"

// A layer's "trs" node: places the layer's content on the canvas by a centre point, a scale, an anchor
// point, a rotation and the transform inherited from the parent layer (input 1, from the layer's
// VivuParentTransformOffsetNode).
//
// Ports: input 0 "image" (tiles), input 1 "parent transform" (a transform value: sixteen numbers),
// output 0 "transformed image".
//
// This is the part of the node the layer relies on: ports, the animatable values and their defaults,
// the centre default taken from the owner's canvas, and the transform of the node's own values. Tile
// rendering, the region of definition, the parent matrix and the archive keys of the values are added
// with the compositing nodes.
class VivuLayerTransformNode : public VivuNode {
    ZW_OBJECT(VivuLayerTransformNode, VivuNode)
public:
    explicit VivuLayerTransformNode(const QString& name = QString());
    ~VivuLayerTransformNode() override;

    static QStringList keyframeablePropertyNames();

    qint64 typeOfInputAtIndex(qint64 index) const override
    {
        return index == 1 ? kTransformConnectionType : kImageConnectionType;
    }
    bool cachesTiles() const override { return false; }
    bool usesPatchSourcedSurfacesAsTiles() const override { return true; }
    bool wantsLazyEvaluationOfInputs() const override { return true; }
    QStringList keyframeableProperties() const override { return keyframeablePropertyNames(); }
    void invalidateCaches() override;

    // The base, then a centre still at its built-in default moves to the middle of the owner's canvas.
    void setOwner(TBNMutablePatch* owner) override;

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
    void setRotationInDegrees(double value);
    void setRendersTransform(bool flag) { m_doRenderTransform = flag; }

    // From content pixels to canvas pixels: translate by the negated anchor, scale, rotate about z, then
    // translate by the centre. Owned by the node; valid until the next change.
    KMTransform3DRef transform3D();

    ZWObjectPtr copyObject() const override;

private:
    void invalidateTransformsCache();

    double m_centerX = 160;
    double m_centerY = 120;
    double m_scaleX = 1;
    double m_scaleY = 1;
    double m_rotationInDeg = 0;
    double m_anchorX = 0;
    double m_anchorY = 0;
    bool m_centerNotYetSet = true;
    KMTransform3DRef m_trs = nullptr;
    bool m_doRenderTransform = true;
};

using VivuLayerTransformNodePtr = std::shared_ptr<VivuLayerTransformNode>;
