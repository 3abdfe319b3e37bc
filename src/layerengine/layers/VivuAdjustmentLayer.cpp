/*
 * Makes the adjustment layer's filter node in the "comp" role, keeps it in the owner's graph, and
 * limits its effect to a containing element's content bounds.
 */
#include "VivuAdjustmentLayer.h"

#include "VivuElement.h"
#include "VivuPatch.h"
#include "VivuTorvixFilterNode.h"
#include "ZWStringFormat.h"

ZW_DEFINE_CLASS(VivuAdjustmentLayer, VivuLayer)

std::shared_ptr<VivuTorvixFilterNode> VivuAdjustmentLayer::adjustmentFilterNode() const
{
    return std::dynamic_pointer_cast<VivuTorvixFilterNode>(ownedNodeForRole(kVivuLayerNodeRole_Comp));
}

void VivuAdjustmentLayer::setOwner(VivuPatch* owner)
{
    VivuLayer::setOwner(owner);
    // Without an owner there is no graph to join, so the filter is left as it is.
    if (!owner)
        return;
    // The node is made only once and survives owner changes; each new owner whose graph lacks it
    // gets it added.
    VivuLayerOwnedBaseNodePtr filter = ownedNodeForRole(kVivuLayerNodeRole_Comp);
    if (!filter) {
        filter = ZWStreamNode::create<VivuTorvixFilterNode>(ZWFormat(QStringLiteral("adjustment layer filter: %@"), name()));
        _setOwnedNode(filter, kVivuLayerNodeRole_Comp);
    }
    if (!owner->containsNode(filter.get()))
        owner->addNode(filter);
    filter->setControllingLayer(this);
}

void VivuAdjustmentLayer::containingElementWasUpdated(const VivuElement& element)
{
    const std::shared_ptr<VivuTorvixFilterNode> filter = adjustmentFilterNode();
    if (!filter)
        return;
    const QRectF area = element.contentBounds();
    // A degenerate area, such as an element with no sublayers, switches the scissor off rather
    // than clipping to nothing.
    if (area.width() < 1 || area.height() < 1) {
        filter->setScissorEnabled(false);
        return;
    }
    filter->setScissorEnabled(true);
    filter->setScissorRect(area);
}
