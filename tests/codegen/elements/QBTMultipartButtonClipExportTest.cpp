/*
 * Tests the multipart button writer on a three-part "Drink" button tied to a "choice" data slot.
 * It checks each iOS and Android hook against golden text, compiles the iOS code with clang,
 * packages the Android layout with aapt, and runs the Android code as Java. The fixture registers
 * the writers and the canned-tap subclass, and placeParts configures the clip. writeIOS and
 * writeAndroid then gather every hook's output and rewrite the exporter's slot field to
 * "AppData.choice", which is what the wrapper classes in iosController and androidFragment
 * declare. runAndroid compiles and runs the fragment, and the behaviour tests compare its lines,
 * one per step, with expected output.
 */
#include "ElementExportTestDoubles.h"
#include "ElementStage.h"
#include "PlinthOracles.h"
#include "PlinthTestSupport.h"
#include "QBTAppExporter_AndroidZavira.h"
#include "QBTCodeGenHelpers.h"
#include "QBTDataSlotNode.h"
#include "QBTExportRegistration.h"
#include "QBTExportWriter.h"
#include "QBTInteractEventSequence.h"
#include "QBTMultipartButtonClip.h"
#include "QBTMultipartButtonClipExport.h"
#include "TBNMutablePatch.h"
#include "ZWClassRegistry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A multipart button whose tap actions are canned by its writer (as the switch's test does).
class CannedTapParts : public QBTMultipartButtonClip {
    ZW_OBJECT(CannedTapParts, QBTMultipartButtonClip)
};
// Pairs with the ZW_OBJECT line in the class; SetUp also adds the class to ZWClassRegistry before
// any clip of it is placed.
ZW_DEFINE_CLASS(CannedTapParts, QBTMultipartButtonClip)

using CannedTapPartsExport = CannedTapExport<QBTMultipartButtonClipExport, CannedTapParts>;

// An exporter that knows one data slot, "choice", the same name the fixture's slot node carries,
// so the slot hooks have a field to write to.
class SlotExporter : public AppDataSlotExporter {
public:
    SlotExporter() : AppDataSlotExporter({QStringLiteral("choice")}) {}
};

class MultipartExport : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The standard writers go in first, and the canned writer is registered after them, every
        // time a test starts.
        QBTExportRegisterWriters();
        QBTExportWriterRegistry::shared().registerWriter<CannedTapPartsExport>();
        ZWClassRegistry::shared().registerClass<CannedTapParts>();
        // Colour slot 2 is what the golden case with colour type 2 uses; its components match the
        // #0080ff that values.xml later lists as "primary".
        stage.graph->root->colors[2] = ZWColor::colorWithRGBA_sRGB(0, 0.5, 1, 1);
    }

    // "Drink" with the titles, saving to and following "choice" in the format, with a tap step.
    std::shared_ptr<CannedTapParts> placeParts(const QStringList& titles, quint64 format, quint64 colorType)
    {
        // An empty frame is enough, since only the hooks' code is under test, not layout.
        auto parts = stage.place<CannedTapParts>(QStringLiteral("Drink"), QRectF());
        parts->setButtonTitles(titles);
        parts->setDataFormat(format);
        parts->setClipColorType(colorType);
        // The slot is both the source of content updates and the target of saves, so update, sheet
        // and save hooks all have something to write.
        parts->setContentUpdateSourceDataSlot(slot);
        parts->setUpdatesContentFromDataSlot(true);
        parts->setSavesContentToDataSlot(true);
        // Tap is enabled with an empty event sequence; without an enabled interaction the touch
        // hooks return false, as the last test shows.
        parts->setEnabledInteractions(QBTTouchInteractionTap);
        parts->setInteractEvents(std::make_shared<QBTInteractEventSequence>(), QBTTouchInteractionTap);
        return parts;
    }

    // Gives a 400 by 300 stage to hold the placed clip.
    ElementStage stage{QSizeF(400, 300)};
    // Named "choice" to match SlotExporter's only slot and the slot field that slotField rewrites.
    std::shared_ptr<QBTDataSlotNode> slot = std::make_shared<QBTDataSlotNode>(QStringLiteral("choice"));
};

// The slot's field as the exporter writes it; the generated classes of the tests call it "AppData.choice".
QString slotField(QBTAppExporter& exporter)
{
    // The exporter chooses its own variable name for the slot, so tests rebuild the same text and
    // replace it instead of hard-coding the name.
    return QStringLiteral("AppData.") + exporter._varNameForDataSlotNamed(QStringLiteral("choice"));
}

