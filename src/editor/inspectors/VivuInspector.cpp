/*
 * The base of the inspectors. It owns its view and refers to inspected objects through
 * ZWObjectRef, which reads null once an object is gone. Refreshes and drag layouts asked for
 * during event tracking are deferred through a notification addressed to the inspector itself.
 * Every edit goes through applyEdit, which records each target's old value as {target, property,
 * value}, sets the new value, registers one undo step (or joins the running drag step through
 * m_dragStep) and runs the follow-ups. setPropertiesFromUndo replays a step and registers its
 * reverse, so undo and redo alternate. The file also builds the menus of project screens, switches
 * and elements, and switches Tab focus on the scrub fields.
 */
#include "VivuInspector.h"

#include "QBTAppPatch.h"
#include "QBTClipBaseElement.h"
#include "QBTDocument.h"
#include "QBTFragment.h"
#include "QBTFragmentLayoutAndNotify.h"
#include "QBTLocalizationSheetNode.h"
#include "QBTMenuFragment.h"
#include "QBTNestableFragment.h"
#include "QBTProjectNotifications.h"
#include "QBTSwitchNode.h"
#include "VivuDocumentServices.h"
#include "VivuInspectorDelegate.h"
#include "VivuLayer.h"
#include "VivuLayerOwnedBaseNode.h"
#include "VivuPatch.h"
#include "VivuTiledPatch.h"
#include "ZWClassInfo.h"
#include "ZWLog.h"
#include "ZWNotificationQueue.h"
#include "ZWNumberScrubField.h"
#include "ZWObject.h"
#include "ZWPopUpButton.h"
#include "ZWRunLoop.h"
#include "ZWUndoManager.h"

#include <QTimer>
#include <QWidget>

const QString VivuInspector::kDefaultActionName = QStringLiteral("Set Property");

namespace {

// These keys form an undo record {target, property, value} and an undo step {records, followUps}.
const QString kTargetKey = QStringLiteral("target");
const QString kPropertyKey = QStringLiteral("property");
const QString kValueKey = QStringLiteral("value");
const QString kRecordsKey = QStringLiteral("records");
const QString kFollowUpsKey = QStringLiteral("followUps");
// Posted to the inspector itself from the main queue in the default mode only: what waited for the end
// of event tracking.
const QString kDeferredWorkNotification = QStringLiteral("VivuInspectorDeferredWork");

// The menu tags of go-to targets start here.
constexpr int kGoToTargetsBaseTag = 2500;

// The target is held as a ZWObjectRef, so a record reads a null target once the object is gone.
QVariant refVariant(ZWObject* object)
{
    return QVariant::fromValue(ZWObjectRef(object));
}

// Two invalid variants count as equal, and a valid variant never equals an invalid one. So a
// target with no current value always counts as changed by a valid new value.
bool sameValue(const QVariant& a, const QVariant& b)
{
    return a.isValid() == b.isValid() && (!a.isValid() || a == b);
}

} // namespace

// When the target holds no value, the record has no "value" key, and replaying it sets an invalid
// QVariant, which puts "none" back.
QVariantMap VivuInspector::undoRecordForCurrentValue(ZWObject* target, const QString& key)
{
    QVariantMap record{{kTargetKey, refVariant(target)}, {kPropertyKey, key}};
    const QVariant current = target ? target->valueForKey(key) : QVariant();
    if (current.isValid())
        record.insert(kValueKey, current);
    return record;
}

ZWObject* VivuInspector::undoRecordTarget(const QVariantMap& record)
{
    return record.value(kTargetKey).value<ZWObjectRef>().zwObject();
}

// The target's current value is read into the reverse record before the record's value is set, so
// the reverse restores what the replay overwrites. For example, with {T, "opacity", 0.5} while T
// holds 0.8, T becomes 0.5 and the answer is {T, "opacity", 0.8}.
QVariantMap VivuInspector::swapUndoRecord(const QVariantMap& record)
{
    ZWObject* target = undoRecordTarget(record);
    if (!target)
        return {};
    const QString key = record.value(kPropertyKey).toString();
    QVariantMap reverse = undoRecordForCurrentValue(target, key);
    // Extra keys of the record carry over into the reverse. "value" is skipped, so a missing
    // current value stays missing in the reverse.
    for (auto it = record.cbegin(); it != record.cend(); ++it) {
        if (it.key() != kValueKey && !reverse.contains(it.key()))
            reverse.insert(it.key(), it.value());
    }
    // A record without "value" sets an invalid QVariant here.
    target->setValueForKey(record.value(kValueKey), key);
    return reverse;
}

