/*
 * Exercises the editable-text export writer. The first test joins every iOS and Android snippet
 * for one laid-out field into a golden text, compiles the iOS snippets inside an Objective-C
 * controller, and compiles and runs the Android ones to see that typed text reaches the data slot.
 * The second test checks when the touch and save hooks decline to write. CannedTapField and its
 * writer give the field a fixed tap method, and SlotExporter turns the single data slot 'userName'
 * into fields of AppData. The fixture registers all writers before each test, since writers are
 * found by the element's type.
 */
#include "ElementExportTestDoubles.h"
#include "PlinthOracles.h"
#include "PlinthTestSupport.h"
#include "QBTCodeGenHelpers.h"
#include "QBTDataSlotNode.h"
#include "QBTEditableTextClipBase.h"
#include "QBTEditableTextClipBaseExport.h"
#include "QBTExportRegistration.h"
#include "QBTExportWriter.h"
#include "QBTInteractEventDescriptor.h"
#include "QBTTextStyleDescriptor.h"
#include "TBNMutablePatch.h"
#include "TextClipTestSupport.h"
#include "ZWLog.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// An editable element whose action methods are canned (by its writer): a method whose body runs the tap
// steps.
class CannedTapField : public QBTEditableTextClipBase {
    // Adds nothing to its base; as a distinct type it gives CannedTapFieldExport (whose Model is
    // CannedTapField) a type to be registered for.
    ZW_OBJECT(CannedTapField, QBTEditableTextClipBase)
};
ZW_DEFINE_CLASS(CannedTapField, QBTEditableTextClipBase)

class CannedTapFieldExport : public QBTEditableTextClipBaseExport {
public:
    using Model = CannedTapField;
    using QBTEditableTextClipBaseExport::QBTEditableTextClipBaseExport;
    // A null sequence gives an empty string; otherwise the result is a fixed Objective-C method
    // named methodName whose body calls runTapSteps, which the compiled controller in the first
    // test declares. The exporter and the last argument are ignored.
    QString writeIOSActionMethodForInteractEvents(const QBTInteractEventSequencePtr& events, const QString& methodName,
                                                  QBTAppExporter*, const QString&) override
    {
        if (!events)
            return QString();
        return QStringLiteral("- (void)%1(id)sender\n{\n    [self runTapSteps];\n}\n").arg(methodName);
    }
};

// An exporter whose data slots are fields of a class "AppData" in the generated code.
class SlotExporter : public RecordingElementExporter {
public:
    // Builds a patch holding one data slot, 'userName', and starts the export state from it, so
    // slot lookups by name succeed for that slot only; this is why the second test's 'missing'
    // slot is logged. The 0.5 scale sets how patch pixels map to device units.
    SlotExporter()
    {
        patch.addNode(std::make_shared<QBTDataSlotNode>(QStringLiteral("userName")));
        _initExportStateWithAppPatch(patch, QStringLiteral("/tmp/unused"), {}, true);
        setFragmentPatchPixelsToDeviceUnitsScale(0.5);
    }
    // Reads of a slot become AppData.<var>, with var coming from the exporter's own naming, which
    // is the same name the Java program uses for its static field.
    QString _writeDataAccessForDataSlotNamed(const QString& name) override
    {
        return QStringLiteral("AppData.") + _varNameForDataSlotNamed(name);
    }
    // Writes to a slot become an assignment statement to that same AppData field, terminated with
    // a semicolon.
    QString _writeSetValueCodeForDataSlotNamed(const QString& name, const QString& expression) override
    {
        return QStringLiteral("AppData.%1 = %2;").arg(_varNameForDataSlotNamed(name), expression);
    }
    // Holds the data-slot node added in the constructor.
    TBNMutablePatch patch;
};

// A code without a size: one pixel per point.
constexpr QBTMobileScreenFormat kOnePixelPerPoint = 999;

class EditableTextClip : public ::testing::Test {
protected:
    // Fonts, test types and the built-in writers are registered first, then the canned writer, so
    // a CannedTapField resolves to CannedTapFieldExport. The root's first colour and its body text
    // style give placed fields a base style to fall back on.
    void SetUp() override
    {
        PlinthTestUseProjectFonts();
        registerTextClipTestTypes();
        QBTExportRegisterWriters();
        QBTExportWriterRegistry::shared().registerWriter<CannedTapFieldExport>();
        stage.graph->root->colors[0] = ZWColor::colorWithRGBA(1, 0, 0, 1);
        stage.graph->root->body = std::make_shared<QBTTextStyleDescriptor>();
    }

    // Elements are placed on this 400×300 stage by name and frame.
    ElementStage stage{QSizeF(400, 300)};

    // Layout takes two steps in this order: the frame's size is offered as the suggested size,
    // then the frame itself is applied.
    static void layOut(QBTEditableTextClipBase& field, const QRectF& frame)
    {
        field.applySuggestedLayoutSize(frame.size(), kOnePixelPerPoint);
        field.applyLayoutFrame(frame);
    }
};