// These titles must stay in step with the title array compiled into androidFragment's constructor
// and with the expected outputs of the behaviour tests.
const QStringList kDrinks = {QStringLiteral("Tea"), QStringLiteral("Coffee"), QStringLiteral("Juice")};

// One field per iOS hook; view is the control description map, from which iosController and the
// golden read keys.
struct IOSCode {
    QVariantMap view;
    QString tapMethods, tapInit, saveMethod, saveInit, update, sheet, collection, clearing, colorUpdate;
};

IOSCode writeIOS(QBTMultipartButtonClipExport& writer, QBTAppExporter& exporter)
{
    const QString v = QStringLiteral("drink");
    IOSCode c;
    // An absent description becomes an empty map, so later value() lookups give empty strings and
    // the mismatch shows in the golden or the compile.
    c.view = writer.exportAsStandardIOS7ControlWithExporter(&exporter, v, nullptr).value_or(QVariantMap());
    // Both hooks must report that they wrote code, because tap is enabled and the clip saves to
    // the slot.
    EXPECT_TRUE(writer.writeIOSTouchInteractionMethodsPtr(&c.tapMethods, &c.tapInit, &exporter, v));
    EXPECT_TRUE(writer.writeIOSSaveContentMethodPtr(&c.saveMethod, &c.saveInit, &exporter, v));
    // "self.drink", "source", "value", "type", "c" and "color" name things the method signatures
    // in iosController declare, so the code compiles as written.
    c.update = writer.writeIOSContentUpdateCodeWithExporter(&exporter, QStringLiteral("self.drink"), QStringLiteral("source"))
                   .value_or(QString());
    c.sheet = writer.writeIOSTakeValuesFromDataSheetCodeWithExporter(&exporter, QStringLiteral("self.drink"),
                                                                     QStringLiteral("value"), QStringLiteral("type"),
                                                                     QStringLiteral("c"))
                  .value_or(QString());
    c.collection = writer.dataCollectionExpressionForIOSControlWithExporter(&exporter, QStringLiteral("self.drink"))
                       .value_or(QString());
    c.clearing = writer.dataClearingCodeForIOSControlWithExporter(&exporter, v).value_or(QString());
    c.colorUpdate = writer.writeIOSColorUpdateCodeWithExporter(&exporter, v, QStringLiteral("color")).value_or(QString());
    // Only the tap and save texts get the exporter's slot field replaced by the name the wrapper
    // declares.
    for (QString* text : {&c.tapMethods, &c.tapInit, &c.saveMethod, &c.saveInit})
        text->replace(slotField(exporter), QStringLiteral("AppData.choice"));
    return c;
}

// Wraps the iOS pieces in a controller: AppData has a class property "choice", setUp assigns the
// custom initializer to the drink property and then runs the init code, and update takes the
// parameters the hooks were told to use. The class also has an empty runTapSteps, and the tap and
// save methods sit at class level.
QString iosController(const IOSCode& c)
{
    return QStringLiteral("#import <UIKit/UIKit.h>\n\n@interface AppData : NSObject\n"
                          "@property (class, copy) NSString *choice;\n@end\n\n"
                          "@interface DrinkController : NSObject\n@property (nonatomic) UISegmentedControl *drink;\n"
                          "- (void)runTapSteps;\n@end\n\n@implementation DrinkController\n"
                          "- (void)runTapSteps {}\n"
                          "- (void)setUp\n{\n    UISegmentedControl *drink = %1;\n    self.drink = drink;\n%2}\n\n"
                          "- (void)update:(id)source value:(id)value type:(NSString *)type color:(UIColor *)color\n{\n%3}\n\n"
                          "- (NSString *)collected\n{\n    return %4;\n}\n\n%5@end\n")
        .arg(c.view.value(QStringLiteral("customViewInitializer")).toString(),
             VivuIndentedString(c.view.value(kQBTAppExportKey_ViewInitString).toString() + c.tapInit + c.saveInit, 4),
             VivuIndentedString(c.update + c.sheet + c.clearing + c.colorUpdate, 4), c.collection,
             c.tapMethods + c.saveMethod);
}

// One field per Android hook; view is the widget description whose "vars" becomes fields of the
// fragment.
struct AndroidCode {
    QVariantMap view;
    QString listeners, saveCode, update, sheet, collection, clearing;
};

