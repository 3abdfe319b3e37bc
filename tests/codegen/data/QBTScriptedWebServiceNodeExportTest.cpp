// The web-service block's writer asked as the export runs ask it, with the test plug-in recording which
// of its functions were called and with what.

#include "PlinthOracles.h"
#include "PlinthResourceDir.h"
#include "PlinthTestSupport.h"
#include "QBTAndroidExportHooks.h"
#include "QBTAndroidFragmentWriterNeighbours.h"
#include "QBTAppExporter_AndroidZavira.h"
#include "QBTAppExporter_iOS7.h"
#include "QBTAppPatch.h"
#include "QBTDataSheetNode.h"
#include "QBTDataSheetSaveCodeWriting.h"
#include "QBTDataSlotNode.h"
#include "QBTDocument.h"
#include "QBTExportRegistration.h"
#include "QBTExportWriter.h"
#include "QBTIOSExportHooks.h"
#include "QBTInteractEventDescriptor.h"
#include "QBTInteractionNeighbours.h"
#include "QBTLoginWebService.h"
#include "QBTPluginRegistry.h"
#include "QBTScriptedPlugin.h"
#include "QBTScriptedWebServiceNode.h"
#include "ZWJSInterpreter.h"
#include "ZWJSValue.h"
#include "ZWLog.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// One call the plug-in saw: its function and its arguments.
struct Call {
    // The plug-in function's name as the script recorded it under "f".
    QString function;
    // The arguments as recorded under "a"; the exporter object shows up as the string kExporter.
    QVariantList arguments;
};

// The fixture builds a web-service node "Feeds" from the test plug-in and a data slot "uid"
// holding 7. It also builds a data sheet "Posts" whose service path "feeds/$slot(uid)" refers to
// that slot; the save test expects it to expand to "feeds/7".
class ScriptedWebServiceExportTest : public testing::Test {
protected:
    void SetUp() override
    {
        QBTExportRegisterWriters();
        plugin = QBTScriptedPlugin::pluginWithURL(
            QUrl::fromLocalFile(PlinthFixturePath(QStringLiteral("plugins/Test Web Service.plugin"))));
        // A fatal assertion in SetUp stops the test before any step that would use a null plugin.
        ASSERT_TRUE(plugin);
        node = QBTScriptedWebServiceNode::makeWithPlugin(QStringLiteral("Feeds"), plugin);
        document.appPatch()->addNode(node);
        auto uid = std::make_shared<QBTDataSlotNode>(QStringLiteral("uid"));
        uid->setObjectValue(7);
        document.appPatch()->addNode(uid);
        sheet = std::make_shared<QBTDataSheetNode>(QStringLiteral("Posts"));
        sheet->setWebServicePath(QStringLiteral("feeds/$slot(uid)"));
        document.appPatch()->addNode(sheet);
        // Setting up the nodes can run plug-in functions; clearing here means each test sees only
        // its own calls.
        takeCalls();
    }

    // The calls since the last time, in order.
    QList<Call> takeCalls()
    {
        // The script serialises the recorded calls as a JSON array of {f, a} objects and empties
        // the list in the same evaluation.
        const ZWJSValuePtr value = document.appPatch()->executeScript(
            QStringLiteral("(function(){ var c = app.writerCalls || []; app.writerCalls = []; return JSON.stringify(c); })()"));
        QList<Call> calls;
        // A null value gives empty bytes, which parse to an empty array, so no calls are returned
        // rather than an error.
        for (const QJsonValue& item : QJsonDocument::fromJson(value ? value->stringValue().toUtf8() : QByteArray()).array())
            calls.append({item[QStringLiteral("f")].toString(), item[QStringLiteral("a")].toArray().toVariantList()});
        return calls;
    }
    // Keeps call order, so tests can compare the exact sequence of function names.
    QStringList functionsOf(const QList<Call>& calls) const
    {
        QStringList names;
        for (const Call& call : calls)
            names.append(call.function);
        return names;
    }
    // Calls takeCalls, so it also clears every record; the last match wins. For [getIOSImports,
    // writeIOSCodeForDataSheetSave] asking for the save returns the second, and the list is then
    // empty. With no match the Call is default-built, with an empty name and no arguments.
    Call lastCallOf(const QString& function)
    {
        Call found;
        for (const Call& call : takeCalls()) {
            if (call.function == function)
                found = call;
        }
        return found;
    }
    // Evaluates script text against the node's script object; the scripts given here use `this` to
    // replace or delete the plug-in's functions on it.
    void run(const QString& script)
    {
        const ZWJSValuePtr object = document.appPatch()->rootJSObject()->propertyForKey(node->scriptRootName());
        // A fatal assertion here returns from run only, not from the calling test.
        ASSERT_TRUE(object && object->isObject());
        ZWError error;
        // The interpreter's error description is printed when evaluation fails.
        EXPECT_TRUE(document.appPatch()->jsInterpreter()->evaluateScript(script, ZWVariant(object), &error))
            << error.description.toStdString();
    }

