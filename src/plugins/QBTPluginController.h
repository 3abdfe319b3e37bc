#pragma once

#include "QBTPluginKinds.h"
#include "QBTPluginRegistry.h"
#include "QBTPrivilegedCopier.h"
#include "QBTScriptedPlugin.h"
#include "VivuPatternFavorites.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

class QBTProjectMapPresetPlugin;
class QPluginLoader;
class ZWTorvixFilterPlugin;

// Posted when a plug-in is added or replaced: object the replaced plug-in (none when nothing was
// replaced), user info "replacedWithPlugin" the plug-in now registered.
inline const QString kQBTPluginsWereUpdatedNotification = QStringLiteral("QBTPluginsWereUpdatedNotification");

// Where plug-ins live: the application's built-in folder, and the plug-in roots (the user's first, then
// the machine-wide ones), each with one folder per kind and "Plugins" for binary plug-ins.
struct QBTPluginFolders {
    QString builtInPluginsPath;
    QStringList roots;
    QString userRoot; // where installations go; empty when it cannot be determined
    // The pattern favourites' folder; empty when it cannot be determined.
    QString torvixPatternsPath;
    // The application's resources, where the icon templates are read from (the four built-in SVG files
    // and the folder "Icon templates"); empty: no icon templates.
    QString resourcesPath;

    // "PlugIns" in the application's resources; ZWPlatformFolders::applicationSupportPath() and
    // systemApplicationSupportPaths(), each + "Gorvane Zavira"; the favourites in
    // applicationSupportPath() + "Torvix/Torvix Patterns"; the application's resources.
    static QBTPluginFolders standard();
};

// One entry of the default plug-ins the application carries as zip archives in its resources.
struct QBTDefaultPluginEntry {
    QString bundleFileName; // "<Name>.plugin"
    QString kindFolder;     // "Element Plugins", …
    int version = 0;
};

// The one registry of loaded plug-ins: one ordered list per kind, lookups by package identifier (at
// most one loaded plug-in per identifier) and by name, reloads and replacements, a project's own
// plug-ins, and installation into the user's root.
//
// It also keeps the single-file kinds: project-map presets ("<name>.preset" in "Project Map Presets" of
// every root, saved into the user's root) and pattern favourites ("<name>.torvix" in the favourites'
// folder), both sorted by name, and answers the pattern lookup of pasted shapes (VivuPatternFavorites).
// Saved files are named after the user's name made one safe file name, inside their folder.
class QBTPluginController : public QBTPluginRegistry, public VivuPatternFavorites {
public:
    // Where the default plug-ins' archives are read from, and how privileged copies are made.
    struct Services {
        QString defaultPluginArchivesPath; // "<resources>/plugins" unless set
        std::shared_ptr<QBTPrivilegedCopier> privilegedCopier; // QBTUnavailablePrivilegedCopier unless set
    };

    // Makes the registry and runs the start-up load over `folders`.
    explicit QBTPluginController(QBTPluginFolders folders = QBTPluginFolders::standard(), Services services = {});
    ~QBTPluginController() override;
    QBTPluginController(const QBTPluginController&) = delete;
    QBTPluginController& operator=(const QBTPluginController&) = delete;

    // The application's registry, made (over the standard folders) and installed on first use: as
    // QBTPluginRegistry::shared(), the document's project plug-in loader and the folders scripts may read.
    static QBTPluginController* sharedController();
    // The shared controller when one was made, else none (makes nothing).
    static QBTPluginController* existingSharedController();
    // Installs this registry as above (the destructor uninstalls it).
    void installAsShared();

    const QBTPluginFolders& folders() const { return m_folders; }
    QStringList appSupportPaths() const { return m_folders.roots; }
    QString defaultAppSupportDir() const { return m_folders.userRoot; }
    QString pathForUserCreatedClipPlugins() const;
    QString pathForUserCreatedShapePainterPlugins() const;
    QString pathForUserCreatedWebServicePlugins() const;

    // The live lists.
    const QList<ZWPluginPtr>& gestureInputPlugins() const { return m_gestureInputPlugins; }
    const QList<QBTScriptedPluginPtr>& pluginsOfKind(QBTPluginKind kind) const { return m_scripted[int(kind)]; }
    const QList<QBTScriptedPluginPtr>& clipPlugins() const { return pluginsOfKind(QBTPluginKind::Element); }
    const QList<QBTScriptedPluginPtr>& serviceNodePlugins() const { return pluginsOfKind(QBTPluginKind::Service); }
    const QList<QBTScriptedPluginPtr>& webServiceNodePlugins() const { return pluginsOfKind(QBTPluginKind::WebService); }
    const QList<ZWObjectPtr>& projectMapPresetPlugins() const { return m_projectMapPresetPlugins; }
    QList<ZWObjectPtr> iconTemplatePlugins() const override { return m_iconTemplatePlugins; }
    // VivuPatternFavorites: the pattern favourites, sorted by name.
    QList<std::shared_ptr<ZWTorvixFilterPlugin>> torvixPatternPlugins() const override { return m_torvixPatternPlugins; }

