/*
 * Ties a canvas patch to its container content node in both directions. The node holds a back
 * pointer to the patch, which is set when a node is created or decoded and cleared when the node
 * is replaced or the patch is destroyed. That way the node never keeps a pointer to a patch that
 * is gone.
 */
#include "VivuCanvasPatch.h"

#include "VivuCanvasPatchContainerNode.h"
#include "ZWStringFormat.h"

ZW_DEFINE_CLASS(VivuCanvasPatch, VivuSeparatelyRenderingElementPatch)

VivuCanvasPatch::VivuCanvasPatch(std::shared_ptr<ZWXSurfacePool> surfacePool,
                                 std::shared_ptr<ZWJSContainer> sharedJSContainer)
    : VivuSeparatelyRenderingElementPatch(std::move(surfacePool), std::move(sharedJSContainer))
{
    finishInitialisation();
}

VivuCanvasPatch::~VivuCanvasPatch()
{
    // Clears the node's back pointer so that the shared node keeps no pointer to this destroyed
    // patch.
    if (const auto node = containerNode())
        node->setCanvasPatch(nullptr);
}

std::shared_ptr<VivuCanvasPatchContainerNode> VivuCanvasPatch::containerNode() const
{
    return std::dynamic_pointer_cast<VivuCanvasPatchContainerNode>(renderingContentNode());
}

void VivuCanvasPatch::createContentNode()
{
    // The node being replaced is unhooked first, so only the new node points at this patch.
    if (const auto old = containerNode())
        old->setCanvasPatch(nullptr);
    auto node = ZWStreamNode::create<VivuCanvasPatchContainerNode>(
        ZWFormat(QStringLiteral("content node for canvas patch '%@'"), name()));
    node->setCanvasPatch(this);
    setContentNode(node);
}

void VivuCanvasPatch::contentNodeWasDecoded()
{
    // The back pointer is set again after decoding, just as for a node made by createContentNode.
    if (const auto node = containerNode())
        node->setCanvasPatch(this);
}
