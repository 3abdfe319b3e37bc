// The sequence editor's commands that change which containers and elements a screen holds: copy and
// paste of tracks, duplicate, the deletes, the default background shape and the blade, each one undo
// step with its redo.

#include "QBTAppPatch.h"
#include "QBTClipBaseElement.h"
#include "QBTDocument.h"
#include "QBTInteractEventDescriptor.h"
#include "QBTInteractEventSequence.h"
#include "QBTLayoutRule.h"
#include "QBTProjectNotifications.h"
#include "QBTSequenceView.h"
#include "QBTSequenceViewController.h"
#include "QBTSequenceViewControllerDelegate.h"
#include "QBTSingleClipContainer.h"
#include "QBTTrack.h"
#include "ZWLog.h"
#include "ZWNotificationCenter.h"
#include "ZWPrompter.h"
#include "ZWPropertyList.h"
#include "ZWUndoManager.h"

#include <QTreeView>
#include <algorithm>

// Pasteboard type under which _copySelectedTracksToClipboard stores its references and
// _pasteTracksFromClipboard looks for them.
const QString QBTSequenceViewController::kSequenceTrackReferencePasteboardDataType =
    QStringLiteral("com.tavrin.sequenceTrackRef");

namespace {

// The copy stores only the screen and container names; the paste looks these up again, so it takes
// the containers as they are at paste time, and a renamed or deleted one is logged and skipped.
const QString kFragmentNameKey = QStringLiteral("fragmentName");
const QString kClipContainerNameKey = QStringLiteral("clipContainerName");
const QString kPasteActionName = QStringLiteral("Track Paste From Clipboard");
const QString kDuplicateActionName = QStringLiteral("Track Duplicate");
const QString kDeleteElementsActionName = QStringLiteral("Delete Element(s)");
const QString kDeleteTracksActionName = QStringLiteral("Delete Track(s)");
const QString kSplitActionName = QStringLiteral("Split Element");
const QString kBackgroundActionName = QStringLiteral("Add Background Shape");
constexpr quint64 kTopEdge = 3;
constexpr quint64 kLayoutFlowConstrainer = 1;
constexpr double kSelectionDelay = 0.005;

// Null for group rows and for any other object that is not a clip container.
QBTClipContainerPtr asContainer(const ZWObjectPtr& object)
{
    return std::dynamic_pointer_cast<QBTClipContainer>(object);
}

// The copied entries of a pasteboard: an array of dictionaries with two strings each; anything else
// gives none.
QList<std::pair<QString, QString>> trackReferencesFrom(const QByteArray& data)
{
    // Empty data, or data over kMaxPasteboardBytes, is not parsed.
    if (data.isEmpty() || data.size() > QBTSequenceViewController::kMaxPasteboardBytes)
        return {};
    const QVariant list = ZWPropertyList::propertyListFromData(data);
    if (list.typeId() != QMetaType::QVariantList)
        return {};
    QList<std::pair<QString, QString>> references;
    for (const QVariant& item : list.toList()) {
        // A single malformed entry discards the whole list, not just that entry.
        if (item.typeId() != QMetaType::QVariantMap)
            return {};
        const QVariantMap entry = item.toMap();
        const QVariant screen = entry.value(kFragmentNameKey);
        const QVariant container = entry.value(kClipContainerNameKey);
        if (screen.typeId() != QMetaType::QString || container.typeId() != QMetaType::QString)
            return {};
        references.append({screen.toString(), container.toString()});
    }
    return references;
}

// The top rules of a pasted element follow its new group: pinned to the screen's top outside the layout
// flow, measured from the flow inside it.
void fixUpLayoutFlow(QBTClipBaseElement& element, bool flow)
{
    element.setFollowsLayoutFlow(flow);
    const QBTLayoutRulePtr top = element.priorityRuleForEdge(kTopEdge);
    if (!top)
        return;
    // Only a top rule of the wrong kind is replaced; a rule that already matches the group keeps
    // its offset.
    const bool measuredFromFlow = top->constrainer() == kLayoutFlowConstrainer;
    if (!flow && measuredFromFlow) {
        element.removeLayoutRule(top);
        element.addLayoutRule(QBTLayoutRule::layoutRuleForScreenEdge(kTopEdge));
    } else if (flow && !measuredFromFlow) {
        element.removeLayoutRule(top);
        const QBTLayoutRulePtr rule = QBTLayoutRule::layoutRuleForEdge(kTopEdge);
        rule->setConstrainer(kLayoutFlowConstrainer);
        element.addLayoutRule(rule);
    }
}

// Moves a container the screen placed somewhere into `group` at `index` (clamped).
void placeInGroup(QBTFragment& screen, const QBTClipContainerPtr& container, const QBTClipContainerGroupPtr& group,
                  qint64 index)
{
    if (!group)
        return;
    // The container is first taken out of the group the screen put it in, so it never sits in two
    // groups.
    if (const QBTClipContainerGroupPtr placed = screen.groupForClipContainer(container))
        placed->removeClipContainer(container);
    // Example: index 5 into a group of 3 is clamped to 3, which appends it.
    group->insertClipContainer(container, std::clamp<qint64>(index, 0, group->contents().size()));
}

} // namespace

