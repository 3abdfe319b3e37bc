#include "QBTPluginController.h"

#include "QBTDocumentServices.h"
#include "QBTScriptFileAccess.h"
#include "ZWLog.h"
#include "ZWNotificationCenter.h"
#include "ZWPlatformFolders.h"
#include "ZWStringFormat.h"

#include <QDir>
#include <QFileInfo>
#include <QPluginLoader>
#include <exception>

namespace {

const QString kRootFolderName = QStringLiteral("Gorvane Zavira");

bool isPluginBundleExtension(const QString& suffix)
{
    return suffix == QLatin1String("plugin") || suffix == QLatin1String("tavrinplugin") || suffix == QLatin1String("spxplugin");
}

// The entries of a folder in listing order; none when it is missing or unreadable.
QFileInfoList entriesOf(const QString& folder)
{
    if (folder.isEmpty())
        return {};
    return QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
}

QString pluginPath(const ZWObjectPtr& plugin)
{
    if (auto p = std::dynamic_pointer_cast<QBTPlugin>(plugin))
        return p->bundle() ? p->bundle()->bundlePath() : p->url().toLocalFile();
    if (auto p = std::dynamic_pointer_cast<ZWPlugin>(plugin))
        return p->url().toLocalFile();
    return QString();
}

QString packageIdentifierOf(const ZWObjectPtr& plugin)
{
    if (auto p = std::dynamic_pointer_cast<ZWPlugin>(plugin))
        return p->packageIdentifier();
    return QString();
}

void postUpdated(const ZWObjectPtr& replaced, const QBTScriptedPluginPtr& plugin)
{
    ZWNotificationCenter::defaultCenter().post(kQBTPluginsWereUpdatedNotification, ZWObjectRef(replaced),
                                               {{QStringLiteral("replacedWithPlugin"), ZWVariant(plugin)}});
}

QBTScriptedPluginPtr createPlugin(const QString& path, const QString& requiredHostClassId)
{
    try {
        return QBTScriptedPlugin::pluginWithURL(QUrl::fromLocalFile(path), requiredHostClassId);
    } catch (const std::exception& exception) {
        ZWLog(QStringLiteral("** could not load plugin at %@: %@"), path, QString::fromUtf8(exception.what()));
    }
    return nullptr;
}

QBTPluginController*& sharedInstance()
{
    static QBTPluginController* controller = nullptr;
    return controller;
}

} // namespace

QBTPluginFolders QBTPluginFolders::standard()
{
    QBTPluginFolders folders;
    folders.builtInPluginsPath = QBTScriptFileAccess::applicationResourcesPath() + QStringLiteral("/PlugIns");
    const QString user = ZWPlatformFolders::applicationSupportPath();
    if (!user.isEmpty()) {
        folders.userRoot = user + QLatin1Char('/') + kRootFolderName;
        folders.roots << folders.userRoot;
    }
    for (const QString& system : ZWPlatformFolders::systemApplicationSupportPaths())
        folders.roots << system + QLatin1Char('/') + kRootFolderName;
    return folders;
}

QBTPluginController::QBTPluginController(QBTPluginFolders folders, Services services)
    : m_folders(std::move(folders)), m_services(std::move(services))
{
    if (m_services.defaultPluginArchivesPath.isEmpty())
        m_services.defaultPluginArchivesPath = QBTScriptFileAccess::applicationResourcesPath() + QStringLiteral("/plugins");
    if (!m_services.privilegedCopier)
        m_services.privilegedCopier = std::make_shared<QBTUnavailablePrivilegedCopier>();
    startUp();
}

QBTPluginController::~QBTPluginController()
{
    if (m_installedAsShared) {
        if (QBTPluginRegistry::shared() == this)
            QBTPluginRegistry::setShared(nullptr);
        QBTDocumentServices::setProjectPluginLoader({});
        QBTScriptFileAccess::setInstalledPluginFolders({});
    }
    if (sharedInstance() == this)
        sharedInstance() = nullptr;
}

