/*
 * Wraps one script value together with a weak reference to its context, so a value that outlives
 * its interpreter answers empty results instead of touching it. Each property or element access
 * takes the same steps: lock the context, open a ZWJSContext::Scope, check isUsable, call one of
 * the context's helper functions (get, set, keys, remove) and then takeException, which turns a
 * thrown script error into a failure. Host values enter the script through toScript and come back
 * through fromScript or wrap. The protected flag is mirrored in the context's counter through
 * noteProtected.
 */
#include "ZWJSValue.h"

#include "ZWJSBridgeObject.h"
#include "ZWJSCallbackQueue.h"
#include "ZWJSContext.h"
#include "ZWLog.h"

#include <QJSEngine>

ZW_DEFINE_CLASS(ZWJSValue, ZWObject)

ZWJSValue::ZWJSValue(std::shared_ptr<ZWJSContext> context, QJSValue value)
    : m_context(std::move(context)), m_value(std::move(value))
{
}

// A protected value gives back its count here, balancing the +1 that setProtected added. Off the
// script thread the QJSValue is moved into a posted closure that does nothing, so the handle is
// released when the queue runs that closure on the script thread.
ZWJSValue::~ZWJSValue()
{
    auto context = m_context.lock();
    if (!context)
        return;
    if (m_protected)
        context->noteProtected(-1);
    if (!context->isOnScriptThread() && context->engine()) {
        // The engine's values may only be released on its thread.
        if (auto queue = context->callbackQueue())
            queue->post([value = std::move(m_value)] {});
    }
}

ZWJSContext* ZWJSValue::context() const
{
    return m_context.lock().get();
}

ZWJSInterpreter* ZWJSValue::interpreter() const
{
    auto context = m_context.lock();
    return context ? context->interpreter() : nullptr;
}

bool ZWJSValue::isKeyedObject() const
{
    // Host objects are objects in the script too, so they are excluded explicitly, as are arrays
    // and functions.
    return m_value.isObject() && !m_value.isArray() && !m_value.isCallable() && !isBridgeObject();
}

std::shared_ptr<ZWJSBridgeObject> ZWJSValue::bridgeObject() const
{
    auto context = m_context.lock();
    if (!context || !m_value.isObject())
        return nullptr;
    return context->bridgeObjectOf(m_value);
}

std::optional<double> ZWJSValue::doubleValue() const
{
    if (m_value.isNumber())
        return m_value.toNumber();
    if (m_value.isBool())
        return m_value.toBool() ? 1.0 : 0.0;
    if (m_value.isString()) {
        bool ok = false;
        // Texts are trimmed first: " 42 " gives 42, while "42px" or an empty text gives none.
        const double d = m_value.toString().trimmed().toDouble(&ok);
        if (ok)
            return d;
    }
    return std::nullopt;
}

bool ZWJSValue::boolValue() const
{
    if (m_value.isBool())
        return m_value.toBool();
    if (m_value.isNumber()) {
        const double d = m_value.toNumber();
        // d == d is false only for NaN, so NaN, 0 and -0 all answer false, as in the script; any
        // other number answers true.
        return d == d && d != 0;
    }
    if (m_value.isString())
        return !m_value.toString().isEmpty();
    // Null and undefined fall through to false; every object, an empty array included, is true.
    return m_value.isObject();
}

QString ZWJSValue::stringValue() const
{
    auto context = m_context.lock();
    // Without a context only texts can still be read; anything else answers an empty string.
    if (!context)
        return m_value.isString() ? m_value.toString() : QString();
    return context->textOf(m_value);
}

ZWJSValuePtr ZWJSValue::propertyForKey(const QString& key) const
{
    auto context = m_context.lock();
    if (!context || !m_value.isObject())
        return nullptr;
    ZWJSContext::Scope scope(*context);
    if (!scope.isUsable(nullptr))
        return nullptr;
    const QJSValue property = context->call(context->helpers().get, {m_value, QJSValue(key)});
    ZWError error;
    // An error thrown by the read, for instance by a getter, is logged and answered as null, the
    // same answer as for a missing property.
    if (scope.takeException(&error)) {
        ZWLog(QStringLiteral("** script value: reading '%@' failed (%@)"), key, error.description);
        return nullptr;
    }
    if (property.isUndefined())
        return nullptr;
    return context->wrap(property);
}