void QBTSequenceViewController::postContainerChange()
{
    if (!m_fragment)
        return;
    // The delete flag is posted for every change to the containers, including adds, pastes and
    // merges.
    ZWNotificationCenter::defaultCenter().post(
        kQBTFragmentClipContainersWereModifiedNotification, ZWObjectRef(m_fragment.get()),
        {{QStringLiteral("sender"), QVariant::fromValue<QObject*>(this)}, {QStringLiteral("clipContainersWereDeleted"), true}});
}

QList<QBTSequenceContainerRecordEntry>
QBTSequenceViewController::recordOfMembers(const QList<QBTClipContainerPtr>& containers) const
{
    // Only containers inside a group get an entry; ungrouped ones are left out of the record.
    QList<QBTSequenceContainerRecordEntry> entries;
    for (const QBTClipContainerPtr& container : containers) {
        if (const QBTClipContainerGroupPtr group = m_fragment->groupForClipContainer(container))
            entries.append({container, group, group->contents().indexOf(container)});
    }
    return entries;
}

// asAdd true makes the undo add the entries back, which suits a delete; false makes the undo
// remove them, which suits a paste, duplicate or new background. Each replay registers the
// opposite one.
void QBTSequenceViewController::registerContainerRecord(const QList<QBTSequenceContainerRecordEntry>& entries, bool asAdd)
{
    ZWUndoManager* undo = undoManager();
    if (!undo)
        return;
    undo->registerUndo(ZWObjectRef(static_cast<QObject*>(this)), [this, entries, asAdd](const QVariant&) {
        asAdd ? addTracksFromUndo(entries) : deleteTracksFromUndo(entries);
    });
}

void QBTSequenceViewController::selectLater(const QList<QBTClipContainerPtr>& containers)
{
    QList<ZWObjectPtr> objects(containers.begin(), containers.end());
    // The guarded pointer lets the deferred call do nothing if the grid is destroyed before it
    // runs.
    const QPointer<QBTSequenceView> grid = m_seqView;
    // The selection is applied later through m_schedule; the controller's selection handler is
    // then called for that grid.
    m_schedule(kSelectionDelay, [this, grid, objects] {
        if (!grid)
            return;
        grid->selectTracks(objects, false);
        sequenceViewSelectionDidChange(grid);
    });
}

// --- copy and paste

void QBTSequenceViewController::_copySelectedTracksToClipboard()
{
    const QList<ZWObjectPtr> selected = _selectedTracks();
    if (!m_fragment || selected.isEmpty())
        return;
    QVariantList references;
    for (const ZWObjectPtr& object : selected) {
        // Group rows are not containers: a paste could not find them.
        const QBTClipContainerPtr container = asContainer(object);
        if (!container)
            continue;
        // Each entry names the current screen and the container; nothing about the content is
        // stored.
        references.append(QVariantMap{{kFragmentNameKey, m_fragment->name()}, {kClipContainerNameKey, container->name()}});
    }
    if (references.isEmpty())
        return;
    // Stored as an XML property list, which trackReferencesFrom parses back.
    m_pasteboard->declareAndSetData(kSequenceTrackReferencePasteboardDataType,
                                    ZWPropertyList::dataFromPropertyList(references, ZWPropertyListFormat::XML));
}

