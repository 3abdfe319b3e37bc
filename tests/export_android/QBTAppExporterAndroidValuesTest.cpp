/*
 * Tests the Android exporter's value-level output and the files it writes. Static helpers for
 * colour notation, string escaping and text size are called directly. The other tests set up an
 * AndroidExportFixture, run an export, and inspect the files written under its project path. Some
 * of those files are then packaged with aapt or compiled as Java. Exporter methods that need
 * export state are called either on fixture.exporter after run() or inside a screen's onExport
 * callback during the run. Asset and font tests write scratch input files first, then compare the
 * copied bytes and the messages in warningsDuringWrite().
 */
#include "AndroidExportTestSupport.h"
#include "PlinthOracles.h"
#include "PlinthTestSupport.h"
#include "QBTAppPatchRootNode.h"
#include "QBTDataSheetNode.h"
#include "QBTDataSlotNode.h"
#include "QBTLocalizationSheetNode.h"
#include "QBTSheetRow.h"
#include "QBTSwitchNode.h"
#include "VivuTextNode.h"
#include "ZWFont.h"
#include "ZWLog.h"
#include "ZWShadow.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <gtest/gtest.h>

TEST(AndroidExportValues, ColourNotation)
{
    const struct {
        ZWColor color;
        const char* expected;
    } cases[] = {
        {ZWColor::colorWithRGBA_sRGB(1, 0, 0, 1), "#ff0000"},
        {ZWColor::colorWithRGBA_sRGB(1, 0, 0, 0.5), "#7fff0000"},
        {ZWColor(), "#00000000"},
        {ZWColor::colorWithRGBA_sRGB(1.5, -1, 0.2, 1), "#ff0033"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QBTAppExporter_AndroidZavira::androidXmlColor(c.color), QString::fromLatin1(c.expected));
    // With the flag set, the integer picks a named colour resource: 1 gives action and 3 gives
    // secondary_text. An index with no resource, such as 4, gives a null string, not a hex value.
    const ZWColor red = ZWColor::colorWithRGBA_sRGB(1, 0, 0, 1);
    EXPECT_EQ(QBTAppExporter_AndroidZavira::androidXmlColorForNSColor(red, true, 1), QStringLiteral("@color/action"));
    EXPECT_EQ(QBTAppExporter_AndroidZavira::androidXmlColorForNSColor(red, true, 3), QStringLiteral("@color/secondary_text"));
    EXPECT_TRUE(QBTAppExporter_AndroidZavira::androidXmlColorForNSColor(red, true, 4).isNull());
}

TEST(AndroidExportValues, StringsEscape)
{
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"It's \"50%\" & more", "It\\'s \\&quot;50\\u0025\\&quot; &amp; more"},
        {"a\\b", "a\\\\b"},
        {"?attr and ?", "\\?attr and ?"},
        {"@ref <b>\tx\ny", "\\@ref &lt;b&gt;\\tx\\ny"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QBTAppExporter_AndroidZavira::escapeStringForAndroidStringsXML(QString::fromUtf8(c.text)),
                  QString::fromUtf8(c.expected))
            << c.text;
    // A null input comes back as an empty string.
    EXPECT_EQ(QBTAppExporter_AndroidZavira::escapeStringForAndroidStringsXML(QString()), QString(""));
}

// The display name holds a quote, a percent sign and a backslash. Packaging the written resources
// with aapt shows the escaped strings.xml is accepted and decodes back to the same text.
TEST(AndroidExportValues, ValueFilesPassAapt)
{
    AndroidExportFixture fixture;
    const auto root = fixture.graph->rootNode();
    root->setAppDisplayName(QStringLiteral("It's \"50%\" \\ more"));
    root->setHighlightColor(ZWColor::colorWithRGBA_sRGB(0, 0, 1, 0.5));
    root->setPrimaryColor(ZWColor::colorWithRGBA_sRGB(1, 1, 1, 1));
    root->setBaseTextColor(ZWColor::colorWithRGBA_sRGB(1, 0, 0, 1));
    ASSERT_TRUE(fixture.run());
    const QString colors = fixture.text("app/src/main/res/values/colors.xml");
    // The highlight colour has alpha 0.5 but is written as opaque #0000ff, so the action colour
    // drops alpha.
    EXPECT_TRUE(colors.contains("<color name=\"action\">#0000ff</color>")) << colors.toStdString();
    EXPECT_TRUE(colors.contains("<color name=\"base_text\">#ff0000</color>"));
    EXPECT_TRUE(colors.contains("<color name=\"primary_dark\">#727272</color>"));
    EXPECT_TRUE(colors.contains("<color name=\"app_background\">#ffffff</color>"));

    QTemporaryDir work;
    const QString apk = work.filePath("app.apk");
    // The exported res folder is packaged together with the stub android-res folder.
    ASSERT_TRUE(PlinthAaptPackages(fixture.manifestForAapt(work.path()),
                                   {fixture.projectPath + QStringLiteral("/app/src/main/res"), PlinthStubPath("android-res")},
                                   {}, apk));
    const PlinthToolRun strings = PlinthRunTool(QStringLiteral("aapt"), {"dump", "--values", "resources", apk});
    EXPECT_TRUE(QString::fromUtf8(strings.output).contains("(string16) \"It's \\\"50%\\\" \\\\ more\"")) // aapt's dump escapes both
        << strings.output.toStdString();
}

