/*
 * Runs whole iOS exports of small test projects through QBTAppExporter_iOS7::writeAppPatch, then
 * checks what the run leaves behind in the output folder and in the exporter's accessors. Each
 * test builds an ExportTestProject and adds screens or service nodes whose doubles script their
 * answers or record what they were asked. Some tests swap in an Xcode project writer or app
 * delegate writer that captures or throws. The fixture registers the model and test writers, fixes
 * the header clock and the user id used in bundle identifiers, and undoes both in TearDown. Two
 * small XML readers pull a string or an array out of a property list by key.
 */
#include "IOSExportTestSupport.h"
#include "PlinthOracles.h"
#include "PlinthExportWriters.h"
#include "PlinthTestSupport.h"
#include "QBTAssetFolderNode.h"
#include "QBTAssetFolderNodeExport.h"
#include "QBTDataSheetNode.h"
#include "QBTDataSheetSaveCodeWriting.h"
#include "QBTDataSheetWebService.h"
#include "QBTExportContext.h"
#include "QBTExportUserIdentity.h"
#include "QBTProjectTypes.h"
#include "QBTScreenTypes.h"
#include "QBTStencilReachPass.h"
#include "ZWFontLookupPass.h"
#include "ZWLog.h"

#include <QXmlStreamReader>
#include <clocale>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

// The support header's classes declare themselves with ZW_OBJECT; these macros give the matching
// definitions, each naming its base class.
ZW_DEFINE_CLASS(ExportTestRootNode, QBTAppPatchRootNode)
ZW_DEFINE_CLASS(ExportTestScreen, QBTMenuFragment)
ZW_DEFINE_CLASS(ExportTestService, QBTProjectNode)

namespace {

// Holds one temporary output folder per test; QTemporaryDir removes it when the fixture is
// destroyed.
class IOSExportRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Model and screen types come first, then the test writers, which must follow every writer
        // of the model.
        QBTProjectRegisterTypes();
        QBTScreensRegisterTypes();
        RegisterIOSExportTestWriters();
        qputenv("SOURCE_DATE_EPOCH", "1600000000"); // 2020
        // Every per-user bundle identifier then reads com.exportedByUser-iUSER.<name>, as the
        // expected values below assume.
        QBTSetGlobalUserIdSource([] { return QStringLiteral("iUSER"); });
    }
    void TearDown() override
    {
        // Restoring the global user id source and the environment keeps later tests in the binary
        // free of this fixture's state.
        QBTSetGlobalUserIdSource({});
        qunsetenv("SOURCE_DATE_EPOCH");
    }

    // Runs an export of the project into `folder`; the answer and the error.
    bool exportInto(ExportTestProject& project, const QString& folder, QBTAppExporter_iOS7& exporter, ZWError* error = nullptr)
    {
        return exporter.writeAppPatch(*project.graph, folder, {}, false, QString(), error);
    }

    QTemporaryDir folder;
};

// The run writes the app's sources into a subfolder named after the app, beside the
// <app>.xcodeproj folder, so this only joins the app name onto the output path.
QString sourcesOf(const QTemporaryDir& folder, const QString& app)
{
    return folder.filePath(app);
}

// The text of the <string> that follows `key` in an XML property list, as a reader of the file sees it.
QString plistStringForKey(const QByteArray& plist, const QString& key)
{
    // Example: for <key>A</key><string>x</string>, the key sets found, and the next start element,
    // a <string>, returns "x".
    QXmlStreamReader reader(plist);
    bool found = false;
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement())
            continue;
        // Only the start element right after the matching key counts; any other element, such as
        // <true/>, <array> or <dict>, resets found on the next line, so non-string values read as
        // empty.
        if (found && reader.name() == QLatin1String("string"))
            return reader.readElementText();
        // && short-circuits, so readElementText runs only on key elements; it consumes the key's
        // text and leaves the reader after </key>.
        found = reader.name() == QLatin1String("key") && reader.readElementText() == key;
    }
    // A missing key and an empty string value give the same empty result.
    return QString();
}

// The strings of the <array> that follows `key`.
QStringList plistArrayForKey(const QByteArray& plist, const QString& key)
{
    QXmlStreamReader reader(plist);
    QStringList values;
    bool found = false;
    while (!reader.atEnd()) {
        reader.readNext();
        // The next <key> of any depth ends the collection, so every <string> between the matching
        // key and that key is taken, e.g. the fonts of a UIAppFonts array.
        if (reader.isStartElement() && reader.name() == QLatin1String("key")) {
            if (found)
                break;
            found = reader.readElementText() == key;
        } else if (found && reader.isStartElement() && reader.name() == QLatin1String("string")) {
            values.append(reader.readElementText());
        }
    }
    // Empty when the key is absent or its array holds no strings.
    return values;
}

} // namespace

// --- names

