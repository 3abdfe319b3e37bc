/*
 * Records property edits with an undo manager and folds one gesture's repeated edits into one
 * step. Each registered step replays through ZWSetValueForKeyWithUndo, so undoing registers the
 * reverse, which becomes the redo. One shared Gesture remembers which (target, key) pairs the
 * current tracking gesture has recorded, and the manager's change serial after its last
 * registration.
 */
#include "ZWKeyValueUndo.h"

#include "ZWObject.h"
#include "ZWObjectRef.h"
#include "ZWRunLoop.h"
#include "ZWUndoManager.h"

#include <QPointer>
#include <QSet>
#include <utility>

namespace {

const QString kKeyKey = QStringLiteral("key");
const QString kValueKey = QStringLiteral("value");

// The by-key edits of the gesture going on: which (target, key) pairs already have their step, and the
// manager's change serial right after the last of them, so that anything registered in between starts
// a new step.
struct Gesture {
    QPointer<ZWUndoManager> manager;
    quint64 scope = 0;
    quint64 serial = 0;
    QSet<std::pair<const void*, QString>> edits;
};

Gesture& currentGesture()
{
    // There is one instance for every manager. The manager, scope and serial checks keep edits
    // made under one manager from merging with another manager's gesture.
    static Gesture gesture;
    return gesture;
}

void registerChange(ZWUndoManager& undo, ZWObject& target, const QString& key, const QVariant& before)
{
    // The manager is held weakly. If it is gone when the step runs, the replay gets a null manager
    // and sets the value without registering.
    QPointer<ZWUndoManager> manager(&undo);
    const ZWObjectRef ref(&target);
    undo.registerUndo(
        ref,
        [manager, ref](const QVariant& record) {
            const QVariantMap change = record.toMap();
            if (ZWObject* object = ref.zwObject())
                ZWSetValueForKeyWithUndo(manager, *object, change.value(kValueKey), change.value(kKeyKey).toString());
        },
        QVariantMap{{kKeyKey, key}, {kValueKey, before}});
}

} // namespace

bool ZWSetValueForKeyWithUndo(ZWUndoManager* undo, ZWObject& target, const QVariant& value, const QString& key,
                              const QString& actionName, ZWError* error)
{
    if (!undo)
        return target.setValueForKey(value, key, error);

    // Undo and redo replays never count as tracking. Each one registers its reverse at once
    // instead of folding into a gesture.
    const bool tracking = ZWRunLoop::currentMode() == ZWRunLoopMode::EventTracking && !undo->isUndoing()
                          && !undo->isRedoing();
    Gesture& gesture = currentGesture();
    const std::pair<const void*, QString> edit(ZWObjectRef(&target).identity(), key);
    const bool sameGesture = tracking && gesture.manager == undo && gesture.scope == ZWRunLoop::currentModeScopeId()
                             && gesture.serial == undo->changeSerial();
    if (sameGesture && gesture.edits.contains(edit))
        return target.setValueForKey(value, key, error); // the gesture's step already holds the value before it

    const QVariant before = target.valueForKey(key);
    if (!target.setValueForKey(value, key, error))
        return false;
    registerChange(*undo, target, key, before);
    if (!actionName.isEmpty())
        undo->setActionName(actionName);

    if (!tracking) {
        gesture = Gesture();
        return true;
    }
    if (!sameGesture) {
        gesture = Gesture();
        gesture.manager = undo;
        gesture.scope = ZWRunLoop::currentModeScopeId();
    }
    gesture.edits.insert(edit);
    // The serial is read after this registration and the action name. The next edit matches only
    // if nothing else changed the manager in between.
    gesture.serial = undo->changeSerial();
    return true;
}
