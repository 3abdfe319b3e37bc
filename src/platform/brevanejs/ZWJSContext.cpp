/*
 * One QJSEngine is bound to the host here. A helper script evaluated at start-up supplies the
 * functions that link host objects to script objects, build prototypes and constructors, and read
 * or write properties without running getters, and m_helpers keeps them. Host code runs script
 * code inside Scope objects, which count the nesting depth, arm the shared watchdog on the
 * outermost entry and turn any thrown value into a ZWError. Values cross in both directions
 * through toScript, fromScript and plainValueOf. Host calls report failures by leaving a pending
 * error, which finishHostCall throws; clearing defers deleting the engine until the outermost run
 * has left.
 */
#include "ZWJSContext.h"

#include "KMPlatform.h"
#include "ZWCoder.h"
#include "ZWColor.h"
#include "ZWJSArguments.h"
#include "ZWJSBridgeHandle.h"
#include "ZWJSBridgeObject.h"
#include "ZWJSBridge_ByteBuffer.h"
#include "ZWJSBridge_Color.h"
#include "ZWJSCallbackQueue.h"
#include "ZWJSConstructorDispatcher.h"
#include "ZWJSInterpreter.h"
#include "ZWJSTrace.h"
#include "ZWJSValue.h"
#include "ZWJSWatchdog.h"
#include "ZWLog.h"
#include "ZWVariantKinds.h"

#include <QDateTime>
#include <QJSEngine>
#include <QJSManagedValue>
#include <QRegularExpression>
#include <QThread>
#include <algorithm>

namespace {

// Cuts for values that would otherwise make the host loop or recurse without end.
constexpr int kMaxConversionDepth = 256;
// An array longer than this converts to null instead of element by element; 1u << 24 is 16,777,216
// elements.
constexpr quint32 kMaxConvertedArrayLength = 1u << 24;

// The glue between host objects and their script objects, and small operations whose script
// semantics (getters, proxies, exceptions) are easier to keep in the engine than to copy.
const char* const kHelpersSource = R"JS(
(function () {
    'use strict';
    const link = Symbol('host');
    const defineProperty = Object.defineProperty;
    const getOwnPropertyDescriptor = Object.getOwnPropertyDescriptor;
    const create = Object.create;
    const getOwnPropertyNames = Object.getOwnPropertyNames;
    const reflectConstruct = Reflect.construct;
    const toStringTag = Symbol.toStringTag;
    const ToString = String;
    const indirectEval = eval;
    function handleOf(o) {
        if (o === null || (typeof o !== 'object' && typeof o !== 'function'))
            return undefined;
        const d = getOwnPropertyDescriptor(o, link);
        return d === undefined ? undefined : d.value;
    }
    return {
        makeObject(handle, proto) {
            const o = create(proto);
            defineProperty(o, link, { value: handle });
            defineProperty(handle, link, { value: o });
            return o;
        },
        objectOfHandle(handle) {
            const d = getOwnPropertyDescriptor(handle, link);
            return d === undefined ? undefined : d.value;
        },
        handleOf: handleOf,
        makePrototype(name, functionNames, propertyNames) {
            const proto = {};
            for (const f of functionNames) {
                const fn = f;
                const stub = function (...args) {
                    const h = handleOf(this);
                    if (h === undefined)
                        throw new TypeError(fn + '() called on an object that is not a ' + name);
                    return h.call(fn, args);
                };
                defineProperty(stub, 'name', { value: fn });
                defineProperty(proto, fn, { value: stub, writable: true, configurable: true });
            }
            for (const p of propertyNames) {
                const pn = p;
                defineProperty(proto, pn, {
                    get() { const h = handleOf(this); return h === undefined ? undefined : h.get(pn); },
                    set(v) { const h = handleOf(this); if (h !== undefined) h.set(pn, v); },
                    enumerable: true, configurable: true });
            }
            defineProperty(proto, toStringTag, { value: name });
            return proto;
        },
        makeConstructor(name, index, dispatcher) {
            const C = function (...args) { return dispatcher.construct(index, args); };
            defineProperty(C, 'name', { value: name });
            return C;
        },
        linkConstructor(C, proto) {
            C.prototype = proto;
            defineProperty(proto, 'constructor', { value: C, writable: true, configurable: true });
        },
        // Object.keys of this engine runs getters; the descriptors give the same list without.
        keys(o) {
            const out = [];
            for (const k of getOwnPropertyNames(o)) {
                const d = getOwnPropertyDescriptor(o, k);
                if (d !== undefined && d.enumerable)
                    out.push(k);
            }
            return out;
        },
        get(o, k) { return o[k]; },
        set(o, k, v) { o[k] = v; return true; },
        remove(o, k) { return delete o[k]; },
        defineGlobal(g, k, v, writable, enumerable, configurable) {
            defineProperty(g, k, { value: v, writable: writable, enumerable: enumerable, configurable: configurable });
            return true;
        },
        construct(C, args) { return reflectConstruct(C, args); },
        text(v) { try { return ToString(v); } catch (e) { return '[object]'; } },
        typeOf(v) { return typeof v; },
        // Global code, as a script evaluated on its own (eval needs a calling script frame).
        globalEval(source) { return indirectEval(source); },
    };
})
)JS";