QVariant VivuInspector::strongVariant(const ZWObject* object)
{
    // lock() gives null when no shared_ptr owns the object, so the variant then holds an empty
    // pointer.
    return object ? ZWVariant(std::const_pointer_cast<ZWObject>(object->weak_from_this().lock())) : QVariant();
}

// A null view is replaced by an empty widget, so the view starts out non-null. The inspector
// observes only deferred-work notifications whose object is itself.
VivuInspector::VivuInspector(QWidget* view, QObject* parent) : QObject(parent), m_view(view ? view : new QWidget)
{
    m_deferredToken = ZWNotificationCenter::defaultCenter().observe(kDeferredWorkNotification, ZWObjectRef(this),
                                                                    [this](const ZWNotification&) { runDeferredWork(); });
}

VivuInspector::~VivuInspector()
{
    // Observation is removed before the members are torn down, so a deferred-work notification
    // still queued for this inspector no longer reaches runDeferredWork.
    ZWNotificationCenter::defaultCenter().removeObserver(ZWObjectRef(this));
    stopObservingPatch();
    // m_view is a QPointer, so a view deleted elsewhere gives null here, and the delete does
    // nothing.
    delete m_view.data();
}

QBTDocument* VivuInspector::document()
{
    // Without a delegate there is no document, so edits register no undo and layout only marks
    // elements.
    return m_delegate ? m_delegate->documentForInspector(this) : nullptr;
}

// --- what is inspected

void VivuInspector::stopObservingPatch()
{
    // A patch that is already gone reads null and is skipped; the ref is cleared either way.
    if (TBNMutablePatch* patch = watchedPatch())
        patch->removeNodeObserver(this);
    m_watchedPatch = {};
}

void VivuInspector::inspectObject(ZWObject* object)
{
    stopObservingPatch();
    m_inspected = ZWObjectRef(object);
    // A null object leaves nothing inspected and refreshes nothing.
    if (!object)
        return;
    updateDisplay();
    updateKeyframeDisplayForCurrentTime();
    if (!wantsNodeObserverOnLayerOwner())
        return;
    TBNMutablePatch* owner = nullptr;
    // The layer test comes first, so an object that is both a layer and a node uses the layer's
    // owner.
    if (auto* layer = dynamic_cast<VivuLayer*>(object))
        owner = layer->owner();
    else if (auto* node = dynamic_cast<TBNNode*>(object))
        owner = node->owner();
    if (owner) {
        m_watchedPatch = ZWObjectRef(owner);
        owner->addNodeObserver(this);
    }
}

ZWObject* VivuInspector::inspectedObject() const
{
    return m_inspected.zwObject();
}

void VivuInspector::inspectObjects(const QList<ZWObject*>& objects)
{
    stopObservingPatch();
    // Each object is kept as a ZWObjectRef; inspectedObjects later answers the ones still alive,
    // in the same order.
    QList<ZWObjectRef> kept;
    for (ZWObject* object : objects)
        kept.append(ZWObjectRef(object));
    m_inspectedObjects = kept;
    // The last object becomes the inspected one: [A, B] inspects B.
    m_inspected = objects.isEmpty() ? ZWObjectRef() : ZWObjectRef(objects.last());
    if (inspectedObject())
        updateDisplay();
}

std::optional<QList<ZWObject*>> VivuInspector::inspectedObjects() const
{
    // nullopt tells "never called" apart from an empty list that was passed in.
    if (!m_inspectedObjects)
        return std::nullopt;
    QList<ZWObject*> objects;
    for (const ZWObjectRef& ref : *m_inspectedObjects) {
        if (ZWObject* object = ref.zwObject())
            objects.append(object);
    }
    return objects;
}