TEST_F(IOSExportRun, AppNamePrefixAndBundleIdentifier)
{
    // The display name, the bundle id setting (empty uses the per-user default), then the expected
    // app name, class prefix and bundle id.
    struct Case {
        QString displayName;
        QString bundleSetting;
        QString appName, prefix, bundleId;
    };
    // The cases expect a two-letter name to get App appended, the prefix to take the first three
    // characters of the app name upper-cased, and the {{APP_NAME}} placeholder and the default to
    // get the same cleaned name (underscore dropped, space turned into a hyphen).
    const Case cases[] = {
        {"AB", {}, "ABApp", "ABA", "com.exportedByUser-iUSER.ABApp"},
        {QString::fromUtf8("Жук"), {}, QString::fromUtf8("Жук"), "ZEB", "com.exportedByUser-iUSER.n"},
        {"My_App 2", "com.example.{{APP_NAME}}", "My_App 2", "MY_", "com.example.MyApp-2"},
        {"My_App 2", {}, "My_App 2", "MY_", "com.exportedByUser-iUSER.MyApp-2"},
    };
    for (const Case& c : cases) {
        // Labels any failure with the case's display name.
        SCOPED_TRACE(c.displayName.toStdString());
        ExportTestProject project(c.displayName);
        QBTAppExporter_iOS7 exporter;
        exporter.setBundleId(c.bundleSetting);
        QTemporaryDir out;
        ASSERT_TRUE(exporter.writeAppPatch(*project.graph, out.path(), {}, false, {}, nullptr));
        EXPECT_EQ(exporter.appName(), c.appName);
        EXPECT_EQ(exporter.classPrefix(), c.prefix);
        EXPECT_EQ(exporter.bundleId(), c.bundleId);
        EXPECT_EQ(exporter.bundleVersion(), QStringLiteral("1.0"));
        // The Xcode project folder takes the derived app name, e.g. ABApp.xcodeproj for the
        // display name AB.
        EXPECT_TRUE(QFileInfo(out.filePath(c.appName + QStringLiteral(".xcodeproj"))).isDir());
    }
    // With %@ for both arguments the result shows only the fixed parts of the per-user template
    // around the two inserted values.
    EXPECT_EQ(QBTAppExporter_iOS7::bundleIdWithUserId(QStringLiteral("%@"), QStringLiteral("%@")),
              QStringLiteral("com.exportedByUser-%@.%@"));
}

TEST_F(IOSExportRun, ScreenAndDataSheetClassNamesAreUniqueWithoutRegardToCase)
{
    // Three screens whose names differ only in case, a one-letter screen, a sheet named like the
    // sheets' base class and two sheets of the same name.
    ExportTestProject project;
    auto home = project.addScreen(QStringLiteral("Home"));
    auto home2 = project.addScreen(QStringLiteral("home"));
    auto home3 = project.addScreen(QStringLiteral("HOME"));
    auto shortName = project.addScreen(QStringLiteral("X"));
    auto sheet1 = project.add(std::make_shared<QBTDataSheetNode>(QStringLiteral("Sheet1")));
    auto products = project.add(std::make_shared<QBTDataSheetNode>(QStringLiteral("products")));
    auto sheet = project.add(std::make_shared<QBTDataSheetNode>(QStringLiteral("sheet")));
    auto itemsA = project.add(std::make_shared<QBTDataSheetNode>(QStringLiteral("Items")));
    auto itemsB = project.add(std::make_shared<QBTDataSheetNode>(QStringLiteral("Items")));

    QStringList firstRun;
    // Two runs, each with a fresh exporter over the same graph, must assign the same names, so
    // naming may depend only on the project.
    for (int run = 0; run < 2; ++run) {
        QBTAppExporter_iOS7 exporter;
        QTemporaryDir out;
        ASSERT_TRUE(exporter.writeAppPatch(*project.graph, out.path(), {}, false, {}, nullptr));
        const QStringList names = {exporter.classNameForFragment(home.get()),  exporter.classNameForFragment(home2.get()),
                                   exporter.classNameForFragment(home3.get()), exporter.classNameForFragment(shortName.get()),
                                   exporter.classNameForFragment(sheet1.get()), exporter.classNameForFragment(products.get()),
                                   exporter.classNameForFragment(sheet.get()), exporter.classNameForFragment(itemsA.get()),
                                   exporter.classNameForFragment(itemsB.get())};
        // The first Home keeps the plain name; later case-insensitive clashes keep their own
        // spelling, with Screen and then Screen2 inserted.
        EXPECT_EQ(names.mid(0, 3), (QStringList{"ZEBHomeViewController", "ZEBHomeScreenViewController",
                                                "ZEBHOMEScreen2ViewController"}));
        // The one-letter name is expected to give way to a generated name with this fixed start
        // that contains no hexadecimal address.
        EXPECT_TRUE(names[3].startsWith(QStringLiteral("ZEBTavrinFragment"))) << names[3].toStdString();
        EXPECT_FALSE(names[3].contains(QStringLiteral("0x")));
        // The sheet named "sheet" would take the name of the sheets' base class, and two sheets one class.
        EXPECT_EQ(names.mid(4), (QStringList{"ZEBDataSheet1", "ZEBDataSheetProducts", "ZEBDataSheet2",
                                             "ZEBDataSheetItems", "ZEBDataSheetItems2"}));
        // The variable name drops the class prefix and starts in lower case, keeping the 2 that
        // sets the second Items sheet apart.
        EXPECT_EQ(exporter.varNameForDataSheet(products.get()), QStringLiteral("dataSheetProducts"));
        EXPECT_EQ(exporter.varNameForDataSheet(itemsB.get()), QStringLiteral("dataSheetItems2"));
        // Each sheet class must have its implementation file in the app's sources folder.
        for (const QString& sheetClass : names.mid(4))
            EXPECT_TRUE(QFileInfo::exists(out.filePath(QStringLiteral("Zebra Shop/") + sheetClass + QStringLiteral(".m"))));
        if (run == 0)
            firstRun = names;
        else
            EXPECT_EQ(names, firstRun);
    }
}