QBTPluginController* QBTPluginController::sharedController()
{
    if (!sharedInstance()) {
        sharedInstance() = new QBTPluginController();
        sharedInstance()->installAsShared();
    }
    return sharedInstance();
}

void QBTPluginController::installAsShared()
{
    m_installedAsShared = true;
    QBTPluginRegistry::setShared(this);
    QBTDocumentServices::setProjectPluginLoader(
        [this](const QString& folder, ZWError* error) { return loadOverridePluginsFromProjectSpecificPath(folder, error); });
    // Scripts may read the plug-in folders, not the rest of the roots (the simulator launcher lives there).
    QStringList readable{m_folders.builtInPluginsPath};
    for (const QString& root : m_folders.roots) {
        for (const QBTPluginKindInfo& info : QBTPluginKinds())
            readable << root + QLatin1Char('/') + info.folderName;
    }
    QBTScriptFileAccess::setInstalledPluginFolders(readable);
}

void QBTPluginController::startUp()
{
    loadBinaryPluginsFromPath(m_folders.builtInPluginsPath);
    for (const QString& root : m_folders.roots)
        loadBinaryPluginsFromPath(root + QStringLiteral("/Plugins"));
    installDefaultPlugins();
    reloadTorvixPatternFavoritesFromKnownSources();
    reloadIconTemplatePlugins();
    for (const QBTPluginKindInfo& info : QBTPluginKinds())
        reloadPluginsOfKind(info.kind, false);
    reloadProjectMapPresetPlugins();
}

QString QBTPluginController::pathForUserCreatedClipPlugins() const
{
    return m_folders.userRoot + QLatin1Char('/') + QBTPluginKindInfoFor(QBTPluginKind::Element).folderName;
}

QString QBTPluginController::pathForUserCreatedShapePainterPlugins() const
{
    return m_folders.userRoot + QLatin1Char('/') + QBTPluginKindInfoFor(QBTPluginKind::ShapePainter).folderName;
}

QString QBTPluginController::pathForUserCreatedWebServicePlugins() const
{
    return m_folders.userRoot + QLatin1Char('/') + QBTPluginKindInfoFor(QBTPluginKind::WebService).folderName;
}

ZWObjectPtr QBTPluginController::pluginWithPackageIdentifier(const QString& identifier) const
{
    if (identifier.isEmpty())
        return nullptr;
    for (const ZWPluginPtr& plugin : m_gestureInputPlugins) {
        if (plugin->packageIdentifier() == identifier)
            return plugin;
    }
    for (const QList<QBTScriptedPluginPtr>& list : m_scripted) {
        for (const QBTScriptedPluginPtr& plugin : list) {
            if (plugin->packageIdentifier() == identifier)
                return plugin;
        }
    }
    for (const ZWObjectPtr& plugin : m_projectMapPresetPlugins) {
        if (packageIdentifierOf(plugin) == identifier)
            return plugin;
    }
    return nullptr;
}

QBTScriptedPluginPtr QBTPluginController::pluginOfKindNamed(QBTPluginKind kind, const QString& name) const
{
    for (const QBTScriptedPluginPtr& plugin : pluginsOfKind(kind)) {
        if (plugin->pluginName() == name)
            return plugin;
    }
    return nullptr;
}

ZWObjectPtr QBTPluginController::animationPluginNamed(const QString& name) const
{
    return pluginOfKindNamed(QBTPluginKind::Animation, name);
}

QList<ZWObjectPtr> QBTPluginController::imageEffectPlugins() const
{
    const QList<QBTScriptedPluginPtr>& plugins = pluginsOfKind(QBTPluginKind::ImageEffect);
    return QList<ZWObjectPtr>(plugins.cbegin(), plugins.cend());
}

QList<ZWObjectPtr> QBTPluginController::shapePainterPlugins() const
{
    const QList<QBTScriptedPluginPtr>& plugins = pluginsOfKind(QBTPluginKind::ShapePainter);
    return QList<ZWObjectPtr>(plugins.cbegin(), plugins.cend());
}

