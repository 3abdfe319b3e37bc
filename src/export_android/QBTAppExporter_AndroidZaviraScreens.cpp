// What screens ask of the Android exporter while they write themselves: activity names, drawer screens,
// the first-launch start code and the screen and activity writers.

#include "QBTActivityWriter_Android.h"
#include "QBTAppExporter_AndroidZavira.h"
#include "QBTAppPatchRootNode.h"
#include "QBTClipBaseElement.h"
#include "QBTCodeGenHelpers.h"
#include "QBTFragment.h"
#include "QBTFragmentWriter_Android.h"
#include "QBTInteractEventDescriptor.h"
#include "QBTInteractEventSequence.h"
#include "QBTMenuFragment.h"
#include "QBTSingleClipContainer.h"
#include "ZWLog.h"
#include "ZWStringFormat.h"

// The activity name is the fragment class name cut at the last "Fragment" with "Activity"
// appended, dropping what followed. So HomeFragment gives HomeActivity, MainFragmentView gives
// MainActivity, and a name without "Fragment" is returned unchanged.
QString QBTAppExporter_AndroidZavira::activityClassNameForFragment(const TBNNode* fragment)
{
    if (!fragment)
        return QString();
    const QString className = classNameForFragment(fragment);
    const qsizetype at = className.lastIndexOf(QLatin1String("Fragment"));
    return at < 0 ? className : className.left(at) + QStringLiteral("Activity");
}

QString QBTAppExporter_AndroidZavira::activityClassNameForWrittenFragment(const TBNNode* fragment) const
{
    // The lookup matches by node pointer identity; a fragment that has no entry gives a null
    // string.
    for (const auto& [screen, activityClass] : m_activityClassNames) {
        if (screen == fragment)
            return activityClass;
    }
    return QString();
}

void QBTAppExporter_AndroidZavira::fragmentUsesAndroidActivity(const TBNNode* fragment, const QString& activityName)
{
    ZWLog(QStringLiteral("%s, frag '%@', activityname '%@'"), ZW_METHOD_NAME, fragment ? fragment->name() : QString(),
          activityName);
    setActivityClassNameForFragment(fragment, activityName);
}

// Walks every clip of the screen and, for each enabled tap or long-press interaction, collects the
// targets of show/hide steps that are menu fragments. Each drawer appears once, in the order first
// seen.
QList<TBNNodePtr> QBTAppExporter_AndroidZavira::collectDrawerMenusTargetedInFragment(const TBNNode* fragment)
{
    QList<TBNNodePtr> drawers;
    const auto* screen = dynamic_cast<const QBTFragment*>(fragment);
    if (!screen)
        return drawers;
    for (const QBTClipContainerPtr& container : screen->clipContainers()) {
        QList<QBTClipBaseElementPtr> elements;
        // A single-clip container contributes its one clip; any other container contributes its
        // clips and gaps, and null entries are skipped below.
        if (const auto* single = dynamic_cast<const QBTSingleClipContainer*>(container.get()))
            elements.append(single->clip());
        else if (container)
            elements = container->clipsAndGaps();
        for (const QBTClipBaseElementPtr& element : elements) {
            if (!element)
                continue;
            for (const qint64 kind : {qint64(QBTTouchInteractionTap), qint64(QBTTouchInteractionLongPress)}) {
                // enabledInteractions is a bit mask; a kind whose bit is clear is skipped even if
                // an event sequence exists for it.
                if (!(element->enabledInteractions() & quint64(kind)))
                    continue;
                const QBTInteractEventSequencePtr sequence = element->interactEventsForTouchInteraction(kind);
                if (!sequence)
                    continue;
                for (const QBTInteractEventDescriptorPtr& step : sequence->interactEvents()) {
                    if (!step || step->eventAction() != QBTInteractEventActionShowHide)
                        continue;
                    auto drawer = std::dynamic_pointer_cast<QBTMenuFragment>(step->targetInProject());
                    if (drawer && !drawers.contains(drawer))
                        drawers.append(drawer);
                }
            }
        }
    }
    return drawers;
}

QString QBTAppExporter_AndroidZavira::codeForActivityMethodNamed(const QString&, const TBNNode* fragment)
{
    const auto* root = dynamic_cast<const QBTAppPatchRootNode*>(rootNode().get());
    // Only the root's first-launch screen gets extra code, a comment block indented by eight
    // spaces. Every other screen gets a null string, and the method name is ignored.
    if (!fragment || !root || root->firstLaunchFragment().get() != fragment)
        return QString();
    return VivuIndentedString(QStringLiteral("\n// This is the app's first launch activity.\n"
                                             "// The UI is ready and the app may be brought to front next.\n\n"),
                              8);
}

std::unique_ptr<QBTAndroidFragmentWriting> QBTAppExporter_AndroidZavira::makeAndroidFragmentWriter()
{
    return std::make_unique<QBTFragmentWriter_Android>();
}

std::unique_ptr<QBTAndroidActivityWriting> QBTAppExporter_AndroidZavira::makeAndroidActivityWriter()
{
    return std::make_unique<QBTActivityWriter_Android>();
}

QString QBTAppExporter_AndroidZavira::writeClipLayoutDescsCodeForNestedFragment(
    QBTFragment& stencil, const QList<QBTMobileScreenFormat>& formats, QBTClipBaseElement& fragmentContainer,
    const QBTLayoutFramesByScreenFormat& containerLayoutFrames)
{
    return QBTFragmentWriter_Android::writeClipLayoutDescsCodeForNestedFragment(stencil, formats, fragmentContainer,
                                                                                containerLayoutFrames, *this);
}
