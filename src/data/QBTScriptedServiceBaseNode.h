#pragma once

#include "QBTDocumentServices.h"
#include "QBTProjectNode.h"
#include "QBTProjectNodeDescribing.h"
#include "QBTProjectNodeVisibility.h"
#include "QBTPluginInstanceHolder.h"
#include "QBTScriptedPlugin.h"
#include "QBTScriptedPluginInstanceOwner.h"

#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <optional>

class QBTInteractEventDescriptor;
class QBTPluginExporterObjectFactory;
class QBTScriptedPluginInstanceContainer;
class ZWCairoBitmap;
class ZWJSValue;

// A project-map block that stands for one installed service plug-in: a script that adds app-wide code
// to the exported apps and may publish actions that elements trigger in their interactions. The block
// owns exactly one plug-in instance, whose script object lives in the project graph's sandbox under the
// block's root name (scriptRootName()). The block's script first runs when it joins a project graph.
//
// Everything the exporters ask of the plug-in goes through callScriptHook(), one protocol for every
// hook: an absent member gives no result, a member that is not a function gives no result (and a
// "could not call" line for the hooks that ask for it), the call is bracketed by the instance's enter
// and exit, a script error is logged to the project graph (and, for class writing and published-action
// code, shown through the prompter, so a batch export records it and goes on).
//
// The export hooks below take the factory of the "<AppExporter>" object handed to the script; the
// export layer's writer of this class (QBTScriptedServiceBaseNodeExport) answers the exporters'
// interfaces through them. Subclasses (the web-service block) reuse the protocol and override the root
// name's prefix and the refresh.
class QBTScriptedServiceBaseNode : public QBTProjectNode,
                                   public QBTScriptedPluginInstanceOwner,
                                   public QBTScriptedPluginInstanceOwnerNaming,
                                   public QBTScriptedPluginInstanceOwnerRefreshing,
                                   public QBTPluginInstanceDescribing,
                                   public QBTProjectNodeDescribing,
                                   public QBTAppPatchJoining,
                                   public QBTProjectNodeVisibility {
    ZW_OBJECT(QBTScriptedServiceBaseNode, QBTProjectNode)
public:
    // Where decoding starts: a block without an instance.
    explicit QBTScriptedServiceBaseNode(const QString& name = QString());
    ~QBTScriptedServiceBaseNode() override;

    // A block of `plugin` named `name`: makes the instance and runs the set-up (owner, root name,
    // refresh, published actions). The plug-in's script runs once the block joins a project graph.
    template <class Node>
    static std::shared_ptr<Node> makeWithPlugin(const QString& name, const QBTScriptedPluginPtr& plugin)
    {
        auto node = std::make_shared<Node>(name);
        node->initWithPlugin(plugin);
        return node;
    }

    // --- the instance
    QBTScriptedPluginInstanceContainer* pluginInstance() const { return m_pluginInstance.get(); }
    QBTScriptedPluginInstanceContainer* scriptedPluginInstanceContainer() override { return m_pluginInstance.get(); }
    // The instance's plug-in; none for a block decoded without its instance.
    QBTScriptedPluginPtr plugin() const;
    // The action descriptions last read from "publishedInteractActions" (empty until read).
    const QVariantList& eventInteractions() const { return m_eventInteractions; }

    // --- answered by the instance (empty without one)
    QString displayName() const override;
    QString displayDescription() const override;
    QString defaultNameForNewInstance() const;
    QVariantMap localizedUITexts() const;
    // --- read from the script object without a call (false without a script object)
    bool allowsMultipleInstances() const;
    // Also keeps the block off the project map and out of the lists of send-data targets.
    bool hiddenFromUser() const override;

    // The global name of the instance's script object: the plug-in's name cut before "(", cleaned, after
    // the class's prefix ("service_"), then "0x" and a hexadecimal serial number given to each instance
    // in the order the process makes them (unique in the run, alike from one run to the next). A name
    // that cleans to nothing gives the fallback ("servicePluginInstance") with a log line.
    QString scriptRootName() const { return m_scriptRootName; }

    // --- life
    void setOwner(TBNMutablePatch* owner) override;
    void didJoinAppPatch() override;
    // Re-reads the published action descriptions (nothing while the instance has no project graph).
    void refreshUIAndInteractActions() override;
    // The base node's actions, then one per cached description with a non-empty "id".
    QList<std::shared_ptr<QBTCustomInteractEventAction>> publishedCustomInteractEventActions() const override;
    // The icon the script draws into a 128 × 128 canvas named "iconCanvas"; none without "renderIcon",
    // a script object or on a script error.
    std::shared_ptr<ZWCairoBitmap> renderIconUsingJS();

    // --- archive and copy
    void encodeWithCoder(ZWCoder& coder) const override;
    bool initWithCoder(ZWCoder& coder) override;
    ZWObjectPtr copyObject() const override;

    // --- the missing-plug-in report and messages
    QString name() const override { return TBNNode::name(); }
    QString savedPluginScript() const override;
    QString pluginDescription() const override;

    // --- the hook-call protocol
    struct HookCall {
        QString function;
        QVariantList arguments;
        // Where the "<AppExporter>" object goes among the arguments; -1: none is made.
        int exporterArgumentIndex = -1;
        QBTPluginExporterObjectFactory* exporter = nullptr;
        // A member that is not a function is logged ("could not call").
        bool reportsNotCallable = false;
        // A script error is logged with "** %s: %@" and shown through the prompter too.
        bool alertsOnError = false;
        // A script error is not reported at all (the import hooks).
        bool silentOnError = false;
    };
    struct HookResult {
        std::shared_ptr<ZWJSValue> value; // none: absent, not callable or failed
        bool failed = false;              // the script threw
    };
    HookResult callScriptHook(const HookCall& call);
    // The result made plain: a map, or none (logged) for anything else.
    std::optional<QVariantMap> dictionaryResult(const HookResult& result, const QString& function) const;
    // The result made plain: a list, or none with "expected array (received: …)".
    std::optional<QVariantList> arrayResult(const HookResult& result, const QString& function) const;

    // --- export hooks (nothing: the script answers nothing usable)
    std::optional<QVariantMap> getIOSInfoPlistProperties();
    std::optional<QVariantMap> getIOSEntitlementsProperties();
    std::optional<QVariantMap> getIOSCapabilities();
    // "#import <target>\n" per element; a null text when the script answers no array.
    QString getIOSAppDelegateImports();
    std::optional<QStringList> getIOSAppDelegateProtocols();
    void writeIOSClasses(QBTPluginExporterObjectFactory& exporter);
    std::optional<QStringList> getIOSCustomAppDelegateMethodDeclarations();
    QString writeIOSCodeForAppDelegateMethod(const QString& method, QBTPluginExporterObjectFactory& exporter);
    QString writeIOSCustomAppDelegateInterfaceCode(QBTPluginExporterObjectFactory& exporter);
    QString writeIOSCustomAppDelegateImplementationCode(QBTPluginExporterObjectFactory& exporter);
    QString writeIOSCodeForPublishedInteractAction(const QBTInteractEventDescriptor& event,
                                                   QBTPluginExporterObjectFactory& exporter);
    // "import <name>;\n" per element; a null text when the script answers no array.
    QString getAndroidApplicationImports(QBTPluginExporterObjectFactory& exporter);
    std::optional<QStringList> getAndroidApplicationInterfaces();
    // The script's own classes only; the writer registers the Gradle and manifest declarations after it.
    void writeAndroidClasses(QBTPluginExporterObjectFactory& exporter);
    QString writeAndroidCodeForApplicationMethod(const QString& method, QBTPluginExporterObjectFactory& exporter);
    QString writeAndroidCodeForPublishedInteractAction(const QBTInteractEventDescriptor& event,
                                                       QBTPluginExporterObjectFactory& exporter);
    QString writeAndroidCustomApplicationVariables(QBTPluginExporterObjectFactory& exporter);
    QString writeAndroidCustomApplicationMethods(QBTPluginExporterObjectFactory& exporter);

protected:
    // The root name's prefix and fallback; the web-service block has its own.
    virtual QString scriptRootNamePrefix() const { return QStringLiteral("service_"); }
    virtual QString scriptRootNameFallback() const { return QStringLiteral("servicePluginInstance"); }
    void initWithPlugin(const QBTScriptedPluginPtr& plugin);
    // The instance's script object in the project graph's sandbox; none outside a graph.
    std::shared_ptr<ZWJSValue> scriptObject() const;
    // A writer's result as text: none for undefined, null or no result.
    static QString codeResult(const HookResult& result);

private:
    // The four set-up steps: owner, root name, refresh, published actions.
    void setUpInstance(const std::shared_ptr<QBTScriptedPluginInstanceContainer>& instance);
    QString makeScriptRootName(const QBTScriptedPluginInstanceContainer& instance) const;
    bool booleanScriptProperty(const QString& key) const;
    std::optional<QStringList> textList(const HookResult& result, const QString& function) const;
    QString publishedActionCode(const QString& function, const QBTInteractEventDescriptor& event,
                                QBTPluginExporterObjectFactory& exporter, bool logsResult);

    // Named by the block itself (makeScriptRootName).
    QBTPluginInstanceHolder m_pluginInstance{*this, QString()};
    QVariantList m_eventInteractions;
    QString m_scriptRootName;
};

using QBTScriptedServiceBaseNodePtr = std::shared_ptr<QBTScriptedServiceBaseNode>;