// --- the folder and its files

TEST_F(IOSExportRun, WritesTheProjectFolderAndRenewsOnlyTheAssetCatalogue)
{
    ExportTestProject project;
    auto start = project.addScreen(QStringLiteral("Start"));
    auto hidden = project.addScreen(QStringLiteral("Hidden"));
    // Hidden's writer refuses the iOS target, so the run must never ask it for a class.
    hidden->exported = false;
    auto refused = project.addScreen(QStringLiteral("Refused"));
    // Refused is asked but answers NO; its validation message is expected among the warnings.
    refused->answer = false;
    refused->validationMessage = QStringLiteral("Refused is not set up");

    const QString sources = sourcesOf(folder, QStringLiteral("Zebra Shop"));
    // Stray files planted before the run: the one inside Images.xcassets must be gone afterwards,
    // while the one directly in the sources folder must survive.
    QDir().mkpath(sources + QStringLiteral("/Images.xcassets/old.imageset"));
    // Opening a QFile for writing creates an empty file, which is closed when the temporary QFile
    // is destroyed.
    QFile(sources + QStringLiteral("/Images.xcassets/old.imageset/stray.png")).open(QIODevice::WriteOnly);
    QFile(sources + QStringLiteral("/stray.txt")).open(QIODevice::WriteOnly);

    QBTAppExporter_iOS7 exporter;
    ASSERT_TRUE(exportInto(project, folder.path(), exporter));
    EXPECT_EQ(project.root->iconRenders, 1); // five icons from one render

    // Only Start's view controller pair is expected among the screens, and the data-sheet base
    // class is written although the project has no sheets.
    const QStringList expected = {
        "Zebra Shop/Images.xcassets/AppIcon.appiconset/icon-60px@2x.png",
        "Zebra Shop/Images.xcassets/AppIcon.appiconset/icon-76px.png",
        "Zebra Shop/Images.xcassets/AppIcon.appiconset/icon-76px@2x.png",
        "Zebra Shop/Images.xcassets/AppIcon.appiconset/icon-83.5px@2x.png",
        "Zebra Shop/Images.xcassets/AppIcon.appiconset/icon-1024px.png",
        "Zebra Shop/Images.xcassets/AppIcon.appiconset/Contents.json",
        "Zebra Shop/Zebra Shop-Prefix.pch",
        "Zebra Shop/Zebra Shop-Info.plist",
        "Zebra Shop/LaunchScreen.storyboard",
        "Zebra Shop/en.lproj/InfoPlist.strings",
        "Zebra Shop/en.lproj/Zebra Shop.strings",
        "Zebra Shop/ZEBDataSheet.h",
        "Zebra Shop/ZEBDataSheet.m",
        "Zebra Shop/ZEBStartViewController.h",
        "Zebra Shop/ZEBStartViewController.m",
        "Zebra Shop/stray.txt",
    };
    // Keyed by paths relative to the output folder, as the expected list shows.
    const QMap<QString, QByteArray> files = PlinthFilesBelow(folder.path());
    for (const QString& path : expected)
        EXPECT_TRUE(files.contains(path)) << path.toStdString();
    EXPECT_FALSE(files.contains(QStringLiteral("Zebra Shop/Images.xcassets/old.imageset/stray.png")));
    // No service asks for entitlements, so the run must write no entitlements file.
    EXPECT_FALSE(files.contains(QStringLiteral("Zebra Shop/Zebra Shop.entitlements")));
    EXPECT_TRUE(QFileInfo(folder.filePath(QStringLiteral("Zebra Shop.xcodeproj"))).isDir());
    // 83.5 points at 2x gives 167 pixels, checked by reading the PNG back.
    EXPECT_EQ(QImage(folder.filePath(QStringLiteral("Zebra Shop/Images.xcassets/AppIcon.appiconset/icon-83.5px@2x.png"))).size(),
              QSize(167, 167));

    // Hidden is named but not asked; Refused is asked, answers NO and is warned of, its group dropped.
    EXPECT_TRUE(hidden->askedClassNames.isEmpty());
    EXPECT_EQ(refused->askedClassNames, QStringList{"ZEBRefusedViewController"});
    EXPECT_TRUE(exporter.warningsDuringWrite().contains(QStringLiteral("Refused is not set up")));
    EXPECT_TRUE(exporter.warningsDuringWrite().join('\n').contains(QStringLiteral("'Refused' could not be exported")));
    // The groups exist only during the run; a test that needs them reads them from its own Xcode
    // writer, as below.
    ASSERT_EQ(exporter.groupsWrittenForFragments().size(), 0); // released at the end of the run
    EXPECT_TRUE(exporter.writtenFragmentClasses().count(QStringLiteral("ZEBStartViewController")));
    EXPECT_FALSE(exporter.writtenFragmentClasses().count(QStringLiteral("ZEBRefusedViewController")));

    // The icon set's contents name the five icon files; the JSON parses.
    const auto contents = nlohmann::json::parse(
        files.value(QStringLiteral("Zebra Shop/Images.xcassets/AppIcon.appiconset/Contents.json")).toStdString());
    QStringList named;
    for (const auto& image : contents["images"])
        if (image.contains("filename"))
            named.append(QString::fromStdString(image["filename"].get<std::string>()));
    EXPECT_EQ(named, (QStringList{"icon-60px@2x.png", "icon-76px.png", "icon-76px@2x.png", "icon-83.5px@2x.png",
                                  "icon-1024px.png"}));
    EXPECT_TRUE(PlinthXMLIsWellFormed(files.value(QStringLiteral("Zebra Shop/LaunchScreen.storyboard"))));
}

