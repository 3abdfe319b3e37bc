#pragma once

#include "ZWVariantKinds.h"

#include <QFlags>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

class ZWClassInfo;
class ZWCoder;
class ZWObject;
using ZWObjectPtr = std::shared_ptr<ZWObject>;

// What a copy (ZWObject::copyPropertiesFrom) does with a property.
enum class ZWCopyMode : quint8 {
    Shallow, // the copy holds the same value (for objects: the same object)
    Deep,    // objects, and the objects in lists and maps, are copied (copyObject); other values as Shallow
    None,    // not copied: the copy keeps what a new object has
};

// How the table writes a property into an archive.
enum class ZWArchiveOption : quint8 {
    WhenSet = 0x1,     // only when it holds something: not NO, 0, a null string, a zero point, size or
                       // rectangle, an empty list or map, no object, no colour, UUID or image
    Int32 = 0x2,       // an integer written as a 32-bit number (clamped) and read back as one
    Conditional = 0x4, // an object written as a conditional reference (ZWCoder::encodeConditionalObject)
    NullAsEmpty = 0x8, // no text written as empty text (a null string writes nothing otherwise)
};
Q_DECLARE_FLAGS(ZWArchiveOptions, ZWArchiveOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(ZWArchiveOptions)

// One value of a property whose value is one of a set, as an inspector offers it.
struct ZWPropertyOption {
    QString title;
    QVariant value;
};

// One property of a model class in its class's property table: how to read and write it by its string
// key, and the traits that let the table archive it, copy it, undo changes to it, animate it, show it
// in inspectors and hand it to scripts. A class declares each property once, in its
// `defineProperties`, as one statement: the key, the accessors and the traits chained after them:
//
//     info.addProperty("opacity", &Layer::opacity, &Layer::setOpacity)
//         .archived("Vivu::opacity").whenMissing(1.0).animatable().inspectable();
//
// The value kind (and the class of object values) follows from the getter's type. The default is what
// a new object of the class holds (ZWClassInfo::defaultValue), so it is never declared twice.
class ZWPropertyAccessor {
public:
    using Getter = std::function<QVariant(const ZWObject&)>;
    using Setter = std::function<bool(ZWObject&, const QVariant&)>;
    using Encoder = std::function<void(const ZWObject&, ZWCoder&, const QString& archiveKey)>;
    using Decoder = std::function<void(ZWObject&, ZWCoder&, const QString& archiveKey)>;

    QString key;
    Getter get;
    Setter set; // none: read-only, and neither decoded nor copied by the table

    // --- what the value is
    ZWValueKind kind = ZWValueKind::Other; // Other: any property-list value, passed through as it is
    // The class of an object value, or of the objects in a list or a map (read when needed, so that
    // classes may refer to each other).
    const ZWClassInfo& (*valueClassInfo)() = nullptr;
    bool isWeakReference = false; // an object the owner does not keep alive
    // For values of any kind (Other): the kinds an archive may hold; others are dropped when decoded.
    ZWValueKinds acceptedKinds = ~ZWValueKinds();
    // For maps of plain values (QMap<QString, V>): the kinds their entries may have; entries of another
    // kind are dropped one by one when decoded.
    ZWValueKinds entryKinds = ~ZWValueKinds();

    // --- archiving (ZWObject::encodeProperties / decodeProperties)
    QString archiveKey; // empty: the table does not archive the property
    ZWArchiveOptions archiveOptions;
    QVariant missingValue;              // what an archive without the key gives; none: 0, NO, none or empty
    bool keepsValueWhenMissing = false; // an archive without the key leaves the new object's value
    Encoder customEncoder;              // a property whose archived form the table cannot say
    Decoder customDecoder;
    Setter decodedSet;                  // none: decoding sets through `set`

    // --- everything else
    ZWCopyMode copyMode = ZWCopyMode::Shallow;
    bool isAnimatable = false; // a keyframe parameter
    bool isReadOnly = false;   // refused by setValueForKey (inspectors, scripts, undo); the table may still set it
    bool isInspectable = false;
    QList<ZWPropertyOption> optionList; // the values an inspector offers, when the value is one of a set
    QString inspectorTitle;             // the field's title in inspectors; empty: none
    std::optional<double> minimum;      // the range an inspector accepts for a number; none: unbounded
    std::optional<double> maximum;
    std::optional<double> stepIncrement; // how much one step of a number field changes the value
    std::optional<int> decimalPlaces;    // digits after the decimal point an inspector shows

    // Whether setValueForKey may change the property.
    bool isWritable() const { return set && !isReadOnly; }
    const ZWClassInfo* valueClass() const { return valueClassInfo ? &valueClassInfo() : nullptr; }
    bool isArchived() const { return !archiveKey.isEmpty(); }
    // Whether an inspector may set `value`: a number inside the declared range (a value that is no
    // finite number is refused when a range is declared); any value when none is.
    bool acceptsInspectedValue(const QVariant& value) const;

    // --- traits, chained in the declaration
    // Archived under `archiveKey` with the coder call the kind needs; decoding checks the kind (a value of
    // another kind is dropped with the coder's log line and the new object's value stays). A missing key
    // reads as 0, NO, none or empty unless whenMissing or keptWhenMissing says otherwise.
    ZWPropertyAccessor& archived(const QString& archiveKey, ZWArchiveOptions options = {});
    // Archived by member functions of the class, called in the property's place in the archive: for
    // legacy keys, migrations and values that depend on others. Each says why in its comment. Either may
    // be null, and the table then writes or reads the key as above.
    template <class T>
    ZWPropertyAccessor& archived(const QString& archiveKey,
                                 std::type_identity_t<void (T::*)(ZWCoder&, const QString&) const> encode,
                                 void (T::*decode)(ZWCoder&, const QString&), ZWArchiveOptions options = {});
    template <class T>
    ZWPropertyAccessor& archived(const QString& archiveKey, void (T::*encode)(ZWCoder&, const QString&) const,
                                 std::nullptr_t, ZWArchiveOptions options = {})
    {
        return archived<T>(archiveKey, encode, static_cast<void (T::*)(ZWCoder&, const QString&)>(nullptr), options);
    }
    // Decoding writes the member itself instead of calling the setter, whose side effects (on other
    // objects, on caches) belong to edits, not to an object being read.
    template <class T, class M>
        requires(!std::is_function_v<M>)
    ZWPropertyAccessor& decodedInto(M T::*member);
    // The same through a setter of its own (one that only stores).
    template <class T, class A> ZWPropertyAccessor& decodedWith(void (T::*setter)(A));
    ZWPropertyAccessor& whenMissing(const QVariant& value);
    ZWPropertyAccessor& keptWhenMissing();
    ZWPropertyAccessor& copied(ZWCopyMode mode);
    ZWPropertyAccessor& notCopied() { return copied(ZWCopyMode::None); }
    ZWPropertyAccessor& weak();
    ZWPropertyAccessor& animatable();
    ZWPropertyAccessor& readOnly();
    ZWPropertyAccessor& inspectable();
    // Inspectable, with the values offered.
    ZWPropertyAccessor& options(QList<ZWPropertyOption> options);
    // Inspectable, with a title, a range, a step or the digits shown; archives are unchanged.
    ZWPropertyAccessor& title(const QString& text);
    ZWPropertyAccessor& range(double min, double max);
    ZWPropertyAccessor& step(double increment);
    ZWPropertyAccessor& decimals(int digits);
    // A value of any kind that archives may hold only as one of `kinds`.
    ZWPropertyAccessor& accepting(ZWValueKinds kinds);
    // For properties declared with plain functions, whose kind cannot be deduced.
    ZWPropertyAccessor& ofKind(ZWValueKind kind, const ZWClassInfo& (*valueClassInfo)() = nullptr);
};

// What the program knows about one model class: its name, its superclass, how to make an empty
// instance of it (none for abstract classes) and its property table. Built once per class by
// ZW_DEFINE_CLASS and never changed afterwards.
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
    // The properties this class declares itself, in declaration order.
    const std::vector<ZWPropertyAccessor>& ownProperties() const { return m_properties; }
    // The keys of the animatable properties, superclass keys first.
    QStringList animatableKeys() const;
    // The value of `key` in a new object of this class (invalid for a class that cannot create).
    QVariant defaultValue(const QString& key) const;

    ZWPropertyAccessor& addProperty(const QString& key, ZWPropertyAccessor::Getter get,
                                    ZWPropertyAccessor::Setter set = {});

    // Registers a property from a getter and an optional setter of class T; the kind follows from the
    // getter's type.
    template <class T, class R, class A>
    ZWPropertyAccessor& addProperty(const QString& key, R (T::*getter)() const, void (T::*setter)(A))
    {
        using V = std::decay_t<A>;
        ZWPropertyAccessor& p = addProperty(
            key, [getter](const ZWObject& o) { return toVariant((static_cast<const T&>(o).*getter)()); },
            [setter](ZWObject& o, const QVariant& v) {
                if (!canConvert<V>(v))
                    return false;
                (static_cast<T&>(o).*setter)(fromVariant<V>(v));
                return true;
            });
        describeKind<std::decay_t<R>>(p);
        return p;
    }
    template <class T, class R> ZWPropertyAccessor& addProperty(const QString& key, R (T::*getter)() const)
    {
        ZWPropertyAccessor& p = addProperty(key, [getter](const ZWObject& o) {
            return toVariant((static_cast<const T&>(o).*getter)());
        });
        describeKind<std::decay_t<R>>(p);
        return p;
    }

    template <class V> static QVariant toVariant(const V& value);
    template <class V> static bool canConvert(const QVariant& v);
    template <class V> static V fromVariant(const QVariant& v);

private:
    template <class V> static void describeKind(ZWPropertyAccessor& p);

    QString m_name;
    const ZWClassInfo* m_superclass;
    Factory m_factory;
    std::vector<ZWPropertyAccessor> m_properties;
};