AndroidCode writeAndroid(QBTMultipartButtonClipExport& writer, QBTAppExporter& exporter)
{
    // "mDrink" must match the RadioGroup field and the R.id names mDrink_button0 to mDrink_button2
    // that androidFragment declares.
    const QString m = QStringLiteral("mDrink");
    AndroidCode c;
    c.view = writer.exportAsStandardAndroidWidgetWithExporter(&exporter, m, nullptr).value_or(QVariantMap());
    // "frag" is passed as the fragment name for the listener code.
    EXPECT_TRUE(writer.writeAndroidTouchInteractionListenersPtr(&c.listeners, &exporter, m, QStringLiteral("frag")));
    EXPECT_TRUE(writer.writeAndroidSaveContentCodePtr(&c.saveCode, &exporter, m));
    c.update = writer.writeAndroidContentUpdateCodeWithExporter(&exporter, m, QStringLiteral("source")).value_or(QString());
    c.sheet = writer.writeAndroidTakeValuesFromDataSheetCodeWithExporter(&exporter, m, QStringLiteral("value"),
                                                                         QStringLiteral("type"), QStringLiteral("c"))
                  .value_or(QString());
    c.collection = writer.dataCollectionExpressionForAndroidWidgetWithExporter(&exporter, m).value_or(QString());
    c.clearing = writer.dataClearingCodeForAndroidWidgetWithExporter(&exporter, m).value_or(QString());
    // As on iOS, only the listener and save texts have the slot field rewritten.
    for (QString* text : {&c.listeners, &c.saveCode})
        text->replace(slotField(exporter), QStringLiteral("AppData.choice"));
    return c;
}

// A screen class around the Android code with a radio group of three buttons, as the layout makes it; its
// main method runs `steps` and prints after each the checked part's index, the taps counted and the slot.
QString androidFragment(const AndroidCode& c, const QString& steps)
{
    // The R.id constants 100 to 102 equal the setId(100 + i) of each button, so findViewById on
    // the checked id finds the button and indexOfChild yields 0, 1 or 2. The update and sheet
    // methods take the parameter names the hooks were given, and each piece is indented to its
    // nesting depth: 4 for fields, 8 for method bodies, 12 inside the if.
    return QStringLiteral(
               "package generated;\n\nimport android.widget.*;\n\npublic class DrinkFragment {\n"
               "    static class AppData {\n        static String choice;\n    }\n"
               "    static class R {\n        static class id {\n"
               "            static final int mDrink_button0 = 100, mDrink_button1 = 101, mDrink_button2 = 102;\n"
               "        }\n    }\n"
               "    int taps = 0;\n    RadioGroup mDrink = new RadioGroup();\n%1\n"
               "    DrinkFragment() {\n        String[] titles = {\"Tea\", \"Coffee\", \"Juice\"};\n"
               "        for (int i = 0; i < titles.length; ++i) {\n            RadioButton button = new RadioButton();\n"
               "            button.setId(100 + i);\n            button.setText(titles[i]);\n"
               "            mDrink.addView(button);\n        }\n    }\n\n"
               "    void setUp() {\n%2    }\n\n"
               "    void update(String name, String source) {\n        if (name.equals(\"choice\")) {\n%3        }\n    }\n\n"
               "    void sheet(Object value, String type) {\n%4    }\n\n"
               "    String collected() {\n        return %5;\n    }\n\n"
               "    void clear() {\n%6    }\n\n"
               "    void print(String step) {\n"
               "        System.out.println(step + \": \" + mDrink.indexOfChild(mDrink.findViewById("
               "mDrink.getCheckedRadioButtonId())) + \" \" + taps + \" \" + AppData.choice + \" \" + collected());\n"
               "    }\n\n"
               "    public static void main(String[] args) {\n        DrinkFragment f = new DrinkFragment();\n"
               "        f.setUp();\n        f.print(\"start\");\n%7    }\n}\n")
        .arg(VivuIndentedString(c.view.value(QStringLiteral("vars")).toString(), 4),
             VivuIndentedString(c.view.value(kQBTAppExportKey_ViewInitString).toString() + c.listeners + c.saveCode, 8),
             VivuIndentedString(c.update, 12), VivuIndentedString(c.sheet, 8), c.collection,
             VivuIndentedString(c.clearing, 8), VivuIndentedString(steps, 8));
}