TEST(AndroidExportValues, TextAttributes)
{
    AndroidExportFixture fixture;
    // Registers a bold DejaVu Sans face so that ZWFont::fontWithName below can resolve it.
    fixture.fonts.insert(QStringLiteral("DejaVuSans-Bold"), {QString(), QStringLiteral("DejaVu Sans"), 9, true});
    ASSERT_TRUE(fixture.run());
    auto& exporter = *fixture.exporter;
    // 17 points of the system font, one point = 2 pixels (ppi 144): 17 × 0.88 × 160 / 144.
    EXPECT_EQ(QBTAppExporter_AndroidZavira::androidTextSize(17, true, 1.0, 2.0, false), QStringLiteral("16.6dp"));
    // With the last flag set, the size comes back in pixels and skips the density step: 17 × 0.88
    // = 14.96, printed as 15.0px.
    EXPECT_EQ(QBTAppExporter_AndroidZavira::androidTextSize(17, true, 1.0, 2.0, true), QStringLiteral("15.0px"));

    VivuTextNode node;
    ASSERT_TRUE(ZWFont::fontWithName(QStringLiteral("DejaVuSans-Bold"), 20));
    node.setFont(ZWFont::fontWithName(QStringLiteral("DejaVuSans-Bold"), 20));
    node.setTextColor(ZWColor::colorWithRGBA_sRGB(0, 1, 0, 1));
    ZWShadow shadow;
    shadow.setShadowBlurRadius(40);
    shadow.setShadowOffset(QSizeF(2.7, -3.2));
    exporter.setBaseScreenFormatForExport(0x3000); // a desktop format: 5 × 25.4 / 72 pixels per point
    const QString attributes = exporter.writeTextAttributesForTextNode(node, false, false, 0, &shadow, 2, true);
    // ppp × 72 is 5 × 25.4 = 127, so the expected size is 20 × 0.95 × 160 / 127 ≈ 23.9dp.
    const double ppp = 5 * 25.4 / 72;
    const double expectedSize = 20 * 0.95 * 160 / (ppp * 72);
    // The 2.7 and -3.2 offsets come out as 2 and -3, so the fraction is dropped towards zero. The
    // textStyle also includes italic although the font is only bold.
    EXPECT_EQ(attributes, QStringLiteral("android:textColor=\"#00ff00\"\nandroid:gravity=\"center_horizontal|center_vertical\"\n"
                                         "android:textSize=\"%1dp\"\nandroid:textStyle=\"bold|italic\"\n"
                                         "android:shadowColor=\"%2\"\nandroid:shadowRadius=\"25\"\n"
                                         "android:shadowDx=\"2\"\nandroid:shadowDy=\"-3\"\n")
                              .arg(QString::number(expectedSize, 'f', 1),
                                   QBTAppExporter_AndroidZavira::androidXmlColor(shadow.shadowColor())));
    // Setting the blur to zero shows below that a zero blur is written as radius 1, not 0.
    shadow.setShadowBlurRadius(0);
    // With these flags the text colour is a reference to the action resource instead of the node's
    // green, and gravity becomes right.
    EXPECT_TRUE(exporter.writeTextAttributesForTextNode(node, false, true, 1, &shadow, 1, false)
                    .contains("android:textColor=\"@color/action\"\nandroid:gravity=\"right\"\n"));
    EXPECT_TRUE(exporter.writeTextAttributesForTextNode(node, false, false, 0, &shadow, 0, false)
                    .contains("android:shadowRadius=\"1\"\n"));
}

