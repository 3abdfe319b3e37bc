#pragma once

#include "ZWJSBridgeObject.h"
#include "ZWObject.h"

#include <memory>

class ZWJSInterpreter;
class ZWJSValue;
using ZWJSValuePtr = std::shared_ptr<ZWJSValue>;

// A named script sandbox: one interpreter, the host classes loaded into it and a root object, the
// "this" that the constructor script builds (construct()). Made, used and released on one thread.
class ZWJSContainer : public ZWObject {
    ZW_OBJECT(ZWJSContainer, ZWObject)
public:
    explicit ZWJSContainer(const QString& name = {});
    ~ZWJSContainer() override;

    QString name() const { return m_name; }
    ZWJSInterpreter* interpreter() const { return m_interpreter.get(); }
    std::shared_ptr<ZWJSInterpreter> sharedInterpreter() const { return m_interpreter; }

    void loadBridgeClass(const ZWJSBridgeClass& bridgeClass);
    template <class T> void loadBridgeClass() { loadBridgeClass(ZWJSBridgeClass::of<T>()); }

    QString constructorScript() const { return m_constructorScript; }
    void setConstructorScript(const QString& script) { m_constructorScript = script; }
    // Makes a new root object and runs the constructor script with it as this. The root object
    // stays even when the script fails (the error is logged and answered).
    bool construct(ZWError* error = nullptr);
    // The root object; none before construct() and after clearAllState().
    ZWJSValuePtr jsConstructedThis() const { return m_constructedThis; }

    // Drops the root object and all script state of the interpreter (see ZWJSInterpreter).
    void clearAllState();

private:
    QString m_name;
    std::shared_ptr<ZWJSInterpreter> m_interpreter;
    QString m_constructorScript;
    ZWJSValuePtr m_constructedThis;
};