QList<ZWObjectPtr> QBTPluginController::animationPlugins() const
{
    const QList<QBTScriptedPluginPtr>& plugins = pluginsOfKind(QBTPluginKind::Animation);
    return QList<ZWObjectPtr>(plugins.cbegin(), plugins.cend());
}

QString QBTPluginController::pluginName(const ZWObjectPtr& plugin) const
{
    const auto p = std::dynamic_pointer_cast<QBTPlugin>(plugin);
    return p ? p->pluginName() : QString();
}

QString QBTPluginController::pluginDisplayName(const ZWObjectPtr& plugin) const
{
    const auto p = std::dynamic_pointer_cast<QBTPlugin>(plugin);
    return p ? p->displayName() : QString();
}

ZWObjectPtr QBTPluginController::iconTemplatePluginNamed(const QString& name) const
{
    for (const ZWObjectPtr& plugin : m_iconTemplatePlugins) {
        if (auto p = std::dynamic_pointer_cast<QBTPlugin>(plugin); p && p->pluginName() == name)
            return plugin;
    }
    return nullptr;
}

ZWObjectPtr QBTPluginController::projectMapPresetPluginNamed(const QString& name) const
{
    for (const ZWObjectPtr& plugin : m_projectMapPresetPlugins) {
        if (auto p = std::dynamic_pointer_cast<QBTPlugin>(plugin); p && p->pluginName() == name)
            return plugin;
    }
    return nullptr;
}

void QBTPluginController::removePlugin(const ZWObjectPtr& plugin)
{
    if (!plugin)
        return;
    const auto removeFrom = [&plugin](auto& list) {
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (ZWObjectPtr(list[i]) == plugin) {
                list.removeAt(i);
                return true;
            }
        }
        return false;
    };
    if (removeFrom(m_gestureInputPlugins))
        return;
    for (QList<QBTScriptedPluginPtr>& list : m_scripted) {
        if (removeFrom(list))
            return;
    }
    removeFrom(m_projectMapPresetPlugins);
}

void QBTPluginController::loadPluginsWithHostClassId(const QString& hostClassId, const QString& folder, QBTPluginKind kind,
                                                     bool replacePrevious)
{
    for (const QFileInfo& entry : entriesOf(folder)) {
        if (!isPluginBundleExtension(entry.suffix()) || entry.isSymLink() || !entry.isDir())
            continue;
        const QString path = entry.filePath();
        const QBTScriptedPluginPtr plugin = createPlugin(path, hostClassId);
        if (!plugin)
            continue;
        const ZWObjectPtr existing = pluginWithPackageIdentifier(plugin->packageIdentifier());
        if (existing && !replacePrevious) {
            const QString existingPath = pluginPath(existing);
            if (existingPath != plugin->bundle()->bundlePath())
                ZWLog(QStringLiteral("** can't load plugin: package ID is already in use by another plugin: %@ (tried to load "
                                     "path: %@; other plugin's path is: %@ (same=%d))"),
                      plugin->packageIdentifier(), path, existingPath, 0);
            continue;
        }
        if (existing) {
            ZWLog(QStringLiteral("replacing plugin '%@' with new one from path %@"), packageIdentifierOf(existing), path);
            removePlugin(existing);
        }
        listOfKind(kind).append(plugin);
        postUpdated(existing, plugin);
    }
}

void QBTPluginController::reloadPluginsOfKind(QBTPluginKind kind, bool replace)
{
    const QBTPluginKindInfo& info = QBTPluginKindInfoFor(kind);
    for (const QString& id : info.hostClassIds)
        loadPluginsWithHostClassId(id, m_folders.builtInPluginsPath, kind, false);
    for (const QString& root : m_folders.roots) {
        for (const QString& id : info.rootHostClassIds)
            loadPluginsWithHostClassId(id, root + QLatin1Char('/') + info.folderName, kind, replace);
    }
}

void QBTPluginController::reloadPlugins()
{
    for (const QBTPluginKindInfo& info : QBTPluginKinds())
        reloadPluginsOfKind(info.kind, true);
}