// Screen files join the screen's group; the group ids count up in hexadecimal.
class GroupRecordingXcodeWriter : public QBTIOSXcodeProjectWriter {
public:
    // Stands in for the Xcode project step, which runs while the exporter still holds the run's
    // groups, fonts and root class; it copies them for the test to read once the run has released
    // them.
    void writeXcodeProject(QBTAppExporter_iOS7& exporter) override
    {
        groups = exporter.groupsWrittenForFragments();
        fonts = exporter.fontFilesByName();
        rootClass = exporter.rootViewControllerClassName();
    }
    QList<QBTXcodeGroupRecord> groups;
    QMap<QString, QString> fonts;
    QString rootClass;
};

// Every screen is written inside the run's font look-up pass (its layout passes measure the same texts) and its
// stencil link pass (each screen and go-to asks which screens the stencils lead to), which end with the run.
TEST_F(IOSExportRun, ScreensAreWrittenInsideTheRunsFontAndStencilLinkPasses)
{
    ExportTestProject project;
    QList<bool> passActive;
    for (const QString& name : {QStringLiteral("One"), QStringLiteral("Two")})
        project.add(std::make_shared<ExportTestScreen>(name))->beforeExport = [&](QBTAppExporter&) {
            passActive.append(ZWFontLookupPass::isActive() && QBTStencilReachPass::isActive());
        };
    // No pass may be active beforehand, so the true values must come from this run.
    ASSERT_FALSE(ZWFontLookupPass::isActive());
    QBTAppExporter_iOS7 exporter;
    ASSERT_TRUE(exportInto(project, folder.path(), exporter));
    EXPECT_EQ(passActive, (QList<bool>{true, true}));
    // Both passes must have ended by the time writeAppPatch returns.
    EXPECT_FALSE(ZWFontLookupPass::isActive());
    EXPECT_FALSE(QBTStencilReachPass::isActive());
}

TEST_F(IOSExportRun, ScreensWriteIntoTheirGroupsInLinkDepthOrder)
{
    ExportTestProject project;
    auto a = project.addScreen(QStringLiteral("Alpha"));
    auto b = project.addScreen(QStringLiteral("Beta"));
    auto writer = std::make_shared<GroupRecordingXcodeWriter>();
    QBTAppExporter_iOS7 exporter;
    exporter.setXcodeProjectWriter(writer);
    ASSERT_TRUE(exportInto(project, folder.path(), exporter));
    // Two unlinked screens give two groups, in the order they were added.
    ASSERT_EQ(writer->groups.size(), 2);
    // The two ids share a fixed stem and differ only in a trailing counter, 01 then 02.
    EXPECT_EQ(writer->groups[0].id, QStringLiteral("5A4D55E51C6DE1BE00900001"));
    EXPECT_EQ(writer->groups[0].name, QStringLiteral("Alpha"));
    EXPECT_EQ(writer->groups[0].children, (QStringList{"ZEBAlphaViewController.h", "ZEBAlphaViewController.m"}));
    EXPECT_EQ(writer->groups[1].id, QStringLiteral("5A4D55E51C6DE1BE00900002"));
}

// --- property lists

