#pragma once

#include "ZWObjectRef.h"

#include <QList>
#include <QString>

class ZWUndoManager;

// Tells whether an edit made while a control is dragged continues the step the drag already
// registered: a scrub field sends its action at every step of a drag, and the drag is one undo step
// holding the value from before it. An edit continues the step when the run loop still tracks the same
// drag, nothing was registered on the undo manager since, and it edits the same property of objects the
// step holds.
//
// Main thread only.
class QBTInspectorDragStep {
public:
    // Whether the edit of `key` of `targets` (identities, ZWObjectRef::identity) joins the drag's step
    // (so registers nothing): every one of them is held by the step.
    bool continuesStep(ZWUndoManager* undo, const QString& key, const QList<const void*>& targets) const;
    // Remembers the step just registered for `key` of `targets` (outside a drag: forgets).
    void didRegister(ZWUndoManager* undo, const QString& key, const QList<const void*>& targets);
    // The same for one object.
    bool continuesStep(ZWUndoManager* undo, const ZWObjectRef& target, const QString& key) const;
    void didRegister(ZWUndoManager* undo, const ZWObjectRef& target, const QString& key);
    void forget() { m_active = false; }

private:
    bool m_active = false;
    quint64 m_scope = 0;
    quint64 m_serial = 0;
    QList<const void*> m_targets;
    QString m_key;
};
