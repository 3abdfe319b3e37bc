/*
 * Lookups shared by the interaction writers: an element's own screen, the screen being exported
 * and its progress indicator, published actions, data sources and sheets, animation timing,
 * triggered steps and scroll guides. Most helpers reach through the element or fragment, narrow
 * with dynamic_cast, and return null, empty or false as soon as any link is missing. One helper
 * also records a warning both in the log and in the exporter's warnings list.
 */
#include "QBTInteractionCodeSupport.h"

#include "QBTAppExporter.h"
#include "QBTAppPatch.h"
#include "QBTClipBaseElement.h"
#include "QBTClipContainer.h"
#include "QBTClipContainerTraits.h"
#include "QBTCodeGenHelpers.h"
#include "QBTDataSheetNode.h"
#include "QBTFragment.h"
#include "QBTFragmentNeighbours.h"
#include "QBTInteractionNeighbours.h"
#include "QBTProgressIndicating.h"
#include "QBTScreenGuide.h"
#include "ZWLog.h"
#include "ZWVariantKinds.h"

// The element's screen is reached through its container's traits. The result is null when the
// container has no such traits or its owner is not a fragment.
QBTFragment* QBTOwnFragmentOfClip(const QBTClipBaseElement& clip)
{
    const ZWObjectPtr container = clip.clipContainer();
    const auto* traits = dynamic_cast<const QBTClipContainerTraits*>(container.get());
    return traits ? dynamic_cast<QBTFragment*>(traits->ownerFragment()) : nullptr;
}

// Returns the topmost fragment among the exporter's exporting project objects, or null when there
// is none.
std::shared_ptr<QBTFragment> QBTFragmentBeingWritten(const QBTAppExporter& exporter)
{
    return exporter.topmostExportingProjectObjectOfClass<QBTFragment>();
}

// Returns empty text when there is no screen being written or that screen has no indicator
// element.
QString QBTProgressIndicatorVarName(const QBTAppExporter& exporter)
{
    const std::shared_ptr<QBTFragment> fragment = QBTFragmentBeingWritten(exporter);
    const QBTClipBaseElementPtr indicator = fragment ? fragment->progressIndicatorClip() : nullptr;
    return indicator ? exporter.varNameForWrittenClip(indicator.get()) : QString();
}

bool QBTProgressIndicatorBlocksUserInput(const QBTAppExporter& exporter)
{
    const std::shared_ptr<QBTFragment> fragment = QBTFragmentBeingWritten(exporter);
    const QBTClipBaseElementPtr indicator = fragment ? fragment->progressIndicatorClip() : nullptr;
    // An indicator that does not implement QBTProgressIndicating never blocks input.
    const auto* progress = dynamic_cast<const QBTProgressIndicating*>(indicator.get());
    return progress && progress->blocksUserInput();
}

bool QBTFragmentIsStencil(const QBTFragment* fragment)
{
    // A fragment counts as a stencil exactly when it has nestable traits; a null fragment gives
    // false.
    return dynamic_cast<const QBTNestableFragmentTraits*>(fragment) != nullptr;
}

QString QBTInteractTargetNameForComment(const ZWObjectPtr& target)
{
    // Node and layer names pass through QBTCommentSafeString. Other objects give their bare class
    // name, and a null target gives "(null)".
    if (const auto* node = dynamic_cast<const TBNNode*>(target.get()))
        return QBTCommentSafeString(node->name());
    if (const auto* layer = dynamic_cast<const VivuLayer*>(target.get()))
        return QBTCommentSafeString(layer->name());
    return target ? target->classInfo().name() : QStringLiteral("(null)");
}

void QBTWarnOfPostSendTargetWithoutClass(QBTAppExporter& exporter, const QBTClipBaseElement& clip,
                                         const ZWObjectPtr& target)
{
    const QString message = ZWFormat(QStringLiteral("** writing clip '%@': no class for the screen '%@' shown after "
                                                    "sending; the app stays on its screen"),
                                     clip.name(), QBTInteractTargetNameForComment(target));
    ZWLog(QStringLiteral("%@"), message);
    exporter.warnings().append(message);
}

