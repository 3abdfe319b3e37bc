#include "VivuTorvixBaseNode.h"

ZW_DEFINE_CLASS(VivuTorvixBaseNode, VivuNode)

void VivuTorvixBaseNode::setRenderTree(const VivuEffectTreePtr& tree)
{
    m_renderTree = tree;
    if (auto cache = tileCache())
        cache->purge();
}

ZWObjectPtr VivuTorvixBaseNode::copyObject() const
{
    auto copy = std::dynamic_pointer_cast<VivuTorvixBaseNode>(VivuNode::copyObject());
    if (!copy)
        return nullptr;
    copy->setRenderTree(m_renderTree);
    copy->setIsForegroundPassthru(m_isForegroundPassthru);
    return copy;
}