TEST_F(EditableTextClip, GeneratedCodeMatchesItsGoldensAndCompiles)
{
    // A fresh exporter per test, so the slot and the scale set in its constructor are all it
    // knows.
    SlotExporter exporter;
    const auto field = stage.place<CannedTapField>(QStringLiteral("Name field"), QRectF(20, 20, 160, 40));
    // The registry returns the canned writer, but the test uses it through the base editable-text
    // writer type.
    const auto writer = QBTExportWriterFor<QBTEditableTextClipBaseExport>(*field, &exporter);
    ASSERT_TRUE(writer);
    field->textNode()->setText(QStringLiteral("Ada"));
    field->textNode()->setTextAlignment(2);
    // The content source names 'userName', the one slot the exporter knows, so update and save
    // code can resolve it.
    field->setContentUpdateSourceDataSlot(std::make_shared<QBTDataSlotNode>(QStringLiteral("userName")));
    field->setUseCustomTextStyle(true); // an app style would bring its own shadow
    field->setTextShadowType(1);
    layOut(*field, QRectF(20, 20, 160, 40));
    // Tap and long press are both enabled, but only tap gets an event sequence, so the tap method
    // below comes from the canned writer.
    field->setEnabledInteractions(QBTTouchInteractionTap | QBTTouchInteractionLongPress);
    field->setInteractEvents(std::make_shared<QBTInteractEventSequence>(), QBTTouchInteractionTap);

    // Set-up is written twice: here with the system font and the shadow, and again after switching
    // to an installed font, so both variants appear in the golden text.
    QString setup = writer->_writeIOSTextAttrsInitWithExporter(&exporter, QStringLiteral("nameField"));
    field->setUseSystemFont(false);
    field->textNode()->setFont(installedFont(QStringLiteral("LiberationSerif"), 20));
    const QString customFontSetup = writer->_writeIOSTextAttrsInitWithExporter(&exporter, QStringLiteral("nameField"));
    QString tapMethods;
    ASSERT_TRUE(
        writer->writeIOSTouchInteractionMethodsPtr(&tapMethods, nullptr, &exporter, QStringLiteral("nameField")));
    QString listener;
    // Writes the Android listener that copies what the user types into the slot; its setUp
    // placement is checked by running the Java program.
    ASSERT_TRUE(writer->writeAndroidSaveContentCodePtr(&listener, &exporter, QStringLiteral("mNameField")));
    const QString f = QStringLiteral("nameField"), m = QStringLiteral("mNameField");
    // Labelled snippets in a fixed order; the optional writer results are dereferenced directly,
    // so each must hold a value for this field.
    const struct {
        const char* name;
        QString code;
    } snippets[] = {
        {"iOS set-up, system font, shadow", setup},
        {"iOS set-up, own font", customFontSetup},
        {"iOS content update", *writer->writeIOSContentUpdateCodeWithExporter(&exporter, f, QStringLiteral("source"))},
        {"iOS colour update", *writer->writeIOSColorUpdateCodeWithExporter(&exporter, f, QStringLiteral("color"))},
        {"iOS data sheet",
         *writer->writeIOSTakeValuesFromDataSheetCodeWithExporter(&exporter, f, QStringLiteral("value"),
                                                                  QStringLiteral("type"), QStringLiteral("name"))},
        {"iOS tap method", tapMethods},
        {"Android content update",
         *writer->writeAndroidContentUpdateCodeWithExporter(&exporter, m, QStringLiteral("source"))},
        {"Android data sheet",
         *writer->writeAndroidTakeValuesFromDataSheetCodeWithExporter(&exporter, m, QStringLiteral("value"),
                                                                      QStringLiteral("type"), QStringLiteral("name"))},
        {"Android save listener", listener},
    };
    // Each snippet becomes a '// name' line followed by its code and a newline, all in one text
    // compared byte for byte.
    QString golden;
    for (const auto& s : snippets)
        golden += QStringLiteral("// %1\n%2\n").arg(QLatin1String(s.name), s.code);
    EXPECT_EQ(PlinthCompareGolden(QStringLiteral("elements/editable_text_snippets.txt"), golden.toUtf8()), QString());
    // Shadow type 1 shows up in the set-up as a layer shadow opacity on the field.
    EXPECT_TRUE(setup.contains(QStringLiteral("nameField.layer.shadowOpacity")));
    // This field gets no iOS save method even though it has a content slot.
    EXPECT_FALSE(writer->writeIOSSaveContentMethodPtr(nullptr, nullptr, &exporter, f));

    // The set-up, content, colour and data-sheet snippets go inside an update method whose
    // parameters carry the names they use (source, value, type, color), after a local nameField;
    // the tap method goes at class level. hideKeyboard: and runTapSteps are declared with empty
    // bodies so calls to them resolve.
    const QString objc =
        QStringLiteral(
            "#import <UIKit/UIKit.h>\n\n@interface NameController : NSObject\n"
            "@property (nonatomic) UITextField *nameField;\n- (void)hideKeyboard:(id)sender;\n"
            "- (void)runTapSteps;\n@end\n\n@implementation NameController\n"
            "- (void)hideKeyboard:(id)sender {}\n- (void)runTapSteps {}\n"
            "- (void)update:(BOOL)isInitialSetup source:(id)source value:(id)value type:(NSString *)type "
            "color:(UIColor *)color\n{\n    UITextField *nameField = self.nameField;\n%1%2%3%4%5}\n\n%6@end\n")
            .arg(VivuIndentedString(setup, 4), VivuIndentedString(customFontSetup, 4),
                 VivuIndentedString(
                     *writer->writeIOSContentUpdateCodeWithExporter(&exporter, f, QStringLiteral("source")), 4),
                 VivuIndentedString(*writer->writeIOSColorUpdateCodeWithExporter(&exporter, f, QStringLiteral("color")),
                                    4),
                 VivuIndentedString(
                     *writer->writeIOSTakeValuesFromDataSheetCodeWithExporter(
                         &exporter, f, QStringLiteral("value"), QStringLiteral("type"), QStringLiteral("name")),
                     4),
                 tapMethods);
    EXPECT_TRUE(PlinthObjectiveCCompiles(objc));

    // The listener stores typed text into the slot, also while the slot is still empty (null).
    const QString java =
        QStringLiteral(
            "package generated;\n\nimport android.widget.EditText;\n\npublic class NameFragment {\n"
            "    static class AppData {\n        static String %4;\n    }\n"
            "    EditText mNameField = new EditText();\n\n"
            "    void update(boolean isInitialSetup, boolean isUpdated, String source, Object value, String type) {\n"
            "%1%2    }\n\n    void setUp() {\n%3    }\n\n"
            "    public static void main(String[] args) {\n        NameFragment fragment = new NameFragment();\n"
            "        fragment.setUp();\n        fragment.mNameField.setText(\"Ada\");\n"
            "        System.out.print(AppData.%4);\n    }\n}\n")
            .arg(VivuIndentedString(
                     *writer->writeAndroidContentUpdateCodeWithExporter(&exporter, m, QStringLiteral("source")), 8),
                 VivuIndentedString(
                     *writer->writeAndroidTakeValuesFromDataSheetCodeWithExporter(
                         &exporter, m, QStringLiteral("value"), QStringLiteral("type"), QStringLiteral("name")),
                     8),
                 VivuIndentedString(listener, 8), exporter._varNameForDataSlotNamed(QStringLiteral("userName")));
    // The program runs setUp, which installs the listener, then sets the text to "Ada" and prints
    // the slot's field.
    QTemporaryDir folder;
    ASSERT_TRUE(PlinthJavaCompiles(folder.path(), {{QStringLiteral("generated/NameFragment.java"), java}}));
    const PlinthToolRun run = PlinthRunJava(folder.path(), QStringLiteral("generated.NameFragment"));
    EXPECT_TRUE(run.succeeded()) << run.describe().toStdString();
    // The output carries no newline because the program uses print, not println.
    EXPECT_EQ(run.output, QByteArray("Ada"));
}