    QBTDocument document;
    QBTScriptedPluginPtr plugin;
    QBTScriptedWebServiceNodePtr node;
    QBTDataSheetNodePtr sheet;
    // One exporter per platform, shared by all the steps within a test.
    QBTAppExporter_iOS7 ios;
    QBTAppExporter_AndroidZavira android;
};

// How the test plug-in records the exporter object among a call's arguments.
const QString kExporter = QStringLiteral("<exporter>");

// The query argument is passed only when non-empty, and the returned imports are appended to the
// text already in the imports string.
TEST_F(ScriptedWebServiceExportTest, LoadMethodsTakeTheQueryOnlyWhenGivenAndAppendTheirImports)
{
    const auto iosLoading = QBTExportWriterFor<QBTIOSDataSheetLoading>(*node, &ios);
    const auto androidLoading = QBTExportWriterFor<QBTAndroidDataSheetLoading>(*node, &android);
    ASSERT_TRUE(iosLoading && androidLoading);
    const QString declaration = QStringLiteral("- (void)loadData_Feeds:(NSString *)servicePath intoDataSheet:(id)dataSheet");

    QString imports = QStringLiteral("#import \"Earlier.h\"\n");
    QString privateProperties = QStringLiteral("kept");
    // Here the query is empty and a private-properties pointer is given; the expectations below
    // show the properties are left as they were.
    const QString code = iosLoading->writeIOSCodeForDataSheetLoadWithMethodDecl(
        declaration, &ios, QStringLiteral("dataSheet"), QString(), QStringLiteral("[dataSheet notifyRowsModified];"), &imports,
        &privateProperties);
    EXPECT_TRUE(code.startsWith(declaration + QStringLiteral("\n{\n"))) << code.toStdString();
    EXPECT_TRUE(code.contains(QStringLiteral("[dataSheet notifyRowsModified];")));
    EXPECT_EQ(imports, QStringLiteral("#import \"Earlier.h\"\n#import <Foundation/Foundation.h>\n"));
    EXPECT_EQ(privateProperties, QStringLiteral("kept"));
    Call load = lastCallOf(QStringLiteral("writeIOSCodeForDataSheetLoad"));
    // With an empty query the plug-in gets four arguments: declaration, exporter, sheet variable
    // and completion code.
    EXPECT_EQ(load.arguments, (QVariantList{declaration, kExporter, QStringLiteral("dataSheet"),
                                            QStringLiteral("[dataSheet notifyRowsModified];")}));

    // Null imports and properties pointers are accepted; this call is made only to see the query
    // reach the plug-in.
    iosLoading->writeIOSCodeForDataSheetLoadWithMethodDecl(declaration, &ios, QStringLiteral("dataSheet"),
                                                           QStringLiteral("sort=new"), QStringLiteral("done();"), nullptr,
                                                           nullptr);
    load = lastCallOf(QStringLiteral("writeIOSCodeForDataSheetLoad"));
    // A non-empty query becomes a fifth argument after the completion code.
    ASSERT_EQ(load.arguments.size(), 5);
    EXPECT_EQ(load.arguments.at(4), QStringLiteral("sort=new"));

    QString javaImports;
    EXPECT_TRUE(androidLoading->canLoadAppDataWithExporter(android));
    const QString java = androidLoading->writeAndroidCodeForDataSheetLoad(
        QStringLiteral("loadData_Feeds(String servicePath, final DataSheet dataSheet)"), android, QStringLiteral("dataSheet"),
        QString(), QStringLiteral("dataSheet.notifyRowsModified();"), &javaImports);
    EXPECT_TRUE(java.startsWith(QStringLiteral("public static void loadData_Feeds("))) << java.toStdString();
    // Starting from an empty string, the Java imports are just the plug-in's import line.
    EXPECT_EQ(javaImports, QStringLiteral("import java.util.Locale;\n"));
    // Query empty again, so four arguments, as on iOS.
    EXPECT_EQ(lastCallOf(QStringLiteral("writeAndroidCodeForDataSheetLoad")).arguments.size(), 4);

    // Without the writer: no method, the could-not-call line, and Android cannot load.
    run(QStringLiteral("delete this.writeIOSCodeForDataSheetLoad; delete this.writeAndroidCodeForDataSheetLoad;"));
    ZWLogCapture log;
    EXPECT_TRUE(iosLoading->writeIOSCodeForDataSheetLoadWithMethodDecl(declaration, &ios, QStringLiteral("dataSheet"),
                                                                       QString(), QString(), nullptr, nullptr)
                    .isNull());
    EXPECT_TRUE(log.contains(QStringLiteral("could not call 'writeIOSCodeForDataSheetLoad'")));
    EXPECT_FALSE(androidLoading->canLoadAppDataWithExporter(android));
    EXPECT_TRUE(log.contains(QStringLiteral("no function 'writeAndroidCodeForDataSheetLoad' for Feeds")));
}