// The slot name holds a space and quotes, to show how names become Java identifiers and string
// literals.
TEST(AndroidExportValues, CodeExpressions)
{
    AndroidExportFixture fixture;
    fixture.graph->addNode(std::make_shared<QBTDataSlotNode>(QStringLiteral("user \"name\"")));
    auto sheet = std::make_shared<QBTDataSheetNode>(QStringLiteral("Items"));
    fixture.graph->addNode(sheet);
    QStringList localized;
    // The callback runs during the export, while the exporter is writing the Start screen.
    fixture.addScreen(QStringLiteral("Start"))->onExport = [&](QBTAppExporter_AndroidZavira& exporter) {
        // The new project has a localization sheet: keys are looked up, an empty key never.
        localized = {exporter.localizedStringExpressionForKey(QStringLiteral("hello"), QStringLiteral("Hi")),
                     exporter.localizedStringExpressionForKey(QString(), QStringLiteral("Hi"))};
        EXPECT_FALSE(exporter.topmostExportingProjectObjectIsAndroidView());
    };
    ASSERT_TRUE(fixture.run());
    // A key produces a runtime lookup with an empty fallback. An empty key skips the lookup and
    // yields the fallback text as a Java literal.
    EXPECT_EQ(localized, (QStringList{"AppData.getLocalizedString(\"hello\", \"\")", "\"Hi\""}));
    auto& exporter = *fixture.exporter;
    // The identifier drops the space and quotes: "user \"name\"" becomes dataSlot_username. A slot
    // that does not exist gives a null string.
    EXPECT_EQ(exporter._writeDataAccessForDataSlotNamed(QStringLiteral("user \"name\"")), QStringLiteral("AppData.dataSlot_username"));
    EXPECT_TRUE(exporter._writeDataAccessForDataSlotNamed(QStringLiteral("nothing")).isNull());
    // The setter assigns the field, then notifies listeners with the original slot name escaped as
    // a Java string literal.
    EXPECT_EQ(exporter._writeSetValueCodeForDataSlotNamed(QStringLiteral("user \"name\""), QStringLiteral("v")),
              QStringLiteral("AppData.dataSlot_username = v;  AppData.notifyDataSlotModified(\"user \\\"name\\\"\");\n"));
    // The sheet "Items" becomes the field itemsDataSheet.
    EXPECT_EQ(exporter._writeDataAccessForDataSheetNamed(QStringLiteral("Items")), QStringLiteral("AppData.itemsDataSheet"));
    EXPECT_EQ(exporter._writeDataAccessForDataSlotsAsMap(), QStringLiteral("AppData.getDataSlotValues()"));
    EXPECT_EQ(exporter._writePropertyDeclNamed(QStringLiteral("mButton")), QStringLiteral("public View mButton;\n"));
    EXPECT_EQ(exporter.prefixForClipVarName(), QStringLiteral("m"));
}

