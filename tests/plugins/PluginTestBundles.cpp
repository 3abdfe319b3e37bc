/*
 * Writes plug-in bundles to disk for tests. PluginTestInfo builds the information map.
 * PluginTestWriteBundle serialises that map as Contents/Info.plist in the bundle's chosen format,
 * then writes the optional main script and any extra files. PluginTestIdentifiers reads the
 * package identifiers back from loaded plug-ins.
 */
#include "PluginTestBundles.h"

#include "QBTScriptedPlugin.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QVariantMap PluginTestInfo(const QString& identifier, const QString& typeId, const QString& name)
{
    QVariantMap info{{QStringLiteral("CFBundleIdentifier"), identifier}, {QStringLiteral("TavrinPluginTypeId"), typeId}};
    // An empty name leaves CFBundleName out of the map altogether.
    if (!name.isEmpty())
        info.insert(QStringLiteral("CFBundleName"), name);
    return info;
}

namespace {

void writeFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A file that cannot be opened is skipped silently, and the caller sees no error.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(data);
}

} // namespace

QString PluginTestWriteBundle(const QString& folder, const QString& name, const PluginTestBundle& bundle)
{
    const QString path = folder + QLatin1Char('/') + name;
    QDir().mkpath(path + QStringLiteral("/Contents/Resources"));
    writeFile(path + QStringLiteral("/Contents/Info.plist"), ZWPropertyList::dataFromPropertyList(bundle.info, bundle.format));
    if (bundle.mainScript)
        writeFile(path + QStringLiteral("/Contents/Executables/Main.js"), *bundle.mainScript);
    // Keys are paths relative to the bundle root. Because these files are written last, they can
    // replace the Info.plist or Main.js written above.
    for (auto it = bundle.files.cbegin(); it != bundle.files.cend(); ++it)
        writeFile(path + QLatin1Char('/') + it.key(), it.value());
    return path;
}

QStringList PluginTestIdentifiers(const QList<std::shared_ptr<QBTScriptedPlugin>>& plugins)
{
    QStringList identifiers;
    for (const auto& plugin : plugins)
        identifiers << plugin->packageIdentifier();
    return identifiers;
}