TEST_F(IOSExportRun, InfoPlistAndEntitlementsParseAndCarryFontsServicesAndCopyright)
{
    ExportTestProject project;
    project.root->setAppShortCopyright(QStringLiteral("A & B <C>"));
    auto service = project.add(std::make_shared<ExportTestService>());
    // The camera entry has type string; UIBackgroundModes has type "script", which the run is
    // expected to leave out of the list.
    service->infoPlist = QVariantMap{
        {QStringLiteral("NSCameraUsageDescription"), plistEntry(QStringLiteral("string"), QStringLiteral("Scan <codes> & more"))},
        {QStringLiteral("UIBackgroundModes"), plistEntry(QStringLiteral("script"), QStringLiteral("x"))}};
    // A "true" entry carries no value and is expected as an empty element of that name.
    service->entitlements = QVariantMap{
        {QStringLiteral("aps-environment"), plistEntry(QStringLiteral("string"), QStringLiteral("development"))},
        {QStringLiteral("com.apple.developer.icloud"), plistEntry(QStringLiteral("true"), QString())}};
    // Each key of the capabilities map is expected back from exporter.capabilities().
    service->capabilities = QVariantMap{{QStringLiteral("com.apple.Push"), QVariantMap{{"enabled", 1}}}};

    QBTAppExporter_iOS7 exporter;
    // Registered before the run, this font must not reach UIAppFonts, which is expected to list
    // DejaVuSans only.
    exporter.registerFontNamed(QStringLiteral("ignored before the run"), nullptr);
    // Fonts are registered by the writers during the run; a screen stands in for them.
    auto fonts = project.add(std::make_shared<ExportTestScreen>(QStringLiteral("Fonts")));
    // Captures a raw pointer; capturing the shared_ptr in a callback stored on the same screen
    // would keep the screen alive in a cycle.
    fonts->beforeExport = [screen = fonts.get()](QBTAppExporter& e) {
        e.registerFontNamed(QStringLiteral("DejaVuSans"), screen);
        e.registerFontNamed(QStringLiteral("Times-Bold"), screen);
    };
    // Lets the run find DejaVuSans among the project fonts and copy it; Times-Bold must end up
    // neither listed nor warned of.
    PlinthTestUseProjectFonts();
    ASSERT_TRUE(exportInto(project, folder.path(), exporter));

    const QString sources = sourcesOf(folder, QStringLiteral("Zebra Shop"));
    const QString infoPath = sources + QStringLiteral("/Zebra Shop-Info.plist");
    EXPECT_TRUE(PlinthPropertyListParses(infoPath));
    const QByteArray info = readAll(infoPath);
    EXPECT_EQ(plistStringForKey(info, QStringLiteral("NSHumanReadableCopyright")), QStringLiteral("Copyright 2020 A & B <C>"));
    EXPECT_EQ(plistStringForKey(info, QStringLiteral("NSCameraUsageDescription")), QStringLiteral("Scan <codes> & more"));
    // No service asked for this key, yet it is expected with a fixed wording.
    EXPECT_EQ(plistStringForKey(info, QStringLiteral("NSPhotoLibraryUsageDescription")),
              QStringLiteral("Photos can be used within the app"));
    // The space in Zebra Shop becomes a hyphen in the bundle id.
    EXPECT_EQ(plistStringForKey(info, QStringLiteral("CFBundleIdentifier")), QStringLiteral("com.exportedByUser-iUSER.Zebra-Shop"));
    EXPECT_FALSE(info.contains("UIBackgroundModes")); // "script" is no property-list element
    EXPECT_EQ(plistArrayForKey(info, QStringLiteral("UIAppFonts")), QStringList{"DejaVuSans.ttf"});
    EXPECT_TRUE(QFileInfo::exists(sources + QStringLiteral("/DejaVuSans.ttf")));
    EXPECT_FALSE(exporter.warningsDuringWrite().join('\n').contains(QStringLiteral("Times-Bold")));

    const QString entitlements = sources + QStringLiteral("/Zebra Shop.entitlements");
    EXPECT_TRUE(PlinthPropertyListParses(entitlements));
    EXPECT_EQ(plistStringForKey(readAll(entitlements), QStringLiteral("aps-environment")), QStringLiteral("development"));
    EXPECT_TRUE(readAll(entitlements).contains("<true></true>"));
    EXPECT_EQ(exporter.capabilities(), QStringList{"com.apple.Push"});
}

TEST_F(IOSExportRun, OrientationsFollowTheRootNode)
{
    struct Case {
        bool portrait, landscape;
        QStringList orientations;
    };
    // With neither flag set the orientation array is expected empty.
    const Case cases[] = {
        {true, false, {"UIInterfaceOrientationPortrait"}},
        {false, true, {"UIInterfaceOrientationLandscapeLeft", "UIInterfaceOrientationLandscapeRight"}},
        {false, false, {}},
    };
    for (const Case& c : cases) {
        ExportTestProject project;
        project.root->setSupportsPortraitLayouts(c.portrait);
        project.root->setSupportsLandscapeLayouts(c.landscape);
        QBTAppExporter_iOS7 exporter;
        QTemporaryDir out;
        ASSERT_TRUE(exporter.writeAppPatch(*project.graph, out.path(), {}, false, {}, nullptr));
        const QString info = out.filePath(QStringLiteral("Zebra Shop/Zebra Shop-Info.plist"));
        EXPECT_TRUE(PlinthPropertyListParses(info));
        EXPECT_EQ(plistArrayForKey(readAll(info), QStringLiteral("UISupportedInterfaceOrientations")), c.orientations);
        EXPECT_TRUE(plistStringForKey(readAll(info), QStringLiteral("NSHumanReadableCopyright")).isEmpty());
    }
}

TEST_F(IOSExportRun, StringsTableEscapesQuotesBackslashesAndBreaks)
{
    ExportTestProject project;
    project.add(std::make_shared<ExportTestScreen>(QStringLiteral("Strings")))->beforeExport = [](QBTAppExporter& e) {
        e.addStringResource(QStringLiteral("say \"hi\"\\\n\tbye"), QStringLiteral("greet\"ing"));
    };
    QBTAppExporter_iOS7 exporter;
    ASSERT_TRUE(exportInto(project, folder.path(), exporter));
    // The second argument is the key on the left of =; in both parts each double quote, backslash,
    // line break and tab must be written as a backslash escape, and the line ends in a semicolon.
    EXPECT_EQ(readAll(folder.filePath(QStringLiteral("Zebra Shop/en.lproj/Zebra Shop.strings"))),
              QByteArray("\"greet\\\"ing\" = \"say \\\"hi\\\"\\\\\\n\\tbye\";\n"));
}