// Evaluates in the caller's this, as direct eval does; the captured builtin keeps scripts that
// replace the global eval from taking over host evaluations.
const char* const kEvalWithThisSource =
    "(function (eval) { return function () { return eval(arguments[0]); }; })";

// Maps the host's error kinds onto the engine's error types; the trailing return covers any value
// outside the enumeration.
QJSValue::ErrorType errorTypeOf(ZWJSErrorKind kind)
{
    switch (kind) {
    case ZWJSErrorKind::Error:
        return QJSValue::GenericError;
    case ZWJSErrorKind::TypeError:
        return QJSValue::TypeError;
    case ZWJSErrorKind::RangeError:
        return QJSValue::RangeError;
    case ZWJSErrorKind::ReferenceError:
        return QJSValue::ReferenceError;
    case ZWJSErrorKind::SyntaxError:
        return QJSValue::SyntaxError;
    }
    return QJSValue::GenericError;
}

// Only ASCII identifiers become globals. A constructor with any other name can be reached only as
// the constructor property of its prototype once that prototype exists.
bool isIdentifier(const QString& name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_$][A-Za-z0-9_$]*$"));
    return re.match(name).hasMatch();
}

// What goes before a text whose syntax is checked by evaluating it: a throw that stops it before
// its first statement, in strict mode when the text asks for it (so that its strict-mode errors
// are found as well).
QString syntaxCheckPrefix(const QString& program)
{
    // The backreference requires matching quotes, so 'use strict' and "use strict" both count,
    // while a mixed pair does not.
    static const QRegularExpression strict(QStringLiteral("^\\s*(['\"])use strict\\1"));
    return strict.match(program).hasMatch() ? QStringLiteral("'use strict';throw 0;") : QStringLiteral("throw 0;");
}

// Reads the length once and then each index, so holes come back as undefined; for example, [1,,3]
// gives three values with an undefined one in the middle.
QJSValueList listFromArray(const QJSValue& array)
{
    QJSValueList list;
    const quint32 n = array.property(QStringLiteral("length")).toUInt();
    list.reserve(static_cast<qsizetype>(n));
    for (quint32 i = 0; i < n; ++i)
        list.append(array.property(i));
    return list;
}

} // namespace

// --- life ----------------------------------------------------------------------------------------

ZWJSContext::ZWJSContext(ZWJSInterpreter* interpreter)
    : m_interpreter(interpreter), m_timeLimit(ZWJSInterpreter::defaultExecutionTimeLimit())
{
}

// The context must already be owned by this shared_ptr when installHelpers runs, because the
// weak_from_this() taken there is what links the dispatcher back to it.
std::shared_ptr<ZWJSContext> ZWJSContext::create(ZWJSInterpreter* interpreter)
{
    std::shared_ptr<ZWJSContext> context(new ZWJSContext(interpreter));
    context->m_engine = new QJSEngine;
    context->m_receiver = new QObject;
    context->m_queue = std::make_shared<ZWJSCallbackQueue>(context->m_receiver);
    context->installHelpers();
    return context;
}

ZWJSContext::~ZWJSContext()
{
    // Destroying the context off the script thread is logged but goes ahead anyway.
    if (m_engine && !isOnScriptThread())
        ZWLog(QStringLiteral("** script context destroyed off its thread"));
    m_cleared = true;
    destroyEngine();
}

void ZWJSContext::installHelpers()
{
    QJSEngine& engine = *m_engine;
    QJSValue global = engine.globalObject();
    // The helper source is a function expression. Calling it gives the helpers object, whose
    // functions close over builtins captured now, before any script could replace
    // Object.defineProperty or the like.
    QJSValue helpers = engine.evaluate(QString::fromUtf8(kHelpersSource)).call();
    m_helpers.makeObject = helpers.property(QStringLiteral("makeObject"));
    m_helpers.objectOfHandle = helpers.property(QStringLiteral("objectOfHandle"));
    m_helpers.handleOf = helpers.property(QStringLiteral("handleOf"));
    m_helpers.makePrototype = helpers.property(QStringLiteral("makePrototype"));
    m_helpers.makeConstructor = helpers.property(QStringLiteral("makeConstructor"));
    m_helpers.linkConstructor = helpers.property(QStringLiteral("linkConstructor"));
    m_helpers.keys = helpers.property(QStringLiteral("keys"));
    m_helpers.get = helpers.property(QStringLiteral("get"));
    m_helpers.set = helpers.property(QStringLiteral("set"));
    m_helpers.remove = helpers.property(QStringLiteral("remove"));
    m_helpers.defineGlobal = helpers.property(QStringLiteral("defineGlobal"));
    m_helpers.construct = helpers.property(QStringLiteral("construct"));
    m_helpers.text = helpers.property(QStringLiteral("text"));
    m_helpers.typeOf = helpers.property(QStringLiteral("typeOf"));
    m_helpers.globalEval = helpers.property(QStringLiteral("globalEval"));
    m_helpers.evalWithThis = engine.evaluate(QString::fromLatin1(kEvalWithThisSource)).call({global.property(QStringLiteral("eval"))});
    // Function and JSON are also captured now, so scripts that later change those globals do not
    // reach host code that uses them, such as lineFromArguments.
    m_helpers.functionConstructor = global.property(QStringLiteral("Function"));
    m_builtinJSON = global.property(QStringLiteral("JSON"));
    if (!m_helpers.makeObject.isCallable() || !m_helpers.evalWithThis.isCallable())
        ZWLog(QStringLiteral("*** script context: could not install the host glue"));

    // The dispatcher holds the context only weakly and is owned by C++, so the engine never
    // deletes it; destroyEngine does that after the engine is gone.
    m_dispatcher = new ZWJSConstructorDispatcher(weak_from_this());
    QJSEngine::setObjectOwnership(m_dispatcher, QJSEngine::CppOwnership);
    m_dispatcherObject = engine.newQObject(m_dispatcher);
    // The thread that creates the context becomes the only one on which isOnScriptThread answers
    // true.
    m_thread = QThread::currentThread();
}