void QBTSequenceViewController::_pasteTracksFromClipboard()
{
    if (!m_fragment || !m_document || !m_pasteboard->hasType(kSequenceTrackReferencePasteboardDataType))
        return;
    const QList<std::pair<QString, QString>> references =
        trackReferencesFrom(m_pasteboard->dataForType(kSequenceTrackReferencePasteboardDataType));
    if (references.isEmpty())
        return;
    QList<QBTClipContainerPtr> pasted;
    const QList<TBNNodePtr> screens = m_document->appPatch() ? m_document->appPatch()->fragments() : QList<TBNNodePtr>();
    // References are processed from last to first.
    for (auto reference = references.crbegin(); reference != references.crend(); ++reference) {
        const auto& [screenName, containerName] = *reference;
        QBTFragmentPtr sourceScreen;
        // The first screen with a matching name is used; later screens with the same name are not
        // searched.
        for (const TBNNodePtr& node : screens) {
            const QBTFragmentPtr screen = std::dynamic_pointer_cast<QBTFragment>(node);
            if (screen && screen->name() == screenName) {
                sourceScreen = screen;
                break;
            }
        }
        QBTClipContainerPtr source;
        if (sourceScreen) {
            for (const QBTClipContainerPtr& container : sourceScreen->clipContainers()) {
                if (container->name() == containerName) {
                    source = container;
                    break;
                }
            }
        }
        if (!source) {
            ZWLog(QStringLiteral("** could not paste '%1' from fragment '%2' (%3)")
                      .arg(containerName, screenName, sourceScreen ? sourceScreen->name() : QStringLiteral("(null)")));
            continue;
        }
        const QBTClipContainerGroupPtr sourceGroup = sourceScreen->groupForClipContainer(source);
        // The pasted container goes to this screen's group of the same name as the source's group;
        // it has none when the source is ungrouped or no such group exists here.
        const QBTClipContainerGroupPtr target = sourceGroup ? m_fragment->clipContainerGroupNamed(sourceGroup->name()) : nullptr;

        QBTClipContainerPtr container;
        const ZWClassInfo* kind = m_fragment->clipContainerClass();
        // A source of this screen's container class is copied whole.
        if (kind && &source->classInfo() == kind) {
            container = asContainer(source->copyObject());
        } else if (kind) {
            // Otherwise a new container of this screen's class gets the source's name, preferred
            // class and plugin, and only a copy of the source's last entry.
            container = asContainer(kind->create());
            if (container)
                container->initWithName(source->name(), source->preferredClipClass(), source->plugin());
            const QList<QBTClipBaseElementPtr> entries = source->clipsAndGaps();
            const QBTClipBaseElementPtr last = entries.isEmpty() ? nullptr : entries.constLast();
            const QBTClipBaseElementPtr copy = last ? std::dynamic_pointer_cast<QBTClipBaseElement>(last->copyObject()) : nullptr;
            if (auto* track = dynamic_cast<QBTTrack*>(container.get())) {
                // The fresh track is emptied before the copy goes in: null gaps are trimmed off
                // the end of the list, and elements are ripple-deleted, until no entry is left.
                while (!track->clipsAndGaps().isEmpty()) {
                    const QBTClipBaseElementPtr entry = track->clipsAndGaps().constLast();
                    if (!entry) {
                        track->_setClipsAndGaps(track->clipsAndGaps().mid(0, track->clipsAndGaps().size() - 1));
                        continue;
                    }
                    track->rippleDeleteClip(entry);
                }
                if (copy)
                    track->addClip(copy);
            } else if (auto* single = dynamic_cast<QBTSingleClipContainer*>(container.get())) {
                if (copy)
                    single->setClip(copy);
            }
        }
        // Without a container class for this screen, nothing can be created, so the reference is
        // skipped.
        if (!container) {
            ZWLog(QStringLiteral("** could not paste '%1' from fragment '%2': no container class").arg(containerName, screenName));
            continue;
        }
        m_fragment->addClipContainer(container);
        pasted.append(container);
        // Without a group of the source's name the container stays where the screen put it.
        if (target)
            placeInGroup(*m_fragment, container, target, target->placesClipsInLayoutFlow() ? target->contents().size() : 0);
        // A clash with an existing name gives the pasted container an incremented name; the new
        // name is not checked again here.
        for (const QBTClipContainerPtr& other : m_fragment->clipContainers()) {
            if (other != container && other->name() == container->name()) {
                container->setName(QBTClipContainer::incrementedNameForCopyOfName(container->name(), m_fragment.get()));
                break;
            }
        }
        const QBTClipContainerGroupPtr placed = m_fragment->groupForClipContainer(container);
        // Each element's top rule is matched to the flow of its group, and references that point
        // outside this screen are reset.
        for (const QBTClipBaseElementPtr& element : container->clips()) {
            if (placed)
                fixUpLayoutFlow(*element, placed->placesClipsInLayoutFlow());
            element->resetReferencesOutsideContainingFragment(m_fragment);
        }
    }
    if (pasted.isEmpty())
        return;
    _didModifyTracks();
    // The undo removes the pasted containers that sit in a group.
    registerContainerRecord(recordOfMembers(pasted), false);
    if (ZWUndoManager* undo = undoManager())
        undo->setActionName(kPasteActionName);
    selectLater(pasted);
}

