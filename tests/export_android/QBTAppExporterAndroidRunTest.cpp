/*
 * Tests an export run as a whole. They cover how QBTAppExporter_AndroidZavira derives the package
 * id, names screens, and writes them inside its font look-up and stencil-reach passes. They also
 * cover how it gathers resume-and-pause services, lays the project around an unpacked skeleton,
 * and turns failures into warnings or a false result. Each test builds a project graph in an
 * AndroidExportFixture and may hook into the exporter, through configure before a run or a
 * screen's onExport during it, then checks the files and warnings the run leaves behind. Several
 * tests run twice into the same folder to check what a second run replaces, removes or keeps, and
 * that it writes the same bytes again.
 */
#include "AndroidExportTestSupport.h"
#include "PlinthOracles.h"
#include "PlinthTestSupport.h"
#include "QBTAppPatchRootNode.h"
#include "QBTAssetFolderNode.h"
#include "QBTDataSheetNode.h"
#include "QBTDataSlotNode.h"
#include "QBTSwitchNode.h"
#include "QBTStencilReachPass.h"
#include "ZWFontLookupPass.h"
#include "ZWLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <clocale>
#include <gtest/gtest.h>

namespace {

// Runs an otherwise empty export with the given package setting and user id. It returns the
// package id and the app name within it joined by '|', so each case is a single comparison.
QString packageAfterRun(const QString& setting, const QString& userId = QStringLiteral("i-1234"))
{
    AndroidExportFixture fixture;
    fixture.environment.userId = userId;
    fixture.configure = [&](QBTAppExporter_AndroidZavira& exporter) { exporter.setPackageId(setting); };
    EXPECT_TRUE(fixture.run());
    return fixture.exporter->packageId() + QLatin1Char('|') + fixture.exporter->appNameInPackageId();
}

} // namespace

TEST(AndroidExportRun, PackageIdentifierRules)
{
    // {{APP_NAME}} is filled with the app name without its space: "My App" gives MyApp.
    EXPECT_EQ(packageAfterRun(QStringLiteral("com.example.{{APP_NAME}}")), QStringLiteral("com.example.MyApp|MyApp"));
    // The hyphen is dropped, and the last part of the id is taken as the app name.
    EXPECT_EQ(packageAfterRun(QStringLiteral("com.my-company.app")), QStringLiteral("com.mycompany.app|app"));
    // With no setting, the package is built per user from the user id, with its hyphens dropped,
    // followed by the app name.
    EXPECT_EQ(packageAfterRun(QString(), QStringLiteral("i-12-34")), QStringLiteral("com.exportedByUser_i1234.MyApp|MyApp"));
    // An id without dots is also taken whole as the app name.
    EXPECT_EQ(packageAfterRun(QStringLiteral("nodots")), QStringLiteral("nodots|nodots"));
}

TEST(AndroidExportRun, ScreensAreNamedBeforeAnyIsWrittenAndCollideWithoutRegardToCase)
{
    AndroidExportFixture fixture;
    const auto first = fixture.addScreen(QStringLiteral("Home"));
    const auto second = fixture.addScreen(QStringLiteral("Home"));
    const auto third = fixture.addScreen(QStringLiteral("home"));
    const auto unnamed = fixture.addScreen(QStringLiteral("!"));
    QStringList namesSeenByFirst;
    // Asked during the first screen's export, so every screen must be named before any is written.
    first->onExport = [&](QBTAppExporter_AndroidZavira& exporter) {
        for (const auto& screen : {first, second, third, unnamed})
            namesSeenByFirst.append(exporter.classNameForFragment(screen.get()));
    };
    ASSERT_TRUE(fixture.run());
    // Names clash regardless of case. The second "Home" gets Screen added and the third Screen2,
    // while a name with nothing usable gets a generated name.
    EXPECT_EQ(namesSeenByFirst, (QStringList{"HomeFragment", "HomeScreenFragment", "HomeScreen2Fragment", "Tavrin6Fragment"}));
    // Each name is also the file name of a written Java class.
    for (const QString& name : namesSeenByFirst)
        EXPECT_TRUE(QFileInfo::exists(fixture.projectPath + QLatin1Char('/') + fixture.javaFolder() + name + ".java")) << name.toStdString();
}