// --- failures

TEST_F(IOSExportRun, ExceptionsEndTheRunAtTheirStretch)
{
    {
        ExportTestProject project;
        // The icon render throws before any screen is asked, so the error carries the exception's
        // text and no screen ran.
        project.root->throwOnIcon = true;
        auto screen = project.addScreen(QStringLiteral("Start"));
        QBTAppExporter_iOS7 exporter;
        ZWError error;
        EXPECT_FALSE(exportInto(project, folder.path(), exporter, &error));
        EXPECT_EQ(error.domain, QStringLiteral("QBTAppExportErrorDomain"));
        // Each stretch of the run has its own error code: 5401 for the icon here, 5403 for a
        // screen and 5404 for the app delegate below.
        EXPECT_EQ(error.code, 5401);
        EXPECT_EQ(error.description, QStringLiteral("icon patch cannot be drawn"));
        EXPECT_TRUE(screen->askedClassNames.isEmpty());
    }
    {
        ExportTestProject project;
        auto screen = project.addScreen(QStringLiteral("Broken"));
        screen->throwOnExport = true;
        QBTAppExporter_iOS7 exporter;
        ZWError error;
        // Collects log lines while it exists, so the screen's exception must show up in the log as
        // well as in the error.
        ZWLogCapture log;
        EXPECT_FALSE(exportInto(project, folder.path(), exporter, &error));
        EXPECT_EQ(error.code, 5403);
        EXPECT_EQ(error.description, QStringLiteral("layout failed"));
        EXPECT_TRUE(log.contains(QStringLiteral("** exception writing iOS fragment 'Broken': layout failed")));
        // The export context pushed for the failing screen must be popped although the exception
        // left its writer.
        EXPECT_TRUE(exporter.exportContextStack().isEmpty());
    }
    {
        // A delegate writer that throws a std::logic_error, not a runtime_error, must still end
        // the run with the delegate's code.
        struct ThrowingWriter : QBTIOSAppDelegateWriter {
            void writeAppDelegateAndMain(QBTAppExporter_iOS7&, TBNMutablePatch&) override
            {
                throw std::logic_error("no delegate");
            }
        };
        ExportTestProject project;
        QBTAppExporter_iOS7 exporter;
        exporter.setAppDelegateWriter(std::make_shared<ThrowingWriter>());
        ZWError error;
        EXPECT_FALSE(exportInto(project, folder.path(), exporter, &error));
        EXPECT_EQ(error.code, 5404);
    }
}

TEST_F(IOSExportRun, AnUnreadableTemplateFailsTheRunButTheOtherFilesAreWritten)
{
    QTemporaryDir templates;
    const QDir original(QBTAppExporter::applicationTemplatesFolder() + QStringLiteral("/ios"));
    // Copies every template but ios_project_pch.txt into a private folder, so exactly one template
    // is missing.
    for (const QString& name : original.entryList(QDir::Files)) {
        if (name != QLatin1String("ios_project_pch.txt"))
            QFile::copy(original.filePath(name), templates.filePath(name));
    }
    ExportTestProject project;
    project.addScreen(QStringLiteral("Start"));
    QBTAppExporter_iOS7 exporter;
    exporter.setTemplatesFolder(templates.path());
    ZWError error;
    EXPECT_FALSE(exportInto(project, folder.path(), exporter, &error));
    EXPECT_EQ(error.code, kQBTAppExportTemplateError);
    // The description must name the missing template.
    EXPECT_TRUE(error.description.contains(QStringLiteral("ios_project_pch")));
    const QString sources = sourcesOf(folder, QStringLiteral("Zebra Shop"));
    // The prefix header is missing, but files from other templates and the screen's class are
    // present, so the run is expected to keep writing and report the failure at the end.
    EXPECT_FALSE(QFileInfo::exists(sources + QStringLiteral("/Zebra Shop-Prefix.pch")));
    EXPECT_TRUE(QFileInfo::exists(sources + QStringLiteral("/Zebra Shop-Info.plist")));
    EXPECT_TRUE(QFileInfo::exists(sources + QStringLiteral("/ZEBStartViewController.m")));
    EXPECT_TRUE(QFileInfo::exists(sources + QStringLiteral("/LaunchScreen.storyboard")));
}

// --- plug-in libraries

