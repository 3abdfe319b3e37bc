/*
 * Adapts the generic start-screen steps to fragments. The start screen is created by class name
 * through the registry, and each later step acts only on nodes that are QBTFragment, passing over
 * any other node silently.
 */
#include "QBTFragmentStartScreenMaker.h"

#include "QBTFragment.h"
#include "ZWClassRegistry.h"
#include "ZWLog.h"

QBTProjectNodePtr QBTFragmentStartScreenMaker::makeStartScreen(const QString& name)
{
    // The registry builds the class by name, checked against QBTFragment's class info. The cast
    // yields null when the instance is missing or not a fragment.
    auto screen = std::dynamic_pointer_cast<QBTFragment>(ZWClassRegistry::shared().createInstance(
        QStringLiteral("QBTSequenceFragment"), &QBTFragment::staticClassInfo()));
    if (!screen) {
        ZWLog(QStringLiteral("** %s: no multi-page screen class is registered"), ZW_METHOD_NAME);
        return nullptr;
    }
    // What initWithName: gives: the name, and a patch named after it.
    screen->setName(name);
    // The patch name is formatted from the screen name, so renaming the screen later does not
    // rename the patch.
    screen->tiledPatch()->setName(ZWFormat(QStringLiteral("Fragment patch '%@'"), name));
    return screen;
}

void QBTFragmentStartScreenMaker::makeDefaultClipContainers(QBTProjectNode& screen)
{
    if (auto* fragment = dynamic_cast<QBTFragment*>(&screen))
        fragment->makeDefaultClipContainers();
}

void QBTFragmentStartScreenMaker::makeBackgroundShapeWithDefaultColor(QBTProjectNode& screen)
{
    if (auto* fragment = dynamic_cast<QBTFragment*>(&screen))
        fragment->makeBackgroundShapeWithDefaultColor();
}

void QBTFragmentStartScreenMaker::applyClipsToPatch(QBTProjectNode& screen)
{
    if (auto* fragment = dynamic_cast<QBTFragment*>(&screen))
        fragment->applyClipsToPatch();
}