TEST_F(EditableTextClip, TapMethodsOnlyForTheTapSequence)
{
    // Nothing is enabled yet on this field, so the first hook call has nothing to write.
    SlotExporter exporter;
    const auto field = stage.place<CannedTapField>(QStringLiteral("Name field"), QRectF(20, 20, 160, 40));
    const auto writer = QBTExportWriterFor<QBTEditableTextClipBaseExport>(*field, &exporter);
    ASSERT_TRUE(writer);
    QString methods = QStringLiteral("untouched");
    // Declining leaves the output string as it was, shown by the 'untouched' marker.
    EXPECT_FALSE(writer->writeIOSTouchInteractionMethodsPtr(&methods, nullptr, &exporter, QStringLiteral("f")));
    EXPECT_EQ(methods, QStringLiteral("untouched"));
    // With only a long-press sequence the call succeeds but replaces the string with an empty one,
    // because only the tap sequence yields methods.
    field->setEnabledInteractions(QBTTouchInteractionLongPress);
    field->setInteractEvents(std::make_shared<QBTInteractEventSequence>(), QBTTouchInteractionLongPress);
    EXPECT_TRUE(writer->writeIOSTouchInteractionMethodsPtr(&methods, nullptr, &exporter, QStringLiteral("f")));
    EXPECT_EQ(methods, QString());

    // A slot the export does not know: nothing written, logged.
    field->setContentUpdateSourceDataSlot(std::make_shared<QBTDataSlotNode>(QStringLiteral("missing")));
    // Records log lines while it is in scope, so only messages from the call below are counted.
    ZWLogCapture log;
    QString code = QStringLiteral("untouched");
    EXPECT_FALSE(writer->writeAndroidSaveContentCodePtr(&code, &exporter, QStringLiteral("mF")));
    EXPECT_EQ(code, QStringLiteral("untouched"));
    // Exactly one message, naming both the slot and the clip.
    EXPECT_EQ(log.count(QStringLiteral("** can't find data slot 'missing' referenced by clip 'Name field'")), 1);
}

} // namespace
