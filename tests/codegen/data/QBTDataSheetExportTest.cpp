/*
 * Tests the export of data sheets to generated iOS (Objective-C) and Android (Java) classes. A
 * SheetExport builds a SheetExporter over a fresh temporary folder, looks up the registered
 * QBTDataSheetNodeExport writer for a sheet and runs one platform's export. The tests then read
 * the written files back, compare them with golden files, and compile them together with the
 * filled base-class templates and stub support headers. The sheets in kGoldenCases are shared by
 * several tests, some by index. SetUp must register project types and writers, including the test
 * web service's writer, before any writer lookup. Further tests cover image assets, web service
 * lookup, the writer's simple answers and string literal escaping.
 */
#include "DataSheetTestDoubles.h"
#include "PlinthOracles.h"
#include "PlinthResourceDir.h"
#include "PlinthTestSupport.h"
#include "QBTAppExporter.h"
#include "QBTCodeGenHelpers.h"
#include "QBTDataSheetNode.h"
#include "QBTDataSheetNodeExport.h"
#include "QBTDataSheetSaveCodeWriting.h"
#include "QBTExportRegistration.h"
#include "QBTExportWriter.h"
#include "QBTLocalizationSheetNode.h"
#include "QBTPlatformExporterNames.h"
#include "QBTProjectTypes.h"
#include "TBNMutablePatch.h"
#include "ZWLog.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Used as the exporter's package id and in every Java package line; kPackageFolder is the same
// name with dots as slashes, because Java sources are found below "java/" by that folder.
const QString kPackage = QStringLiteral("com.example.sheets");
const QString kPackageFolder = QStringLiteral("com/example/sheets");

// A platform exporter as the generated class sees it: prefix "QZ", package kPackage, Android-style asset
// names on request, image assets recorded with the bytes of their file, data slots read from an app class.
class SheetExporter : public QBTAppExporter, public QBTIOSExporterNames, public QBTAndroidExporterNames {
public:
    // Generated sources go below sourcesPath; `android` selects Java-style asset names and
    // data-slot access for the exporter's whole life.
    explicit SheetExporter(const QString& sourcesPath, bool android) : m_android(android)
    {
        setSourcesPath(sourcesPath);
    }
    QString classPrefix() const override { return QStringLiteral("QZ"); }
    QString packageId() const override { return kPackage; }
    QString sanitizeAssetName(const QString& name) override
    {
        // The image test expects "datasheet_Gallery_row0_Photo" to come out as
        // "datasheet_gallery_row0_photo" here, while iOS keeps the name unchanged.
        return m_android ? QBTCleanStringForID(name.toLower(), QStringLiteral("_")) : name;
    }
    void writeImageAsset(const QBTImageAssetDescription& description, const QString& name, const ZWObject*) override
    {
        // Each entry maps a variant key to a file path (the image test sees "png_universal" on iOS
        // and "png_xhdpi" on Android). Each entry is recorded as "name key" with the file's bytes,
        // read right away so tests can decode the PNG after the export has removed the file. A
        // file that cannot be opened gives empty bytes.
        for (auto it = description.begin(); it != description.end(); ++it) {
            QFile file(it.value());
            const bool opened = file.open(QIODevice::ReadOnly);
            assets.append({name + QLatin1Char(' ') + it.key(), opened ? file.readAll() : QByteArray()});
            temporaryFiles.append(it.value());
        }
    }
    QString _writeDataAccessForDataSlotNamed(const QString& slotName) override
    {
        // The generated code embeds this expression; the Java form must match the AppData stub in
        // javaSources, and the iOS form the QZAppDelegate header in kSupportHeaders, or the
        // compile checks fail.
        return m_android ? QStringLiteral("AppData.dataSlot_") + slotName
                         : QStringLiteral("[QZAppDelegate dataSlot_") + slotName + QLatin1Char(']');
    }
    QString temporaryFilePath(const QString& extension, ZWError* error) override
    {
        // With failImageFiles set, the path points into a folder that does not exist, so writing
        // the image fails; otherwise the base exporter picks the path.
        if (failImageFiles)
            return QStringLiteral("/nonexistent-folder-of-the-test/image.") + extension;
        return QBTAppExporter::temporaryFilePath(extension, error);
    }

    // One entry per image variant written, in call order; the determinism test compares these
    // lists between runs.
    QList<std::pair<QString, QByteArray>> assets;
    // Paths handed to writeImageAsset, kept so tests can check that the export deleted them.
    QStringList temporaryFiles;
    // Set by SheetExport before the export runs; it has no effect afterwards.
    bool failImageFiles = false;

private:
    bool m_android;
};

