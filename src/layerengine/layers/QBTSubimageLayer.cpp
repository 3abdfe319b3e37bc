/*
 * Implements a content layer whose image source is a sub-image patch container node, made in
 * initWithName. Rendering setup and hit-testing go to the shared picture-layer helpers.
 */
#include "QBTSubimageLayer.h"

#include "QBTSubimagePatchContainerNode.h"
#include "VivuPictureLayerSupport.h"

ZW_DEFINE_CLASS(QBTSubimageLayer, VivuContentLayer)

void QBTSubimageLayer::initWithName(const QString& name)
{
    VivuContentLayer::initWithName(name);
    _setOwnedNode(ZWStreamNode::create<QBTSubimagePatchContainerNode>(name), kVivuLayerNodeRole_ImageSource);
}

void QBTSubimageLayer::setOwner(VivuPatch* owner)
{
    VivuContentLayer::setOwner(owner);
    // After each owner assignment, the picture helper sets up rendering with the layer's full
    // transform.
    VivuPictureLayerRenderFullTransform(*this);
}

QList<VivuLayerPtr> QBTSubimageLayer::layersIntersectingCanvasRect(const QRectF& rect)
{
    return VivuPictureLayerHitByRect(*this, rect);
}

QString QBTSubimageLayer::layerUIControllerClassName() const
{
    return kVivuPictureLayerUIControllerClassName;
}

std::shared_ptr<QBTSubimagePatchContainerNode> QBTSubimageLayer::subimageNode() const
{
    // Null when the source node is missing or belongs to another class.
    return std::dynamic_pointer_cast<QBTSubimagePatchContainerNode>(sourceNode());
}
