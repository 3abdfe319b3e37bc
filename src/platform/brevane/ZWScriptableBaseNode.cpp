/*
 * Adds the node script to the stream node's copying and archiving. The script travels with copies
 * and is written and read under the shared node-script key after the base's keys.
 */
#include "ZWScriptableBaseNode.h"

#include "ZWCoder.h"

ZW_DEFINE_CLASS(ZWScriptableBaseNode, ZWStreamNode)

ZWObjectPtr ZWScriptableBaseNode::copyObject() const
{
    auto copy = std::dynamic_pointer_cast<ZWScriptableBaseNode>(ZWStreamNode::copyObject());
    // The cast fails when the base copy is not this class; the null result is then returned as is.
    if (copy)
        copy->m_nodeScript = m_nodeScript;
    return copy;
}

void ZWScriptableBaseNode::encodeWithCoder(ZWCoder& coder) const
{
    ZWStreamNode::encodeWithCoder(coder);
    coder.encodeString(m_nodeScript, kNodeScriptArchiveKey);
}

bool ZWScriptableBaseNode::initWithCoder(ZWCoder& coder)
{
    if (!ZWStreamNode::initWithCoder(coder))
        return false;
    m_nodeScript = coder.decodeString(kNodeScriptArchiveKey);
    return true;
}