// The service's iOS save override: it calls super, then QZBackend, whose declaration
// kSupportHeaders provides so the generated .m compiles.
const QString kIOSSaveCode = QStringLiteral("- (void)saveRowWithValues:(NSDictionary *)values\n{\n"
                                            "    [super saveRowWithValues:values];\n"
                                            "    [QZBackend saveValues:values path:self.backendPath];\n}\n");
// Android hook only, with no save method of its own; the export is expected to add a
// saveRowWithValues that calls this hook.
const QString kAndroidHookOnly = QStringLiteral("private void _pluginHook_after_saveRowWithValues(HashMap<String, "
                                                "Object> values) {\n    Log.d(\"backend\", mBackendPath);\n}\n");

QBTSheetRowPtr row(const QVariantMap& cells)
{
    return std::make_shared<QBTSheetRow>(cells);
}

QImage picture(QRgb color)
{
    // A 3×2 image of one colour; the image test checks its size and the pixel at (1, 1) after the
    // PNG round trip.
    QImage image(3, 2, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // A missing or unreadable file gives an empty array rather than an error, so comparisons just
    // fail.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every file below `folder`, relative path → bytes.
QMap<QString, QByteArray> filesBelow(const QString& folder)
{
    // Keys are relative, e.g. "QZSheet.h" or "java/com/example/sheets/Sheet1.java"; QMap sorts
    // them, so keys() can be compared with a fixed list.
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(QDir(folder).relativeFilePath(path), readFile(path));
    }
    return files;
}

QString templateText(const QString& name)
{
    // A template that is missing reads as an empty string.
    return QString::fromUtf8(readFile(QStringLiteral(PLINTH_RESOURCE_DIR "/templates/") + name));
}

// The data-sheet base classes as the platform exporters fill their templates, without plug-in code.
QString iosBaseClass(const QString& extension)
{
    // The plug-in placeholders are emptied and both class-name placeholders are set to
    // QZDataSheet, the base class name iosCompiles writes as QZDataSheet.h.
    QString text = templateText(QStringLiteral("ios/ios_datasheet_baseclass_%1.txt").arg(extension));
    for (const QString& key : {QStringLiteral("HEADER_COMMENT"), QStringLiteral("PLUGIN_IMPORTS"),
                               QStringLiteral("PLUGIN_PRIVATE_PROPERTIES"), QStringLiteral("PLUGIN_SHEET_INIT"),
                               QStringLiteral("PLUGIN_SHEET_FINISH"), QStringLiteral("PLUGIN_SAVE_CODE")})
        text.replace(QStringLiteral("{{%1}}").arg(key), QString());
    text.replace(QStringLiteral("{{CLASS_NAME}}"), QStringLiteral("QZDataSheet"));
    text.replace(QStringLiteral("{{CLASS_FILE_NAME}}"), QStringLiteral("QZDataSheet"));
    return text;
}

QString androidBaseClass()
{
    // The Java base class only needs its package filled in.
    return templateText(QStringLiteral("android/android_datasheet_baseclass_java.txt"))
        .replace(QStringLiteral("{{PACKAGE_ID}}"), kPackage);
}

// Headers the generated classes import that other writers make: the app delegate (with a language
// slot) and a backend plug-in's class.
const QString kSupportHeaders[][2] = {
    {QStringLiteral("QZAppDelegate.h"), QStringLiteral("#import <Foundation/Foundation.h>\n\n@interface QZAppDelegate : "
                                                       "NSObject\n+ (NSString *)dataSlot_language;\n@end\n")},
    {QStringLiteral("QZBackend.h"),
     QStringLiteral("#import <Foundation/Foundation.h>\n\n@interface QZBackend : NSObject\n"
                    "+ (void)saveValues:(NSDictionary *)values path:(NSString *)path;\n"
                    "+ (void)forgetSheet:(id)sheet;\n@end\n")},
};

// Exports the sheet for one platform into a fresh folder.
struct SheetExport {
    // Declared before exporter, so it is constructed first: the constructor's initializer takes
    // its path. It is also destroyed after exporter, removing the files last.
    QTemporaryDir folder;
    SheetExporter exporter;
    // Stays false when no writer is registered for the sheet or the export reports failure.
    bool answer = false;
    // Filled by the export; the image-failure test reads it even when the export succeeds.
    ZWError error;

    SheetExport(QBTDataSheetNode& sheet, const QString& className, bool android, bool failImages = false)
        : exporter(folder.filePath(QStringLiteral("Sources")), android)
    {
        exporter.failImageFiles = failImages;
        // The lookup goes through the writer registry that SetUp fills; a null writer leaves
        // answer false.
        const auto writer = QBTExportWriterFor<QBTDataSheetNodeExport>(sheet, &exporter);
        answer = writer
            && (android ? writer->exportAsAndroidClassNamed(className, &exporter, &error)
                        : writer->exportAsIOSClassNamed(className, &exporter, &error));
    }
    QString sources() const { return exporter.sourcesPath(); }
    QMap<QString, QByteArray> files() const { return filesBelow(sources()); }
};

// `allowUnusedRow`: the default-data method of a sheet without rows declares a row it does not use, which
// Xcode only warns of.
::testing::AssertionResult iosCompiles(const SheetExport& run, const QString& className)
{
    // Only the generated .m is compiled; its own header, the base-class header and the support
    // headers are made reachable through -I on a private folder that is removed when this returns.
    QTemporaryDir includes;
    QFile::copy(run.sources() + QStringLiteral("/") + className + QStringLiteral(".h"),
                includes.filePath(className + QStringLiteral(".h")));
    // The write results are not checked; a missing header shows up as a compile failure.
    const auto write = [&](const QString& name, const QString& text) {
        QFile file(includes.filePath(name));
        return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) >= 0;
    };
    write(QStringLiteral("QZDataSheet.h"), iosBaseClass(QStringLiteral("h")));
    for (const auto& header : kSupportHeaders)
        write(header[0], header[1]);
    const QString impl = QString::fromUtf8(readFile(run.sources() + QLatin1Char('/') + className + QStringLiteral(".m")));
    // An unused local (a row variable in a sheet without rows) fails the compile.
    const QStringList arguments = {QStringLiteral("-I"), includes.path(), QStringLiteral("-Wunused-variable")};
    // The result is an AssertionResult, so a failing compile carries the compiler's message into
    // EXPECT_TRUE.
    return PlinthObjectiveCCompiles(impl, arguments);
}