TEST_F(ScriptedWebServiceExportTest, UpdateIntervalsAreTheScriptsNumbersOrZero)
{
    const auto iosLoading = QBTExportWriterFor<QBTIOSDataSheetLoading>(*node, &ios);
    const auto androidLoading = QBTExportWriterFor<QBTAndroidDataSheetLoading>(*node, &android);
    ASSERT_TRUE(iosLoading && androidLoading);
    // Only finite script numbers are taken. A string such as '60', NaN, Infinity and undefined all
    // give 0, while 2.5 keeps its fraction.
    const struct {
        const char* value;
        double seconds;
    } cases[] = {{"undefined", 0.0}, {"30", 30.0}, {"2.5", 2.5}, {"'60'", 0.0}, {"NaN", 0.0}, {"Infinity", 0.0}};
    for (const auto& c : cases) {
        // QString::arg replaces every %1, so both platform properties get the same value in one
        // evaluation.
        run(QStringLiteral("this.dataSheetUpdateInterval_iOS = %1; this.dataSheetUpdateInterval_Android = %1;")
                .arg(QLatin1String(c.value)));
        EXPECT_EQ(iosLoading->dataSheetUpdateInterval_iOS(), c.seconds) << c.value;
        EXPECT_EQ(androidLoading->dataSheetUpdateInterval_Android(), c.seconds) << c.value;
    }
}

