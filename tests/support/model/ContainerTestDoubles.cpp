/*
 * Gives the paged test screen an archived "groups" property, rebuilds its held-element set and
 * container names from those groups, posts its container-change notice, and registers the
 * container test classes. Encoding and decoding both run the superclass part first and then this
 * class's own properties, so the two sides must keep that order.
 */
#include "ContainerTestDoubles.h"

#include "QBTProjectNotifications.h"
#include "ZWClassRegistry.h"
#include "ZWCoder.h"
#include "ZWNotificationCenter.h"

ZW_DEFINE_CLASS_WITH_PROPERTIES(PagedScreen, FakeScreen)
ZW_DEFINE_CLASS(FakeScriptedPlugin, ZWObject)

void PagedScreen::defineProperties(ZWClassInfo& info)
{
    info.addProperty("groups", &PagedScreen::groupList, &PagedScreen::setGroupList).archived("test::groups");
}

void PagedScreen::encodeWithCoder(ZWCoder& coder) const
{
    SuperClass::encodeWithCoder(coder);
    encodeProperties(coder, staticClassInfo());
}

bool PagedScreen::initWithCoder(ZWCoder& coder)
{
    // If the superclass part fails, the groups are not decoded and false is returned.
    return SuperClass::initWithCoder(coder) && decodeProperties(coder, staticClassInfo());
}

void PagedScreen::refreshFromGroups()
{
    // Both records are cleared first, so a second call reflects only the current groups instead of
    // adding to the earlier results.
    heldClips.clear();
    containerNames.clear();
    for (const QBTClipContainerGroupPtr& group : std::as_const(groups)) {
        for (const QBTClipContainerPtr& container : group->contents()) {
            containerNames.append(container->name());
            for (const QBTClipBaseElementPtr& element : container->clips())
                heldClips.insert(element.get());
        }
    }
}

void PagedScreen::postContainersModified()
{
    ZWNotificationCenter::defaultCenter().post(kQBTFragmentClipContainersWereModifiedNotification, this);
}

void registerContainerTestTypes()
{
    registerClipTestTypes();
    ZWClassRegistry::shared().registerClass<PagedScreen>();
    ZWClassRegistry::shared().registerClass<FakeScriptedPlugin>();
}