// Runs the fragment's steps; one line per step.
QString runAndroid(const AndroidCode& code, const QString& steps)
{
    // The folder and the files in it are removed when the function returns.
    QTemporaryDir folder;
    const QString java = androidFragment(code, steps);
    const ::testing::AssertionResult compiled =
        PlinthJavaCompiles(folder.path(), {{QStringLiteral("generated/DrinkFragment.java"), java}});
    // On a compile failure the compiler's message is returned in place of output, so the caller's
    // EXPECT_EQ prints the diagnostics.
    if (!compiled)
        return QString::fromStdString(compiled.message());
    const PlinthToolRun run = PlinthRunJava(folder.path(), QStringLiteral("generated.DrinkFragment"));
    // A failed run returns its description, not partial output.
    return run.succeeded() ? QString::fromUtf8(run.output) : run.describe();
}

} // namespace

// The hooks' texts against their goldens: index format with the primary colour and a title holding a
// quote and a line break, title format with the highlight colour. The iOS code compiles with the UIKit
// stand-in; the titles travel as string resources that aapt takes with the radio group's layout.
TEST_F(MultipartExport, GeneratedCodeMatchesItsGoldensAndCompiles)
{
    // One golden file per data format and colour type.
    struct Case {
        const char* golden;
        QStringList titles;
        quint64 format, colorType;
    };
    // The first case's title holds a quote and a line break, which the string escaping for
    // Objective-C and strings.xml must carry; formats 0 and 1 are index and title.
    const Case cases[] = {
        {"elements/multipart_index_snippets.txt",
         {QStringLiteral("Tea"), QStringLiteral("Say \"hi\"\nthen go"), QStringLiteral("Juice")}, 0, 2},
        {"elements/multipart_title_snippets.txt", kDrinks, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        SlotExporter exporter;
        const auto parts = placeParts(c.titles, c.format, c.colorType);
        const auto writer = PlinthWriterOf<CannedTapPartsExport>(*parts, &exporter);
        ASSERT_TRUE(writer);
        const IOSCode ios = writeIOS(*writer, exporter);
        const AndroidCode android = writeAndroid(*writer, exporter);
        // The divider colour comment appears exactly when the colour type is not 1, which covers
        // both cases.
        EXPECT_EQ(ios.view.value(kQBTAppExportKey_ViewInitString).toString().contains(QStringLiteral("// divider color.")),
                  c.colorType != 1);
        // Exactly one checked-change listener, and an empty save code, means saving is folded into
        // the tap listener while tap is enabled; the last test shows the save code writing its own
        // listener without it.
        EXPECT_EQ((android.listeners + android.saveCode).count(QStringLiteral(".setOnCheckedChangeListener(")), 1);
        EXPECT_TRUE(android.saveCode.isEmpty());

        // The golden is the sections in a fixed order, each headed by a "// name" line.
        QString golden;
        const auto add = [&golden](const char* name, const QString& code) {
            golden += QStringLiteral("// %1\n%2\n").arg(QLatin1String(name), code);
        };
        add("iOS class", ios.view.value(kQBTAppExportKey_ViewClassName).toString());
        add("iOS initializer", ios.view.value(QStringLiteral("customViewInitializer")).toString());
        add("iOS init", ios.view.value(kQBTAppExportKey_ViewInitString).toString());
        add("iOS tap methods", ios.tapMethods);
        add("iOS tap initialisers", ios.tapInit);
        add("iOS save method", ios.saveMethod);
        add("iOS save initialiser", ios.saveInit);
        add("iOS content update", ios.update);
        add("iOS data sheet", ios.sheet);
        add("iOS collection", ios.collection);
        add("iOS clearing", ios.clearing);
        add("iOS selection", writer->selectionExpressionForIOSAction(nullptr, nullptr, QStringLiteral("drink"), QString()));
        add("Android class", android.view.value(kQBTAppExportKey_ViewClassName).toString());
        add("Android layout attributes", android.view.value(kQBTAppExportKey_ViewLayoutXMLAttrs).toString());
        add("Android buttons", android.view.value(QStringLiteral("viewSubLayoutXMLDecl")).toString());
        add("Android init", android.view.value(kQBTAppExportKey_ViewInitString).toString());
        add("Android fields", android.view.value(QStringLiteral("vars")).toString());
        add("Android listener", android.listeners);
        add("Android content update", android.update);
        add("Android data sheet", android.sheet);
        add("Android collection", android.collection);
        add("Android clearing", android.clearing);
        // Resource strings are added in the map's iteration order, so a change in the keys moves
        // lines in the golden.
        for (auto it = exporter.resourceStrings().cbegin(); it != exporter.resourceStrings().cend(); ++it)
            add("Android string", it.key() + QStringLiteral(" = ") + it.value());
        // An empty string from PlinthCompareGolden means the text matched.
        EXPECT_EQ(PlinthCompareGolden(QString::fromLatin1(c.golden), golden.toUtf8()), QString());
        EXPECT_TRUE(PlinthObjectiveCCompiles(iosController(ios)));

        // The radio group's layout with its string resources, through aapt.
        QTemporaryDir res;
        const QString root = res.path();
        // aapt expects res/values and res/layout below the folder it packages.
        QDir().mkpath(root + QStringLiteral("/res/values"));
        QDir().mkpath(root + QStringLiteral("/res/layout"));
        // Two colour resources are declared next to the exporter's strings.
        QString strings = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<resources>\n"
                                         "    <color name=\"action\">#ff0000</color>\n"
                                         "    <color name=\"primary\">#0080ff</color>\n");
        for (auto it = exporter.resourceStrings().cbegin(); it != exporter.resourceStrings().cend(); ++it)
            strings += QStringLiteral("    <string name=\"%1\">%2</string>\n")
                           .arg(it.key(), QBTAppExporter_AndroidZavira::escapeStringForAndroidStringsXML(it.value()));
        strings += QStringLiteral("</resources>\n");
        // The exported layout attributes and button declarations are placed inside a RadioGroup
        // root, the same nesting the exporter gives them.
        const QString layout =
            QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<RadioGroup "
                           "xmlns:android=\"http://schemas.android.com/apk/res/android\"\n%1>\n%2</RadioGroup>\n")
                .arg(android.view.value(kQBTAppExportKey_ViewLayoutXMLAttrs).toString(),
                     android.view.value(QStringLiteral("viewSubLayoutXMLDecl")).toString());
        // aapt needs only a manifest with a package name for this check.
        const QString manifest = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<manifest "
                                                "xmlns:android=\"http://schemas.android.com/apk/res/android\" "
                                                "package=\"com.example.drinks\"/>\n");
        for (const auto& [path, text] : {std::pair{QStringLiteral("/res/values/values.xml"), strings},
                                         std::pair{QStringLiteral("/res/layout/drink.xml"), layout},
                                         std::pair{QStringLiteral("/AndroidManifest.xml"), manifest}}) {
            QFile file(root + path);
            // A file that fails to open ends the test here, before aapt runs on missing files.
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(text.toUtf8());
        }
        EXPECT_TRUE(PlinthAaptPackages(root + QStringLiteral("/AndroidManifest.xml"), {root + QStringLiteral("/res")}));
    }
}

