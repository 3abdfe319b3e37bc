/*
 * Drives one ZWJSContext. Most methods either forward to the context or run inside a
 * ZWJSContext::Scope, which first checks that the interpreter is usable (isUsable) and afterwards
 * turns a pending script exception into a ZWError (takeException). Script work goes through helper
 * functions the context keeps (defineGlobal, globalEval, evalWithThis, get, construct) rather than
 * through direct engine calls, and results come back wrapped as ZWJSValue. Methods that make
 * values without a scope check validity and the script thread themselves and answer null
 * otherwise. The default time limit is a process-wide atomic.
 */
#include "ZWJSInterpreter.h"

#include "ZWJSCallbackQueue.h"
#include "ZWJSContext.h"
#include "ZWJSValue.h"
#include "ZWLog.h"

#include <QJSEngine>
#include <QRegularExpression>
#include <atomic>

ZW_DEFINE_CLASS(ZWJSInterpreter, ZWObject)

namespace {

// Stored as a count of milliseconds so it fits in an atomic and can be read and set from any
// thread; it starts at ten seconds.
std::atomic<long long> gDefaultTimeLimitMs{10000};

bool isIdentifier(const QString& name)
{
    // Only ASCII identifiers match: "x1" and "$_" pass, while "1x", "a-b" and the empty string
    // fail.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_$][A-Za-z0-9_$]*$"));
    return re.match(name).hasMatch();
}

} // namespace

ZWJSInterpreter::ZWJSInterpreter() : m_context(ZWJSContext::create(this)) {}

ZWJSInterpreter::~ZWJSInterpreter()
{
    // The context can outlive this object through sharedContext(), so its pointer back is cut
    // before its state is dropped.
    m_context->m_interpreter = nullptr;
    m_context->clear();
}

bool ZWJSInterpreter::isOnScriptThread() const
{
    return m_context->isOnScriptThread();
}

std::chrono::milliseconds ZWJSInterpreter::defaultExecutionTimeLimit()
{
    return std::chrono::milliseconds(gDefaultTimeLimitMs.load());
}

void ZWJSInterpreter::setDefaultExecutionTimeLimit(std::chrono::milliseconds limit)
{
    gDefaultTimeLimitMs.store(limit.count());
}

void ZWJSInterpreter::setExecutionTimeLimit(std::chrono::milliseconds limit)
{
    m_context->setExecutionTimeLimit(limit);
}

std::chrono::milliseconds ZWJSInterpreter::executionTimeLimit() const
{
    return m_context->executionTimeLimit();
}

std::shared_ptr<ZWJSCallbackQueue> ZWJSInterpreter::callbackQueue() const
{
    return m_context->callbackQueue();
}

bool ZWJSInterpreter::runQueuedCallbacksUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    return m_context->runQueuedCallbacksUntil(done, timeout);
}

void ZWJSInterpreter::clearAllState()
{
    m_context->clear();
}

bool ZWJSInterpreter::isCleared() const
{
    return m_context->isCleared();
}

// --- globals -------------------------------------------------------------------------------------

bool ZWJSInterpreter::setGlobalVariable(const QVariant& value, const QString& key)
{
    // ZWJSPropertyNone leaves the global writable, enumerable and deletable.
    return setGlobalVariable(value, key, ZWJSPropertyNone);
}

bool ZWJSInterpreter::setGlobalVariable(const QVariant& value, const QString& key, unsigned options)
{
    ZWJSContext& context = *m_context;
    ZWJSContext::Scope scope(context);
    ZWError error;
    if (!scope.isUsable(&error)) {
        ZWLog(QStringLiteral("** interpreter: cannot set global '%@' (%@)"), key, error.description);
        return false;
    }
    // Each option bit is inverted into one of the helper's three boolean flags. ReadOnly (2) turns
    // off writing, DontEnum (4) turns off enumeration and DontDelete (8) turns off deletion. For
    // example, options 6 passes false, false, true.
    context.call(context.helpers().defineGlobal,
                 {context.globalObject(), QJSValue(key), context.toScript(value),
                  QJSValue(!(options & ZWJSPropertyReadOnly)), QJSValue(!(options & ZWJSPropertyDontEnum)),
                  QJSValue(!(options & ZWJSPropertyDontDelete))});
    // A throw from the helper, such as redefining a global that cannot be replaced, is logged and
    // answered as false.
    if (scope.takeException(&error)) {
        ZWLog(QStringLiteral("** interpreter: cannot set global '%@' (%@)"), key, error.description);
        return false;
    }
    return true;
}

