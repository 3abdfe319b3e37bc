/*
 * Decides whether an inspector edit made during a drag joins the undo step the drag already
 * registered. didRegister, called after a step is registered, records the run-loop scope, the undo
 * serial, the key and the targets; continuesStep then accepts a later edit only while the same
 * tracking scope is active, the serial is unchanged, the key matches and each target is among
 * those recorded.
 */
#include "QBTInspectorDragStep.h"

#include "ZWRunLoop.h"
#include "ZWUndoManager.h"

#include <algorithm>

bool QBTInspectorDragStep::continuesStep(ZWUndoManager* undo, const QString& key,
                                         const QList<const void*>& targets) const
{
    // With an empty targets list, all_of is true, so only the scope, serial and key decide.
    return m_active && undo && ZWRunLoop::currentMode() == ZWRunLoopMode::EventTracking
           && ZWRunLoop::currentModeScopeId() == m_scope && undo->changeSerial() == m_serial && key == m_key
           && std::all_of(targets.cbegin(), targets.cend(), [this](const void* t) { return m_targets.contains(t); });
}

void QBTInspectorDragStep::didRegister(ZWUndoManager* undo, const QString& key, const QList<const void*>& targets)
{
    // Outside event tracking or without an undo manager, the earlier record is dropped and nothing
    // is recorded.
    m_active = undo && ZWRunLoop::currentMode() == ZWRunLoopMode::EventTracking;
    if (!m_active)
        return;
    m_scope = ZWRunLoop::currentModeScopeId();
    // Read after the step was registered, so the step's own registration is the baseline and any
    // later registration ends the drag's step.
    m_serial = undo->changeSerial();
    m_targets = targets;
    m_key = key;
}

bool QBTInspectorDragStep::continuesStep(ZWUndoManager* undo, const ZWObjectRef& target, const QString& key) const
{
    // The one-object forms wrap the target's identity in a one-item list.
    return continuesStep(undo, key, {target.identity()});
}

void QBTInspectorDragStep::didRegister(ZWUndoManager* undo, const ZWObjectRef& target, const QString& key)
{
    didRegister(undo, key, {target.identity()});
}