bool ZWJSContext::isOnScriptThread() const
{
    return QThread::currentThread() == m_thread;
}

QJSValue ZWJSContext::globalObject() const
{
    return m_engine ? m_engine->globalObject() : QJSValue();
}

void ZWJSContext::clear()
{
    if (m_cleared)
        return;
    m_cleared = true;
    // With no script running, the engine can go at once; otherwise leave() destroys it when the
    // depth falls back to zero.
    if (m_depth == 0) {
        destroyEngine();
    } else if (m_engine) {
        // A script is running (the clearing came from a host operation): stop it; the engine goes
        // when the outermost run returns.
        m_engine->setInterrupted(true);
    }
}

void ZWJSContext::destroyEngine()
{
    // The watchdog is disarmed before the engine it would interrupt is deleted, and the queue is
    // closed so that posts from other threads are dropped from now on.
    disarmWatchdog();
    if (m_queue)
        m_queue->close();
    // Host objects first, while the engine is whole: their script objects stop reaching them and
    // whatever they hold is released now.
    const QSet<ZWJSBridgeHandle*> handles = m_handles;
    for (ZWJSBridgeHandle* handle : handles)
        handle->detach();
    // Every QJSValue the context holds is released before the engine that owns those values is
    // deleted.
    m_helpers = Helpers();
    m_builtinJSON = QJSValue();
    m_dispatcherObject = QJSValue();
    m_pendingError = QJSValue();
    m_prototypes.clear();
    m_constructors.clear();
    delete m_syntaxEngine;
    m_syntaxEngine = nullptr;
    QJSEngine* engine = m_engine;
    m_engine = nullptr;
    delete engine;
    // The dispatcher is deleted after the engine that wraps it, and the receiver after that;
    // deleting a QObject also discards any delivery event still posted to it.
    delete m_dispatcher;
    m_dispatcher = nullptr;
    delete m_receiver;
    m_receiver = nullptr;
    m_handles.clear();
}

// --- running script code -------------------------------------------------------------------------

ZWJSContext::Scope::Scope(ZWJSContext& context) : m_context(context), m_keepAlive(context.shared_from_this())
{
    // A Scope made off the script thread or on a cleared context enters nothing, and isUsable then
    // tells the caller why it cannot run. The shared_ptr copy keeps the context alive for as long
    // as the Scope lasts.
    if (context.isOnScriptThread() && context.isValid()) {
        context.enter();
        m_entered = true;
    }
}

ZWJSContext::Scope::~Scope()
{
    if (m_entered)
        m_context.leave();
}

bool ZWJSContext::Scope::isUsable(ZWError* error) const
{
    if (!m_context.isOnScriptThread())
        return ZWError::set(error, kZWJSRuntimeErrorDomain, ZWJSErrorWrongThread,
                            QStringLiteral("scripts of this interpreter run on its own thread only"));
    if (!m_context.isValid())
        return ZWError::set(error, kZWJSRuntimeErrorDomain, ZWJSErrorUnavailable,
                            QStringLiteral("the script interpreter was cleared"));
    return true;
}

bool ZWJSContext::Scope::takeException(ZWError* error)
{
    QJSEngine* engine = m_context.m_engine;
    if (!engine)
        return false;
    if (m_context.m_cleared) {
        // Cleared while the script ran: it was stopped, whatever it answered.
        if (engine->hasError())
            engine->catchError();
        ZWError::set(error, kZWJSRuntimeErrorDomain, ZWJSErrorUnavailable,
                     QStringLiteral("the script interpreter was cleared while the script ran"));
        return true;
    }
    // An interrupted run does not always leave an exception behind; it failed all the same.
    const bool interrupted = m_context.m_interruptFired.load();
    if (!engine->hasError() && !interrupted)
        return false;
    // An interrupt that leaves no exception gives an undefined thrown value, and
    // errorForThrownValue then reports the time limit based on m_interruptFired.
    const QJSValue thrown = engine->hasError() ? engine->catchError() : QJSValue();
    ZWError::set(error, m_context.errorForThrownValue(thrown));
    return true;
}