// --- refreshing

void VivuInspector::requestRefresh()
{
    // In default mode the refresh runs now, and the pending flag is cleared so that a deferred
    // pass queued earlier does not refresh a second time.
    if (ZWRunLoop::currentMode() == ZWRunLoopMode::Default) {
        m_refreshPending = false;
        updateDisplay();
        return;
    }
    // The flag is set and a deferred-work notification is queued. runDeferredWork refreshes once
    // and clears the flag, so later posts find nothing to do.
    m_refreshPending = true;
    ZWNotificationQueue::defaultQueue().enqueue(ZWNotification(kDeferredWorkNotification, ZWObjectRef(this)),
                                                ZWNotificationQueue::PostingStyle::ASAP);
}

void VivuInspector::runDeferredWork()
{
    // Layout runs before the refresh, so the controls read the laid-out state.
    if (m_layoutAtRelease) {
        m_layoutAtRelease = false;
        QList<ZWObject*> targets;
        // Targets destroyed since they were scheduled are dropped.
        for (const ZWObjectRef& ref : std::as_const(m_layoutPending)) {
            if (ZWObject* object = ref.zwObject())
                targets.append(object);
        }
        // The list is cleared before the layout, so a turn timer still pending finds it empty and
        // skips.
        m_layoutPending.clear();
        performLayoutAndNotify(targets);
    }
    if (m_refreshPending) {
        m_refreshPending = false;
        updateDisplay();
    }
}

void VivuInspector::nodesWereModified(const QList<std::shared_ptr<TBNNode>>&, TBNMutablePatch*,
                                      const QVariantMap& contextInfo)
{
    // Only a visible inspector reacts, and only to changes whose context names the inspected
    // object as "layer".
    if (m_visible && inspectedObject()
        && ZWObjectFromVariant(contextInfo.value(QStringLiteral("layer"))).get() == inspectedObject())
        updateDisplay();
}

// --- telling the rest of the system

void VivuInspector::notifyOfModifiedNode(const std::shared_ptr<TBNNode>& node, bool isSpatialChangeOnly)
{
    if (!node) {
        ZWLog(QStringLiteral("** %s (%@): warning -- node argument is nil"), "notifyOfModifiedNode", objectName());
        return;
    }
    auto* owned = dynamic_cast<VivuLayerOwnedBaseNode*>(node.get());
    // Only layer-owned nodes have a controlling layer; for any other node, the patch is told with
    // a null layer.
    const std::shared_ptr<VivuLayer> layer = owned ? owned->controllingLayer() : nullptr;
    auto* patch = dynamic_cast<VivuPatch*>(node->owner());
    // The layer is told first, then the patch, and the notification is posted last.
    if (layer)
        layer->ownedNodeWasModified(node);
    if (patch)
        patch->layerCompositingWasModified(layer.get());
    QVariantMap info{{QStringLiteral("sender"), QVariant::fromValue(ZWObjectRef(this))},
                     {QStringLiteral("modifiedNode"), ZWVariant(node)}};
    // The key is left out, rather than set to false, when the change is not spatial only.
    if (isSpatialChangeOnly)
        info.insert(QStringLiteral("isSpatialChangeOnly"), true);
    // When the owner is not a VivuPatch, the notification's object is a null ref.
    ZWNotificationCenter::defaultCenter().post(kQBTDocumentPatchWasModifiedNotification, ZWObjectRef(patch), info);
}

void VivuInspector::didUpdateAutoKeyframeableNode(const std::shared_ptr<TBNNode>& node,
                                                  const std::optional<QStringList>& modifiedProperties)
{
    if (!node)
        return;
    auto* owned = dynamic_cast<VivuLayerOwnedBaseNode*>(node.get());
    // This follows the same path as notifyOfModifiedNode, except that the delegate receives the
    // info instead of a notification being posted.
    if (auto* patch = dynamic_cast<VivuPatch*>(node->owner()))
        patch->layerCompositingWasModified(owned ? owned->controllingLayer().get() : nullptr);
    QVariantMap info{{QStringLiteral("modifiedNode"), ZWVariant(node)}};
    if (modifiedProperties)
        info.insert(QStringLiteral("modifiedProperties"), *modifiedProperties);
    if (m_delegate)
        m_delegate->inspectorDidUpdateAutoKeyframeableProperties(this, info);
    updateKeyframeDisplayForCurrentTime();
}