// --- duplicate

void QBTSequenceViewController::_copyTrack(const QBTClipContainerPtr& source, QList<QBTClipContainerPtr>& copies,
                                           QHash<const QBTClipContainer*, QBTClipContainerPtr>& copyMap,
                                           QList<QBTClipContainerPtr>& order, QSet<const QBTClipContainer*>& consumed)
{
    // Skips containers already copied in this run, for example a box child that was also selected,
    // and those protected from delete.
    if (!source || consumed.contains(source.get()) || source->isProtectedFromDelete())
        return;
    const QBTClipContainerGroupPtr group = m_fragment->groupForClipContainer(source);
    const QBTClipContainerPtr copy = asContainer(source->copyObject());
    if (!copy)
        return;
    copy->setName(QBTClipContainer::incrementedNameForCopyOfName(source->name(), m_fragment.get()));
    m_fragment->addClipContainer(copy);
    copies.append(copy);
    // In a flow group the copy goes right after its source; in other groups it takes the source's
    // index, which puts it just before the source.
    if (group && m_fragment->groupForClipContainer(copy) != group) {
        const qint64 index = group->contents().indexOf(source);
        placeInGroup(*m_fragment, copy, group, group->placesClipsInLayoutFlow() ? index + 1 : index);
    }
    // The box link is cleared here and set again in _duplicateSelectedTracks once every copy
    // exists.
    copy->setContainingBox(nullptr);
    copyMap.insert(source.get(), copy);
    order.append(source);
    consumed.insert(source.get());
    // The children of a box are copied with it even when they were not selected.
    if (source->isBoxContainer()) {
        for (const QBTClipContainerPtr& child : m_fragment->findChildrenOfBoxContainer(source))
            _copyTrack(child, copies, copyMap, order, consumed);
    }
}

void QBTSequenceViewController::_duplicateSelectedTracks()
{
    if (!m_fragment)
        return;
    QList<QBTClipContainerPtr> copies;
    QHash<const QBTClipContainer*, QBTClipContainerPtr> copyMap;
    QList<QBTClipContainerPtr> order;
    QSet<const QBTClipContainer*> consumed;
    for (const ZWObjectPtr& object : _selectedTracks()) {
        // Group rows are skipped: only containers are copied.
        if (const QBTClipContainerPtr container = asContainer(object))
            _copyTrack(container, copies, copyMap, order, consumed);
    }
    if (copies.isEmpty())
        return;
    // The children's copies join the box copy, in the order of the sources (the same on every run);
    // walking backwards and inserting right after the box keeps that order.
    for (auto source = order.crbegin(); source != order.crend(); ++source) {
        const QBTClipContainerPtr box = (*source)->containingBox();
        const QBTClipContainerPtr boxCopy = box ? copyMap.value(box.get()) : nullptr;
        // A copy whose box was not duplicated stays without a box.
        if (!boxCopy)
            continue;
        const QBTClipContainerPtr copy = copyMap.value(source->get());
        copy->setContainingBox(boxCopy);
        // The box copy is shown expanded or collapsed like the original.
        boxCopy->setContainerIsExpandedInUI(box->containerIsExpandedInUI());
        if (const QBTClipContainerGroupPtr group = m_fragment->groupForClipContainer(boxCopy)) {
            if (const QBTClipContainerGroupPtr placed = m_fragment->groupForClipContainer(copy))
                placed->removeClipContainer(copy);
            group->insertClipContainer(copy, group->contents().indexOf(boxCopy) + 1);
        }
    }
    _didModifyTracks();
    // The undo removes the copies that sit in a group.
    registerContainerRecord(recordOfMembers(copies), false);
    if (ZWUndoManager* undo = undoManager())
        undo->setActionName(kDuplicateActionName);
    selectLater(copies);
}

