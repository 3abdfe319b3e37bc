#pragma once

#include "ZWJSBridgeObject.h"
#include "ZWJSErrors.h"
#include "ZWObject.h"

#include <QStringList>
#include <QVariant>
#include <chrono>
#include <functional>
#include <memory>

class ZWJSCallbackQueue;
class ZWJSContext;
class ZWJSValue;
using ZWJSValuePtr = std::shared_ptr<ZWJSValue>;

// Options of setGlobalVariable (bits). Option value 2 makes a global that scripts cannot assign;
// the host may still replace it.
enum ZWJSPropertyOption : unsigned {
    ZWJSPropertyNone = 0,
    ZWJSPropertyReadOnly = 1u << 1,
    ZWJSPropertyDontEnum = 1u << 2,
    ZWJSPropertyDontDelete = 1u << 3, // also keeps the host from replacing the global
};

// One script interpreter: a JavaScript engine with its globals, the host objects loaded into it and
// the values the host holds of it.
//
// Scripts run on the thread that made the interpreter, and only there; a call from another thread
// fails with ZWJSErrorWrongThread. Work from other threads reaches scripts through the callback
// queue. Every run of script code is bounded by the execution time limit: a script that runs longer
// is interrupted and its evaluation or call fails with ZWJSErrorInterrupted.
//
// Evaluations and calls answer a script value, or null with an error of kZWJSCompileErrorDomain
// (the text did not compile; nothing ran) or kZWJSRuntimeErrorDomain (it failed while running).
class ZWJSInterpreter : public ZWObject {
    ZW_OBJECT(ZWJSInterpreter, ZWObject)
public:
    ZWJSInterpreter();
    ~ZWJSInterpreter() override;
    static std::shared_ptr<ZWJSInterpreter> create() { return std::make_shared<ZWJSInterpreter>(); }

    // The script context: the argument of host objects' constructors and operations.
    ZWJSContext* context() const { return m_context.get(); }
    std::shared_ptr<ZWJSContext> sharedContext() const { return m_context; }
    bool isOnScriptThread() const;

    // --- globals ------------------------------------------------------------------------------
    // Sets a global that scripts may change, replacing any earlier one (an invalid value sets
    // undefined). Answers false when the global cannot be replaced.
    bool setGlobalVariable(const QVariant& value, const QString& key);
    bool setGlobalVariable(const QVariant& value, const QString& key, unsigned options);
    QVariant globalVariable(const QString& key) const;
    ZWJSValuePtr globalValue(const QString& key) const;
    bool removeGlobalVariable(const QString& key);
    ZWJSValuePtr globalObject() const;

    // --- running scripts ----------------------------------------------------------------------
    // Evaluates a script text as global code; answers its completion value.
    ZWJSValuePtr evaluateScript(const QString& script, ZWError* error = nullptr);
    // Evaluates a script text with `this` bound to `thisValue` (a host object, a script value or
    // plain data). Its var and function declarations stay local to this evaluation.
    ZWJSValuePtr evaluateScript(const QString& script, const QVariant& thisValue, ZWError* error);
    // Compiles `body` as the body of a function named `functionName` (an identifier; empty for
    // "anonymous") taking `parameterNames`. Nothing of it runs. Line numbers of its errors count
    // from the body's first line.
    ZWJSValuePtr compileScript(const QString& body, const QString& functionName, const QStringList& parameterNames,
                               ZWError* error = nullptr);
    // `new C(arguments…)` for the global constructor named `constructorName` ("Error").
    ZWJSValuePtr constructObject(const QString& constructorName, const QVariantList& arguments, ZWError* error = nullptr);

    // --- values ------------------------------------------------------------------------------
    ZWJSValuePtr emptyProtectedJSObject();
    ZWJSValuePtr emptyProtectedJSArray();
    // A host value (plain data, a host object, a script value) as a script value of this interpreter.
    ZWJSValuePtr valueWithObject(const QVariant& value);
    // Binds a value to this interpreter so that it can be kept and called later: a script value of
    // this interpreter as it is, plain data converted; a function of another interpreter cannot be
    // moved and answers null.
    ZWJSValuePtr recontextualizeObject(const QVariant& value);
    // How many values the host holds protected.
    int protectedValueCount() const;
    void collectGarbage();

    // Host classes that scripts may construct by their constructor name ("new Color(…)").
    void loadBridgeClass(const ZWJSBridgeClass& bridgeClass);
    template <class T> void loadBridgeClass() { loadBridgeClass(ZWJSBridgeClass::of<T>()); }

    // --- limits and threads ------------------------------------------------------------------
    void setExecutionTimeLimit(std::chrono::milliseconds limit); // 0: no limit
    std::chrono::milliseconds executionTimeLimit() const;
    static std::chrono::milliseconds defaultExecutionTimeLimit();
    static void setDefaultExecutionTimeLimit(std::chrono::milliseconds limit);

    std::shared_ptr<ZWJSCallbackQueue> callbackQueue() const;
    // For a host operation that waits for work of another thread: runs the callbacks posted to the
    // queue as they arrive until `done` answers true (or `timeout` passes; negative: no limit).
    bool runQueuedCallbacksUntil(const std::function<bool()>& done,
                                 std::chrono::milliseconds timeout = std::chrono::milliseconds(-1));

    // Drops all script state: values held by the host turn undefined, host objects are cut loose
    // from scripts, queued callbacks are dropped. The interpreter refuses all further work.
    void clearAllState();
    bool isCleared() const;

    static bool isCompileError(const ZWError& error) { return error.domain == kZWJSCompileErrorDomain; }

private:
    std::shared_ptr<ZWJSContext> m_context;
};