qint64 VivuInspector::currentFrameInLayer()
{
    QBTDocument* doc = document();
    if (!doc)
        return 0;
    // Without an inspected layer or a tiled patch, the document frame is answered as it is. A
    // fresh, empty parent cache is used on each call.
    auto* layer = dynamic_cast<VivuLayer*>(inspectedObject());
    VivuPatch* patch = doc->tiledPatch();
    if (!layer || !patch)
        return doc->currentFrame();
    std::optional<VivuParentChain> cachedParents;
    return patch->convertFrameToLayer(doc->currentFrame(), layer, &cachedParents);
}

// --- the edit path

bool VivuInspector::applyEdit(const QList<ZWObject*>& targets, const QString& key, const QVariant& value,
                              VivuInspectorFollowUps followUps, const QString& actionName)
{
    // First pass. Targets without the key, or with a read-only key, are skipped, and so are
    // targets that already hold the value. For example, with value 0.8 and targets A (0.5), B
    // (0.8) and C (no key), only A changes, and its record holds 0.5.
    QList<ZWObject*> changing;
    QVariantList records;
    for (ZWObject* target : targets) {
        const ZWPropertyAccessor* property = target ? target->classInfo().findProperty(key) : nullptr;
        if (!property || !property->isWritable())
            continue;
        if (!property->acceptsInspectedValue(value)) {
            ZWLog(QStringLiteral("** %s: %@ refuses the value %@ for %@"), "applyEdit", target->className(),
                  value.toString(), key);
            // A refusal aborts the whole edit before any target is set.
            return false;
        }
        const QVariantMap record = undoRecordForCurrentValue(target, key);
        if (sameValue(record.value(kValueKey), value))
            continue;
        changing.append(target);
        records.append(record);
    }
    // With nothing to change, no undo step is registered and no follow-ups run.
    if (changing.isEmpty())
        return false;

    QBTDocument* doc = document();
    ZWUndoManager* undo = doc ? doc->undoManager() : nullptr;
    // A later edit of a drag joins the drag's step when nothing else was registered since and the step
    // holds the value before the drag of every target it changes.
    QList<const void*> changingIds;
    for (ZWObject* target : changing)
        changingIds.append(ZWObjectRef(target).identity());
    const bool sameGesture = m_dragStep.continuesStep(undo, key, changingIds);

    QVariantList applied;
    QList<const void*> recorded;
    // records[i] belongs to changing[i]. A target whose set fails gets no record, so undoing the
    // step leaves it alone.
    for (qsizetype i = 0; i < changing.size(); ++i) {
        if (changing[i]->setValueForKey(value, key)) {
            applied.append(records[i]);
            recorded.append(ZWObjectRef(changing[i]).identity());
        }
    }
    if (applied.isEmpty())
        return false;
    // A joined step registers nothing: the drag's first step already holds the value from before
    // the drag, so undo goes back past the whole drag.
    if (undo && !sameGesture) {
        undo->registerUndo(this, &VivuInspector::setPropertiesFromUndo,
                           QVariantMap{{kRecordsKey, applied}, {kFollowUpsKey, int(followUps.toInt())}});
        undo->setActionName(actionName.isEmpty() ? kDefaultActionName : actionName);
    }
    // Only a new step starts the drag record; a continued drag keeps its first one.
    if (!sameGesture)
        m_dragStep.didRegister(undo, key, recorded);
    // Follow-ups run after every edit, whether it joined a step or started one.
    runFollowUps(changing, followUps);
    return true;
}

