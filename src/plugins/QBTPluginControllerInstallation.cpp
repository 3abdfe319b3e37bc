// Installation into the user's plug-in root: the default plug-ins the application carries, plug-ins the
// user adds, and copies with administrator rights.

#include "QBTPluginBundleCopy.h"
#include "QBTPluginController.h"

#include "ZWLog.h"
#include "ZWPlatformFolders.h"
#include "ZWStringFormat.h"
#include "ZWUnzip.h"
#include "ZWUserDefaults.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <unistd.h>

namespace {

// Shown by the privileged copier on every request for rights, together with the text of a failed
// plain copy.
const QString kPrivilegePrompt =
    QStringLiteral("Plugins will be installed for all users on this computer. This requires your Mac password.\n\n");

// Compares cleaned paths and needs a slash after the base, so "/home/a/x" is inside "/home/a" but
// "/home/ab" is not; an empty folder contains nothing.
bool isInside(const QString& path, const QString& folder)
{
    if (folder.isEmpty())
        return false;
    const QString clean = QDir::cleanPath(path);
    const QString base = QDir::cleanPath(folder);
    return clean == base || clean.startsWith(base + QLatin1Char('/'));
}

} // namespace

// Each entry holds a bundle name, its kind folder below the user root and a version; raising a
// version makes the next installDefaultPlugins run reinstall that bundle over the present copy.
const QList<QBTDefaultPluginEntry>& QBTPluginController::defaultPlugins()
{
    static const QList<QBTDefaultPluginEntry> entries{
        {QStringLiteral("Hatched Fill.plugin"), QStringLiteral("Shape Painter Plugins"), 3},
        {QStringLiteral("Dial Gauge.plugin"), QStringLiteral("Element Plugins"), 7},
        {QStringLiteral("Star Rating.plugin"), QStringLiteral("Element Plugins"), 6},
        {QStringLiteral("Vignette.plugin"), QStringLiteral("Image Effect Plugins"), 1},
        {QStringLiteral("Launch Counter.plugin"), QStringLiteral("Service Plugins"), 1},
        {QStringLiteral("JSON Feed.plugin"), QStringLiteral("Web Service Plugins"), 2},
        {QStringLiteral("Device Info.plugin"), QStringLiteral("Service Plugins"), 1},
        {QStringLiteral("Text Feed.plugin"), QStringLiteral("Web Service Plugins"), 2},
        {QStringLiteral("Interval Timer.plugin"), QStringLiteral("Element Plugins"), 1},
        {QStringLiteral("Progress Ring.plugin"), QStringLiteral("Element Plugins"), 1},
        {QStringLiteral("Table Service.plugin"), QStringLiteral("Web Service Plugins"), 10},
    };
    return entries;
}

// For example "standardPluginInstalledVersion::Vignette.plugin" holds the last version of that
// bundle that was installed.
QString QBTPluginController::defaultPluginVersionKey(const QString& bundleFileName)
{
    return QStringLiteral("standardPluginInstalledVersion::") + bundleFileName;
}

// Installs each default whose bundle is absent or whose stored version is below the table's: Dial
// Gauge at 7 with 6 stored is unpacked again. The version is stored only after a successful unzip,
// so a failed bundle is tried again on the next run; without a user root nothing happens.
void QBTPluginController::installDefaultPlugins()
{
    if (m_folders.userRoot.isEmpty())
        return;
    const std::shared_ptr<ZWUserDefaults> defaults = ZWUserDefaults::standardUserDefaults();
    for (const QBTDefaultPluginEntry& entry : defaultPlugins()) {
        const QString folder = m_folders.userRoot + QLatin1Char('/') + entry.kindFolder;
        const QString key = defaultPluginVersionKey(entry.bundleFileName);
        // exists() follows links, so isSymLink() also counts a link whose target is gone as
        // present.
        const bool present = QFileInfo::exists(folder + QLatin1Char('/') + entry.bundleFileName) ||
                             QFileInfo(folder + QLatin1Char('/') + entry.bundleFileName).isSymLink();
        if (present && defaults->integerForKey(key) >= entry.version)
            continue;
        ZWLog(QStringLiteral("...installing default plugin '%@'..."), entry.bundleFileName);
        // Archives are "<bundle>.zip" in the application's archive folder; a missing one is logged
        // and the next entry is tried.
        const QString archive = m_services.defaultPluginArchivesPath + QLatin1Char('/') + entry.bundleFileName + QStringLiteral(".zip");
        if (!QFileInfo(archive).isFile()) {
            ZWLog(QStringLiteral("** default plugin archive is missing: %@"), archive);
            continue;
        }
        ZWError error;
        if (!ZWPlatformFolders::createFolder(folder, &error)) {
            ZWLog(QStringLiteral("** could not make the plugin folder %@: %@"), folder, error.description);
            continue;
        }
        // An empty bundle name makes unzipPlugin take it from the archive: "Vignette.plugin.zip"
        // gives "Vignette.plugin".
        if (unzipPlugin(archive, QString(), folder))
            defaults->setInteger(entry.version, key);
    }
}

