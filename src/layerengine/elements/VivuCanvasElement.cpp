/*
 * Builds a canvas element: a canvas patch drawn by its content node and composited into the owner
 * by an effect-tree comp node, both made on the first owner assignment and named after the
 * element. Hit testing walks the sublayers and stops at a canvas-script layer, so script-drawn
 * content never yields a hit. Node notifications make the content and comp nodes render again, and
 * a modified script inside the element clears the canvas before the next draw.
 */
#include "VivuCanvasElement.h"

#include "VivuCanvasPatch.h"
#include "VivuCanvasPatchContainerNode.h"
#include "VivuCanvasScriptLayer.h"
#include "VivuTorvixCompNode.h"
#include "ZWNotification.h"
#include "ZWStringFormat.h"

ZW_DEFINE_CLASS(VivuCanvasElement, VivuElement)

namespace {
const QString kScriptWasModifiedKey = QStringLiteral("scriptWasModified");
} // namespace

std::shared_ptr<VivuCanvasPatch> VivuCanvasElement::canvasPatch() const
{
    return std::dynamic_pointer_cast<VivuCanvasPatch>(subpatch());
}

std::shared_ptr<VivuCanvasPatchContainerNode> VivuCanvasElement::contentNode() const
{
    return std::dynamic_pointer_cast<VivuCanvasPatchContainerNode>(sourceNode());
}

void VivuCanvasElement::setOwner(VivuPatch* newOwner)
{
    // The canvas patch is made once; later owner assignments reuse it.
    if (!subpatch())
        setSubpatch(std::make_shared<VivuCanvasPatch>());
    const std::shared_ptr<VivuPatch> patch = subpatch();
    // The canvas draws with its owner's surfaces and scripts.
    if (newOwner && patch) {
        patch->setSurfacePool(newOwner->surfacePool());
        patch->setJSContainer(newOwner->jsContainer());
    }
    // A missing source node marks a first setup: the canvas patch's content node becomes the image
    // source, a fresh comp node is added, and setName gives both their element-derived names.
    if (!sourceNode()) {
        if (const std::shared_ptr<VivuCanvasPatch> canvas = canvasPatch())
            _setOwnedNode(std::dynamic_pointer_cast<VivuLayerOwnedBaseNode>(canvas->renderingContentNode()),
                          kVivuLayerNodeRole_ImageSource);
        _setOwnedNode(ZWStreamNode::create<VivuTorvixCompNode>(QStringLiteral("(untitled)")), kVivuLayerNodeRole_Comp);
        setName(name());
    }
    const VivuLayerOwnedBaseNodePtr comp = ownedNodeForRole(kVivuLayerNodeRole_Comp);
    const VivuLayerOwnedBaseNodePtr content = sourceNode();
    // The connection is made on each owner assignment, not only when the nodes are new.
    if (comp && content && comp->primeInput())
        comp->primeInput()->connectToOutput(content->primeOutput());
    if (patch) {
        patch->addNodeObserver(this);
        patch->layerCompositingOrderWasModifiedAtIndex(patch->layerCount() - 1);
    }
    VivuElement::setOwner(newOwner);
}

void VivuCanvasElement::setName(const QString& name)
{
    VivuElement::setName(name);
    if (const std::shared_ptr<VivuPatch> patch = subpatch())
        patch->setName(ZWFormat(QStringLiteral("subpatch of %@"), name));
    if (const VivuLayerOwnedBaseNodePtr comp = ownedNodeForRole(kVivuLayerNodeRole_Comp))
        comp->setName(ZWFormat(QStringLiteral("canvas element comper for %@"), name));
}

QRectF VivuCanvasElement::contentBounds() const
{
    const std::shared_ptr<VivuCanvasPatchContainerNode> content = contentNode();
    return content ? QRectF(content->canvasOrigin(), content->canvasSize()) : QRectF();
}

void VivuCanvasElement::setLayerCompNeedsRender()
{
    VivuElement::setLayerCompNeedsRender();
    if (const std::shared_ptr<VivuCanvasPatchContainerNode> content = contentNode())
        content->setNeedsClear();
}

VivuLayerPtr VivuCanvasElement::_sublayerAtCanvasPosition(const QPointF& position, const QSizeF& thresholdRegion)
{
    // The first script layer met ends the walk, so layers listed after it are never tested.
    for (const VivuLayerPtr& layer : sublayers()) {
        if (layer->isClipLayer())
            continue;
        if (std::dynamic_pointer_cast<VivuCanvasScriptLayer>(layer))
            return layer;
        if (VivuLayerPtr hit = layer->layerAtCanvasPosition(position, thresholdRegion))
            return hit;
    }
    return nullptr;
}

VivuLayerPtr VivuCanvasElement::layerAtCanvasPosition(const QPointF& position, const QSizeF& thresholdRegion)
{
    VivuLayerPtr hit = _sublayerAtCanvasPosition(position, thresholdRegion);
    // A hit on a script layer means script-drawn content; the element answers none rather than
    // that layer.
    return std::dynamic_pointer_cast<VivuCanvasScriptLayer>(hit) ? nullptr : hit;
}

void VivuCanvasElement::sublayersWereUpdated()
{
    if (VivuPatch* patchOwner = owner())
        patchOwner->layerCompositingWasModified(this);
}

void VivuCanvasElement::nodeWasModifiedNotification(const ZWNotification& notification)
{
    const std::shared_ptr<VivuCanvasPatchContainerNode> content = contentNode();
    const auto* node = notification.objectAs<TBNNode>();
    if (content && node == content.get()) {
        // The comp reads the content node's output, so it is marked for render along with it.
        content->setNeedsRender();
        if (auto* comp = dynamic_cast<VivuNode*>(ownedNodeForRole(kVivuLayerNodeRole_Comp).get()))
            comp->setNeedsRender();
    }
    const std::shared_ptr<VivuPatch> patch = subpatch();
    // The key only has to be present in userInfo; its value is not read. The node must lie in the
    // sub-patch, counting sublayers of nested elements, so script changes elsewhere leave the
    // canvas alone.
    if (content && node && notification.userInfo().value(kScriptWasModifiedKey).isValid() && patch &&
        patch->containsNodeIncludingElementSublayers(node))
        content->setNeedsClear();
}

void VivuCanvasElement::nodesWereModified(const QList<std::shared_ptr<TBNNode>>&, TBNMutablePatch* patch,
                                          const QVariantMap&)
{
    // Only changes inside this element's own sub-patch trigger a recomposite.
    if (patch && patch == subpatch().get())
        sublayersWereUpdated();
}

QString VivuCanvasElement::publishableScriptForEventNamed(const QString&, const ZWObject*) const
{
    // Both parameters are ignored; every event name gives the same empty text.
    return QStringLiteral("");
}
