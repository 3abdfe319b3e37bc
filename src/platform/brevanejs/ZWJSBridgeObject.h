#pragma once

#include "ZWJSArguments.h"
#include "ZWJSErrors.h"
#include "ZWObject.h"

#include <QHash>
#include <QJSValue>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <initializer_list>
#include <memory>
#include <typeindex>
#include <typeinfo>

class ZWJSBridgeHandle;
class ZWJSContext;
class ZWJSInterpreter;
class ZWJSValue;
using ZWJSValuePtr = std::shared_ptr<ZWJSValue>;

class ZWJSBridgeObject;
// A host operation: answers one script function of a host object with the call's arguments and
// context. Its result goes back to the script (converted as ZWJSContext::toScript converts).
using ZWJSHostOperation = std::function<QVariant(ZWJSBridgeObject&, const ZWJSArguments&, ZWJSContext&)>;

// The base of every host object given to scripts. A subclass declares what scripts see of it, each
// in one list:
//
//   constructorName()      the name scripts know the class by ("HttpClient", "<AppPatch>")
//   properties             the class's property table (defineProperties): scripts read every key of
//                          it through the getter and assign the writable ones through the setter
//   functions              ZWJS_HOST_OPERATIONS in the class body and ZWJS_DEFINE_HOST_OPERATIONS in
//                          its .cpp: each script function name with the member that answers it
//
// objectPropertyNames(), objectFunctionNames() and canWriteProperty() answer from those lists (a class
// may still override them); the answers belong to the class, the same for every object of it. A
// script call of function "load" reaches the host operation registered for "load" with the argument
// list and the context.
//
// A host object is made in a context with an owner that it does not keep alive: owner() answers
// null once a shared owner is gone; an owner that is not held by a shared pointer must clear itself
// with setOwner(nullptr) before it goes. Scripts keep a host object alive while they can reach it.
class ZWJSBridgeObject : public ZWObject {
    ZW_OBJECT(ZWJSBridgeObject, ZWObject)
public:
    explicit ZWJSBridgeObject(ZWJSContext* context = nullptr, ZWObject* owner = nullptr);
    ~ZWJSBridgeObject() override;

    static QString staticConstructorName() { return QStringLiteral("<BridgeObject>"); }
    virtual QString constructorName() const { return staticConstructorName(); }
    // The keys of the class's property table, superclass keys first.
    virtual QStringList objectPropertyNames() const;
    // The functions of ZWJS_DEFINE_HOST_OPERATIONS, superclass functions first.
    virtual QStringList objectFunctionNames() const { return {}; }
    // Whether the property table has a setter for `name` and does not declare it read-only.
    virtual bool canWriteProperty(const QString& name) const;

    ZWJSContext* context() const;
    std::shared_ptr<ZWJSContext> sharedContext() const { return m_context.lock(); }
    ZWJSInterpreter* interpreter() const;

    ZWObject* owner() const;
    void setOwner(ZWObject* owner);

    // The object as scripts see it (made on first use); undefined without a usable context.
    QJSValue scriptObject();
    // The same, wrapped for the host.
    ZWJSValuePtr scriptValue();

    // Called for an object that a script makes with its class's global constructor; answers false
    // (after throwing into the context) to refuse the arguments. The base accepts any.
    virtual bool initWithScriptArguments(const ZWJSArguments& arguments, ZWJSContext& context);

    // What the script glue calls. callScriptFunction throws a TypeError into the context for a name
    // the class does not list or answer.
    QVariant callScriptFunction(const QString& name, const ZWJSArguments& arguments, ZWJSContext& context);
    virtual QVariant scriptPropertyValue(const QString& name);
    // Answers false after throwing into the context when the value cannot be taken.
    virtual bool setScriptPropertyValue(const QString& name, const QVariant& value, ZWJSContext& context);

