#pragma once

#include "QBTClipBaseElement.h"
#include "QBTShadow.h"

#include <QString>
#include <memory>

class VivuShapeLayer;

// A decorative surface: one shape layer whose rectangle fills the element's frame with a vertical grey
// gradient, and an optional drop shadow around the element (a preset or the element's own shadow). Its
// writer, QBTPatternClipExport, renders it once into a picture for the exported views.
class QBTPatternClip : public QBTClipBaseElement {
    ZW_OBJECT(QBTPatternClip, QBTClipBaseElement)
public:
    static const QString kBaseShapeLayerRole; // "baseShape"

    QBTPatternClip();
    ~QBTPatternClip() override;
    static void defineProperties(ZWClassInfo& info);

    QString displayableTypeString() const override { return QStringLiteral("Pattern"); }
    ZWObjectPtr copyObject() const override;
    void encodeWithCoder(ZWCoder& coder) const override;
    bool initWithCoder(ZWCoder& coder) override;

    // A QBTClipShadowType. A change turns the shadow filter on for any type but 0, off for 0.
    quint64 elementShadowType() const { return m_elementShadowType; }
    void setElementShadowType(quint64 type);
    std::shared_ptr<QBTShadow> elementShadow() const { return m_elementShadow; }
    void setElementShadow(const std::shared_ptr<QBTShadow>& shadow) { m_elementShadow = shadow; }
    // The shape layer the layout shapes: the owned layer of the "baseShape" role.
    virtual std::shared_ptr<VivuShapeLayer> shapeLayer() const;

    bool supportsShadowFilter() const override { return true; }

    // A "shape" layer with a gradient rectangle of the owner's canvas size.
    void didCreateSubpatch() override;
    // Registers the bottom layer as "baseShape" when it is a shape layer (logged otherwise).
    void setupOwnedLayersIfNeeded() override;
    // The base's, then the shadow filter gets the preset's shadow at the format's pixels per point.
    void applySuggestedLayoutSize(const QSizeF& size, QBTMobileScreenFormat format) override;
    // The rectangle becomes the frame and a gradient runs from its top to its bottom edge. Nothing is
    // stored while the shape layer holds no rectangle.
    void applyLayoutFrame(const QRectF& frame) override;

protected:
    // The rectangle of the shape layer's node searched from the end, or none.
    static std::shared_ptr<class ZWStyledRect> lastRectShape(const class VivuShapesNode& node);
    // Puts the shape (none: no shapes) into the layer's node and centres the layer on the frame.
    void placeShapeInFrame(VivuShapeLayer& layer, const std::shared_ptr<class ZWStyledShape>& shape,
                           const QRectF& frame);

private:
    quint64 m_elementShadowType = 0;
    std::shared_ptr<QBTShadow> m_elementShadow = std::make_shared<QBTShadow>();
};

using QBTPatternClipPtr = std::shared_ptr<QBTPatternClip>;
