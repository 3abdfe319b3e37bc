#pragma once

#include "QBTDataSheetWebService.h"
#include "QBTLoginWebService.h"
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
                                  public QBTLoginWebService,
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
    bool hasLoginCapability() const override;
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
    bool startReadingDataSheet(QBTDataSheetNode& sheet, std::shared_ptr<QBTDataSheetLoadDelegate> delegate) override
    {
        return readDataSheet(sheet, std::move(delegate));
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

    // --- generated code
    // Each writer calls its plug-in function with a fresh "<AppExporter>" from `exporter`; an absent
    // function gives no code. Import lines ("#import %@\n" for "getIOSImports", "import %@;\n" for
    // "getAndroidImports") replace the text at `imports` when the imports function answers an array.

    // Seconds between two reloads of a sheet in the running app ("dataSheetUpdateInterval_iOS",
    // "dataSheetUpdateInterval_Android"); 0 when the script declares no number.
    double dataSheetUpdateInterval_iOS() const;
    double dataSheetUpdateInterval_Android() const;
    // The load method declared as `methodDecl` ("writeIOSCodeForDataSheetLoad" / "...Android..." with the
    // declaration, the exporter, the target variable, the load-complete code and, only when given, the
    // query); a null text when the function is missing or failed.
    QString writeIOSCodeForDataSheetLoad(const QString& methodDecl, QBTPluginExporterObjectFactory& exporter,
                                         const QString& targetDataSheetVarName, const QString& userSpecifiedQuery,
                                         const QString& loadCompleteCode, QString* imports);
    QString writeAndroidCodeForDataSheetLoad(const QString& methodDecl, QBTPluginExporterObjectFactory& exporter,
                                             const QString& targetDataSheetVarName, const QString& userSpecifiedQuery,
                                             const QString& loadCompleteCode, QString* imports);
    // Whether the script has "writeAndroidCodeForDataSheetLoad" as a function (logged either way).
    bool canLoadAppData() const;
    // The saving code of a sheet's class (or, without a sheet, of the shared base class): each pointer
    // given receives its function's text and keeps its value when the function is missing or failed; the
    // save function gets the sheet's unexpanded service path. Answers the save function's text.
    QString writeIOSCodeForDataSheetSaveOverrides(QBTPluginExporterObjectFactory& exporter, QBTDataSheetNode* sheet,
                                                  QString* imports, QString* privateProperties, QString* sheetInitCode,
                                                  QString* sheetFinishCode);
    QString writeAndroidCodeForDataSheetSaveOverrides(QBTPluginExporterObjectFactory& exporter, QBTDataSheetNode* sheet,
                                                      QString* imports, QString* privateVariables,
                                                      QString* sheetInitCode, QString* sheetFinishCode);
    // The app's login method ("writeIOSCodeForPresentLogin"); a null text when there is none.
    QString writeIOSCodeForPresentLogin(const QString& methodName, QBTPluginExporterObjectFactory& exporter,
                                        const QString& completeCode, QString* imports);
    // One data action (QBTDataActionType) and the code fragments its method runs.
    struct DataAction {
        qint64 action = QBTDataActionSend;
        QVariantMap options; // "servicePath"
        QString methodName;
        QString instanceId;
        QString postSendSuccessCode;
        QString postSendFailedCode;
        QString disableUICode;
        QString enableUICode;
        QString collectDataCode;
        QString returnToLoginCode;
        QString applyValuesToUIFuncName;
    };
    // The method of a data action: on iOS "" when the action is unknown or the plug-in wrote nothing, on
    // Android none. iOS login and send also take the private properties of their function.
    QString writeIOSCodeForDataAction(const DataAction& action, QBTPluginExporterObjectFactory& exporter,
                                      QString* imports, QString* privateProperties);
    std::optional<QString> writeAndroidCodeForDataAction(const DataAction& action, QBTPluginExporterObjectFactory& exporter,
                                                         QString* imports);
    // {"onResume", "onPause", "vars"} for every screen class ("writeAndroidCodeForResumeAndPause");
    // none when the function is missing or answers no dictionary.
    std::optional<QVariantMap> writeAndroidCodeForResumeAndPause(QBTPluginExporterObjectFactory& exporter,
                                                                 const QString& serviceMethodsPrefix);
    // A published action's code, after the imports call.
    QString writeIOSCodeForPublishedInteractAction(const QBTInteractEventDescriptor& event,
                                                   QBTPluginExporterObjectFactory& exporter, QString* imports);
    using QBTScriptedServiceBaseNode::writeIOSCodeForPublishedInteractAction;

protected:
    QString scriptRootNamePrefix() const override { return QStringLiteral("webService_"); }
    QString scriptRootNameFallback() const override { return QStringLiteral("webServicePluginInstance"); }

private:
    bool hasScriptFunction(const QString& name) const;
    // Serialises the member through the script and takes the result if it parses to the kind wanted.
    bool parseDeclaredValue(const QString& member, bool wantsArray, QVariant& stored);
    void serviceProxyFinished(ZWJSBridge_ScriptedWebService* proxy);
    // The imports call: the lines of an array answer replace the text at `imports` (when given).
    void callImports(const QString& function, QBTPluginExporterObjectFactory& exporter, const QVariantList& arguments,
                     QString* imports, const QString& lineFormat);
    // A writer's call; a missing function logs the could-not-call line and gives no result.
    HookResult callWriter(const QString& function, QBTPluginExporterObjectFactory& exporter, QVariantList arguments,
                          int exporterIndex, bool withFunctionPointer = true);
    QString writeCodeForDataSheetLoad(const QString& function, const QString& importsFunction, const QString& methodDecl,
                                      QBTPluginExporterObjectFactory& exporter, const QString& targetDataSheetVarName,
                                      const QString& userSpecifiedQuery, const QString& loadCompleteCode,
                                      QString* imports);
    QString writeCodeForDataSheetSaveOverrides(const QStringList& functions, QBTPluginExporterObjectFactory& exporter,
                                               QBTDataSheetNode* sheet, QString* imports, QString* classDeclarations,
                                               QString* sheetInitCode, QString* sheetFinishCode);
    double numberProperty(const QString& key) const;

    struct RunningLoad {
        std::shared_ptr<ZWJSBridge_ScriptedWebService> proxy;
        ZWNotificationToken finished;
    };
    std::vector<RunningLoad> m_runningLoads;
    QVariantMap m_appDataKeysExportedInProject;
    QVariantList m_dataSheetServicePathValues;
};

using QBTScriptedWebServiceNodePtr = std::shared_ptr<QBTScriptedWebServiceNode>;
