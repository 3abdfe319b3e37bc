/*
 * Reads the side files named by descriptors from the package, falling back to each descriptor's
 * inline data, and records what was read or refused. dataForProjectFileDescriptor checks the
 * untrusted path components and consults the refused list, so a refused file is logged once. It
 * then reads through ZWReadConfinedFile: reads go into projectFilesRead with size and SHA-1,
 * refusals into projectFilesRefused. pluginMissingForProjectObject collects missing plug-in
 * identifiers, or objects, each kept once in first-seen order by a list paired with a set.
 */
#include "VivuKeyedUnarchiver.h"

#include "VivuKeyedArchiver.h"
#include "ZWLog.h"
#include "ZWPathConfinement.h"

#include <QCryptographicHash>
#include <algorithm>

VivuKeyedUnarchiver::VivuKeyedUnarchiver(const QByteArray& data, ZWObject* project, const QString& projectPath)
    : ZWKeyedUnarchiver(data), m_project(project), m_projectPath(projectPath)
{
    // dynamic_cast answers null when the project does not implement the delegate interface, or is
    // itself null.
    setDelegate(dynamic_cast<ZWKeyedUnarchiverDelegate*>(project));
}

void VivuKeyedUnarchiver::enterFileContext(const QString& component)
{
    m_contextStack.enter(component);
}

void VivuKeyedUnarchiver::exitFileContext(const QString& component)
{
    m_contextStack.exit(component, ZW_METHOD_NAME);
}

QByteArray VivuKeyedUnarchiver::dataForProjectFileDescriptor(const QVariantMap& descriptor)
{
    return dataForProjectFileDescriptor(descriptor, ZWConfinedFileLimit());
}

QByteArray VivuKeyedUnarchiver::dataForProjectFileDescriptor(const QVariantMap& descriptor,
                                                             const ZWConfinedFileLimit& limitFromHead)
{
    const QVariant inlineValue = descriptor.value(QStringLiteral("data"));
    // Inline data counts only when it is stored as a byte array; any other type gives a null
    // array.
    const QByteArray inlineData =
        inlineValue.typeId() == QMetaType::QByteArray ? inlineValue.toByteArray() : QByteArray();
    const auto comps = descriptor.constFind(QStringLiteral("pathComps"));
    // A descriptor without pathComps carries its data inline only.
    if (comps == descriptor.constEnd())
        return inlineData;

    // The components come from the archive: each must name something inside the package.
    QStringList components;
    // safe accumulates over every component without stopping early. One non-string or unsafe
    // entry, such as the ".." in ["clip3", ".."], marks the whole path unsafe, while the joined
    // path is still built for the log line.
    bool safe = comps->typeId() == QMetaType::QVariantList || comps->typeId() == QMetaType::QStringList;
    for (const QVariant& c : comps->toList()) {
        safe = safe && c.typeId() == QMetaType::QString && VivuKeyedArchiver::isSafePathComponent(c.toString());
        components.append(c.toString());
    }
    // An empty list would name the package folder itself.
    safe = safe && !components.isEmpty();
    const QString relative = components.join(QLatin1Char('/'));
    const QString path = m_projectPath + QLatin1Char('/') + relative;
    bool isDir = false;
    if (safe) {
        // A path refused earlier answers the inline data with no second read and no second log
        // line.
        if (wasProjectFileRefused(relative))
            return inlineData;
        ZWError error;
        if (std::optional<QByteArray> data =
                ZWReadConfinedFile(m_projectPath, relative, kMaxProjectFileSize, &error, limitFromHead)) {
            // Only successful reads are recorded. A second read of the same path replaces its
            // record.
            m_projectFilesRead.insert(relative,
                                      {data->size(), QCryptographicHash::hash(*data, QCryptographicHash::Sha1)});
            return *data;
        }
        // A file that is there but may not be read (too large, not what its reader reads, or behind a link
        // that leaves the package) is refused; a missing one is only missing.
        if (error.code == kZWPathNotConfinedError || error.userInfo.value(QStringLiteral("tooLarge")).toBool() ||
            error.userInfo.value(QStringLiteral("refused")).toBool()) {
            ZWLog(QStringLiteral("** in-project file '%@' not read: %@"), path, error.description);
            m_projectFilesRefused.append({relative, error.description});
            return inlineData;
        }
        isDir = error.userInfo.value(QStringLiteral("isDirectory")).toBool();
        // A missing file or a folder gets only the general line below; any other failure gets both
        // lines.
        if (!error.userInfo.value(QStringLiteral("notFound")).toBool() && !isDir)
            ZWLog(QStringLiteral("** in-project file '%@' not read: %@"), path, error.description);
    }
    // Reached for unsafe components and for every failed read that was not a refusal.
    ZWLog(QStringLiteral("*** unable to load data for in-project file at path '%@' (isDir %i)"), path, isDir ? 1 : 0);
    return inlineData;
}

bool VivuKeyedUnarchiver::wasProjectFileRefused(const QString& relativePath) const
{
    return std::any_of(m_projectFilesRefused.cbegin(), m_projectFilesRefused.cend(),
                       [&relativePath](const std::pair<QString, QString>& refused) { return refused.first == relativePath; });
}

void VivuKeyedUnarchiver::pluginMissingForProjectObject(const ZWObjectPtr& object, const QString& packageId,
                                                        bool didRecoverSavedScript)
{
    Q_UNUSED(didRecoverSavedScript) // recorded the same way either way
    if (!packageId.isEmpty()) {
        // The set answers lookups and the list keeps first-seen order, so an identifier is
        // appended only once.
        if (!m_knownMissingPluginIdSet.contains(packageId)) {
            m_knownMissingPluginIdSet.insert(packageId);
            m_knownMissingPluginIds.append(packageId);
        }
        return;
    }
    // Objects are kept by pointer identity. When a package identifier is given, the object itself
    // is not recorded.
    if (object && !m_invalidObjectSet.contains(object.get())) {
        m_invalidObjectSet.insert(object.get());
        m_invalidObjects.append(object);
    }
}
