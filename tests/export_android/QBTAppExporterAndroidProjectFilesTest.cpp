/*
 * Tests the project-wide files an Android export writes: AndroidManifest.xml, the Gradle scripts
 * and local.properties. During a run, screens register permissions, metadata, features,
 * activities, dependencies and repositories with the exporter from their onExport hooks. The tests
 * then check that each entry appears once, that a later duplicate is dropped or logged, and that
 * escaping survives. The manifest is also packaged with aapt and read back through aapt's dump
 * commands, so the checks see what the Android tools parse and not only the raw text. The Gradle
 * test compares the written files with golden copies, then runs again with override templates to
 * see which source wins.
 */
#include "AndroidExportTestSupport.h"
#include "PlinthOracles.h"
#include "PlinthTestSupport.h"
#include "QBTAppPatchRootNode.h"
#include "QBTDataSlotNode.h"
#include "QBTSwitchNode.h"
#include "ZWLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// The activities of the packaged manifest that the launcher offers, as aapt reads them.
QStringList launchableActivities(const QString& apk)
{
    // Runs aapt's "dump badging" on the package and collects the name from each
    // launchable-activity line, in output order.
    const PlinthToolRun dump = PlinthRunTool(QStringLiteral("aapt"), {"dump", "badging", apk});
    QStringList activities;
    const QRegularExpression launchable(QStringLiteral("launchable-activity: name='([^']*)'"));
    for (const auto& match : launchable.globalMatch(QString::fromUtf8(dump.output)))
        activities.append(match.captured(1));
    return activities;
}

// Narrowed to int so the result compares directly with the int literals passed to EXPECT_EQ.
int count(const QString& text, const QString& part)
{
    return int(text.count(part));
}

} // namespace