void ZWJSContext::enter()
{
    // Only the outermost entry, or the first entry during a pause in runQueuedCallbacksUntil, arms
    // the watchdog; nested runs share its deadline. A time limit of zero or less never arms it.
    const int base = m_pauses.empty() ? 0 : m_pauses.back().baseDepth;
    if (m_depth == base && m_timeLimit.count() > 0)
        armWatchdog(std::chrono::steady_clock::now() + m_timeLimit);
    ++m_depth;
}

void ZWJSContext::leave()
{
    // Back at the base depth, the watchdog is disarmed and a fired interrupt is reset so the next
    // run is not stopped at once. A cleared context stays interrupted.
    --m_depth;
    const int base = m_pauses.empty() ? 0 : m_pauses.back().baseDepth;
    if (m_depth == base) {
        disarmWatchdog();
        if (m_interruptFired.exchange(false) && m_engine && !m_cleared)
            m_engine->setInterrupted(false);
    }
    // This is where a clear() made while a script was running finally destroys the engine.
    if (m_depth == 0 && m_cleared && m_engine)
        destroyEngine();
}

void ZWJSContext::armWatchdog(std::chrono::steady_clock::time_point deadline)
{
    // Any earlier arming is dropped first, so each context has at most one live deadline.
    disarmWatchdog();
    m_deadline = deadline;
    QJSEngine* engine = m_engine;
    std::atomic<bool>* fired = &m_interruptFired;
    // disarmWatchdog() runs before the engine goes, and the watchdog does not run a callback after
    // its disarm has returned, so the pointers stay good for as long as the callback can run.
    m_watchToken = ZWJSWatchdog::shared().arm(deadline, [engine, fired] {
        // The flag is set before the interrupt, so takeException and errorForThrownValue can tell
        // a timeout from an ordinary throw.
        fired->store(true);
        engine->setInterrupted(true);
    });
}

void ZWJSContext::disarmWatchdog()
{
    if (m_watchToken) {
        ZWJSWatchdog::shared().disarm(m_watchToken);
        m_watchToken = 0;
    }
}

bool ZWJSContext::runQueuedCallbacksUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    if (!isOnScriptThread() || !m_queue)
        return false;
    // Time spent waiting for callbacks does not count against the script: the remaining time is
    // saved, the watchdog is off during the wait, and it is armed again with what was left. For
    // example, with a 10 s limit and 3 s used, a 60 s wait still leaves the script 7 s afterwards.
    const bool wasArmed = m_watchToken != 0;
    const auto remaining = wasArmed ? m_deadline - std::chrono::steady_clock::now()
                                    : std::chrono::steady_clock::duration::zero();
    disarmWatchdog();
    // The pause makes the current depth the new base, so a callback that enters script code arms
    // its own watchdog with the full limit and disarms it when it returns.
    m_pauses.push_back({m_depth, remaining});
    const bool result = m_queue->runUntil(done, timeout);
    m_pauses.pop_back();
    if (wasArmed && m_engine && !m_cleared)
        armWatchdog(std::chrono::steady_clock::now() + std::max(remaining, std::chrono::steady_clock::duration::zero()));
    return result;
}

QJSValue ZWJSContext::call(const QJSValue& function, const QJSValueList& arguments, const QJSValue& thisValue)
{
    if (!m_engine)
        return QJSValue();
    // An undefined this value calls the function without an instance; any other value, null
    // included, is passed as this.
    QJSManagedValue managed(function, m_engine);
    if (thisValue.isUndefined())
        return managed.call(arguments);
    return managed.callWithInstance(thisValue, arguments);
}

ZWError ZWJSContext::errorForThrownValue(const QJSValue& thrown)
{
    QVariantMap info;
    // A fired interrupt outweighs whatever was thrown. The message gives the limit in seconds, so
    // a limit of 2500 ms reads 2.5 seconds.
    if (m_interruptFired.load()) {
        const double seconds = m_timeLimit.count() / 1000.0;
        return ZWError(kZWJSRuntimeErrorDomain, ZWJSErrorInterrupted,
                       QStringLiteral("Script interrupted: it ran for longer than %1 seconds").arg(seconds),
                       info);
    }
    QString message = textOf(thrown);
    int line = 0;
    if (thrown.isError())
        line = thrown.property(QStringLiteral("lineNumber")).toInt();
    if (line > 0) {
        info.insert(kZWJSErrorLineKey, line);
        message += QStringLiteral(" (on line %1)").arg(line);
    }
    // The thrown value itself travels in the error's info, wrapped for this context.
    info.insert(kZWJSErrorObjectKey, ZWVariant(wrap(thrown)));
    return ZWError(kZWJSRuntimeErrorDomain, ZWJSErrorException, message, info);
}

bool ZWJSContext::checkSyntax(const QString& program, ZWError* error, int lineOffset)
{
    if (!isOnScriptThread())
        return ZWError::set(error, kZWJSRuntimeErrorDomain, ZWJSErrorWrongThread,
                            QStringLiteral("scripts of this interpreter run on its own thread only"));
    // A separate engine parses the text, so checking syntax leaves the state of the scripts' own
    // engine untouched.
    if (!m_syntaxEngine)
        m_syntaxEngine = new QJSEngine;
    // The program is parsed whole before anything runs, and then the leading throw stops it before
    // its first statement: only a syntax error comes back as an error.
    const QJSValue result = m_syntaxEngine->evaluate(syntaxCheckPrefix(program) + program);
    // Only the leading throw 0 gives back the number 0, so that result means the whole text
    // parsed.
    if (result.isNumber() && result.toNumber() == 0)
        return true;
    QVariantMap info;
    QString message = result.toString();
    const int line = result.property(QStringLiteral("lineNumber")).toInt() - lineOffset;
    if (line > 0) {
        info.insert(kZWJSErrorLineKey, line);
        message += QStringLiteral(" (on line %1)").arg(line);
    }
    return ZWError::set(error, kZWJSCompileErrorDomain, ZWJSErrorSyntax, message, info);
}

