/*
 * Keeps undo and redo steps as trees of groups and replays them. Registrations go into the
 * innermost group in m_open. A closed group that holds items nests in its parent or, at top level,
 * becomes an undo step, or a redo step while undoing. An implicit event group opens on demand and
 * is closed by a queued call on a later event-loop turn. A replay pops a step, sets the undoing or
 * redoing flag and opens one group that catches the reverse registrations, so those land on the
 * opposite stack. Observers of the posted notifications may reset the manager, so state is checked
 * again after each post.
 */
#include "ZWUndoManager.h"

#include "ZWLog.h"
#include "ZWNotificationCenter.h"

#include <algorithm>

const QString kZWUndoManagerCheckpointNotification = QStringLiteral("NSUndoManagerCheckpointNotification");
const QString kZWUndoManagerDidOpenUndoGroupNotification = QStringLiteral("NSUndoManagerDidOpenUndoGroupNotification");
const QString kZWUndoManagerWillCloseUndoGroupNotification =
    QStringLiteral("NSUndoManagerWillCloseUndoGroupNotification");
const QString kZWUndoManagerDidCloseUndoGroupNotification =
    QStringLiteral("NSUndoManagerDidCloseUndoGroupNotification");
const QString kZWUndoManagerWillUndoChangeNotification = QStringLiteral("NSUndoManagerWillUndoChangeNotification");
const QString kZWUndoManagerDidUndoChangeNotification = QStringLiteral("NSUndoManagerDidUndoChangeNotification");
const QString kZWUndoManagerWillRedoChangeNotification = QStringLiteral("NSUndoManagerWillRedoChangeNotification");
const QString kZWUndoManagerDidRedoChangeNotification = QStringLiteral("NSUndoManagerDidRedoChangeNotification");

// One undo step, or a group nested in one: actions and nested groups in registration order.
struct ZWUndoManager::Group {
    // An item is either an action with its target and record, or a nested group with an empty
    // target and action. replay and strip test for a nested group first.
    struct Item {
        ZWObjectRef target;
        Action action;
        QVariant record;
        std::unique_ptr<Group> nested; // set for a nested group, which has no action of its own
    };
    QString actionName;
    std::vector<Item> items;
};

namespace {

using Group = ZWUndoManager::Group;

// Walks the items last to first and recurses into nested groups, so the newest registration is
// reversed first. A step holding [A, {B, C}, D] runs D, C, B, A.
void replay(const Group& group)
{
    for (auto it = group.items.rbegin(); it != group.items.rend(); ++it) {
        if (it->nested) {
            replay(*it->nested);
            continue;
        }
        if (!it->target.isAlive()) {
            ZWLog(QStringLiteral("** ZWUndoManager: the target of an undo action is gone; the action is skipped"));
            continue;
        }
        const auto keep = it->target.sharedObject(); // held for the length of the call
        it->action(it->record);
    }
}

// Removes the target's actions from the group and its nested groups, dropping nested groups left
// empty. Answers whether the group is now empty.
bool strip(Group& group, const void* target)
{
    auto& items = group.items;
    items.erase(std::remove_if(items.begin(), items.end(),
                               [target](Group::Item& item) {
                                   // A nested item is erased when stripping leaves it empty; an
                                   // action item is erased when its target's identity matches.
                                   if (item.nested)
                                       return strip(*item.nested, target);
                                   return item.target.identity() == target;
                               }),
                items.end());
    return items.empty();
}

} // namespace

ZWUndoManager::ZWUndoManager(ZWNotificationCenter* center, QObject* parent) : QObject(parent), m_center(center) {}

ZWUndoManager::~ZWUndoManager() = default;

void ZWUndoManager::post(const QString& name)
{
    (m_center ? *m_center : ZWNotificationCenter::defaultCenter()).post(name, this);
}

void ZWUndoManager::registerUndo(ZWObjectRef target, Action action, const QVariant& record)
{
    // A null action, or any disable count above zero, drops the registration without a log line.
    if (!action || m_disableCount > 0)
        return;
    if (m_open.empty()) {
        if (!m_groupsByEvent) {
            ZWLog(QStringLiteral("** %s: no undo group is open; the action is not registered"), ZW_METHOD_NAME);
            return;
        }
        // The first registration of an event opens the implicit group and schedules its close.
        openGroup(true);
    }
    // A fresh edit makes the redo steps stale. Registrations made by a replayed action build the
    // reverse step and must leave the remaining redo steps in place.
    if (!m_undoing && !m_redoing)
        m_redoSteps.clear();
    if (m_open.empty()) // an observer of the group's opening cleared everything
        return;
    // The serial moves with every stored registration, so callers merging edits can see that
    // something was added.
    m_open.back()->items.push_back({std::move(target), std::move(action), record, nullptr});
    ++m_changeSerial;
}