QMap<QString, QString> javaSources(const SheetExport& run, const QString& className)
{
    // Three sources keyed by path: the DataSheet base class, an AppData stub with language slot
    // "de", and the generated class read from "java/" below the sources. Inserting several runs
    // into one map adds a distinct class per class name, while DataSheet and AppData are
    // overwritten with the same text.
    const QString file = QStringLiteral("%1/%2.java").arg(kPackageFolder, className);
    return {{kPackageFolder + QStringLiteral("/DataSheet.java"), androidBaseClass()},
            {kPackageFolder + QStringLiteral("/AppData.java"),
             QStringLiteral("package %1;\n\npublic class AppData {\n    public static String dataSlot_language = "
                            "\"de\";\n}\n")
                 .arg(kPackage)},
            {file, QString::fromUtf8(readFile(run.sources() + QStringLiteral("/java/") + file))}};
}

// The test web service's writer: the service's fixed saving code, with the parts that code needs.
class TestWebServiceExport : public QBTExportWriter, public QBTDataSheetSaveCodeWriting {
public:
    using Model = TestWebService;
    // Holds a reference, so the TestWebService must outlive this writer.
    explicit TestWebServiceExport(TestWebService& service) : m_service(service) {}
    // Fills the four out-parameters with fixed texts and returns the service's iOS save code;
    // WebServiceSavingCodeJoinsTheClass looks for these texts in the generated header and .m.
    QString writeIOSCodeForDataSheetSaveOverrides(QBTAppExporter*, QBTDataSheetNode*, QString* imports,
                                                  QString* privateProperties, QString* init, QString* finish) override
    {
        *imports = QStringLiteral("#import \"QZBackend.h\"\n");
        *privateProperties = QStringLiteral("@property (nonatomic) NSString *backendPath;\n");
        *init = QStringLiteral("self.backendPath = @\"items\";\n");
        *finish = QStringLiteral("[QZBackend forgetSheet:self];\n");
        return m_service.iosSaveCode;
    }
    // The Android counterpart; the tests look for the mBackendPath declaration and initialisation
    // in the generated Java class.
    QString writeAndroidCodeForDataSheetSaveOverrides(QBTAppExporter*, QBTDataSheetNode*, QString* imports,
                                                      QString* privateVariables, QString* init, QString* finish) override
    {
        *imports = QStringLiteral("import java.util.Map;\n");
        *privateVariables = QStringLiteral("private String mBackendPath;\n");
        *init = QStringLiteral("mBackendPath = \"items\";\n");
        *finish = QStringLiteral("mBackendPath = null;\n");
        return m_service.androidSaveCode;
    }

private:
    TestWebService& m_service;
};

class DataSheetExport : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Registration runs before every test, because QBTExportWriterFor finds writers only
        // through these registries.
        QBTProjectRegisterTypes();
        QBTExportRegisterWriters();
        // Without this, a sheet whose web service is a TestWebService would find no save-code
        // writer.
        QBTExportWriterRegistry::shared().registerWriter<TestWebServiceExport>();
    }
};

// The sheets of the golden files, each with the features its name says.
struct GoldenCase {
    const char* name;
    std::function<std::shared_ptr<QBTDataSheetNode>()> make;
};

