/*
 * Adds the web-service hooks to the service-block export: loading data sheets, a sheet's save
 * overrides, the login screen, data actions, resume and pause code and published actions, each
 * forwarded to the web-service block with fresh plug-in objects for the exporter. Text the block
 * writes for the caller's imports or private properties goes into local strings first and is then
 * appended to the caller's buffers, so a null buffer or empty text leaves the caller's string
 * untouched. Save overrides differ: the caller's pointers go straight to the block.
 */
#include "QBTScriptedWebServiceNodeExport.h"

#include "QBTAppExporter.h"
#include "QBTScriptedWebServiceNode.h"
#include "ZWJSBridge_AppExporter.h"

namespace {

// Only appends, so text the caller's buffer already holds is kept; no buffer or no text changes
// nothing.
void append(QString* target, const QString& text)
{
    if (target && !text.isEmpty())
        *target += text;
}

// Copies the request field by field into the block's DataAction; a field not copied here never
// reaches the script.
QBTScriptedWebServiceNode::DataAction dataActionOf(const QBTDataActionRequest& request)
{
    QBTScriptedWebServiceNode::DataAction action;
    action.action = request.dataAction;
    action.options = request.options;
    action.methodName = request.methodName;
    action.instanceId = request.instanceId;
    action.postSendSuccessCode = request.postSendSuccessCode;
    action.postSendFailedCode = request.postSendFailedCode;
    action.disableUICode = request.disableUICode;
    action.enableUICode = request.enableUICode;
    action.collectDataCode = request.collectDataCode;
    action.returnToLoginCode = request.returnToLoginCode;
    action.applyValuesToUIFuncName = request.applyValuesToUIFuncName;
    return action;
}

} // namespace

QBTScriptedWebServiceNodeExport::QBTScriptedWebServiceNodeExport(QBTScriptedWebServiceNode& node)
    : QBTScriptedServiceBaseNodeExport(node), m_node(node)
{
}

// --- data sheets

QString QBTScriptedWebServiceNodeExport::writeIOSCodeForDataSheetLoadWithMethodDecl(
    const QString& methodDecl, QBTAppExporter* exporter, const QString& targetDataSheetVarName,
    const QString& userSpecifiedQuery, const QString& loadCompleteCode, QString* imports, QString*)
{
    // The last pointer argument is not used.
    if (!exporter)
        return QString();
    QBTAppExporterPluginObjects objects(*exporter, &m_node);
    // Imports are collected locally so the block always gets a buffer, even when the caller passed
    // none.
    QString lines;
    const QString code = m_node.writeIOSCodeForDataSheetLoad(methodDecl, objects, targetDataSheetVarName,
                                                             userSpecifiedQuery, loadCompleteCode, &lines);
    append(imports, lines);
    return code;
}

double QBTScriptedWebServiceNodeExport::dataSheetUpdateInterval_iOS() const
{
    return m_node.dataSheetUpdateInterval_iOS();
}

bool QBTScriptedWebServiceNodeExport::canLoadAppDataWithExporter(QBTAppExporter&)
{
    return m_node.canLoadAppData();
}

QString QBTScriptedWebServiceNodeExport::writeAndroidCodeForDataSheetLoad(const QString& methodDecl, QBTAppExporter& exporter,
                                                                          const QString& targetVarName,
                                                                          const QString& userSpecifiedQuery,
                                                                          const QString& loadCompleteCode, QString* imports)
{
    // The exporter is a reference here, so there is no null check as on the iOS side.
    QBTAppExporterPluginObjects objects(exporter, &m_node);
    QString lines;
    const QString code =
        m_node.writeAndroidCodeForDataSheetLoad(methodDecl, objects, targetVarName, userSpecifiedQuery, loadCompleteCode, &lines);
    append(imports, lines);
    return code;
}

double QBTScriptedWebServiceNodeExport::dataSheetUpdateInterval_Android() const
{
    return m_node.dataSheetUpdateInterval_Android();
}