TEST(AndroidExportManifest, PassesAaptWithOneLauncherAndTheRegisteredEntries)
{
    AndroidExportFixture fixture;
    // The ampersand checks that activity labels are written as &amp; in the XML and still read
    // back as plain "A & B".
    fixture.graph->rootNode()->setAppDisplayName(QStringLiteral("A & B"));
    // Holds the first screen's name; the generated FirstLaunchActivity reads it to choose the
    // activity to open.
    auto slot = std::make_shared<QBTDataSlotNode>(QStringLiteral("first screen"));
    fixture.graph->addNode(slot);
    auto portrait = fixture.addScreen(QStringLiteral("Portrait"));
    auto landscape = fixture.addScreen(QStringLiteral("Landscape"));
    // Portrait stays portrait only by default, this screen is landscape only, and the third screen
    // allows both, which leaves out screenOrientation altogether.
    landscape->setSupportsPortraitLayouts(false);
    landscape->setSupportsLandscapeLayouts(true);
    auto both = fixture.addScreen(QStringLiteral("Both"));
    both->setSupportsLandscapeLayouts(true);
    // Every screen registers the same permissions, metadata and service, so the manifest must
    // merge duplicates.
    for (const auto& screen : {portrait, landscape, both}) {
        screen->onExport = [](QBTAppExporter_AndroidZavira& exporter) {
            exporter.addAndroidManifestPermission(QStringLiteral("android.permission.CAMERA"));
            exporter.addAndroidManifestPermission(QStringLiteral("android.permission.INTERNET"));
            exporter.addAndroidManifestMetadata(QStringLiteral("com.example.key"), QStringLiteral("first"));
            exporter.addAndroidManifestCustomApplicationElements(QStringLiteral("<service android:name=\".Sync\" />"));
        };
    }
    // Replaces the hook the loop gave this screen. It registers a second value under an existing
    // metadata name and the same service again, which must still appear only once.
    both->onExport = [](QBTAppExporter_AndroidZavira& exporter) {
        exporter.addAndroidManifestMetadata(QStringLiteral("com.example.key"), QStringLiteral("second"));
        // Quotes, an ampersand and angle brackets test attribute escaping from registration
        // through packaging.
        exporter.addAndroidManifestMetadata(QStringLiteral("com.example.quote"), QStringLiteral("say \"hi\" & <go>"));
        exporter.addAndroidManifestFeature(QStringLiteral("android.hardware.camera"));
        exporter.addAndroidManifestCustomActivityNamed(QStringLiteral("com.example.Extra"),
                                                       {{QStringLiteral("android:label"), QStringLiteral("X & Y")}});
        exporter.addAndroidManifestCustomApplicationElements(QStringLiteral("<service android:name=\".Sync\" />"));
        exporter.setOpenGLES20Required(true);
    };
    auto switchNode = std::make_shared<QBTSwitchNode>(QStringLiteral("Router"));
    switchNode->setDataSlot(slot);
    fixture.graph->addNode(switchNode);
    // With a switch as the first launch node, no screen's activity is the launcher; a separate
    // FirstLaunchActivity is, as aapt confirms below.
    fixture.setFirstLaunchNode(switchNode);
    ZWLogCapture log;
    ASSERT_TRUE(fixture.run());

    const QString manifest = fixture.text("app/src/main/AndroidManifest.xml");
    // No package attribute here; the run's package id goes into the app module's Gradle file as
    // its namespace.
    EXPECT_FALSE(manifest.contains("package="));
    EXPECT_EQ(count(manifest, "android.intent.category.LAUNCHER"), 1);
    EXPECT_EQ(count(manifest, "android.permission.INTERNET"), 1);
    EXPECT_EQ(count(manifest, "android.permission.CAMERA"), 1);
    EXPECT_EQ(count(manifest, "<service android:name=\".Sync\" />"), 1);
    // Each activity is labelled with the app's display name, escaped for XML.
    EXPECT_TRUE(manifest.contains("android:name=\".PortraitActivity\"\n            android:label=\"A &amp; B\"\n"
                                  "            android:configChanges=\"orientation|screenSize\"\n"
                                  "            android:screenOrientation=\"portrait\" >"));
    EXPECT_TRUE(manifest.contains("android:name=\".LandscapeActivity\"\n            android:label=\"A &amp; B\"\n"
                                  "            android:configChanges=\"orientation|screenSize\"\n"
                                  "            android:screenOrientation=\"landscape\" >"));
    EXPECT_TRUE(manifest.contains("android:name=\".BothActivity\"\n            android:label=\"A &amp; B\"\n"
                                  "            android:configChanges=\"orientation|screenSize\" >"));
    EXPECT_TRUE(manifest.contains("android:value=\"first\""));
    EXPECT_FALSE(manifest.contains("android:value=\"second\""));
    // The first value registered under a metadata name wins; the later one is only logged, with
    // both values.
    EXPECT_TRUE(log.contains("manifest metadata with name 'com.example.key' is already defined (new: second, old: first)"));
    EXPECT_TRUE(manifest.contains("android:glEsVersion=\"0x00020000\""));
    // Activities in the order the screens were written.
    EXPECT_LT(manifest.indexOf(".PortraitActivity"), manifest.indexOf(".LandscapeActivity"));
    EXPECT_LT(manifest.indexOf(".LandscapeActivity"), manifest.indexOf(".BothActivity"));
    EXPECT_TRUE(PlinthXMLIsWellFormed(manifest.toUtf8()));

    QTemporaryDir work;
    const QString apk = work.filePath(QStringLiteral("app.apk"));
    // Packages the manifest with the project's resources and the stub Android resources, so that
    // aapt's own reading of it can be inspected.
    ASSERT_TRUE(PlinthAaptPackages(fixture.manifestForAapt(work.path()),
                                   {fixture.projectPath + QStringLiteral("/app/src/main/res"), PlinthStubPath("android-res")},
                                   {}, apk));
    // Only FirstLaunchActivity is launchable, with the full package name taken from the run's
    // package id.
    EXPECT_EQ(launchableActivities(apk), QStringList{"com.example.MyApp.FirstLaunchActivity"});
    const PlinthToolRun tree = PlinthRunTool(QStringLiteral("aapt"), {"dump", "xmltree", apk, "AndroidManifest.xml"});
    const QString xml = QString::fromUtf8(tree.output);
    // The Raw values show that each escaped attribute decodes back to its original text.
    EXPECT_TRUE(xml.contains("(Raw: \"A & B\")")) << xml.toStdString();
    EXPECT_TRUE(xml.contains("(Raw: \"X & Y\")"));
    EXPECT_TRUE(xml.contains("(Raw: \"say \\\"hi\\\" & <go>\")")) << xml.toStdString();
    EXPECT_TRUE(xml.contains("android:screenOrientation(0x0101001e)=(type 0x10)0x1")); // portrait
    EXPECT_TRUE(xml.contains("android:screenOrientation(0x0101001e)=(type 0x10)0x0")); // landscape
    // The slot name "first screen" becomes the AppData field dataSlot_firstscreen, whose value
    // picks the activity at launch.
    EXPECT_TRUE(fixture.text("app/src/main/" + fixture.exporter->javaSourcesExportPath() + "/FirstLaunchActivity.java")
                    .contains("AppData.activityClassByScreenName(AppData.dataSlot_firstscreen)"));
}