// --- delete

std::optional<QList<QBTSequenceContainerRecordEntry>>
QBTSequenceViewController::_removeClipContainerAndChildrenIfAllowedOrWarn(const QBTClipContainerPtr& container)
{
    bool isProtected = container->isProtectedFromDelete();
    // A box that holds a protected container is refused as a whole: deleting it would take the child.
    if (container->isBoxContainer()) {
        // A breadth-first walk over the nested children; `seen` keeps a child that appears twice
        // from being visited again, and the walk stops at the first protected one.
        QList<QBTClipContainerPtr> pending = m_fragment->findChildrenOfBoxContainer(container);
        QSet<const QBTClipContainer*> seen;
        while (!pending.isEmpty() && !isProtected) {
            const QBTClipContainerPtr child = pending.takeFirst();
            if (seen.contains(child.get()))
                continue;
            seen.insert(child.get());
            isProtected = child->isProtectedFromDelete();
            if (child->isBoxContainer())
                pending.append(m_fragment->findChildrenOfBoxContainer(child));
        }
    }
    if (isProtected) {
        if (const std::shared_ptr<ZWPrompter> prompter = ZWPrompter::current())
            prompter->runAlert(ZWAlertStyle::Informational, QStringLiteral("Can't delete track"),
                               QStringLiteral("This track is provided by the block. It cannot be deleted. To disable it, "
                                              "you can edit the properties for this block (click it in the Project Map "
                                              "and look in the Info view)."),
                               {QStringLiteral("Ok")}, m_root);
        // Nothing is removed when the refusal happens, even if there is no prompter to show it.
        return std::nullopt;
    }
    QList<QBTSequenceContainerRecordEntry> entries;
    // Children are recorded before their box, so putContainersBack, which walks backwards,
    // restores the box first.
    _removeClipContainerAndChildren(container, entries);
    postContainerChange();
    return entries;
}

void QBTSequenceViewController::_removeClipContainerAndChildren(const QBTClipContainerPtr& container,
                                                                QList<QBTSequenceContainerRecordEntry>& entries)
{
    if (container->isBoxContainer()) {
        for (const QBTClipContainerPtr& child : m_fragment->findChildrenOfBoxContainer(container))
            _removeClipContainerAndChildren(child, entries);
    }
    const QBTClipContainerGroupPtr group = m_fragment->groupForClipContainer(container);
    // The group and position are read before the removal changes them; index 0 stands for "no
    // group".
    const qint64 index = group ? group->contents().indexOf(container) : 0;
    m_fragment->removeClipContainer(container);
    entries.append({container, group, index});
}

void QBTSequenceViewController::deleteTrackAction()
{
    if (!m_fragment)
        return;
    // The outline's rows from top to bottom; group rows hold no track of their own.
    QList<QBTClipContainerPtr> containers;
    for (const ZWObjectPtr& item : _selectedOutlineItems()) {
        const QBTClipContainerPtr container = asContainer(item);
        if (container && !containers.contains(container))
            containers.append(container);
    }
    QList<QBTSequenceContainerRecordEntry> entries;
    for (const QBTClipContainerPtr& container : std::as_const(containers)) {
        // A box removed earlier took its children along.
        if (!m_fragment->clipContainers().contains(container))
            continue;
        if (const auto removed = _removeClipContainerAndChildrenIfAllowedOrWarn(container))
            entries.append(*removed);
    }
    if (entries.isEmpty())
        return;
    // The undo adds back everything removed in this call.
    registerContainerRecord(entries, true);
    if (ZWUndoManager* undo = undoManager())
        undo->setActionName(kDeleteTracksActionName);
    _didModifyTracks();
}