Q_DECLARE_METATYPE(ZWObjectPtr)

// --- how C++ types travel in QVariants: objects as ZWObjectPtr, lists of objects as QVariantList,
// maps of objects as QVariantMap.

namespace ZWPropertyTypes {
template <class V> struct SharedObject : std::false_type {};
template <class C> struct SharedObject<std::shared_ptr<C>> : std::is_base_of<ZWObject, C> {
    using Class = C;
};
template <class V> struct ObjectList : std::false_type {};
template <class C> struct ObjectList<QList<std::shared_ptr<C>>> : std::is_base_of<ZWObject, C> {
    using Class = C;
};
template <class V> struct ObjectMap : std::false_type {};
template <class C> struct ObjectMap<QMap<QString, std::shared_ptr<C>>> : std::is_base_of<ZWObject, C> {
    using Class = C;
};
// What a member of type M holds as a property value: a weak reference travels as the object.
template <class M> struct Stored {
    using Type = M;
};
template <class C> struct Stored<std::weak_ptr<C>> {
    using Type = std::shared_ptr<C>;
};
// A map of plain values other than QVariant (QVariantMap travels as it is).
template <class V> struct ValueMap : std::false_type {};
template <class E> struct ValueMap<QMap<QString, E>> : std::bool_constant<!std::is_same_v<E, QVariant>> {
    using Entry = E;
};
} // namespace ZWPropertyTypes