// --- values --------------------------------------------------------------------------------------

ZWJSValuePtr ZWJSContext::wrap(const QJSValue& value)
{
    return std::make_shared<ZWJSValue>(shared_from_this(), value);
}

QString ZWJSContext::textOf(const QJSValue& value)
{
    // Primitives convert directly. Objects go through the helper's String(), which may run script
    // code such as a toString method, so it needs a Scope; an object whose conversion throws reads
    // [object].
    if (value.isString() || value.isNumber() || value.isBool() || value.isNull() || value.isUndefined())
        return value.toString();
    if (!isValid() || !isOnScriptThread())
        return QStringLiteral("[object]");
    Scope scope(*this);
    const QJSValue text = call(m_helpers.text, {value});
    if (scope.takeException(nullptr) || !text.isString())
        return QStringLiteral("[object]");
    return text.toString();
}

QJSValue ZWJSContext::toScript(const QVariant& value)
{
    if (!m_engine)
        return QJSValue();
    // Every kind of number becomes a double, so integers beyond 2^53 lose precision.
    switch (ZWVariantKind(value)) {
    case ZWValueKind::None:
        return QJSValue();
    case ZWValueKind::Null:
        return QJSValue(QJSValue::NullValue);
    case ZWValueKind::Bool:
        return QJSValue(value.toBool());
    case ZWValueKind::Integer:
    case ZWValueKind::UnsignedInteger:
    case ZWValueKind::Double:
        return QJSValue(value.toDouble());
    case ZWValueKind::Text:
        return QJSValue(value.toString());
    case ZWValueKind::Data:
        // Byte data and colours become new host objects, so each conversion gives a fresh script
        // object.
        return scriptObjectFor(std::make_shared<ZWJSBridge_ByteBuffer>(this, nullptr, value.toByteArray()));
    case ZWValueKind::Date:
        return m_engine->toScriptValue(value.toDateTime());
    case ZWValueKind::List: {
        const QVariantList list = value.toList();
        QJSValue array = m_engine->newArray(static_cast<uint>(list.size()));
        for (int i = 0; i < list.size(); ++i)
            array.setProperty(static_cast<quint32>(i), toScript(list.at(i)));
        return array;
    }
    case ZWValueKind::Map: {
        QJSValue object = m_engine->newObject();
        const QVariantMap map = value.toMap();
        for (auto it = map.constBegin(); it != map.constEnd(); ++it)
            object.setProperty(it.key(), toScript(it.value()));
        return object;
    }
    case ZWValueKind::IntKeyedMap: {
        QJSValue object = m_engine->newObject();
        const ZWIntKeyedMap map = value.value<ZWIntKeyedMap>();
        for (auto it = map.constBegin(); it != map.constEnd(); ++it)
            object.setProperty(QString::number(it.key()), toScript(it.value()));
        return object;
    }
    case ZWValueKind::Color:
        return scriptObjectFor(std::make_shared<ZWJSBridge_Color>(this, nullptr, value.value<ZWColor>()));
    case ZWValueKind::Object: {
        const ZWObjectPtr object = value.value<ZWObjectPtr>();
        if (!object)
            return QJSValue(QJSValue::NullValue);
        if (auto scriptValue = std::dynamic_pointer_cast<ZWJSValue>(object)) {
            // A value from this same context goes back unchanged, keeping its identity and its
            // functions.
            if (scriptValue->context() == this)
                return scriptValue->jsValue();
            // A value of another interpreter crosses over as data; its functions cannot.
            return toScript(scriptValue->toPlainValue());
        }
        if (auto bridge = std::dynamic_pointer_cast<ZWJSBridgeObject>(object))
            return scriptObjectFor(bridge);
        ZWLog(QStringLiteral("** script context: %@ cannot be shown to scripts"), object->className());
        return QJSValue();
    }
    default:
        break;
    }
    // A QJSValue stored in a variant passes through as it is.
    if (value.metaType() == QMetaType::fromType<QJSValue>())
        return value.value<QJSValue>();
    ZWLog(QStringLiteral("** script context: a value of type %s cannot be shown to scripts"), value.typeName());
    return QJSValue();
}

// A linear search with strictlyEquals, which compares objects by identity; the path is never
// longer than kMaxConversionDepth.
bool ZWJSContext::isOnPath(const QJSValue& value, const std::vector<QJSValue>& path) const
{
    for (const QJSValue& v : path)
        if (v.strictlyEquals(value))
            return true;
    return false;
}