QVariant ZWJSValue::valueForUndefinedKey(const QString& key, ZWError* error) const
{
    auto context = m_context.lock();
    if (!context || !m_value.isObject())
        return {};
    ZWJSContext::Scope scope(*context);
    if (!scope.isUsable(error))
        return {};
    const QJSValue property = context->call(context->helpers().get, {m_value, QJSValue(key)});
    // Unlike propertyForKey, a thrown error reaches the caller through `error`.
    if (scope.takeException(error))
        return {};
    return context->fromScript(property);
}

bool ZWJSValue::setValueForUndefinedKey(const QVariant& value, const QString& key, ZWError* error)
{
    auto context = m_context.lock();
    if (!context)
        return ZWError::set(error, kZWJSRuntimeErrorDomain, ZWJSErrorUnavailable,
                            QStringLiteral("the script interpreter is gone"));
    if (!m_value.isObject())
        return ZWError::set(error, kZWJSRuntimeErrorDomain, ZWJSErrorException,
                            QStringLiteral("cannot set '%1' of a value that is not an object").arg(key));
    ZWJSContext::Scope scope(*context);
    if (!scope.isUsable(error))
        return false;
    // The host value is converted with toScript before the set helper stores it; a setter that
    // throws makes the call fail through takeException.
    context->call(context->helpers().set, {m_value, QJSValue(key), context->toScript(value)});
    return !scope.takeException(error);
}

QStringList ZWJSValue::keys() const
{
    auto context = m_context.lock();
    if (!context || !m_value.isObject())
        return {};
    ZWJSContext::Scope scope(*context);
    if (!scope.isUsable(nullptr))
        return {};
    const QJSValue keys = context->call(context->helpers().keys, {m_value});
    if (scope.takeException(nullptr))
        return {};
    QStringList list;
    // The keys helper answers a script array, which is read back through its length and then one
    // index at a time.
    const quint32 n = keys.property(QStringLiteral("length")).toUInt();
    for (quint32 i = 0; i < n; ++i)
        list.append(keys.property(i).toString());
    return list;
}

bool ZWJSValue::removeValueForKey(const QString& key)
{
    auto context = m_context.lock();
    if (!context || !m_value.isObject())
        return false;
    ZWJSContext::Scope scope(*context);
    if (!scope.isUsable(nullptr))
        return false;
    const QJSValue removed = context->call(context->helpers().remove, {m_value, QJSValue(key)});
    // True only when nothing was thrown and the helper reports that it removed the key.
    return !scope.takeException(nullptr) && removed.toBool();
}

void ZWJSValue::setValuesForKeysWithDictionary(const QVariantMap& values)
{
    // Keys are set one at a time in the map's key order, and no error is collected, so a key that
    // fails does not stop the rest.
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        setValueForKey(it.value(), it.key());
}

int ZWJSValue::count() const
{
    if (!m_value.isObject())
        return 0;
    auto context = m_context.lock();
    if (!context)
        return 0;
    ZWJSContext::Scope scope(*context);
    if (!scope.isUsable(nullptr))
        return 0;
    // Any object with a numeric length counts, not only arrays; a length that is not a number
    // gives 0.
    const QJSValue length = context->call(context->helpers().get, {m_value, QJSValue(QStringLiteral("length"))});
    if (scope.takeException(nullptr) || !length.isNumber())
        return 0;
    // The length is clamped to the int range: 1e12 gives 2147483647, and a negative length gives
    // 0.
    return static_cast<int>(qBound<double>(0, length.toNumber(), std::numeric_limits<int>::max()));
}

QVariant ZWJSValue::elementAtIndex(int index) const
{
    auto context = m_context.lock();
    if (!context || !m_value.isObject() || index < 0)
        return {};
    ZWJSContext::Scope scope(*context);
    if (!scope.isUsable(nullptr))
        return {};
    // Negative indices are refused above; an index past the end reads undefined, which is
    // converted like any other value.
    const QJSValue element = context->call(context->helpers().get, {m_value, QJSValue(index)});
    if (scope.takeException(nullptr))
        return {};
    return context->fromScript(element);
}