std::shared_ptr<QBTDataSheetNode> plainSheet()
{
    // Two rows with different column sets plus an ordered column list that names a column no row
    // has, so the export must handle cells that are missing.
    auto sheet = std::make_shared<QBTDataSheetNode>(QStringLiteral("Products"));
    sheet->addSheetRow(row({{"Title", "Chair"}, {"price", "12"}}));
    sheet->addSheetRow(row({{"Title", "Lamp"}, {"note", "new"}}));
    sheet->setUserOrderedColumnNames({"price", "Title", "stock"}); // stock: in the order, in no row
    return sheet;
}

// The order matters: other tests take index 4 ("images") and 5 ("localization") directly.
const GoldenCase kGoldenCases[] = {
    {"empty", [] { return std::make_shared<QBTDataSheetNode>(QStringLiteral("Empty")); }},
    {"plain", plainSheet},
    {"persistent",
     [] {
         auto sheet = plainSheet();
         // The same rows as "plain", with a name containing a space and local persistence turned
         // on.
         sheet->setName(QStringLiteral("Saved Items"));
         sheet->setRuntimeLocalPersistenceEnabled(true);
         return sheet;
     }},
    {"json",
     [] {
         auto sheet = std::make_shared<QBTDataSheetNode>(QStringLiteral("Feed"));
         // Only column "Data" is typed as json, and the second row has no value for it.
         sheet->setTypeForColumnNamed(QStringLiteral("json"), QStringLiteral("Data"));
         sheet->addSheetRow(row({{"Data", "{\"a\": [1, 2], \"b\": \"x\"}"}, {"id", "1"}}));
         sheet->addSheetRow(row({{"id", "2"}}));
         return sheet;
     }},
    {"images",
     [] {
         auto sheet = std::make_shared<QBTDataSheetNode>(QStringLiteral("Gallery"));
         // One embedded image, one URL and one row without a photo; the image tests expect only
         // the embedded image to become an asset, named after row 0.
         sheet->addSheetRow(row({{"Photo", picture(qRgb(200, 10, 10))}, {"caption", "red"}}));
         sheet->addSheetRow(row({{"Photo", "https://example.com/p.png"}, {"caption", "linked"}}));
         sheet->addSheetRow(row({{"caption", "none"}}));
         return sheet;
     }},
    {"localization",
     [] {
         // Language columns differ in case ("en" and "DE"), and the second row has no key, which
         // the run test expects to be skipped.
         auto sheet = std::make_shared<QBTLocalizationSheetNode>();
         sheet->addSheetRow(row({{"key", "hello"}, {"en", "Hello"}, {"DE", "Hallo"}}));
         sheet->addSheetRow(row({{"en", "orphan text"}}));
         return sheet;
     }},
    {"localization-slot",
     [] {
         auto sheet = std::make_shared<QBTLocalizationSheetNode>();
         // The slot's name "language" reaches the generated code through
         // _writeDataAccessForDataSlotNamed, so the class reads AppData.dataSlot_language or
         // QZAppDelegate's dataSlot_language.
         sheet->setRuntimeLanguageDataSlot(std::make_shared<QBTDataSlotNode>(QStringLiteral("language")));
         sheet->addSheetRow(row({{"key", "hello"}, {"en", "Hello"}, {"de", "Hallo"}}));
         return sheet;
     }},
    {"quotes",
     [] {
         // The sheet name and cells hold quotes, backslashes, a newline, a tab, non-ASCII letters,
         // an emoji and a control character, so escaping is checked in both languages.
         auto sheet = std::make_shared<QBTDataSheetNode>(QStringLiteral("Größe \"Q\" \\ 😀"));
         sheet->setRuntimeLocalPersistenceEnabled(true);
         sheet->addSheetRow(row({{"Na\"me", "say \"hi\"\\\nnext\tline é 😀 \x01"}, {"plain", "ok"}}));
         return sheet;
     }},
};

} // namespace

