/*
 * Joins the element to its owner through a tiled sub-patch with an element comp node as its
 * source, and keeps the names of both in step with the element's. Whenever a node in its own
 * sub-patch changes, the element publishes the topmost render-visible sublayer's output as the
 * sub-patch's output and marks the nodes involved for render. setName can run before any owner has
 * been given, since it renames only the parts that already exist.
 */
#include "VivuBitmapBaseElement.h"

#include "VivuAdjustmentLayer.h"
#include "VivuElementCompNode.h"
#include "VivuNode.h"
#include "VivuTiledPatch.h"
#include "ZWStringFormat.h"

ZW_DEFINE_CLASS(VivuBitmapBaseElement, VivuElement)

void VivuBitmapBaseElement::setOwner(VivuPatch* newOwner)
{
    // Duration 0 keeps the new tiled sub-patch's own default length; the factory runs only when
    // the element has no source node yet.
    joinOwnerWithTiledSubpatch(newOwner, 0, [] {
        return ZWStreamNode::create<VivuElementCompNode>(QStringLiteral("(untitled)"));
    });
    VivuElement::setOwner(newOwner);
}

void VivuBitmapBaseElement::setName(const QString& name)
{
    VivuElement::setName(name);
    if (const std::shared_ptr<VivuPatch> patch = subpatch())
        patch->setName(ZWFormat(QStringLiteral("subpatch of %@"), name));
    if (const VivuLayerOwnedBaseNodePtr source = sourceNode())
        source->setName(ZWFormat(QStringLiteral("element comp (%@)"), name));
}

void VivuBitmapBaseElement::sublayersWereUpdated()
{
    const std::shared_ptr<VivuPatch> patch = subpatch();
    if (!patch)
        return;
    // Passing no layer asks for the topmost render-visible layer; without one, the published
    // output binding is set to none.
    const VivuLayerPtr top = patch->layerWithRenderVisibilityBelowLayer(nullptr);
    const VivuLayerOwnedBaseNodePtr topOutput = top ? top->outputNode() : nullptr;
    patch->setOutputBinding(topOutput ? topOutput->primeOutput() : nullptr, kVivuPatchPublishedOutput_CompositedLayers);
    if (auto* node = dynamic_cast<VivuNode*>(topOutput.get()))
        node->setNeedsRender();
    for (const VivuLayerOwnedBaseNodePtr& owned : ownedNodes()) {
        if (auto* node = dynamic_cast<VivuNode*>(owned.get()))
            node->setNeedsRender();
    }
    setLayerCompNeedsRender();
    if (VivuPatch* patchOwner = owner())
        patchOwner->layerCompositingWasModified(this);
    for (const VivuLayerPtr& layer : patch->layers()) {
        if (auto* adjustment = dynamic_cast<VivuAdjustmentLayer*>(layer.get()))
            adjustment->containingElementWasUpdated(*this);
    }
}

void VivuBitmapBaseElement::nodesWereModified(const QList<std::shared_ptr<TBNNode>>&, TBNMutablePatch* patch,
                                              const QVariantMap&)
{
    // Only changes inside this element's own sub-patch matter; notifications about any other patch
    // are ignored.
    if (patch && patch == subpatch().get())
        sublayersWereUpdated();
}
