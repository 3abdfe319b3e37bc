/*
 * Finds, loads and keeps the application's plug-ins: binary gesture-input modules, scripted
 * plug-ins grouped by kind, icon templates, project map presets and torvix pattern favourites. The
 * constructor fills in missing services and runs startUp, which loads binary modules first and
 * then every kind from the built-in folder and each root. installAsShared publishes the controller
 * to the registry, the document services and script file access, and the destructor withdraws what
 * it published. A scripted plug-in is refused or replaces the holder when its package identifier
 * is already taken by a gesture, scripted or preset plug-in, and each load or replacement posts
 * kQBTPluginsWereUpdatedNotification.
 */
#include "QBTPluginController.h"

#include "QBTDocumentServices.h"
#include "QBTProjectMapPresetPlugin.h"
#include "QBTScriptFileAccess.h"
#include "ZWLog.h"
#include "ZWNotificationCenter.h"
#include "ZWPathConfinement.h"
#include "ZWPlatformFolders.h"
#include "ZWStringFormat.h"
#include "ZWTorvixFilterPlugin.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QPluginLoader>
#include <exception>

namespace {

const QString kRootFolderName = QStringLiteral("Gorvane Zavira");
const QString kPresetsFolderName = QStringLiteral("Project Map Presets");
const QString kTorvixPatternExtension = QStringLiteral("torvix");

// Sorts by the platform's localised comparison of the names.
template <class T, class Name> void sortByName(QList<T>& list, Name name)
{
    // QCollator uses the default locale; stable_sort keeps the insertion order of names that
    // compare equal.
    QCollator collator;
    std::stable_sort(list.begin(), list.end(), [&](const T& a, const T& b) { return collator.compare(name(a), name(b)) < 0; });
}

bool makeFolder(const QString& folder, QString* failure)
{
    if (folder.isEmpty()) {
        *failure = QStringLiteral("no folder");
        return false;
    }
    // An existing folder counts as success, and mkpath also makes missing parent folders.
    if (QFileInfo(folder).isDir() || QDir().mkpath(folder))
        return true;
    *failure = QStringLiteral("could not create the folder");
    return false;
}

bool isPluginBundleExtension(const QString& suffix)
{
    // suffix is the text after the last dot and is compared case-sensitively, so "X.PLUGIN" is not
    // taken as a bundle.
    return suffix == QLatin1String("plugin") || suffix == QLatin1String("tavrinplugin") || suffix == QLatin1String("spxplugin");
}

// The entries of a folder in listing order; none when it is missing or unreadable.
QFileInfoList entriesOf(const QString& folder)
{
    if (folder.isEmpty())
        return {};
    // Unsorted: scripted plug-ins load in the file system's order, which decides which of two
    // bundles with one identifier is loaded first.
    return QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
}

QString pluginPath(const ZWObjectPtr& plugin)
{
    // A bundle plug-in answers its bundle folder; one without a bundle, or a plain ZWPlugin,
    // answers its URL's local path; anything else answers an empty path.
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
    // The notification's object is the replaced plug-in (null when nothing was replaced), and its
    // user info holds the new plug-in under "replacedWithPlugin".
    ZWNotificationCenter::defaultCenter().post(kQBTPluginsWereUpdatedNotification, ZWObjectRef(replaced),
                                               {{QStringLiteral("replacedWithPlugin"), ZWVariant(plugin)}});
}

QBTScriptedPluginPtr createPlugin(const QString& path, const QString& requiredHostClassId)
{
    // Exceptions thrown while reading a plug-in are logged and turned into null, so one broken
    // bundle does not stop the folder's loop.
    try {
        return QBTScriptedPlugin::pluginWithURL(QUrl::fromLocalFile(path), requiredHostClassId);
    } catch (const std::exception& exception) {
        ZWLog(QStringLiteral("** could not load plugin at %@: %@"), path, QString::fromUtf8(exception.what()));
    }
    return nullptr;
}

QBTPluginController*& sharedInstance()
{
    // A raw pointer: sharedController creates the instance once, and the destructor clears the
    // pointer when it points at the instance being destroyed.
    static QBTPluginController* controller = nullptr;
    return controller;
}

} // namespace

