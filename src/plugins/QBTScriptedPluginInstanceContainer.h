#pragma once

#include "QBTDocumentServices.h"
#include "QBTJSSceneObject.h"
#include "QBTScriptedPlugin.h"
#include "ZWError.h"
#include "ZWNotificationCenter.h"
#include "ZWObject.h"

#include <QSet>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

class QBTAppPatch;
class QBTDocument;
class QTimer;
class ZWJSBridgeObject;
class ZWJSContext;
class ZWJSValue;
using ZWJSValuePtr = std::shared_ptr<ZWJSValue>;

// Makes the exporter object ("<AppExporter>") an export hook hands its script, for one call. The export
// layer answers it for a running exporter; the object is cut loose (`releaseExporterObject`) when the
// call ends, on every path.
class QBTPluginExporterObjectFactory {
public:
    virtual ~QBTPluginExporterObjectFactory() = default;
    virtual std::shared_ptr<ZWJSBridgeObject> makeExporterObject(ZWObject* projectObjectBeingExported,
                                                                 ZWJSContext& context) = 0;
    virtual void releaseExporterObject(const std::shared_ptr<ZWJSBridgeObject>& object) = 0;
};

// One plug-in instance inside the project object that uses it (its owner, see
// QBTScriptedPluginInstanceOwner.h): the plug-in's scripts, the instance's persisted script data and
// the texts the plug-in describes itself with. It runs the scripts in the project graph's sandbox, where
// the instance's script object (a "<ScriptedObject>") lives in the root object under nameInJSRoot().
// Every call into the script is made between one enter and one exit (a JSCall guard), which set and
// clear the globals "Plugin" and "Gorvane", on every path.
//
// Made from a plug-in (follows plug-in updates), copied with its owner (follows them too) or read from
// an archive (keeps its script; does not follow updates). Main thread only.
class QBTScriptedPluginInstanceContainer : public ZWObject,
                                           public QBTJSSceneObject,
                                           public QBTPluginInstanceDescribing {
    ZW_OBJECT(QBTScriptedPluginInstanceContainer, ZWObject)
public:
    QBTScriptedPluginInstanceContainer();
    ~QBTScriptedPluginInstanceContainer() override;
    // Takes the plug-in's scripts and registers for plug-in updates; nothing runs yet.
    static std::shared_ptr<QBTScriptedPluginInstanceContainer> makeWithPlugin(const QBTScriptedPluginPtr& plugin);

    // --- archive and copy. Writing runs persist first.
    void encodeWithCoder(ZWCoder& coder) const override;
    bool initWithCoder(ZWCoder& coder) override;
    ZWObjectPtr copyObject() const override;

    // --- binding
    ZWObject* owner() const { return m_owner; }
    void setOwner(ZWObject* owner);
    QBTAppPatch* appPatch() const;
    void setAppPatch(QBTAppPatch* patch);
    QBTDocument* document() const { return m_document; }
    QString nameInJSRoot() const;
    void setNameInJSRoot(const QString& name) { m_nameInJSRoot = name; }

    // --- the script object in the sandbox's root object
    ZWJSValuePtr jsBridgeInAppPatchContext() override;
    QString jsSceneObjectName() const override { return QString(); }
    void recreateJSBridgeInAppPatchContext();
    ZWJSValuePtr createJSBridgeObject();
    void destroyJSBridgeInAppPatchContext();

    // --- running scripts
    void setScript(const QString& script);
    void refresh();
    ZWJSValuePtr executeScript(const QString& script);
    ZWJSValuePtr runScriptFunctionNamed(const QString& name);
    void runScriptFunctionIgnoringIfNotExists(const QString& name);
    void willEnterJS(const QString& methodName);
    void didExitJS(const QString& methodName);
    void _runPersist();

    // The enter/exit bracket as a guard: exits when it goes, on every path.
    class JSCall {
    public:
        JSCall(QBTScriptedPluginInstanceContainer& container, QString methodName);
        ~JSCall();
        JSCall(const JSCall&) = delete;
        JSCall& operator=(const JSCall&) = delete;

    private:
        QBTScriptedPluginInstanceContainer& m_container;
        QString m_methodName;
    };

    // --- self-description and inspector
    QString displayName() const { return m_displayName; }
    QString displayDescription() const { return m_displayDescription; }
    QString defaultNameForNewInstance() const { return m_defaultNameForNewInstance; }
    QVariantMap localizedUITexts() const { return m_localizedUITexts; }
    QBTScriptedPluginPtr plugin() const { return m_plugin; }
    QString script() const { return m_script; }
    std::optional<QStringList> scriptDependencies() const { return m_scriptDependencies; }
    bool scriptLoaded() const { return m_scriptLoaded; }
    bool followsPluginUpdates() const { return m_pluginUpdatesToken.isActive(); }
    // Whether a backend plug-in's instance waits for the account's credentials (a one-second timer that
    // holds the instance weakly and stops when it unbinds or goes).
    bool waitsForCredentials() const { return m_credentialsTimer != nullptr; }
    QVariantMap scriptData() const { return m_scriptData; }
    // Stores the value made plain (maps, lists, texts, numbers); anything but a map is logged and leaves
    // the data as it was.
    void setScriptData(const QVariant& data);
    QVariantMap gorvaneConfDict() const { return m_gorvaneConfDict; }
    QVariantList inspectorUIDefinitionPlist();
    std::optional<QVariantList> inspectorUIDefinitionPlistForContext(const QVariant& context);

    // --- data linkage
    bool canTakeValuesFromDataSheet();
    bool takeContentsFromDataLinkageValue(const QVariant& value, const QString& typeId);

    // --- export hooks: each hands the script a new exporter object from `exporter` for the call.
    std::optional<QString> writeIOSTakeValuesFromDataSheetCode(QBTPluginExporterObjectFactory& exporter,
                                                               const QString& clipVarName, const QString& valueVarName,
                                                               const QString& typeVarName, const QString& columnName);
    std::optional<QString> writeAndroidTakeValuesFromDataSheetCode(QBTPluginExporterObjectFactory& exporter,
                                                                   const QString& clipVarName,
                                                                   const QString& valueVarName,
                                                                   const QString& typeVarName,
                                                                   const QString& columnName);
    std::optional<QVariantList> getIOSModuleImports(QBTPluginExporterObjectFactory& exporter);
    std::optional<QString> writeAndroidProjectGradleTemplate(QBTPluginExporterObjectFactory& exporter);
    std::optional<QString> writeAndroidAppModuleGradleTemplate(QBTPluginExporterObjectFactory& exporter);
    std::optional<QString> writeAndroidManifestCustomApplicationElements(QBTPluginExporterObjectFactory& exporter);
    std::optional<QVariantList> getAndroidGradleProperties(QBTPluginExporterObjectFactory& exporter);
    std::optional<QVariantList> getAndroidGradleModuleDependencies(QBTPluginExporterObjectFactory& exporter);
    std::optional<QVariantList> getAndroidGradleProjectDependencies(QBTPluginExporterObjectFactory& exporter);
    std::optional<QVariantList> getAndroidGradleProjectRepositories(QBTPluginExporterObjectFactory& exporter);
    std::optional<QVariantList> getAndroidManifestPermissions(QBTPluginExporterObjectFactory& exporter);
    std::optional<QVariantList> getAndroidManifestFeatures(QBTPluginExporterObjectFactory& exporter);

    // Calls the script object's function `function` with `arguments`, the new exporter object inserted at
    // `exporterIndex`, inside the bracket; the project object being exported is the owner (the instance
    // when it has none). None when the function is absent (`failed` false) or the call failed (`failed`
    // true: logged, reported to the graph and, with `alertsOnError`, shown through the prompter).
    ZWJSValuePtr callExportFunction(const QString& function, QBTPluginExporterObjectFactory& exporter,
                                    const QVariantList& arguments, qsizetype exporterIndex, bool alertsOnError,
                                    bool* failed);
    // The value as plain data through "JSON.stringify(this)", or none (logged with `operation`).
    std::optional<QVariant> convertThroughJSON(const ZWJSValuePtr& value, const QString& operation, QString* json);
    // Whether the script object has a function of that name.
    bool hasScriptFunction(const QString& name);

    // Values read at refresh.
    QVariantMap androidManifestCustomActivities() const { return m_androidManifestCustomActivities; }
    QSet<QString> androidLibraryDependencies() const { return textSet(m_libDependenciesAndroid); }
    QSet<QString> iOSLibraryDependencies() const { return textSet(m_libDependenciesIOS); }
    QVariantList iOSEmbeddedBinaries() const { return m_iOSEmbeddedBinaries; }

    // --- missing-plug-in report of the package reader
    QString savedPluginScript() const override { return m_script; }
    QString pluginDescription() const override;
    QString description() const override;

    // The owner's name in messages: its name when it answers one, else its description.
    QString ownerName() const;

    // The key the legacy archives name their plug-in with, inside the script.
    static QString legacyPackageIdAssignment() { return QStringLiteral("this.__pluginPackageId"); }

private:
    void takeScriptsOf(const QBTScriptedPluginPtr& plugin);
    void registerForPluginUpdates();
    void pluginsWereUpdated(const ZWNotification& notification);
    void tellOwnerToRefresh();
    QBTDocument* documentOfBoundPatch() const;
    ZWJSValuePtr functionNamed(const QString& name);
    ZWJSValuePtr buildUnpersistObject(const QVariantMap& data, QList<ZWJSValuePtr>& made);
    std::optional<QVariant> describePlugin(const QString& key);
    void readAndroidCustomActivities();
    void readDependencyValues();
    void runCredentialsWait();
    void stopCredentialsTimer();
    static QSet<QString> textSet(const QVariantList& list);

    ZWJSValuePtr callExportHook(const QString& function, QBTPluginExporterObjectFactory& exporter,
                                const QVariantList& arguments, bool alertsOnError, bool* failed);
    std::optional<QString> textExportHook(const QString& function, QBTPluginExporterObjectFactory& exporter,
                                          const QVariantList& arguments);
    std::optional<QVariantList> listExportHook(const QString& function, QBTPluginExporterObjectFactory& exporter);
    void reportScriptError(const QString& operation, const ZWError& error, bool alerts);

    ZWObject* m_owner = nullptr;
    bool m_scriptLoaded = false;
    QBTDocument* m_document = nullptr;
    QVariantMap m_androidManifestCustomActivities;
    QVariantList m_libDependenciesAndroid;
    QVariantList m_libDependenciesIOS;
    QVariantList m_iOSEmbeddedBinaries;
    QVariantList m_inspectorUIDef;
    QVariantMap m_gorvaneConfDict;
    QBTAppPatch* m_appPatch = nullptr;
    std::weak_ptr<ZWObject> m_appPatchRef;
    bool m_appPatchIsShared = false;
    QString m_nameInJSRoot;
    QBTScriptedPluginPtr m_plugin;
    QString m_script;
    std::optional<QStringList> m_scriptDependencies;
    QString m_displayName = QStringLiteral("Untitled plugin");
    QString m_displayDescription;
    QString m_defaultNameForNewInstance = QStringLiteral("plugin");
    QVariantMap m_localizedUITexts;
    QVariantMap m_scriptData;

    ZWNotificationToken m_pluginUpdatesToken;
    ZWNotificationToken m_documentLoadedToken;
    ZWNotificationToken m_documentWillCloseToken;
    ZWNotificationToken m_appPatchModifiedToken;
    std::unique_ptr<QTimer> m_credentialsTimer;
};

using QBTScriptedPluginInstanceContainerPtr = std::shared_ptr<QBTScriptedPluginInstanceContainer>;