// Every occurrence of each marker is replaced, not just the first.
QString QBTReplaceInteractActionMarkers(const QString& code, const QString& finished, const QString& canceled)
{
    QString result = code;
    result.replace(QStringLiteral("{{ACTION_FINISHED}}"), finished);
    result.replace(QStringLiteral("{{ACTION_CANCELED}}"), canceled);
    return result;
}

QBTCustomInteractEventActionPtr QBTCurrentDefinitionOfPublishedAction(const QBTCustomInteractEventActionPtr& target)
{
    // For a non-null target, the search below covers the published actions of its owner element or
    // owner screen. The first one with the same identifier wins. When the owner is neither kind or
    // nothing matches, the given action is returned unchanged.
    if (!target)
        return nullptr;
    QList<QBTCustomInteractEventActionPtr> published;
    const ZWObjectPtr owner = target->owner();
    if (const auto* clip = dynamic_cast<const QBTClipBaseElement*>(owner.get()))
        published = clip->publishedCustomInteractEventActions();
    else if (const auto* fragment = dynamic_cast<const QBTFragment*>(owner.get()))
        published = fragment->publishedCustomInteractEventActions();
    for (const QBTCustomInteractEventActionPtr& action : published) {
        if (action && action->identifier() == target->identifier())
            return action;
    }
    return target;
}

bool QBTSequenceLeavesScreen(const QBTInteractEventSequence& sequence)
{
    // Null steps are skipped, and an empty sequence gives false.
    for (const QBTInteractEventDescriptorPtr& event : sequence.interactEvents()) {
        if (event && (event->eventAction() == QBTInteractEventActionGoBack ||
                      event->eventAction() == QBTInteractEventActionGoToTarget))
            return true;
    }
    return false;
}

QList<QBTClipBaseElementPtr> QBTSendDataSourceClips(const QBTInteractEventDescriptor& event, const QBTFragment* fragment)
{
    // With no explicit sources, every data-source element of the screen is used, or none when the
    // screen is null. With explicit sources, only those that are elements are kept.
    if (!event.hasDataCollectionSources())
        return fragment ? fragment->allDataSourceClips() : QList<QBTClipBaseElementPtr>();
    QList<QBTClipBaseElementPtr> clips;
    for (const ZWObjectPtr& source : event.dataCollectionSources()) {
        if (auto clip = std::dynamic_pointer_cast<QBTClipBaseElement>(source))
            clips.append(clip);
    }
    return clips;
}

bool QBTSendDataReadsSource(const QBTClipBaseElement& clip)
{
    // Visible elements are always read. Hidden ones are read only when their container exports as
    // invisible.
    if (!clip.isHidden())
        return true;
    const ZWObjectPtr container = clip.clipContainer();
    const auto* traits = dynamic_cast<const QBTClipContainerTraits*>(container.get());
    return traits && traits->exportsAsInvisible();
}

QString QBTSendDataValueKey(const QBTClipBaseElement& clip)
{
    const QString path = clip.contentsDataLinkagePath();
    // The data-linkage path is preferred over the name, and either is lower-cased; for example a
    // name "FirstName" gives "firstname".
    return (path.isEmpty() ? clip.name() : path).toLower();
}

QList<std::shared_ptr<QBTDataSheetNode>> QBTDataSheetsReloadedByTargetSlot(const QBTInteractEventDescriptor& event,
                                                                           const QBTClipBaseElement& clip)
{
    QList<std::shared_ptr<QBTDataSheetNode>> sheets;
    const QBTFragment* fragment = QBTOwnFragmentOfClip(clip);
    const QBTAppPatch* graph = fragment ? fragment->appPatchNode() : nullptr;
    // Without an own screen or app patch, no sheets are returned.
    if (!graph)
        return sheets;
    for (const TBNNodePtr& node : graph->allNodes()) {
        auto sheet = std::dynamic_pointer_cast<QBTDataSheetNode>(node);
        // A sheet qualifies only when it updates from a data slot and that slot equals the event's
        // target slot.
        if (sheet && sheet->updatesContentFromDataSlot() && sheet->contentUpdateSourceDataSlot() &&
            event.isTargetDataSlotEqualTo(sheet->contentUpdateSourceDataSlot()))
            sheets.append(sheet);
    }
    return sheets;
}