bool QBTPluginController::unzipPlugin(const QString& archive, const QString& bundleName, const QString& destinationFolder)
{
    // Without a given name the archive's complete base name is used, and ".plugin" is added unless
    // it is already the suffix: "Gauge.zip" becomes "Gauge.plugin".
    QString name = bundleName.isEmpty() ? QFileInfo(archive).completeBaseName() : bundleName;
    if (QFileInfo(name).suffix() != QLatin1String("plugin"))
        name += QStringLiteral(".plugin");
    ZWError error;
    // The name must be a single visible path component inside the unpacked folder; anything with a
    // slash or a leading dot is refused.
    if (name.contains(QLatin1Char('/')) || name.startsWith(QLatin1Char('.'))) {
        ZWLog(QStringLiteral("** %s: no plugin at path: %@ (unzipped from: %@)"), ZW_METHOD_NAME, name, archive);
        return false;
    }
    // Unpacked whole or not at all, into a folder nobody else can have put anything in.
    const std::unique_ptr<QTemporaryDir> temporary = ZWPlatformFolders::makeTemporaryFolder(QStringLiteral("plugin-unzip"), &error);
    QStringList refused;
    // Entries are checked before anything is extracted, and extraction is skipped when the
    // temporary folder or the check fails; `refused` collects the entries the check rejected.
    const bool unpacked = temporary && ZWUnzipCheckEntries(archive, temporary->path(), &refused, &error) &&
                          ZWUnzipToFolder(archive, temporary->path(), nullptr, &error);
    if (!unpacked) {
        ZWLog(QStringLiteral("** %s: could not unpack %@: %@"), ZW_METHOD_NAME, archive, error.description);
        return false;
    }
    const QString unpackedBundle = temporary->path() + QLatin1Char('/') + name;
    const QFileInfo info(unpackedBundle);
    // Only a real directory of exactly that name counts; a link, a plain file or an archive with
    // another top-level name is refused.
    if (info.isSymLink() || !info.isDir()) {
        ZWLog(QStringLiteral("** %s: no plugin at path: %@ (unzipped from: %@)"), ZW_METHOD_NAME, unpackedBundle, archive);
        return false;
    }
    if (!QBTPluginBundleCopy::copyBundle(unpackedBundle, destinationFolder, name, &error)) {
        ZWLog(QStringLiteral("** %s: error moving plugin: %@, path %@, dst %@"), ZW_METHOD_NAME, error.description, unpackedBundle,
              destinationFolder);
        return false;
    }
    return true;
}

// Sorts local-file plug-ins into their kinds and installs each kind in QBTPluginKinds order. Null
// or non-local plug-ins are skipped silently; an unknown type sets `error` but the others still
// install, so a result can come back with `error` set. Only a missing user root answers none; a
// kind that fails leaves its error, and later kinds go on.
std::optional<QList<QBTScriptedPluginPtr>> QBTPluginController::installPluginsIntoAppSupportDir(const QList<QBTScriptedPluginPtr>& plugins,
                                                                                               ZWError* error)
{
    if (m_folders.userRoot.isEmpty()) {
        ZWError::set(error, kQBTPluginErrorDomain, kQBTPluginNoDestinationError, QStringLiteral("No destination path"));
        return std::nullopt;
    }
    // One slot per QBTPluginKind value, indexed by the enum's integer.
    QList<QBTScriptedPluginPtr> byKind[6];
    for (const QBTScriptedPluginPtr& plugin : plugins) {
        if (!plugin || !plugin->url().isLocalFile())
            continue;
        ZWLog(QStringLiteral("trying to install plugin of type '%@'..."), plugin->pluginTypeId());
        const std::optional<QBTPluginKind> kind = QBTPluginKindForTypeId(plugin->pluginTypeId());
        if (!kind) {
            ZWLog(QStringLiteral("** unknown plugin type: '%@', can't install"), plugin->pluginTypeId());
            ZWError::set(error, kQBTPluginErrorDomain, kQBTPluginUnknownTypeError,
                         QStringLiteral("Plugin's internal type is not recognized by this application."));
            continue;
        }
        byKind[int(*kind)].append(plugin);
    }
    QList<QBTScriptedPluginPtr> result;
    for (const QBTPluginKindInfo& info : QBTPluginKinds()) {
        const QList<QBTScriptedPluginPtr>& list = byKind[int(info.kind)];
        if (list.isEmpty())
            continue;
        const std::optional<QList<QBTScriptedPluginPtr>> installed = installPlugins(list, info.kind, error);
        if (installed)
            result << *installed;
        // Only the element kind logs the names of plug-ins that did not install.
        if (info.kind == QBTPluginKind::Element && (!installed || installed->isEmpty())) {
            QStringList names;
            for (const QBTScriptedPluginPtr& plugin : list)
                names << plugin->description();
            ZWLog(QStringLiteral("** could not install plugins: %@"), QVariant(names));
        }
    }
    ZWLog(QStringLiteral("installed %ld plugins (from %ld paths)"), result.size(), plugins.size());
    return result;
}