void QBTSequenceViewController::deleteClipAction()
{
    if (!m_fragment)
        return;
    const QList<ZWObjectPtr> tracks = m_seqView->selectedTracks();
    // The selected pages, used only for tracks; other containers give their last entry.
    const std::set<qint64> columns = m_seqView->selectedColumns();
    if (tracks.isEmpty() || columns.empty())
        return;
    QList<QBTClipBaseElementPtr> elements;
    for (const ZWObjectPtr& object : tracks) {
        // Group rows hold no elements of their own.
        const QBTClipContainerPtr container = asContainer(object);
        if (!container)
            continue;
        if (const auto* track = dynamic_cast<const QBTTrack*>(container.get())) {
            for (qint64 page : columns) {
                const QBTClipBaseElementPtr element = track->clipInEffectAtSequencePosition(page);
                // An element that spans several selected pages is listed once.
                if (element && !elements.contains(element))
                    elements.append(element);
            }
        } else if (!container->clipsAndGaps().isEmpty()) {
            const QBTClipBaseElementPtr element = container->clipsAndGaps().constLast();
            if (element && !elements.contains(element))
                elements.append(element);
        }
    }
    // The project selection is set to this screen and the element selection is cleared before any
    // element is removed.
    ZWNotificationCenter::defaultCenter().post(
        kQBTDocumentProjectLevelSelectionDidChangeNotification, ZWObjectRef(m_document),
        {{QStringLiteral("selectedProjectNodes"), QVariantList{ZWVariant(std::static_pointer_cast<ZWObject>(m_fragment))}},
         {QStringLiteral("sender"), QVariant::fromValue<QObject*>(this)}});
    _selectClipsInSequenceView({});

    QList<QBTSequenceElementRecordEntry> clipEntries;
    QList<QBTSequenceContainerRecordEntry> containerEntries;
    bool rebuildLinks = false;
    for (const QBTClipBaseElementPtr& element : std::as_const(elements)) {
        QBTClipContainerPtr container;
        // The owning container is found by searching this screen's containers for the element.
        for (const QBTClipContainerPtr& candidate : m_fragment->clipContainers()) {
            if (candidate->clipsAndGaps().contains(element)) {
                container = candidate;
                break;
            }
        }
        if (!container) {
            ZWLog(QStringLiteral("** %s: can't delete clip, no container in fragment: %@"), ZW_METHOD_NAME, element.get());
            continue;
        }
        const auto track = std::dynamic_pointer_cast<QBTTrack>(container);
        bool removed = true;
        // A track that holds more than one element loses only this one, recorded with its index; a
        // track with one element, or a container that is not a track, is removed as a whole,
        // subject to the protection check.
        if (track && track->numberOfActualClips() != 1) {
            clipEntries.append({element, track, qint64(track->clipsAndGaps().indexOf(element))});
            track->liftDeleteClip(element);
        } else if (const auto entries = _removeClipContainerAndChildrenIfAllowedOrWarn(container)) {
            containerEntries.append(*entries);
        } else {
            removed = false;
        }
        // The links are rebuilt once when any removed element had a go-to-target event in the
        // touch interactions checked below.
        if (removed && !rebuildLinks) {
            for (qint64 touch : {qint64(1), qint64(16)}) {
                if (!(element->enabledInteractions() & quint64(touch)))
                    continue;
                if (const QBTInteractEventSequencePtr events = element->interactEventsForTouchInteraction(touch)) {
                    for (const QBTInteractEventDescriptorPtr& event : events->interactEvents()) {
                        if (event && event->eventAction() == QBTInteractEventActionGoToTarget)
                            rebuildLinks = true;
                    }
                }
            }
        }
    }
    // The screen links are recreated and the app patch change is posted only when such an event
    // was found.
    if (rebuildLinks && m_document->appPatch()) {
        m_document->appPatch()->recreateConnectionsForFragmentLinks();
        ZWNotificationCenter::defaultCenter().post(kQBTDocumentAppPatchWasModifiedNotification,
                                                   ZWObjectRef(m_document->appPatch()));
    }
    ZWUndoManager* undo = undoManager();
    // Both kinds of removal share one action name.
    if (!clipEntries.isEmpty() || !containerEntries.isEmpty()) {
        if (undo)
            undo->setActionName(kDeleteElementsActionName);
    }
    if (!clipEntries.isEmpty()) {
        if (undo)
            undo->registerUndo(ZWObjectRef(static_cast<QObject*>(this)),
                               [this, clipEntries](const QVariant&) { addClipsFromUndo(clipEntries); });
        _didModifyTracks();
    }
    if (!containerEntries.isEmpty()) {
        registerContainerRecord(containerEntries, true);
        _didModifyTracks();
    }
}