void VivuInspector::setPropertiesFromUndo(const QVariantMap& step)
{
    QVariantList reverse;
    QList<ZWObject*> targets;
    bool inspectedChanged = false;
    // Put back in reverse order, so that a target named twice ends with its first value.
    const QVariantList records = step.value(kRecordsKey).toList();
    for (auto it = records.crbegin(); it != records.crend(); ++it) {
        const QVariantMap record = it->toMap();
        // Records whose target is gone come back empty and are skipped.
        const QVariantMap back = swapUndoRecord(record);
        if (back.isEmpty())
            continue;
        ZWObject* target = undoRecordTarget(record);
        inspectedChanged = inspectedChanged || target == inspectedObject();
        // Prepending while walking backward keeps the reverse records in their original order, so
        // the next replay walks them backward again. For example, [r1, r2] replays r2 and then r1,
        // and gives [b1, b2].
        targets.prepend(target);
        reverse.prepend(back);
    }
    // The reverse step is registered with the same follow-ups, so the next undo or redo replays
    // it.
    if (QBTDocument* doc = document(); doc && doc->undoManager())
        doc->undoManager()->registerUndo(this, &VivuInspector::setPropertiesFromUndo,
                                         QVariantMap{{kRecordsKey, reverse}, {kFollowUpsKey, step.value(kFollowUpsKey)}});
    // Any replay ends the drag step, so a later drag edit starts a new step instead of joining one
    // that was undone.
    m_dragStep.forget();
    VivuInspectorFollowUps followUps(VivuInspectorFollowUps::fromInt(step.value(kFollowUpsKey).toInt()));
    // Refresh is added when the inspected object was touched, even if the edit did not ask for it.
    if (inspectedChanged)
        followUps |= VivuInspectorFollowUp::Refresh;
    runFollowUps(targets, followUps);
}

void VivuInspector::setValueForProperty(const QVariant& value, const QString& key, ZWObject* target,
                                        const QString& actionName)
{
    if (!target || key.isEmpty() || !value.isValid())
        return;
    applyEdit({target}, key, value, {}, actionName);
}

void VivuInspector::setPropertyFromUndo(const QVariantMap& record)
{
    // The record is wrapped as a one-record step with no follow-ups, so the reverse that gets
    // registered is a whole step.
    setPropertiesFromUndo(QVariantMap{{kRecordsKey, QVariantList{record}}, {kFollowUpsKey, 0}});
}

void VivuInspector::runFollowUps(const QList<ZWObject*>& targets, VivuInspectorFollowUps followUps)
{
    QBTDocument* doc = document();
    QBTAppPatch* graph = doc ? doc->appPatch() : nullptr;
    auto& center = ZWNotificationCenter::defaultCenter();
    // During event tracking (a drag), layout is batched to once per turn plus once at release;
    // otherwise it runs now.
    if (followUps & VivuInspectorFollowUp::LayoutAndNotify) {
        if (ZWRunLoop::currentMode() == ZWRunLoopMode::EventTracking)
            scheduleDragLayout(targets);
        else
            performLayoutAndNotify(targets);
    }
    // Only targets that are layer-owned nodes with a controlling layer count here, and each one
    // posts with its own layer's owner.
    if (followUps & VivuInspectorFollowUp::TextNodeChanged) {
        for (ZWObject* target : targets) {
            auto* node = dynamic_cast<VivuLayerOwnedBaseNode*>(target);
            const std::shared_ptr<VivuLayer> layer = node ? node->controllingLayer() : nullptr;
            if (!layer)
                continue;
            layer->ownedNodeWasModified(std::dynamic_pointer_cast<TBNNode>(node->shared_from_this()));
            center.post(kQBTDocumentPatchWasModifiedNotification, ZWObjectRef(layer->owner()));
        }
    }
    if (followUps & VivuInspectorFollowUp::LocalizationSheetChanged) {
        // Without a graph or a localization sheet, nothing is saved and nothing is posted.
        if (QBTLocalizationSheetNode* sheet = graph ? graph->localizationSheet() : nullptr) {
            for (ZWObject* target : targets) {
                if (auto* element = dynamic_cast<QBTClipBaseElement*>(target))
                    sheet->saveLocalizationDataFromClip(*element);
            }
            center.post(kQBTDocumentAppPatchWasModifiedNotification, ZWObjectRef(graph),
                        {{QStringLiteral("modifiedNode"), strongVariant(sheet)},
                         {QStringLiteral("modifiedOutsideEditor"), true}});
        }
    }
    if ((followUps & VivuInspectorFollowUp::ProjectMapLinksChanged) && graph) {
        graph->recreateConnectionsForFragmentLinks();
        center.post(kQBTDocumentAppPatchWasModifiedNotification, ZWObjectRef(graph));
    }
    // Refresh goes through requestRefresh, so it waits while events are tracked.
    if (followUps & VivuInspectorFollowUp::Refresh)
        requestRefresh();
    // The selection is posted again as the targets plus the screen in editing, with this inspector
    // as the sender.
    if ((followUps & VivuInspectorFollowUp::FullRefresh) && doc) {
        QVariantList clips;
        for (ZWObject* target : targets)
            clips.append(strongVariant(target));
        QVariantList screens;
        if (QBTFragment* screen = doc->fragmentInEditing())
            screens.append(strongVariant(screen));
        center.post(kQBTDocumentProjectLevelSelectionDidChangeNotification, ZWObjectRef(doc),
                    {{QStringLiteral("selectedClips"), clips},
                     {QStringLiteral("selectedProjectNodes"), screens},
                     {QStringLiteral("sender"), QVariant::fromValue(ZWObjectRef(this))}});
    }
}