QVariant ZWJSContext::fromScript(const QJSValue& value, ZWError* error)
{
    std::vector<QJSValue> path;
    bool cut = false;
    QVariant result = fromScript(value, path, cut);
    // When the time limit stops a conversion, the partial result is dropped, and the caller gets
    // an error and an invalid value instead.
    return cut ? conversionCutShort(error) : result;
}

QVariant ZWJSContext::conversionCutShort(ZWError* error)
{
    const ZWError failure(kZWJSRuntimeErrorDomain, ZWJSErrorInterrupted,
                          QStringLiteral("Script interrupted: converting a script value took longer than %1 seconds")
                              .arg(m_timeLimit.count() / 1000.0));
    ZWLog(QStringLiteral("** script value: %@"), failure.description);
    // The failure also goes to the trace sink under the interpreter, so it is seen even when the
    // caller passes no error.
    ZWJSPostTrace(m_interpreter, failure.description, true);
    ZWError::set(error, failure);
    return {};
}

// Keeps script identity where it can: functions and objects come back wrapped as ZWJSValue, host
// objects as themselves and dates as date-times. Only arrays are copied element by element.
QVariant ZWJSContext::fromScript(const QJSValue& value, std::vector<QJSValue>& path, bool& cut)
{
    if (value.isUndefined())
        return {};
    if (value.isNull())
        return ZWNullValue();
    if (value.isBool())
        return value.toBool();
    if (value.isNumber())
        return value.toNumber();
    if (value.isString())
        return value.toString();
    // Past the primitives, a cleared context answers an invalid value.
    if (!isValid())
        return {};
    if (value.isCallable())
        return ZWVariant(wrap(value));
    if (value.isArray()) {
        // An array already on the path, or one kMaxConversionDepth levels deep, becomes null
        // instead of recursing; for example, a = []; a.push(a) converts to a list holding null.
        if (isOnPath(value, path) || path.size() >= kMaxConversionDepth) {
            ZWLog(QStringLiteral("** script value: an array that holds itself was cut"));
            return ZWNullValue();
        }
        Scope scope(*this);
        const quint32 length = value.property(QStringLiteral("length")).toUInt();
        if (length > kMaxConvertedArrayLength) {
            ZWLog(QStringLiteral("** script value: an array of %ld elements is too long to convert"),
                  static_cast<qint64>(length));
            return ZWNullValue();
        }
        path.push_back(value);
        QVariantList list;
        list.reserve(static_cast<qsizetype>(length));
        for (quint32 i = 0; i < length && !cut; ++i) {
            list.append(fromScript(value.property(i), path, cut));
            // The interrupt flag is checked after each element; once it is set, the loop stops and
            // the outer call reports the conversion as cut short.
            cut = cut || m_interruptFired.load();
        }
        path.pop_back();
        // Any exception left by reading the elements is discarded, so it does not leak into the
        // calling script.
        scope.takeException(nullptr);
        return list;
    }
    if (value.isDate())
        return value.toDateTime();
    if (value.isObject()) {
        if (auto bridge = bridgeObjectOf(value))
            return ZWVariant(bridge);
        return ZWVariant(wrap(value));
    }
    // Only symbols reach this point, and they come back as text.
    return textOf(value); // symbols
}

QVariant ZWJSContext::plainValueOf(const QJSValue& value, ZWError* error)
{
    std::vector<QJSValue> path;
    bool cut = false;
    QVariant result = plainValueOf(value, path, cut);
    return cut ? conversionCutShort(error) : result;
}

// Unlike fromScript, this copies everything into host data. Objects become maps of their
// enumerable own properties, functions and undefined are left out, and only host objects keep
// their identity.
QVariant ZWJSContext::plainValueOf(const QJSValue& value, std::vector<QJSValue>& path, bool& cut)
{
    if (value.isUndefined() || value.isCallable())
        return {};
    if (value.isNull())
        return ZWNullValue();
    if (value.isBool())
        return value.toBool();
    if (value.isNumber())
        return value.toNumber();
    if (value.isString())
        return value.toString();
    if (!isValid())
        return {};
    if (value.isDate())
        return value.toDateTime();
    if (!value.isObject())
        return {}; // symbols
    if (auto bridge = bridgeObjectOf(value))
        return ZWVariant(bridge);
    if (isOnPath(value, path) || path.size() >= kMaxConversionDepth) {
        ZWLog(QStringLiteral("** script value: an object that holds itself was cut"));
        return ZWNullValue();
    }
    Scope scope(*this);
    path.push_back(value);
    QVariant result;
    if (value.isArray()) {
        const quint32 length = value.property(QStringLiteral("length")).toUInt();
        if (length > kMaxConvertedArrayLength) {
            ZWLog(QStringLiteral("** script value: an array of %ld elements is too long to convert"),
                  static_cast<qint64>(length));
            result = ZWNullValue();
        } else {
            QVariantList list;
            list.reserve(static_cast<qsizetype>(length));
            for (quint32 i = 0; i < length && !cut; ++i) {
                QVariant element = plainValueOf(value.property(i), path, cut);
                // Undefined values and functions inside an array become null so the indices stay
                // in place; for example, [1, undefined, f] gives [1, null, null].
                list.append(element.isValid() ? element : ZWNullValue());
                cut = cut || m_interruptFired.load();
            }
            result = list;
        }
    } else {
        QVariantMap map;
        // The keys come from the helper, which reads descriptors so that listing them runs no
        // getters; each value is then read one key at a time.
        const QJSValue keys = call(m_helpers.keys, {value});
        if (!scope.takeException(nullptr)) {
            const quint32 n = keys.property(QStringLiteral("length")).toUInt();
            for (quint32 i = 0; i < n && !cut; ++i) {
                const QString key = keys.property(i).toString();
                const QJSValue property = call(m_helpers.get, {value, QJSValue(key)});
                // A getter stopped by the time limit throws like one that fails, but the value is
                // then incomplete, not without that key.
                cut = m_interruptFired.load();
                // A throwing getter leaves its key out of the map; an interrupt ends the loop
                // through cut.
                if (scope.takeException(nullptr) || cut)
                    continue;
                QVariant element = plainValueOf(property, path, cut);
                // A property whose value converts to nothing, such as a function or undefined, is
                // left out of the map.
                if (element.isValid())
                    map.insert(key, element);
            }
        }
        cut = cut || m_interruptFired.load();
        result = map;
    }
    path.pop_back();
    scope.takeException(nullptr);
    return result;
}

