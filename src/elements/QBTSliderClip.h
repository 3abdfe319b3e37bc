#pragma once

#include "QBTClipBaseElement.h"

class VivuShapeLayer;

// A native value slider: a plain grey block on the canvas, a UISlider with the platform's settings in the
// exported iOS app (its writer, QBTSliderClipExport). No properties of its own. Layers:
// QBTShapeElementLayers.
class QBTSliderClip : public QBTClipBaseElement {
    ZW_OBJECT(QBTSliderClip, QBTClipBaseElement)
public:
    QString displayableTypeString() const override { return QStringLiteral("Slider"); }
    ZWObjectPtr copyObject() const override { return QBTClipBaseElement::copyObject(); }

    bool allowsContentEditing() const override { return false; }
    bool needsToCopySubpatch() const override { return false; }
    void didCreateSubpatch() override;
    void setupOwnedLayersIfNeeded() override;
    std::shared_ptr<VivuShapeLayer> contentLayer() const;
    // A grey block of the size after layout (not the frame's), centred in the frame.
    void applyLayoutFrame(const QRectF& frame) override;
};

using QBTSliderClipPtr = std::shared_ptr<QBTSliderClip>;
