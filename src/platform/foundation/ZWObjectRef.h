#pragma once

#include <QPointer>
#include <memory>
#include <type_traits>
#include <typeinfo>

class ZWObject;

// A non-owning reference to any object, used wherever the foundation needs an object's identity
// without keeping it alive: the sender of a notification, an observer, the target of an undo action.
//
// Identity: the address of the most-derived object (dynamic_cast<const void*> for polymorphic
// classes), so a pointer to any base of one object names the same object. Two references are equal
// when their identities are.
//
// Liveness: a reference to a QObject follows the object's destruction, and a reference to a ZWObject
// owned by a shared_ptr follows its expiry; `isAlive()` answers false once either is gone. For other
// objects (plain classes, ZWObjects not owned by a shared_ptr) the reference cannot tell, and the
// owner must unregister the object before it dies.
//
// `as<T>()` answers the object as T, or null when it is gone or not a T. QObject and ZWObject
// subclasses are cast dynamically; any other class only as the exact type it was referenced with.
class ZWObjectRef {
public:
    ZWObjectRef() = default;
    ZWObjectRef(std::nullptr_t) {}

    template <class T> ZWObjectRef(T* object)
    {
        if (!object)
            return;
        using U = std::remove_cv_t<T>;
        if constexpr (std::is_polymorphic_v<U>)
            m_identity = dynamic_cast<const void*>(object);
        else
            m_identity = static_cast<const void*>(object);
        m_pointer = const_cast<U*>(object);
        if constexpr (!std::is_void_v<U>)
            m_type = &typeid(U);
        if constexpr (std::is_base_of_v<QObject, U>) {
            m_qobject = const_cast<U*>(object);
            m_trackQObject = true;
        }
        if constexpr (std::is_base_of_v<ZWObject, U>)
            bindObject(const_cast<U*>(object));
    }

    template <class T> ZWObjectRef(const std::shared_ptr<T>& object) : ZWObjectRef(object.get()) {}

    bool isNull() const { return m_identity == nullptr; }
    explicit operator bool() const { return m_identity != nullptr; }
    const void* identity() const { return m_identity; }

    // False once a tracked object (a QObject, or a ZWObject owned by a shared_ptr) is gone; true for
    // untracked objects and for the null reference.
    bool isAlive() const;
    bool isTracked() const { return m_trackQObject || m_trackShared; }

    QObject* qobject() const { return m_qobject.data(); }
    ZWObject* zwObject() const;
    // A strong reference to a ZWObject owned by a shared_ptr, null otherwise.
    std::shared_ptr<ZWObject> sharedObject() const;

    template <class T> T* as() const
    {
        if constexpr (std::is_base_of_v<QObject, T>)
            return dynamic_cast<T*>(qobject());
        else if constexpr (std::is_base_of_v<ZWObject, T>)
            return dynamic_cast<T*>(zwObject());
        else
            return (m_type && *m_type == typeid(T) && isAlive()) ? static_cast<T*>(m_pointer) : nullptr;
    }

    friend bool operator==(const ZWObjectRef& a, const ZWObjectRef& b) { return a.m_identity == b.m_identity; }
    friend bool operator!=(const ZWObjectRef& a, const ZWObjectRef& b) { return a.m_identity != b.m_identity; }

private:
    void bindObject(ZWObject* object);

    const void* m_identity = nullptr;
    void* m_pointer = nullptr;
    const std::type_info* m_type = nullptr;
    QPointer<QObject> m_qobject;
    ZWObject* m_object = nullptr;
    std::weak_ptr<ZWObject> m_shared;
    bool m_trackQObject = false;
    bool m_trackShared = false;
};