TEST(AndroidExportAppData, GeneratedClassesCompile)
{
    AndroidExportFixture fixture;
    // Adds a slot of the given type, persistence and initial value to the graph and returns it.
    const auto addSlot = [&](const QString& name, qint64 type, bool persisted, const QVariant& value) {
        auto slot = std::make_shared<QBTDataSlotNode>(name);
        slot->setSlotType(type);
        slot->setRuntimeLocalPersistenceEnabled(persisted);
        slot->setObjectValue(value);
        fixture.graph->addNode(slot);
        return slot;
    };
    // The value names the screen added below, so the switch that reads this slot on first launch
    // routes to it.
    const auto target = addSlot(QStringLiteral("target"), 0, false, QStringLiteral("Main \"screen\""));
    addSlot(QStringLiteral("kept"), 0, true, QVariant());
    addSlot(QStringLiteral("photo"), 1, true, QVariant());
    addSlot(QStringLiteral("preview"), 1, false, QVariant());
    auto service = std::make_shared<AndroidTestWebService>(QStringLiteral("Feed"));
    fixture.graph->addNode(service);
    // Both sheets load from the same web service, each with its own path and quoted query.
    for (const QString& name : {QStringLiteral("News"), QStringLiteral("Events")}) {
        auto sheet = std::make_shared<QBTDataSheetNode>(name);
        sheet->setWebServiceNode(service);
        sheet->setWebServicePath(QStringLiteral("/") + name.toLower());
        sheet->setWebServiceQuery(QStringLiteral("q=\"") + name + QStringLiteral("\""));
        fixture.graph->addNode(sheet);
    }
    // Two sheets of one name: the second gets its own class, and no second case.
    for (int i = 0; i < 2; ++i) {
        auto sheet = std::make_shared<QBTDataSheetNode>(QStringLiteral("Twin"));
        sheet->addSheetRow(std::make_shared<QBTSheetRow>(QVariantMap{{"title", "one"}}));
        fixture.graph->addNode(sheet);
    }
    fixture.graph->addNode(std::make_shared<AndroidTestServiceNode>(QStringLiteral("Tracking")));
    auto switchNode = std::make_shared<QBTSwitchNode>(QStringLiteral("Router"));
    switchNode->setDataSlot(target);
    fixture.graph->addNode(switchNode);
    fixture.setFirstLaunchNode(switchNode);
    fixture.addScreen(QStringLiteral("Main \"screen\""))->onExport = [](QBTAppExporter_AndroidZavira& exporter) {
        // Asks for these utility classes so that they are also part of the compiled sources.
        for (const char* name : {"ActionSequencer", "PageIndicatorView", "AdapterView"})
            exporter.addAndroidUtilClassDependency(QString::fromLatin1(name));
    };
    ASSERT_TRUE(fixture.run());

    const QString appData = fixture.text(fixture.javaFolder() + "AppData.java");
    const QString application = fixture.text(fixture.javaFolder() + "MyAppApplication.java");
    // Two sheets share the service, so loading code is requested twice. Yet AppData declares only
    // one loadData_Feed method.
    EXPECT_EQ(service->loadCodeRequests, 2);
    EXPECT_EQ(appData.count("public static void loadData_Feed("), 1);
    EXPECT_EQ(application.count("AppData.loadData_Feed("), 4); // at start and in the timer, for each sheet
    // One repeating timer is written per sheet, each with a delay and period of one second.
    EXPECT_EQ(application.count("}, (long)(1.0*1000), (long)(1.0*1000));"), 2);
    EXPECT_TRUE(application.contains("AppData.loadData_Feed(\"/news\", AppData.newsDataSheet);"));
    // Duplicate sheet names get a single switch case. The second sheet gets a numbered field, and
    // a warning is recorded.
    EXPECT_EQ(appData.count("case \"Twin\":"), 1);
    EXPECT_TRUE(appData.contains("public static DataSheet twinDataSheet2;"));
    EXPECT_TRUE(fixture.exporter->warningsDuringWrite().join("\n").contains("Two data sheets are named 'Twin'"));
    // The map key is the lowercased screen name with quotes escaped. The Activity class name drops
    // the space and quotes.
    EXPECT_TRUE(appData.contains("screens.put(\"main \\\"screen\\\"\", MainscreenActivity.class);")) << appData.toStdString();
    EXPECT_TRUE(appData.contains("((LocalizationSheetDataSheet) localizationSheetDataSheet).getLocalizedStringForKey(key)"))
        << appData.toStdString();
    EXPECT_TRUE(application.contains("saved.startsWith(\"documents://\")"));
    // The persisted slot is read from SharedPreferences under its field name. The slot preview is
    // not persisted and does not appear in the Application class at all.
    EXPECT_TRUE(application.contains("prefs.getString(\"dataSlot_kept\", \"\")"));
    EXPECT_FALSE(application.contains("dataSlot_preview"));
    EXPECT_TRUE(application.contains("public class MyAppApplication extends Application implements Runnable, java.io.Serializable {"));
    // The line is matched with its exact indentation.
    EXPECT_TRUE(application.contains("            mTrims.incrementAndGet();\n"));
    EXPECT_TRUE(fixture.text("app/src/main/AndroidManifest.xml").contains("android.permission.WAKE_LOCK"));

    QTemporaryDir work;
    // Compiles every generated Java source, which checks that the duplicate sheet, the quoted
    // names and the utility classes all form valid code.
    EXPECT_TRUE(PlinthJavaCompiles(work.path(), fixture.javaSources()));
}

