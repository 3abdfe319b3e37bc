/*
 * Scripts see a stream node through this object, which stores the node in its owner slot and reads
 * it back on demand. node() recovers the node with a dynamic_cast, so an owner of any other type
 * also counts as no node, and the name and tag getters registered in defineProperties read through
 * to it each time they are asked.
 */
#include "ZWJSBridge_StreamNodeBase.h"

#include "ZWStreamNode.h"

ZW_DEFINE_CLASS_WITH_PROPERTIES(ZWJSBridge_StreamNodeBase, ZWJSBridgeObject)

void ZWJSBridge_StreamNodeBase::defineProperties(ZWClassInfo& info)
{
    using T = ZWJSBridge_StreamNodeBase;
    info.addProperty(QStringLiteral("name"), &T::nodeName);
    info.addProperty(QStringLiteral("tag"), &T::nodeTag);
}

ZWJSBridge_StreamNodeBase::ZWJSBridge_StreamNodeBase(ZWJSContext* context, ZWObject* owner)
    : ZWJSBridgeObject(context, owner)
{
}

ZWJSBridge_StreamNodeBase::~ZWJSBridge_StreamNodeBase() = default;

std::shared_ptr<ZWJSBridge_StreamNodeBase> ZWJSBridge_StreamNodeBase::createWithNode(ZWStreamNode* node,
                                                                                   ZWJSContext* context)
{
    // The node goes in the owner slot, and no other reference to it is held here.
    return std::make_shared<ZWJSBridge_StreamNodeBase>(context, node);
}

ZWStreamNode* ZWJSBridge_StreamNodeBase::node() const
{
    return dynamic_cast<ZWStreamNode*>(owner());
}

QString ZWJSBridge_StreamNodeBase::nodeName() const
{
    const ZWStreamNode* streamNode = node();
    return streamNode ? streamNode->name() : QString();
}

qint64 ZWJSBridge_StreamNodeBase::nodeTag() const
{
    const ZWStreamNode* streamNode = node();
    return streamNode ? streamNode->tag() : 0;
}
