#pragma once

#include <QString>
#include <QVariant>

class ZWObject;
class ZWUndoManager;
struct ZWError;

// Sets `value` for `key` on `target` through its property table and records the change with `undo`
// (the document's undo manager), as inspectors and scripts edit plain properties:
//
//     ZWSetValueForKeyWithUndo(document->undoManager(), *layer, 0.5, QStringLiteral("opacity"),
//                              QStringLiteral("Change Opacity"));
//
// The undo record is the dictionary {"key", "value"} with the value before the change; undoing sets it
// back through the table and registers the reverse, so redo works the same way. `actionName`, when
// given, names the step.
//
// Successive changes of one key on one target while the thread is in the event-tracking mode (one
// drag of a slider or a handle, one ZWRunLoopModeScope) are one step: only the first registers, so
// undo goes back to the value before the gesture and redo to the last value of it. Anything else
// registered with the manager, an undo or a redo in between starts a new step.
//
// A read-only or unknown key, or a value of the wrong kind, changes nothing and registers nothing; the
// answer is false with `error` filled (codes of kZWFoundationErrorDomain: 1 unknown key, 2 read-only,
// 3 wrong kind). With no manager the value is set without undo. Main thread only.
bool ZWSetValueForKeyWithUndo(ZWUndoManager* undo, ZWObject& target, const QVariant& value, const QString& key,
                              const QString& actionName = {}, ZWError* error = nullptr);