double QBTAnimationDuration(const QVariantMap& properties)
{
    const QVariant duration = properties.value(kQBTAnimateActionPropertyKey_Duration);
    // A numeric duration is used as is, "slow" gives 1.0, and anything else, including a missing
    // value, gives 0.25.
    if (ZWVariantIsNumber(duration))
        return duration.toDouble();
    if (duration.toString() == kQBTAnimateActionPropertyValueId_Slow)
        return 1.0;
    return 0.25;
}

double QBTAnimationStartDelay(const QVariantMap& properties)
{
    const QVariant delay = properties.value(kQBTAnimateActionPropertyKey_StartDelay);
    return ZWVariantIsNumber(delay) ? delay.toDouble() : 0.0;
}

// Clears the flag first, then sets it when the target is one of the own screen's containers, even
// an empty one. In that case the container's last entry is returned, or null when the container is
// empty.
QBTClipBaseElementPtr QBTShownOrHiddenClip(const QBTClipBaseElement& clip, const ZWObjectPtr& target, bool* ownContainer)
{
    if (ownContainer)
        *ownContainer = false;
    const QBTFragment* fragment = QBTOwnFragmentOfClip(clip);
    if (!fragment || !target)
        return nullptr;
    for (const QBTClipContainerPtr& container : fragment->clipContainers()) {
        if (container.get() != target.get())
            continue;
        if (ownContainer)
            *ownContainer = true;
        const QList<QBTClipBaseElementPtr> entries = container->clipsAndGaps();
        return entries.isEmpty() ? nullptr : entries.last();
    }
    return nullptr;
}

QString QBTProjectNodeName(const ZWObjectPtr& object)
{
    const auto* node = dynamic_cast<const TBNNode*>(object.get());
    return node ? node->name() : QString();
}

bool QBTClipIsListOrGrid(const QBTClipBaseElement& clip)
{
    // The class is checked by name, so subclasses of the grid container also count.
    return clip.classInfo().isSubclassOf(QStringLiteral("QBTGridContainerClip"));
}

QList<QBTInteractEventDescriptorPtr> QBTTriggeredAnimationSteps(const QBTClipBaseElement& clip, quint64 triggerType)
{
    QList<QBTInteractEventDescriptorPtr> steps;
    // Steps of all sequences for the trigger type are kept in order in one list, with null steps
    // dropped.
    for (const QBTInteractEventSequencePtr& sequence : clip.triggeredInteractEventSequencesForType(triggerType)) {
        for (const QBTInteractEventDescriptorPtr& event : sequence->interactEvents()) {
            if (event)
                steps.append(event);
        }
    }
    return steps;
}

qsizetype QBTScrollTriggerGuideIndexForStep(const QList<QBTScreenGuidePtr>& guides, const QBTInteractEventDescriptorPtr& event)
{
    // The event must not be null. A step without an associated trigger is matched with tag 0, and
    // the first guide with an equal tag wins.
    const qint64 tag = event->associatedTrigger() ? event->associatedTrigger()->triggererSceneTag() : 0;
    for (qsizetype i = 0; i < guides.size(); ++i) {
        if (guides[i]->tag() == tag)
            return i;
    }
    ZWLog(QStringLiteral("** %s: no scrolltrigger for evdesc with tag %ld: %@"), ZW_METHOD_NAME, tag, event.get());
    return -1;
}

QStringList QBTDataSheetColumnsReadByTouchActions(const QBTClipBaseElement& clip)
{
    QStringList columns;
    // Only touch kinds 1 and 16 are read, each only when its bit is enabled. Columns follow kind
    // order, and duplicates are kept.
    for (const qint64 kind : {qint64(1), qint64(16)}) {
        if (!(clip.enabledInteractions() & quint64(kind)))
            continue;
        const QBTInteractEventSequencePtr sequence = clip.interactEventsForTouchInteraction(kind);
        if (!sequence)
            continue;
        for (const QBTInteractEventDescriptorPtr& event : sequence->interactEvents()) {
            const QString column = event ? event->dataSourceColumnName() : QString();
            if (!column.isEmpty())
                columns.append(column);
        }
    }
    return columns;
}
