// The code a web-service block's plug-in writes into exported apps: data-sheet loading and saving, the
// app's login, the data actions of elements and login gates, and the code screens run when they resume
// and pause. Every writer goes through the hook-call protocol of the service block.

#include "QBTScriptedWebServiceNode.h"

#include "QBTDataSheetNode.h"
#include "QBTPluginScriptServices.h"
#include "ZWJSConversion.h"
#include "ZWJSValue.h"
#include "ZWLog.h"
#include "ZWStringFormat.h"
#include "ZWVariantKinds.h"

#include <cmath>

namespace {

// These names are both the script hooks that return import lists and the key that picks the import
// line format, because the loaders compare a hook name with kIOSImports.
const QString kIOSImports = QStringLiteral("getIOSImports");
const QString kAndroidImports = QStringLiteral("getAndroidImports");
// ZWFormat puts each import item in place of %@. An item "<Foo/Foo.h>" becomes "#import
// <Foo/Foo.h>" plus a newline on iOS, and "com.example.Foo" becomes "import com.example.Foo;" plus
// a newline on Android.
const QString kIOSImportLine = QStringLiteral("#import %@\n");
const QString kAndroidImportLine = QStringLiteral("import %@;\n");

// A text argument that is never null (a null QString would reach the script as null).
QString text(const QString& value)
{
    return value.isNull() ? QString(QLatin1String("")) : value;
}

} // namespace

// Reads a plain script property, not a function, so the plug-in can declare a constant. The result
// is 0 when the script object is missing, the key is absent, the value is not a number, or the
// value has no double.
double QBTScriptedWebServiceNode::numberProperty(const QString& key) const
{
    const ZWJSValuePtr object = scriptObject();
    const ZWJSValuePtr value = object ? object->propertyForKey(key) : nullptr;
    if (!value || !value->isNumber())
        return 0.0;
    const double seconds = value->doubleValue().value_or(0.0);
    // Not-a-number and infinities would be written as such into the generated code.
    return std::isfinite(seconds) ? seconds : 0.0;
}

// Gives 0 when the plug-in declares no such property, through numberProperty's fallbacks.
double QBTScriptedWebServiceNode::dataSheetUpdateInterval_iOS() const
{
    return numberProperty(QStringLiteral("dataSheetUpdateInterval_iOS"));
}

double QBTScriptedWebServiceNode::dataSheetUpdateInterval_Android() const
{
    return numberProperty(QStringLiteral("dataSheetUpdateInterval_Android"));
}

// Runs the hook with the exporter at argument 0 and errors silenced. It overwrites *imports only
// when the hook returns an array. Any other result, or a failure, leaves the caller's imports as
// they were. The hook still runs when imports is null, so its side effects on the exporter happen
// either way.
void QBTScriptedWebServiceNode::callImports(const QString& function, QBTPluginExporterObjectFactory& exporter,
                                            const QVariantList& arguments, QString* imports, const QString& lineFormat)
{
    HookCall call;
    call.function = function;
    call.arguments = arguments;
    call.exporter = &exporter;
    call.exporterArgumentIndex = 0;
    call.silentOnError = true;
    const HookResult result = callScriptHook(call);
    if (!imports || !result.value || !result.value->isArray())
        return;
    // The result starts as an empty, non-null string. An empty array therefore clears earlier
    // imports rather than leaving them.
    QString lines(QLatin1String(""));
    // Items are converted recursively to plain variants and then taken as text. For example,
    // ["UIKit/UIKit.h"] with the iOS format yields "#import UIKit/UIKit.h" and a newline.
    for (const QVariant& item : ZWJSConvertKeyedItemsRecursively(ZWVariant(result.value)).toList())
        lines += ZWFormat(lineFormat, item.toString());
    *imports = lines;
}

