#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

class ZWObject;
using ZWObjectPtr = std::shared_ptr<ZWObject>;

// Reading and writing one property of an object by its string key.
struct ZWPropertyAccessor {
    QString key;
    std::function<QVariant(const ZWObject&)> get;
    std::function<bool(ZWObject&, const QVariant&)> set; // empty for read-only properties
};

// What the program knows about one model class: its name, its superclass, how to make an empty
// instance of it (none for abstract classes) and its key-value property table. Built once per class
// by ZW_DEFINE_CLASS and never changed afterwards.
class ZWClassInfo {
public:
    using Factory = std::function<ZWObjectPtr()>;

    ZWClassInfo(QString name, const ZWClassInfo* superclass, Factory factory);

    const QString& name() const { return m_name; }
    const ZWClassInfo* superclass() const { return m_superclass; }
    bool isSubclassOf(const ZWClassInfo& other) const; // true for the class itself
    bool isSubclassOf(const QString& className) const;
    bool canCreate() const { return static_cast<bool>(m_factory); }
    ZWObjectPtr create() const;

    // The accessor for `key`, looked up in this class and then its superclasses; null if none.
    const ZWPropertyAccessor* findProperty(const QString& key) const;
    // Every key of this class and its superclasses, superclass keys first, in declaration order.
    QStringList propertyKeys() const;

    void addProperty(const QString& key, std::function<QVariant(const ZWObject&)> get,
                     std::function<bool(ZWObject&, const QVariant&)> set = {});

    // Registers a property from a getter and an optional setter of class T.
    template <class T, class R, class A>
    void addProperty(const QString& key, R (T::*getter)() const, void (T::*setter)(A))
    {
        using V = std::decay_t<A>;
        addProperty(
            key, [getter](const ZWObject& o) { return toVariant((static_cast<const T&>(o).*getter)()); },
            [setter](ZWObject& o, const QVariant& v) {
                if (!canConvert<V>(v))
                    return false;
                (static_cast<T&>(o).*setter)(fromVariant<V>(v));
                return true;
            });
    }
    template <class T, class R>
    void addProperty(const QString& key, R (T::*getter)() const)
    {
        addProperty(key, [getter](const ZWObject& o) {
            return toVariant((static_cast<const T&>(o).*getter)());
        });
    }

    template <class V> static QVariant toVariant(const V& value);
    template <class V> static bool canConvert(const QVariant& v);
    template <class V> static V fromVariant(const QVariant& v);

private:
    QString m_name;
    const ZWClassInfo* m_superclass;
    Factory m_factory;
    std::vector<ZWPropertyAccessor> m_properties;
};

Q_DECLARE_METATYPE(ZWObjectPtr)

template <class V> QVariant ZWClassInfo::toVariant(const V& value)
{
    if constexpr (std::is_convertible_v<V, ZWObjectPtr>)
        return QVariant::fromValue(ZWObjectPtr(value));
    else
        return QVariant::fromValue(value);
}

template <class V> bool ZWClassInfo::canConvert(const QVariant& v)
{
    if constexpr (std::is_same_v<V, QVariant>)
        return true;
    else if constexpr (std::is_convertible_v<V, ZWObjectPtr>)
        return !v.isValid() || v.canConvert<ZWObjectPtr>();
    else if constexpr (std::is_arithmetic_v<V>)
        return v.canConvert<V>() && v.isValid();
    else
        return v.canConvert<V>() || !v.isValid();
}

template <class V> V ZWClassInfo::fromVariant(const QVariant& v)
{
    if constexpr (std::is_same_v<V, QVariant>)
        return v;
    else if constexpr (std::is_convertible_v<V, ZWObjectPtr>)
        return std::dynamic_pointer_cast<typename V::element_type>(v.value<ZWObjectPtr>());
    else
        return v.value<V>();
}
