/*
 * Base behaviour of host objects: the property and function lists scripts see, the route from a
 * script call to a host operation, and the links to context and owner. The context is held weakly,
 * so context(), interpreter(), scriptObject() and scriptValue() answer null or undefined once it
 * is gone. Property reads and writes go through the key-value methods against the class's property
 * table; a function call needs its name listed by objectFunctionNames and answered by
 * hostOperation.
 */
#include "ZWJSBridgeObject.h"

#include "ZWJSBridgeHandle.h"
#include "ZWJSContext.h"
#include "ZWJSValue.h"

ZW_DEFINE_CLASS(ZWJSBridgeObject, ZWObject)

ZWJSBridgeObject::ZWJSBridgeObject(ZWJSContext* context, ZWObject* owner)
{
    // shared_from_this requires the context to be owned by a shared pointer already.
    if (context)
        m_context = context->shared_from_this();
    setOwner(owner);
}

ZWJSBridgeObject::~ZWJSBridgeObject() = default;

QStringList ZWJSBridgeObject::objectPropertyNames() const
{
    return classInfo().propertyKeys();
}

bool ZWJSBridgeObject::canWriteProperty(const QString& name) const
{
    const ZWPropertyAccessor* property = classInfo().findProperty(name);
    return property && property->isWritable();
}

ZWJSContext* ZWJSBridgeObject::context() const
{
    // The lock is released on return, so the pointer stays valid only while another owner keeps
    // the context.
    return m_context.lock().get();
}

ZWJSInterpreter* ZWJSBridgeObject::interpreter() const
{
    auto context = m_context.lock();
    return context ? context->interpreter() : nullptr;
}

ZWObject* ZWJSBridgeObject::owner() const
{
    // An expired shared owner answers null; an unshared owner is returned as set.
    if (m_ownerIsShared && m_ownerRef.expired())
        return nullptr;
    return m_owner;
}

void ZWJSBridgeObject::setOwner(ZWObject* owner)
{
    m_owner = owner;
    // An owner held by a shared pointer is watched, so a host object that outlives it (scripts may
    // keep it) answers no owner instead of a dangling one.
    m_ownerRef = owner ? owner->weak_from_this() : std::weak_ptr<ZWObject>();
    // True only when weak_from_this found a live shared owner; otherwise m_ownerRef stays empty
    // and owner() trusts the raw pointer.
    m_ownerIsShared = owner && !m_ownerRef.expired();
}

QJSValue ZWJSBridgeObject::scriptObject()
{
    auto context = m_context.lock();
    if (!context || !context->isValid())
        return QJSValue();
    return context->scriptObjectFor(sharedAs<ZWJSBridgeObject>());
}

ZWJSValuePtr ZWJSBridgeObject::scriptValue()
{
    auto context = m_context.lock();
    if (!context || !context->isValid())
        return nullptr;
    return context->wrap(scriptObject());
}

bool ZWJSBridgeObject::initWithScriptArguments(const ZWJSArguments&, ZWJSContext&)
{
    return true;
}

QVariant ZWJSBridgeObject::callScriptFunction(const QString& name, const ZWJSArguments& arguments,
                                              ZWJSContext& context)
{
    // The name must be both listed and answered: listed without an operation, or answered but
    // unlisted, it throws the TypeError.
    ZWJSHostOperation operation = objectFunctionNames().contains(name) ? hostOperation(name) : ZWJSHostOperation();
    if (!operation) {
        context.throwError(ZWJSErrorKind::TypeError,
                           QStringLiteral("%1 is not a function of %2").arg(name, constructorName()));
        return {};
    }
    return operation(*this, arguments, context);
}

QVariant ZWJSBridgeObject::scriptPropertyValue(const QString& name)
{
    return valueForKey(name);
}

bool ZWJSBridgeObject::setScriptPropertyValue(const QString& name, const QVariant& value, ZWJSContext& context)
{
    ZWError error;
    // A failed set fills error, whose description becomes the TypeError's message.
    if (setValueForKey(value, name, &error))
        return true;
    context.throwError(ZWJSErrorKind::TypeError, error.description);
    return false;
}

QString ZWJSBridgeObject::description() const
{
    return QStringLiteral("<%1: 0x%2, %3>")
        .arg(className())
        .arg(reinterpret_cast<quintptr>(this), 0, 16)
        .arg(constructorName());
}

// The base answers no operation, so every function call on a plain base object throws.
ZWJSHostOperation ZWJSBridgeObject::hostOperation(const QString&) const
{
    return {};
}