// --- host objects --------------------------------------------------------------------------------

QJSValue ZWJSContext::scriptObjectFor(const std::shared_ptr<ZWJSBridgeObject>& object)
{
    // A host object is tied to the first context that shows it to scripts; any other context
    // refuses it and answers undefined.
    if (!object || !isValid())
        return QJSValue();
    auto home = object->m_context.lock();
    if (!home)
        object->m_context = weak_from_this();
    else if (home.get() != this) {
        ZWLog(QStringLiteral("** script context: %@ belongs to another interpreter"), object->description());
        return QJSValue();
    }
    Scope scope(*this);
    // A host object shown before reuses the script object linked to its handle, so its identity
    // holds across conversions.
    if (object->m_handle) {
        // The engine answers the wrapper it already has, or null when it has collected it and
        // the handle only waits for its deletion.
        const QJSValue wrapper = m_engine->newQObject(object->m_handle.data());
        if (wrapper.isQObject()) {
            const QJSValue existing = call(m_helpers.objectOfHandle, {wrapper});
            if (!scope.takeException(nullptr) && existing.isObject())
                return existing;
        }
    }
    auto* handle = new ZWJSBridgeHandle(shared_from_this(), object);
    // The engine owns the new handle, so the handle's life follows that of its script object.
    QJSEngine::setObjectOwnership(handle, QJSEngine::JavaScriptOwnership);
    object->m_handle = handle;
    // makeObject links the handle and the script object to each other through a private symbol
    // property, which is what handleOf and objectOfHandle read back.
    const QJSValue result = call(m_helpers.makeObject, {m_engine->newQObject(handle), prototypeFor(*object)});
    if (scope.takeException(nullptr))
        return QJSValue();
    return result;
}

std::shared_ptr<ZWJSBridgeObject> ZWJSContext::bridgeObjectOf(const QJSValue& value)
{
    // Arrays and functions are never host objects, so they skip the script call altogether.
    if (!value.isObject() || value.isArray() || value.isCallable() || !isValid() || !isOnScriptThread())
        return nullptr;
    Scope scope(*this);
    const QJSValue handleValue = call(m_helpers.handleOf, {value});
    if (scope.takeException(nullptr))
        return nullptr;
    auto* handle = qobject_cast<ZWJSBridgeHandle*>(handleValue.toQObject());
    // An object without the link, or whose link is not a handle, answers null.
    return handle ? handle->bridgeObject() : nullptr;
}

QJSValue ZWJSContext::prototypeFor(const ZWJSBridgeObject& object)
{
    // Prototypes are cached per dynamic C++ type, so all objects of one class share a single
    // prototype and its stubs.
    const std::type_index type(typeid(object));
    auto it = m_prototypes.constFind(type);
    if (it != m_prototypes.constEnd())
        return it.value();
    const QStringList functions = object.objectFunctionNames();
    const QStringList properties = object.objectPropertyNames();
    QJSValue functionArray = m_engine->newArray(static_cast<uint>(functions.size()));
    for (int i = 0; i < functions.size(); ++i)
        functionArray.setProperty(static_cast<quint32>(i), functions.at(i));
    QJSValue propertyArray = m_engine->newArray(static_cast<uint>(properties.size()));
    for (int i = 0; i < properties.size(); ++i)
        propertyArray.setProperty(static_cast<quint32>(i), properties.at(i));
    const QJSValue proto = call(m_helpers.makePrototype, {QJSValue(object.constructorName()), functionArray, propertyArray});
    if (m_engine->hasError())
        m_engine->catchError();
    m_prototypes.insert(type, proto);
    // Each loaded class of the same type gets its constructor linked now, so new C() and
    // proto.constructor point at each other from the first object on.
    for (size_t i = 0; i < m_classes.size(); ++i)
        if (m_classes[i].type == type) {
            call(m_helpers.linkConstructor, {m_constructors[i], proto});
            if (m_engine->hasError())
                m_engine->catchError();
        }
    return proto;
}