    QString description() const override;

protected:
    // The operation answering function `name`, or none. A subclass answers its own names (usually
    // from a ZWJSHostOperationTable) and defers the others to its superclass.
    virtual ZWJSHostOperation hostOperation(const QString& name) const;

private:
    friend class ZWJSContext;
    std::weak_ptr<ZWJSContext> m_context;
    ZWObject* m_owner = nullptr;
    std::weak_ptr<ZWObject> m_ownerRef;
    bool m_ownerIsShared = false;
    QPointer<ZWJSBridgeHandle> m_handle;
};

// The host operations of one class, by script function name, in the order scripts list them. Declared
// through the two macros below rather than by hand.
template <class T> class ZWJSHostOperationTable {
public:
    using Method = QVariant (T::*)(const ZWJSArguments&, ZWJSContext&);

    ZWJSHostOperationTable(std::initializer_list<std::pair<const char*, Method>> rows)
    {
        for (const auto& row : rows) {
            const QString name = QString::fromLatin1(row.first);
            if (!m_methods.contains(name))
                m_names.append(name);
            m_methods.insert(name, row.second);
        }
    }

    ZWJSHostOperation find(const QString& name) const
    {
        const auto it = m_methods.constFind(name);
        if (it == m_methods.constEnd())
            return {};
        const Method method = it.value();
        return [method](ZWJSBridgeObject& object, const ZWJSArguments& arguments, ZWJSContext& context) {
            return (static_cast<T&>(object).*method)(arguments, context);
        };
    }

    QStringList names() const { return m_names; }

private:
    QHash<QString, Method> m_methods;
    QStringList m_names;
};

// The script functions of a host class, listed once. In the class body (after ZW_OBJECT):
//
//     ZWJS_HOST_OPERATIONS(ZWJSBridge_Color)
//
// and in the .cpp file, each function name with the member that answers it:
//
//     ZWJS_DEFINE_HOST_OPERATIONS(ZWJSBridge_Color,
//         {"withAlpha", &ZWJSBridge_Color::zwjsCallWithAlpha},
//     )
//
// Scripts then see the superclass's functions followed by these (objectFunctionNames), and a call
// reaches the member (hostOperation), or the superclass's operation for its own names.
#define ZWJS_HOST_OPERATIONS(Class)                                                                \
public:                                                                                            \
    QStringList objectFunctionNames() const override;                                              \
                                                                                                   \
protected:                                                                                         \
    ZWJSHostOperation hostOperation(const QString& name) const override;                           \
                                                                                                   \
private:                                                                                           \
    static const ZWJSHostOperationTable<Class>& hostOperations();

#define ZWJS_DEFINE_HOST_OPERATIONS(Class, ...)                                                    \
    const ZWJSHostOperationTable<Class>& Class::hostOperations()                                   \
    {                                                                                              \
        static const ZWJSHostOperationTable<Class> table{__VA_ARGS__};                             \
        return table;                                                                              \
    }                                                                                              \
    QStringList Class::objectFunctionNames() const                                                 \
    {                                                                                              \
        return SuperClass::objectFunctionNames() + hostOperations().names();                       \
    }                                                                                              \
    ZWJSHostOperation Class::hostOperation(const QString& name) const                              \
    {                                                                                              \
        if (ZWJSHostOperation operation = hostOperations().find(name))                             \
            return operation;                                                                      \
        return SuperClass::hostOperation(name);                                                    \
    }

// A host class loaded into an interpreter: scripts make objects of it with `new Name(…)`.
struct ZWJSBridgeClass {
    QString constructorName;
    std::function<std::shared_ptr<ZWJSBridgeObject>(const ZWJSArguments&, ZWJSContext&)> construct;
    std::type_index type = typeid(void); // the class of the objects `construct` makes

    // For a class T with a constructor T(ZWJSContext*, ZWObject* owner) and a static
    // staticConstructorName(); the new object has no owner.
    template <class T> static ZWJSBridgeClass of()
    {
        return {T::staticConstructorName(),
                [](const ZWJSArguments& arguments, ZWJSContext& context) -> std::shared_ptr<ZWJSBridgeObject> {
                    auto object = std::make_shared<T>(&context, nullptr);
                    if (!object->initWithScriptArguments(arguments, context))
                        return nullptr;
                    return object;
                },
                typeid(T)};
    }
};
