/*
 * Forwards a script constructor call to its context; once the context is gone, the call answers
 * undefined.
 */
#include "ZWJSConstructorDispatcher.h"

#include "ZWJSContext.h"

QJSValue ZWJSConstructorDispatcher::construct(int classIndex, const QJSValue& arguments)
{
    if (auto context = m_context.lock())
        return context->constructBridgeObject(classIndex, arguments);
    return QJSValue();
}