QBTPluginFolders QBTPluginFolders::standard()
{
    QBTPluginFolders folders;
    // Example: with support path S, the user root S/Gorvane Zavira leads the roots, followed by
    // one root under each system support path, so user plug-ins are read before system ones.
    folders.builtInPluginsPath = QBTScriptFileAccess::applicationResourcesPath() + QStringLiteral("/PlugIns");
    const QString user = ZWPlatformFolders::applicationSupportPath();
    if (!user.isEmpty()) {
        folders.userRoot = user + QLatin1Char('/') + kRootFolderName;
        folders.roots << folders.userRoot;
    }
    for (const QString& system : ZWPlatformFolders::systemApplicationSupportPaths())
        folders.roots << system + QLatin1Char('/') + kRootFolderName;
    // Without a user support path there is no user root and no patterns folder; saving presets or
    // favourites then fails in makeFolder on the empty path.
    if (!user.isEmpty())
        folders.torvixPatternsPath = user + QStringLiteral("/Torvix/Torvix Patterns");
    folders.resourcesPath = QBTScriptFileAccess::applicationResourcesPath();
    return folders;
}

QBTPluginController::QBTPluginController(QBTPluginFolders folders, Services services)
    : m_folders(std::move(folders)), m_services(std::move(services))
{
    // Defaults are filled in before startUp, so loading already sees them.
    if (m_services.defaultPluginArchivesPath.isEmpty())
        m_services.defaultPluginArchivesPath = QBTScriptFileAccess::applicationResourcesPath() + QStringLiteral("/plugins");
    if (!m_services.privilegedCopier)
        m_services.privilegedCopier = std::make_shared<QBTUnavailablePrivilegedCopier>();
    startUp();
}

QBTPluginController::~QBTPluginController()
{
    // Only an instance that installed itself undoes the global hooks, and it clears the registry
    // only if the registry still points at it.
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
        // Created on the first call and published at once; later calls answer the same instance.
        sharedInstance() = new QBTPluginController();
        sharedInstance()->installAsShared();
    }
    return sharedInstance();
}

QBTPluginController* QBTPluginController::existingSharedController()
{
    // Unlike sharedController, this never creates one; it answers null before the first creation
    // and after destruction.
    return sharedInstance();
}

void QBTPluginController::installAsShared()
{
    m_installedAsShared = true;
    QBTPluginRegistry::setShared(this);
    // The lambda captures `this`; the destructor resets the loader, so it is not called after the
    // controller is gone.
    QBTDocumentServices::setProjectPluginLoader(
        [this](const QString& folder, ZWError* error) { return loadOverridePluginsFromProjectSpecificPath(folder, error); });
    // Scripts may read the plug-in folders, not the rest of the roots (the simulator launcher lives there).
    QStringList readable{m_folders.builtInPluginsPath};
    // Example: with one root and kinds whose folders are A and B, scripts may read the built-in
    // folder, root/A and root/B, but not the root itself.
    for (const QString& root : m_folders.roots) {
        for (const QBTPluginKindInfo& info : QBTPluginKinds())
            readable << root + QLatin1Char('/') + info.folderName;
    }
    QBTScriptFileAccess::setInstalledPluginFolders(readable);
}