// Only the non-null output pointers are filled, and the plug-in functions for null ones are not
// called.
TEST_F(ScriptedWebServiceExportTest, SaveOverridesFillOnlyThePointersGiven)
{
    const auto saving = QBTExportWriterFor<QBTDataSheetSaveCodeWriting>(*node, &ios);
    ASSERT_TRUE(saving);

    // Only an imports pointer: the imports and the save function, nothing else.
    QString imports;
    // Only the imports pointer is given, so the records below show just the imports call followed
    // by the save call.
    const QString save = saving->writeIOSCodeForDataSheetSaveOverrides(&ios, sheet.get(), &imports, nullptr, nullptr, nullptr);
    EXPECT_TRUE(save.contains(QStringLiteral("https://feeds.example.org/feeds/$slot(uid)"))) << save.toStdString();
    EXPECT_EQ(imports, QStringLiteral("#import <Foundation/Foundation.h>\n"));
    const QList<Call> calls = takeCalls();
    EXPECT_EQ(functionsOf(calls), (QStringList{QStringLiteral("getIOSImports"), QStringLiteral("writeIOSCodeForDataSheetSave")}));
    // The save function gets the unexpanded path; the options carry the expanded one.
    ASSERT_EQ(calls.size(), 2);
    // The save function takes exporter, path and an options map, in that order.
    ASSERT_EQ(calls.at(1).arguments.size(), 3);
    EXPECT_EQ(calls.at(1).arguments.at(0), kExporter);
    // The path argument keeps the "$slot(uid)" reference as written on the sheet.
    EXPECT_EQ(calls.at(1).arguments.at(1), QStringLiteral("feeds/$slot(uid)"));
    const QVariantMap options = calls.at(1).arguments.at(2).toMap();
    // In the options both "path" and "servicePath" are expanded with the slot's value 7.
    EXPECT_EQ(options.value(QStringLiteral("path")), QStringLiteral("feeds/7"));
    EXPECT_EQ(options.value(QStringLiteral("servicePath")), QStringLiteral("feeds/7"));
    EXPECT_EQ(options.value(QStringLiteral("dataSheetName")), QStringLiteral("Posts"));

    // Every pointer on Android; a function that throws keeps its pointer's text.
    run(QStringLiteral("this.writeAndroidCodeForDataSheetFinish = function() { throw new Error('no finish'); };"));
    const auto androidSaving = QBTExportWriterFor<QBTDataSheetSaveCodeWriting>(*node, &android);
    QString javaImports, variables, init, finish = QStringLiteral("before");
    const QString java =
        androidSaving->writeAndroidCodeForDataSheetSaveOverrides(&android, sheet.get(), &javaImports, &variables, &init, &finish);
    EXPECT_TRUE(java.startsWith(QStringLiteral("public void saveRowsToService()"))) << java.toStdString();
    EXPECT_EQ(javaImports, QStringLiteral("import java.util.Locale;\n"));
    EXPECT_EQ(variables, QStringLiteral("private int savesSent = 0;\n"));
    EXPECT_EQ(init, QStringLiteral("savesSent = 0;\n"));
    EXPECT_EQ(finish, QStringLiteral("before"));
    // Android asks for imports, class variables, init and then the save, in that order.
    EXPECT_EQ(functionsOf(takeCalls()),
              (QStringList{QStringLiteral("getAndroidImports"), QStringLiteral("writeAndroidDataSheetClassVariables"),
                           QStringLiteral("writeAndroidCodeForDataSheetInit"), QStringLiteral("writeAndroidCodeForDataSheetSave")}));

    // Without a sheet (the shared base class): empty options and an empty path.
    saving->writeIOSCodeForDataSheetSaveOverrides(&ios, nullptr, nullptr, nullptr, nullptr, nullptr);
    const Call base = lastCallOf(QStringLiteral("writeIOSCodeForDataSheetSave"));
    ASSERT_EQ(base.arguments.size(), 3);
    EXPECT_EQ(base.arguments.at(1), QString());
    EXPECT_TRUE(base.arguments.at(2).toMap().isEmpty());
}