QVariant ZWJSInterpreter::globalVariable(const QString& key) const
{
    ZWJSValuePtr value = globalValue(key);
    // A null wrapper (invalid context or wrong thread) gives an invalid QVariant.
    return value ? value->toVariant() : QVariant();
}

ZWJSValuePtr ZWJSInterpreter::globalValue(const QString& key) const
{
    ZWJSValuePtr global = globalObject();
    return global ? global->propertyForKey(key) : nullptr;
}

bool ZWJSInterpreter::removeGlobalVariable(const QString& key)
{
    ZWJSValuePtr global = globalObject();
    return global && global->removeValueForKey(key);
}

ZWJSValuePtr ZWJSInterpreter::globalObject() const
{
    // Without a scope, validity and the thread are checked here; a null answer covers both cases
    // and carries no error.
    if (!m_context->isValid() || !m_context->isOnScriptThread())
        return nullptr;
    return m_context->wrap(m_context->globalObject());
}

// --- running scripts -----------------------------------------------------------------------------

ZWJSValuePtr ZWJSInterpreter::evaluateScript(const QString& script, ZWError* error)
{
    ZWJSContext& context = *m_context;
    ZWJSContext::Scope scope(context);
    // The syntax is checked before anything runs, so a text that does not parse fails in the
    // compile domain with no code run.
    if (!scope.isUsable(error) || !context.checkSyntax(script, error))
        return nullptr;
    const QJSValue result = context.call(context.helpers().globalEval, {QJSValue(script)});
    if (scope.takeException(error))
        return nullptr;
    return context.wrap(result);
}

ZWJSValuePtr ZWJSInterpreter::evaluateScript(const QString& script, const QVariant& thisValue, ZWError* error)
{
    // An invalid thisValue falls back to plain global evaluation, whose declarations land in the
    // global scope.
    if (!thisValue.isValid())
        return evaluateScript(script, error);
    ZWJSContext& context = *m_context;
    ZWJSContext::Scope scope(context);
    if (!scope.isUsable(error) || !context.checkSyntax(script, error))
        return nullptr;
    const QJSValue self = context.toScript(thisValue);
    // Called with `self` as the receiver, so the helper evaluates the text with `this` bound to
    // it.
    const QJSValue result = context.call(context.helpers().evalWithThis, {QJSValue(script)}, self);
    if (scope.takeException(error))
        return nullptr;
    return context.wrap(result);
}

ZWJSValuePtr ZWJSInterpreter::compileScript(const QString& body, const QString& functionName,
                                            const QStringList& parameterNames, ZWError* error)
{
    // An empty name becomes "anonymous" and still passes through the same identifier check below.
    const QString name = functionName.isEmpty() ? QStringLiteral("anonymous") : functionName;
    QStringList names = parameterNames;
    // The function name is checked with the parameters; "eval" and "arguments" are refused even
    // though they match the pattern.
    names.append(name);
    for (const QString& identifier : names)
        if (!isIdentifier(identifier) || identifier == QLatin1String("eval") || identifier == QLatin1String("arguments")) {
            ZWError::set(error, kZWJSCompileErrorDomain, ZWJSErrorInvalidName,
                         QStringLiteral("'%1' cannot name a function or a parameter").arg(identifier));
            return nullptr;
        }
    ZWJSContext& context = *m_context;
    ZWJSContext::Scope scope(context);
    if (!scope.isUsable(error))
        return nullptr;

    // The engine's Function constructor checks that the body is one function body and nothing
    // more, without running any of it. Only then is the same text evaluated as a named function
    // expression, which gives the function its name and lines that count from the body's first.
    QJSValue arguments = context.engine()->newArray(static_cast<uint>(parameterNames.size() + 1));
    // The argument array holds the parameter names followed by the body, as the Function
    // constructor takes them; parameters ["a", "b"] give ["a", "b", body], length 3.
    for (int i = 0; i < parameterNames.size(); ++i)
        arguments.setProperty(static_cast<quint32>(i), parameterNames.at(i));
    arguments.setProperty(static_cast<quint32>(parameterNames.size()), body);
    const QString source =
        QStringLiteral("(function %1(%2) {").arg(name, parameterNames.join(QStringLiteral(", "))) + body +
        QStringLiteral("\n})");
    // The constructed function is discarded; only whether construction throws matters here.
    context.call(context.helpers().construct, {context.helpers().functionConstructor, arguments});
    ZWError checked;
    if (scope.takeException(&checked)) {
        // The constructor's message carries no line; the full parse gives a better one.
        ZWError syntax;
        // When the wrapped source also fails to parse, its error with a line is reported; when it
        // parses, the constructor's own message is used instead.
        if (!context.checkSyntax(source, &syntax))
            ZWError::set(error, syntax);
        else
            ZWError::set(error, kZWJSCompileErrorDomain, ZWJSErrorSyntax, checked.description);
        return nullptr;
    }
    const QJSValue function = context.call(context.helpers().globalEval, {QJSValue(source)});
    ZWError failed;
    // A result that is not callable also counts as a compile failure, with a fixed text when no
    // exception gave a description.
    if (scope.takeException(&failed) || !function.isCallable()) {
        ZWError::set(error, kZWJSCompileErrorDomain, ZWJSErrorSyntax,
                     failed.description.isEmpty() ? QStringLiteral("the script did not compile to a function")
                                                  : failed.description);
        return nullptr;
    }
    return context.wrap(function);
}