TEST(AndroidExportManifest, TheFirstScreenIsTheLauncherWithoutASwitch)
{
    AndroidExportFixture fixture;
    fixture.addScreen(QStringLiteral("Other"));
    // Main is added after Other but is the first launch node, so it alone must carry the launcher.
    fixture.setFirstLaunchNode(fixture.addScreen(QStringLiteral("Main")));
    ASSERT_TRUE(fixture.run());
    const QString manifest = fixture.text("app/src/main/AndroidManifest.xml");
    EXPECT_EQ(count(manifest, "android.intent.category.LAUNCHER"), 1);
    const qsizetype launcher = manifest.indexOf("LAUNCHER");
    // Other is added first, so a launcher category after .MainActivity lies in or after Main's
    // entry.
    EXPECT_GT(launcher, manifest.indexOf(".MainActivity"));
    // With a screen as the first launch node, no FirstLaunchActivity is written.
    EXPECT_FALSE(QFileInfo::exists(fixture.projectPath + QLatin1Char('/') + fixture.javaFolder() + "FirstLaunchActivity.java"));
    // The application class is named after the app: "My App" gives MyAppApplication.
    EXPECT_TRUE(manifest.contains("android:name=\".MyAppApplication\""));
    // No features registered: nothing in their place.
    EXPECT_FALSE(manifest.contains("uses-feature"));
}

TEST(AndroidExportManifest, OnlyTheFirstEdgePanelIsExported)
{
    AndroidExportFixture fixture;
    auto first = std::make_shared<AndroidTestEdgePanel>(QStringLiteral("Edge"));
    auto second = std::make_shared<AndroidTestEdgePanel>(QStringLiteral("Edge 2"));
    fixture.graph->addNode(first);
    fixture.graph->addNode(second);
    ASSERT_TRUE(fixture.run());
    // The first panel becomes the provider class under samsungEdgePanel; the second is skipped,
    // and no warning is raised for it.
    EXPECT_EQ(first->exportedAs, QStringLiteral("samsungEdgePanel.EdgePanelProvider"));
    EXPECT_TRUE(second->exportedAs.isEmpty());
    EXPECT_TRUE(fixture.exporter->warningsDuringWrite().isEmpty());
    const QString manifest = fixture.text("app/src/main/AndroidManifest.xml");
    // Registered exactly once as a receiver, under the full package name.
    EXPECT_EQ(count(manifest, "<receiver android:name=\"com.example.MyApp.samsungEdgePanel.EdgePanelProvider\">"), 1);
    EXPECT_TRUE(manifest.contains("WRITE_USE_APP_FEATURE_SURVEY"));
    EXPECT_TRUE(PlinthXMLIsWellFormed(manifest.toUtf8()));
}

