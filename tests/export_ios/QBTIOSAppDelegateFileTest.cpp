/*
 * Tests the iOS export of the app delegate header, its implementation and main.m. One test checks
 * the parser that splits an Objective-C method declaration into name, return type, parameters and
 * selector. The others build a project, export it into a temporary folder, and read the three
 * files back. They then compare the files with golden copies, compile them against stubs, or
 * search them for telling fragments. Two test node types are their own writers and hand the
 * exporter canned code: a web service that loads sheets and presents a login, and a plug-in that
 * adds protocols, imports, declarations and method bodies. The fixture registers both before any
 * export.
 */
#include "IOSExportTestSupport.h"
#include "PlinthOracles.h"
#include "PlinthTestSupport.h"
#include "QBTDataSheetNode.h"
#include "QBTDataSlotNode.h"
#include "QBTExportUserIdentity.h"
#include "QBTIOSAppDelegateFile.h"
#include "QBTLocalizationSheetNode.h"
#include "QBTProjectTypes.h"
#include "QBTScreenTypes.h"
#include "QBTSwitchNode.h"
#include "QBTTextStyleDescriptor.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Each case feeds one declaration to the parser. The expected identifier is the method name
// followed by every keyword with its colon, so "application:… openURL:… options:…" gives
// "application:openURL:options:".
TEST(IOSAppDelegateDeclarations, ParsesNameResultParametersAndSelector)
{
    // The cases cover several shapes. Spaces around the name and semicolon must be trimmed, and
    // the nested parentheses of a block type must not end a parameter type early. One declaration
    // has no trailing semicolon. "- refresh;" has neither a return type nor parameters.
    const struct {
        const char* declaration;
        const char* name;
        const char* returnValue; // null: absent
        const char* parameters;  // null: absent
        const char* identifier;
    } cases[] = {
        {"- (BOOL)application:(UIApplication *)app openURL:(NSURL *)url options:(NSDictionary<NSString *, id> *)options;",
         "application", "BOOL", "(UIApplication *)app openURL:(NSURL *)url options:(NSDictionary<NSString *, id> *)options",
         "application:openURL:options:"},
        {"- (void) applicationDidBecomeActive ;", "applicationDidBecomeActive", "void", nullptr, "applicationDidBecomeActive"},
        {"- (void)session:(WCSession *)s didReceiveMessage:(NSDictionary *)m replyHandler:(void (^)(NSDictionary *reply))handler;",
         "session", "void", "(WCSession *)s didReceiveMessage:(NSDictionary *)m replyHandler:(void (^)(NSDictionary *reply))handler",
         "session:didReceiveMessage:replyHandler:"},
        {"- (UIInterfaceOrientationMask)application:(UIApplication *)application supportedInterfaceOrientationsForWindow:(UIWindow *)window",
         "application", "UIInterfaceOrientationMask",
         "(UIApplication *)application supportedInterfaceOrientationsForWindow:(UIWindow *)window",
         "application:supportedInterfaceOrientationsForWindow:"},
        {"- refresh;", "refresh", nullptr, nullptr, "refresh"},
    };
    // Key presence is checked apart from the value, so a missing key is told apart from an empty
    // string. Each failure message names its declaration.
    for (const auto& c : cases) {
        QString identifier;
        // The selector comes back through the out pointer, not in the map.
        const QVariantMap parsed = QBTIOSAppDelegateFile::_parseMethodDeclarationString(QString::fromUtf8(c.declaration), &identifier);
        EXPECT_EQ(parsed.value("name").toString(), QString::fromUtf8(c.name)) << c.declaration;
        EXPECT_EQ(parsed.contains("returnValue"), c.returnValue != nullptr) << c.declaration;
        if (c.returnValue) {
            EXPECT_EQ(parsed.value("returnValue").toString(), QString::fromUtf8(c.returnValue)) << c.declaration;
        }
        EXPECT_EQ(parsed.contains("parameters"), c.parameters != nullptr) << c.declaration;
        if (c.parameters) {
            EXPECT_EQ(parsed.value("parameters").toString(), QString::fromUtf8(c.parameters)) << c.declaration;
        }
        EXPECT_EQ(identifier, QString::fromUtf8(c.identifier)) << c.declaration;
    }
}

} // namespace

// --- the app delegate and main of an export