ZWJSValuePtr ZWJSInterpreter::constructObject(const QString& constructorName, const QVariantList& arguments, ZWError* error)
{
    ZWJSContext& context = *m_context;
    ZWJSContext::Scope scope(context);
    if (!scope.isUsable(error))
        return nullptr;
    // Reading through the get helper lets a throwing getter surface as the error instead of
    // escaping.
    const QJSValue constructor = context.call(context.helpers().get, {context.globalObject(), QJSValue(constructorName)});
    if (scope.takeException(error))
        return nullptr;
    // A missing global reads as undefined, which is not callable, so it takes this branch too.
    if (!constructor.isCallable()) {
        ZWError::set(error, kZWJSRuntimeErrorDomain, ZWJSErrorNotConstructor,
                     QStringLiteral("there is no global constructor named '%1'").arg(constructorName));
        return nullptr;
    }
    // Each host argument is converted on its own into one slot of a script array that the
    // construct helper spreads.
    QJSValue array = context.engine()->newArray(static_cast<uint>(arguments.size()));
    for (int i = 0; i < arguments.size(); ++i)
        array.setProperty(static_cast<quint32>(i), context.toScript(arguments.at(i)));
    const QJSValue object = context.call(context.helpers().construct, {constructor, array});
    if (scope.takeException(error))
        return nullptr;
    return context.wrap(object);
}

// --- values --------------------------------------------------------------------------------------

ZWJSValuePtr ZWJSInterpreter::emptyProtectedJSObject()
{
    if (!m_context->isValid() || !m_context->isOnScriptThread())
        return nullptr;
    ZWJSValuePtr value = m_context->wrap(m_context->engine()->newObject());
    // Marked protected, so it is counted by protectedValueCount().
    value->setProtected(true);
    return value;
}

ZWJSValuePtr ZWJSInterpreter::emptyProtectedJSArray()
{
    if (!m_context->isValid() || !m_context->isOnScriptThread())
        return nullptr;
    ZWJSValuePtr value = m_context->wrap(m_context->engine()->newArray());
    value->setProtected(true);
    return value;
}

ZWJSValuePtr ZWJSInterpreter::valueWithObject(const QVariant& value)
{
    if (!m_context->isValid() || !m_context->isOnScriptThread())
        return nullptr;
    return m_context->wrap(m_context->toScript(value));
}

ZWJSValuePtr ZWJSInterpreter::recontextualizeObject(const QVariant& value)
{
    if (auto scriptValue = ZWObjectFromVariant<ZWJSValue>(value)) {
        // A value already of this context is answered as it is, with no conversion.
        if (scriptValue->context() == m_context.get())
            return scriptValue;
        // Only functions are refused; any other value of another interpreter falls through to
        // valueWithObject like plain data.
        if (scriptValue->isFunction()) {
            ZWLog(QStringLiteral("** interpreter: a function of another interpreter cannot be moved here"));
            return nullptr;
        }
    }
    return valueWithObject(value);
}

int ZWJSInterpreter::protectedValueCount() const
{
    return m_context->protectedCount();
}

void ZWJSInterpreter::collectGarbage()
{
    // Off the script thread or on an invalid context this does nothing.
    if (m_context->isValid() && m_context->isOnScriptThread())
        m_context->engine()->collectGarbage();
}

void ZWJSInterpreter::loadBridgeClass(const ZWJSBridgeClass& bridgeClass)
{
    m_context->loadBridgeClass(bridgeClass);
}