template <class V> QVariant ZWClassInfo::toVariant(const V& value)
{
    if constexpr (std::is_convertible_v<V, ZWObjectPtr>) {
        return QVariant::fromValue(ZWObjectPtr(value));
    } else if constexpr (ZWPropertyTypes::ObjectList<V>::value) {
        QVariantList list;
        list.reserve(value.size());
        for (const auto& o : value)
            list.append(QVariant::fromValue(ZWObjectPtr(o)));
        return list;
    } else if constexpr (ZWPropertyTypes::ObjectMap<V>::value) {
        QVariantMap map;
        for (auto it = value.begin(); it != value.end(); ++it)
            map.insert(it.key(), QVariant::fromValue(ZWObjectPtr(it.value())));
        return map;
    } else if constexpr (ZWPropertyTypes::ValueMap<V>::value) {
        QVariantMap map;
        for (auto it = value.begin(); it != value.end(); ++it)
            map.insert(it.key(), QVariant::fromValue(it.value()));
        return map;
    } else {
        return QVariant::fromValue(value);
    }
}

template <class V> bool ZWClassInfo::canConvert(const QVariant& v)
{
    if constexpr (std::is_same_v<V, QVariant>) {
        return true;
    } else if constexpr (std::is_convertible_v<V, ZWObjectPtr>) {
        return !v.isValid() || v.canConvert<ZWObjectPtr>();
    } else if constexpr (ZWPropertyTypes::ObjectList<V>::value) {
        return !v.isValid() || ZWVariantKind(v) == ZWValueKind::List;
    } else if constexpr (ZWPropertyTypes::ObjectMap<V>::value || ZWPropertyTypes::ValueMap<V>::value) {
        return !v.isValid() || ZWVariantKind(v) == ZWValueKind::Map;
    } else if constexpr (std::is_arithmetic_v<V>) {
        return v.canConvert<V>() && v.isValid();
    } else {
        return v.canConvert<V>() || !v.isValid();
    }
}

