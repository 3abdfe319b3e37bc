/*
 * Checks the code that the switch clip writer generates for iOS, Android and WatchKit. The fixture
 * registers the export writers plus CannedTapSwitch and its canned writer, then places switches
 * tied to the data slot "accepted". writeCode calls the four hooks in one pass and keeps their
 * flags and texts. The texts are compared with a golden file and compiled inside wrapper classes
 * by clang and javac. The Android build is also run through a scripted series of steps and its
 * printed lines are checked. SlotExporter knows the slot; RecordingElementExporter knows none,
 * which leads to the logged failure.
 */
#include "ElementExportTestDoubles.h"
#include "ElementStage.h"
#include "PlinthOracles.h"
#include "PlinthTestSupport.h"
#include "QBTCodeGenHelpers.h"
#include "QBTDataSlotNode.h"
#include "QBTExportRegistration.h"
#include "QBTExportWriter.h"
#include "QBTInteractEventSequence.h"
#include "QBTSwitchClip.h"
#include "QBTSwitchClipExport.h"
#include "TBNMutablePatch.h"
#include "ZWClassRegistry.h"
#include "ZWLog.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A switch whose tap actions are canned by its writer: the iOS method runs "runTapSteps", the Android
// statements count the taps.
class CannedTapSwitch : public QBTSwitchClip {
    // ZW_OBJECT and ZW_DEFINE_CLASS declare and define the subclass for the class system; SetUp
    // registers it with the shared class registry.
    ZW_OBJECT(CannedTapSwitch, QBTSwitchClip)
};
ZW_DEFINE_CLASS(CannedTapSwitch, QBTSwitchClip)

using CannedTapSwitchExport = CannedTapExport<QBTSwitchClipExport, CannedTapSwitch>;

// The exporter of the tests: the slot "accepted" is the field "AppData.accepted" of the generated code.
class SlotExporter : public AppDataSlotExporter {
public:
    // Only slot names in this list are known to the export; the tests use just "accepted".
    SlotExporter() : AppDataSlotExporter({QStringLiteral("accepted")}) {}
};

class SwitchExport : public ::testing::Test {
protected:
    // Runs before every test: it registers the standard writers, the canned writer and the canned
    // class, so PlinthWriterOf can build a CannedTapSwitchExport.
    void SetUp() override
    {
        QBTExportRegisterWriters();
        QBTExportWriterRegistry::shared().registerWriter<CannedTapSwitchExport>();
        ZWClassRegistry::shared().registerClass<CannedTapSwitch>();
    }

    // A 102 × 62 switch "Accept" saving to and following the slot "accepted", with a tap step when `tap`.
    std::shared_ptr<CannedTapSwitch> placeSwitch(bool tap, bool saves)
    {
        // The switch is placed with an empty rect. Its size then comes from
        // applySuggestedLayoutSize, and the frame uses sizeAfterLayout, which UnknownSlotAndWatch
        // expects to be 102 × 62.
        auto toggle = stage.place<CannedTapSwitch>(QStringLiteral("Accept"), QRectF());
        toggle->applySuggestedLayoutSize(QSizeF(), 5);
        toggle->applyLayoutFrame(QRectF(QPointF(10, 10), toggle->sizeAfterLayout()));
        // The same slot node both feeds the switch and receives its saves; only saving depends on
        // `saves`.
        toggle->setContentUpdateSourceDataSlot(slot);
        toggle->setUpdatesContentFromDataSlot(true);
        toggle->setSavesContentToDataSlot(saves);
        // Tap actions need both the enabled interaction and an event sequence. The sequence is
        // empty because the canned writer supplies the tap text.
        if (tap) {
            toggle->setEnabledInteractions(QBTTouchInteractionTap);
            toggle->setInteractEvents(std::make_shared<QBTInteractEventSequence>(), QBTTouchInteractionTap);
        }
        return toggle;
    }

    // Every placeSwitch call adds a further clip to this one 400 × 300 stage.
    ElementStage stage{QSizeF(400, 300)};
    // The slot's name must match the name SlotExporter knows.
    std::shared_ptr<QBTDataSlotNode> slot = std::make_shared<QBTDataSlotNode>(QStringLiteral("accepted"));
};