// Each case is written for both targets, compared with its golden files, and compiled together with the
// data-sheet base class the exporter writes (the Java classes of every case in one compiler run).
TEST_F(DataSheetExport, GeneratedClassesMatchTheirGoldenFilesAndCompile)
{
    // Collects the Java sources of all cases for a single compiler run at the end.
    QMap<QString, QString> java;
    // Gives each Android class a distinct name (Sheet1, Sheet2, …) so they can share one package;
    // iOS keeps QZSheet because each case is compiled on its own.
    int index = 0;
    for (const GoldenCase& c : kGoldenCases) {
        SCOPED_TRACE(c.name);
        const QString golden = QStringLiteral("datasheet/%1/").arg(QLatin1String(c.name));
        auto sheet = c.make();
        {
            SheetExport ios(*sheet, QStringLiteral("QZSheet"), false);
            ASSERT_TRUE(ios.answer);
            const auto files = ios.files();
            // Exactly the header and the implementation, with no asset files among the sources.
            EXPECT_EQ(files.keys(), (QStringList{"QZSheet.h", "QZSheet.m"}));
            for (auto it = files.begin(); it != files.end(); ++it)
                EXPECT_EQ(PlinthCompareGolden(golden + it.key(), it.value()), QString());
            EXPECT_TRUE(iosCompiles(ios, QStringLiteral("QZSheet")));
        }
        {
            const QString className = QStringLiteral("Sheet%1").arg(++index);
            SheetExport android(*sheet, className, true);
            ASSERT_TRUE(android.answer);
            const auto files = android.files();
            const QString path = QStringLiteral("java/%1/%2.java").arg(kPackageFolder, className);
            EXPECT_EQ(files.keys(), (QStringList{path}));
            // Every case's Android golden file is named Sheet.java, whatever class name this run
            // used.
            EXPECT_EQ(PlinthCompareGolden(golden + QStringLiteral("Sheet.java"), files.value(path)), QString());
            java.insert(javaSources(android, className));
        }
    }
    QTemporaryDir folder;
    EXPECT_TRUE(PlinthJavaCompiles(folder.path(), java));
}

// The base classes compile on their own too, with and without a backend plug-in's code.
TEST_F(DataSheetExport, TheDataSheetBaseClassesCompile)
{
    QTemporaryDir includes;
    QFile header(includes.filePath(QStringLiteral("QZDataSheet.h")));
    ASSERT_TRUE(header.open(QIODevice::WriteOnly));
    header.write(iosBaseClass(QStringLiteral("h")).toUtf8());
    header.close();
    // First the base class with every plug-in placeholder empty.
    EXPECT_TRUE(PlinthObjectiveCCompiles(iosBaseClass(QStringLiteral("m")), {QStringLiteral("-I"), includes.path()}));
    // Then the same template with plug-in code in every slot, to check that the placeholders sit
    // where such code compiles.
    QString withPlugin = templateText(QStringLiteral("ios/ios_datasheet_baseclass_m.txt"));
    const QList<std::pair<QString, QString>> values = {
        {QStringLiteral("{{HEADER_COMMENT}}"), QStringLiteral("/*\n  Copyright.\n*/\n\n")},
        {QStringLiteral("{{PLUGIN_IMPORTS}}"), QStringLiteral("#import <Foundation/Foundation.h>\n")},
        {QStringLiteral("{{PLUGIN_PRIVATE_PROPERTIES}}"), QStringLiteral("@property (nonatomic) NSString *token;\n")},
        {QStringLiteral("{{PLUGIN_SHEET_INIT}}"), QStringLiteral("        self.token = @\"t\";")},
        {QStringLiteral("{{PLUGIN_SHEET_FINISH}}"), QStringLiteral("    self.token = nil;")},
        {QStringLiteral("{{PLUGIN_SAVE_CODE}}"), QStringLiteral("- (NSString *)currentToken\n{\n    return self.token;\n}\n")},
        {QStringLiteral("{{CLASS_NAME}}"), QStringLiteral("QZDataSheet")},
        {QStringLiteral("{{CLASS_FILE_NAME}}"), QStringLiteral("QZDataSheet")},
    };
    for (const auto& [key, value] : values)
        withPlugin.replace(key, value);
    EXPECT_TRUE(PlinthObjectiveCCompiles(withPlugin, {QStringLiteral("-I"), includes.path()}));
}

TEST_F(DataSheetExport, ImageCellsBecomePNGAssetsWhoseTemporaryFilesAreRemoved)
{
    // The "images" case.
    auto sheet = kGoldenCases[4].make();
    SheetExport ios(*sheet, QStringLiteral("QZSheet"), false);
    SheetExport android(*sheet, QStringLiteral("Sheet"), true);
    // Of the three rows, only the embedded image gives an asset; the URL and the empty cell do
    // not.
    ASSERT_EQ(ios.exporter.assets.size(), 1);
    ASSERT_EQ(android.exporter.assets.size(), 1);
    // The name is "datasheet_<sheet>_row<index>_<column>" plus the variant key; Android's copy is
    // lowercased by sanitizeAssetName.
    EXPECT_EQ(ios.exporter.assets[0].first, QStringLiteral("datasheet_Gallery_row0_Photo png_universal"));
    EXPECT_EQ(android.exporter.assets[0].first, QStringLiteral("datasheet_gallery_row0_photo png_xhdpi"));
    for (const SheetExport* run : {&ios, &android}) {
        QImage image;
        // The bytes were read while the file still existed, so they must decode as the PNG of the
        // red 3×2 picture.
        ASSERT_TRUE(image.loadFromData(run->exporter.assets[0].second, "PNG"));
        EXPECT_EQ(image.size(), QSize(3, 2));
        EXPECT_EQ(image.pixel(1, 1), qRgb(200, 10, 10));
        // The export removes each temporary file it asked for.
        for (const QString& path : run->exporter.temporaryFiles)
            EXPECT_FALSE(QFile::exists(path)) << path.toStdString();
    }
    // Two runs of the same export use different temporary files.
    EXPECT_NE(ios.exporter.temporaryFiles, android.exporter.temporaryFiles);
}