TEST(AndroidExportGradle, FilesWithLibraryProjectsDependenciesAndOverrides)
{
    AndroidExportFixture fixture;
    // Each archive becomes a library project in its own folder, as the checks on maps_lib/maps and
    // charts_lib/charts show.
    fixture.addLibraryProjectArchive(QStringLiteral("maps_lib"), QStringLiteral("maps"));
    fixture.addLibraryProjectArchive(QStringLiteral("charts_lib"), QStringLiteral("charts"));
    auto plugin = std::make_shared<AndroidTestLibraryNode>(QStringLiteral("Plugin"));
    const QString bundle = fixture.scratch.filePath(QStringLiteral("Plugin.bundle"));
    const QString libraries = bundle + QStringLiteral("/Contents/Libraries/Android");
    QDir().mkpath(libraries);
    QFile jar(libraries + QStringLiteral("/helper.jar"));
    ASSERT_TRUE(jar.open(QIODevice::WriteOnly));
    jar.write("jar bytes");
    jar.close();
    plugin->bundlePath = bundle;
    // One name per case: a jar that exists, an aar that is missing, an unsupported file, a path
    // that leaves the folder, a library found as a system jar, and a vendor library that cannot be
    // shipped.
    plugin->libraries = {QStringLiteral("helper.jar"), QStringLiteral("widgets.aar"), QStringLiteral("readme.txt"),
                         QStringLiteral("../escape.jar"), QStringLiteral("org.apache.commons.lang3"),
                         QStringLiteral("com.samsung.android.sdk.look")};
    fixture.graph->addNode(plugin);
    fixture.addScreen(QStringLiteral("Start"))->onExport = [](QBTAppExporter_AndroidZavira& exporter) {
        exporter.addAndroidGradleCompileDependency(QStringLiteral("'com.android.support:support-v13'"));
        // Registered twice but written once, as the count below checks.
        exporter.addAndroidGradleCompileDependency(QStringLiteral("'com.android.support:support-v13'"));
        exporter.addAndroidGradleCompileProjectDependency(QStringLiteral(":maps_lib:maps"));
        exporter.addAndroidGradleCompileProjectDependency(QStringLiteral(":charts_lib:charts"));
        exporter.addAndroidGradleProperty(QStringLiteral("    lintOptions { abortOnError false }"));
        exporter.addAndroidGradleClasspathDependency(QStringLiteral("'com.example:plugin:1.0'"));
        exporter.addAndroidGradleRepository(QStringLiteral("maven { url 'https://repo.example.com' }"));
    };
    ZWLogCapture log;
    ASSERT_TRUE(fixture.run());
    // An empty result means the written file matches its golden copy.
    EXPECT_EQ(PlinthCompareGolden("export_android/settings.gradle", fixture.file("settings.gradle")), QString());
    EXPECT_EQ(PlinthCompareGolden("export_android/app-build.gradle", fixture.file("app/build.gradle")), QString());
    EXPECT_EQ(PlinthCompareGolden("export_android/project-build.gradle", fixture.file("build.gradle")), QString());
    EXPECT_EQ(count(fixture.text("app/build.gradle"), "support-v13"), 1);
    EXPECT_TRUE(QFileInfo::exists(fixture.projectPath + QStringLiteral("/maps_lib/maps/build.gradle")));
    EXPECT_TRUE(QFileInfo::exists(fixture.projectPath + QStringLiteral("/charts_lib/charts/build.gradle")));
    EXPECT_EQ(fixture.file("app/libs/helper.jar"), QByteArray("jar bytes"));
    // The lang3 library is copied from the system Java folder into app/libs under its jar name.
    EXPECT_EQ(fixture.file("app/libs/commons-lang3.jar"), PlinthAndroidTestReadFile(QStringLiteral("/usr/share/java/commons-lang3.jar")));
    EXPECT_TRUE(log.contains("'readme.txt' is not in supported format"));
    EXPECT_TRUE(log.contains("'../escape.jar' is not a plain file name"));
    // Nothing is written at the place the "../" path would reach from the bundle's Android
    // libraries folder.
    EXPECT_FALSE(QFileInfo::exists(fixture.scratch.filePath(QStringLiteral("Plugin.bundle/Contents/Libraries/escape.jar"))));
    EXPECT_TRUE(log.contains("file not found for 'widgets.aar'"));
    // The vendor libraries cannot be shipped: one warning each.
    const QString warnings = fixture.exporter->warningsDuringWrite().join("\n");
    // Each vendor library gets its own write warning, which names its jar file.
    EXPECT_TRUE(warnings.contains("'samsung-sdk-v1.0.0.jar'"));
    EXPECT_TRUE(warnings.contains("'look_v1.2.0.jar'"));
    EXPECT_FALSE(QFileInfo::exists(fixture.projectPath + QStringLiteral("/local.properties")));

    // Override precedence: the exporter's template before the root node's before the bundled one.
    fixture.graph->rootNode()->setOverrideAndroidAppModuleGradleScriptTemplate(QStringLiteral("root module {{VERSION_NAME}}\n"));
    fixture.graph->rootNode()->setOverrideAndroidProjectGradleScriptTemplate(QStringLiteral("root project\n{{REPOSITORIES}}"));
    ASSERT_TRUE(fixture.run());
    EXPECT_EQ(fixture.text("app/build.gradle"), QStringLiteral("root module 1.0\n"));
    EXPECT_EQ(fixture.text("build.gradle"), QStringLiteral("root project\n        maven { url 'https://repo.example.com' }\n"));
    // configure sets overrides on the exporter before the next run. These take precedence over the
    // root node's overrides, which are still set.
    fixture.configure = [](QBTAppExporter_AndroidZavira& exporter) {
        exporter.setOverrideAndroidAppModuleGradleScriptTemplate(QStringLiteral("exporter module {{APPNAME_DISPLAY}}\n"));
        exporter.setOverrideAndroidProjectGradleScriptTemplate(QStringLiteral("exporter project\n"));
    };
    ASSERT_TRUE(fixture.run());
    // {{APPNAME_DISPLAY}} is filled with the display name "My App".
    EXPECT_EQ(fixture.text("app/build.gradle"), QStringLiteral("exporter module My App\n"));
    EXPECT_EQ(fixture.text("build.gradle"), QStringLiteral("exporter project\n"));
}

TEST(AndroidExportGradle, LocalPropertiesNameTheSdk)
{
    AndroidExportFixture fixture;
    // The colon tests escaping: Java properties files treat ':' as a separator, so it must be
    // written as "\:".
    const QString sdk = fixture.scratch.filePath(QStringLiteral("sdk:home"));
    QDir().mkpath(sdk);
    fixture.environment.androidHome = sdk;
    ASSERT_TRUE(fixture.run());
    EXPECT_EQ(fixture.text("local.properties"), QStringLiteral("sdk.dir=") + QString(sdk).replace(":", "\\:") + "\n");

    // The default place under the home folder, when no variable names one.
    fixture.environment.androidHome.clear();
    const QString home = fixture.environment.homeFolder + QStringLiteral("/Android/Sdk");
    QDir().mkpath(home);
    ASSERT_TRUE(fixture.run());
    EXPECT_EQ(fixture.text("local.properties"), QStringLiteral("sdk.dir=") + home + "\n");

    // None at all: no file, also none left from the earlier run.
    QDir(fixture.environment.homeFolder).removeRecursively();
    ASSERT_TRUE(fixture.run());
    EXPECT_FALSE(QFileInfo::exists(fixture.projectPath + QStringLiteral("/local.properties")));
}