// Every screen is written inside the run's font look-up pass (its layout passes measure the same texts) and its
// stencil link pass (each screen and go-to asks which screens the stencils lead to), which end with the run.
TEST(AndroidExportRun, ScreensAreWrittenInsideTheRunsFontAndStencilLinkPasses)
{
    AndroidExportFixture fixture;
    QList<bool> passActive;
    for (const QString& name : {QStringLiteral("One"), QStringLiteral("Two")})
        fixture.addScreen(name)->onExport = [&](QBTAppExporter_AndroidZavira&) {
            // Both passes are checked from inside each screen's export.
            passActive.append(ZWFontLookupPass::isActive() && QBTStencilReachPass::isActive());
        };
    // Not active before the run, so the checks below show that the run itself opens and closes
    // them.
    ASSERT_FALSE(ZWFontLookupPass::isActive());
    ASSERT_TRUE(fixture.run());
    EXPECT_EQ(passActive, (QList<bool>{true, true}));
    EXPECT_FALSE(ZWFontLookupPass::isActive());
    EXPECT_FALSE(QBTStencilReachPass::isActive());
}

// The services that start and stop with every screen are found once per run, in the project's order: a
// service added while the run writes its screens waits for the next run.
TEST(AndroidExportRun, ServicesThatStartAndStopWithTheScreensAreFoundOncePerRun)
{
    AndroidExportFixture fixture;
    // Counted even though it writes no code: what matters is being a resume-and-pause service, and
    // the web service Other is not one.
    auto quiet = std::make_shared<AndroidTestResumePauseService>(QStringLiteral("Quiet"));
    quiet->writesCode = false;
    fixture.graph->addNode(std::make_shared<AndroidTestResumePauseService>(QStringLiteral("Feed")));
    fixture.graph->addNode(quiet);
    fixture.graph->addNode(std::make_shared<AndroidTestWebService>(QStringLiteral("Other")));
    QList<QStringList> seen;
    const auto record = [&](QBTAppExporter_AndroidZavira& exporter) {
        QStringList names;
        // The cast relies on every returned writer being one of the test's resume-and-pause
        // services.
        for (const auto& writer : exporter.resumeAndPauseWritersOfProject(*fixture.graph))
            names.append(dynamic_cast<AndroidTestResumePauseService&>(*writer).name());
        seen.append(names);
    };
    int added = 0;
    fixture.addScreen(QStringLiteral("One"))->onExport = [&](QBTAppExporter_AndroidZavira& exporter) {
        record(exporter);
        // Adds a new service on every run, named Late1, Late2 and so on.
        fixture.graph->addNode(std::make_shared<AndroidTestResumePauseService>(QStringLiteral("Late%1").arg(++added)));
    };
    fixture.addScreen(QStringLiteral("Two"))->onExport = record;
    ASSERT_TRUE(fixture.run());
    const QStringList first{QStringLiteral("Feed"), QStringLiteral("Quiet")};
    // Two still sees the list found at the start of the run, without Late1.
    EXPECT_EQ(seen, (QList<QStringList>{first, first}));

    seen.clear();
    ASSERT_TRUE(fixture.run());
    const QStringList second = first + QStringList{QStringLiteral("Late1")};
    // Late1 now counts from the start of the run, while Late2, added during this run, is not yet
    // seen.
    EXPECT_EQ(seen, (QList<QStringList>{second, second}));
    // outside a run every call asks the project again
    ASSERT_EQ(fixture.exporter->resumeAndPauseWritersOfProject(*fixture.graph).size(), 4);
}

TEST(AndroidExportRun, WritesTheProjectAroundTheSkeleton)
{
    AndroidExportFixture fixture;
    fixture.setFirstLaunchNode(fixture.addScreen(QStringLiteral("Start")));
    ASSERT_TRUE(fixture.run());
    for (const char* path : {"MyProject.iml", "app/app.iml", "app/proguard-rules.pro", "settings.gradle", "build.gradle",
                                "gradle.properties", "gradlew", "gradlew.bat", "gradle/wrapper/gradle-wrapper.properties",
                                ".gitignore", ".idea/.name", ".idea/modules.xml", "app/build.gradle",
                                "app/src/main/AndroidManifest.xml", "app/src/main/res/drawable-hdpi/app_icon.png",
                                "app/src/main/res/drawable-hdpi/app_icon_transparent.png"})
        EXPECT_TRUE(QFileInfo::exists(fixture.projectPath + QLatin1Char('/') + path)) << path;
    // gradlew must keep its executable permission.
    EXPECT_TRUE(QFileInfo(fixture.projectPath + QStringLiteral("/gradlew")).isExecutable());
    EXPECT_TRUE(QFileInfo(fixture.projectPath + QStringLiteral("/app/libs")).isDir());
    // The skeleton's scratch folder is gone.
    EXPECT_TRUE(QDir(fixture.projectPath).entryList({QStringLiteral(".skeleton-*")}, QDir::Dirs | QDir::Hidden).isEmpty());
    EXPECT_EQ(fixture.text(".idea/.name"), QStringLiteral("My App"));
    // The launcher icon is written at 72 by 72 pixels for hdpi.
    EXPECT_EQ(QImage(fixture.projectPath + QStringLiteral("/app/src/main/res/drawable-hdpi/app_icon.png")).size(), QSize(72, 72));
    // The project's build file is the run's, not the skeleton's.
    EXPECT_TRUE(fixture.text("build.gradle").contains("buildscript"));
    // The app module uses the run's package id as its namespace.
    EXPECT_TRUE(fixture.text("app/build.gradle").contains("namespace 'com.example.MyApp'"));
    EXPECT_TRUE(fixture.text(".idea/modules.xml").contains("$PROJECT_DIR$/MyProject.iml"));
    EXPECT_TRUE(fixture.exporter->warningsDuringWrite().isEmpty()) << fixture.exporter->warningsDuringWrite().join("\n").toStdString();
}