TEST_F(DataSheetExport, AnImageThatCannotBeWrittenLeavesAnEmptyCellAndAWarning)
{
    auto sheet = kGoldenCases[4].make();
    // The capture must exist before the export so that the export's log lines are caught.
    ZWLogCapture log;
    SheetExport run(*sheet, QStringLiteral("QZSheet"), false, true);
    // The export still succeeds even though error is set and a warning is raised: one bad image
    // does not stop the class.
    EXPECT_TRUE(run.answer);
    EXPECT_TRUE(log.contains(QStringLiteral("could not write file (")));
    EXPECT_EQ(run.error.domain, kVivuErrorDomain);
    EXPECT_FALSE(run.error.description.isEmpty());
    ASSERT_EQ(run.exporter.warningsDuringWrite().size(), 1);
    const QString warning = run.exporter.warningsDuringWrite()[0];
    // The warning names the sheet, the row and the quoted column.
    EXPECT_TRUE(warning.contains(QStringLiteral("Gallery")) && warning.contains(QStringLiteral("row 0"))
                && warning.contains(QStringLiteral("\"Photo\"")))
        << warning.toStdString();
    EXPECT_TRUE(run.exporter.assets.isEmpty());
    const QString impl = QString::fromUtf8(readFile(run.sources() + QStringLiteral("/QZSheet.m")));
    // The failed image is still written as an image cell with an empty value, under key "photo".
    EXPECT_TRUE(impl.contains(QStringLiteral("@{ @\"type\": @\"image\", @\"value\": @\"\" } forKey:@\"photo\"")));
    // The row without a photo keeps its caption.
    EXPECT_TRUE(impl.contains(QStringLiteral("@\"value\": @\"none\"")));
    EXPECT_TRUE(iosCompiles(run, QStringLiteral("QZSheet")));
}

TEST_F(DataSheetExport, TwoExportsOfOneSheetGiveTheSameBytes)
{
    for (const GoldenCase& c : kGoldenCases) {
        SCOPED_TRACE(c.name);
        auto sheet = c.make();
        for (const bool android : {false, true}) {
            SheetExport first(*sheet, QStringLiteral("Sheet"), android);
            SheetExport second(*sheet, QStringLiteral("Sheet"), android);
            // files() uses relative paths, so the different temporary folders do not matter; paths
            // and bytes must match exactly.
            EXPECT_EQ(first.files(), second.files());
            EXPECT_EQ(first.exporter.assets, second.exporter.assets);
        }
    }
}

// The generated localization class runs: texts by key and language, the English fallback, and a row
// without a key that is left out of the key map rather than stopping the app.
TEST_F(DataSheetExport, TheAndroidLocalizationClassLooksTextsUpAndSkipsRowsWithoutAKey)
{
    // The "localization" case.
    auto sheet = kGoldenCases[5].make();
    SheetExport android(*sheet, QStringLiteral("Strings"), true);
    QMap<QString, QString> sources = javaSources(android, QStringLiteral("Strings"));
    // With a GERMAN locale, "hello" gives "Hallo" from the "DE" column, asking for "fr" gives
    // null, and getName prints the sheet's name, as the expected output below shows.
    sources.insert(kPackageFolder + QStringLiteral("/Main.java"),
                   QStringLiteral("package %1;\n\npublic class Main {\n    public static void main(String[] args) {\n"
                                  "        android.content.Context context = new android.content.Context();\n"
                                  "        context.getResources().getConfiguration().locale = java.util.Locale.GERMAN;\n"
                                  "        Strings strings = new Strings(context);\n"
                                  "        System.out.println(strings.getLocalizedStringForKey(\"hello\"));\n"
                                  "        System.out.println(strings.getLocalizedStringForKey(\"hello\", \"fr\"));\n"
                                  "        System.out.println(strings.getName());\n"
                                  "    }\n}\n")
                       .arg(kPackage));
    QTemporaryDir java;
    ASSERT_TRUE(PlinthJavaCompiles(java.path(), sources));
    const PlinthToolRun run = PlinthRunJava(java.path(), kPackage + QStringLiteral(".Main"));
    ASSERT_TRUE(run.succeeded()) << run.describe().toStdString();
    // A row without a key must not throw during construction, or the run would fail before
    // printing.
    EXPECT_EQ(QString::fromUtf8(run.output), QStringLiteral("Hallo\nnull\nLocalization sheet\n"));
}

