/*
 * Tests for the Tizen exporter, each run through a TizenProjectFixture that builds a project graph
 * with a wearable app, exports it into a folder and reads the written files back. Together they
 * cover how names, colours and fonts become code, how IDE identifiers persist in the project's
 * exporter data, which manifest entries and files follow from the companion setting, how screens
 * are named, how image variants are copied and which failures stop a run. Two local helpers write
 * and read raw files, so a test can damage a template or check bytes. The last test checks that
 * the shipped project-files archive matches a deterministic rebuild of its folder.
 */
#include "PlinthDeterministicZip.h"
#include "PlinthOracles.h"
#include "PlinthResourceDir.h"
#include "PlinthTestSupport.h"
#include "QBTAppPatchRootNode.h"
#include "QBTMenuFragment.h"
#include "QBTTextStyleDescriptor.h"
#include "TizenExportTestDoubles.h"
#include "TizenProjectFixture.h"
#include "ZWColor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

void writeFile(const QString& path, const QByteArray& bytes)
{
    // The parent folder is created first because a test may write a file into a folder that does
    // not exist yet, such as a source image under "a/" in a temporary directory.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // ASSERT_TRUE inside a void helper only returns from this helper, so the calling test carries
    // on after a failed open; the failure is still recorded.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // An unreadable or missing file reads as an empty array, so a comparison against expected
    // bytes fails instead of throwing.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The RANDOM_ID_ values written into ".cproject", by name, read back through the template's places.
QMap<QString, QString> cprojectIds(const QVariant& stored)
{
    QMap<QString, QString> ids;
    // A stored value that is not a map converts to an empty map, so the returned map is then empty
    // too.
    const QVariantMap map = stored.toMap();
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        ids.insert(it.key(), it.value().toString());
    return ids;
}

// The app's name gives the prefix of every file and function (at most 16 characters, lower case) and,
// in full, the project name of the IDE files; the primary colour, or 0, 0, 0 without one.
TEST(TizenExporter, NamesAndColoursFromTheApp)
{
    // Each case gives the expected 16-character prefix, e.g. "Harbour Tide Tables Pro!" loses
    // spaces and "!" and is cut to "harbourtidetable", while the project name keeps the full
    // "HarbourTideTablesPro" with its capitals. The first colour 0.25, 0.5, 1.0 times 255 gives
    // 63.75, 127.5 and 255, and the expected defines 63, 127 and 255 show the fraction is dropped.
    const struct {
        QString appName;
        bool colour;
        QString prefix;
        QString projectName;
        QString rgb;
    } cases[] = {
        {"Wear App", true, "wearapp", "WearApp", "#define APP_PRIMARY_COLOR_R 63\n#define APP_PRIMARY_COLOR_G 127\n#define APP_PRIMARY_COLOR_B 255\n"},
        {"Harbour Tide Tables Pro!", false, "harbourtidetable", "HarbourTideTablesPro",
         "#define APP_PRIMARY_COLOR_R 0\n#define APP_PRIMARY_COLOR_G 0\n#define APP_PRIMARY_COLOR_B 0\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.appName.toStdString());
        TizenProjectFixture project(c.appName);
        // A default ZWColor stands for no primary colour, which must give 0, 0, 0 in the header.
        project.graph->rootNode()->setPrimaryColor(c.colour ? ZWColor::colorWithRGBA_sRGB(0.25, 0.5, 1.0, 1) : ZWColor());
        project.setMainScreen(project.addWearable(QStringLiteral("Home")));
        ZWError error;
        ASSERT_TRUE(project.run(&error)) << error.description.toStdString();
        EXPECT_EQ(project.exporter->functionNamePrefix(), c.prefix);
        // Every one of these five C sources and headers carries the prefix in its file name.
        for (const QString& file : {QStringLiteral("src/%1.c"), QStringLiteral("inc/%1.h"), QStringLiteral("src/%1_host_data.c"),
                                    QStringLiteral("inc/%1_host_data.h"), QStringLiteral("src/%1_screen_main.c")})
            EXPECT_TRUE(project.exists(file.arg(c.prefix))) << file.arg(c.prefix).toStdString();
        const QString header = project.text(QStringLiteral("inc/%1.h").arg(c.prefix));
        EXPECT_TRUE(header.contains(c.rgb)) << header.toStdString();
        EXPECT_TRUE(header.contains(QStringLiteral("#define LOG_TAG \"%1\"").arg(c.prefix)));
        EXPECT_TRUE(project.text(QStringLiteral("inc/%1_host_data.h").arg(c.prefix)).contains(QStringLiteral("void %1_host_data_set(").arg(c.prefix)));
        // The main screen's rebuild function takes both the prefix and the screen's name, so this
        // checks that the two are joined.
        EXPECT_TRUE(project.text(QStringLiteral("src/%1_screen_main.c").arg(c.prefix)).contains(QStringLiteral("static void\n%1_screenMain_rebuild_pages(").arg(c.prefix)));
        EXPECT_TRUE(project.text(QStringLiteral(".project")).contains(QStringLiteral("<name>%1</name>").arg(c.projectName)));
        EXPECT_TRUE(project.text(QStringLiteral(".tproject")).contains(QStringLiteral("<name>%1</name>").arg(c.projectName)));
        // The package id is built from the full project name, not from the shortened prefix.
        EXPECT_TRUE(project.text(QStringLiteral("tizen-manifest.xml")).contains(
            QStringLiteral("package=\"com.exportedByUser_u-42.%1\"").arg(c.projectName)));
        EXPECT_TRUE(project.exists(QStringLiteral("res/images/%1.png").arg(c.projectName.toLower())));
        EXPECT_TRUE(project.exists(QStringLiteral("shared/res/%1.png").arg(c.projectName.toLower())));
        // The icon is written under the lower-case project name in two folders and is scaled to
        // 117 by 117 pixels.
        EXPECT_EQ(QImage(project.projectPath + QStringLiteral("/res/images/%1.png").arg(c.projectName.toLower())).size(), QSize(117, 117));
    }
}

// Font name, style and size of a text style: the size in pixels of the round wearable format (360 pixels
// across 30 mm: 360 × 25.4 / (30 × 72) ≈ 4.2333 pixels a point), rounded.
TEST(TizenExporter, FontValuesFromTextStyles)
{
    // Each expected size is the points times about 4.2333, rounded: 8 gives 33.87 → 34, 10 gives
    // 42.33 → 42, 7.5 gives 31.75 → 32, 12 gives 50.8 → 51 and 3 gives 12.7 → 13. Without the
    // system font the style is the part after the hyphen ("Face"), "Regular" without one, and
    // "Bold" when traits include 2; with the system font the PostScript name is ignored and
    // TizenSans is used.
    const struct {
        bool system;
        QString postScriptName;
        quint64 traits;
        double points;
        QString name, style, size;
    } cases[] = {
        {false, "Family-Face", 0, 8, "Family-Face", "Face", "34"},
        {false, "Family-Face", 2, 10, "Family-Face", "Bold", "42"},
        {false, "Plain", 0, 7.5, "Plain", "Regular", "32"},
        {true, "Ignored-Face", 0, 12, "TizenSans", "Regular", "51"},
        {true, "", 2 | 1, 3, "TizenSans", "Bold", "13"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.postScriptName.toStdString());
        QBTTextStyleDescriptor style;
        style.setUseSystemFont(c.system);
        style.setCustomFontPostscriptName(c.postScriptName);
        style.setFontTraits(c.traits);
        style.setBaseFontSizeInPoints(c.points);
        const auto values = QBTAppExporter_Tizen::tizenValuesFromTextStyle(&style);
        EXPECT_EQ(values.fontName, c.name);
        EXPECT_EQ(values.fontStyle, c.style);
        EXPECT_EQ(values.fontSize, c.size);
    }
    // The three app styles reach the main header.
    TizenProjectFixture project;
    // The PostScript name holds a double quote, which the header must escape inside the string
    // define; its part after the hyphen, "Light", becomes the style.
    auto headline = std::make_shared<QBTTextStyleDescriptor>();
    headline->setUseSystemFont(false);
    headline->setCustomFontPostscriptName(QStringLiteral("Serif\"Face-Light"));
    headline->setBaseFontSizeInPoints(10);
    project.graph->rootNode()->setHeadlineTextStyle(headline);
    project.setMainScreen(project.addWearable(QStringLiteral("Home")));
    ASSERT_TRUE(project.run());
    const QString header = project.text(QStringLiteral("inc/wearapp.h"));
    // The expected size 42 matches the 10-point case of the table above.
    EXPECT_TRUE(header.contains(QStringLiteral("#define APP_HEADLINE_FONT \"Serif\\\"Face-Light\"\n"
                                               "#define APP_HEADLINE_FONT_STYLE \"Light\"\n"
                                               "#define APP_HEADLINE_FONT_SIZE 42\n")))
        << header.toStdString();
}

// The IDE identifiers are drawn once and kept in the project: a second export writes the same ones; a new
// placeholder gets a value once; a stored value that is not a number in range is drawn again.
TEST(TizenExporter, ProjectFileIdentifiersStayTheSame)
{
    TizenProjectFixture project;
    project.setMainScreen(project.addWearable(QStringLiteral("Home")));
    ASSERT_TRUE(project.run());
    const QString first = project.text(QStringLiteral(".cproject"));
    // The identifiers are read from the exporter data stored in the graph under "tizen", which is
    // how they survive from one run to the next.
    const QMap<QString, QString> ids = cprojectIds(project.graph->customDataForExporterName(QStringLiteral("tizen")));
    EXPECT_EQ(ids.keys(), QStringList({"RANDOM_ID_DEBUG", "RANDOM_ID_DEBUG_COMPILER", "RANDOM_ID_DEBUG_INCLUDES", "RANDOM_ID_DEBUG_LINKER",
                                       "RANDOM_ID_DEBUG_TOOLCHAIN", "RANDOM_ID_PROJECT", "RANDOM_ID_RELEASE", "RANDOM_ID_RELEASE_TOOLCHAIN"}));
    for (const QString& value : ids) {
        bool ok = false;
        const qint64 number = value.toLongLong(&ok);
        // Every value must parse as a whole number between 100000 and 2147483647, the largest
        // signed 32-bit integer, and appear in the written file.
        EXPECT_TRUE(ok && number >= 100000 && number <= 2147483647) << value.toStdString();
        EXPECT_TRUE(first.contains(value));
    }
    // No "{{" left means every placeholder in the template was replaced.
    EXPECT_FALSE(first.contains(QStringLiteral("{{")));
    EXPECT_TRUE(PlinthXMLIsWellFormed(first.toUtf8()));

    // A second run with the same stored data must give the same file byte for byte.
    ASSERT_TRUE(project.run());
    EXPECT_EQ(project.text(QStringLiteral(".cproject")), first);

    // A placeholder the template did not have, and a stored value that would put text into the file.
    QByteArray changed = readFile(project.templatePath(QStringLiteral("tizen_project_dot_cproject")));
    // A new storage module holding a placeholder unknown to the first runs is inserted before an
    // existing module, so the template stays well-formed XML.
    changed.replace("<storageModule moduleId=\"org.tizen.nativecore.package\">",
                    "<storageModule moduleId=\"extra.{{RANDOM_ID_EXTRA}}\"/>\n    <storageModule moduleId=\"org.tizen.nativecore.package\">");
    writeFile(project.templatePath(QStringLiteral("tizen_project_dot_cproject")), changed);
    QVariantMap stored = project.graph->customDataForExporterName(QStringLiteral("tizen")).toMap();
    // A value with XML markup is not a number, so the exporter must draw a new one rather than
    // write it into the file.
    stored.insert(QStringLiteral("RANDOM_ID_PROJECT"), QStringLiteral("x</>"));
    project.graph->setCustomDataForExporterName(stored, QStringLiteral("tizen"));
    ASSERT_TRUE(project.run());
    const QMap<QString, QString> after = cprojectIds(project.graph->customDataForExporterName(QStringLiteral("tizen")));
    const QString third = project.text(QStringLiteral(".cproject"));
    EXPECT_TRUE(after.contains(QStringLiteral("RANDOM_ID_EXTRA")));
    EXPECT_TRUE(third.contains(QStringLiteral("extra.") + after.value(QStringLiteral("RANDOM_ID_EXTRA"))));
    EXPECT_NE(after.value(QStringLiteral("RANDOM_ID_PROJECT")), QStringLiteral("x</>"));
    EXPECT_FALSE(third.contains(QStringLiteral("x</>")));
    EXPECT_TRUE(PlinthXMLIsWellFormed(third.toUtf8()));
    // Only the damaged identifier may change; all others keep the values from the first run.
    for (const QString& name : ids.keys()) {
        if (name != QStringLiteral("RANDOM_ID_PROJECT")) {
            EXPECT_EQ(after.value(name), ids.value(name)) << name.toStdString();
        }
    }
    // A fourth run must reproduce the third file, so the newly drawn values were stored as well.
    ASSERT_TRUE(project.run());
    EXPECT_EQ(project.text(QStringLiteral(".cproject")), third);
}

// A companion app declares its accessory services; a standalone app has none.
TEST(TizenExporter, CompanionAppAccessoryServices)
{
    // The same project is exported once as a companion app and once as a standalone app.
    for (const bool companion : {true, false}) {
        SCOPED_TRACE(companion ? "companion" : "standalone");
        // The app name holds an ampersand, an apostrophe and angle brackets, so the manifest label
        // must be escaped and the profile id must drop them, giving "tomjerryswatch".
        TizenProjectFixture project(QStringLiteral("Tom & Jerry's <Watch>"));
        project.satellite->setIsCompanionApp(companion);
        project.setMainScreen(project.addWearable(QStringLiteral("Home")));
        ASSERT_TRUE(project.run());
        const QString manifest = project.text(QStringLiteral("tizen-manifest.xml"));
        EXPECT_TRUE(PlinthXMLIsWellFormed(manifest.toUtf8()));
        EXPECT_TRUE(manifest.contains(QStringLiteral("<label>Tom &amp; Jerry's &lt;Watch&gt;</label>")));
        EXPECT_FALSE(manifest.contains(QStringLiteral("{{")));
        const QString keys =
            QStringLiteral("<metadata key=\"accessory-services-location\" value=\"/res/xml/accessoryservices.xml\"/>");
        EXPECT_EQ(manifest.contains(keys), companion);
        EXPECT_EQ(project.exists(QStringLiteral("res/xml/accessoryservices.xml")), companion);
        if (companion) {
            const QString services = project.text(QStringLiteral("res/xml/accessoryservices.xml"));
            EXPECT_TRUE(PlinthXMLIsWellFormed(services.toUtf8()));
            EXPECT_TRUE(services.contains(QStringLiteral("id=\"/companionapp/tomjerryswatch\"")));
            EXPECT_TRUE(services.contains(QStringLiteral("<serviceChannel id=\"100\"")));
            EXPECT_TRUE(project.text(QStringLiteral("src/sap_connection.c")).contains(
                QStringLiteral("#define SAP_PROFILE_ID \"/companionapp/tomjerryswatch\"\n#define SAP_CHANNEL_ID 100\n")));
        } else {
            // For a standalone app nothing at all is written into res/xml, not only the services
            // file.
            EXPECT_TRUE(QDir(project.projectPath + QStringLiteral("/res/xml")).isEmpty());
        }
    }
}

// Every screen is named, in graph order: a wearable screen gives way to a phone screen of the same name;
// a name of symbols only becomes "screen" and the screen's place; only wearable screens write files.
TEST(TizenExporter, ScreenNames)
{
    TizenProjectFixture project;
    // A phone screen is added before the wearable ones so that it claims "home" first.
    auto phone = std::make_shared<QBTMenuFragment>(QStringLiteral("Home"));
    project.graph->addNode(phone);
    auto main = project.addWearable(QStringLiteral("Start"));
    auto home = project.addWearable(QStringLiteral("home"));
    auto symbols = project.addWearable(QStringLiteral("!"));
    auto mainNamed = project.addWearable(QStringLiteral("main"));
    project.setMainScreen(main);
    ZWError error;
    ASSERT_TRUE(project.run(&error)) << error.description.toStdString();
    const struct {
        TBNNodePtr screen;
        QString name;
        bool written;
    } cases[] = {{phone, "home", false}, {main, "main", true}, {home, "homeTizenWearable", true},
                 {symbols, "screen4", true}, {mainNamed, "mainTizenWearable", true}};
    const QString header = project.text(QStringLiteral("inc/wearapp.h"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(project.exporter->classNameForFragment(c.screen.get()), c.name);
        EXPECT_EQ(project.exists(QStringLiteral("src/wearapp_screen_%1.c").arg(c.name)), c.written);
        // A screen's enter callback is declared in the main header only if its source file was
        // written.
        EXPECT_EQ(header.contains(QStringLiteral("void\nenter_screen_%1_cb(void *data, Evas_Object *obj, void *event_info);").arg(c.name)),
                  c.written);
    }
    // The main screen's enter callback is exposed through ENTER_MAIN_SCREEN.
    EXPECT_TRUE(header.contains(QStringLiteral("#define ENTER_MAIN_SCREEN enter_screen_main_cb\n")));
    // The element block is labelled with the screen's title "home" but uses the suffixed name in
    // variables, and elements are named by page and element index.
    EXPECT_TRUE(header.contains(QStringLiteral("    // -- elements for 'home'\n"
                                               "    Eina_Bool screenHomeTizenWearableVisible;\n    \n"
                                               "    Evas_Object *screen_homeTizenWearable_page0_elemP0;\n")))
        << header.toStdString();
}

// Image variants of one extension end in one file in the app's image folder.
TEST(TizenExporter, ImageAssetVariantsOfOneExtensionWriteOneFile)
{
    TizenProjectFixture project;
    project.setMainScreen(project.addWearable(QStringLiteral("Home")));
    ASSERT_TRUE(project.run());
    QTemporaryDir sources;
    writeFile(sources.filePath(QStringLiteral("a/one.png")), "first");
    writeFile(sources.filePath(QStringLiteral("b/two.png")), "second");
    writeFile(sources.filePath(QStringLiteral("c/three.jpg")), "third");
    // The two png variants share one target, logo.png; the jpg variant gives logo.jpg.
    project.exporter->writeImageAsset({{QStringLiteral("png_mdpi"), sources.filePath(QStringLiteral("a/one.png"))},
                                       {QStringLiteral("png_xhdpi"), sources.filePath(QStringLiteral("b/two.png"))},
                                       {QStringLiteral("jpg_hdpi"), sources.filePath(QStringLiteral("c/three.jpg"))}},
                                      QStringLiteral("logo"), nullptr);
    const QStringList images = QDir(project.projectPath + QStringLiteral("/res/images")).entryList(QDir::Files);
    // wearapp.png is the app icon written by the earlier run, so three files are expected.
    EXPECT_EQ(images, QStringList({"logo.jpg", "logo.png", "wearapp.png"}));
    // The png file ends up with the xhdpi variant's bytes, so only one of the two png sources is
    // kept.
    EXPECT_EQ(readFile(project.projectPath + QStringLiteral("/res/images/logo.png")), QByteArray("second"));
    EXPECT_FALSE(project.exporter->hasRunError());
    // A name that would leave the folder is refused.
    project.exporter->writeImageAsset({{QStringLiteral("png"), sources.filePath(QStringLiteral("a/one.png"))}},
                                      QStringLiteral("../escape"), nullptr);
    // The "../" name would write beside the images folder; the test expects no file there and a
    // recorded run error instead of an exception.
    EXPECT_FALSE(QFileInfo::exists(project.projectPath + QStringLiteral("/res/escape.png")));
    EXPECT_TRUE(project.exporter->hasRunError());
}

// What fails the run, each with its error: no wearable app, a first launch without a wearable screen, a
// damaged project-files archive, a screen that cannot be written.
TEST(TizenExporter, FailuresEndTheRunWithAnError)
{
    {
        TizenProjectFixture project;
        // Deleting the wearable app node leaves a wearable screen but no app to hold it.
        project.graph->deleteNode(project.satellite);
        project.addWearable(QStringLiteral("Home"));
        ZWError error;
        EXPECT_FALSE(project.run(&error));
        EXPECT_EQ(error.code, QBTAppExporter_Tizen::kNoSatelliteAppError);
    }
    {
        TizenProjectFixture project;
        auto phone = std::make_shared<QBTMenuFragment>(QStringLiteral("Phone"));
        project.graph->addNode(phone);
        // A phone main screen with no wearable screen fails with the same code as a missing
        // wearable app, and the description must not be empty.
        project.setMainScreen(phone);
        ZWError error;
        EXPECT_FALSE(project.run(&error));
        EXPECT_EQ(error.code, QBTAppExporter_Tizen::kNoSatelliteAppError);
        EXPECT_FALSE(error.description.isEmpty());
    }
    {
        TizenProjectFixture project;
        project.setMainScreen(project.addWearable(QStringLiteral("Home")));
        // The damaged archive begins with a zip local-file signature but holds no valid entries.
        writeFile(project.resourcePath + QStringLiteral("/tizen/tizen_project_files.zip"), "PK\x03\x04 not really");
        ZWError error;
        EXPECT_FALSE(project.run(&error));
        EXPECT_EQ(error.code, kQBTAppExportArchiveError);
        // No file from the archive may be written once extracting it fails.
        EXPECT_FALSE(project.exists(QStringLiteral("src/sap_connection.c")));
    }
    {
        TizenProjectFixture project;
        project.setMainScreen(project.addWearable(QStringLiteral("Home")));
        project.addWearable(QStringLiteral("Detail"));
        // Removing the sub-screen template breaks only the non-main "Detail" screen, and the error
        // must name it.
        QFile::remove(project.templatePath(QStringLiteral("tizen_subscreen_functions")));
        ZWError error;
        EXPECT_FALSE(project.run(&error));
        EXPECT_EQ(error.code, QBTAppExporter_Tizen::kScreenExportError);
        EXPECT_TRUE(error.description.contains(QStringLiteral("Detail"))) << error.description.toStdString();
    }
}

// The shipped project-files archive is the archive tool's output for its folder (PLINTH_UPDATE_GOLDEN=1
// makes it again).
TEST(TizenExporter, ShippedArchiveIsBuiltFromItsFolder)
{
    const QString folder = QStringLiteral(PLINTH_RESOURCE_DIR "/tizen/tizen_project_files");
    const QString shipped = folder + QStringLiteral(".zip");
    QTemporaryDir scratch;
    const QString rebuilt = scratch.filePath(QStringLiteral("rebuilt.zip"));
    QString error;
    // The archive is rebuilt from the resource folder into a temporary file so the shipped copy is
    // not touched unless an update is asked for.
    ASSERT_TRUE(PlinthWriteDeterministicZip(folder, rebuilt, &error)) << error.toStdString();
    if (qEnvironmentVariableIntValue("PLINTH_UPDATE_GOLDEN") == 1) {
        QFile::remove(shipped);
        ASSERT_TRUE(QFile::copy(rebuilt, shipped));
    }
    EXPECT_EQ(readFile(rebuilt), readFile(shipped)) << "run the test with PLINTH_UPDATE_GOLDEN=1 to make the archive again";
    // The same folder gives the same bytes.
    const QString again = scratch.filePath(QStringLiteral("again.zip"));
    ASSERT_TRUE(PlinthWriteDeterministicZip(folder, again, &error));
    EXPECT_EQ(readFile(again), readFile(rebuilt));
}

} // namespace
