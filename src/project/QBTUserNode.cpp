/*
 * Builds the user node's two data slot descriptors, "name" then "email", each a new descriptor
 * whose owner is this node.
 */
#include "QBTUserNode.h"

#include "QBTDataSlotDescriptor.h"

ZW_DEFINE_CLASS(QBTUserNode, QBTProjectNode)

QList<std::shared_ptr<QBTDataSlotDescriptor>> QBTUserNode::dataSlotDescriptors() const
{
    // The owner comes from weak_from_this(), so a node not held by a shared pointer gives
    // descriptors with a null owner.
    const ZWObjectPtr self = std::const_pointer_cast<ZWObject>(weak_from_this().lock());
    QList<std::shared_ptr<QBTDataSlotDescriptor>> descriptors;
    for (const char* slotName : {"name", "email"}) {
        auto descriptor = std::make_shared<QBTDataSlotDescriptor>();
        descriptor->setOwner(self);
        descriptor->setName(QString::fromLatin1(slotName));
        descriptors.append(descriptor);
    }
    return descriptors;
}