// Each action number picks a plug-in function. From the cases, 0 is login, 1 is send, 2 is
// stored-login check and 3 is logout, each with its own argument list.
TEST_F(ScriptedWebServiceExportTest, DataActionsPassTheirArgumentsInOrder)
{
    const auto iosActions = QBTExportWriterFor<QBTIOSDataActionWriting>(*node, &ios);
    const auto androidActions = QBTExportWriterFor<QBTAndroidDataActionWriting>(*node, &android);
    ASSERT_TRUE(iosActions && androidActions);
    QBTDataActionRequest request;
    request.options = {{QStringLiteral("servicePath"), QStringLiteral("users")}};
    request.methodName = QStringLiteral("sendLogin");
    request.postSendSuccessCode = QStringLiteral("ok;");
    request.postSendFailedCode = QStringLiteral("failed;");
    request.disableUICode = QStringLiteral("off;");
    request.enableUICode = QStringLiteral("on;");
    request.collectDataCode = QStringLiteral("collect;");
    request.returnToLoginCode = QStringLiteral("back;");
    request.applyValuesToUIFuncName = QStringLiteral("applyValuesToUI");

    // The seven arguments login and send share: method name, exporter, success, failure,
    // disable-UI, enable-UI and collect-data code.
    const QVariantList sendArguments{QStringLiteral("sendLogin"), kExporter, QStringLiteral("ok;"), QStringLiteral("failed;"),
                                     QStringLiteral("off;"), QStringLiteral("on;"), QStringLiteral("collect;")};
    const struct {
        qint64 action;
        const char* ios;
        const char* android;
        QVariantList iosArguments;
        QVariantList androidArguments;
    } cases[] = {
        {0, "writeIOSCodeForLogin", "writeAndroidCodeForLogin", sendArguments + QVariantList{QStringLiteral("users"), QString()},
         sendArguments + QVariantList{QStringLiteral("AppData"), QString()}},
        {1, "writeIOSCodeForSend", "writeAndroidCodeForSend", sendArguments + QVariantList{QStringLiteral("users"), QString()},
         sendArguments + QVariantList{QStringLiteral("AppData"), QString()}},
        {2, "writeIOSCodeForStoredLoginCheck", "writeAndroidCodeForStoredLoginCheck",
         {kExporter, QStringLiteral("applyValuesToUI")}, {kExporter, QStringLiteral("applyValuesToUI")}},
        {3, "writeIOSCodeForLogout", "writeAndroidCodeForLogout", {QStringLiteral("sendLogin"), kExporter, QStringLiteral("back;")},
         {QStringLiteral("sendLogin"), kExporter, QStringLiteral("back;")}},
    };
    for (const auto& c : cases) {
        request.dataAction = c.action;
        // Imports start non-empty to show the plug-in's import is appended; properties start
        // empty.
        QString imports = QStringLiteral("#import \"Gate.h\"\n"), properties;
        const QString code = iosActions->writeIOSCodeForDataAction(request, &ios, &imports, &properties);
        EXPECT_FALSE(code.isEmpty()) << c.action;
        EXPECT_EQ(imports, QStringLiteral("#import \"Gate.h\"\n#import <Foundation/Foundation.h>\n")) << c.action;
        // Only a login has private properties in the test plug-in.
        EXPECT_EQ(properties, c.action == 0 ? QStringLiteral("@property (nonatomic) BOOL loginRunning;\n") : QString()) << c.action;
        EXPECT_EQ(lastCallOf(QLatin1String(c.ios)).arguments, c.iosArguments) << c.action;

        QString javaImports;
        EXPECT_FALSE(androidActions->writeAndroidCodeForDataAction(request, &android, &javaImports).isEmpty()) << c.action;
        EXPECT_EQ(javaImports, QStringLiteral("import java.util.Locale;\n"));
        EXPECT_EQ(lastCallOf(QLatin1String(c.android)).arguments, c.androidArguments) << c.action;
    }

    // An element's send carries no options: the empty service path; its instance identifier comes last.
    request = {};
    request.dataAction = 1;
    request.methodName = QStringLiteral("send_form");
    request.instanceId = QStringLiteral("AB-12");
    iosActions->writeIOSCodeForDataAction(request, &ios, nullptr, nullptr);
    const Call send = lastCallOf(QStringLiteral("writeIOSCodeForSend"));
    // Seven shared arguments, then the empty path at index 7 and the instance identifier "AB-12"
    // at index 8, nine in all.
    ASSERT_EQ(send.arguments.size(), 9);
    EXPECT_EQ(send.arguments.at(7), QString());
    EXPECT_EQ(send.arguments.at(8), QStringLiteral("AB-12"));

    // An unknown action: "" on iOS, none on Android, and no function called.
    request.dataAction = 5;
    ZWLogCapture log;
    const QString iosUnknown = iosActions->writeIOSCodeForDataAction(request, &ios, nullptr, nullptr);
    // For an unknown action iOS returns an empty but non-null string, while Android returns null;
    // both log the unsupported number, two lines in all.
    EXPECT_TRUE(iosUnknown.isEmpty() && !iosUnknown.isNull());
    EXPECT_TRUE(androidActions->writeAndroidCodeForDataAction(request, &android, nullptr).isNull());
    EXPECT_EQ(log.count(QStringLiteral("unsupported action '5'")), 2);
    // No plug-in function runs for an unknown action.
    EXPECT_TRUE(takeCalls().isEmpty());

    // A missing function: "" with the failure line on iOS, none on Android.
    run(QStringLiteral("delete this.writeIOSCodeForLogout; delete this.writeAndroidCodeForLogout;"));
    request.dataAction = 3;
    // The capture is cleared so the checks below only see lines from the missing-function case.
    log.clear();
    const QString iosMissing = iosActions->writeIOSCodeForDataAction(request, &ios, nullptr, nullptr);
    EXPECT_TRUE(iosMissing.isEmpty() && !iosMissing.isNull());
    EXPECT_TRUE(log.contains(QStringLiteral("Feeds: failed, no result")));
    EXPECT_TRUE(androidActions->writeAndroidCodeForDataAction(request, &android, nullptr).isNull());
    EXPECT_TRUE(log.contains(QStringLiteral("could not call 'writeAndroidCodeForLogout', my obj is")));
}

