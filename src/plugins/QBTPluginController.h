#pragma once

#include "QBTPluginKinds.h"
#include "QBTPluginRegistry.h"
#include "QBTPrivilegedCopier.h"
#include "QBTScriptedPlugin.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

class QPluginLoader;

// Posted when a plug-in is added or replaced: object the replaced plug-in (none when nothing was
// replaced), user info "replacedWithPlugin" the plug-in now registered.
inline const QString kQBTPluginsWereUpdatedNotification = QStringLiteral("QBTPluginsWereUpdatedNotification");

// Where plug-ins live: the application's built-in folder, and the plug-in roots (the user's first, then
// the machine-wide ones), each with one folder per kind and "Plugins" for binary plug-ins.
struct QBTPluginFolders {
    QString builtInPluginsPath;
    QStringList roots;
    QString userRoot; // where installations go; empty when it cannot be determined

    // "PlugIns" in the application's resources; ZWPlatformFolders::applicationSupportPath() and
    // systemApplicationSupportPaths(), each + "Gorvane Zavira".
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
class QBTPluginController : public QBTPluginRegistry {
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
    const QList<ZWObjectPtr>& torvixPatternPlugins() const { return m_torvixPatternPlugins; }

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

    // Where the pattern favourites, icon templates and project-map presets come from (single-file
    // plug-ins); start-up calls them in its order. This registry loads none of them yet.
    virtual void reloadTorvixPatternFavoritesFromKnownSources() {}
    virtual void reloadIconTemplatePlugins() {}
    virtual void reloadProjectMapPresetPlugins() {}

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
    QList<ZWObjectPtr> m_torvixPatternPlugins;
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
    kQBTPluginFolderError = 201,
    kQBTPluginPermissionError = 2918,
    kQBTAuthorizationNotAFolderError = 2920,
    // The rights cannot be had on this system (QBTPrivilegedCopier::Rights::Failed); the description says why.
    kQBTAuthorizationUnavailableError = 2921,
};
