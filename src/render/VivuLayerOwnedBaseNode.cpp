#include "VivuLayerOwnedBaseNode.h"

#include "VivuLayer.h"
#include "VivuPatch.h"
#include "ZWCoder.h"

ZW_DEFINE_CLASS(VivuLayerOwnedBaseNode, ZWStreamNode)

namespace {
const QString kControllingLayerKey = QStringLiteral("VivuNode::controllingLayer");
} // namespace

void VivuLayerOwnedBaseNode::setControllingLayer(VivuLayer* layer)
{
    if (layer == controllingLayer().get())
        return;
    m_controllingLayer = layer ? layer->selfPointer() : nullptr;
    setOwner(layer ? layer->owner() : nullptr);
}

void VivuLayerOwnedBaseNode::encodeWithCoder(ZWCoder& coder) const
{
    ZWStreamNode::encodeWithCoder(coder);
    if (auto layer = controllingLayer())
        coder.encodeConditionalObject(layer, kControllingLayerKey);
}

bool VivuLayerOwnedBaseNode::initWithCoder(ZWCoder& coder)
{
    if (!ZWStreamNode::initWithCoder(coder))
        return false;
    m_controllingLayer = coder.decodeObjectOfClass<VivuLayer>(kControllingLayerKey);
    return true;
}
