/*
 * Holds what the export of one project object gathers: its elements by variable name, plus the
 * methods, imports and private header declarations handed over for its class. Each table is an
 * ordered map that is created the first time something is added to it.
 */
#include "QBTExportContext.h"

#include "ZWOrderedMap.h"
#include "ZWStringFormat.h"

ZW_DEFINE_CLASS(QBTExportContext, ZWObject)

QBTExportContext::QBTExportContext(ZWObjectPtr projectObject, std::shared_ptr<ZWOrderedMap> clipsByVarName)
    : m_projectObject(std::move(projectObject)), m_clipsByVarName(std::move(clipsByVarName))
{
}

QBTExportContext::~QBTExportContext() = default;

// Scans the names in key order and compares each stored object's address with clip, so the first
// name that holds that object wins. A null clip or a missing table gives a null text.
QString QBTExportContext::varNameForClip(const ZWObject* clip) const
{
    if (!clip || !m_clipsByVarName)
        return QString();
    for (const QString& name : m_clipsByVarName->allKeys()) {
        if (ZWObjectFromVariant(m_clipsByVarName->valueForKey(name)).get() == clip)
            return name;
    }
    return QString();
}

namespace {

void addEntries(ZWOrderedMap& into, const ZWOrderedMap& from)
{
    for (const QString& key : from.allKeys())
        into.setValue(from.valueForKey(key), key);
}

std::shared_ptr<ZWOrderedMap>& madeIfMissing(std::shared_ptr<ZWOrderedMap>& table)
{
    if (!table)
        table = std::make_shared<ZWOrderedMap>();
    return table;
}

} // namespace

// Methods merge by name. Imports and declarations are stored under coalescingId, so a later call
// with the same id replaces the earlier text. An empty but non-null text is still stored.
void QBTExportContext::addWrittenCode(const ZWOrderedMap* methods, const QString& imports,
                                      const QString& privateHeaderDecls, const QString& coalescingId)
{
    madeIfMissing(m_methods);
    if (methods)
        addEntries(*m_methods, *methods);
    if (!imports.isNull())
        madeIfMissing(m_imports)->setValue(imports, coalescingId);
    if (!privateHeaderDecls.isNull())
        madeIfMissing(m_privateHeaderDecls)->setValue(privateHeaderDecls, coalescingId);
}

QString QBTExportContext::description() const
{
    QString text = QStringLiteral("{");
    // Missing tables are skipped rather than printed empty. So a context that wrote nothing shows
    // only projectObject, and clipsByVarName when one was given.
    const auto addTable = [&text](const char* name, const std::shared_ptr<ZWOrderedMap>& table) {
        if (table)
            text += ZWFormat(QStringLiteral("%s = (%@); "), name, table->allKeys().join(QStringLiteral(", ")));
    };
    addTable("clipsByVarName", m_clipsByVarName);
    addTable("imports", m_imports);
    addTable("methods", m_methods);
    addTable("privateHeaderDecls", m_privateHeaderDecls);
    text += ZWFormat(QStringLiteral("projectObject = %@}"), m_projectObject);
    return text;
}
