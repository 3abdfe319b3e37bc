#pragma once

#include <QString>
#include <memory>

class QBTAppExporter;
class ZWClassInfo;
class ZWObject;

// The export code of the model lives above the model, in writers: a writer is the export code of one model
// class (an element kind, a screen kind, the data sheet, a project node), made for one object of the class.
// Writers are found through one registry keyed by the model class; the lookup walks up the object's class
// chain, so an object whose class has no writer of its own is written by its nearest superclass's writer.
// The export hooks are interfaces that writer classes implement, asked for with QBTExportWriterFor:
//
//     if (const auto hook = QBTExportWriterFor<QBTIOSColorUpdateHook>(element, exporter))
//         if (const std::optional<QString> code = hook->writeIOSColorUpdateCodeWithExporter(...)) ...
//
// so an object whose writer does not implement a hook "does not answer" it, as before the hooks moved out
// of the model. QBTExportRegisterWriters() registers every writer (once, at start-up and in tests).
class QBTExportWriter {
public:
    virtual ~QBTExportWriter();
};

class QBTExportWriterRegistry {
public:
    // Makes the writer of `object`, whose class (or a superclass of it) the factory was registered for.
    using Factory = std::shared_ptr<QBTExportWriter> (*)(ZWObject& object);

    static QBTExportWriterRegistry& shared();

    // Registers the factory for the model class (a later registration for the same class replaces it).
    void registerWriter(const ZWClassInfo& modelClass, Factory factory);
    // Registers `Writer` (a QBTExportWriter made from a `Writer::Model&`) for its model class.
    template <class Writer> void registerWriter()
    {
        registerWriter(Writer::Model::staticClassInfo(), [](ZWObject& object) -> std::shared_ptr<QBTExportWriter> {
            return std::make_shared<Writer>(dynamic_cast<typename Writer::Model&>(object));
        });
    }
    // The factory of the nearest class of the chain from `modelClass` up that has one, or none.
    Factory factoryForClass(const ZWClassInfo& modelClass) const;

private:
    QBTExportWriterRegistry() = default;
};

// The writer of `object` in the run of `exporter`: made once per object and exporter and kept by the
// exporter, so what a writer notes in one hook (the pictures it wrote, the form it chose) is there in the
// next. Without an exporter, a new writer. None when no class of the object's chain has a writer.
std::shared_ptr<QBTExportWriter> QBTExportWriterFor(const ZWObject& object, QBTAppExporter* exporter);
// The same as `T` (a writer class or a hook interface), or none when the writer is not one.
template <class T> std::shared_ptr<T> QBTExportWriterFor(const ZWObject& object, QBTAppExporter* exporter)
{
    return std::dynamic_pointer_cast<T>(QBTExportWriterFor(object, exporter));
}

// The writers one exporter made, by object. An entry whose object is gone is made again.
class QBTExportWriterCache {
public:
    QBTExportWriterCache();
    ~QBTExportWriterCache();
    QBTExportWriterCache(const QBTExportWriterCache&) = delete;
    QBTExportWriterCache& operator=(const QBTExportWriterCache&) = delete;

    std::shared_ptr<QBTExportWriter> writerFor(const ZWObject& object);

private:
    struct Entries;
    std::unique_ptr<Entries> m_entries;
};

// "-[Class method]" naming the model class of a writer's method (the writer's class name without its
// "Export"), so log lines of export code name the class they always named.
QString QBTExportWriterMethodName(const char* prettyFunction);
#define QBT_EXPORT_METHOD_NAME QBTExportWriterMethodName(__PRETTY_FUNCTION__)