void ZWJSContext::loadBridgeClass(const ZWJSBridgeClass& bridgeClass)
{
    // Loading does nothing on a cleared context, off the script thread, or for a class without a
    // construct function.
    if (!isValid() || !isOnScriptThread() || !bridgeClass.construct)
        return;
    // The index is the class's position in both m_classes and m_constructors, which grow together;
    // the script constructor hands it back to construct() through the dispatcher.
    const int index = static_cast<int>(m_classes.size());
    m_classes.push_back(bridgeClass);
    const QJSValue constructor =
        call(m_helpers.makeConstructor, {QJSValue(bridgeClass.constructorName), QJSValue(index), m_dispatcherObject});
    m_constructors.push_back(constructor);
    if (m_engine->hasError())
        m_engine->catchError();
    auto it = m_prototypes.constFind(bridgeClass.type);
    // If an object of this type was shown before the class was loaded, its prototype already
    // exists and is linked here instead.
    if (it != m_prototypes.constEnd()) {
        call(m_helpers.linkConstructor, {constructor, it.value()});
        if (m_engine->hasError())
            m_engine->catchError();
    }
    if (isIdentifier(bridgeClass.constructorName)) {
        // The global is writable and configurable but not enumerable, like the built-in
        // constructors.
        call(m_helpers.defineGlobal, {globalObject(), QJSValue(bridgeClass.constructorName), constructor,
                                      QJSValue(true), QJSValue(false), QJSValue(true)});
        if (m_engine->hasError())
            m_engine->catchError();
    }
}

QJSValue ZWJSContext::constructBridgeObject(int classIndex, const QJSValue& arguments)
{
    if (!isValid())
        return QJSValue();
    // An error already pending from an outer host call is set aside and restored by
    // finishHostCall, so each host call reports only its own errors.
    const QJSValue saved = takePendingError();
    if (classIndex < 0 || classIndex >= static_cast<int>(m_classes.size())) {
        throwError(ZWJSErrorKind::TypeError, QStringLiteral("unknown host class"));
        return finishHostCall({}, saved);
    }
    const ZWJSBridgeClass& bridgeClass = m_classes[static_cast<size_t>(classIndex)];
    ZWJSArguments args(this, listFromArray(arguments));
    std::shared_ptr<ZWJSBridgeObject> object;
    // C++ exceptions from the class become script errors instead of crossing the engine.
    try {
        object = bridgeClass.construct(args, *this);
    } catch (const std::exception& e) {
        throwError(ZWJSErrorKind::Error, QStringLiteral("host error in new %1(): %2")
                                             .arg(bridgeClass.constructorName, QString::fromLocal8Bit(e.what())));
    } catch (...) {
        throwError(ZWJSErrorKind::Error, QStringLiteral("host error in new %1()").arg(bridgeClass.constructorName));
    }
    // A construct that answers nothing without throwing still gives the script a TypeError.
    if (!object && !hasPendingError())
        throwError(ZWJSErrorKind::TypeError, QStringLiteral("could not make a %1").arg(bridgeClass.constructorName));
    return finishHostCall(object ? ZWVariant(object) : QVariant(), saved);
}

bool ZWJSContext::reservePixelMemory(quint64 bytes)
{
    // Reserves against a shared budget with a compare-and-swap loop, so concurrent callers never
    // push the total past the limit. The bytes > limit test comes first so that limit - bytes
    // cannot wrap. For example, with a limit of 100 and 60 held, a request for 50 fails and one
    // for 40 succeeds.
    const quint64 limit = KMPlatformGetSettings().maxImageBytes;
    quint64 held = m_pixelMemory.load();
    do {
        if (bytes > limit || held > limit - bytes)
            return false;
    } while (!m_pixelMemory.compare_exchange_weak(held, held + bytes));
    return true;
}

void ZWJSContext::releasePixelMemory(quint64 bytes)
{
    quint64 held = m_pixelMemory.load();
    // Releases at most what is held, so an oversized release stops at zero instead of wrapping;
    // for example, releasing 50 with 30 held leaves 0.
    while (!m_pixelMemory.compare_exchange_weak(held, held - std::min(held, bytes))) {
    }
}

void ZWJSContext::throwError(ZWJSErrorKind kind, const QString& message)
{
    // The error is only recorded here and reaches the script when finishHostCall throws it at the
    // end of the host call; a later throwError in the same call replaces it.
    if (m_engine)
        m_pendingError = m_engine->newErrorObject(errorTypeOf(kind), message);
}

void ZWJSContext::throwValue(const QJSValue& value)
{
    m_pendingError = value;
}

QJSValue ZWJSContext::takePendingError()
{
    QJSValue pending = m_pendingError;
    m_pendingError = QJSValue();
    return pending;
}

QJSValue ZWJSContext::finishHostCall(const QVariant& result, const QJSValue& savedPendingError)
{
    const QJSValue pending = takePendingError();
    // The outer call's pending error is put back before this call's own error is thrown.
    m_pendingError = savedPendingError;
    if (!m_engine)
        return QJSValue();
    // With a pending error, the engine is left holding the exception and undefined is answered;
    // without one, the host result is converted to a script value.
    if (!pending.isUndefined()) {
        m_engine->throwError(pending);
        return QJSValue();
    }
    return toScript(result);
}
