/*
 * Draws the slider as one grey block through the shared shape layers. The layers are built when
 * the sub-patch is made and found again after decoding. Each layout builds a fresh block from the
 * size after layout and places it before the base element stores the frame.
 */
#include "QBTSliderClip.h"

#include "QBTShapeElementLayers.h"
#include "VivuShapeLayer.h"
#include "ZWStyledRect.h"

ZW_DEFINE_CLASS(QBTSliderClip, QBTClipBaseElement)

void QBTSliderClip::didCreateSubpatch()
{
    QBTShapeElementLayers::create(*this);
}

void QBTSliderClip::setupOwnedLayersIfNeeded()
{
    QBTClipBaseElement::setupOwnedLayersIfNeeded();
    QBTShapeElementLayers::adoptRootLayerIfNeeded(*this);
}

std::shared_ptr<VivuShapeLayer> QBTSliderClip::contentLayer() const
{
    return QBTShapeElementLayers::contentLayer(*this);
}

void QBTSliderClip::applyLayoutFrame(const QRectF& frame)
{
    const QSizeF size = sizeAfterLayout();
    auto block = std::make_shared<ZWStyledRect>();
    block->setKMRect(KMRect{0, 0, size.width(), size.height()});
    block->setFillStyle(1);
    // The system's grey: half white.
    block->setFillColor(ZWColor::colorWithWhite(0.5, 1));
    QBTShapeElementLayers::place(*this, {block}, frame);
    QBTClipBaseElement::applyLayoutFrame(frame);
}