// The exported radio group run against behaving stand-ins, in the index format: a slot's "2" selects the
// third part without running the tap actions, the next check runs them and saves; "x" or nothing selects
// the first part and "9" leaves the selection, from slots and sheets alike, and nothing throws.
TEST_F(MultipartExport, AndroidIndexSelectionBehaves)
{
    SlotExporter exporter;
    // Index format, so the slot and the collected value hold part indices as text.
    const auto parts = placeParts(kDrinks, QBTMultipartButtonDataFormatIndex, 1);
    const AndroidCode code = writeAndroid(*PlinthWriterOf<CannedTapPartsExport>(*parts, &exporter), exporter);
    // Each step is followed by print, which gives index, taps, AppData.choice and collected().
    const QString steps = QStringLiteral(
        "AppData.choice = \"2\";\nf.update(\"choice\", AppData.choice);\nf.print(\"slot 2\");\n"
        "f.mDrink.check(101);\nf.print(\"tapped\");\n"
        "f.update(\"choice\", \"x\");\nf.print(\"slot x\");\n"
        "f.update(\"choice\", \"2\");\nf.update(\"choice\", \"9\");\nf.print(\"slot 9\");\n"
        "f.update(\"choice\", \"-1\");\nf.print(\"slot -1\");\n"
        "f.update(\"choice\", null);\nf.print(\"slot empty\");\n"
        "f.sheet(\"1\", \"text\");\nf.print(\"sheet 1\");\n"
        "f.sheet(\"x\", \"text\");\nf.print(\"sheet x\");\n"
        "f.sheet(\"2\", \"text\");\nf.sheet(\"9\", \"text\");\nf.print(\"sheet 9\");\n"
        "f.sheet(null, \"text\");\nf.print(\"sheet empty\");\n"
        "f.clear();\nf.print(\"cleared\");\n");
    // Traced: a slot's "2" selects part 2 with taps still 0 and nothing saved beyond the "2"
    // already set. check(101) runs the listener, so taps is 1 and "1" is saved. Slot "x" and null
    // select 0 without a tap, while "9" and "-1" keep 2. Sheet values do run the listener: "1"
    // makes taps 2, "x" selects 0 and saves "0". "9" keeps the 2 set just before, and a null sheet
    // value leaves the selection. clear selects 0 through the listener, which brings taps to 5.
    EXPECT_EQ(runAndroid(code, steps), QStringLiteral("start: 0 0 null 0\n"
                                                      "slot 2: 2 0 2 2\n"
                                                      "tapped: 1 1 1 1\n"
                                                      "slot x: 0 1 1 0\n"
                                                      "slot 9: 2 1 1 2\n"
                                                      "slot -1: 2 1 1 2\n"
                                                      "slot empty: 0 1 1 0\n"
                                                      "sheet 1: 1 2 1 1\n"
                                                      "sheet x: 0 3 0 0\n"
                                                      "sheet 9: 2 4 2 2\n"
                                                      "sheet empty: 2 4 2 2\n"
                                                      "cleared: 0 5 0 0\n"));
}

