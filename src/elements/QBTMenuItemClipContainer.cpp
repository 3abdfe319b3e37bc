/*
 * Sets up a menu item container named "Menu item" when given a null name. It creates a button
 * element when no class is preferred, then makes whichever element it holds go back, with the
 * default animation, on a tap.
 */
#include "QBTMenuItemClipContainer.h"

#include "QBTInteractEventDescriptor.h"
#include "QBTInteractEventSequence.h"

ZW_DEFINE_CLASS(QBTMenuItemClipContainer, QBTSingleClipContainer)

const QString QBTMenuItemClipContainer::kButtonClipClassName = QStringLiteral("QBTButtonClip");

void QBTMenuItemClipContainer::initWithName(const QString& name, const ZWClassInfo* preferredClipClass,
                                            const ZWObjectPtr& plugin)
{
    const QString containerName = name.isNull() ? QStringLiteral("Menu item") : name;
    QBTSingleClipContainer::initWithName(containerName, preferredClipClass, plugin);
    if (!preferredClipClass)
        setClip(makeClipOfClassNamed(kButtonClipClassName, containerName));
    // With no element held, the container stays without any tap action.
    const QBTClipBaseElementPtr element = clip();
    if (!element)
        return;
    // The tap bit is ORed in, so interactions the element already enables stay on.
    element->setEnabledInteractions(element->enabledInteractions() | QBTTouchInteractionTap);
    auto goBack = std::make_shared<QBTInteractEventDescriptor>();
    goBack->setEventAction(QBTInteractEventActionGoBack);
    goBack->setAnimationId(kQBTAnimateAction_Default);
    auto sequence = std::make_shared<QBTInteractEventSequence>(QList<QBTInteractEventDescriptorPtr>{goBack});
    // The one-step sequence is registered for the tap interaction only.
    element->setInteractEvents(sequence, QBTTouchInteractionTap);
}