TEST_F(IOSExportRun, PluginLibrariesAreCopiedOrCountAsSystemLibraries)
{
    QTemporaryDir bundle;
    // Plug-in libraries are looked up under Contents/Libraries/iOS inside the bundle.
    const QString libraries = bundle.filePath(QStringLiteral("Contents/Libraries/iOS"));
    QDir().mkpath(libraries + QStringLiteral("/Shipped.framework/Headers"));
    QFile(libraries + QStringLiteral("/Shipped.framework/Headers/Shipped.h")).open(QIODevice::WriteOnly);
    QFile(libraries + QStringLiteral("/libfoo.a")).open(QIODevice::WriteOnly);
    // x.framework lies outside that folder; "../x.framework" reaches it by climbing out and must
    // be copied nowhere and not recorded.
    QFile(bundle.filePath(QStringLiteral("x.framework"))).open(QIODevice::WriteOnly);

    ExportTestProject project;
    auto service = project.add(std::make_shared<ExportTestService>());
    service->bundlePath = bundle.path();
    // libfoo.a has an unsupported suffix and is only logged; CoreLocation.framework and libz.tbd
    // are not in the folder and are expected as system libraries; Shipped.framework is present and
    // copied with its headers.
    service->libraries = QStringList{"libfoo.a", "Shipped.framework", "CoreLocation.framework", "libz.tbd",
                                     "../x.framework"};
    // Only Shipped.framework is expected among the embedded binaries; the missing one is logged.
    service->embedded = QStringList{"Shipped.framework", "Missing.framework", "../x.framework"};
    QBTAppExporter_iOS7 exporter;
    QStringList systemLibraries, embedded;
    // Points at the test's locals, which outlive the run, since writeXcodeProject is called within
    // exportInto.
    struct ListWriter : QBTIOSXcodeProjectWriter {
        QStringList* system;
        QStringList* embedded;
        void writeXcodeProject(QBTAppExporter_iOS7& e) override
        {
            *system = e.systemLibsIncluded();
            *embedded = e.embeddedBinaries();
        }
    };
    auto writer = std::make_shared<ListWriter>();
    writer->system = &systemLibraries;
    writer->embedded = &embedded;
    exporter.setXcodeProjectWriter(writer);
    ZWLogCapture log;
    ASSERT_TRUE(exportInto(project, folder.path(), exporter));

    const QString sources = sourcesOf(folder, QStringLiteral("Zebra Shop"));
    EXPECT_TRUE(log.contains(QStringLiteral("'libfoo.a' is not in supported format (should be .framework or .tbd).")));
    EXPECT_FALSE(QFileInfo::exists(sources + QStringLiteral("/libfoo.a")));
    EXPECT_TRUE(QFileInfo::exists(sources + QStringLiteral("/Shipped.framework/Headers/Shipped.h")));
    EXPECT_EQ(systemLibraries, (QStringList{"CoreLocation.framework", "libz.tbd"}));
    EXPECT_EQ(embedded, QStringList{"Shipped.framework"});
    EXPECT_TRUE(log.contains(QStringLiteral("file not found for 'Missing.framework'")));
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("x.framework"))));
    EXPECT_FALSE(exporter.writtenFiles().contains(QStringLiteral("../x.framework")));
    // The service's own class file is recorded under its bare file name.
    EXPECT_TRUE(exporter.writtenFiles().contains(QStringLiteral("ServiceHelper.m")));
}

// --- the same project, the same bytes

TEST_F(IOSExportRun, TwoExportsIntoOneFolderAreByteIdenticalInAnyLocale)
{
    ExportTestProject project;
    project.root->setAppShortCopyright(QStringLiteral("Zebra Works"));
    project.addScreen(QStringLiteral("Start"));
    project.addScreen(QStringLiteral("X"));
    project.add(std::make_shared<QBTDataSheetNode>(QStringLiteral("Products")));
    // The Xcode project's object identifiers derive from the folder's path: a fixed folder, so the run's
    // files can be compared with what every run before wrote.
    const PlinthFixedExportFolder folder(QStringLiteral("ios-run"));
    ASSERT_TRUE(folder.isHeld());
    const QString& fixed = folder.path();
    QBTAppExporter_iOS7 first;
    ASSERT_TRUE(exportInto(project, fixed, first));
    const QMap<QString, QByteArray> before = PlinthFilesBelow(fixed);
    // An empty text means every written file matched the stored copies.
    EXPECT_EQ(PlinthCompareGoldenFiles(QStringLiteral("exports/ios-run"), before).toStdString(), "");

    // Saves the C numeric locale (a null answer counts as "C") before switching to German, whose
    // decimal comma would change the bytes of any number formatted by locale.
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = old ? old : "C";
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    QLocale::setDefault(QLocale(QLocale::German));
    QBTAppExporter_iOS7 second;
    // The answer is held until both locales are restored, so a failed assertion cannot leave the
    // process in German.
    const bool answer = exportInto(project, fixed, second);
    QLocale::setDefault(QLocale::c());
    std::setlocale(LC_NUMERIC, saved.c_str());
    ASSERT_TRUE(answer);
    const QMap<QString, QByteArray> after = PlinthFilesBelow(fixed);
    // First the same set of files, then the same bytes in each.
    EXPECT_EQ(before.keys(), after.keys());
    for (auto it = before.begin(); it != before.end(); ++it)
        EXPECT_EQ(it.value(), after.value(it.key())) << it.key().toStdString();
}

// --- what the run asks of the project's other nodes

