#include "QBTScreenFormatPropertyOverride.h"

#include "QBTElementValueSupport.h"
#include "ZWLog.h"
#include "ZWStringFormat.h"
#include "ZWVariantKinds.h"

ZW_DEFINE_CLASS_WITH_PROPERTIES(QBTScreenFormatPropertyOverride, ZWObject)

namespace {

const QString kPropertyNameKey = QStringLiteral("QBT::propertyName");
const QString kOverridesKey = QStringLiteral("QBT::overridesByScreenFormat");


bool isSize(const QVariant& v)
{
    return v.typeId() == QMetaType::QSizeF || v.typeId() == QMetaType::QSize;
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
    info.addProperty("propertyName", &QBTScreenFormatPropertyOverride::propertyName,
                     &QBTScreenFormatPropertyOverride::setPropertyName);
    info.addProperty("overriddenScreenFormats", [](const ZWObject& o) {
        QVariantList list;
        for (QBTMobileScreenFormat f : static_cast<const QBTScreenFormatPropertyOverride&>(o).overriddenScreenFormats())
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
    m_overrides.insert(keyOf(format), value);
}

void QBTScreenFormatPropertyOverride::setInteger(qint64 value, QBTMobileScreenFormat format)
{
    m_overrides.insert(keyOf(format), value);
}

void QBTScreenFormatPropertyOverride::setBool(bool value, QBTMobileScreenFormat format)
{
    m_overrides.insert(keyOf(format), value);
}

void QBTScreenFormatPropertyOverride::setSize(const QSizeF& value, QBTMobileScreenFormat format)
{
    m_overrides.insert(keyOf(format), value);
}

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
        *out = v->typeId() == QMetaType::Double || v->typeId() == QMetaType::Float
                   ? static_cast<qint64>(v->toDouble())
                   : v->toLongLong();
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

void QBTScreenFormatPropertyOverride::clearOverrideForScreenFormat(QBTMobileScreenFormat format)
{
    m_overrides.remove(keyOf(format));
}

ZWObjectPtr QBTScreenFormatPropertyOverride::copyObject() const
{
    return std::make_shared<QBTScreenFormatPropertyOverride>(*this);
}

void QBTScreenFormatPropertyOverride::encodeWithCoder(ZWCoder& coder) const
{
    ZWObject::encodeWithCoder(coder);
    if (!m_propertyName.isNull())
        coder.encodeString(m_propertyName, kPropertyNameKey);
    coder.encodeValue(QVariant::fromValue(m_overrides), kOverridesKey);
}

bool QBTScreenFormatPropertyOverride::initWithCoder(ZWCoder& coder)
{
    if (!ZWObject::initWithCoder(coder))
        return false;
    m_propertyName = QBTDecodeCheckedString(coder, kPropertyNameKey);
    m_overrides.clear();
    const ZWIntKeyedMap stored = coder.decodeIntKeyedMap(kOverridesKey);
    for (auto it = stored.begin(); it != stored.end(); ++it) {
        if (ZWVariantIsNumber(it.value()) || isSize(it.value())) {
            m_overrides.insert(it.key(), it.value());
            continue;
        }
        ZWCoderLogWrongKind(ZWFormat(QStringLiteral("%@[%ld]"), kOverridesKey, it.key()),
                            QStringLiteral("number or size"), QString::fromLatin1(it.value().typeName()));
    }
    return true;
}

QString QBTScreenFormatPropertyOverride::description() const
{
    QStringList entries;
    for (auto it = m_overrides.begin(); it != m_overrides.end(); ++it)
        entries << ZWFormat(QStringLiteral("%ld: %@"), it.key(), it.value());
    return ZWFormat(QStringLiteral("<%@: %p -- '%@' {%@}>"), className(), static_cast<const void*>(this), m_propertyName,
                    entries.join(QStringLiteral(", ")));
}