TEST_F(ScriptedWebServiceExportTest, LoginResumePauseAndPublishedActions)
{
    // Login gates find the block as a login service.
    const auto* gateService = dynamic_cast<QBTLoginWebService*>(node.get());
    ASSERT_TRUE(gateService);
    EXPECT_TRUE(gateService->hasLoginCapability());
    const auto login = QBTExportWriterFor<QBTIOSCloudLoginProviding>(*node, &ios);
    ASSERT_TRUE(login);
    // The run's probe: no imports pointer, so no imports call.
    EXPECT_FALSE(login->writeIOSCodeForPresentLoginWithMethodName(QString(), &ios, QString(), nullptr).isEmpty());
    EXPECT_EQ(functionsOf(takeCalls()), QStringList{QStringLiteral("writeIOSCodeForPresentLogin")});
    QString imports;
    const QString method = login->writeIOSCodeForPresentLoginWithMethodName(QStringLiteral("presentLogin_Feeds"), &ios,
                                                                          QStringLiteral("[self _goToFirstLaunch];\n"), &imports);
    EXPECT_TRUE(method.startsWith(QStringLiteral("- (void)presentLogin_Feeds:(NSDictionary *)launchOptions\n")));
    EXPECT_TRUE(method.contains(QStringLiteral("[self _goToFirstLaunch];\n")));
    EXPECT_EQ(imports, QStringLiteral("#import <Foundation/Foundation.h>\n"));

    const auto screens = QBTExportWriterFor<QBTAndroidResumePauseCodeWriting>(*node, &android);
    ASSERT_TRUE(screens);
    // The result is an optional map of code pieces; the two steps below expect no map when the
    // script returns a string or when the function is gone.
    const std::optional<QVariantMap> resume = screens->writeAndroidCodeForResumeAndPauseWithExporter(android, QStringLiteral("AppData"));
    ASSERT_TRUE(resume);
    EXPECT_EQ(resume->value(QStringLiteral("onResume")), QStringLiteral("feedsActive = true;\n"));
    EXPECT_EQ(resume->value(QStringLiteral("vars")), QStringLiteral("private boolean feedsActive;\n"));
    EXPECT_EQ(lastCallOf(QStringLiteral("writeAndroidCodeForResumeAndPause")).arguments,
              (QVariantList{kExporter, QStringLiteral("AppData")}));
    run(QStringLiteral("this.writeAndroidCodeForResumeAndPause = function() { return 'text'; };"));
    EXPECT_FALSE(screens->writeAndroidCodeForResumeAndPauseWithExporter(android, QStringLiteral("AppData")));
    run(QStringLiteral("delete this.writeAndroidCodeForResumeAndPause; delete this.writeIOSCodeForPresentLogin;"));
    EXPECT_FALSE(screens->writeAndroidCodeForResumeAndPauseWithExporter(android, QStringLiteral("AppData")));
    // After its function is deleted, presenting the login gives a null QString even though an
    // imports pointer is passed.
    EXPECT_TRUE(login->writeIOSCodeForPresentLoginWithMethodName(QString(), &ios, QString(), &imports).isNull());

    // A published action on iOS asks for the imports first.
    const auto actions = QBTExportWriterFor<QBTIOSFragmentActionWriting>(*node, &ios);
    ASSERT_TRUE(actions);
    // Drops the earlier records so the sequence below starts with this action.
    takeCalls();
    QBTInteractEventDescriptor event;
    QString actionImports;
    // The imports pointer is given, so getIOSImports is recorded before the published-action
    // function.
    EXPECT_EQ(actions->writeIOSActionMethodForFragmentSpecificInteractEvent(event, &ios, nullptr, &actionImports),
              QStringLiteral("// refresh \n"));
    EXPECT_EQ(actionImports, QStringLiteral("#import <Foundation/Foundation.h>\n"));
    EXPECT_EQ(functionsOf(takeCalls()),
              (QStringList{QStringLiteral("getIOSImports"), QStringLiteral("writeIOSCodeForPublishedInteractAction")}));
}

