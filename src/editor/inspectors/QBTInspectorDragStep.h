#pragma once

#include "ZWObjectRef.h"

#include <QString>

class ZWUndoManager;

// Tells whether an edit made while a control is dragged continues the step the drag already
// registered: a scrub field sends its action at every step of a drag, and the drag is one undo step
// holding the value from before it. An edit continues the step when the run loop still tracks the same
// drag, nothing was registered on the undo manager since, and it edits the same property of the same
// object.
//
// Main thread only.
class QBTInspectorDragStep {
public:
    // Whether the edit of `key` of `target` joins the drag's step (so registers nothing).
    bool continuesStep(ZWUndoManager* undo, const ZWObjectRef& target, const QString& key) const;
    // Remembers the step just registered for `key` of `target` (outside a drag: forgets).
    void didRegister(ZWUndoManager* undo, const ZWObjectRef& target, const QString& key);

private:
    bool m_active = false;
    quint64 m_scope = 0;
    quint64 m_serial = 0;
    const void* m_target = nullptr;
    QString m_key;
};