void VivuInspector::scheduleDragLayout(const QList<ZWObject*>& targets)
{
    // A target scheduled twice during one drag is laid out once.
    for (ZWObject* target : targets) {
        const ZWObjectRef ref(target);
        if (!m_layoutPending.contains(ref))
            m_layoutPending.append(ref);
    }
    // The release path: the flag is set and a notification is queued, which runs the layout once
    // the run loop is back in default mode.
    m_layoutAtRelease = true;
    ZWNotificationQueue::defaultQueue().enqueue(ZWNotification(kDeferredWorkNotification, ZWObjectRef(this)),
                                                ZWNotificationQueue::PostingStyle::ASAP);
    // At most one timer is pending at a time; later calls before it fires only add targets.
    if (m_layoutTurnScheduled)
        return;
    m_layoutTurnScheduled = true;
    // A 0 ms single shot runs on the event loop's next turn.
    QTimer::singleShot(0, this, [this] {
        m_layoutTurnScheduled = false;
        if (m_layoutPending.isEmpty())
            return; // the end of the drag laid out already
        QList<ZWObject*> pending;
        for (const ZWObjectRef& ref : std::as_const(m_layoutPending)) {
            if (ZWObject* object = ref.zwObject())
                pending.append(object);
        }
        // The list is not cleared here, so the release layout runs again with the same targets
        // when the drag ends.
        performLayoutAndNotify(pending);
    });
}

void VivuInspector::performLayoutAndNotify(const QList<ZWObject*>& targets)
{
    QBTDocument* doc = document();
    // Without a screen in editing, the elements are only marked as needing layout. With one, they
    // go to QBTPerformClipLayoutAndNotify and are not marked here.
    QBTFragment* screen = doc ? doc->fragmentInEditing() : nullptr;
    QVariantList elements;
    for (ZWObject* target : targets) {
        if (auto* element = dynamic_cast<QBTClipBaseElement*>(target)) {
            if (!screen)
                element->setNeedsLayout(true);
            elements.append(strongVariant(element));
        }
    }
    if (screen)
        QBTPerformClipLayoutAndNotify(*screen, QVariant::fromValue(ZWObjectRef(this)), elements);
}

// --- menus of project objects