// --- the records' replays

void QBTSequenceViewController::addTracksFromUndo(const QList<QBTSequenceContainerRecordEntry>& entries)
{
    if (!m_fragment)
        return;
    // Reinserts the containers, posts the change, and registers the reverse so the step can be
    // redone.
    putContainersBack(entries);
    postContainerChange();
    _didModifyTracks();
    registerContainerRecord(entries, false);
}

void QBTSequenceViewController::putContainersBack(const QList<QBTSequenceContainerRecordEntry>& entries)
{
    // Entries are replayed in reverse of how they were recorded, so a box returns before its
    // children.
    for (auto entry = entries.crbegin(); entry != entries.crend(); ++entry) {
        m_fragment->addClipContainer(entry->clipContainer);
        if (!entry->group)
            continue;
        qint64 index = entry->index;
        // The screen's own placement is taken out first, so the count is that of the recorded group.
        if (const QBTClipContainerGroupPtr placed = m_fragment->groupForClipContainer(entry->clipContainer))
            placed->removeClipContainer(entry->clipContainer);
        const qint64 count = entry->group->contents().size();
        // Example: a recorded index of 4 in a group that now holds 2 is logged and replaced by 0.
        if (index < 0 || index > count) {
            ZWLog(QStringLiteral("** %s: invalid index for '%@' within group '%@': %ld, count is %ld (reverting to zero)"),
                  ZW_METHOD_NAME, entry->clipContainer->name(), entry->group->name(), index, count);
            index = 0;
        }
        entry->group->insertClipContainer(entry->clipContainer, index);
    }
    // The screen is told once, after every entry is back.
    m_fragment->contentsDidChangeForClipContainerGroups();
}

void QBTSequenceViewController::deleteTracksFromUndo(const QList<QBTSequenceContainerRecordEntry>& entries)
{
    if (!m_fragment)
        return;
    // Removes in recorded order, then registers the reverse, which adds them back.
    for (const QBTSequenceContainerRecordEntry& entry : entries)
        m_fragment->removeClipContainer(entry.clipContainer);
    postContainerChange();
    _didModifyTracks();
    registerContainerRecord(entries, true);
}

void QBTSequenceViewController::addClipsFromUndo(const QList<QBTSequenceElementRecordEntry>& entries)
{
    // Entries are restored in reverse order of their deletion.
    for (auto entry = entries.crbegin(); entry != entries.crend(); ++entry) {
        // The element takes back the gap its delete left, so the later elements return to their pages.
        QList<QBTClipBaseElementPtr> restored = entry->track->clipsAndGaps();
        const qint64 index = std::clamp<qint64>(entry->index, 0, restored.size());
        // Example: [A, gap, C] with B at index 1 gives [A, B, C]; when that slot is an element and
        // not a gap, B is inserted there and the later entries shift by one.
        if (index < restored.size() && !restored[index])
            restored[index] = entry->clip;
        else
            restored.insert(index, entry->clip);
        entry->track->restoreClipsAndGaps(restored);
    }
    _didModifyTracks();
    if (ZWUndoManager* undo = undoManager())
        undo->registerUndo(ZWObjectRef(static_cast<QObject*>(this)),
                           [this, entries](const QVariant&) { deleteClipsFromUndo(entries); });
}