// The shared path of the code writers. It checks that the hook exists, then calls it with the
// exporter inserted at exporterIndex among the arguments. An absent or undefined member is only
// logged here, and a default HookResult is returned. withFunctionPointer changes only the shape of
// that log line.
QBTScriptedServiceBaseNode::HookResult QBTScriptedWebServiceNode::callWriter(const QString& function,
                                                                             QBTPluginExporterObjectFactory& exporter,
                                                                             QVariantList arguments, int exporterIndex,
                                                                             bool withFunctionPointer)
{
    if (!hasScriptFunction(function)) {
        // (A member that is there but no function is logged by the protocol itself.)
        const ZWJSValuePtr object = scriptObject();
        const ZWJSValuePtr member = object ? object->propertyForKey(function) : nullptr;
        if (!member || member->isUndefined()) {
            const QString objectText = object ? object->description() : QStringLiteral("(null)");
            if (withFunctionPointer)
                ZWLog(QStringLiteral("** %s, %@: could not call '%@', func %p (%@), my obj is %@"), ZW_METHOD_NAME,
                      TBNNode::name(), function, static_cast<const void*>(nullptr), QStringLiteral("undefined"), objectText);
            else
                ZWLog(QStringLiteral("** %s, %@: could not call '%@', my obj is %@"), ZW_METHOD_NAME, TBNNode::name(),
                      function, objectText);
            // Callers test result.failed before codeResult, so this default result must not be
            // mistaken for code.
            return {};
        }
    }
    HookCall call;
    call.function = function;
    call.arguments = std::move(arguments);
    call.exporter = &exporter;
    call.exporterArgumentIndex = exporterIndex;
    // reportsNotCallable lets the protocol log a member that exists but is not callable. That case
    // falls through the check above.
    call.reportsNotCallable = true;
    return callScriptHook(call);
}

// --- loading

QString QBTScriptedWebServiceNode::writeCodeForDataSheetLoad(const QString& function, const QString& importsFunction,
                                                             const QString& methodDecl,
                                                             QBTPluginExporterObjectFactory& exporter,
                                                             const QString& targetDataSheetVarName,
                                                             const QString& userSpecifiedQuery,
                                                             const QString& loadCompleteCode, QString* imports)
{
    // Imports are requested first, with no arguments. Any hook name other than kIOSImports gets
    // the Android line format.
    callImports(importsFunction, exporter, {}, imports,
                importsFunction == kIOSImports ? kIOSImportLine : kAndroidImportLine);
    // With the exporter at index 1, the script sees (methodDecl, exporter, sheet variable,
    // completion code), plus the query only when it is non-empty. For example, an empty query
    // gives four arguments and "id>0" gives five. text() keeps null strings from arriving in the
    // script as null.
    QVariantList arguments{text(methodDecl), text(targetDataSheetVarName), text(loadCompleteCode)};
    if (!userSpecifiedQuery.isEmpty())
        arguments.append(userSpecifiedQuery);
    const HookResult result = callWriter(function, exporter, arguments, 1);
    // A failed call gives a null QString, which callers can tell apart from a hook that wrote
    // empty code.
    return result.failed ? QString() : codeResult(result);
}

QString QBTScriptedWebServiceNode::writeIOSCodeForDataSheetLoad(const QString& methodDecl,
                                                                QBTPluginExporterObjectFactory& exporter,
                                                                const QString& targetDataSheetVarName,
                                                                const QString& userSpecifiedQuery,
                                                                const QString& loadCompleteCode, QString* imports)
{
    return writeCodeForDataSheetLoad(QStringLiteral("writeIOSCodeForDataSheetLoad"), kIOSImports, methodDecl, exporter,
                                     targetDataSheetVarName, userSpecifiedQuery, loadCompleteCode, imports);
}

QString QBTScriptedWebServiceNode::writeAndroidCodeForDataSheetLoad(const QString& methodDecl,
                                                                    QBTPluginExporterObjectFactory& exporter,
                                                                    const QString& targetDataSheetVarName,
                                                                    const QString& userSpecifiedQuery,
                                                                    const QString& loadCompleteCode, QString* imports)
{
    return writeCodeForDataSheetLoad(QStringLiteral("writeAndroidCodeForDataSheetLoad"), kAndroidImports, methodDecl,
                                     exporter, targetDataSheetVarName, userSpecifiedQuery, loadCompleteCode, imports);
}