namespace {

// The project nodes below are their own writers.

// A web service that loads sheets every 0.2 seconds and presents the cloud login.
class AppDelegateWebService : public QBTProjectNode,
                              public QBTExportWriter,
                              public QBTIOSDataSheetLoading,
                              public QBTIOSCloudLoginProviding {
    ZW_OBJECT(AppDelegateWebService, QBTProjectNode)
public:
    explicit AppDelegateWebService(const QString& name) : QBTProjectNode(name) {}
    // Called once for each load method the exporter wants. The counter lets a test prove that two
    // sheets on the same service share one method. Imports and properties are appended, so other
    // writers' contributions are kept.
    QString writeIOSCodeForDataSheetLoadWithMethodDecl(const QString& methodDecl, QBTAppExporter*, const QString& target,
                                                       const QString&, const QString& loadCompleteCode, QString* imports,
                                                       QString* privateProperties) override
    {
        ++loadMethodsWritten;
        *imports += QStringLiteral("#import <Foundation/Foundation.h>\n");
        *privateProperties += QStringLiteral("@property (nonatomic) NSInteger pendingLoads;\n");
        // The generated body bumps the pendingLoads property declared just above, so the delegate
        // compiles. It then splices in the exporter's load-complete code.
        return QStringLiteral("%1\n{\n    self.pendingLoads += 1;\n    NSLog(@\"%@ %@\", servicePath, %2);\n    %3\n}\n")
            .arg(methodDecl, target, loadCompleteCode);
    }
    // Sheets on this service are reloaded every 0.2 seconds.
    double dataSheetUpdateInterval_iOS() const override { return 0.2; }
    QString writeIOSCodeForPresentLoginWithMethodName(const QString& methodName, QBTAppExporter*, const QString& completeCode,
                                                      QString* imports) override
    {
        // The imports pointer may be null, so the import is only added when one is given. The test
        // writes LoginSupport.h itself before the export so the import resolves.
        if (imports)
            *imports += QStringLiteral("#import \"LoginSupport.h\"\n");
        // The login method takes the launch options, and the completion code becomes its whole
        // body.
        return QStringLiteral("- (void)%1:(NSDictionary *)launchOptions\n{\n%2}\n").arg(methodName, completeCode);
    }
    int loadMethodsWritten = 0;
};

// A service plug-in with canned contributions to the app delegate; it writes the header they import.
class AppDelegateService : public QBTProjectNode,
                           public QBTExportWriter,
                           public QBTIOSAppDelegateParticipant,
                           public QBTIOSModuleImporting,
                           public QBTIOSClassesWriting {
    ZW_OBJECT(AppDelegateService, QBTProjectNode)
public:
    explicit AppDelegateService(const QString& name) : QBTProjectNode(name) {}
    QStringList getIOSAppDelegateProtocolsWithExporter(QBTAppExporter*) override { return protocols; }
    QString getIOSAppDelegateImportsWithExporter(QBTAppExporter*) override { return imports; }
    QStringList getIOSModuleImportsWithExporter(QBTAppExporter*) override { return modules; }
    QString writeIOSCustomAppDelegateInterfaceCodeWithExporter(QBTAppExporter*) override { return interfaceCode; }
    QStringList getIOSCustomAppDelegateMethodDeclarationsWithExporter(QBTAppExporter*) override { return declarations; }
    // Records every selector the exporter asks about in asked. It answers from code, which gives
    // an empty string for any selector without an entry.
    QString writeIOSCodeForAppDelegateMethod(const QString& method, QBTAppExporter*) override
    {
        asked.append(method);
        return code.value(method);
    }
    QString writeIOSCustomAppDelegateImplementationCodeWithExporter(QBTAppExporter*) override { return implementationCode; }
    // Writes the support header only when a test sets one. The file is named after the node, so
    // node "Push" writes "PushSupport.h", the name its imports field points at.
    void writeIOSClassesWithExporter(QBTAppExporter* exporter) override
    {
        if (!supportHeader.isEmpty())
            exporter->writeSourceCode(supportHeader, name() + QStringLiteral("Support.h"), this);
    }

    // Tests set these fields directly before exporting. All start empty, so an unset node offers
    // nothing.
    QStringList protocols, modules, declarations, asked;
    QString imports, interfaceCode, implementationCode, supportHeader;
    QMap<QString, QString> code;
};

ZW_DEFINE_CLASS(AppDelegateWebService, QBTProjectNode)
ZW_DEFINE_CLASS(AppDelegateService, QBTProjectNode)

// What an export wrote for the app delegate.
struct AppDelegateExport {
    // Holds the result of writeAppPatch. The file texts are still read back after a failure, and
    // the template test relies on the implementation then being empty.
    bool written = false;
    ZWError error;
    QString sources, header, implementation, main;
    QStringList warnings;
    std::set<QString> fonts;
};

class IOSAppDelegate : public IOSExportTest {
protected:
    void SetUp() override
    {
        IOSExportTest::SetUp();
        // Registering the test nodes as self-writers makes the exporter use their own overrides as
        // writers.
        PlinthRegisterSelfWriter<AppDelegateWebService>();
        PlinthRegisterSelfWriter<AppDelegateService>();
    }