void QBTSequenceViewController::deleteClipsFromUndo(const QList<QBTSequenceElementRecordEntry>& entries)
{
    // Removes the same elements again and registers the reverse, which restores them.
    for (const QBTSequenceElementRecordEntry& entry : entries)
        entry.track->liftDeleteClip(entry.clip);
    _didModifyTracks();
    if (ZWUndoManager* undo = undoManager())
        undo->registerUndo(ZWObjectRef(static_cast<QObject*>(this)),
                           [this, entries](const QVariant&) { addClipsFromUndo(entries); });
}

// --- default background

void QBTSequenceViewController::makeDefaultBackgroundShape()
{
    if (!m_fragment)
        return;
    const QBTClipContainerPtr container = asContainer(m_fragment->makeBackgroundShapeWithDefaultColor());
    // The tracks are refreshed even when the screen returned no container.
    _didModifyTracks();
    if (!container)
        return;
    // The undo removes the new shape only when it sits in a group.
    registerContainerRecord(recordOfMembers({container}), false);
    if (ZWUndoManager* undo = undoManager())
        undo->setActionName(kBackgroundActionName);
}

// --- the blade

void QBTSequenceViewController::sequenceViewBladeAtRow(QBTSequenceView* view, qint64 row, qint64 position)
{
    // A group row, or a row that is not a track, cannot be cut.
    const auto track = std::dynamic_pointer_cast<QBTTrack>(view->groupOrTrackAtRow(row));
    if (!track)
        return;
    qint64 start = 0;
    // `start` receives the first page of the element in effect at `position`.
    const QBTClipBaseElementPtr element = track->clipInEffectAtSequencePosition(position, &start);
    // A cut at the element's first page would leave an empty first part, so nothing happens.
    if (!element || start == position)
        return;
    const QList<QBTClipBaseElementPtr> before = track->clipsAndGaps();
    QList<qint64> beforeDurations;
    // Lengths are saved before the cut; gaps get a placeholder of 1 that the restore never
    // applies.
    for (const QBTClipBaseElementPtr& entry : before)
        beforeDurations.append(entry ? entry->durationInClipPoints() : 1);
    const qint64 duration = element->durationInClipPoints();
    const auto copy = std::dynamic_pointer_cast<QBTClipBaseElement>(element->copyObject());
    if (!copy)
        return;
    // Example: an element from page 2 with length 5, cut at page 4, keeps length 2 (pages 2–3) and
    // its copy gets 3 (pages 4–6).
    element->setDurationInClipPoints(position - start);
    copy->setDurationInClipPoints(duration - (position - start));
    track->addClip(copy);
    // The copy is added to the track, then moved right after the original.
    track->moveClipAfter(copy, element);
    registerSplitUndo(track, before, beforeDurations);
    if (ZWUndoManager* undo = undoManager())
        undo->setActionName(kSplitActionName);
    _updateSequenceDisplay();
    if (m_delegate)
        m_delegate->sequenceViewControllerDidChangeCurrentStorypoint(m_currentStorypoint);
}

void QBTSequenceViewController::registerSplitUndo(const std::shared_ptr<QBTTrack>& track,
                                                  const QList<QBTClipBaseElementPtr>& entries, const QList<qint64>& durations)
{
    ZWUndoManager* undo = undoManager();
    if (!undo)
        return;
    // The way back puts the entries and the lengths as they were, and registers the way forward: the
    // entries and lengths as they are now.
    undo->registerUndo(ZWObjectRef(static_cast<QObject*>(this)), [this, track, entries, durations](const QVariant&) {
        // The state as it is now is captured first, so it can become the next replay.
        const QList<QBTClipBaseElementPtr> now = track->clipsAndGaps();
        QList<qint64> nowDurations;
        for (const QBTClipBaseElementPtr& entry : now)
            nowDurations.append(entry ? entry->durationInClipPoints() : 1);
        track->restoreClipsAndGaps(entries);
        // Lengths are written back because the original element was shortened in place; restoring
        // the list alone would leave it short.
        for (qsizetype i = 0; i < entries.size() && i < durations.size(); ++i) {
            if (entries[i])
                entries[i]->setDurationInClipPoints(durations[i]);
        }
        // Each replay registers the opposite one, so undo and redo alternate.
        registerSplitUndo(track, now, nowDurations);
        _updateSequenceDisplay();
        if (m_delegate)
            m_delegate->sequenceViewControllerDidChangeCurrentStorypoint(m_currentStorypoint);
    });
}
