/*
 * Makes benchmark layers whose owned picture node feeds a transform node and then a comp node. The
 * chain is built in setOwner, so it exists only after the layer joins a patch. The two accessors
 * cast the nodes the base layer holds.
 */
#include "BenchPictureLayer.h"

#include "BenchPictureNode.h"
#include "VivuLayerTransformNode.h"
#include "VivuTorvixCompNode.h"

ZW_DEFINE_CLASS(BenchPictureLayer, VivuLayer)

std::shared_ptr<BenchPictureLayer> BenchPictureLayer::createGradient(int index, int width, int height)
{
    auto layer = VivuLayer::create<BenchPictureLayer>(QStringLiteral("layer %1").arg(index));
    auto picture = ZWStreamNode::create<BenchPictureNode>(QStringLiteral("picture %1").arg(index));
    // The seed is index × 37, so layer 2 gets seed 74 and neighbouring layers differ in colour.
    picture->setGradient(width, height, uint32_t(index * 37));
    layer->_setOwnedNode(picture, kVivuLayerNodeRole_ImageSource);
    return layer;
}

void BenchPictureLayer::setOwner(VivuPatch* owner)
{
    VivuLayer::setOwner(owner);
    if (!owner)
        return;
    createTransformNodeAndConnectToOutput(sourceNode()->primeOutput());
    createCompNodeIfNeededAndConnect();
}

VivuLayerTransformNode* BenchPictureLayer::transform() const
{
    return dynamic_cast<VivuLayerTransformNode*>(transformNode().get());
}

VivuTorvixCompNode* BenchPictureLayer::comp() const
{
    return dynamic_cast<VivuTorvixCompNode*>(ownedNodeForRole(kVivuLayerNodeRole_Comp).get());
}