bool ZWJSValue::appendElement(const QVariant& value)
{
    auto context = m_context.lock();
    if (!context || !m_value.isArray())
        return false;
    // The length is read before this scope opens, since count() opens its own; it is also the next
    // free index, so a 3-element array receives the value at index 3.
    const int n = count();
    ZWJSContext::Scope scope(*context);
    if (!scope.isUsable(nullptr))
        return false;
    context->call(context->helpers().set, {m_value, QJSValue(n), context->toScript(value)});
    return !scope.takeException(nullptr);
}

ZWJSValuePtr ZWJSValue::callWithThis(const QVariant& thisValue, const QVariantList& parameters, ZWError* error) const
{
    auto context = m_context.lock();
    if (!context) {
        ZWError::set(error, kZWJSRuntimeErrorDomain, ZWJSErrorUnavailable, QStringLiteral("the script interpreter is gone"));
        return nullptr;
    }
    ZWJSContext::Scope scope(*context);
    if (!scope.isUsable(error))
        return nullptr;
    QJSValueList arguments;
    arguments.reserve(parameters.size());
    for (const QVariant& parameter : parameters)
        arguments.append(context->toScript(parameter));
    // Arguments are converted here, then the call goes to the overload that takes script values,
    // which is where callability is checked.
    return callWithThis(thisValue, arguments, error);
}

ZWJSValuePtr ZWJSValue::callWithThis(const QVariant& thisValue, const QJSValueList& parameters, ZWError* error) const
{
    auto context = m_context.lock();
    if (!context) {
        ZWError::set(error, kZWJSRuntimeErrorDomain, ZWJSErrorUnavailable, QStringLiteral("the script interpreter is gone"));
        return nullptr;
    }
    ZWJSContext::Scope scope(*context);
    if (!scope.isUsable(error))
        return nullptr;
    if (!m_value.isCallable()) {
        ZWError::set(error, kZWJSRuntimeErrorDomain, ZWJSErrorNotCallable,
                     QStringLiteral("%1 is not a function").arg(context->textOf(m_value)));
        return nullptr;
    }
    // An invalid thisValue becomes a default QJSValue, that is, an undefined this.
    const QJSValue self = thisValue.isValid() ? context->toScript(thisValue) : QJSValue();
    const QJSValue result = context->call(m_value, parameters, self);
    // A call that throws answers null; a call that returns undefined still answers a wrapped
    // value.
    if (scope.takeException(error))
        return nullptr;
    return context->wrap(result);
}

QVariant ZWJSValue::toVariant(ZWError* error) const
{
    auto context = m_context.lock();
    // Off the script thread the conversion is refused: the answer is invalid and `error` is left
    // untouched.
    if (!context || !context->isOnScriptThread())
        return {};
    return context->fromScript(m_value, error);
}

QVariant ZWJSValue::toPlainValue(ZWError* error) const
{
    auto context = m_context.lock();
    if (!context || !context->isOnScriptThread())
        return {};
    return context->plainValueOf(m_value, error);
}

void ZWJSValue::setProtected(bool flag)
{
    // Setting the same flag twice changes nothing, so the context's count moves by exactly one for
    // each real change.
    if (flag == m_protected)
        return;
    m_protected = flag;
    if (auto context = m_context.lock())
        context->noteProtected(flag ? 1 : -1);
}

QString ZWJSValue::description() const
{
    // Primitives convert without the engine, so they describe themselves on any thread; objects
    // need the script thread.
    if (m_value.isString() || m_value.isNumber() || m_value.isBool() || m_value.isNull() || m_value.isUndefined())
        return m_value.toString();
    auto context = m_context.lock();
    if (!context || !context->isOnScriptThread())
        return QStringLiteral("<ZWJSValue>");
    return context->textOf(m_value);
}

bool ZWJSValue::isEqual(const ZWObject& other) const
{
    if (this == &other)
        return true;
    const auto* value = dynamic_cast<const ZWJSValue*>(&other);
    // Compares by script identity (===): two wrappers of the same object are equal, while two
    // objects that merely look alike are not.
    return value && value->m_value.strictlyEquals(m_value);
}
