#pragma once

#include "ZWClassInfo.h"
#include "ZWError.h"

#include <QHash>
#include <QMutex>
#include <QString>
#include <QStringList>

// The registry of classes that may be created from a name read from a file, a pasteboard or a
// plug-in. Only registered classes can be created this way; each layer registers its classes in an
// explicit registerTypes() function called at start-up (and by the tests).
class ZWClassRegistry {
public:
    static ZWClassRegistry& shared();

    void registerClass(const ZWClassInfo& info);
    template <class T> void registerClass() { registerClass(T::staticClassInfo()); }
    // Registers `info` under an additional name (a class that was renamed).
    void registerAlias(const QString& name, const ZWClassInfo& info);

    const ZWClassInfo* classNamed(const QString& name) const;
    bool isRegistered(const QString& name) const { return classNamed(name) != nullptr; }
    QStringList registeredNames() const;

    // Creates an instance of the registered class `name`. When `requiredKind` is given the class must
    // be it or one of its subclasses. Unknown names, abstract classes and wrong kinds fill `error`.
    ZWObjectPtr createInstance(const QString& name, const ZWClassInfo* requiredKind = nullptr,
                               ZWError* error = nullptr) const;

private:
    ZWClassRegistry() = default;
    mutable QMutex m_mutex;
    QHash<QString, const ZWClassInfo*> m_classes;
};

// Registers the foundation's own creatable classes. Safe to call more than once.
void ZWFoundationRegisterTypes();
