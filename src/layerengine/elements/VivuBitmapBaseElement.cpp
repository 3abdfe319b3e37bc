#include "VivuBitmapBaseElement.h"

#include "VivuElementCompNode.h"
#include "VivuNode.h"
#include "VivuTiledPatch.h"
#include "ZWStringFormat.h"

ZW_DEFINE_CLASS(VivuBitmapBaseElement, VivuElement)

void VivuBitmapBaseElement::setOwner(VivuPatch* newOwner)
{
    auto tiledOwner = newOwner ? std::dynamic_pointer_cast<VivuTiledPatch>(newOwner->weak_from_this().lock()) : nullptr;
    if (!subpatch()) {
        if (tiledOwner) {
            if (auto created = VivuTiledPatch::createWithSuperpatch(tiledOwner))
                setSubpatch(created);
        }
    } else if (auto* tiled = dynamic_cast<VivuTiledPatch*>(subpatch().get()); tiled && tiledOwner) {
        tiled->setSuperpatch(tiledOwner);
    }
    if (!sourceNode()) {
        _setOwnedNode(ZWStreamNode::create<VivuElementCompNode>(QStringLiteral("(untitled)")),
                      kVivuLayerNodeRole_ImageSource);
        setName(name());
    }
    if (auto* comp = dynamic_cast<VivuElementCompNode*>(sourceNode().get()))
        comp->setElement(selfPointer());
    if (const std::shared_ptr<VivuPatch> patch = subpatch())
        patch->addNodeObserver(this);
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
}

void VivuBitmapBaseElement::nodesWereModified(const QList<std::shared_ptr<TBNNode>>&, TBNMutablePatch* patch,
                                              const QVariantMap&)
{
    if (patch && patch == subpatch().get())
        sublayersWereUpdated();
}