// Copies the bundles into the kind's folder below the user root, then swaps them into the
// registry. A destination inside the home folder is first tried with a plain copy; if that fails
// for any bundle, every source is copied again with administrator rights, passing the plain
// failure text to the prompt. Answers none only when that copy fails too.
std::optional<QList<QBTScriptedPluginPtr>> QBTPluginController::installPlugins(const QList<QBTScriptedPluginPtr>& plugins,
                                                                               QBTPluginKind kind, ZWError* error)
{
    const QString folder = m_folders.userRoot + QLatin1Char('/') + QBTPluginKindInfoFor(kind).folderName;
    QStringList sources;
    for (const QBTScriptedPluginPtr& plugin : plugins)
        sources << QDir::cleanPath(plugin->url().toLocalFile());
    // The destination keeps the bundle's own file name.
    const auto destinationOf = [&folder](const QString& source) { return folder + QLatin1Char('/') + QFileInfo(source).fileName(); };

    bool copied = false;
    QString plainCopyFailure;
    // A folder outside the home folder goes straight to the privileged copy, with an empty failure
    // text.
    if (isInside(folder, ZWPlatformFolders::homePath())) {
        ZWError copyError;
        copied = ZWPlatformFolders::createFolder(folder, &copyError);
        for (const QString& source : sources) {
            if (!copied)
                break;
            // A bundle already at its destination is not copied onto itself.
            if (source == destinationOf(source))
                continue;
            // The loop stops at the first failure, whose description is kept for the prompt.
            copied = QBTPluginBundleCopy::copyBundle(source, folder, QFileInfo(source).fileName(), &copyError);
        }
        if (!copied) {
            plainCopyFailure = copyError.description;
            ZWLog(QStringLiteral("** %s: could not copy into '%@', will try with auth"), ZW_METHOD_NAME, folder);
        }
    }
    if (!copied) {
        ZWError copyError;
        if (!copyPathsWithAuthentication(sources, folder, plainCopyFailure, &copyError)) {
            ZWLog(QStringLiteral("** plugin install failed: %@ (src paths %@, dst path %@)"), copyError.description, QVariant(sources),
                  folder);
            QVariantMap userInfo;
            if (!copyError.isNull())
                userInfo.insert(kZWUnderlyingErrorKey, QVariant::fromValue(copyError));
            // A refusal of rights maps to the permission error; anything else becomes a copy
            // failure, with the copier's error attached when there is one.
            if (copyError.code == kQBTPluginPermissionError)
                ZWError::set(error, kQBTPluginErrorDomain, kQBTPluginPermissionError,
                             QStringLiteral("User did not give permission to copy plugin into place."), userInfo);
            else
                ZWError::set(error, kQBTPluginErrorDomain, kQBTPluginCopyFailedError,
                             QStringLiteral("Plugin could not be copied into shared Library folder."), userInfo);
            return std::nullopt;
        }
    }

    QList<QBTScriptedPluginPtr> result;
    QList<QBTScriptedPluginPtr>& registered = listOfKind(kind);
    // Each source becomes a plug-in read from its destination; the result lists only those that
    // could be read, in input order.
    for (const QBTScriptedPluginPtr& plugin : plugins) {
        const QString destination = destinationOf(plugin->url().toLocalFile());
        ZWLog(QStringLiteral("copied %@ to %@ (exists %i); creating plugin with required hostclassid '%@'"), plugin->url().toLocalFile(),
              destination, QFileInfo::exists(destination), plugin->pluginTypeId());
        const QBTScriptedPluginPtr fresh = QBTScriptedPlugin::pluginWithURL(QUrl::fromLocalFile(destination));
        // Any registered plug-in with the same package identifier is removed, whatever its kind;
        // if it was not in this kind's list an error is set, but the swap still goes ahead.
        if (const ZWObjectPtr old = fresh ? pluginWithPackageIdentifier(fresh->packageIdentifier()) : nullptr) {
            if (!registered.contains(std::dynamic_pointer_cast<QBTScriptedPlugin>(old))) {
                ZWLog(QStringLiteral("** %s: plugin %@ is not in expected array: %@"), ZW_METHOD_NAME, old, QVariant(installedPluginPackageIdentifiers()));
                ZWError::set(error, kQBTPluginErrorDomain, kQBTPluginNotRecognizedError, QStringLiteral("Old plugin is missing in manager."));
            }
            // Wherever the old one is registered, it goes: one plug-in per identifier.
            removePlugin(old);
        }
        if (fresh) {
            registered.append(fresh);
            result.append(fresh);
        } else {
            // An unreadable destination sets an error but does not stop the remaining plug-ins.
            ZWLog(QStringLiteral("** %s: could not add plugin '%@'"), ZW_METHOD_NAME, destination);
            ZWError::set(error, kQBTPluginErrorDomain, kQBTPluginNotRecognizedError,
                         ZWFormat(QStringLiteral("Plugin could not be recognized (%@, host %@)"), plugin->packageIdentifier(),
                                  plugin->pluginTypeId()));
        }
    }
    return result;
}

