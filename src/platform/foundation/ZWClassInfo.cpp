/*
 * Implements the chained trait setters of a property accessor and the lookups of a class's
 * property table. Each trait setter writes one field and returns the accessor itself, so a
 * declaration can chain traits after addProperty. The inspector traits (options, title, range,
 * step, decimals) also turn on inspectability. Lookups walk the superclass chain from the class
 * upward, so a subclass's accessor for a key shadows its superclass's. defaultValue reads a key
 * from a freshly created instance rather than from a stored default.
 */
#include "ZWClassInfo.h"

#include "ZWObject.h"

#include <cmath>

ZWPropertyAccessor& ZWPropertyAccessor::archived(const QString& key, ZWArchiveOptions options)
{
    archiveKey = key;
    archiveOptions = options;
    return *this;
}

ZWPropertyAccessor& ZWPropertyAccessor::whenMissing(const QVariant& value)
{
    missingValue = value;
    return *this;
}

ZWPropertyAccessor& ZWPropertyAccessor::keptWhenMissing()
{
    keepsValueWhenMissing = true;
    return *this;
}

ZWPropertyAccessor& ZWPropertyAccessor::copied(ZWCopyMode mode)
{
    copyMode = mode;
    return *this;
}

ZWPropertyAccessor& ZWPropertyAccessor::weak()
{
    isWeakReference = true;
    return *this;
}

ZWPropertyAccessor& ZWPropertyAccessor::animatable()
{
    isAnimatable = true;
    return *this;
}

ZWPropertyAccessor& ZWPropertyAccessor::readOnly()
{
    isReadOnly = true;
    return *this;
}

ZWPropertyAccessor& ZWPropertyAccessor::inspectable()
{
    isInspectable = true;
    return *this;
}

ZWPropertyAccessor& ZWPropertyAccessor::options(QList<ZWPropertyOption> list)
{
    isInspectable = true;
    optionList = std::move(list);
    return *this;
}

ZWPropertyAccessor& ZWPropertyAccessor::title(const QString& text)
{
    isInspectable = true;
    inspectorTitle = text;
    return *this;
}

ZWPropertyAccessor& ZWPropertyAccessor::range(double min, double max)
{
    Q_ASSERT(min <= max);
    isInspectable = true;
    minimum = min;
    maximum = max;
    return *this;
}

ZWPropertyAccessor& ZWPropertyAccessor::step(double increment)
{
    isInspectable = true;
    stepIncrement = increment;
    return *this;
}

ZWPropertyAccessor& ZWPropertyAccessor::decimals(int digits)
{
    isInspectable = true;
    // A negative digit count is clamped, so decimals(-2) stores 0.
    decimalPlaces = qMax(0, digits);
    return *this;
}

bool ZWPropertyAccessor::acceptsInspectedValue(const QVariant& value) const
{
    // With neither bound declared, any value is accepted without conversion, even an invalid
    // QVariant or a string.
    if (!minimum && !maximum)
        return true;
    bool ok = false;
    const double number = value.toDouble(&ok);
    // Once any bound exists, a value that does not convert, or converts to NaN or infinity, is
    // refused; with range(0, 1), "abc" and infinity both fail.
    if (!ok || !std::isfinite(number))
        return false;
    // Each bound is checked only when it is present, and both ends are inclusive: range(0, 1)
    // accepts 0 and 1 but refuses 1.5.
    return (!minimum || number >= *minimum) && (!maximum || number <= *maximum);
}

ZWPropertyAccessor& ZWPropertyAccessor::accepting(ZWValueKinds kinds)
{
    acceptedKinds = kinds;
    return *this;
}

ZWPropertyAccessor& ZWPropertyAccessor::ofKind(ZWValueKind valueKind, const ZWClassInfo& (*classInfo)())
{
    kind = valueKind;
    valueClassInfo = classInfo;
    return *this;
}

ZWClassInfo::ZWClassInfo(QString name, const ZWClassInfo* superclass, Factory factory)
    : m_name(std::move(name)), m_superclass(superclass), m_factory(std::move(factory))
{
}

bool ZWClassInfo::isSubclassOf(const ZWClassInfo& other) const
{
    // The walk starts at the class itself, so a class counts as its own subclass, and it stops
    // after the root, whose superclass is null.
    for (const ZWClassInfo* c = this; c; c = c->m_superclass)
        if (c == &other)
            return true;
    return false;
}

bool ZWClassInfo::isSubclassOf(const QString& className) const
{
    // Classes are matched by name rather than by identity, so any class info carrying that name in
    // the chain matches.
    for (const ZWClassInfo* c = this; c; c = c->m_superclass)
        if (c->m_name == className)
            return true;
    return false;
}

ZWObjectPtr ZWClassInfo::create() const
{
    // A class without a factory, such as an abstract one, gives null instead of calling an empty
    // std::function.
    return m_factory ? m_factory() : nullptr;
}

const ZWPropertyAccessor* ZWClassInfo::findProperty(const QString& key) const
{
    // A class's own properties are searched before its superclass's, so a key redeclared in a
    // subclass returns the subclass's accessor.
    for (const ZWClassInfo* c = this; c; c = c->m_superclass)
        for (const ZWPropertyAccessor& p : c->m_properties)
            if (p.key == key)
                return &p;
    return nullptr;
}

QStringList ZWClassInfo::propertyKeys() const
{
    // The recursion reaches the root first, so superclass keys come first; a key redeclared lower
    // down keeps its superclass position and is not appended twice.
    QStringList keys = m_superclass ? m_superclass->propertyKeys() : QStringList();
    for (const ZWPropertyAccessor& p : m_properties)
        if (!keys.contains(p.key))
            keys.append(p.key);
    return keys;
}

QStringList ZWClassInfo::animatableKeys() const
{
    QStringList keys;
    for (const QString& key : propertyKeys())
        if (findProperty(key)->isAnimatable)
            keys.append(key);
    return keys;
}

QVariant ZWClassInfo::defaultValue(const QString& key) const
{
    const ZWPropertyAccessor* p = findProperty(key);
    // Each call builds a whole new instance. An unknown key skips creation, and both an unknown
    // key and a class without a factory give an invalid QVariant.
    const ZWObjectPtr fresh = p ? create() : nullptr;
    return fresh ? p->get(*fresh) : QVariant();
}

ZWPropertyAccessor& ZWClassInfo::addProperty(const QString& key, ZWPropertyAccessor::Getter get,
                                             ZWPropertyAccessor::Setter set)
{
    // Declaring an own key again replaces its accessor with a fresh one, dropping every trait
    // chained before, while the key keeps its place in declaration order.
    for (ZWPropertyAccessor& p : m_properties) {
        if (p.key == key) {
            p = ZWPropertyAccessor();
            p.key = key;
            p.get = std::move(get);
            p.set = std::move(set);
            return p;
        }
    }
    // The returned reference points into the vector, which a later emplace_back may reallocate, so
    // it is good only for chaining within the same statement.
    ZWPropertyAccessor& p = m_properties.emplace_back();
    p.key = key;
    p.get = std::move(get);
    p.set = std::move(set);
    return p;
}