QBTScriptedPluginPtr QBTPluginController::reloadPlugin(const QBTScriptedPluginPtr& plugin)
{
    if (!plugin)
        return nullptr;
    const std::optional<QBTPluginKind> kind = QBTPluginKindForTypeId(plugin->pluginTypeId());
    if (!kind)
        return nullptr;
    const QBTScriptedPluginPtr fresh = createPlugin(plugin->url().toLocalFile(), plugin->hostClassId());
    if (!fresh)
        return nullptr;
    const QBTScriptedPluginPtr old = plugin;
    removePlugin(old);
    listOfKind(*kind).append(fresh);
    postUpdated(old, fresh);
    return fresh;
}

bool QBTPluginController::loadOverridePluginsFromProjectSpecificPath(const QString& folder, ZWError* error)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return ZWError::set(error, kQBTPluginErrorDomain, kQBTPluginFolderError,
                            ZWFormat(QStringLiteral("Could not load plugins from path: %@"), folder));
    for (const QBTPluginKindInfo& info : QBTPluginKinds()) {
        for (const QString& id : info.hostClassIds)
            loadPluginsWithHostClassId(id, folder, info.kind, true);
    }
    return true;
}

void QBTPluginController::loadBinaryPluginsFromPath(const QString& folder)
{
    for (const QFileInfo& entry : entriesOf(folder)) {
        if (entry.suffix() != QLatin1String("zwplugin") || !entry.isDir())
            continue;
        const QString path = entry.filePath();
        const ZWBundlePtr bundle = ZWBundle::bundleWithPath(path);
        if (!bundle)
            continue;
        if (pluginWithPackageIdentifier(bundle->bundleIdentifier())) {
            ZWLog(QStringLiteral("Plugin '%@' was already loaded (path to the unloaded plugin is: %@)"), bundle->bundleIdentifier(), path);
            continue;
        }
        const QString executable = bundle->executableName();
        const QString modulePath = executable.isEmpty()
                                       ? QString()
                                       : bundle->pathForExistingItem(QStringLiteral("Contents/Linux/") + executable + QStringLiteral(".so"));
        if (modulePath.isEmpty())
            continue;
        auto loader = std::make_shared<QPluginLoader>(modulePath);
        QObject* root = loader->instance();
        if (!root) {
            ZWLog(QStringLiteral("** Can't load plugin at path %@ -- %@"), path, loader->errorString());
            continue;
        }
        auto* module = qobject_cast<ZWPluginModule*>(root);
        if (!module) {
            ZWLog(QStringLiteral("** Can't load plugin at path %@ -- main class is not a plugin: %@ -- dict: %@"), path,
                  QString::fromLatin1(root->metaObject()->className()), bundle->infoDictionary());
            continue;
        }
        const QUrl url = QUrl::fromLocalFile(path);
        if (!module->initWithURL(url))
            continue;
        const QString identifier = module->packageIdentifier();
        if (pluginWithPackageIdentifier(identifier)) {
            ZWLog(QStringLiteral("*** can't load plugin '%@': package identifier is already in use (attempted to load from path %@)"),
                  identifier, path);
        } else if (qobject_cast<ZWGestureInputPlugin*>(root)) {
            m_gestureInputPlugins.append(std::make_shared<ZWBinaryPlugin>(root, identifier, url));
            m_moduleLoaders.append(loader);
        } else {
            ZWLog(QStringLiteral("Unknown main class loaded from .%@ file: class is %@, package %@"), QStringLiteral("zwplugin"),
                  QString::fromLatin1(root->metaObject()->className()), identifier);
        }
    }
}

QStringList QBTPluginController::installedPluginPackageIdentifiers() const
{
    QStringList identifiers;
    for (const ZWPluginPtr& plugin : m_gestureInputPlugins)
        identifiers << plugin->packageIdentifier();
    for (const QList<QBTScriptedPluginPtr>& list : m_scripted) {
        for (const QBTScriptedPluginPtr& plugin : list)
            identifiers << plugin->packageIdentifier();
    }
    return identifiers;
}
