/*
 * Keeps one property's per-format values in a table from screen-format code to a number or size
 * QVariant. The setters write through store, the number getters read through numberEntry, and
 * getSize checks the kind itself. Every path that changes the table calls
 * QBTLayoutInputs::didChange: store when the value differs, a bulk set, a removal that found an
 * entry, and decoding. Archiving and copying follow the property list built in defineProperties,
 * where decodeOverrides filters the stored table as it is read. doubleForScreenFormat is the
 * static lookup helper that owners call with their base value.
 */
#include "QBTScreenFormatPropertyOverride.h"

#include "QBTLayoutInputs.h"
#include "ZWLog.h"
#include "ZWStringFormat.h"
#include "ZWVariantKinds.h"

#include <cmath>

ZW_DEFINE_CLASS_WITH_PROPERTIES(QBTScreenFormatPropertyOverride, ZWObject)

namespace {

// True only for values of the Size kind; getSize and decodeOverrides rely on it to tell sizes
// apart from numbers.
bool isSize(const QVariant& v)
{
    return ZWVariantKind(v) == ZWValueKind::Size;
}

} // namespace

QBTScreenFormatPropertyOverride::QBTScreenFormatPropertyOverride(const QString& propertyName)
    : m_propertyName(propertyName)
{
}

std::shared_ptr<QBTScreenFormatPropertyOverride>
QBTScreenFormatPropertyOverride::overrideWithPropertyName(const QString& name)
{
    return std::make_shared<QBTScreenFormatPropertyOverride>(name);
}

void QBTScreenFormatPropertyOverride::defineProperties(ZWClassInfo& info)
{
    using T = QBTScreenFormatPropertyOverride;
    info.addProperty("propertyName", &T::propertyName, &T::setPropertyName).archived("QBT::propertyName");
    // The table is archived but decoded through decodeOverrides, so malformed entries are filtered
    // out; its setter is private, which is why the property is read-only.
    info.addProperty("overridesByScreenFormat", &T::overridesByScreenFormat, &T::setOverridesByScreenFormat)
        .archived("QBT::overridesByScreenFormat", nullptr, &T::decodeOverrides)
        .readOnly();
    // A computed, getter-only property that is never archived; it lists the formats as QVariants
    // built from overriddenScreenFormats.
    info.addProperty("overriddenScreenFormats", [](const ZWObject& o) {
        QVariantList list;
        for (QBTMobileScreenFormat f : static_cast<const T&>(o).overriddenScreenFormats())
            list.append(QVariant::fromValue(f));
        return QVariant(list);
    });
}

QList<QBTMobileScreenFormat> QBTScreenFormatPropertyOverride::overriddenScreenFormats() const
{
    QList<QBTMobileScreenFormat> formats;
    for (auto it = m_overrides.begin(); it != m_overrides.end(); ++it)
        formats.append(static_cast<QBTMobileScreenFormat>(it.key()));
    return formats;
}

void QBTScreenFormatPropertyOverride::setDouble(double value, QBTMobileScreenFormat format)
{
    store(format, QVariant(value));
}

void QBTScreenFormatPropertyOverride::setInteger(qint64 value, QBTMobileScreenFormat format)
{
    store(format, QVariant(value));
}

void QBTScreenFormatPropertyOverride::setBool(bool value, QBTMobileScreenFormat format)
{
    store(format, QVariant(value));
}

void QBTScreenFormatPropertyOverride::setSize(const QSizeF& value, QBTMobileScreenFormat format)
{
    store(format, QVariant(value));
}

void QBTScreenFormatPropertyOverride::store(QBTMobileScreenFormat format, const QVariant& value)
{
    auto it = m_overrides.find(keyOf(format));
    // The kind must match as well as the value, so replacing an integer 2 with a double 2.0 still
    // stores the double and reports a change, even where the two variants compare equal across
    // kinds.
    if (it != m_overrides.end() && ZWVariantKind(it.value()) == ZWVariantKind(value) && it.value() == value)
        return;
    m_overrides.insert(keyOf(format), value);
    // Reached only when the entry is new or different, so setting an unchanged value causes no
    // relayout.
    QBTLayoutInputs::didChange();
}

// Shared lookup for the three number getters; it answers null both for a missing entry and for a
// size entry.
const QVariant* QBTScreenFormatPropertyOverride::numberEntry(QBTMobileScreenFormat format) const
{
    auto it = m_overrides.constFind(keyOf(format));
    if (it == m_overrides.constEnd() || !ZWVariantIsNumber(it.value()))
        return nullptr;
    return &it.value();
}