void QBTPluginController::startUp()
{
    // Binary modules load first, so their identifiers are taken before scripted plug-ins load, and
    // a scripted plug-in with the same identifier is refused.
    loadBinaryPluginsFromPath(m_folders.builtInPluginsPath);
    for (const QString& root : m_folders.roots)
        loadBinaryPluginsFromPath(root + QStringLiteral("/Plugins"));
    installDefaultPlugins();
    reloadTorvixPatternFavoritesFromKnownSources();
    reloadIconTemplatePlugins();
    // With replace false at start-up, a second bundle whose identifier is already taken is
    // skipped.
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
    // An empty identifier never matches, even a plug-in whose own identifier is empty.
    if (identifier.isEmpty())
        return nullptr;
    // Searches gesture-input, then scripted, then preset plug-ins; icon templates and pattern
    // favourites are not searched.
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
    // Removes only the first element that is the same object, and answers whether it found one, so
    // the search stops at the first list that held the plug-in.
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
        // Only folders with a bundle suffix are tried; links are skipped even when they lead to a
        // folder.
        if (!isPluginBundleExtension(entry.suffix()) || entry.isSymLink() || !entry.isDir())
            continue;
        const QString path = entry.filePath();
        const QBTScriptedPluginPtr plugin = createPlugin(path, hostClassId);
        if (!plugin)
            continue;
        // The identifier is checked against every tracked list, not only the lists of this kind.
        const ZWObjectPtr existing = pluginWithPackageIdentifier(plugin->packageIdentifier());
        if (existing && !replacePrevious) {
            const QString existingPath = pluginPath(existing);
            // Meeting the same bundle path again is skipped quietly; only a different path with
            // the same identifier is logged.
            if (existingPath != plugin->bundle()->bundlePath())
                ZWLog(QStringLiteral("** can't load plugin: package ID is already in use by another plugin: %@ (tried to load "
                                     "path: %@; other plugin's path is: %@ (same=%d))"),
                      plugin->packageIdentifier(), path, existingPath, 0);
            continue;
        }
        if (existing) {
            ZWLog(QStringLiteral("replacing plugin '%@' with new one from path %@"), packageIdentifierOf(existing), path);
            // The plug-in being replaced may sit in another kind's list or be a binary module;
            // removePlugin finds it wherever it is.
            removePlugin(existing);
        }
        listOfKind(kind).append(plugin);
        // Also posted for a first load, with a null replaced plug-in.
        postUpdated(existing, plugin);
    }
}

void QBTPluginController::reloadPluginsOfKind(QBTPluginKind kind, bool replace)
{
    const QBTPluginKindInfo& info = QBTPluginKindInfoFor(kind);
    // Built-in plug-ins never replace earlier ones, even on a reload; only the root folders honour
    // `replace`.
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
    // A type id that maps to no kind, or a bundle that no longer loads, answers null, and the old
    // plug-in stays in place.
    const std::optional<QBTPluginKind> kind = QBTPluginKindForTypeId(plugin->pluginTypeId());
    if (!kind)
        return nullptr;
    const QBTScriptedPluginPtr fresh = createPlugin(plugin->url().toLocalFile(), plugin->hostClassId());
    if (!fresh)
        return nullptr;
    // The copy keeps the old plug-in alive through the removal and the notification, even when
    // `plugin` refers to an element of the list being changed.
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
        // Project folders use hostClassIds, not rootHostClassIds, and always replace, so a
        // project's plug-in overrides an installed one with the same identifier.
        for (const QString& id : info.hostClassIds)
            loadPluginsWithHostClassId(id, folder, info.kind, true);
    }
    return true;
}

