/*
 * Each container owns one interpreter for its whole life. Bridge classes and clearing pass
 * straight through to that interpreter, and construct() needs it to be live in order to get a root
 * object.
 */
#include "ZWJSContainer.h"

#include "ZWJSInterpreter.h"
#include "ZWJSValue.h"
#include "ZWLog.h"

ZW_DEFINE_CLASS(ZWJSContainer, ZWObject)

ZWJSContainer::ZWJSContainer(const QString& name) : m_name(name), m_interpreter(ZWJSInterpreter::create()) {}

ZWJSContainer::~ZWJSContainer() = default;

void ZWJSContainer::loadBridgeClass(const ZWJSBridgeClass& bridgeClass)
{
    m_interpreter->loadBridgeClass(bridgeClass);
}

bool ZWJSContainer::construct(ZWError* error)
{
    m_constructedThis = m_interpreter->emptyProtectedJSObject();
    // A cleared interpreter has no object to give, and that shows up as an unavailable error.
    if (!m_constructedThis)
        return ZWError::set(error, kZWJSRuntimeErrorDomain, ZWJSErrorUnavailable,
                            QStringLiteral("the script interpreter was cleared"));
    // With no script, the root object stays a bare empty object.
    if (m_constructorScript.isEmpty())
        return true;
    ZWError failure;
    if (!m_interpreter->evaluateScript(m_constructorScript, ZWVariant(m_constructedThis), &failure)) {
        ZWLog(QStringLiteral("** script container '%@': constructor script failed (%@)"), m_name, failure.description);
        return ZWError::set(error, failure);
    }
    return true;
}

void ZWJSContainer::clearAllState()
{
    // The root object is dropped before the interpreter clears, so the container holds no script
    // value of the cleared engine.
    m_constructedThis.reset();
    m_interpreter->clearAllState();
}