TEST(AndroidExportRun, ScreensThatCannotExportKeepTheirNamesAndFailuresBecomeWarnings)
{
    AndroidExportFixture fixture;
    const auto widget = fixture.addScreen(QStringLiteral("Widget"));
    // Never written, but still given a class name that the checks below can look up.
    widget->exportable = false;
    const auto broken = fixture.addScreen(QStringLiteral("Broken"));
    broken->fails = true;
    // A failing screen's validation message becomes a write warning word for word, alongside a
    // general warning that names the screen.
    broken->validationMessage = QStringLiteral("No web service set for Login Gate (Broken)");
    ASSERT_TRUE(fixture.run());
    EXPECT_EQ(widget->exportCount, 0);
    EXPECT_EQ(fixture.exporter->classNameForFragment(widget.get()), QStringLiteral("WidgetFragment"));
    EXPECT_TRUE(fixture.exporter->warningsDuringWrite().contains(QStringLiteral("No web service set for Login Gate (Broken)")));
    EXPECT_TRUE(fixture.exporter->warningsDuringWrite().join("\n").contains("'Broken' could not be exported: the screen refuses"));
    // A screen that failed is not counted among the written fragment classes.
    EXPECT_FALSE(fixture.exporter->writtenFragmentClasses().count(QStringLiteral("BrokenFragment")));
}

TEST(AndroidExportRun, FailuresAnswerFalseWithTheFirstErrorAfterWritingWhatItCan)
{
    {
        AndroidExportFixture fixture;
        // Without the skeleton archive the run fails, yet it still writes the manifest and the app
        // Gradle file.
        QFile::remove(fixture.resourcePath + QStringLiteral("/android/androidstudio_project_root_v100.zip"));
        ZWError error;
        EXPECT_FALSE(fixture.run(&error));
        EXPECT_TRUE(error.description.contains("skeleton")) << error.description.toStdString();
        EXPECT_FALSE(fixture.file("app/src/main/AndroidManifest.xml").isEmpty());
        EXPECT_FALSE(fixture.file("app/build.gradle").isEmpty());
    }
    {
        // A damaged library project: nothing of the skeleton, the first error reported.
        AndroidExportFixture fixture;
        QFile damaged(fixture.resourcePath + QStringLiteral("/android/broken_lib.zip"));
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
        // Begins like a zip archive but cannot be unpacked.
        damaged.write("PK not a zip");
        damaged.close();
        fixture.addScreen(QStringLiteral("Start"))->onExport = [](QBTAppExporter_AndroidZavira& exporter) {
            exporter.addAndroidGradleCompileProjectDependency(QStringLiteral(":broken_lib:lib"));
        };
        ZWError error;
        EXPECT_FALSE(fixture.run(&error));
        EXPECT_TRUE(error.description.contains("broken_lib")) << error.description.toStdString();
        // The failure comes before the skeleton is unpacked, so no gradlew exists.
        EXPECT_FALSE(QFileInfo::exists(fixture.projectPath + QStringLiteral("/gradlew")));
    }
    {
        // A missing template.
        AndroidExportFixture fixture;
        // With the android templates folder left empty, the template lookup fails and the error
        // names the missing template.
        QFile::remove(fixture.resourcePath + QStringLiteral("/templates"));
        QDir().mkpath(fixture.resourcePath + QStringLiteral("/templates/android"));
        ZWError error;
        EXPECT_FALSE(fixture.run(&error));
        EXPECT_TRUE(error.description.contains("android_project_iml")) << error.description.toStdString();
    }
}