void QBTPluginController::loadBinaryPluginsFromPath(const QString& folder)
{
    for (const QFileInfo& entry : entriesOf(folder)) {
        // Binary modules need the suffix "zwplugin" and a folder; unlike scripted bundles, a link
        // to a folder is followed.
        if (entry.suffix() != QLatin1String("zwplugin") || !entry.isDir())
            continue;
        const QString path = entry.filePath();
        const ZWBundlePtr bundle = ZWBundle::bundleWithPath(path);
        if (!bundle)
            continue;
        // Checked before the module is loaded, so a duplicate's code never runs; checked again
        // after init because the module reports its own identifier.
        if (pluginWithPackageIdentifier(bundle->bundleIdentifier())) {
            ZWLog(QStringLiteral("Plugin '%@' was already loaded (path to the unloaded plugin is: %@)"), bundle->bundleIdentifier(), path);
            continue;
        }
        const QString executable = bundle->executableName();
        // Example: an executable named "Foo" resolves to Contents/Linux/Foo.so inside the bundle,
        // and only when that item exists.
        const QString modulePath = executable.isEmpty()
                                       ? QString()
                                       : bundle->pathForExistingItem(QStringLiteral("Contents/Linux/") + executable + QStringLiteral(".so"));
        if (modulePath.isEmpty())
            continue;
        // Shared so it can be kept in m_moduleLoaders next to an accepted gesture-input plug-in;
        // in every other case it is dropped at the end of the iteration.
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
    // Only binary and scripted plug-ins are listed; presets are not.
    for (const ZWPluginPtr& plugin : m_gestureInputPlugins)
        identifiers << plugin->packageIdentifier();
    for (const QList<QBTScriptedPluginPtr>& list : m_scripted) {
        for (const QBTScriptedPluginPtr& plugin : list)
            identifiers << plugin->packageIdentifier();
    }
    return identifiers;
}

// --- single-file plug-ins

QString QBTPluginController::userFilePath(const QString& folder, const QString& name, const QString& fallback,
                                          const QString& extension)
{
    // As the export names its folders: separators and NUL become "_", and a leading "." gets one before it.
    QString component = name;
    // Example: "a/b\c" becomes "a_b_c", and ".hidden" becomes "_.hidden".
    component.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_')).replace(QChar(0), QLatin1Char('_'));
    if (component.startsWith(QLatin1Char('.')))
        component.prepend(QLatin1Char('_'));
    // A name that is empty falls back, so an unnamed preset is saved as "Untitled Preset" with the
    // extension.
    if (component.isEmpty())
        component = fallback;
    ZWError error;
    // ZWConfinePath refuses a path that would leave the folder; an empty result is logged and
    // makes the save fail.
    const QString path = ZWConfinePath(folder, component + QLatin1Char('.') + extension, &error);
    if (path.isEmpty())
        ZWLog(QStringLiteral("** cannot save '%@' in %@: %@"), name, folder, error.description);
    return path;
}

QString QBTPluginController::userProjectMapPresetsPath() const
{
    return m_folders.userRoot.isEmpty() ? QString() : m_folders.userRoot + QLatin1Char('/') + kPresetsFolderName;
}

void QBTPluginController::reloadProjectMapPresetPlugins()
{
    // Rebuilt from disk every time, so presets that were added without saving are dropped.
    m_projectMapPresetPlugins.clear();
    for (const QString& root : m_folders.roots) {
        QFileInfoList entries = entriesOf(root + QLatin1Char('/') + kPresetsFolderName);
        // Sorted by plain file name within each root; the list's final order comes from sortByName
        // in addProjectMapPresetPlugin.
        std::sort(entries.begin(), entries.end(), [](const QFileInfo& a, const QFileInfo& b) { return a.fileName() < b.fileName(); });
        for (const QFileInfo& entry : std::as_const(entries)) {
            if (entry.suffix() != QBTProjectMapPresetPlugin::kFileExtension)
                continue;
            auto preset = std::make_shared<QBTProjectMapPresetPlugin>();
            if (preset->initWithURL(QUrl::fromLocalFile(entry.filePath()))) {
                ZWLog(QStringLiteral("loaded project map preset at path %@"), entry.filePath());
                addProjectMapPresetPlugin(preset, false);
            } else {
                ZWLog(QStringLiteral("** could not load project map preset at path: %@"), entry.filePath());
            }
        }
    }
}

bool QBTPluginController::addProjectMapPresetPlugin(const QBTProjectMapPresetPluginPtr& preset, bool save)
{
    // Duplicates are detected by pointer only, so two presets with the same name both stay.
    if (!preset || m_projectMapPresetPlugins.contains(ZWObjectPtr(preset)))
        return false;
    m_projectMapPresetPlugins.append(preset);
    // Sorted again after every insertion, so the list stays in collated name order.
    sortByName(m_projectMapPresetPlugins, [](const ZWObjectPtr& p) { return std::static_pointer_cast<QBTPlugin>(p)->pluginName(); });
    // An add without saving keeps the preset in memory only and answers true.
    if (!save)
        return true;

    const QString folder = userProjectMapPresetsPath();
    QString failure;
    if (!makeFolder(folder, &failure)) {
        ZWLog(QStringLiteral("** unable to create presets directory: %@, error: %@"), folder, failure);
        return false;
    }
    const QString path = userFilePath(folder, preset->pluginName(), QStringLiteral("Untitled Preset"), QBTProjectMapPresetPlugin::kFileExtension);
    ZWError error;
    if (path.isEmpty() || !preset->writeToURL(QUrl::fromLocalFile(path), &error)) {
        ZWLog(QStringLiteral("** couldn't write project map preset plugin to disk, name '%@'\n  path: %@\n  error: %@"),
              preset->pluginName(), path, error.description);
        return false;
    }
    ZWLog(QStringLiteral("successfully written project map preset to file: '%@' -> %@"), preset->pluginName(), path);
    return true;
}

void QBTPluginController::reloadTorvixPatternFavoritesFromKnownSources()
{
    // Only the user patterns folder is read again; favourites added without saving are lost.
    m_torvixPatternPlugins.clear();
    loadTorvixPatternsFromPath(m_folders.torvixPatternsPath);
}

void QBTPluginController::loadTorvixPatternsFromPath(const QString& folder)
{
    QFileInfoList entries = entriesOf(folder);
    std::sort(entries.begin(), entries.end(), [](const QFileInfo& a, const QFileInfo& b) { return a.fileName() < b.fileName(); });
    for (const QFileInfo& entry : std::as_const(entries)) {
        // Only regular files, after following links, whose suffix is exactly "torvix" are read.
        if (entry.suffix() != kTorvixPatternExtension || !entry.isFile())
            continue;
        ZWError error;
        if (auto favorite = ZWTorvixFilterPlugin::createWithContentsOfFile(entry.filePath(), &error))
            addTorvixPatternPlugin(favorite, false);
        else
            ZWLog(QStringLiteral("** could not load pattern favorite at path %@: %@"), entry.filePath(), error.description);
    }
}

bool QBTPluginController::addTorvixPatternPlugin(const std::shared_ptr<ZWTorvixFilterPlugin>& favorite, bool save)
{
    // Duplicates are detected by pointer; null also answers false.
    if (!favorite || m_torvixPatternPlugins.contains(favorite))
        return false;
    m_torvixPatternPlugins.append(favorite);
    sortByName(m_torvixPatternPlugins, [](const std::shared_ptr<ZWTorvixFilterPlugin>& f) { return f->displayName(); });
    if (!save)
        return true;

    const QString folder = m_folders.torvixPatternsPath;
    QString failure;
    if (!makeFolder(folder, &failure)) {
        ZWLog(QStringLiteral("couldn't create directory at: %@"), QFileInfo(folder).path());
        ZWLog(QStringLiteral("** unable to create user torvix patterns directory (app support path is %@)"), QFileInfo(folder).path());
        return false;
    }
    const QString path = userFilePath(folder, favorite->pluginName(), QStringLiteral("Untitled Pattern"), kTorvixPatternExtension);
    ZWError error;
    // The file is named after the favourite's plug-in name, while sorting uses its display name.
    if (path.isEmpty() || !favorite->writeToURL(path, &error)) {
        ZWLog(QStringLiteral("** couldn't write torvix favorite user plugin to disk, name '%@'\n  path: %@\n  error: %@"),
              favorite->pluginName(), path, error.description);
        return false;
    }
    ZWLog(QStringLiteral("successfully written pattern favorite to file: '%@' -> %@"), favorite->pluginName(), path);
    return true;
}
