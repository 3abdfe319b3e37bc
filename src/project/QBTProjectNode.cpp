/*
 * A base project node whose hooks all answer empty or do nothing, for subclasses to override.
 */
#include "QBTProjectNode.h"

#include "QBTCustomInteractEventAction.h"
#include "QBTDataSlotDescriptor.h"

ZW_DEFINE_CLASS(QBTProjectNode, TBNNode)

QBTProjectNode::QBTProjectNode(const QString& name) : TBNNode(name) {}

QList<std::shared_ptr<QBTCustomInteractEventAction>> QBTProjectNode::publishedCustomInteractEventActions() const
{
    return {};
}

QList<std::shared_ptr<QBTDataSlotDescriptor>> QBTProjectNode::dataSlotDescriptors() const
{
    return {};
}

void QBTProjectNode::clearReferencesToProjectNode(const TBNNode&) {}

QList<QVariantMap> QBTProjectNode::referencesToProjectNode(const TBNNode&) const
{
    return {};
}

ZWObjectPtr QBTProjectNode::copyObject() const
{
    ZWObjectPtr copy = TBNNode::copyObject();
    // The registered properties are added only when the base produced a copy; a null copy is
    // returned as is.
    if (copy)
        copy->copyPropertiesFrom(*this);
    return copy;
}
