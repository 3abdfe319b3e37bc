#pragma once

#include "ZWObject.h"

#include <memory>

class ZWOrderedMap;

// One entry of an exporter's context stack: the project object being written (a screen, a data sheet, a
// project node), its elements by generated variable name when the writer named them, and what elements
// and nodes handed over for the object's class through the exporter's coalescing service (methods by
// name, imports and private header declarations by coalescing id). The tables keep the order in which
// their keys were first added, and a key written again keeps its place, so a writer that emits them in
// table order writes one order every run.
class QBTExportContext : public ZWObject {
    ZW_OBJECT(QBTExportContext, ZWObject)
public:
    QBTExportContext(ZWObjectPtr projectObject, std::shared_ptr<ZWOrderedMap> clipsByVarName);
    ~QBTExportContext() override;

    const ZWObjectPtr& projectObject() const { return m_projectObject; }
    // Variable name → element (ZWVariant), or none when the caller gave no names.
    const std::shared_ptr<ZWOrderedMap>& clipsByVarName() const { return m_clipsByVarName; }
    // The variable name under which clipsByVarName holds the element (compared by identity), or a null text.
    QString varNameForClip(const ZWObject* clip) const;

    // Method name → method text; none until something was written for the object.
    const std::shared_ptr<ZWOrderedMap>& methods() const { return m_methods; }
    // Coalescing id → import lines; none until imports were written.
    const std::shared_ptr<ZWOrderedMap>& imports() const { return m_imports; }
    // Coalescing id → declaration text; none until declarations were written.
    const std::shared_ptr<ZWOrderedMap>& privateHeaderDecls() const { return m_privateHeaderDecls; }

    // Adds the methods (replacing texts of names written before), and the import and declaration texts
    // under the coalescing id when they are not null. The methods table exists afterwards even when
    // `methods` is none or empty.
    void addWrittenCode(const ZWOrderedMap* methods, const QString& imports, const QString& privateHeaderDecls,
                        const QString& coalescingId);

    // "{clipsByVarName = (…); imports = (…); methods = (…); privateHeaderDecls = (…); projectObject = …}",
    // naming only the tables that exist.
    QString description() const override;

private:
    ZWObjectPtr m_projectObject;
    std::shared_ptr<ZWOrderedMap> m_clipsByVarName;
    std::shared_ptr<ZWOrderedMap> m_methods;
    std::shared_ptr<ZWOrderedMap> m_imports;
    std::shared_ptr<ZWOrderedMap> m_privateHeaderDecls;
};

using QBTExportContextPtr = std::shared_ptr<QBTExportContext>;
