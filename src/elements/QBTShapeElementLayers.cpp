/*
 * Builds and drives the layers of a shape element's sub-patch: a root shape layer, hidden from
 * editing and registered as the element's root-null layer, and a content layer that holds the
 * shapes. create makes both, adoptRootLayerIfNeeded registers an existing last layer as root, and
 * place fills the content layer and moves the root so the shapes centre on a frame. contentLayer
 * looks for the content second from the end of layers(), and place treats the last layer as the
 * root, leaving it unparented.
 */
#include "QBTShapeElementLayers.h"

#include "QBTClipBaseElement.h"
#include "VivuLayerTransformNode.h"
#include "VivuPatch.h"
#include "VivuShapeLayer.h"
#include "VivuShapesNode.h"
#include "ZWLog.h"

const QString QBTShapeElementLayers::kRootLayerName = QStringLiteral("_elementroot");
const QString QBTShapeElementLayers::kContentLayerName = QStringLiteral("shape");

namespace {

VivuLayerTransformNode* transformOf(const VivuLayer& layer)
{
    return dynamic_cast<VivuLayerTransformNode*>(layer.transformNode().get());
}

} // namespace

std::shared_ptr<VivuShapeLayer> QBTShapeElementLayers::create(QBTClipBaseElement& element)
{
    const std::shared_ptr<VivuPatch> patch = element.subpatch();
    if (!patch)
        return nullptr;
    // Any previous layers are dropped, so repeated calls start from an empty patch.
    patch->removeAllLayers();

    auto root = VivuLayer::create<VivuShapeLayer>(kRootLayerName);
    if (const std::shared_ptr<VivuShapesNode> shapes = root->shapesNode())
        shapes->setCanvasSize(QSizeF(0, 0));
    root->setHiddenFromEditing(true);
    patch->addLayer(root);
    element.setOwnedLayer(root, QBTClipBaseElement::kRootNullLayerRole);

    auto content = VivuLayer::create<VivuShapeLayer>(kContentLayerName);
    patch->addLayer(content);
    if (VivuLayerTransformNode* transform = transformOf(*content))
        transform->setCenterPoint(QPointF(0, 0));
    return content;
}

std::shared_ptr<VivuShapeLayer> QBTShapeElementLayers::contentLayer(const QBTClipBaseElement& element)
{
    const std::shared_ptr<VivuPatch> patch = element.subpatch();
    // With fewer than two layers there is no content layer; a non-shape layer at that index also
    // gives null.
    if (!patch || patch->layerCount() < 2)
        return nullptr;
    return std::dynamic_pointer_cast<VivuShapeLayer>(patch->layers().at(patch->layerCount() - 2));
}

void QBTShapeElementLayers::adoptRootLayerIfNeeded(QBTClipBaseElement& element)
{
    if (element.rootNullLayer())
        return;
    const std::shared_ptr<VivuPatch> patch = element.subpatch();
    const VivuLayerPtr last = patch && patch->layerCount() > 0 ? patch->layers().last() : nullptr;
    // Only a shape layer is adopted; any other last layer is logged and the root stays unset, and
    // an empty patch does nothing.
    if (std::dynamic_pointer_cast<VivuShapeLayer>(last))
        element.setOwnedLayer(last, QBTClipBaseElement::kRootNullLayerRole);
    else if (last)
        ZWLog(QStringLiteral("** %s, clip '%@': invalid layer for root null: %@"), ZW_METHOD_NAME, element.name(),
              last->description());
}

void QBTShapeElementLayers::place(QBTClipBaseElement& element, const QList<ZWStyledShapePtr>& shapes,
                                  const QRectF& frame)
{
    const std::shared_ptr<VivuPatch> patch = element.subpatch();
    const VivuLayerPtr root = element.rootNullLayer();
    if (!patch || !root)
        return;
    const QList<VivuLayerPtr> layers = patch->layers();
    // Every layer but the last is parented to the root: with three layers, indices 0 and 1 follow
    // it.
    for (qsizetype i = 0; i + 1 < layers.size(); ++i)
        layers[i]->setParentLayer(root);

    QRectF bounds;
    if (const std::shared_ptr<VivuShapeLayer> content = contentLayer(element)) {
        if (const std::shared_ptr<VivuShapesNode> node = content->shapesNode()) {
            node->setShapes(shapes);
            bounds = node->contentBounds().value_or(QRectF());
            content->ownedNodeWasModified(node);
        }
    }
    if (VivuLayerTransformNode* transform = transformOf(*root)) {
        // With bounds (0, 0, 100, 40) and frame (200, 300, 100, 40), the anchor (50, 20) is placed
        // at (250, 320), moving the shapes' centre onto the frame's.
        transform->setAnchorPoint(bounds.center());
        transform->setCenterPoint(frame.center());
        root->ownedNodeWasModified(root->transformNode());
    }
    // The children are notified after their reparenting and the root's move.
    for (qsizetype i = 0; i + 1 < layers.size(); ++i)
        layers[i]->ownedNodeWasModified(layers[i]->transformNode());
}
