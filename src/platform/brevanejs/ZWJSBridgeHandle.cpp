/*
 * Carries script calls, reads and writes on a host object's script object through to its
 * ZWJSBridgeObject. Each entry point locks the weak context and gives up when it is gone or
 * invalid, sets any pending error aside before the host work, and hands the result and that saved
 * error to finishHostCall. The constructor registers the handle with the context and the
 * destructor unregisters it while the context lives; after detach, calls find no host object.
 */
#include "ZWJSBridgeHandle.h"

#include "ZWJSArguments.h"
#include "ZWJSBridgeObject.h"
#include "ZWJSContext.h"
#include "ZWLog.h"

#include <QJSEngine>
#include <exception>

ZWJSBridgeHandle::ZWJSBridgeHandle(std::shared_ptr<ZWJSContext> context, std::shared_ptr<ZWJSBridgeObject> object)
    : m_context(context), m_object(std::move(object))
{
    context->registerHandle(this);
}

ZWJSBridgeHandle::~ZWJSBridgeHandle()
{
    if (auto context = m_context.lock())
        context->unregisterHandle(this);
}

void ZWJSBridgeHandle::detach()
{
    m_object.reset();
}

namespace {

// The glue passes the arguments as one array-like value: its "length" is read and each index
// copied in order.
QJSValueList argumentList(const QJSValue& array)
{
    QJSValueList list;
    const quint32 n = array.property(QStringLiteral("length")).toUInt();
    list.reserve(static_cast<qsizetype>(n));
    for (quint32 i = 0; i < n; ++i)
        list.append(array.property(i));
    return list;
}

// Runs one host operation; a C++ exception escaping it becomes a script error instead of
// unwinding through the engine.
template <class F> QVariant guarded(ZWJSContext& context, const QString& what, F&& f)
{
    // Logs the exception and throws an Error into the context, then answers an invalid QVariant as
    // the result.
    try {
        return f();
    } catch (const std::exception& e) {
        ZWLog(QStringLiteral("** host object: exception in %@: %s"), what, e.what());
        context.throwError(ZWJSErrorKind::Error, QStringLiteral("host error in %1: %2").arg(what, QString::fromLocal8Bit(e.what())));
    } catch (...) {
        ZWLog(QStringLiteral("** host object: exception in %@"), what);
        context.throwError(ZWJSErrorKind::Error, QStringLiteral("host error in %1").arg(what));
    }
    return {};
}

} // namespace

QJSValue ZWJSBridgeHandle::call(const QString& name, const QJSValue& arguments)
{
    auto context = m_context.lock();
    if (!context || !context->isValid())
        return QJSValue();
    const QJSValue saved = context->takePendingError();
    std::shared_ptr<ZWJSBridgeObject> object = m_object; // kept for the length of the call
    QVariant result;
    // A detached handle throws a TypeError, so a script still holding the object sees a failure
    // rather than a silent result.
    if (!object) {
        context->throwError(ZWJSErrorKind::TypeError, QStringLiteral("the host object of %1() is gone").arg(name));
    } else {
        ZWJSArguments args(context.get(), argumentList(arguments));
        result = guarded(*context, name, [&] { return object->callScriptFunction(name, args, *context); });
    }
    return context->finishHostCall(result, saved);
}

QJSValue ZWJSBridgeHandle::get(const QString& name)
{
    auto context = m_context.lock();
    if (!context || !context->isValid())
        return QJSValue();
    const QJSValue saved = context->takePendingError();
    std::shared_ptr<ZWJSBridgeObject> object = m_object;
    QVariant result;
    // A name outside the property list leaves the result invalid without throwing here.
    if (object && object->objectPropertyNames().contains(name))
        result = guarded(*context, name, [&] { return object->scriptPropertyValue(name); });
    return context->finishHostCall(result, saved);
}

void ZWJSBridgeHandle::set(const QString& name, const QJSValue& value)
{
    auto context = m_context.lock();
    if (!context || !context->isValid())
        return;
    const QJSValue saved = context->takePendingError();
    std::shared_ptr<ZWJSBridgeObject> object = m_object;
    // Properties that scripts may not write keep their value, as read-only properties do.
    if (object && object->objectPropertyNames().contains(name) && object->canWriteProperty(name)) {
        // Converted before guarded, so this conversion is not covered by its exception handling.
        // The setter's false answer is not needed: it has already thrown into the context.
        const QVariant converted = context->fromScript(value);
        guarded(*context, name, [&] {
            object->setScriptPropertyValue(name, converted, *context);
            return QVariant();
        });
    }
    // Still called on every path past the context check so the saved error is dealt with; its
    // value is dropped because a write answers nothing.
    context->finishHostCall(QVariant(), saved);
}
