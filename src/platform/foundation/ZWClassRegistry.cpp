/*
 * Keeps one process-wide, mutex-guarded table from class names to class infos. registerClass and
 * registerAlias fill it at start-up, and createInstance reads it. createInstance turns a name from
 * outside into an instance only after checking that the name is registered, that the class is of
 * the required kind, and that it can be created.
 */
#include "ZWClassRegistry.h"

#include "ZWFont.h"
#include "ZWShadow.h"

#include "ZWObject.h"

#include <QMutexLocker>
#include <algorithm>

ZWClassRegistry& ZWClassRegistry::shared()
{
    // A function-local static is built once, on first use, and C++ makes that initialisation
    // thread-safe.
    static ZWClassRegistry registry;
    return registry;
}

void ZWClassRegistry::registerClass(const ZWClassInfo& info)
{
    QMutexLocker lock(&m_mutex);
    // QHash::insert replaces an existing entry, so registering a name again keeps the last info,
    // which lets registration run more than once. Only a pointer is stored, so the info must
    // outlive the registry.
    m_classes.insert(info.name(), &info);
}

void ZWClassRegistry::registerAlias(const QString& name, const ZWClassInfo& info)
{
    QMutexLocker lock(&m_mutex);
    m_classes.insert(name, &info);
}

const ZWClassInfo* ZWClassRegistry::classNamed(const QString& name) const
{
    QMutexLocker lock(&m_mutex);
    // An unknown name yields null.
    return m_classes.value(name, nullptr);
}

QStringList ZWClassRegistry::registeredNames() const
{
    QMutexLocker lock(&m_mutex);
    QStringList names = m_classes.keys();
    // QHash iteration order is unspecified, so the names are sorted to give a stable list.
    std::sort(names.begin(), names.end());
    return names;
}

ZWObjectPtr ZWClassRegistry::createInstance(const QString& name, const ZWClassInfo* requiredKind,
                                            ZWError* error) const
{
    const ZWClassInfo* info = classNamed(name);
    if (!info) {
        // Failures return null with a code in the foundation domain: 10 for an unknown name, 11
        // for a wrong kind, 12 for a class that gives no instance.
        ZWError::set(error, kZWFoundationErrorDomain, 10,
                     QStringLiteral("the class '%1' is not known").arg(name));
        return nullptr;
    }
    // A name resolves to the info it was registered with, so an alias is checked as the class it
    // points to.
    if (requiredKind && !info->isSubclassOf(*requiredKind)) {
        ZWError::set(error, kZWFoundationErrorDomain, 11,
                     QStringLiteral("the class '%1' is not a kind of %2").arg(name, requiredKind->name()));
        return nullptr;
    }
    ZWObjectPtr object = info->create();
    if (!object)
        ZWError::set(error, kZWFoundationErrorDomain, 12,
                     QStringLiteral("the class '%1' cannot be created").arg(name));
    return object;
}

void ZWFoundationRegisterTypes()
{
    ZWClassRegistry& registry = ZWClassRegistry::shared();
    registry.registerClass<ZWFont>();
    registry.registerClass<ZWShadow>();
}