// The web-service plug-ins the application ships write load methods (and the table service a send
// method) that clang and javac accept, with an address that needs escaping.
TEST(ShippedWebServicePlugins, WriteCodeTheCompilersAccept)
{
    // Not a fixture test, so writers are registered here directly.
    QBTExportRegisterWriters();
    // One class per language holds the methods of every plug-in, numbered, so each compiler runs once.
    QString objC = QStringLiteral("#import <Foundation/Foundation.h>\n"
                                  "@interface Sheet : NSObject\n- (void)takeRowsFromJSONArray:(NSArray *)rows;\n"
                                  "- (void)notifyRowsModified;\n@end\n"
                                  "@interface Delegate : NSObject\n@end\n@implementation Delegate\n");
    QString java = QStringLiteral("package p;\nimport android.view.View;\nimport java.util.HashMap;\npublic class AppData {\n");
    // The number goes into each method name, so methods from different plug-ins do not clash
    // within one class.
    int number = 0;
    for (const QString& name : {QStringLiteral("JSON Feed"), QStringLiteral("Text Feed"), QStringLiteral("Table Service")}) {
        SCOPED_TRACE(name.toStdString());
        ++number;
        // Each plug-in gets its own document and node, so their script states stay apart.
        QBTDocument document;
        const QBTScriptedPluginPtr plugin = QBTScriptedPlugin::pluginWithURL(
            QUrl::fromLocalFile(QStringLiteral(PLINTH_RESOURCE_DIR "/plugins/src/") + name + QStringLiteral(".plugin")));
        ASSERT_TRUE(plugin);
        auto node = QBTScriptedWebServiceNode::makeWithPlugin(QStringLiteral("Feed"), plugin);
        document.appPatch()->addNode(node);
        const ZWJSValuePtr object = document.appPatch()->rootJSObject()->propertyForKey(node->scriptRootName());
        ASSERT_TRUE(object && object->isObject());
        ZWError error;
        ASSERT_TRUE(document.appPatch()->jsInterpreter()->evaluateScript(
            QStringLiteral("this.servicePath = 'https://example.org/a \"b\"\\\\';"), ZWVariant(object), &error));
        EXPECT_TRUE(node->hasReadDataSheetCapability());

        QBTAppExporter_iOS7 ios;
        const auto iosLoading = QBTExportWriterFor<QBTIOSDataSheetLoading>(*node, &ios);
        const auto iosActions = QBTExportWriterFor<QBTIOSDataActionWriting>(*node, &ios);
        ASSERT_TRUE(iosLoading && iosActions);
        const QString load = iosLoading->writeIOSCodeForDataSheetLoadWithMethodDecl(
            QStringLiteral("- (void)loadData_feed%1:(NSString *)servicePath intoDataSheet:(id)dataSheet").arg(number), &ios,
            QStringLiteral("dataSheet"), QString(), QStringLiteral("[dataSheet notifyRowsModified];"), nullptr, nullptr);
        // The Objective-C literal must show each quote and the backslash escaped, as \" and \\.
        EXPECT_TRUE(load.contains(QStringLiteral("@\"https://example.org/a \\\"b\\\"\\\\"))) << load.toStdString();
        objC += load;
        QBTDataActionRequest send;
        send.methodName = QStringLiteral("sendForm%1").arg(number);
        send.postSendSuccessCode = QStringLiteral("    NSLog(@\"sent\");\n");
        send.postSendFailedCode = QStringLiteral("    NSLog(@\"not sent\");\n");
        send.collectDataCode = QStringLiteral("    [values setObject:@\"Ann\" forKey:@\"name\"];\n");
        // A send method is written only for plug-ins that report the send-form capability; the
        // check at the end expects sendForm3, from the third plug-in, Table Service.
        if (node->hasSendFormCapability())
            objC += iosActions->writeIOSCodeForDataAction(send, &ios, nullptr, nullptr);

        QBTAppExporter_AndroidZavira android;
        const auto androidLoading = QBTExportWriterFor<QBTAndroidDataSheetLoading>(*node, &android);
        const auto androidActions = QBTExportWriterFor<QBTAndroidDataActionWriting>(*node, &android);
        ASSERT_TRUE(androidLoading && androidActions);
        java += androidLoading->writeAndroidCodeForDataSheetLoad(
            QStringLiteral("loadData_feed%1(String servicePath, final DataSheet dataSheet)").arg(number), android,
            QStringLiteral("dataSheet"), QString(), QStringLiteral("dataSheet.notifyRowsModified();"), nullptr);
        send.postSendSuccessCode = QStringLiteral("        System.out.println(\"sent\");\n");
        send.postSendFailedCode = QStringLiteral("        System.out.println(\"not sent\");\n");
        // Java send code gets its own success, failure and collect text, since the Objective-C
        // pieces set above would not compile as Java.
        send.collectDataCode = QStringLiteral("    HashMap<String, Object> values = new HashMap<>();\n    values.put(\"name\", \"Ann\");\n");
        if (node->hasSendFormCapability())
            java += androidActions->writeAndroidCodeForDataAction(send, &android, nullptr);
    }
    // Closes the shared Objective-C implementation and the Java class once every plug-in's methods
    // have been added.
    objC += QStringLiteral("@end\n");
    java += QStringLiteral("}\n");
    EXPECT_TRUE(objC.contains(QStringLiteral("- (void)sendForm3\n"))) << objC.toStdString();
    // The generated text is compiled as Objective-C with no extra compiler flags.
    EXPECT_TRUE(PlinthObjectiveCCompiles(objC, {}));
    QTemporaryDir folder;
    // The Java sources include a small DataSheet class with the two methods the generated code
    // calls.
    EXPECT_TRUE(PlinthJavaCompiles(
        folder.path(),
        {{QStringLiteral("p/AppData.java"), java},
         {QStringLiteral("p/DataSheet.java"),
          QStringLiteral("package p;\npublic class DataSheet {\n    public void takeRowsFromJSONArray(org.json.JSONArray rows) {}\n"
                         "    public void notifyRowsModified() {}\n}\n")}}));
}

} // namespace
