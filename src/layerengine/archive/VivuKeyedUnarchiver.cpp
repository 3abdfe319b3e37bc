#include "VivuKeyedUnarchiver.h"

#include "VivuKeyedArchiver.h"
#include "ZWLog.h"
#include "ZWPathConfinement.h"

#include <QCryptographicHash>

VivuKeyedUnarchiver::VivuKeyedUnarchiver(const QByteArray& data, ZWObject* project, const QString& projectPath)
    : ZWKeyedUnarchiver(data), m_project(project), m_projectPath(projectPath)
{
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
    const QVariant inlineValue = descriptor.value(QStringLiteral("data"));
    const QByteArray inlineData =
        inlineValue.typeId() == QMetaType::QByteArray ? inlineValue.toByteArray() : QByteArray();
    const auto comps = descriptor.constFind(QStringLiteral("pathComps"));
    if (comps == descriptor.constEnd())
        return inlineData;

    // The components come from the archive: each must name something inside the package.
    QStringList components;
    bool safe = comps->typeId() == QMetaType::QVariantList || comps->typeId() == QMetaType::QStringList;
    for (const QVariant& c : comps->toList()) {
        safe = safe && c.typeId() == QMetaType::QString && VivuKeyedArchiver::isSafePathComponent(c.toString());
        components.append(c.toString());
    }
    safe = safe && !components.isEmpty();
    const QString relative = components.join(QLatin1Char('/'));
    const QString path = m_projectPath + QLatin1Char('/') + relative;
    bool isDir = false;
    if (safe) {
        ZWError error;
        if (std::optional<QByteArray> data = ZWReadConfinedFile(m_projectPath, relative, kMaxProjectFileSize, &error)) {
            m_projectFilesRead.insert(relative,
                                      {data->size(), QCryptographicHash::hash(*data, QCryptographicHash::Sha1)});
            return *data;
        }
        isDir = error.userInfo.value(QStringLiteral("isDirectory")).toBool();
        if (!error.userInfo.value(QStringLiteral("notFound")).toBool() && !isDir)
            ZWLog(QStringLiteral("** in-project file '%@' not read: %@"), path, error.description);
    }
    ZWLog(QStringLiteral("*** unable to load data for in-project file at path '%@' (isDir %i)"), path, isDir ? 1 : 0);
    return inlineData;
}

void VivuKeyedUnarchiver::pluginMissingForProjectObject(const ZWObjectPtr& object, const QString& packageId,
                                                        bool didRecoverSavedScript)
{
    Q_UNUSED(didRecoverSavedScript) // recorded the same way either way
    if (!packageId.isEmpty()) {
        if (!m_knownMissingPluginIdSet.contains(packageId)) {
            m_knownMissingPluginIdSet.insert(packageId);
            m_knownMissingPluginIds.append(packageId);
        }
        return;
    }
    if (object && !m_invalidObjectSet.contains(object.get())) {
        m_invalidObjectSet.insert(object.get());
        m_invalidObjects.append(object);
    }
}
