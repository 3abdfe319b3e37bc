#include "ZWClassInfo.h"

#include "ZWObject.h"

ZWClassInfo::ZWClassInfo(QString name, const ZWClassInfo* superclass, Factory factory)
    : m_name(std::move(name)), m_superclass(superclass), m_factory(std::move(factory))
{
}

bool ZWClassInfo::isSubclassOf(const ZWClassInfo& other) const
{
    for (const ZWClassInfo* c = this; c; c = c->m_superclass)
        if (c == &other)
            return true;
    return false;
}

bool ZWClassInfo::isSubclassOf(const QString& className) const
{
    for (const ZWClassInfo* c = this; c; c = c->m_superclass)
        if (c->m_name == className)
            return true;
    return false;
}

ZWObjectPtr ZWClassInfo::create() const
{
    return m_factory ? m_factory() : nullptr;
}

const ZWPropertyAccessor* ZWClassInfo::findProperty(const QString& key) const
{
    for (const ZWClassInfo* c = this; c; c = c->m_superclass)
        for (const ZWPropertyAccessor& p : c->m_properties)
            if (p.key == key)
                return &p;
    return nullptr;
}

QStringList ZWClassInfo::propertyKeys() const
{
    QStringList keys = m_superclass ? m_superclass->propertyKeys() : QStringList();
    for (const ZWPropertyAccessor& p : m_properties)
        if (!keys.contains(p.key))
            keys.append(p.key);
    return keys;
}

void ZWClassInfo::addProperty(const QString& key, std::function<QVariant(const ZWObject&)> get,
                              std::function<bool(ZWObject&, const QVariant&)> set)
{
    for (ZWPropertyAccessor& p : m_properties) {
        if (p.key == key) {
            p.get = std::move(get);
            p.set = std::move(set);
            return;
        }
    }
    m_properties.push_back({key, std::move(get), std::move(set)});
}
