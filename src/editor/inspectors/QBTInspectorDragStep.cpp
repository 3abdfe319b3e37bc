#include "QBTInspectorDragStep.h"

#include "ZWRunLoop.h"
#include "ZWUndoManager.h"

bool QBTInspectorDragStep::continuesStep(ZWUndoManager* undo, const ZWObjectRef& target, const QString& key) const
{
    return m_active && undo && ZWRunLoop::currentMode() == ZWRunLoopMode::EventTracking
           && ZWRunLoop::currentModeScopeId() == m_scope && undo->changeSerial() == m_serial
           && target.identity() == m_target && key == m_key;
}

void QBTInspectorDragStep::didRegister(ZWUndoManager* undo, const ZWObjectRef& target, const QString& key)
{
    m_active = undo && ZWRunLoop::currentMode() == ZWRunLoopMode::EventTracking;
    if (!m_active)
        return;
    m_scope = ZWRunLoop::currentModeScopeId();
    m_serial = undo->changeSerial();
    m_target = target.identity();
    m_key = key;
}