// Asks for rights, creates the folder when it is missing and copies each source into it with cp
// -R, releasing the rights on every path once they are granted.
bool QBTPluginController::copyPathsWithAuthentication(const QStringList& sources, const QString& folder,
                                                      const QString& plainCopyFailure, ZWError* error)
{
    const QFileInfo destination(folder);
    // A path that exists but is not a folder is refused before any prompt.
    if (destination.exists() && !destination.isDir())
        return ZWError::set(error, kQBTAuthorizationErrorDomain, kQBTAuthorizationNotAFolderError,
                            QStringLiteral("Could not copy, target is not a folder."));
    QBTPrivilegedCopier& copier = *m_services.privilegedCopier;
    QString reason;
    QBTPrivilegedCopier::Rights rights;
    // A wrong password asks again; only a grant, a refusal or a failure ends the loop.
    do
        rights = copier.requestRights(kPrivilegePrompt, plainCopyFailure, &reason);
    while (rights == QBTPrivilegedCopier::Rights::WrongPassword);
    if (rights == QBTPrivilegedCopier::Rights::Refused)
        return ZWError::set(error, kQBTAuthorizationErrorDomain, kQBTPluginPermissionError,
                            QStringLiteral("Couldn't get permission to authenticate."));
    if (rights == QBTPrivilegedCopier::Rights::Failed)
        return ZWError::set(error, kQBTAuthorizationErrorDomain, kQBTAuthorizationUnavailableError, reason);

    if (!destination.exists()) {
        // A new folder is made with mkdir -p and then handed to the running user's uid and gid, so
        // it does not stay owned by the privileged account; it must be a folder afterwards.
        const QString owner = ZWFormat(QStringLiteral("%d:%d"), int(::getuid()), int(::getgid()));
        if (!copier.runWithRights(QStringLiteral("/bin/mkdir"), {QStringLiteral("-p"), folder}) ||
            !copier.runWithRights(QStringLiteral("/bin/chown"), {QStringLiteral("-R"), owner, folder}) ||
            !QFileInfo(folder).isDir()) {
            ZWLog(QStringLiteral("** %s: failed create dir, path %@, error: %@"), ZW_METHOD_NAME, folder, nullptr);
            copier.releaseRights();
            return false;
        }
    }
    for (const QString& source : sources) {
        ZWLog(QStringLiteral("... copying with auth from '%@' to '%@'"), source, folder);
        const QFileInfo info(folder);
        // After each copy the whole folder, copied bundles included, is handed to the folder's own
        // owner and group, which are read again on every pass.
        const QString owner = ZWFormat(QStringLiteral("%d:%d"), int(info.ownerId()), int(info.groupId()));
        if (!copier.runWithRights(QStringLiteral("/bin/cp"), {QStringLiteral("-R"), source, folder}) ||
            !copier.runWithRights(QStringLiteral("/bin/chown"), {QStringLiteral("-R"), owner, folder})) {
            copier.releaseRights();
            return ZWError::set(error, kQBTAuthorizationErrorDomain, kQBTPluginPermissionError,
                                ZWFormat(QStringLiteral("Authenticated file copy from %@ to %@ failed."), source, folder));
        }
    }
    copier.releaseRights();
    return true;
}