TEST_F(DataSheetExport, WebServiceSavingCodeJoinsTheClass)
{
    // androidCode is the service's Android code; extraSaveMethod says whether the export must add
    // its own saveRowWithValues.
    struct Case {
        const char* name;
        bool localization;
        QString androidCode;
        bool extraSaveMethod;
    } cases[] = {
        {"hook only", false, kAndroidHookOnly, true},
        {"own save method", false,
         kAndroidHookOnly + QStringLiteral("public void saveRowWithValues(HashMap<String, Object> values) {\n"
                                           "    _pluginHook_after_saveRowWithValues(values);\n"
                                           "    super.saveRowWithValues(values);\n}\n"),
         false},
        {"localization", true, kAndroidHookOnly, false},
    };
    QMap<QString, QString> sources;
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString className = QStringLiteral("Sheet%1").arg(++index);
        // Casts so both branches of the conditional have the same type.
        auto sheet = c.localization ? std::shared_ptr<QBTDataSheetNode>(kGoldenCases[5].make()) : plainSheet();
        // The first argument is the same flag as `reader` in the lookup test below; the iOS code
        // is shared by all cases.
        sheet->setWebServiceNode(std::make_shared<TestWebService>(true, kIOSSaveCode, c.androidCode));

        SheetExport ios(*sheet, QStringLiteral("QZSheet"), false);
        const QString impl = QString::fromUtf8(readFile(ios.sources() + QStringLiteral("/QZSheet.m")));
        const QString header = QString::fromUtf8(readFile(ios.sources() + QStringLiteral("/QZSheet.h")));
        // The localization sheet takes nothing of the service on iOS.
        EXPECT_EQ(impl.contains(QStringLiteral("[QZBackend saveValues:values")), !c.localization);
        // The service's finish code ends up in dealloc.
        EXPECT_EQ(impl.contains(QStringLiteral("- (void)dealloc {\n    [QZBackend forgetSheet:self];\n")),
                  !c.localization);
        EXPECT_EQ(header.contains(QStringLiteral("@property (nonatomic) NSString *backendPath;")), !c.localization);
        EXPECT_TRUE(iosCompiles(ios, QStringLiteral("QZSheet")));

        SheetExport android(*sheet, className, true);
        // The map is sorted by path (AppData, DataSheet, SheetN), so last() is the generated
        // class.
        const QString java = javaSources(android, className).last();
        EXPECT_TRUE(java.contains(QStringLiteral("    private String mBackendPath;\n")));
        EXPECT_TRUE(java.contains(QStringLiteral("        mBackendPath = \"items\";\n")));
        // The hook is called once and there is one save method, whether the plug-in brings its own
        // or the export adds it.
        EXPECT_EQ(java.count(QStringLiteral("_pluginHook_after_saveRowWithValues(values);")), 1);
        EXPECT_EQ(java.count(QStringLiteral("public void saveRowWithValues")), 1);
        // The added method calls super first and then the hook; this appears only in the hook-only
        // case.
        EXPECT_EQ(java.contains(QStringLiteral("        super.saveRowWithValues(values);\n"
                                               "        _pluginHook_after_saveRowWithValues(values);\n    }\n")),
                  c.extraSaveMethod);
        // All three classes are compiled together at the end, which needs their distinct names.
        sources.insert(javaSources(android, className));
    }
    QTemporaryDir folder;
    EXPECT_TRUE(PlinthJavaCompiles(folder.path(), sources));
}

TEST_F(DataSheetExport, ASheetWithServiceSettingsFindsTheFirstServiceThatReadsSheets)
{
    // The graph holds the nodes, so the sheet can search it for services.
    TBNMutablePatch graph;
    auto sheet = std::make_shared<QBTDataSheetNode>(QStringLiteral("Orders"));
    graph.addNode(sheet);
    const auto writer = QBTExportWriterFor<QBTDataSheetNodeExport>(*sheet, nullptr);
    ASSERT_TRUE(writer);
    QStringList messages;
    EXPECT_TRUE(writer->validateSettingsWithExporter(nullptr, &messages)); // no settings: nothing to find
    EXPECT_TRUE(messages.isEmpty());

    // A query without a service fails validation with a message naming the sheet.
    sheet->setWebServiceQuery(QStringLiteral("status=open"));
    EXPECT_FALSE(writer->validateSettingsWithExporter(nullptr, &messages));
    EXPECT_EQ(messages, QStringList{QStringLiteral("No web service set for Data Sheet (Orders)")});

    // The sheet should skip the service that cannot read, pick the first that can, and store it;
    // `second` is added later and must not win.
    auto cannotRead = std::make_shared<TestWebService>(false);
    auto reader = std::make_shared<TestWebService>(true);
    auto second = std::make_shared<TestWebService>(true);
    graph.addNode(cannotRead);
    graph.addNode(reader);
    graph.addNode(second);
    messages.clear();
    EXPECT_TRUE(writer->validateSettingsWithExporter(nullptr, &messages));
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(sheet->storedWebServiceNode(), reader);

    // Without settings, the getter answers what is stored and looks for nothing.
    auto plain = std::make_shared<QBTDataSheetNode>(QStringLiteral("plain"));
    graph.addNode(plain);
    EXPECT_EQ(plain->webServiceNode(), nullptr);
}