// The generated texts of the three states of interest.
struct SwitchCode {
    // The flags are the hooks' return values; the strings hold what each hook wrote.
    bool iosTap = false, iosSave = false, androidTap = false, androidSave = false;
    QString iosMethods, iosInit, saveMethod, saveInit, androidListeners, androidSaveCode;
};

// Calls the four hooks with fixed names: "accept" for iOS, "mAccept" and "frag" for Android. Each
// hook writes only into its own fields of the result.
SwitchCode writeCode(QBTSwitchClipExport& writer, QBTAppExporter& exporter)
{
    SwitchCode c;
    c.iosTap = writer.writeIOSTouchInteractionMethodsPtr(&c.iosMethods, &c.iosInit, &exporter, QStringLiteral("accept"));
    c.iosSave = writer.writeIOSSaveContentMethodPtr(&c.saveMethod, &c.saveInit, &exporter, QStringLiteral("accept"));
    c.androidTap = writer.writeAndroidTouchInteractionListenersPtr(&c.androidListeners, &exporter,
                                                                   QStringLiteral("mAccept"), QStringLiteral("frag"));
    c.androidSave = writer.writeAndroidSaveContentCodePtr(&c.androidSaveCode, &exporter, QStringLiteral("mAccept"));
    return c;
}

// A view controller around the iOS code, for clang.
QString iosController(const QString& setup, const QString& update, const QString& methods)
{
    // setUp declares a local `accept` so the init text's bare name compiles. The update parameters
    // are named source, value and type, matching the names passed to the writers, and runTapSteps
    // exists for the canned tap method to call.
    return QStringLiteral("#import <UIKit/UIKit.h>\n\n@interface AppData : NSObject\n"
                          "@property (class, copy) NSString *accepted;\n@end\n\n"
                          "@interface AcceptController : NSObject\n@property (nonatomic) UISwitch *accept;\n"
                          "- (void)runTapSteps;\n@end\n\n@implementation AcceptController\n"
                          "- (void)runTapSteps {}\n"
                          "- (void)setUp\n{\n    UISwitch *accept = self.accept;\n%1}\n\n"
                          "- (void)update:(id)source value:(id)value type:(NSString *)type\n{\n%2}\n\n%3@end\n")
        .arg(VivuIndentedString(setup, 4), VivuIndentedString(update, 4), methods);
}

// A screen class around the Android code whose main method prints what each step leaves: the switch's
// state, the taps counted and the slot's value.
QString androidFragment(const QString& vars, const QString& setup, const QString& update, const QString& sheet,
                        const QString& steps)
{
    // The generated listener code increments taps, the save code writes AppData.accepted, and
    // print shows the checked state, the tap count and the slot value after each step. update
    // takes source and sheet takes value and type, matching the names the writers receive.
    return QStringLiteral("package generated;\n\nimport android.widget.*;\n\npublic class AcceptFragment {\n"
                          "    static class AppData {\n        static String accepted;\n    }\n"
                          "    int taps = 0;\n    android.support.v7.widget.SwitchCompat mAccept = "
                          "new android.support.v7.widget.SwitchCompat();\n%1\n"
                          "    void setUp() {\n%2    }\n\n"
                          "    void update(String name, String source) {\n%3    }\n\n"
                          "    void sheet(Object value, String type) {\n%4    }\n\n"
                          "    void print(String step) {\n"
                          "        System.out.println(step + \": \" + mAccept.isChecked() + \" \" + taps + \" \" + "
                          "AppData.accepted);\n    }\n\n"
                          "    public static void main(String[] args) {\n        AcceptFragment f = new AcceptFragment();\n"
                          "        f.setUp();\n%5    }\n}\n")
        .arg(VivuIndentedString(vars, 4), VivuIndentedString(setup, 8), VivuIndentedString(update, 8),
             VivuIndentedString(sheet, 8), VivuIndentedString(steps, 8));
}

} // namespace

