#pragma once

#include "QBTDataSheetWebService.h"
#include "QBTPluginScriptServices.h"
#include "QBTScriptedServiceBaseNode.h"
#include "QBTSendDataReceiver.h"
#include "ZWNotificationToken.h"

#include <QHash>
#include <chrono>
#include <vector>

class ZWJSBridge_ScriptedWebService;

// The "Web Service" block of the project map: a service block whose plug-in connects the designed app
// to a web service. Besides everything a service block does, its plug-in may read a data sheet's rows
// at design time ("readDataSheetFromServiceAsync"), log users in ("writeIOSCodeForLogin"), send form
// data ("writeIOSCodeForSend"), and declare app data keys ("appDataKeysInExportedProject") and the
// service paths the sheet editor offers ("sheetEditorServicePathValues").
//
// A design-time load runs the plug-in's reader with an "HttpClient", the sheet options and a callback
// that reaches a "<ScriptedWebServiceProxy>"; the block holds the proxy until it has handed its result
// to the delegate on the main thread. Every load ends exactly once: with the script's answer, with the
// error the reader threw before answering, or with a time-out error ("JSErrorDomain" 2).
class QBTScriptedWebServiceNode : public QBTScriptedServiceBaseNode,
                                  public QBTDataSheetWebService,
                                  public QBTScriptedWebServiceNodeServices,
                                  public QBTSendDataReceiver {
    ZW_OBJECT(QBTScriptedWebServiceNode, QBTScriptedServiceBaseNode)
public:
    explicit QBTScriptedWebServiceNode(const QString& name = QString());
    ~QBTScriptedWebServiceNode() override;

    static std::shared_ptr<QBTScriptedWebServiceNode> makeWithPlugin(const QString& name, const QBTScriptedPluginPtr& plugin)
    {
        return QBTScriptedServiceBaseNode::makeWithPlugin<QBTScriptedWebServiceNode>(name, plugin);
    }

    // "com.tavrin.zavira.projectmap.webservice"
    static QString pluginHostClassId();
    // "exchange.spx.plugin.webservice"
    static QString pluginHostClassId_openFormat();
    // "Web Service"
    static QString classDisplayName() { return QStringLiteral("Web Service"); }
    QBTScriptedPluginPtr webServicePlugin() const { return plugin(); }

    // --- capabilities: the script has the member as a function
    bool hasReadDataSheetCapability() const override;
    bool hasLoginCapability() const;
    bool hasSendFormCapability() const;

    // --- declared values (re-read by the refresh)
    void refreshUIAndInteractActions() override;
    // Both answer false only when the script's serialisation failed; the stored value then stays.
    bool parseAppDataKeysInJS();
    bool parseDataSheetServicePathValuesInJS();
    QVariantMap appDataKeysExportedInProject() const { return m_appDataKeysExportedInProject; }
    QVariantList dataSheetServicePathValues() const { return m_dataSheetServicePathValues; }

    // The screens a plug-in UI context instance links to ("getLinkedScreenNamesForUIContextInstance",
    // called with the identifier or ""); none without the function or for an answer that is no array.
    std::optional<QVariantList> linkedScreenNamesForInstanceId(const QString& instanceId);

    // --- sheet options
    // "query", "path", "servicePath", "requestedKeyPath", "preferredImageWidth", "dataSheetName",
    // "runtimeLocalPersistenceEnabled" for one sheet, with the data slotTexts' values put into the path and
    // query.
    QVariantMap sheetOptionsForDataSheet(const QBTDataSheetNode& sheet);
    QVariant _createSheetOptionsForDataSheet(QBTDataSheetNode* sheet) override;
    QString webServicePluginPackageIdentifier() const override;
    // Each data slot of the graph with a value: its name → the value's text.
    QHash<QString, QString> slotValues() const;
    // Replaces each "$slot(name)" (the name may be quoted) by the slot's value, or nothing without one.
    // The text between slotTexts stays as written; a template of blanks only gives "".
    static QString expandSlotTemplateString(const QString& templateText, const QHash<QString, QString>& slotTexts);

    // --- design-time loading
    // Starts reading the sheet's rows; false (logged) when the reader could not be called. The result
    // reaches the delegate later on the main thread. Main thread.
    bool readDataSheet(QBTDataSheetNode& sheet, std::shared_ptr<QBTDataSheetLoadDelegate> delegate);
    void readDataSheetAsync(QBTDataSheetNode& sheet, std::shared_ptr<QBTDataSheetLoadDelegate> delegate) override
    {
        readDataSheet(sheet, std::move(delegate));
    }
    // The proxies of the loads still running.
    QList<std::weak_ptr<ZWJSBridge_ScriptedWebService>> runningLoads() const;
    // How long a load may wait for the plug-in's answer (120 s; tests shorten it).
    static std::chrono::milliseconds loadTimeout();
    static void setLoadTimeout(std::chrono::milliseconds timeout);
    static constexpr std::chrono::milliseconds kDefaultLoadTimeout{120000};

    // --- send-data target: every element may send to a web service
    bool canSendDataInActionFrom(const ZWObject*) const override { return true; }
    QString reasonForInabilityToSendDataInActionFrom(const ZWObject*) const override { return QString(); }

protected:
    QString scriptRootNamePrefix() const override { return QStringLiteral("webService_"); }
    QString scriptRootNameFallback() const override { return QStringLiteral("webServicePluginInstance"); }

private:
    bool hasScriptFunction(const QString& name) const;
    // Serialises the member through the script and takes the result if it parses to the kind wanted.
    bool parseDeclaredValue(const QString& member, bool wantsArray, QVariant& stored);
    void serviceProxyFinished(ZWJSBridge_ScriptedWebService* proxy);

    struct RunningLoad {
        std::shared_ptr<ZWJSBridge_ScriptedWebService> proxy;
        ZWNotificationToken finished;
    };
    std::vector<RunningLoad> m_runningLoads;
    QVariantMap m_appDataKeysExportedInProject;
    QVariantList m_dataSheetServicePathValues;
};

using QBTScriptedWebServiceNodePtr = std::shared_ptr<QBTScriptedWebServiceNode>;