    // QBTPluginRegistry
    ZWObjectPtr pluginWithPackageIdentifier(const QString& identifier) const override;
    ZWObjectPtr iconTemplatePluginNamed(const QString& name) const override;
    ZWObjectPtr animationPluginNamed(const QString& name) const override;
    QList<ZWObjectPtr> imageEffectPlugins() const override;
    QList<ZWObjectPtr> shapePainterPlugins() const override;
    QList<ZWObjectPtr> animationPlugins() const override;
    QString pluginName(const ZWObjectPtr& plugin) const override;
    QString pluginDisplayName(const ZWObjectPtr& plugin) const override;

    QBTScriptedPluginPtr pluginOfKindNamed(QBTPluginKind kind, const QString& name) const;
    QBTScriptedPluginPtr clipPluginNamed(const QString& name) const { return pluginOfKindNamed(QBTPluginKind::Element, name); }
    QBTScriptedPluginPtr serviceNodePluginNamed(const QString& name) const { return pluginOfKindNamed(QBTPluginKind::Service, name); }
    QBTScriptedPluginPtr webServiceNodePluginNamed(const QString& name) const { return pluginOfKindNamed(QBTPluginKind::WebService, name); }
    QBTScriptedPluginPtr imageEffectPluginNamed(const QString& name) const { return pluginOfKindNamed(QBTPluginKind::ImageEffect, name); }
    QBTScriptedPluginPtr shapePainterPluginNamed(const QString& name) const { return pluginOfKindNamed(QBTPluginKind::ShapePainter, name); }
    ZWObjectPtr projectMapPresetPluginNamed(const QString& name) const;

    // Removes the plug-in from the first list (binary, the six kinds, presets) that holds it; posts nothing.
    void removePlugin(const ZWObjectPtr& plugin);
    // Reads the plug-in again from its own bundle and replaces it (posting the notification); none when
    // its type matches no kind or the bundle no longer loads (the old one stays then).
    QBTScriptedPluginPtr reloadPlugin(const QBTScriptedPluginPtr& plugin);
    // The six kinds reloaded with replacing.
    void reloadPlugins();
    void reloadPluginsOfKind(QBTPluginKind kind, bool replace);
    void reloadClipPluginsByReplacing(bool replace) { reloadPluginsOfKind(QBTPluginKind::Element, replace); }
    void reloadServiceNodePluginsByReplacing(bool replace) { reloadPluginsOfKind(QBTPluginKind::Service, replace); }
    void reloadWebServiceNodePluginsByReplacing(bool replace) { reloadPluginsOfKind(QBTPluginKind::WebService, replace); }
    void reloadAnimationPluginsByReplacing(bool replace) { reloadPluginsOfKind(QBTPluginKind::Animation, replace); }
    void reloadImageEffectPluginsByReplacing(bool replace) { reloadPluginsOfKind(QBTPluginKind::ImageEffect, replace); }
    void reloadShapePainterPluginsByReplacing(bool replace) { reloadPluginsOfKind(QBTPluginKind::ShapePainter, replace); }

    // The plug-ins of one folder loaded for one host class id into the kind's list.
    void loadPluginsWithHostClassId(const QString& hostClassId, const QString& folder, QBTPluginKind kind, bool replacePrevious);
    // The binary plug-ins ("zwplugin" bundles) directly inside `folder`.
    void loadBinaryPluginsFromPath(const QString& folder);
    // A project's own plug-in folder, loaded with replacing; false with error 201 when it is not a folder.
    bool loadOverridePluginsFromProjectSpecificPath(const QString& folder, ZWError* error);

    // Package identifiers of the binary and scripted plug-ins, in list order.
    QStringList installedPluginPackageIdentifiers() const;

    // --- single-file plug-ins; start-up reloads them in its order.
    // Rebuilds the icon templates: the four built-ins first ("Left arrow", "Right arrow", "Menu lines",
    // "Done (checkmark)"), then the entries of "icons.json" in the resources' "Icon templates" in file
    // order. An entry's name is its "names" joined with ", " (beyond 32 characters, the first 29 and
    // "..."), first letter upper case, " #n" after it for each of two or more files. Files an entry lists
    // but the folder lacks, and SVG files of the folder no entry lists, are logged.
    void reloadIconTemplatePlugins();
    QString iconTemplatesPath() const;
    // An icon entry's base name as above (without the number).
    static QString iconTemplateBaseName(const QStringList& names);