// The title format: a slot's title selects its part, an unknown title the first part on Android; a
// sheet's unknown title leaves the selection; the saved value is the title.
TEST_F(MultipartExport, AndroidTitleSelectionBehaves)
{
    SlotExporter exporter;
    // Title format with the same colour type as the index test.
    const auto parts = placeParts(kDrinks, QBTMultipartButtonDataFormatTitle, 1);
    const AndroidCode code = writeAndroid(*PlinthWriterOf<CannedTapPartsExport>(*parts, &exporter), exporter);
    const QString steps = QStringLiteral(
        "AppData.choice = \"Juice\";\nf.update(\"choice\", AppData.choice);\nf.print(\"slot Juice\");\n"
        "f.mDrink.check(101);\nf.print(\"tapped\");\n"
        "f.update(\"choice\", \"Milk\");\nf.print(\"slot Milk\");\n"
        "f.sheet(\"Juice\", \"text\");\nf.print(\"sheet Juice\");\n"
        "f.sheet(\"Milk\", \"text\");\nf.print(\"sheet Milk\");\n");
    // Traced: the start collects "Tea", the first title. The slot's "Juice" selects part 2 without
    // a tap, and check(101) saves "Coffee" with taps 1. "Milk" from the slot selects part 0 but
    // saves nothing. The sheet's "Juice" runs the listener (taps 2, saved "Juice"), and its "Milk"
    // changes nothing.
    EXPECT_EQ(runAndroid(code, steps), QStringLiteral("start: 0 0 null Tea\n"
                                                      "slot Juice: 2 0 Juice Juice\n"
                                                      "tapped: 1 1 Coffee Coffee\n"
                                                      "slot Milk: 0 1 Coffee Tea\n"
                                                      "sheet Juice: 2 2 Juice Juice\n"
                                                      "sheet Milk: 2 2 Juice Juice\n"));
}

// Without enabled interactions neither target writes listener or action code; the group still saves
// through its own listener.
TEST_F(MultipartExport, NoInteractionsWriteNoActionCode)
{
    SlotExporter exporter;
    const auto parts = placeParts(kDrinks, QBTMultipartButtonDataFormatIndex, 1);
    // Zero turns off every interaction, tap included, although the tap sequence stays set.
    parts->setEnabledInteractions(0);
    const auto writer = PlinthWriterOf<CannedTapPartsExport>(*parts, &exporter);
    // The sentinels show that a writer returning false leaves its outputs as they were.
    QString methods = QStringLiteral("untouched"), listeners = QStringLiteral("untouched");
    // A null initialiser pointer is passed because the call returns false before writing.
    EXPECT_FALSE(writer->writeIOSTouchInteractionMethodsPtr(&methods, nullptr, &exporter, QStringLiteral("drink")));
    EXPECT_FALSE(writer->writeAndroidTouchInteractionListenersPtr(&listeners, &exporter, QStringLiteral("mDrink"),
                                                                 QStringLiteral("frag")));
    EXPECT_EQ(methods, QStringLiteral("untouched"));
    EXPECT_EQ(listeners, QStringLiteral("untouched"));
    QString save;
    ASSERT_TRUE(writer->writeAndroidSaveContentCodePtr(&save, &exporter, QStringLiteral("mDrink")));
    EXPECT_EQ(save.count(QStringLiteral(".setOnCheckedChangeListener(")), 1);
    // The save listener carries no tap counting, only the slot write.
    EXPECT_FALSE(save.contains(QStringLiteral("taps")));
}
