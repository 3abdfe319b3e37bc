/*
 * Loads, names and saves a pattern favourite: a named effect tree kept in a ".torvix" file.
 * Loading checks the file's size, then lets GlyvexTorvixFormat parse the file and return the
 * stored name. Saving asks the same class for the bytes and writes them through QSaveFile. The
 * path is remembered only when a load or save succeeds.
 */
#include "ZWTorvixFilterPlugin.h"

#include "GlyvexTorvixFormat.h"
#include "GlyvexTree.h"
#include "ZWStringFormat.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

ZW_DEFINE_CLASS(ZWTorvixFilterPlugin, ZWObject)

ZWTorvixFilterPlugin::ZWTorvixFilterPlugin(const QString& name, std::shared_ptr<GlyvexTree> tree)
    : m_name(name), m_tree(std::move(tree))
{
}

std::shared_ptr<ZWTorvixFilterPlugin> ZWTorvixFilterPlugin::createWithContentsOfFile(const QString& path, ZWError* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ZWError::set(error, kGlyvexErrorDomain, kGlyvexErrorFileIO,
                     ZWFormat("could not open the effect file '%@' (%@)", path, file.errorString()));
        return nullptr;
    }
    // The size is checked before reading, so an oversized file is refused without being loaded.
    // The read itself is still capped at one byte past the limit.
    if (file.size() > GlyvexTorvixFormat::kMaxFileBytes) {
        ZWError::set(error, kGlyvexErrorDomain, kGlyvexErrorTooLarge,
                     ZWFormat("the effect file '%@' is larger than %ld bytes", path, qint64(GlyvexTorvixFormat::kMaxFileBytes)));
        return nullptr;
    }
    QString name;
    const auto tree = GlyvexTorvixFormat::readTree(file.read(GlyvexTorvixFormat::kMaxFileBytes + 1), nullptr, error, &name);
    if (!tree)
        return nullptr;
    // A null name means the root element carried none. A stored empty name is kept, and
    // displayName then shows the placeholder. Example: "/a/Stripes.v2.torvix" gives "Stripes.v2".
    if (name.isNull())
        name = QFileInfo(path).completeBaseName();
    auto plugin = std::make_shared<ZWTorvixFilterPlugin>(name, tree);
    plugin->m_path = path;
    return plugin;
}

QString ZWTorvixFilterPlugin::displayName() const
{
    return m_name.isEmpty() ? QStringLiteral("Untitled Pattern") : m_name;
}

bool ZWTorvixFilterPlugin::writeToURL(const QString& path, ZWError* error)
{
    if (!m_tree)
        return ZWError::set(error, kGlyvexErrorDomain, kGlyvexErrorNoTree,
                            ZWFormat("the pattern '%@' has no effect tree to write", m_name));
    const QByteArray data = GlyvexTorvixFormat::writeTree(*m_tree, m_name, error);
    // An empty result means writeTree failed and filled `error`. Nothing is opened, so any
    // existing file at `path` is left untouched.
    if (data.isEmpty())
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        return ZWError::set(error, kGlyvexErrorDomain, kGlyvexErrorFileIO,
                            ZWFormat("could not write the effect file '%@' (%@)", path, file.errorString()));
    // The path changes only after the file has been committed.
    m_path = path;
    return true;
}

QString ZWTorvixFilterPlugin::description() const
{
    return ZWFormat("<ZWTorvixFilterPlugin: %p '%@'>", static_cast<const void*>(this), m_name);
}