TEST(AndroidExportAppData, AProjectWithoutSlotsOrSheetsStillCompiles)
{
    AndroidExportFixture fixture;
    // The node list is copied first, so deleting nodes does not disturb the loop over them.
    const QList<TBNNodePtr> nodes = fixture.graph->allNodes();
    for (const TBNNodePtr& node : nodes) {
        if (dynamic_cast<QBTLocalizationSheetNode*>(node.get()))
            fixture.graph->deleteNode(node);
    }
    ASSERT_TRUE(fixture.run());
    const QString application = fixture.text(fixture.javaFolder() + "MyAppApplication.java");
    // With no slots or sheets left, neither preference loading nor slot listeners are written, and
    // the code must still compile.
    EXPECT_FALSE(application.contains("SharedPreferences prefs"));
    EXPECT_FALSE(application.contains("AppData.addListener"));
    QTemporaryDir work;
    EXPECT_TRUE(PlinthJavaCompiles(work.path(), fixture.javaSources()));
}

TEST(AndroidExportAssets, ImagesVideosAndCustomFiles)
{
    AndroidExportFixture fixture;
    const QString png = fixture.scratch.filePath("in/a.png");
    const QString jpg = fixture.scratch.filePath("in/a.jpg");
    const QString movie = fixture.scratch.filePath("in/clip.mp4");
    const QString custom = fixture.scratch.filePath("in/data.json");
    PlinthAndroidTestWriteFile(png, "png bytes");
    PlinthAndroidTestWriteFile(jpg, "jpg bytes");
    PlinthAndroidTestWriteFile(movie, "movie");
    PlinthAndroidTestWriteFile(custom, "{}");
    fixture.addScreen(QStringLiteral("Start"))->onExport = [&](QBTAppExporter_AndroidZavira& exporter) {
        // Only an xhdpi JPEG is given, so the file is copied to that density alone and not scaled
        // to others.
        exporter.writeImageAsset({{"jpg_xhdpi", jpg}}, QStringLiteral("only_jpg"), nullptr);
        // When PNG and JPEG are given for the same density, only the PNG is written.
        exporter.writeImageAsset({{"png_mdpi", png}, {"jpg_mdpi", jpg}}, QStringLiteral("both"), nullptr);
        exporter.writeVideoAssetAtPath(movie, QStringLiteral("intro"), nullptr);
        exporter.writeCustomAssetAtPath(custom, nullptr);
        // Camel case becomes lower snake case.
        EXPECT_EQ(exporter.sanitizeAssetName(QStringLiteral("MyButtonImage")), QStringLiteral("my_button_image"));
    };
    ASSERT_TRUE(fixture.run());
    const QString res = QStringLiteral("app/src/main/res/");
    EXPECT_EQ(fixture.file(res + "drawable-xhdpi/only_jpg.jpg"), QByteArray("jpg bytes"));
    for (const char* density : {"mdpi", "hdpi", "xxhdpi"})
        EXPECT_FALSE(QFileInfo::exists(fixture.projectPath + "/" + res + "drawable-" + density + "/only_jpg.jpg"));
    EXPECT_EQ(fixture.file(res + "drawable-mdpi/both.png"), QByteArray("png bytes"));
    EXPECT_FALSE(QFileInfo::exists(fixture.projectPath + "/" + res + "drawable-mdpi/both.jpg"));
    EXPECT_TRUE(fixture.exporter->writtenImageAssets().contains(QStringLiteral("only_jpg")));
    EXPECT_EQ(fixture.file(res + "raw/intro.mp4"), QByteArray("movie"));
    EXPECT_EQ(fixture.file("app/src/main/assets/data.json"), QByteArray("{}"));
    // The size adds 9 + 9 image bytes and the 5-byte movie, giving 23. The 2-byte custom asset is
    // not counted.
    EXPECT_EQ(fixture.exporter->writtenImageDataSize(), qint64(QByteArray("jpg bytes").size() + QByteArray("png bytes").size() + 5));
}