void ZWUndoManager::beginUndoGrouping()
{
    openGroup(false);
}

void ZWUndoManager::endUndoGrouping()
{
    if (m_open.empty()) {
        ZWLog(QStringLiteral("** %s: no undo group is open"), ZW_METHOD_NAME);
        return;
    }
    closeGroup();
}

void ZWUndoManager::openGroup(bool implicit)
{
    post(kZWUndoManagerCheckpointNotification);
    m_open.push_back(std::make_unique<Group>());
    // Only an implicit open marks the event group and schedules its close; explicit groups opened
    // inside it leave the flag as it is.
    if (implicit) {
        m_implicitOpen = true;
        scheduleEventGroupClose();
    }
    post(kZWUndoManagerDidOpenUndoGroupNotification);
}

void ZWUndoManager::closeGroup()
{
    post(kZWUndoManagerCheckpointNotification);
    if (m_open.empty())
        return;
    const Group* closing = m_open.back().get();
    // An empty group is discarded without will-close or did-close notifications.
    const bool keep = !closing->items.empty();
    if (keep) {
        post(kZWUndoManagerWillCloseUndoGroupNotification);
        if (m_open.empty() || m_open.back().get() != closing) // an observer reset the manager
            return;
    }
    std::unique_ptr<Group> group = std::move(m_open.back());
    m_open.pop_back();
    if (m_open.empty())
        m_implicitOpen = false;
    if (keep) {
        if (!m_open.empty()) {
            m_open.back()->items.push_back({{}, {}, {}, std::move(group)});
        } else {
            // A top-level group closed while undoing is the reverse step, so it goes to the redo
            // steps. Otherwise, including while redoing, it is an undo step, and the level limit
            // is applied.
            auto& steps = m_undoing ? m_redoSteps : m_undoSteps;
            steps.push_back(std::move(group));
            trim(steps);
        }
        post(kZWUndoManagerDidCloseUndoGroupNotification);
    }
    // The queued close does nothing while explicit groups sit inside the event group, so a new
    // close is scheduled once they have all closed.
    if (m_implicitOpen && m_open.size() == 1)
        scheduleEventGroupClose();
}

void ZWUndoManager::scheduleEventGroupClose()
{
    // At most one queued close is pending; the flag is cleared when it runs.
    if (m_eventCloseScheduled)
        return;
    m_eventCloseScheduled = true;
    // The call is queued with this object as context, so it runs on a later event-loop turn and
    // not at all if the manager is destroyed first.
    QMetaObject::invokeMethod(this, [this] { closeEventGroup(); }, Qt::QueuedConnection);
}

void ZWUndoManager::closeEventGroup()
{
    m_eventCloseScheduled = false;
    // With explicit groups still open inside it, the event group closes after them.
    if (m_implicitOpen && m_open.size() == 1)
        closeGroup();
}

void ZWUndoManager::setGroupsByEvent(bool groupsByEvent)
{
    m_groupsByEvent = groupsByEvent;
}

void ZWUndoManager::setActionName(const QString& name)
{
    // Naming with nothing open, outside a replay, opens the event group so that the name belongs
    // to the step this event's registrations will build.
    if (m_open.empty() && m_groupsByEvent && !m_undoing && !m_redoing)
        openGroup(true);
    if (!m_open.empty()) {
        // The name goes to the outermost open group, the one that becomes the step, never to a
        // nested one.
        m_open.front()->actionName = name;
        return;
    }
    // With no group open, the name goes to the newest undo step, or to the newest redo step while
    // undoing.
    auto& steps = m_undoing ? m_redoSteps : m_undoSteps;
    if (!steps.empty())
        steps.back()->actionName = name;
}

QString ZWUndoManager::undoActionName() const
{
    // An event group that already holds actions counts as the step to undo, since undo() closes it
    // first.
    if (m_implicitOpen && m_open.size() == 1 && !m_open.front()->items.empty())
        return m_open.front()->actionName;
    return m_undoSteps.empty() ? QString() : m_undoSteps.back()->actionName;
}

QString ZWUndoManager::redoActionName() const
{
    return m_redoSteps.empty() ? QString() : m_redoSteps.back()->actionName;
}

bool ZWUndoManager::canUndo() const
{
    if (!m_undoSteps.empty())
        return true;
    return m_implicitOpen && m_open.size() == 1 && !m_open.front()->items.empty();
}

bool ZWUndoManager::canRedo() const
{
    return !m_redoSteps.empty();
}