// Every hook's text against its golden for a switch with and without tap actions and saving; the iOS
// code compiles with the UIKit stand-in, the Android code with the Android stand-ins.
TEST_F(SwitchExport, GeneratedCodeMatchesItsGoldensAndCompiles)
{
    SlotExporter exporter;
    const auto both = placeSwitch(true, true);
    const auto writer = PlinthWriterOf<CannedTapSwitchExport>(*both, &exporter);
    ASSERT_TRUE(writer);
    const SwitchCode full = writeCode(*writer, exporter);
    // With tap actions and saving both on, every hook reports that it wrote code.
    EXPECT_TRUE(full.iosTap && full.iosSave && full.androidTap && full.androidSave);

    const auto plain = placeSwitch(false, false);
    const auto plainWriter = PlinthWriterOf<CannedTapSwitchExport>(*plain, &exporter);
    // This writer is used again after the clip's saving flag changes, so its hooks read the clip's
    // state each time they are called.
    const SwitchCode none = writeCode(*plainWriter, exporter);
    EXPECT_FALSE(none.iosTap);
    EXPECT_FALSE(none.androidTap);
    EXPECT_FALSE(none.androidSave);
    EXPECT_TRUE(none.iosSave); // the screen writer asks only while saving is on

    // Saving without tap actions: the save hook installs the listener itself.
    plain->setSavesContentToDataSlot(true);
    // Only the flag changed since `none` was written; the same writer now produces the Android
    // save code.
    const SwitchCode saveOnly = writeCode(*plainWriter, exporter);
    EXPECT_TRUE(saveOnly.androidSave);

    const auto ios = writer->exportAsStandardIOS7ControlWithExporter(&exporter, QStringLiteral("accept"), nullptr);
    const auto android = writer->exportAsStandardAndroidWidgetWithExporter(&exporter, QStringLiteral("mAccept"), nullptr);
    ASSERT_TRUE(ios && android);
    const QString a = QStringLiteral("accept"), m = QStringLiteral("mAccept");
    // Each snippet is written under a "// name" heading in this fixed order; reordering them
    // changes the golden text.
    const struct {
        const char* name;
        QString code;
    } snippets[] = {
        {"iOS class", ios->value(kQBTAppExportKey_ViewClassName).toString()},
        {"iOS init", ios->value(kQBTAppExportKey_ViewInitString).toString()},
        {"iOS tap methods", full.iosMethods},
        {"iOS tap initialisers", full.iosInit},
        {"iOS save method", full.saveMethod},
        {"iOS save initialiser", full.saveInit},
        {"iOS content update", *writer->writeIOSContentUpdateCodeWithExporter(&exporter, a, QStringLiteral("source"))},
        {"iOS data sheet",
         *writer->writeIOSTakeValuesFromDataSheetCodeWithExporter(&exporter, a, QStringLiteral("value"),
                                                                  QStringLiteral("type"), QStringLiteral("c"))},
        {"iOS collection", *writer->dataCollectionExpressionForIOSControlWithExporter(&exporter, QStringLiteral("self.accept"))},
        {"iOS clearing", *writer->dataClearingCodeForIOSControlWithExporter(&exporter, a)},
        {"Android class", android->value(kQBTAppExportKey_ViewClassName).toString()},
        {"Android layout attributes", android->value(kQBTAppExportKey_ViewLayoutXMLAttrs).toString()},
        {"Android fields", android->value(QStringLiteral("vars")).toString()},
        {"Android listener with tap actions and saving", full.androidListeners},
        {"Android save code beside the tap listener", full.androidSaveCode},
        {"Android listener saving only", saveOnly.androidSaveCode},
        {"Android content update", *writer->writeAndroidContentUpdateCodeWithExporter(&exporter, m, QStringLiteral("source"))},
        {"Android data sheet",
         *writer->writeAndroidTakeValuesFromDataSheetCodeWithExporter(&exporter, m, QStringLiteral("value"),
                                                                      QStringLiteral("type"), QStringLiteral("c"))},
        {"Android collection", *writer->dataCollectionExpressionForAndroidWidgetWithExporter(&exporter, m)},
        {"Android clearing", *writer->dataClearingCodeForAndroidWidgetWithExporter(&exporter, m)},
    };
    QString golden;
    for (const auto& s : snippets)
        golden += QStringLiteral("// %1\n%2\n").arg(QLatin1String(s.name), s.code);
    EXPECT_EQ(PlinthCompareGolden(QStringLiteral("elements/switch_snippets.txt"), golden.toUtf8()), QString());
    // One listener per view: the tap actions and the saving share it.
    EXPECT_EQ((full.androidListeners + full.androidSaveCode).count(QStringLiteral(".setOnCheckedChangeListener(")), 1);
    // With tap actions present, the save goes inside the shared listener, so the save hook returns
    // true but writes nothing of its own.
    EXPECT_TRUE(full.androidSaveCode.isEmpty());

    // Here the view is named self.accept, because the update method in the wrapper has no local
    // `accept`.
    const QString update = *writer->writeIOSContentUpdateCodeWithExporter(&exporter, QStringLiteral("self.accept"),
                                                                          QStringLiteral("source")) +
                           *writer->writeIOSTakeValuesFromDataSheetCodeWithExporter(
                               &exporter, QStringLiteral("self.accept"), QStringLiteral("value"), QStringLiteral("type"),
                               QStringLiteral("c")) +
                           *writer->dataClearingCodeForIOSControlWithExporter(&exporter, a);
    // The export names the slot through _varNameForDataSlotNamed; replacing that name with
    // "accepted" points the code at the wrapper's AppData property.
    const QString objc = iosController(ios->value(kQBTAppExportKey_ViewInitString).toString() + full.iosInit + full.saveInit,
                                       update, full.iosMethods + full.saveMethod)
                             .replace(QStringLiteral("AppData.") + exporter._varNameForDataSlotNamed(QStringLiteral("accepted")),
                                      QStringLiteral("AppData.accepted"));
    EXPECT_TRUE(PlinthObjectiveCCompiles(objc));
}