TEST(AndroidExportAssets, Fonts)
{
    AndroidExportFixture fixture;
    const QString folder = fixture.scratch.filePath("fonts");
    PlinthAndroidTestWriteFile(folder + "/Plain.ttf", "ttf bytes");
    PlinthAndroidTestWriteFile(folder + "/Family.ttc", "ttc bytes");
    PlinthAndroidTestWriteFile(folder + "/Web.woff", "woff");
    PlinthAndroidTestWriteFile(folder + "/Old.dfont", "dfont");
    // Roboto has no file path, so it is not copied. The others point to TTF, TTC, WOFF and dfont
    // files.
    fixture.fonts = {
        {"Roboto-Regular", {QString(), "Roboto", 5, false}},
        {"Plain", {folder + "/Plain.ttf", "Plain", 5, false}},
        {"Foo-Bold", {folder + "/Family.ttc", "Foo", 9, false}},
        {"Web", {folder + "/Web.woff", "Web", 5, false}},
        {"Old", {folder + "/Old.dfont", "Old", 5, false}},
    };
    // The test collection reader stands in for pulling one face out of the .ttc file, whose bytes
    // below name the member.
    fixture.environment.fontCollectionReader = std::make_shared<AndroidTestCollectionReader>();
    // A checker that finds two problems in every font.
    const QString checker = fixture.scratch.filePath("checker.sh");
    // The script writes one line to stdout and one to stderr and exits 0. The Plain warning below
    // still quotes both lines, joined by two spaces.
    PlinthAndroidTestWriteFile(checker, "#!/bin/sh\necho \"first problem\"\necho \"second problem\" >&2\nexit 0\n");
    // The script must be executable, or the checker cannot be run.
    QFile::setPermissions(checker, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    fixture.environment.fontCheckerPath = checker;
    fixture.addScreen(QStringLiteral("Start"))->onExport = [](QBTAppExporter_AndroidZavira& exporter) {
        for (const char* font : {"Roboto-Regular", "Plain", "Foo-Bold", "Missing", "Web", "Old"})
            exporter.registerFontNamed(QString::fromLatin1(font), nullptr);
    };
    ASSERT_TRUE(fixture.run());
    const QString fonts = QStringLiteral("app/src/main/assets/fonts/");
    // Only the TTF and the face taken from the collection are copied, each named after its font
    // with a .ttf extension.
    EXPECT_EQ(QDir(fixture.projectPath + "/" + fonts).entryList(QDir::Files), (QStringList{"Foo-Bold.ttf", "Plain.ttf"}));
    EXPECT_EQ(fixture.file(fonts + "Plain.ttf"), QByteArray("ttf bytes"));
    EXPECT_EQ(fixture.file(fonts + "Foo-Bold.ttf"), QByteArray("ttc bytes member Foo-Bold"));
    const QStringList warnings = fixture.exporter->warningsDuringWrite();
    EXPECT_TRUE(warnings.contains("Could not find file for font 'Missing'. This font cannot be included in Android app."));
    EXPECT_TRUE(warnings.contains("Font named 'Web' is not in expected format (TrueType or OpenType). This font cannot be "
                                  "included in Android app."));
    EXPECT_TRUE(warnings.contains("Font named 'Old' is not in expected format (TrueType or OpenType). This font cannot be "
                                  "included in Android app."));
    EXPECT_TRUE(warnings.contains("Font named Plain had a validation error. This font may not work correctly on Android 5. "
                                  "(To use this font, you can try opening it in the free FontForge tool and resaving in the "
                                  "OpenType format.) Error was: first problem  second problem"))
        << warnings.join("\n").toStdString();
    QString newName;
    // A font without a file still counts as exportable and gets no new name.
    EXPECT_TRUE(fixture.exporter->canExportFont(QStringLiteral("Roboto-Regular"), &newName));
    EXPECT_TRUE(newName.isEmpty());

    // Without a checker the fonts go unchecked, without a warning.
    fixture.environment.fontCheckerPath.clear();
    // Runs the same fixture again, now with the checker path cleared.
    ASSERT_TRUE(fixture.run());
    EXPECT_FALSE(fixture.exporter->warningsDuringWrite().join("\n").contains("validation error"));
}

TEST(AndroidExportAssets, TheDebianFontCheckerReadsARealFont)
{
    // Uses the checker found by the exporter's default environment, so this test depends on the
    // tool being installed.
    const QString checker = QBTAppExporter_AndroidZavira::defaultEnvironment().fontCheckerPath;
    ASSERT_FALSE(checker.isEmpty()) << "ots-sanitize is missing: run scripts/install-deps.sh";
    AndroidExportFixture fixture;
    QBTAppExporter_AndroidZavira exporter;
    QString output;
    // The path of an installed Roboto comes from fontconfig.
    const QString roboto = QBTAppExporter_AndroidZavira::fontDescriptionFromFontconfig(QStringLiteral("Roboto-Regular")).path;
    ASSERT_FALSE(roboto.isEmpty());
    EXPECT_TRUE(exporter._validateFontAtPath(roboto, &output)) << output.toStdString();
    const QString broken = fixture.scratch.filePath("broken.ttf");
    PlinthAndroidTestWriteFile(broken, "not a font at all");
    // A file of plain text must fail validation.
    EXPECT_FALSE(exporter._validateFontAtPath(broken, &output));
}