bool ZWUndoManager::closeEventGroupForUndoOrRedo(const char* caller)
{
    if (m_undoing || m_redoing) {
        ZWLog(QStringLiteral("** %s: called while undoing or redoing"), caller);
        return false;
    }
    // Only the implicit event group is closed here; an explicit group still open makes the call
    // fail.
    if (m_implicitOpen && m_open.size() == 1)
        closeGroup();
    if (!m_open.empty()) {
        ZWLog(QStringLiteral("** %s: an undo group is still open (level %d)"), caller, groupingLevel());
        return false;
    }
    return true;
}

bool ZWUndoManager::undo()
{
    // The event group is closed first, so undoNestedGroup then finds no group open and undoes the
    // step just closed.
    return closeEventGroupForUndoOrRedo("-[ZWUndoManager undo]") && undoNestedGroup();
}

bool ZWUndoManager::undoNestedGroup()
{
    if (m_undoing || m_redoing || !m_open.empty()) {
        ZWLog(QStringLiteral("** %s: called while undoing, redoing or with an undo group open"), ZW_METHOD_NAME);
        return false;
    }
    return replayTop(false);
}

bool ZWUndoManager::redo()
{
    return closeEventGroupForUndoOrRedo("-[ZWUndoManager redo]") && replayTop(true);
}

bool ZWUndoManager::replayTop(bool redoing)
{
    auto& from = redoing ? m_redoSteps : m_undoSteps;
    if (from.empty())
        return false;
    post(kZWUndoManagerCheckpointNotification);
    post(redoing ? kZWUndoManagerWillRedoChangeNotification : kZWUndoManagerWillUndoChangeNotification);
    if (from.empty()) // an observer cleared the steps
        return false;
    std::unique_ptr<Group> step = std::move(from.back());
    from.pop_back();
    ++m_changeSerial;

    bool& flag = redoing ? m_redoing : m_undoing;
    flag = true;
    // Recording the depth lets the loop below close exactly the groups this replay opened. The
    // size check covers an observer of the open notification that emptied m_open.
    const size_t depth = m_open.size();
    // What the actions register goes into one group named like the step: the reverse step.
    openGroup(false);
    if (m_open.size() > depth)
        m_open.back()->actionName = step->actionName;
    replay(*step);
    // Close the reverse group, and any group an action left open inside it.
    while (m_open.size() > depth)
        closeGroup();
    // The flag is cleared only after the reverse group has closed, so closeGroup files that group
    // on the opposite stack.
    flag = false;

    post(redoing ? kZWUndoManagerDidRedoChangeNotification : kZWUndoManagerDidUndoChangeNotification);
    return true;
}

void ZWUndoManager::removeAllActions()
{
    // Dropping m_open abandons any event group; a queued close that runs later finds
    // m_implicitOpen false and does nothing.
    ++m_changeSerial;
    m_undoSteps.clear();
    m_redoSteps.clear();
    m_open.clear();
    m_implicitOpen = false;
    m_disableCount = 0;
}

void ZWUndoManager::removeAllActionsWithTarget(ZWObjectRef target)
{
    const void* identity = target.identity();
    // A target without an identity can match nothing, so neither the steps nor the serial change.
    if (!identity)
        return;
    ++m_changeSerial;
    // Steps left empty are erased. Open groups are stripped in place but kept even when emptied,
    // since their begin/end pairs are still pending.
    for (auto* steps : {&m_undoSteps, &m_redoSteps})
        steps->erase(std::remove_if(steps->begin(), steps->end(),
                                    [identity](const std::unique_ptr<Group>& g) { return strip(*g, identity); }),
                     steps->end());
    for (const auto& group : m_open)
        strip(*group, identity);
}

void ZWUndoManager::disableUndoRegistration()
{
    ++m_disableCount;
}

void ZWUndoManager::enableUndoRegistration()
{
    // Extra enables are refused with a log line, so the count never goes below zero.
    if (m_disableCount == 0) {
        ZWLog(QStringLiteral("** %s: undo registration is not disabled"), ZW_METHOD_NAME);
        return;
    }
    --m_disableCount;
}

void ZWUndoManager::setLevelsOfUndo(int levels)
{
    // A negative level count reads as 0, meaning no limit. Both stacks are trimmed to a new limit
    // at once.
    m_levels = std::max(0, levels);
    trim(m_undoSteps);
    trim(m_redoSteps);
}

void ZWUndoManager::trim(std::vector<std::unique_ptr<Group>>& steps)
{
    // Keeps the newest steps at the back: with 3 levels and 5 steps, the oldest 2 are erased.
    if (m_levels > 0 && steps.size() > static_cast<size_t>(m_levels))
        steps.erase(steps.begin(), steps.end() - m_levels);
}