namespace {

// A web service that is its own writer: the cloud login (when it offers one) and the data sheets' saving
// code.
class LoginService : public QBTProjectNode,
                     public QBTDataSheetWebService,
                     public QBTExportWriter,
                     public QBTIOSCloudLoginProviding,
                     public QBTDataSheetSaveCodeWriting {
    ZW_OBJECT(LoginService, QBTProjectNode)
public:
    explicit LoginService(const QString& name, bool offersLogin) : QBTProjectNode(name), offersLogin(offersLogin) {}
    // Login code only when offersLogin is set; the run is expected to pick the service whose
    // answer is not empty, here Cloud.
    QString writeIOSCodeForPresentLoginWithMethodName(const QString&, QBTAppExporter*, const QString&, QString*) override
    {
        return offersLogin ? QStringLiteral("- (void)presentLogin {}\n") : QString();
    }
    bool hasReadDataSheetCapability() const override { return false; }
    void readDataSheetAsync(QBTDataSheetNode&, std::shared_ptr<QBTDataSheetLoadDelegate>) override {}
    // Each out-parameter gets a fragment that the data-sheet base class must embed and still
    // compile with.
    QString writeIOSCodeForDataSheetSaveOverrides(QBTAppExporter*, QBTDataSheetNode* sheet, QString* imports,
                                                  QString* privateProperties, QString* initCode, QString* finishCode) override
    {
        // The run is expected to ask with a null sheet, for the shared base class; any other sheet
        // fails the test from inside the double.
        EXPECT_EQ(sheet, nullptr);
        *imports = QStringLiteral("#import <Foundation/Foundation.h>\n");
        *privateProperties = QStringLiteral("@property (nonatomic) NSString *cloudToken;\n");
        *initCode = QStringLiteral("        self.cloudToken = @\"t\";");
        *finishCode = QStringLiteral("    self.cloudToken = nil;");
        return QStringLiteral("- (NSString *)currentCloudToken\n{\n    return self.cloudToken;\n}\n");
    }
    QString writeAndroidCodeForDataSheetSaveOverrides(QBTAppExporter*, QBTDataSheetNode*, QString*, QString*, QString*,
                                                      QString*) override
    {
        return {};
    }
    bool offersLogin;
};

class WatchNode : public QBTProjectNode, public QBTExportWriter, public QBTIOSWatchAppExporting {
    ZW_OBJECT(WatchNode, QBTProjectNode)
public:
    WatchNode() : QBTProjectNode(QStringLiteral("Watch")) {}
    bool exportWatchAppWithExporter(QBTAppExporter_iOS7& exporter, ZWError*) override
    {
        // True only when the top export context on the exporter's stack belongs to this node at
        // the moment the run calls it.
        inOwnContext = !exporter.exportContextStack().isEmpty() &&
                       exporter.exportContextStack().last()->projectObject().get() == this;
        ++exports;
        return true;
    }
    bool inOwnContext = false;
    int exports = 0;
};

ZW_DEFINE_CLASS(LoginService, QBTProjectNode)
ZW_DEFINE_CLASS(WatchNode, QBTProjectNode)

} // namespace

TEST_F(IOSExportRun, CloudLoginWatchAppAssetFoldersAndTheFirstScreen)
{
    // The writers for this test's own nodes.
    PlinthRegisterSelfWriter<LoginService>();
    PlinthRegisterSelfWriter<WatchNode>();
    ExportTestProject project;
    auto start = project.addScreen(QStringLiteral("Start"));
    // Linking the root's prime input to Start makes Start the first screen, so its class is
    // expected as the root view controller class.
    project.root->primeInput()->connectToOutput(start->primeOutput());
    // A web service without login code, which the run must pass over.
    project.add(std::make_shared<LoginService>(QStringLiteral("Plain web"), false));
    auto login = project.add(std::make_shared<LoginService>(QStringLiteral("Cloud"), true));
    auto watch = project.add(std::make_shared<WatchNode>());
    QTemporaryDir media;
    // An empty media file that must be copied into the asset folder's resource folder.
    QFile(media.filePath(QStringLiteral("clip.mp3"))).open(QIODevice::WriteOnly);
    auto assets = project.add(std::make_shared<QBTAssetFolderNode>(QStringLiteral("Media")));
    assets->setFolderPath(media.path());

    QBTAppExporter_iOS7 exporter;
    ZWLogCapture log;
    ASSERT_TRUE(exportInto(project, folder.path(), exporter));
    EXPECT_TRUE(log.contains(QStringLiteral("Found web service to handle cloud login: 'Cloud'")));
    EXPECT_EQ(exporter.cloudLoginAndDataWebService().get(), login.get());
    EXPECT_EQ(watch->exports, 1);
    EXPECT_TRUE(watch->inOwnContext);
    EXPECT_EQ(exporter.rootViewControllerClassName(), QStringLiteral("ZEBStartViewController"));

    const QString sources = sourcesOf(folder, QStringLiteral("Zebra Shop"));
    // The folder name comes from the asset folder's writer, so the test does not fix it.
    const QString folderName = QBTAssetFolderNodeExport(*assets).resourceDirNameForExporter(exporter);
    EXPECT_TRUE(QFileInfo::exists(sources + QLatin1Char('/') + folderName + QStringLiteral("/clip.mp3")));
    EXPECT_EQ(exporter.writtenResourceFolders(), QStringList{folderName});

    // The data-sheet base class carries the login service's saving code and compiles with it.
    const QString base = QString::fromUtf8(readAll(sources + QStringLiteral("/ZEBDataSheet.m")));
    EXPECT_TRUE(base.contains(QStringLiteral("currentCloudToken")));
    EXPECT_TRUE(base.contains(QStringLiteral("  Copyright")) || project.root->appShortCopyright().isEmpty());
    // The sources folder is put on the include path so the base class's imports resolve.
    EXPECT_TRUE(PlinthObjectiveCCompiles(base, {QStringLiteral("-I"), sources}));
}