// The exported Android switch run against behaving stand-ins: a data-slot update sets the switch without
// running the tap actions or saving, and the next flip still runs them and writes the slot; only the
// exact text "true" in a slot turns it on, "true" or "1" in any case from a sheet; nothing throws.
TEST_F(SwitchExport, AndroidSwitchBehaves)
{
    SlotExporter exporter;
    const auto toggle = placeSwitch(true, true);
    const auto writer = PlinthWriterOf<CannedTapSwitchExport>(*toggle, &exporter);
    const SwitchCode code = writeCode(*writer, exporter);
    const QString m = QStringLiteral("mAccept");
    const QString slotVar = exporter._varNameForDataSlotNamed(QStringLiteral("accepted"));
    const auto android = writer->exportAsStandardAndroidWidgetWithExporter(&exporter, m, nullptr);
    // Trace of the expected output: a slot "true" checks the switch with no tap and no save (true
    // 0 true). Each later change of the checked state runs the listener, adding a tap and saving
    // the new state. "TRUE" or null from the slot leaves the switch off. A sheet's "TRUE" and "1"
    // turn it on, and "no" turns it off. The taps go 2, 3, 4, 5, then 6 on the last flip.
    const QString steps = QStringLiteral(
        "AppData.accepted = \"true\";\nf.update(\"accepted\", AppData.accepted);\nf.print(\"slot true\");\n"
        "f.mAccept.setChecked(false);\nf.print(\"flipped\");\n"
        "f.update(\"accepted\", \"TRUE\");\nf.print(\"slot TRUE\");\n"
        "f.update(\"accepted\", null);\nf.print(\"slot empty\");\n"
        "f.sheet(\"TRUE\", \"text\");\nf.print(\"sheet TRUE\");\n"
        "f.mAccept.setChecked(false);\nf.sheet(\"1\", \"text\");\nf.print(\"sheet 1\");\n"
        "f.sheet(\"no\", \"text\");\nf.print(\"sheet no\");\n"
        "f.sheet(null, \"text\");\nf.print(\"sheet empty\");\n"
        "f.mAccept.setChecked(true);\nf.print(\"flipped again\");\n");
    // The update text is wrapped in a test on the slot name, the same way a screen dispatches
    // updates by slot.
    QString java = androidFragment(
        android->value(QStringLiteral("vars")).toString(), code.androidListeners + code.androidSaveCode,
        QStringLiteral("if (name.equals(\"accepted\")) {\n%1}\n")
            .arg(VivuIndentedString(*writer->writeAndroidContentUpdateCodeWithExporter(&exporter, m, QStringLiteral("source")), 4)),
        *writer->writeAndroidTakeValuesFromDataSheetCodeWithExporter(&exporter, m, QStringLiteral("value"),
                                                                     QStringLiteral("type"), QStringLiteral("c")),
        steps);
    // The same renaming as for iOS, so the code reads and writes the static AppData.accepted that
    // print shows.
    java.replace(QStringLiteral("AppData.") + slotVar, QStringLiteral("AppData.accepted"));
    QTemporaryDir folder;
    ASSERT_TRUE(PlinthJavaCompiles(folder.path(), {{QStringLiteral("generated/AcceptFragment.java"), java}}));
    const PlinthToolRun run = PlinthRunJava(folder.path(), QStringLiteral("generated.AcceptFragment"));
    // On failure, describe() adds the tool's output to the assertion message.
    ASSERT_TRUE(run.succeeded()) << run.describe().toStdString();
    // The sheet steps flip the switch as a user would, so they run the listener (tap and save) too.
    EXPECT_EQ(QString::fromUtf8(run.output), QStringLiteral("slot true: true 0 true\n"
                                                            "flipped: false 1 false\n"
                                                            "slot TRUE: false 1 false\n"
                                                            "slot empty: false 1 false\n"
                                                            "sheet TRUE: true 2 true\n"
                                                            "sheet 1: true 4 true\n"
                                                            "sheet no: false 5 false\n"
                                                            "sheet empty: false 5 false\n"
                                                            "flipped again: true 6 true\n"));
}