    // The optional setUp runs after the font lookup is installed and before the write, so a test
    // can swap the templates folder.
    AppDelegateExport exportProject(ExportTestProject& project, const std::function<void(QBTAppExporter_iOS7&)>& setUp = {})
    {
        QBTAppExporter_iOS7 exporter;
        // Bar fonts: "AvenirNext-…" is a face of a family every device has.
        exporter.setFontLookup([](const QString& name) {
            return name.startsWith(QLatin1String("AvenirNext")) ? QBTFontFace{true, name, QStringLiteral("Avenir Next"), {}}
                                                                : QBTFontFace{};
        });
        if (setUp)
            setUp(exporter);
        AppDelegateExport result;
        // All files of the export are read from the "Zebra Shop" subfolder of the temporary
        // folder.
        result.written = exporter.writeAppPatch(*project.graph, folder.path(), {}, false, {}, &result.error);
        result.sources = folder.filePath(QStringLiteral("Zebra Shop"));
        result.header = QString::fromUtf8(readAll(result.sources + QStringLiteral("/ZEBAppDelegate.h")));
        result.implementation = QString::fromUtf8(readAll(result.sources + QStringLiteral("/ZEBAppDelegate.m")));
        result.main = QString::fromUtf8(readAll(result.sources + QStringLiteral("/main.m")));
        result.warnings = exporter.warningsDuringWrite();
        result.fonts = exporter.registeredFonts();
        return result;
    }

    // The implementation and main compile against the stubs with the generated headers of the export.
    static void expectCompiles(const AppDelegateExport& written)
    {
        // -iquote adds the export folder to the search path for quoted imports, so the generated
        // headers are found.
        const QStringList includes = {QStringLiteral("-iquote"), written.sources};
        EXPECT_TRUE(PlinthObjectiveCCompiles(written.implementation, includes));
        EXPECT_TRUE(PlinthObjectiveCCompiles(written.main, includes));
    }

    static void expectGolden(const QString& fixture, const QString& fileName, const QString& text)
    {
        // A golden path is fixture/file under export_ios/appdelegate. An empty returned string
        // means the text matched.
        EXPECT_EQ(PlinthCompareGolden(QStringLiteral("export_ios/appdelegate/%1/%2").arg(fixture, fileName), text.toUtf8()),
                  QString());
    }