QString QBTScriptedWebServiceNodeExport::writeIOSCodeForDataSheetSaveOverrides(QBTAppExporter* exporter, QBTDataSheetNode* sheet,
                                                                               QString* imports, QString* privateProperties,
                                                                               QString* sheetInitCode, QString* sheetFinishCode)
{
    if (!exporter)
        return QString();
    QBTAppExporterPluginObjects objects(*exporter, &m_node);
    // Unlike the other hooks, the caller's buffers reach the block as they are, null or not, with
    // no local string in between.
    return m_node.writeIOSCodeForDataSheetSaveOverrides(objects, sheet, imports, privateProperties, sheetInitCode,
                                                        sheetFinishCode);
}

QString QBTScriptedWebServiceNodeExport::writeAndroidCodeForDataSheetSaveOverrides(QBTAppExporter* exporter,
                                                                                   QBTDataSheetNode* sheet, QString* imports,
                                                                                   QString* privateVariables,
                                                                                   QString* sheetInitCode,
                                                                                   QString* sheetFinishCode)
{
    if (!exporter)
        return QString();
    QBTAppExporterPluginObjects objects(*exporter, &m_node);
    return m_node.writeAndroidCodeForDataSheetSaveOverrides(objects, sheet, imports, privateVariables, sheetInitCode,
                                                            sheetFinishCode);
}

// --- login and data actions

QString QBTScriptedWebServiceNodeExport::writeIOSCodeForPresentLoginWithMethodName(const QString& methodName,
                                                                                   QBTAppExporter* exporter,
                                                                                   const QString& completeCode,
                                                                                   QString* imports)
{
    if (!exporter)
        return QString();
    QBTAppExporterPluginObjects objects(*exporter, &m_node);
    QString lines;
    // When the caller wants no imports the block gets nullptr; lines then stays empty and append
    // adds nothing.
    const QString code = m_node.writeIOSCodeForPresentLogin(methodName, objects, completeCode, imports ? &lines : nullptr);
    append(imports, lines);
    return code;
}

QString QBTScriptedWebServiceNodeExport::writeIOSCodeForDataAction(const QBTIOSDataActionRequest& request,
                                                                   QBTAppExporter* exporter, QString* imports,
                                                                   QString* privateProperties)
{
    if (!exporter)
        return QString(QLatin1String(""));
    QBTAppExporterPluginObjects objects(*exporter, &m_node);
    QString lines, properties;
    // Imports and private properties each go through their own local buffer and are appended
    // separately.
    const QString code = m_node.writeIOSCodeForDataAction(dataActionOf(request), objects, &lines, &properties);
    append(imports, lines);
    append(privateProperties, properties);
    return code;
}

QString QBTScriptedWebServiceNodeExport::writeAndroidCodeForDataAction(const QBTDataActionRequest& request,
                                                                       QBTAppExporter* exporter, QString* imports)
{
    if (!exporter)
        return QString();
    QBTAppExporterPluginObjects objects(*exporter, &m_node);
    QString lines;
    // The block may write no code; nullopt becomes an empty string, while any imports it wrote are
    // still appended.
    const std::optional<QString> code = m_node.writeAndroidCodeForDataAction(dataActionOf(request), objects, &lines);
    append(imports, lines);
    return code.value_or(QString());
}

// --- screens and published actions

std::optional<QVariantMap> QBTScriptedWebServiceNodeExport::writeAndroidCodeForResumeAndPauseWithExporter(
    QBTAppExporter& exporter, const QString& serviceMethodsPrefix)
{
    QBTAppExporterPluginObjects objects(exporter, &m_node);
    // The block's optional map is passed on as it is; this hook has no imports buffer.
    return m_node.writeAndroidCodeForResumeAndPause(objects, serviceMethodsPrefix);
}

// Replaces the base version, which drops the imports argument, so the web-service block's imports
// reach the caller.
QString QBTScriptedWebServiceNodeExport::writeIOSActionMethodForFragmentSpecificInteractEvent(
    const QBTInteractEventDescriptor& event, QBTAppExporter* exporter, QBTClipBaseElement*, QString* imports)
{
    if (!exporter)
        return QString();
    QBTAppExporterPluginObjects objects(*exporter, &m_node);
    QString lines;
    const QString code = m_node.writeIOSCodeForPublishedInteractAction(event, objects, &lines);
    append(imports, lines);
    return code;
}
