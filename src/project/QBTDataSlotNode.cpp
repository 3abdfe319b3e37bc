/*
 * Implements the data slot block. defineProperties registers its type, persistence flag, starting
 * value, comment and tag for archiving, copying and the inspector. The coder methods handle the
 * base class before those properties, and dataSlotDescriptors exposes the node as one unnamed
 * value.
 */
#include "QBTDataSlotNode.h"

#include "QBTDataSlotDescriptor.h"

ZW_DEFINE_CLASS_WITH_PROPERTIES(QBTDataSlotNode, QBTProjectNode)

QBTDataSlotNode::QBTDataSlotNode(const QString& name) : QBTProjectNode(name) {}

void QBTDataSlotNode::defineProperties(ZWClassInfo& info)
{
    using T = QBTDataSlotNode;
    // Archived under "QBT::dataType", not under the property name; the inspector offers the two
    // type constants as Text and Image.
    info.addProperty("slotType", &T::slotType, &T::setSlotType)
        .archived("QBT::dataType")
        .options({{"Text", kQBTDataSlotTypeText}, {"Image", kQBTDataSlotTypeImage}});
    // No WhenSet option, so the flag is archived even when false.
    info.addProperty("runtimeLocalPersistenceEnabled", &T::runtimeLocalPersistenceEnabled,
                     &T::setRuntimeLocalPersistenceEnabled)
        .archived("QBT::runtimeLocalPersistenceEnabled")
        .inspectable();
    // The empty text is a value and is written; only a slot without a value leaves the key out.
    info.addProperty("objectValue", &T::objectValue, &T::setObjectValue)
        .archived("QBT::obj", ZWArchiveOption::WhenSet)
        .copied(ZWCopyMode::Deep)
        .inspectable();
    // Written only when set, and given no inspector entry, unlike the properties above.
    info.addProperty("userComment", &T::userComment, &T::setUserComment)
        .archived("QBT::userComment", ZWArchiveOption::WhenSet);
    // Archived when set; not copied, so that two nodes of one document never share a tag.
    info.addProperty("tag", &T::tag, &T::setTag)
        .archived("QBT::tag", ZWArchiveOption::WhenSet)
        .notCopied()
        .readOnly();
}

QList<std::shared_ptr<QBTDataSlotDescriptor>> QBTDataSlotNode::dataSlotDescriptors() const
{
    auto descriptor = std::make_shared<QBTDataSlotDescriptor>();
    // The owner is this node itself, got through weak_from_this and stripped of const; a node not
    // held by a shared_ptr gives a null owner.
    descriptor->setOwner(std::const_pointer_cast<ZWObject>(weak_from_this().lock()));
    descriptor->setName(QStringLiteral(""));
    return {descriptor};
}

void QBTDataSlotNode::encodeWithCoder(ZWCoder& coder) const
{
    SuperClass::encodeWithCoder(coder);
    encodeProperties(coder, staticClassInfo());
}

bool QBTDataSlotNode::initWithCoder(ZWCoder& coder)
{
    // No property is decoded when the base class fails.
    return SuperClass::initWithCoder(coder) && decodeProperties(coder, staticClassInfo());
}
