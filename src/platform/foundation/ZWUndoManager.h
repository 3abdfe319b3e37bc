#pragma once

#include "ZWObjectRef.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

class ZWNotificationCenter;

// Names of the notifications an undo manager posts, with the manager as the object and no user info.
extern const QString kZWUndoManagerCheckpointNotification;         // "NSUndoManagerCheckpointNotification"
extern const QString kZWUndoManagerDidOpenUndoGroupNotification;   // "NSUndoManagerDidOpenUndoGroupNotification"
extern const QString kZWUndoManagerWillCloseUndoGroupNotification; // "NSUndoManagerWillCloseUndoGroupNotification"
extern const QString kZWUndoManagerDidCloseUndoGroupNotification;  // "NSUndoManagerDidCloseUndoGroupNotification"
extern const QString kZWUndoManagerWillUndoChangeNotification;     // "NSUndoManagerWillUndoChangeNotification"
extern const QString kZWUndoManagerDidUndoChangeNotification;      // "NSUndoManagerDidUndoChangeNotification"
extern const QString kZWUndoManagerWillRedoChangeNotification;     // "NSUndoManagerWillRedoChangeNotification"
extern const QString kZWUndoManagerDidRedoChangeNotification;      // "NSUndoManagerDidRedoChangeNotification"

// Records undoable changes as steps and replays them.
//
// A change registers its reverse: a target, an action and a record (`registerUndo`). Registrations
// are collected in groups; a closed top-level group is one undo step, named by `setActionName`.
// Undoing a step runs its actions in reverse order of registration (nested groups reversed as well).
// Whatever the actions register while undoing becomes one redo step, with the undone step's name;
// what they register while redoing becomes an undo step again. A registration made neither while
// undoing nor redoing clears the redo steps.
//
// Groups: `beginUndoGrouping`/`endUndoGrouping` nest, and may stay open across event-loop turns (a
// drag opens a group on its first step and closes it on release). With `groupsByEvent` (on by
// default) a registration or `setActionName` made while no group is open opens an implicit group,
// closed at the end of the current event-loop turn (a posted event), so everything registered while
// handling one event is one step; explicit groups opened inside it keep it open until they close.
// A group that closes empty is dropped.
//
// The action name belongs to the top-level group being built (with no group open: to the last step,
// or the redo step while undoing).
//
// Notifications (posted through the centre given at construction):
//   - checkpoint: when a group opens or closes, and before undo and redo;
//   - did open group: after a group opens; will/did close group: around the closing of a group that
//     holds actions (an empty group closes silently);
//   - will/did undo change, will/did redo change: around an undo or redo.
// A document counts a change when a group closes with `groupingLevel() == 0` while neither
// undoing nor redoing, and reverses or repeats one on did-undo and did-redo.
//
// Targets are held by ZWObjectRef and never kept alive: remove a target's actions
// (`removeAllActionsWithTarget`) before it dies. Actions of a QObject target, or of a ZWObject
// owned by a shared_ptr, that is gone by replay time are skipped with a log line.
//
// Records that must name the manager (so a replay can register its reverse) hold it as
// `QVariant::fromValue(manager)` and read it back with `value<ZWUndoManager*>()`.
//
// Main thread only.
class ZWUndoManager : public QObject {
    Q_OBJECT
public:
    using Action = std::function<void(const QVariant& record)>;

    // Posts its notifications to `center` (the default centre when null).
    explicit ZWUndoManager(ZWNotificationCenter* center = nullptr, QObject* parent = nullptr);
    ~ZWUndoManager() override;

    // Registers `action`, to be called with `record` on undo (or redo). Does nothing while
    // registration is disabled. With no group open and groupsByEvent off, the registration is
    // refused with a log line.
    void registerUndo(ZWObjectRef target, Action action, const QVariant& record = {});

    // The same for a method of the target that takes the record as a QVariant, QVariantMap or
    // QVariantList: registerUndo(this, &Canvas::deleteTracksFromUndo, info).
    template <class T, class C, class A>
    void registerUndo(T* target, void (C::*method)(A), const QVariant& record)
    {
        static_assert(std::is_base_of_v<C, T>, "the method must belong to the target");
        using Arg = std::remove_cvref_t<A>;
        registerUndo(ZWObjectRef(target),
                     Action([target, method](const QVariant& r) { (target->*method)(r.value<Arg>()); }), record);
    }

    // Groups.
    void beginUndoGrouping();
    void endUndoGrouping();
    int groupingLevel() const { return static_cast<int>(m_open.size()); }
    bool groupsByEvent() const { return m_groupsByEvent; }
    void setGroupsByEvent(bool groupsByEvent);

    void setActionName(const QString& name);
    QString undoActionName() const;
    QString redoActionName() const;

    bool canUndo() const;
    bool canRedo() const;
    // Undoes the last step, first closing the implicit event group. Refused (false, with a log line)
    // while an explicit group is open, or while undoing or redoing.
    bool undo();
    // Undoes the last step without closing any group; refused while any group is open.
    bool undoNestedGroup();
    bool redo();
    bool isUndoing() const { return m_undoing; }
    bool isRedoing() const { return m_redoing; }

    // Forgets every step and every open group, and enables registration again.
    void removeAllActions();
    // Removes the target's actions from every step and open group; steps left empty are dropped.
    void removeAllActionsWithTarget(ZWObjectRef target);

    // Counted: registration is enabled again after as many enables as disables.
    void disableUndoRegistration();
    void enableUndoRegistration();
    bool isUndoRegistrationEnabled() const { return m_disableCount == 0; }

    // Changes with every registration, undo, redo and removal of actions: callers that merge a run of
    // edits into one step compare it to know that nothing else happened in between.
    quint64 changeSerial() const { return m_changeSerial; }

    // The most steps kept (0: no limit); the oldest go first.
    int levelsOfUndo() const { return m_levels; }
    void setLevelsOfUndo(int levels);

    struct Group;

private:
    void openGroup(bool implicit);
    void closeGroup();
    void closeEventGroup();
    void scheduleEventGroupClose();
    bool closeEventGroupForUndoOrRedo(const char* caller);
    bool replayTop(bool redoing);
    void trim(std::vector<std::unique_ptr<Group>>& steps);
    void post(const QString& name);

    ZWNotificationCenter* m_center;
    std::vector<std::unique_ptr<Group>> m_undoSteps;
    std::vector<std::unique_ptr<Group>> m_redoSteps;
    std::vector<std::unique_ptr<Group>> m_open; // innermost last
    bool m_implicitOpen = false;                // m_open[0] is the event group
    bool m_eventCloseScheduled = false;
    bool m_groupsByEvent = true;
    bool m_undoing = false;
    bool m_redoing = false;
    int m_disableCount = 0;
    int m_levels = 0;
    quint64 m_changeSerial = 0;
};