    // Each test gets a fresh folder, removed when the fixture is destroyed.
    QTemporaryDir folder;
};

TEST_F(IOSAppDelegate, PlainProjectWritesDelegateAndMain)
{
    ExportTestProject project;
    auto home = project.addScreen(QStringLiteral("Home"));
    home->navBar = true;
    // The quotes in this screen name test escaping in the generated code.
    project.addScreen(QStringLiteral("Say \"Hi\""));
    // Connecting the root's prime input to Home makes Home the first screen.
    project.root->primeInput()->connectToOutput(home->primeOutput());
    project.add(std::make_shared<QBTLocalizationSheetNode>()); // screens read texts through the delegate

    const AppDelegateExport written = exportProject(project);
    ASSERT_TRUE(written.written) << written.error.description.toStdString();
    expectGolden(QStringLiteral("plain"), QStringLiteral("ZEBAppDelegate.h"), written.header);
    expectGolden(QStringLiteral("plain"), QStringLiteral("ZEBAppDelegate.m"), written.implementation);
    expectGolden(QStringLiteral("plain"), QStringLiteral("main.m"), written.main);
    expectCompiles(written);
    // The screens' localized-text macro reads the sheet through the delegate.
    EXPECT_TRUE(PlinthObjectiveCCompiles(QStringLiteral("#import \"ZEBAppDelegate.h\"\n\n"
                                                        "NSString *greeting(void) { return ZEBLocalizedString(@\"hello\", @\"Hi\"); }\n"),
                                         {QStringLiteral("-iquote"), written.sources}));
}

// Avatar and City persist locally, while Route does not. City's text holds a non-ASCII letter,
// quotes and a newline to test escaping into Objective-C literals. City also feeds the highlight
// colour. A switch reading Route is the first screen.
TEST_F(IOSAppDelegate, DataSlotsPersistAndASwitchPicksTheFirstScreen)
{
    ExportTestProject project;
    project.addScreen(QStringLiteral("Home"));
    project.addScreen(QStringLiteral("Detail"));
    auto avatar = project.add(std::make_shared<QBTDataSlotNode>(QStringLiteral("Avatar")));
    avatar->setSlotType(QBTDataSlotValue::kQBTDataSlotTypeImage);
    avatar->setRuntimeLocalPersistenceEnabled(true);
    auto city = project.add(std::make_shared<QBTDataSlotNode>(QStringLiteral("City")));
    city->setRuntimeLocalPersistenceEnabled(true);
    city->setObjectValue(QStringLiteral("Z\u00fcrich \"old\"\ntown"));
    auto route = project.add(std::make_shared<QBTDataSlotNode>(QStringLiteral("Route")));
    route->setObjectValue(QStringLiteral("home"));
    auto router = project.add(std::make_shared<QBTSwitchNode>(QStringLiteral("Router")));
    router->setDataSlot(route);
    project.root->primeInput()->connectToOutput(router->primeOutput());
    project.root->setHightlightColorDataSlot(city);

    const AppDelegateExport written = exportProject(project);
    ASSERT_TRUE(written.written) << written.error.description.toStdString();
    expectGolden(QStringLiteral("slots"), QStringLiteral("ZEBAppDelegate.h"), written.header);
    expectGolden(QStringLiteral("slots"), QStringLiteral("ZEBAppDelegate.m"), written.implementation);
    expectCompiles(written);
}

// Page index 3 should make the generated code select a tab on first launch. The two bar styles use
// custom fonts that must be registered.
TEST_F(IOSAppDelegate, TabBarFirstScreenOpensItsTabAndBarFontsAreRegistered)
{
    ExportTestProject project;
    auto tabs = project.addScreen(QStringLiteral("Tabs"));
    tabs->setMenuFormat(QBTMenuFormatTabBar);
    project.root->primeInput()->connectToOutput(tabs->primeOutput());
    project.root->setFirstLaunchTargetPageIdx(3);
    auto title = std::make_shared<QBTTextStyleDescriptor>();
    title->setUseSystemFont(false);
    title->setCustomFontPostscriptName(QStringLiteral("Chalkboard")); // iOS knows it by another name
    title->setBaseFontSizeInPoints(17);
    project.root->setNavBarTitleStyle(title);
    auto action = std::make_shared<QBTTextStyleDescriptor>();
    action->setUseSystemFont(false);
    action->setCustomFontPostscriptName(QStringLiteral("AvenirNext-DemiBold"));
    action->setBaseFontSizeInPoints(15.3);
    project.root->setActionTextStyle(action);

    AppDelegateExport written = exportProject(project);
    ASSERT_TRUE(written.written) << written.error.description.toStdString();
    expectGolden(QStringLiteral("tabbar"), QStringLiteral("ZEBAppDelegate.m"), written.implementation);
    expectCompiles(written);
    // "AvenirNext-DemiBold" comes through the lookup unchanged. "Chalkboard" is registered as
    // "ChalkboardSE-Regular".
    EXPECT_EQ(written.fonts, (std::set<QString>{"AvenirNext-DemiBold", "ChalkboardSE-Regular"}));

    // No tab chosen: the controller keeps its own first tab.
    project.root->setFirstLaunchTargetPageIdx(0);
    // Exporting again into the same folder rewrites its files.
    written = exportProject(project);
    ASSERT_TRUE(written.written);
    EXPECT_FALSE(written.implementation.contains(QStringLiteral("setSelectedIndex")));
    EXPECT_TRUE(written.implementation.contains(QStringLiteral("ZEBTabsViewController *firstLaunchViewCtrl")));
}

// Two sheets share one web service. The quotes in Products' path and query test escaping, and
// Products alone persists locally. Push and Stats both declare the same remote-notification
// method, while Quiet declares nothing.
TEST_F(IOSAppDelegate, SheetsServicesAndCloudLogin)
{
    ExportTestProject project;
    auto home = project.addScreen(QStringLiteral("Home"));
    project.root->primeInput()->connectToOutput(home->primeOutput());
    auto catalogue = project.add(std::make_shared<AppDelegateWebService>(QStringLiteral("Catalogue")));
    auto products = project.add(std::make_shared<QBTDataSheetNode>(QStringLiteral("Products")));
    products->setWebServiceNode(catalogue);
    products->setWebServicePath(QStringLiteral("items/\"all\""));
    products->setWebServiceQuery(QStringLiteral("category=\"toys\""));
    products->setRuntimeLocalPersistenceEnabled(true);
    auto orders = project.add(std::make_shared<QBTDataSheetNode>(QStringLiteral("Orders")));
    orders->setWebServiceNode(catalogue);
    orders->setWebServicePath(QStringLiteral("orders"));

    // Both Push and Stats declare this declaration, so the header must carry it only once and its
    // body must collect both answers.
    const QString sharedDeclaration = QStringLiteral(
        "- (void)application:(UIApplication *)application didRegisterForRemoteNotificationsWithDeviceToken:(NSData *)token;");
    const QString sharedIdentifier = QStringLiteral("application:didRegisterForRemoteNotificationsWithDeviceToken:");
    auto push = project.add(std::make_shared<AppDelegateService>(QStringLiteral("Push")));
    push->protocols = {QStringLiteral("PushReceiving")};
    push->imports = QStringLiteral("#import \"PushSupport.h\"");
    push->supportHeader = QStringLiteral("#import <Foundation/Foundation.h>\n\n@protocol PushReceiving\n@end\n");
    push->interfaceCode = QStringLiteral("@property (nonatomic, copy) NSData *pushToken;\n");
    push->declarations = {sharedDeclaration, QStringLiteral("- (void)refreshPushToken;")};
    // Besides the selectors it declares, Push answers the launch and become-active hooks by name.
    push->code = {{sharedIdentifier, QStringLiteral("self.pushToken = token;")},
                  {QStringLiteral("refreshPushToken"), QStringLiteral("NSLog(@\"refresh\");")},
                  {QStringLiteral("didFinishLaunchingWithOptions"), QStringLiteral("[self refreshPushToken];")},
                  {QStringLiteral("didBecomeActive"), QStringLiteral("[self refreshPushToken];")}};
    push->implementationCode = QStringLiteral("- (void)clearPushToken\n{\n    self.pushToken = nil;\n}\n");
    auto stats = project.add(std::make_shared<AppDelegateService>(QStringLiteral("Stats")));
    // Stats declares only the shared method, but it also answers refreshPushToken, which Push
    // declared.
    stats->declarations = {sharedDeclaration};
    stats->code = {{sharedIdentifier, QStringLiteral("NSLog(@\"token %@\", token);")},
                   {QStringLiteral("refreshPushToken"), QStringLiteral("NSLog(@\"not declared by Stats\");")},
                   {QStringLiteral("willTerminate"), QStringLiteral("NSLog(@\"bye\");")}};
    // A node that only answers questions of the app delegate, and declares nothing, contributes no bodies.
    auto quiet = project.add(std::make_shared<AppDelegateService>(QStringLiteral("Quiet")));
    quiet->code = {{sharedIdentifier, QStringLiteral("NSLog(@\"never\");")}};

    {
        // The login method's imports need the header; the service's classes would write it.
        QDir().mkpath(folder.filePath(QStringLiteral("Zebra Shop")));
        // The file is closed when this block ends, so its contents are on disk before the export.
        QFile login(folder.filePath(QStringLiteral("Zebra Shop/LoginSupport.h")));
        ASSERT_TRUE(login.open(QIODevice::WriteOnly));
        login.write("#import <Foundation/Foundation.h>\n");
    }
    const AppDelegateExport written = exportProject(project);
    ASSERT_TRUE(written.written) << written.error.description.toStdString();
    // Two sheets but one service, so only one load method is written.
    EXPECT_EQ(catalogue->loadMethodsWritten, 1);
    expectGolden(QStringLiteral("services"), QStringLiteral("ZEBAppDelegate.h"), written.header);
    expectGolden(QStringLiteral("services"), QStringLiteral("ZEBAppDelegate.m"), written.implementation);
    expectCompiles(written);
    EXPECT_EQ(written.implementation.count(QStringLiteral("- (void)loadData_catalogue:")), 1);
    EXPECT_EQ(written.implementation.count(QStringLiteral("scheduledTimerWithTimeInterval:1.0 ")), 2);
    // Two services declare the same selector, but the header declares it only once.
    EXPECT_EQ(written.header.count(QStringLiteral("didRegisterForRemoteNotificationsWithDeviceToken:")), 1);
    EXPECT_FALSE(written.implementation.contains(QStringLiteral("never")));
    // A service that declares something is asked for every selector declared so far.
    EXPECT_TRUE(written.implementation.contains(QStringLiteral("not declared by Stats")));

    // The same project gives the same bytes.
    const AppDelegateExport again = exportProject(project);
    EXPECT_EQ(again.header, written.header);
    EXPECT_EQ(again.implementation, written.implementation);
}

// Maps offers MapKit and CoreLocation, and Where repeats CoreLocation. The header must hold each
// module once after UIKit, with CoreLocation before MapKit.
TEST_F(IOSAppDelegate, ModulesAreImportedOnceInOrder)
{
    ExportTestProject project;
    project.add(std::make_shared<AppDelegateService>(QStringLiteral("Maps")))->modules = {QStringLiteral("MapKit"),
                                                                                      QStringLiteral("CoreLocation")};
    project.add(std::make_shared<AppDelegateService>(QStringLiteral("Where")))->modules = {QStringLiteral("CoreLocation")};
    const AppDelegateExport written = exportProject(project);
    ASSERT_TRUE(written.written);
    EXPECT_TRUE(written.header.contains(QStringLiteral("#import <UIKit/UIKit.h>\n@import CoreLocation;\n@import MapKit;\n\n")))
        << written.header.toStdString();
}

// Without a connection from the root there is no first screen. The app then starts with Alpha, the
// first screen added, and a warning is logged.
TEST_F(IOSAppDelegate, WithoutFirstScreenTheAppStartsWithTheFirstWrittenScreen)
{
    ExportTestProject project;
    project.addScreen(QStringLiteral("Alpha"));
    project.addScreen(QStringLiteral("Beta"));
    AppDelegateExport written = exportProject(project);
    ASSERT_TRUE(written.written);
    EXPECT_TRUE(written.implementation.contains(
        QStringLiteral("ZEBAlphaViewController *firstLaunchViewCtrl = [[ZEBAlphaViewController alloc] init];")));
    EXPECT_TRUE(written.warnings.join('\n').contains(QStringLiteral("no first screen")));
    expectCompiles(written);

    ExportTestProject empty;
    // With no screens at all, the delegate falls back to a plain UIViewController.
    written = exportProject(empty);
    ASSERT_TRUE(written.written);
    EXPECT_TRUE(written.implementation.contains(
        QStringLiteral("UIViewController *firstLaunchViewCtrl = [[UIViewController alloc] init];")));
    expectCompiles(written);
}

// A templates folder with no template makes the write fail with the app delegate error code and
// leave no implementation.
TEST_F(IOSAppDelegate, MissingTemplateOrUnwritableMainFailsTheRun)
{
    ExportTestProject project;
    QTemporaryDir templates; // holds no template at all
    AppDelegateExport written = exportProject(project, [&](QBTAppExporter_iOS7& exporter) {
        exporter.setTemplatesFolder(templates.path());
    });
    EXPECT_FALSE(written.written);
    EXPECT_EQ(written.error.code, kQBTIOSExportAppDelegateError);
    EXPECT_TRUE(written.implementation.isEmpty());

    // A folder where main.m goes.
    ASSERT_TRUE(QDir().mkpath(folder.filePath(QStringLiteral("Zebra Shop/main.m/inside"))));
    written = exportProject(project);
    EXPECT_FALSE(written.written);
    EXPECT_TRUE(written.error.description.contains(QStringLiteral("main.m"))) << written.error.description.toStdString();
}

} // namespace