// Only the Android loader is probed. A plug-in with just the iOS loader reports false.
bool QBTScriptedWebServiceNode::canLoadAppData() const
{
    const QString function = QStringLiteral("writeAndroidCodeForDataSheetLoad");
    const bool found = hasScriptFunction(function);
    ZWLog(found ? QStringLiteral("%s: found function '%@' for %@") : QStringLiteral("%s: no function '%@' for %@"),
          ZW_METHOD_NAME, function, TBNNode::name());
    return found;
}

// --- saving

QString QBTScriptedWebServiceNode::writeCodeForDataSheetSaveOverrides(const QStringList& functions,
                                                                      QBTPluginExporterObjectFactory& exporter,
                                                                      QBTDataSheetNode* sheet, QString* imports,
                                                                      QString* classDeclarations, QString* sheetInitCode,
                                                                      QString* sheetFinishCode)
{
    // functions: imports, declarations, init, finish, save
    const QVariantMap options = sheet ? sheetOptionsForDataSheet(*sheet) : QVariantMap();
    // The platform is inferred from the first name. The list must hold five names in the order
    // imports, declarations, init, finish, save, because at() is used on each position.
    const bool ios = functions.first() == kIOSImports;
    if (imports)
        callImports(functions.at(0), exporter, {options}, imports, ios ? kIOSImportLine : kAndroidImportLine);
    // Each optional part runs only when the caller asked for it (non-null target) and the script
    // defines it. On failure or a missing value, the target keeps whatever the caller put there.
    // The exporter goes at argument 0, before the options.
    const auto fill = [&](const QString& function, QString* target) {
        if (!target || !hasScriptFunction(function))
            return;
        HookCall call;
        call.function = function;
        call.arguments = {options};
        call.exporter = &exporter;
        call.exporterArgumentIndex = 0;
        const HookResult result = callScriptHook(call);
        if (!result.failed && result.value)
            *target = codeResult(result);
    };
    fill(functions.at(1), classDeclarations);
    fill(functions.at(2), sheetInitCode);
    fill(functions.at(3), sheetFinishCode);
    // A plug-in without a save hook yields a null QString, the same as a failed call. The parts
    // filled above stay filled.
    if (!hasScriptFunction(functions.at(4)))
        return QString();
    HookCall call;
    call.function = functions.at(4);
    // The save hook receives (exporter, service path, options). Without a sheet, the path is an
    // empty string and the options are an empty map.
    call.arguments = {sheet ? text(sheet->webServicePath()) : text(QString()), options};
    call.exporter = &exporter;
    call.exporterArgumentIndex = 0;
    const HookResult result = callScriptHook(call);
    return result.failed ? QString() : codeResult(result);
}

QString QBTScriptedWebServiceNode::writeIOSCodeForDataSheetSaveOverrides(QBTPluginExporterObjectFactory& exporter,
                                                                         QBTDataSheetNode* sheet, QString* imports,
                                                                         QString* privateProperties,
                                                                         QString* sheetInitCode, QString* sheetFinishCode)
{
    // The class-properties hook fills privateProperties, which is the declarations slot of the
    // shared writer.
    return writeCodeForDataSheetSaveOverrides(
        {kIOSImports, QStringLiteral("writeIOSDataSheetClassProperties"), QStringLiteral("writeIOSCodeForDataSheetInit"),
         QStringLiteral("writeIOSCodeForDataSheetFinish"), QStringLiteral("writeIOSCodeForDataSheetSave")},
        exporter, sheet, imports, privateProperties, sheetInitCode, sheetFinishCode);
}

QString QBTScriptedWebServiceNode::writeAndroidCodeForDataSheetSaveOverrides(QBTPluginExporterObjectFactory& exporter,
                                                                             QBTDataSheetNode* sheet, QString* imports,
                                                                             QString* privateVariables,
                                                                             QString* sheetInitCode,
                                                                             QString* sheetFinishCode)
{
    return writeCodeForDataSheetSaveOverrides(
        {kAndroidImports, QStringLiteral("writeAndroidDataSheetClassVariables"),
         QStringLiteral("writeAndroidCodeForDataSheetInit"), QStringLiteral("writeAndroidCodeForDataSheetFinish"),
         QStringLiteral("writeAndroidCodeForDataSheetSave")},
        exporter, sheet, imports, privateVariables, sheetInitCode, sheetFinishCode);
}