TEST_F(DataSheetExport, SendDataAndExportAnswers)
{
    QBTDataSheetNode sheet(QStringLiteral("sheet"));
    const auto writer = QBTExportWriterFor<QBTDataSheetNodeExport>(sheet, nullptr);
    ASSERT_TRUE(writer);
    EXPECT_TRUE(writer->canSendDataInActionFrom(nullptr));
    // The fixed placeholder text the writer answers for data actions on iOS.
    EXPECT_EQ(writer->writeIOSCodeForDataAction(QStringLiteral("send"), nullptr),
              QStringLiteral("// Data action not implemented on this platform\n"));
    // Of targets 0 to 3, only 1 and 2 are accepted.
    for (const qint64 target : {0, 1, 2, 3})
        EXPECT_EQ(writer->canExportToTarget(target, nullptr), target == 1 || target == 2) << target;
    EXPECT_FALSE(writer->isExportableAsStandardIOS7Control());
    // Turning runtime updates off stops data sending and gives this reason.
    sheet.setRuntimeUpdatesEnabled(false);
    EXPECT_FALSE(writer->canSendDataInActionFrom(nullptr));
    EXPECT_EQ(writer->reasonForInabilityToSendDataInActionFrom(nullptr), QStringLiteral("Runtime updates not enabled"));
}

TEST_F(DataSheetExport, AndroidNeedsAPackage)
{
    QTemporaryDir folder;
    // A plain exporter has no package id, so the Android export must fail, name the sheet in its
    // error and write nothing.
    QBTAppExporter plain;
    plain.setSourcesPath(folder.path());
    QBTDataSheetNode sheet(QStringLiteral("S"));
    ZWError error;
    EXPECT_FALSE(QBTExportWriterFor<QBTDataSheetNodeExport>(sheet, &plain)
                     ->exportAsAndroidClassNamed(QStringLiteral("S"), &plain, &error));
    EXPECT_TRUE(error.description.contains(QStringLiteral("Data Sheet (S)")));
    EXPECT_TRUE(filesBelow(folder.path()).isEmpty());
}

// Literal texts read back as the original text in both languages (checked by running Java).
TEST_F(DataSheetExport, StringLiteralsCarryAnyText)
{
    // A backslash followed by "n" or "u0041" must stay literal rather than become an escape; CR
    // LF, tab, a control character, accented letters, a long s, an emoji, U+2028 and a lone high
    // surrogate test the rest.
    const QString text = QStringLiteral("q\"b\\n\\u0041 l\r\nt\t\x01 é ü ſ 😀 \u2028") + QChar(0xd800) + QStringLiteral("x");
    // The Java probe prints every UTF-16 code unit of the literal as a number followed by a space.
    const QString java = QStringLiteral("public class Probe {\n    public static void main(String[] a) {\n"
                                        "        String s = \"%1\";\n"
                                        "        for (int i = 0; i < s.length(); i++) System.out.print((int) s.charAt(i) + \" \");\n"
                                        "    }\n}\n")
                             .arg(QBTJavaStringLiteralText(text));
    QTemporaryDir folder;
    ASSERT_TRUE(PlinthJavaCompiles(folder.path(), {{QStringLiteral("Probe.java"), java}}));
    const PlinthToolRun run = PlinthRunJava(folder.path(), QStringLiteral("Probe"));
    ASSERT_TRUE(run.succeeded()) << run.describe().toStdString();
    QString expected;
    // The expected code units: CR LF and U+2028 read back as a single LF, and the lone surrogate
    // as U+FFFD; e.g. "\r\n" gives "10 ".
    QString normalized = text;
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QChar(0x2028), QLatin1Char('\n'));
    normalized.replace(QChar(0xd800), QChar(0xfffd));
    for (const QChar c : normalized)
        expected += QString::number(c.unicode()) + QLatin1Char(' ');
    EXPECT_EQ(QString::fromUtf8(run.output), expected);

    // For Objective-C only a successful compile is checked.
    EXPECT_TRUE(PlinthObjectiveCCompiles(QStringLiteral("#import <Foundation/Foundation.h>\n\n"
                                                        "NSString *probe(void) { return @\"%1\"; }\n")
                                             .arg(QBTObjCStringLiteralText(text))));
    EXPECT_EQ(QBTObjCStringLiteralText(QStringLiteral("é😀\x01\"")), QStringLiteral("\\u00e9\\U0001f600\\001\\\""));
}