bool QBTScreenFormatPropertyOverride::getDouble(double* out, QBTMobileScreenFormat format) const
{
    const QVariant* v = numberEntry(format);
    if (!v)
        return false;
    if (out)
        *out = v->toDouble();
    return true;
}

bool QBTScreenFormatPropertyOverride::getInteger(qint64* out, QBTMobileScreenFormat format) const
{
    const QVariant* v = numberEntry(format);
    if (!v)
        return false;
    if (out)
        *out = ZWVariantKind(*v) == ZWValueKind::Double ? static_cast<qint64>(v->toDouble()) : v->toLongLong();
    return true;
}

bool QBTScreenFormatPropertyOverride::getBool(bool* out, QBTMobileScreenFormat format) const
{
    const QVariant* v = numberEntry(format);
    if (!v)
        return false;
    if (out)
        *out = v->toDouble() != 0.0;
    return true;
}

bool QBTScreenFormatPropertyOverride::getSize(QSizeF* out, QBTMobileScreenFormat format) const
{
    auto it = m_overrides.constFind(keyOf(format));
    if (it == m_overrides.constEnd() || !isSize(it.value()))
        return false;
    if (out)
        *out = it.value().toSizeF();
    return true;
}

void QBTScreenFormatPropertyOverride::setOverridesByScreenFormat(const ZWIntKeyedMap& overrides)
{
    // The whole table is replaced without checking the kinds, and a change is always reported.
    m_overrides = overrides;
    QBTLayoutInputs::didChange();
}

void QBTScreenFormatPropertyOverride::clearOverrideForScreenFormat(QBTMobileScreenFormat format)
{
    // remove answers the number of entries taken away, so clearing a format that has no entry
    // reports nothing.
    if (m_overrides.remove(keyOf(format)) > 0)
        QBTLayoutInputs::didChange();
}

ZWObjectPtr QBTScreenFormatPropertyOverride::copyObject() const
{
    return copyWithProperties();
}

void QBTScreenFormatPropertyOverride::encodeWithCoder(ZWCoder& coder) const
{
    SuperClass::encodeWithCoder(coder);
    encodeProperties(coder, staticClassInfo());
}

bool QBTScreenFormatPropertyOverride::initWithCoder(ZWCoder& coder)
{
    // If the superclass fails, the properties are not decoded at all.
    return SuperClass::initWithCoder(coder) && decodeProperties(coder, staticClassInfo());
}

void QBTScreenFormatPropertyOverride::decodeOverrides(ZWCoder& coder, const QString& key)
{
    // Entries are numbers or sizes; each other one is dropped with a log line naming its format.
    m_overrides.clear();
    const ZWIntKeyedMap stored = coder.decodeIntKeyedMap(key);
    for (auto it = stored.begin(); it != stored.end(); ++it) {
        if (ZWVariantIsNumber(it.value()) || isSize(it.value()))
            m_overrides.insert(it.key(), it.value());
        else
            ZWCoderLogWrongKind(ZWFormat(QStringLiteral("%@[%ld]"), key, it.key()), QStringLiteral("number or size"),
                                it.value());
    }
    // Reported even when no entry survived, because the table was cleared first.
    QBTLayoutInputs::didChange();
}

QString QBTScreenFormatPropertyOverride::description() const
{
    QStringList entries;
    for (auto it = m_overrides.begin(); it != m_overrides.end(); ++it)
        entries << ZWFormat(QStringLiteral("%ld: %@"), it.key(), it.value());
    // Gives, for example, "<ClassName: 0x… -- 'position' {1: 320, 3: 400}>".
    return ZWFormat(QStringLiteral("<%@: %p -- '%@' {%@}>"), className(), static_cast<const void*>(this), m_propertyName,
                    entries.join(QStringLiteral(", ")));
}

double QBTScreenFormatPropertyOverride::doubleForScreenFormat(
    const std::shared_ptr<QBTScreenFormatPropertyOverride>& override, double value, QBTMobileScreenFormat format)
{
    double overridden = value;
    // getDouble writes only on success, so `overridden` still holds `value` on failure. A NaN or
    // infinite entry also falls back: for an entry of 320 the result is 320, for NaN it is
    // `value`.
    if (override && override->getDouble(&overridden, format) && std::isfinite(overridden))
        return overridden;
    return value;
}