// --- login and data actions

QString QBTScriptedWebServiceNode::writeIOSCodeForPresentLogin(const QString& methodName,
                                                               QBTPluginExporterObjectFactory& exporter,
                                                               const QString& completeCode, QString* imports)
{
    const QString function = QStringLiteral("writeIOSCodeForPresentLogin");
    // Unlike the data actions, imports are fetched here only when the login writer itself exists.
    if (imports && hasScriptFunction(function))
        callImports(kIOSImports, exporter, {}, imports, kIOSImportLine);
    // The arguments arrive as (methodName, exporter, completeCode).
    const HookResult result = callWriter(function, exporter, {text(methodName), text(completeCode)}, 1);
    return result.failed ? QString() : codeResult(result);
}

namespace {

// The hook names for one data action. iosPrivateProperties stays empty for actions that declare no
// extra iOS properties, and the iOS writer skips that hook then.
struct DataActionFunctions {
    QString ios;
    QString iosPrivateProperties;
    QString android;
};

// Only the four listed action codes have writers. Any other code gives nullopt, which both
// platform writers log as unsupported.
std::optional<DataActionFunctions> functionsOfDataAction(qint64 action)
{
    switch (action) {
    case QBTDataActionLogin:
        return DataActionFunctions{QStringLiteral("writeIOSCodeForLogin"), QStringLiteral("writeIOSPrivatePropertiesForLogin"),
                                   QStringLiteral("writeAndroidCodeForLogin")};
    case QBTDataActionSend:
        return DataActionFunctions{QStringLiteral("writeIOSCodeForSend"), QStringLiteral("writeIOSPrivatePropertiesForSend"),
                                   QStringLiteral("writeAndroidCodeForSend")};
    case QBTDataActionStoredLoginCheck:
        return DataActionFunctions{QStringLiteral("writeIOSCodeForStoredLoginCheck"), QString(),
                                   QStringLiteral("writeAndroidCodeForStoredLoginCheck")};
    case QBTDataActionLogout:
        return DataActionFunctions{QStringLiteral("writeIOSCodeForLogout"), QString(), QStringLiteral("writeAndroidCodeForLogout")};
    default:
        return std::nullopt;
    }
}

// The action function's arguments without the exporter, and where the exporter goes among them.
QVariantList dataActionArguments(const QBTScriptedWebServiceNode::DataAction& action, const QString& servicePathOrAppData,
                                 int* exporterIndex)
{
    // exporterIndex is set in every branch. For example, a stored-login check becomes (exporter,
    // applyValuesToUIFuncName) and a logout becomes (methodName, exporter, returnToLoginCode).
    switch (action.action) {
    case QBTDataActionStoredLoginCheck:
        *exporterIndex = 0;
        return {text(action.applyValuesToUIFuncName)};
    case QBTDataActionLogout:
        *exporterIndex = 1;
        return {text(action.methodName), text(action.returnToLoginCode)};
    default:
        *exporterIndex = 1;
        // Login, send and any other code reaching this branch get eight arguments, nine with the
        // exporter after methodName. The seventh is the iOS service path or the Android literal
        // "AppData".
        return {text(action.methodName),   text(action.postSendSuccessCode), text(action.postSendFailedCode),
                text(action.disableUICode), text(action.enableUICode),        text(action.collectDataCode),
                text(servicePathOrAppData), text(action.instanceId)};
    }
}

} // namespace