    // Empties the presets and reads every root's "Project Map Presets" in root order (files whose
    // extension is exactly "preset"; one log line per file loaded or refused).
    void reloadProjectMapPresetPlugins();
    // Adds the preset (false for none or one already listed) and sorts the list by name. With `save`,
    // also writes it as "<name>.preset" ("Untitled Preset" for an empty name) into the user's "Project Map
    // Presets" (made when missing): false when that fails, the preset staying in the list.
    bool addProjectMapPresetPlugin(const std::shared_ptr<QBTProjectMapPresetPlugin>& preset, bool save);
    // The user's preset folder ("Project Map Presets" in the user's root); empty without a user root.
    QString userProjectMapPresetsPath() const;

    // Empties the favourites and reads the favourites' folder.
    void reloadTorvixPatternFavoritesFromKnownSources();
    // Adds every ".torvix" file directly inside `folder` that reads as a favourite.
    void loadTorvixPatternsFromPath(const QString& folder);
    // Adds the favourite (false for none or one already listed) and sorts the list by display name. With
    // `save`, also writes it as "<name>.torvix" ("Untitled Pattern" for an empty name) into the favourites'
    // folder (made when missing): false when that fails, the favourite staying in the list.
    bool addTorvixPatternPlugin(const std::shared_ptr<ZWTorvixFilterPlugin>& favorite, bool save) override;
    QString userTorvixPatternsPath() const { return m_folders.torvixPatternsPath; }

    // `name` as one file name to save under `folder`: "/", backslash and NUL replaced by "_", "_" put
    // before a leading ".", `fallback` for an empty name, plus "." and the extension; the path confined
    // to the folder (ZWConfinePath), empty when it cannot be.
    static QString userFilePath(const QString& folder, const QString& name, const QString& fallback, const QString& extension);

    // --- installation
    // The default plug-ins, in the order they are installed.
    static const QList<QBTDefaultPluginEntry>& defaultPlugins();
    static QString defaultPluginVersionKey(const QString& bundleFileName);
    // Installs every default plug-in that is missing or older than its entry.
    void installDefaultPlugins();
    // Unpacks the bundle `bundleName` (else the archive's name without ".zip"; ".plugin" added when
    // missing) from `archive` into `destinationFolder`, replacing what has its name.
    bool unzipPlugin(const QString& archive, const QString& bundleName, const QString& destinationFolder);
    // Copies the plug-ins (opened at their source) into the user's root, each into its kind's folder, and
    // registers them (posting nothing); the new plug-ins, or none with error 70. Errors 71 and 73 leave
    // the others installed; 72 and 2918 skip a kind.
    std::optional<QList<QBTScriptedPluginPtr>> installPluginsIntoAppSupportDir(const QList<QBTScriptedPluginPtr>& plugins,
                                                                                ZWError* error);
    // Copies `sources` into `folder` with administrator rights (error domain
    // "NSFileManagerAdditionsAuthorizationErrorDomain", codes 2918 and 2920).
    bool copyPathsWithAuthentication(const QStringList& sources, const QString& folder, const QString& plainCopyFailure,
                                     ZWError* error);

private:
    void startUp();
    QList<QBTScriptedPluginPtr>& listOfKind(QBTPluginKind kind) { return m_scripted[int(kind)]; }
    std::optional<QList<QBTScriptedPluginPtr>> installPlugins(const QList<QBTScriptedPluginPtr>& plugins, QBTPluginKind kind,
                                                              ZWError* error);

    QBTPluginFolders m_folders;
    Services m_services;
    QList<ZWPluginPtr> m_gestureInputPlugins;
    QList<QBTScriptedPluginPtr> m_scripted[6];
    QList<ZWObjectPtr> m_projectMapPresetPlugins;
    QList<ZWObjectPtr> m_iconTemplatePlugins;
    QList<std::shared_ptr<ZWTorvixFilterPlugin>> m_torvixPatternPlugins;
    QList<std::shared_ptr<QPluginLoader>> m_moduleLoaders;
    bool m_installedAsShared = false;
};

// Errors of "QBTPluginDomain".
inline const QString kQBTPluginErrorDomain = QStringLiteral("QBTPluginDomain");
inline const QString kQBTAuthorizationErrorDomain = QStringLiteral("NSFileManagerAdditionsAuthorizationErrorDomain");
enum : int {
    kQBTPluginNoDestinationError = 70,
    kQBTPluginUnknownTypeError = 71,
    kQBTPluginCopyFailedError = 72,
    kQBTPluginNotRecognizedError = 73,
    kQBTPresetUnreadableError = 74,
    kQBTPresetWriteError = 75,
    kQBTPluginFolderError = 201,
    kQBTPluginPermissionError = 2918,
    kQBTAuthorizationNotAFolderError = 2920,
    // The rights cannot be had on this system (QBTPrivilegedCopier::Rights::Failed); the description says why.
    kQBTAuthorizationUnavailableError = 2921,
};