template <class V> V ZWClassInfo::fromVariant(const QVariant& v)
{
    if constexpr (std::is_same_v<V, QVariant>) {
        return v;
    } else if constexpr (std::is_convertible_v<V, ZWObjectPtr>) {
        return std::dynamic_pointer_cast<typename V::element_type>(v.value<ZWObjectPtr>());
    } else if constexpr (ZWPropertyTypes::ObjectList<V>::value) {
        using C = typename ZWPropertyTypes::ObjectList<V>::Class;
        V out;
        for (const QVariant& item : v.toList())
            if (auto o = std::dynamic_pointer_cast<C>(item.value<ZWObjectPtr>()))
                out.append(o);
        return out;
    } else if constexpr (ZWPropertyTypes::ObjectMap<V>::value) {
        using C = typename ZWPropertyTypes::ObjectMap<V>::Class;
        V out;
        const QVariantMap map = v.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            if (auto o = std::dynamic_pointer_cast<C>(it.value().value<ZWObjectPtr>()))
                out.insert(it.key(), o);
        return out;
    } else if constexpr (ZWPropertyTypes::ValueMap<V>::value) {
        using E = typename ZWPropertyTypes::ValueMap<V>::Entry;
        V out;
        const QVariantMap map = v.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            if (it.value().canConvert<E>())
                out.insert(it.key(), it.value().value<E>());
        return out;
    } else {
        return v.value<V>();
    }
}

template <class V> void ZWClassInfo::describeKind(ZWPropertyAccessor& p)
{
    if constexpr (ZWPropertyTypes::SharedObject<V>::value) {
        p.kind = ZWValueKind::Object;
        p.valueClassInfo = &ZWPropertyTypes::SharedObject<V>::Class::staticClassInfo;
    } else if constexpr (ZWPropertyTypes::ObjectList<V>::value) {
        p.kind = ZWValueKind::List;
        p.valueClassInfo = &ZWPropertyTypes::ObjectList<V>::Class::staticClassInfo;
    } else if constexpr (ZWPropertyTypes::ObjectMap<V>::value) {
        p.kind = ZWValueKind::Map;
        p.valueClassInfo = &ZWPropertyTypes::ObjectMap<V>::Class::staticClassInfo;
    } else if constexpr (ZWPropertyTypes::ValueMap<V>::value) {
        p.kind = ZWValueKind::Map;
        ZWValueKinds entries = ZWMetaTypeKind(QMetaType::fromType<typename ZWPropertyTypes::ValueMap<V>::Entry>());
        if (entries & kZWNumberKinds)
            entries |= kZWNumberKinds;
        p.entryKinds = entries;
    } else if constexpr (std::is_same_v<V, QVariant>) {
        p.kind = ZWValueKind::Other;
    } else {
        p.kind = ZWMetaTypeKind(QMetaType::fromType<V>());
    }
}

template <class T, class M>
    requires(!std::is_function_v<M>)
ZWPropertyAccessor& ZWPropertyAccessor::decodedInto(M T::*member)
{
    decodedSet = [member](ZWObject& o, const QVariant& v) {
        using V = typename ZWPropertyTypes::Stored<M>::Type;
        if (!ZWClassInfo::canConvert<V>(v))
            return false;
        static_cast<T&>(o).*member = ZWClassInfo::fromVariant<V>(v);
        return true;
    };
    return *this;
}

template <class T>
ZWPropertyAccessor& ZWPropertyAccessor::archived(const QString& key,
                                                 std::type_identity_t<void (T::*)(ZWCoder&, const QString&) const> encode,
                                                 void (T::*decode)(ZWCoder&, const QString&), ZWArchiveOptions options)
{
    archived(key, options);
    if (encode) {
        customEncoder = [encode](const ZWObject& o, ZWCoder& coder, const QString& k) {
            (static_cast<const T&>(o).*encode)(coder, k);
        };
    }
    if (decode) {
        customDecoder = [decode](ZWObject& o, ZWCoder& coder, const QString& k) {
            (static_cast<T&>(o).*decode)(coder, k);
        };
    }
    return *this;
}

template <class T, class A> ZWPropertyAccessor& ZWPropertyAccessor::decodedWith(void (T::*setter)(A))
{
    decodedSet = [setter](ZWObject& o, const QVariant& v) {
        using V = std::decay_t<A>;
        if (!ZWClassInfo::canConvert<V>(v))
            return false;
        (static_cast<T&>(o).*setter)(ZWClassInfo::fromVariant<V>(v));
        return true;
    };
    return *this;
}