ZWMenuModel VivuInspector::goToTargetsMenu(const ZWMenuItem::Action& action)
{
    ZWMenuModel menu(QStringLiteral("<goToTargets>"));
    // "- No target" has tag 0, below the range of the target tags.
    menu.addItem(QStringLiteral("- No target"), 0).setAction(action);
    menu.addSeparator();
    QBTDocument* doc = document();
    QBTAppPatch* graph = doc ? doc->appPatch() : nullptr;
    // Tags count up from 2500 for each screen and switch added, so a tag still at 2500 at the end
    // means no target was added.
    int tag = kGoToTargetsBaseTag;
    if (graph) {
        for (const TBNNodePtr& node : graph->fragments()) {
            auto* screen = dynamic_cast<QBTFragment*>(node.get());
            auto* menuScreen = dynamic_cast<QBTMenuFragment*>(node.get());
            // Nodes that are not fragments are skipped, as are nestable fragments and menu
            // fragments whose format is 1.
            if (!screen || dynamic_cast<QBTNestableFragment*>(node.get()) || (menuScreen && menuScreen->menuFormat() == 1))
                continue;
            ZWMenuItem& item =
                menu.addItem(screen->name().isEmpty() ? QStringLiteral("(untitled fragment)") : screen->name(), tag++);
            item.setRepresentedObject(ZWVariant(node));
            item.setAction(action);
        }
        const QList<QBTSwitchNodePtr> switches = graph->switches();
        if (!switches.isEmpty())
            menu.addSeparator();
        for (const QBTSwitchNodePtr& node : switches) {
            ZWMenuItem& item = menu.addItem(QString(), tag++);
            // Each switch item has empty text and shows two styled runs: the switch's name, then
            // "Runtime target".
            item.setRuns({{QStringLiteral("Switch '%1'  ").arg(node->name()), 10, true, QColor::fromRgbF(0, 0.1f, 0.3f, 0.54f)},
                          {QStringLiteral("Runtime target"), 10, false, QColor(Qt::black)}});
            item.setRepresentedObject(ZWVariant(node));
            item.setAction(action);
        }
    }
    // For example, a project with two screens and no switches ends at tag 2502 and gets no
    // placeholder.
    if (tag == kGoToTargetsBaseTag)
        menu.addItem(QStringLiteral("(No targets in this project)")).setEnabled(false);
    return menu;
}

ZWMenuModel VivuInspector::elementsMenu(const QBTFragment* screen, const ZWMenuItem::Action& action) const
{
    ZWMenuModel menu(QStringLiteral("<elements>"));
    if (screen) {
        for (const QBTClipBaseElementPtr& element : screen->allDataSourceClips()) {
            // Null elements and elements without a name are left out.
            if (!element || element->name().isEmpty())
                continue;
            ZWMenuItem& item = menu.addItem(element->name());
            item.setRepresentedObject(ZWVariant(element));
            item.setAction(action);
        }
    }
    // This also covers a null screen, which adds no items.
    if (menu.count() == 0)
        menu.addItem(QStringLiteral("(No suitable elements in this block)")).setEnabled(false);
    return menu;
}

void VivuInspector::populateGoToTargetsForPopupButton(ZWPopUpButton* button, const ZWMenuItem::Action& action)
{
    if (!button)
        return;
    // The button is enabled even when its menu holds only the disabled placeholder.
    button->setEnabled(true);
    button->setMenuModel(goToTargetsMenu(action));
}

void VivuInspector::populateElementsForPopupButton(ZWPopUpButton* button, const QBTFragment* screen,
                                                   const ZWMenuItem::Action& action) const
{
    if (!button)
        return;
    button->setEnabled(true);
    button->setMenuModel(elementsMenu(screen, action));
}

// --- tabbing

void VivuInspector::startTabbingBetweenScrubFields()
{
    // Only the view's direct children are affected. The TabFocus bit is added to each field's
    // focus policy, keeping its other bits, and this inspector becomes the field's delegate.
    for (auto* field : m_view->findChildren<ZWNumberScrubField*>(Qt::FindDirectChildrenOnly)) {
        field->setFocusPolicy(Qt::FocusPolicy(field->focusPolicy() | Qt::TabFocus));
        field->setDelegate(this);
    }
}

void VivuInspector::endTabbingBetweenScrubFields()
{
    // Only the TabFocus bit is removed; the fields keep this inspector as their delegate.
    for (auto* field : m_view->findChildren<ZWNumberScrubField*>(Qt::FindDirectChildrenOnly))
        field->setFocusPolicy(Qt::FocusPolicy(field->focusPolicy() & ~Qt::TabFocus));
}