TEST(AndroidExportRun, TwoExportsIntoOneFolderAreByteIdenticalAlsoUnderACommaDecimalLocale)
{
    // Builds a project with a data slot, a data sheet fed by a web service with an interval of
    // 2.5, and a screen that registers permissions and dependencies in unsorted order.
    const auto build = [](AndroidExportFixture& fixture) {
        auto slot = std::make_shared<QBTDataSlotNode>(QStringLiteral("title"));
        slot->setObjectValue(QStringLiteral("Hello"));
        fixture.graph->addNode(slot);
        auto sheet = std::make_shared<QBTDataSheetNode>(QStringLiteral("Items"));
        fixture.graph->addNode(sheet);
        auto service = std::make_shared<AndroidTestWebService>(QStringLiteral("Feed"));
        service->interval = 2.5;
        fixture.graph->addNode(service);
        sheet->setWebServiceNode(service);
        const auto screen = fixture.addScreen(QStringLiteral("Start"));
        screen->onExport = [](QBTAppExporter_AndroidZavira& exporter) {
            for (const char* permission : {"b.permission", "a.permission", "c.permission"})
                exporter.addAndroidManifestPermission(QString::fromLatin1(permission));
            exporter.addAndroidGradleCompileDependency(QStringLiteral("'z:z:1'"));
            exporter.addAndroidGradleCompileDependency(QStringLiteral("'a:a:1'"));
        };
        fixture.setFirstLaunchNode(screen);
    };
    AndroidExportFixture fixture;
    build(fixture);
    ASSERT_TRUE(fixture.run());
    const QMap<QString, QByteArray> first = fixture.projectFiles();
    // 2.5 must be written with a decimal point, which the comma-decimal run below puts to the
    // test.
    ASSERT_TRUE(fixture.text("app/src/main/java/com/example/MyApp/MyAppApplication.java").contains("(long)(2.5*1000)"));
    // The same bytes as every run before.
    EXPECT_EQ(PlinthCompareGoldenFiles(QStringLiteral("exports/android-run"), first).toStdString(), "");

    // Saves the default locale so it can be restored afterwards.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    // The result is stored and both locales restored before the ASSERT, because a failing ASSERT
    // returns at once and would leave the German locale set for later tests.
    const bool again = fixture.run();
    std::setlocale(LC_NUMERIC, "C");
    QLocale::setDefault(previous);
    ASSERT_TRUE(again);
    const QMap<QString, QByteArray> second = fixture.projectFiles();
    // The same set of files, and the same bytes in each file.
    EXPECT_EQ(first.keys(), second.keys());
    for (auto it = first.begin(); it != first.end(); ++it)
        EXPECT_EQ(it.value(), second.value(it.key())) << it.key().toStdString();
}

TEST(AndroidExportRun, ASecondRunEmptiesTheDensityFoldersAndKeepsOtherFiles)
{
    AndroidExportFixture fixture;
    ASSERT_TRUE(fixture.run());
    // A file the run did not write is removed from a density folder, while one in the layout
    // folder stays.
    const QString stale = fixture.projectPath + QStringLiteral("/app/src/main/res/drawable-xhdpi/stale.png");
    const QString kept = fixture.projectPath + QStringLiteral("/app/src/main/res/layout/kept.xml");
    for (const QString& path : {stale, kept}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(fixture.run());
    EXPECT_FALSE(QFileInfo::exists(stale));
    EXPECT_TRUE(QFileInfo::exists(kept));
}

TEST(AndroidExportRun, AssetFoldersAreCopiedUnderTheirResourceNames)
{
    AndroidExportFixture fixture;
    // The space in the folder name must turn into an underscore in the resource name.
    const QString source = fixture.scratch.filePath(QStringLiteral("Level Data"));
    PlinthAndroidTestWriteFile(source + QStringLiteral("/maps/one.txt"), "one");
    auto folder = std::make_shared<QBTAssetFolderNode>(QStringLiteral("GameLevels"));
    folder->setFolderPath(source);
    fixture.graph->addNode(folder);
    // This node has no folder path, so nothing is copied for it and the run still succeeds.
    auto empty = std::make_shared<QBTAssetFolderNode>(QStringLiteral("Nothing"));
    fixture.graph->addNode(empty);
    ASSERT_TRUE(fixture.run());
    // "GameLevels - Level Data" as a resource name.
    EXPECT_EQ(fixture.file(QStringLiteral("app/src/main/assets/game_levels_level_data/maps/one.txt")), QByteArray("one"));
    // A second run replaces the folder.
    QFile::remove(source + QStringLiteral("/maps/one.txt"));
    ASSERT_TRUE(fixture.run());
    // The folder is replaced, not merged, so a file removed from the source is also gone from the
    // copy.
    EXPECT_FALSE(QFileInfo::exists(fixture.projectPath + QStringLiteral("/app/src/main/assets/game_levels_level_data/maps/one.txt")));
}