// A switch saving to a slot the export does not know logs the line and writes no save code; the watch
// description is a left-aligned switch of its frame's size.
TEST_F(SwitchExport, UnknownSlotAndWatch)
{
    // This exporter knows no slot, so both save hooks fail the slot lookup.
    RecordingElementExporter exporter; // knows no slot
    const auto toggle = placeSwitch(false, true);
    const auto writer = PlinthWriterOf<QBTSwitchClipExport>(*toggle, &exporter);
    QStringList log;
    {
        // The capture only records lines while it is in scope, so they are copied out before the
        // block ends.
        const ZWLogCapture capture;
        // The "untouched" values show that a failing hook leaves its output strings unchanged.
        QString methods = QStringLiteral("untouched"), code = QStringLiteral("untouched");
        // The iOS initialiser output is null here; the hook still fails cleanly and logs.
        EXPECT_FALSE(writer->writeIOSSaveContentMethodPtr(&methods, nullptr, &exporter, QStringLiteral("accept")));
        EXPECT_FALSE(writer->writeAndroidSaveContentCodePtr(&code, &exporter, QStringLiteral("mAccept")));
        EXPECT_EQ(methods, QStringLiteral("untouched"));
        EXPECT_EQ(code, QStringLiteral("untouched"));
        log = capture.lines();
    }
    // Two identical lines: one from the iOS hook and one from the Android hook.
    EXPECT_EQ(log, QStringList(2, QStringLiteral("** can't find data slot 'accepted' referenced by clip 'Accept'")));

    const auto watch = writer->exportForWatchKitWithExporter(&exporter, QString());
    ASSERT_TRUE(watch);
    // sizeInPt is the 102 × 62 frame from placeSwitch; the attributes string starts with a space.
    EXPECT_EQ(*watch, (QVariantMap{{QStringLiteral("storyboardElementType"), QStringLiteral("switch")},
                                   {QStringLiteral("className"), QStringLiteral("WKInterfaceSwitch")},
                                   {QStringLiteral("storyboardElementAttributesString"),
                                    QStringLiteral(" alignment=\"left\" value=\"YES\"")},
                                   {QStringLiteral("sizeInPt"), QSizeF(102, 62)}}));
}
