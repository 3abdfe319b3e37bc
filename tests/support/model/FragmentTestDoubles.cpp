/*
 * Defines the screen test classes and gives the list-based screen its archived container list,
 * element adding, deep copy and decoding. A copy rebuilds its groups by mapping each original
 * container to its copy. Decoding places containers into default groups when the archive lacks the
 * group key. Adding, copying and decoding all work on the same plain container list, and adding
 * and decoding end with a container-change call.
 */
#include "FragmentTestDoubles.h"

#include "QBTScreenTypes.h"
#include "VivuLayer.h"
#include "ZWClassRegistry.h"

ZW_DEFINE_CLASS(ScreenTestClip, QBTClipBaseElement)
ZW_DEFINE_CLASS(NestingTestClip, ScreenTestClip)
ZW_DEFINE_CLASS(NamingServiceNode, QBTProjectNode)
ZW_DEFINE_CLASS(OrderedAppPatch, QBTAppPatch)
ZW_DEFINE_CLASS_WITH_PROPERTIES(ListFragment, QBTFragment)

void ListFragment::defineProperties(ZWClassInfo& info)
{
    // Marked as not copied, since copyObject appends a copy of each container itself.
    info.addProperty("containers", &ListFragment::containerList, &ListFragment::setContainerList)
        .archived("test::containers")
        .notCopied();
}

QBTSingleClipContainerPtr ListFragment::addElement(const QString& name, const QString& groupName,
                                                   const ZWClassInfo* clipClass)
{
    // A null clipClass falls back to ScreenTestClip, so addElement("a") makes a single container
    // of that class.
    auto container = QBTClipContainer::create<QBTSingleClipContainer>(
        name, clipClass ? clipClass : &ScreenTestClip::staticClassInfo());
    containers.append(container);
    // An empty group name leaves the container out of every group. Otherwise it goes last in the
    // named group, at an index equal to that group's current size.
    if (!groupName.isEmpty())
        clipContainerGroupNamed(groupName)->insertClipContainer(
            container, clipContainerGroupNamed(groupName)->contents().size());
    clipContainersDidChange();
    return container;
}

ZWObjectPtr ListFragment::copyObject() const
{
    auto copy = std::dynamic_pointer_cast<ListFragment>(QBTFragment::copyObject());
    QHash<const QBTClipContainer*, QBTClipContainerPtr> mapping;
    for (const QBTClipContainerPtr& container : containers) {
        auto containerCopy = std::dynamic_pointer_cast<QBTClipContainer>(container->copyObject());
        copy->containers.append(containerCopy);
        mapping.insert(container.get(), containerCopy);
    }
    // Groups are rebuilt through the mapping, so a copied group refers to the copy's own
    // containers and not to the original's.
    copy->_copyClipContainerGroups(clipContainerGroups(), mapping);
    copy->_copyScreenGuides(screenGuides());
    return copy;
}

void ListFragment::encodeWithCoder(ZWCoder& coder) const
{
    QBTFragment::encodeWithCoder(coder);
    encodeProperties(coder, staticClassInfo());
}

bool ListFragment::initWithCoder(ZWCoder& coder)
{
    if (!QBTFragment::initWithCoder(coder) || !decodeProperties(coder, staticClassInfo()))
        return false;
    // Only archives lacking the group key have their containers placed into default groups here.
    if (!coder.containsValueForKey(QStringLiteral("QBT::clipContainerGroups")))
        _placeClipContainersIntoDefaultGroups();
    clipContainersDidChange();
    return true;
}

void RegisterScreenTestTypes()
{
    QBTScreensRegisterTypes();
    auto& registry = ZWClassRegistry::shared();
    registry.registerClass<ScreenTestClip>();
    registry.registerClass<NestingTestClip>();
    registry.registerClass<NamingServiceNode>();
    registry.registerClass<OrderedAppPatch>();
    registry.registerClass<ListFragment>();
}
