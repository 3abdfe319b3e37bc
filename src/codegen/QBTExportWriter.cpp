/*
 * Maps model classes to writer factories in one mutex-guarded table and makes writers from them. A
 * writer is made fresh, or fetched from the exporter's per-object cache when an exporter is given,
 * and that cache calls makeWriter only on a miss. Lookups find only what registerWriter has
 * already put in. QBTExportWriterMethodName trims writer class names for log lines.
 */
#include "QBTExportWriter.h"

#include "QBTAppExporter.h"
#include "ZWClassInfo.h"
#include "ZWLog.h"
#include "ZWObject.h"

#include <QHash>
#include <QMutex>
#include <unordered_map>

QBTExportWriter::~QBTExportWriter() = default;

namespace {

// The table lives apart from the registry object. It is guarded by its mutex so that registration
// and lookup on different threads share one table, and an insert replaces an earlier factory for
// the same class.
struct RegistryState {
    QMutex mutex;
    QHash<const ZWClassInfo*, QBTExportWriterRegistry::Factory> factories;
};

RegistryState& registryState()
{
    static RegistryState state;
    return state;
}

} // namespace

QBTExportWriterRegistry& QBTExportWriterRegistry::shared()
{
    static QBTExportWriterRegistry registry;
    return registry;
}

void QBTExportWriterRegistry::registerWriter(const ZWClassInfo& modelClass, Factory factory)
{
    RegistryState& state = registryState();
    QMutexLocker lock(&state.mutex);
    state.factories.insert(&modelClass, factory);
}

QBTExportWriterRegistry::Factory QBTExportWriterRegistry::factoryForClass(const ZWClassInfo& modelClass) const
{
    RegistryState& state = registryState();
    QMutexLocker lock(&state.mutex);
    // The first hit wins, so a subclass with no writer of its own gets its nearest ancestor's
    // factory. A null superclass ends the walk.
    for (const ZWClassInfo* info = &modelClass; info; info = info->superclass()) {
        if (const Factory factory = state.factories.value(info))
            return factory;
    }
    return nullptr;
}

namespace {

std::shared_ptr<QBTExportWriter> makeWriter(const ZWObject& object)
{
    const QBTExportWriterRegistry::Factory factory =
        QBTExportWriterRegistry::shared().factoryForClass(object.classInfo());
    // Writers write through their object (layout passes, export marks), as the export always did.
    return factory ? factory(const_cast<ZWObject&>(object)) : nullptr;
}

} // namespace

std::shared_ptr<QBTExportWriter> QBTExportWriterFor(const ZWObject& object, QBTAppExporter* exporter)
{
    return exporter ? exporter->exportWriters().writerFor(object) : makeWriter(object);
}

struct QBTExportWriterCache::Entries {
    struct Entry {
        std::weak_ptr<const ZWObject> owner; // empty for an object no shared pointer owns
        const ZWClassInfo* modelClass = nullptr;
        std::shared_ptr<QBTExportWriter> writer;
    };
    std::unordered_map<const ZWObject*, Entry> byObject;
};

namespace {

// This is true only for a weak pointer that shares no control block. An expired owner still has
// its control block, so it does not count as owning nothing.
bool ownsNothing(const std::weak_ptr<const ZWObject>& owner)
{
    const std::weak_ptr<const ZWObject> none;
    return !owner.owner_before(none) && !none.owner_before(owner);
}

} // namespace

QBTExportWriterCache::QBTExportWriterCache() : m_entries(std::make_unique<Entries>()) {}

QBTExportWriterCache::~QBTExportWriterCache() = default;

std::shared_ptr<QBTExportWriter> QBTExportWriterCache::writerFor(const ZWObject& object)
{
    const std::weak_ptr<const ZWObject> owner = object.weak_from_this();
    const ZWClassInfo* modelClass = &object.classInfo();
    auto it = m_entries->byObject.find(&object);
    if (it != m_entries->byObject.end()) {
        // A shared object is the same while its owner lives; another object at a reused address gets a
        // writer of its own.
        const Entries::Entry& entry = it->second;
        // Example: an entry is made while a shared owner lives, that object is freed, and a new
        // one is built at the same address. Then lock() yields null rather than &object, so the
        // entry is erased and a new writer is made.
        const bool same = entry.modelClass == modelClass &&
                          (ownsNothing(entry.owner) ? ownsNothing(owner) : entry.owner.lock().get() == &object);
        if (same)
            return entry.writer;
        m_entries->byObject.erase(it);
    }
    std::shared_ptr<QBTExportWriter> writer = makeWriter(object);
    m_entries->byObject.emplace(&object, Entries::Entry{owner, modelClass, writer});
    return writer;
}

QString QBTExportWriterMethodName(const char* prettyFunction)
{
    QString name = ZWMethodName(prettyFunction);
    // For a name like "-[QBTButtonExport write]", the space is at 17 and the six characters from
    // 11 are "Export", which are removed to give "-[QBTButton write]".
    const qsizetype space = name.indexOf(QLatin1Char(' '));
    // "-[" and a class name longer than its "Export"
    if (space > 8 && name.mid(space - 6, 6) == QLatin1String("Export"))
        name.remove(space - 6, 6);
    return name;
}