QString QBTScriptedWebServiceNode::writeIOSCodeForDataAction(const DataAction& action,
                                                             QBTPluginExporterObjectFactory& exporter, QString* imports,
                                                             QString* privateProperties)
{
    // A missing option reads as a null string, and text() turns it into an empty argument.
    const QString servicePath = action.options.value(QStringLiteral("servicePath")).toString();
    const std::optional<DataActionFunctions> functions = functionsOfDataAction(action.action);
    if (!functions) {
        ZWLog(QStringLiteral("** %s: unsupported action '%ld'"), ZW_METHOD_NAME, static_cast<qint64>(action.action));
        // An unsupported action gives an empty, non-null string here, while the Android writer
        // returns nullopt for the same case.
        return QString(QLatin1String(""));
    }
    ZWLog(QStringLiteral("write ios data action: func '%@', method '%@'"), functions->ios, action.methodName);
    // Imports are fetched for every supported action, and the hook runs even when imports is null.
    callImports(kIOSImports, exporter, {}, imports, kIOSImportLine);
    if (!functions->iosPrivateProperties.isEmpty() && hasScriptFunction(functions->iosPrivateProperties)) {
        // The private-properties hook is called with no arguments and no exporter. Only a
        // non-empty result replaces the caller's properties.
        HookCall call;
        call.function = functions->iosPrivateProperties;
        call.silentOnError = true;
        const QString properties = codeResult(callScriptHook(call));
        if (!properties.isEmpty() && privateProperties)
            *privateProperties = properties;
    }
    // The initial value is always replaced by dataActionArguments.
    int exporterIndex = 1;
    const QVariantList arguments = dataActionArguments(action, servicePath, &exporterIndex);
    const HookResult result = callWriter(functions->ios, exporter, arguments, exporterIndex);
    const QString code = result.failed ? QString() : codeResult(result);
    ZWLog(QStringLiteral("....wrote code for action '%@', method '%@':\n%@"), functions->ios, action.methodName, code);
    // A failed call, or a null code, is logged and turned into an empty string, so the iOS caller
    // always gets a string.
    if (code.isNull()) {
        ZWLog(QStringLiteral("** %s, %@: failed, no result"), ZW_METHOD_NAME, TBNNode::name());
        return QString(QLatin1String(""));
    }
    return code;
}

// Returns nullopt for an unsupported action or a failed writer. Empty code written by a working
// hook is still returned as a value.
std::optional<QString> QBTScriptedWebServiceNode::writeAndroidCodeForDataAction(const DataAction& action,
                                                                                QBTPluginExporterObjectFactory& exporter,
                                                                                QString* imports)
{
    const std::optional<DataActionFunctions> functions = functionsOfDataAction(action.action);
    if (!functions) {
        ZWLog(QStringLiteral("** %s: unsupported action '%ld'"), ZW_METHOD_NAME, static_cast<qint64>(action.action));
        return std::nullopt;
    }
    callImports(kAndroidImports, exporter, {}, imports, kAndroidImportLine);
    int exporterIndex = 1;
    const QVariantList arguments = dataActionArguments(action, QStringLiteral("AppData"), &exporterIndex);
    // false selects the shorter log line when the writer is missing.
    const HookResult result = callWriter(functions->android, exporter, arguments, exporterIndex, false);
    const QString code = result.failed ? QString() : codeResult(result);
    if (code.isNull())
        return std::nullopt;
    return code;
}

// --- screens and published actions

std::optional<QVariantMap> QBTScriptedWebServiceNode::writeAndroidCodeForResumeAndPause(QBTPluginExporterObjectFactory& exporter,
                                                                                         const QString& serviceMethodsPrefix)
{
    const QString function = QStringLiteral("writeAndroidCodeForResumeAndPause");
    // The exporter goes at argument 0 and the methods prefix is the only other argument.
    const HookResult result = callWriter(function, exporter, {text(serviceMethodsPrefix)}, 0);
    // A writer that returns undefined or null declines, and the caller sees nullopt. Anything else
    // is converted by dictionaryResult.
    if (result.failed || !result.value || result.value->isUndefined() || result.value->isNull())
        return std::nullopt;
    return dictionaryResult(result, function);
}

QString QBTScriptedWebServiceNode::writeIOSCodeForPublishedInteractAction(const QBTInteractEventDescriptor& event,
                                                                          QBTPluginExporterObjectFactory& exporter,
                                                                          QString* imports)
{
    // Fetches iOS imports for the action, then leaves the action code itself to the base block's
    // writer, which does not take the imports.
    callImports(kIOSImports, exporter, {}, imports, kIOSImportLine);
    return QBTScriptedServiceBaseNode::writeIOSCodeForPublishedInteractAction(event, exporter);
}
