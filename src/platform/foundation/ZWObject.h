#pragma once

#include "ZWClassInfo.h"
#include "ZWError.h"

#include <QString>
#include <QVariant>
#include <memory>

class ZWCoder;

// Declares the class-information members of a model class. Put it first in the class body:
//
//     class VivuLayer : public ZWObject {
//         ZW_OBJECT(VivuLayer, ZWObject)
//     public:
//         ...
//     };
//
// and, in the .cpp file, ZW_DEFINE_CLASS(VivuLayer, ZWObject) — or ZW_DEFINE_CLASS_WITH_PROPERTIES when
// the class has a `static void defineProperties(ZWClassInfo&)` that declares its properties (see
// ZWPropertyAccessor for the traits).
#define ZW_OBJECT(Class, Super)                                                                    \
public:                                                                                            \
    using SuperClass = Super;                                                                      \
    static const ZWClassInfo& staticClassInfo();                                                   \
    const ZWClassInfo& classInfo() const override { return staticClassInfo(); }                    \
                                                                                                   \
private:

#define ZW_DEFINE_CLASS_IMPL(Class, Super, Define)                                                 \
    const ZWClassInfo& Class::staticClassInfo()                                                    \
    {                                                                                              \
        static const ZWClassInfo info = [] {                                                       \
            ZWClassInfo i(QStringLiteral(#Class), &Super::staticClassInfo(),                       \
                          ZWObject::factoryFor<Class>());                                          \
            Define;                                                                                \
            return i;                                                                              \
        }();                                                                                       \
        return info;                                                                               \
    }

#define ZW_DEFINE_CLASS(Class, Super) ZW_DEFINE_CLASS_IMPL(Class, Super, (void)0)
#define ZW_DEFINE_CLASS_WITH_PROPERTIES(Class, Super)                                              \
    ZW_DEFINE_CLASS_IMPL(Class, Super, Class::defineProperties(i))

// The root of the model's classes: a class name and description, key-value coding through the
// class's property table, archiving hooks and copying. Objects are shared through ZWObjectPtr.
class ZWObject : public std::enable_shared_from_this<ZWObject> {
public:
    ZWObject() = default;
    ZWObject(const ZWObject&) : std::enable_shared_from_this<ZWObject>() {}
    ZWObject& operator=(const ZWObject&) { return *this; }
    virtual ~ZWObject();

    static const ZWClassInfo& staticClassInfo();
    virtual const ZWClassInfo& classInfo() const { return staticClassInfo(); }
    QString className() const { return classInfo().name(); }
    bool isKindOfClass(const ZWClassInfo& info) const { return classInfo().isSubclassOf(info); }
    template <class T> bool isKindOf() const { return classInfo().isSubclassOf(T::staticClassInfo()); }

    // "<ClassName: 0x…>" unless a class says more.
    virtual QString description() const;

    // Key-value coding. An unknown key fills `error`, logs and answers an invalid value / false.
    QVariant valueForKey(const QString& key, ZWError* error = nullptr) const;
    bool setValueForKey(const QVariant& value, const QString& key, ZWError* error = nullptr);
    // Dotted paths ("owner.name"): each step must answer an object.
    QVariant valueForKeyPath(const QString& keyPath, ZWError* error = nullptr) const;

    // Archiving. A class writes its keys after its superclass's and reads them back in
    // initWithCoder, answering false when the archive cannot make a valid object.
    virtual void encodeWithCoder(ZWCoder& coder) const;
    virtual bool initWithCoder(ZWCoder& coder);
    // The class name written into archives for this object.
    virtual QString classNameForCoder() const { return className(); }

    // A copy of the object, or null when the class cannot be copied.
    virtual ZWObjectPtr copyObject() const { return nullptr; }

    // --- the property table at work. A class archives and copies its declared properties with these:
    //
    //     void Shadow::encodeWithCoder(ZWCoder& coder) const
    //     {
    //         SuperClass::encodeWithCoder(coder);
    //         encodeProperties(coder, staticClassInfo());
    //     }
    //     bool Shadow::initWithCoder(ZWCoder& coder)
    //     {
    //         return SuperClass::initWithCoder(coder) && decodeProperties(coder, staticClassInfo());
    //     }
    //     ZWObjectPtr Shadow::copyObject() const { return copyWithProperties(); }
    //
    // Writes the archived properties that `level` (the object's class or one of its superclasses)
    // declares itself, in declaration order, each with the coder call its kind needs.
    void encodeProperties(ZWCoder& coder, const ZWClassInfo& level) const;
    // Reads them back: a missing key gives the property's missing value (0, NO, none or empty unless
    // declared otherwise); a value of another kind is dropped with the coder's log line and the property
    // keeps the value it has (a new object's). Answers false when the coder has failed.
    bool decodeProperties(ZWCoder& coder, const ZWClassInfo& level);
    // Sets every property that copies take from `source`, as each property's copy mode says: the
    // properties of every class both objects are kinds of, in declaration order, superclass first.
    void copyPropertiesFrom(const ZWObject& source);
    // A new object of this object's class, from its factory, with copyPropertiesFrom(*this); null when
    // the class cannot create objects.
    ZWObjectPtr copyWithProperties() const;

    // Equality as the class defines it; identity unless a class says otherwise.
    virtual bool isEqual(const ZWObject& other) const { return this == &other; }

    template <class T> std::shared_ptr<T> sharedAs() { return std::dynamic_pointer_cast<T>(shared_from_this()); }
    template <class T> std::shared_ptr<const T> sharedAs() const
    {
        return std::dynamic_pointer_cast<const T>(shared_from_this());
    }

    // A new object of class T: from T's own allocateShared<T>() when the class places its objects
    // itself, else std::make_shared.
    template <class T> static std::shared_ptr<T> makeShared()
    {
        if constexpr (requires { T::template allocateShared<T>(); })
            return T::template allocateShared<T>();
        else
            return std::make_shared<T>();
    }

    template <class T> static ZWClassInfo::Factory factoryFor()
    {
        if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
            return [] { return ZWObjectPtr(makeShared<T>()); };
        else
            return {};
    }

protected:
    // Hooks for keys that no property answers; the default reports the key as unknown.
    virtual QVariant valueForUndefinedKey(const QString& key, ZWError* error) const;
    virtual bool setValueForUndefinedKey(const QVariant& value, const QString& key, ZWError* error);
};

// Helpers for objects inside QVariants: objects always travel as ZWObjectPtr.
template <class T> QVariant ZWVariant(const std::shared_ptr<T>& object)
{
    return QVariant::fromValue(ZWObjectPtr(object));
}
template <class T = ZWObject> std::shared_ptr<T> ZWObjectFromVariant(const QVariant& value)
{
    if (!value.canConvert<ZWObjectPtr>())
        return nullptr;
    return std::dynamic_pointer_cast<T>(value.value<ZWObjectPtr>());
}
