/*
 * Both helpers reach the layer's transform node only through a dynamic cast, so a layer whose
 * transform node is missing or of another type is left alone and is never hit.
 */
#include "VivuPictureLayerSupport.h"

#include "VivuLayer.h"
#include "VivuLayerTransformNode.h"

const QString kVivuPictureLayerUIControllerClassName = QStringLiteral("VivuLayerUIController");

void VivuPictureLayerRenderFullTransform(VivuLayer& layer)
{
    if (auto* transform = dynamic_cast<VivuLayerTransformNode*>(layer.transformNode().get()))
        transform->setRendersTransform(true);
}

QList<std::shared_ptr<VivuLayer>> VivuPictureLayerHitByRect(VivuLayer& layer, const QRectF& rect)
{
    auto* transform = dynamic_cast<VivuLayerTransformNode*>(layer.transformNode().get());
    if (transform && transform->regionOfDefinition().intersects(rect)) {
        // A hit whose layer has no self pointer yields an empty list.
        if (VivuLayerPtr self = layer.selfPointer())
            return {self};
    }
    return {};
}
