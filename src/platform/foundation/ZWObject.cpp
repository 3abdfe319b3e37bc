#include "ZWObject.h"

#include "ZWLog.h"

#include <QStringList>

const ZWClassInfo& ZWObject::staticClassInfo()
{
    static const ZWClassInfo info(QStringLiteral("ZWObject"), nullptr, {});
    return info;
}

ZWObject::~ZWObject() = default;

QString ZWObject::description() const
{
    return QStringLiteral("<%1: 0x%2>")
        .arg(className())
        .arg(reinterpret_cast<quintptr>(this), 0, 16);
}

QVariant ZWObject::valueForKey(const QString& key, ZWError* error) const
{
    if (const ZWPropertyAccessor* p = classInfo().findProperty(key))
        return p->get(*this);
    return valueForUndefinedKey(key, error);
}

bool ZWObject::setValueForKey(const QVariant& value, const QString& key, ZWError* error)
{
    const ZWPropertyAccessor* p = classInfo().findProperty(key);
    if (!p)
        return setValueForUndefinedKey(value, key, error);
    if (!p->set) {
        const QString text = QStringLiteral("the key %1 of %2 is read-only").arg(key, className());
        ZWLog(QStringLiteral("** warning: %@"), text);
        return ZWError::set(error, kZWFoundationErrorDomain, 2, text);
    }
    if (!p->set(*this, value)) {
        const QString text = QStringLiteral("the value for key %1 of %2 has the wrong kind (%3)")
                                 .arg(key, className(), QString::fromLatin1(value.typeName()));
        ZWLog(QStringLiteral("** warning: %@"), text);
        return ZWError::set(error, kZWFoundationErrorDomain, 3, text);
    }
    return true;
}

QVariant ZWObject::valueForKeyPath(const QString& keyPath, ZWError* error) const
{
    const QStringList parts = keyPath.split(QLatin1Char('.'));
    const ZWObject* current = this;
    ZWObjectPtr hold;
    for (int i = 0; i < parts.size(); ++i) {
        QVariant v = current->valueForKey(parts[i], error);
        if (i == parts.size() - 1)
            return v;
        hold = ZWObjectFromVariant<ZWObject>(v);
        if (!hold)
            return {};
        current = hold.get();
    }
    return {};
}

void ZWObject::encodeWithCoder(ZWCoder&) const {}

bool ZWObject::initWithCoder(ZWCoder&)
{
    return true;
}

QVariant ZWObject::valueForUndefinedKey(const QString& key, ZWError* error) const
{
    const QString text =
        QStringLiteral("[<%1> valueForUndefinedKey:]: this class is not key value coding-compliant for the key %2.")
            .arg(className(), key);
    ZWLog(QStringLiteral("** warning: %@"), text);
    ZWError::set(error, kZWFoundationErrorDomain, 1, text, {{QStringLiteral("key"), key}});
    return {};
}

bool ZWObject::setValueForUndefinedKey(const QVariant&, const QString& key, ZWError* error)
{
    const QString text =
        QStringLiteral("[<%1> setValue:forUndefinedKey:]: this class is not key value coding-compliant for the key %2.")
            .arg(className(), key);
    ZWLog(QStringLiteral("** warning: %@"), text);
    return ZWError::set(error, kZWFoundationErrorDomain, 1, text, {{QStringLiteral("key"), key}});
}
