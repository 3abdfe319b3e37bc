/*
 * Gives layer-owned nodes a weak link to their controlling layer, which is archived only
 * conditionally. Setting the link also sets the node's owner to the layer's owner. Copying and
 * coding run the base class first and then this class's property table.
 */
#include "VivuLayerOwnedBaseNode.h"

#include "VivuLayer.h"
#include "VivuPatch.h"
#include "ZWCoder.h"

ZW_DEFINE_CLASS_WITH_PROPERTIES(VivuLayerOwnedBaseNode, ZWStreamNode)

void VivuLayerOwnedBaseNode::defineProperties(ZWClassInfo& info)
{
    using T = VivuLayerOwnedBaseNode;
    // Written only when the layer is in the archive too; a copy belongs to no layer until one files it.
    info.addProperty("controllingLayer", &T::controllingLayer)
        .archived("VivuNode::controllingLayer", ZWArchiveOption::Conditional | ZWArchiveOption::WhenSet)
        .decodedInto(&T::m_controllingLayer)
        .weak();
}

void VivuLayerOwnedBaseNode::setControllingLayer(VivuLayer* layer)
{
    // Setting the same layer again does nothing, and the owner stays as it is.
    if (layer == controllingLayer().get())
        return;
    m_controllingLayer = layer ? layer->selfPointer() : nullptr;
    setOwner(layer ? layer->owner() : nullptr);
}

ZWObjectPtr VivuLayerOwnedBaseNode::copyObject() const
{
    ZWObjectPtr copy = ZWStreamNode::copyObject();
    // Properties are copied only when the base copy produced an object.
    if (copy)
        copy->copyPropertiesFrom(*this);
    return copy;
}

void VivuLayerOwnedBaseNode::encodeWithCoder(ZWCoder& coder) const
{
    ZWStreamNode::encodeWithCoder(coder);
    encodeProperties(coder, staticClassInfo());
}

bool VivuLayerOwnedBaseNode::initWithCoder(ZWCoder& coder)
{
    // Decoding stops at the first failure; this class's properties are read only after the base
    // class succeeded.
    return ZWStreamNode::initWithCoder(coder) && decodeProperties(coder, staticClassInfo());
}
