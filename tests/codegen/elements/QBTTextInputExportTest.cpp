// The text field's and the text area's generated code: iOS and Android view descriptions judged by clang,
// javac and aapt, their actions and save methods, and their web descriptions judged by the JavaScript and
// CSS parsers.

#include "ElementExportTestDoubles.h"
#include "PlinthOracles.h"
#include "PlinthTestSupport.h"
#include "PlinthWebExporterDouble.h"
#include "QBTAppExporter_AndroidZavira.h"
#include "QBTCodeGenHelpers.h"
#include "QBTCustomInteractEventAction.h"
#include "QBTDataSlotNode.h"
#include "QBTExportRegistration.h"
#include "QBTGateFragment.h"
#include "QBTInteractEventDescriptor.h"
#include "QBTInteractEventSequence.h"
#include "QBTLayoutRule.h"
#include "QBTMenuFragment.h"
#include "QBTTextAreaClip.h"
#include "QBTTextAreaClipExport.h"
#include "QBTTextFieldClip.h"
#include "QBTTextFieldClipExport.h"
#include "QBTTextStyleDescriptor.h"
#include "TBNMutablePatch.h"
#include "TextClipTestSupport.h"
#include "ZWLog.h"
#include "ZWOrderedMap.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace {

// A code without a size: one pixel per point.
constexpr QBTMobileScreenFormat kOnePixelPerPoint = 999;

// The slots the generated code saves into: "userName" and "notes".
void addSlots(TBNMutablePatch& patch)
{
    patch.addNode(std::make_shared<QBTDataSlotNode>(QStringLiteral("userName")));
    patch.addNode(std::make_shared<QBTDataSlotNode>(QStringLiteral("notes")));
}

// iOS: data slots are properties of the controller's "appData" object.
class IOSInputExporter : public RecordingElementExporter {
public:
    IOSInputExporter()
    {
        addSlots(patch);
        _initExportStateWithAppPatch(patch, QStringLiteral("/tmp/unused"), {}, true);
        setFragmentPatchPixelsToDeviceUnitsScale(1.0);
    }
    QString _writeDataAccessForDataSlotNamed(const QString& name) override
    {
        const QString var = _varNameForDataSlotNamed(name);
        return var.isNull() ? QString() : QStringLiteral("self.appData.") + var;
    }
    TBNMutablePatch patch;
};

// Android: the real exporter's data access ("AppData.<var>") and text attributes.
class AndroidInputExporter : public QBTAppExporter_AndroidZavira {
public:
    QTemporaryDir sources;
    AndroidInputExporter()
    {
        Environment environment;
        environment.fontLookup = [](const QString& name) {
            FontDescription font;
            font.path = QBTPathToFontByName(name);
            font.familyName = font.path.isEmpty() ? QString() : name;
            return font;
        };
        setEnvironment(environment);
        setSourcesPath(sources.path());
        addSlots(patch);
        _initExportStateWithAppPatch(patch, sources.path(), {}, true);
        setSourcesPath(sources.path());
        setFragmentPatchPixelsToDeviceUnitsScale(1.0);
        setBaseScreenFormatForExport(kOnePixelPerPoint);
    }
    TBNMutablePatch patch;
};

QString writeText(const QString& path, const QString& text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("cannot write ") + path;
    file.write(text.toUtf8());
    return QString();
}

class TextInputExport : public ::testing::Test {
protected:
    void SetUp() override
    {
        PlinthTestUseProjectFonts();
        registerTextClipTestTypes();
        QBTExportRegisterWriters();
        stage.graph->root->colors[0] = ZWColor::colorWithRGBA_sRGB(0.2, 0.4, 0.6, 1);
        stage.graph->root->body = std::make_shared<QBTTextStyleDescriptor>();
        dark->setOverridesAppWideBackgroundColor(true);
        dark->setUsesDarkBackgroundOverride(true);
    }

    ElementStage stage{QSizeF(400, 600)};
    std::shared_ptr<QBTMenuFragment> plain = std::make_shared<QBTMenuFragment>(QStringLiteral("Form"));
    std::shared_ptr<QBTMenuFragment> dark = std::make_shared<QBTMenuFragment>(QStringLiteral("Night"));
    std::shared_ptr<QBTGateFragment> gate = std::make_shared<QBTGateFragment>(QStringLiteral("Gate"));

    template <class T> std::shared_ptr<T> place(const QString& name, const std::function<void(T&)>& setUp = {})
    {
        const QRectF frame(20, 20, 200, 40);
        auto input = stage.place<T>(name, frame);
        input->setPlaceholderText(QStringLiteral("Type here"));
        if (setUp)
            setUp(*input);
        input->applySuggestedLayoutSize(frame.size(), kOnePixelPerPoint);
        input->applyLayoutFrame(frame);
        return input;
    }
    // The screen being written, with the element's variable.
    static void enter(QBTAppExporter& exporter, const ZWObjectPtr& screen, const QBTClipBaseElementPtr& clip,
                      const QString& var)
    {
        auto names = std::make_shared<ZWOrderedMap>();
        names->setValue(ZWVariant(clip), var);
        exporter.enterContentsExportForProjectObject(screen, names);
    }
};

struct FieldCase {
    const char* name;
    QString var;
    std::function<void(QBTTextFieldClip&)> setUp;
    int screen = 0; // 0 plain, 1 dark, 2 login gate
    QString clipName = {};
};

std::function<void(QBTTextFieldClip&)> ofType(qint64 type)
{
    return [type](QBTTextFieldClip& f) { f.setTextFieldType(type); };
}

void tapInteraction(QBTClipBaseElement& clip)
{
    clip.setEnabledInteractions(QBTTouchInteractionTap);
    clip.setInteractEvents(std::make_shared<QBTInteractEventSequence>(), QBTTouchInteractionTap);
}

void pinBothSides(QBTClipBaseElement& clip)
{
    clip.addLayoutRule(QBTLayoutRule::layoutRuleForScreenEdge(QBTLayoutEdgeLeft));
    clip.addLayoutRule(QBTLayoutRule::layoutRuleForScreenEdge(QBTLayoutEdgeRight));
}

const QList<FieldCase>& fieldCases()
{
    static const QList<FieldCase> cases = {
        {"plain", QStringLiteral("plainField"), ofType(0)},
        {"number", QStringLiteral("numberField"), ofType(1)},
        {"e-mail address", QStringLiteral("emailField"), ofType(2)},
        {"URL", QStringLiteral("urlField"), ofType(3)},
        {"password", QStringLiteral("passwordField"), ofType(4)},
        {"telephone (plain in the apps)", QStringLiteral("phoneField"), ofType(5)},
        {"number with a tap interaction", QStringLiteral("pinField"),
         [](QBTTextFieldClip& f) {
             f.setTextFieldType(1);
             tapInteraction(f);
         },
         0, QStringLiteral("PIN")},
        {"plain without autocorrection, dark screen, no background", QStringLiteral("quietField"),
         [](QBTTextFieldClip& f) {
             f.setAutoCorrectionDisabled(true);
             f.setDrawsBackground(false);
         },
         1},
        {"gate field named Password", QStringLiteral("gatePassword"), ofType(0), 2, QStringLiteral("PASSWORD field")},
        {"plain gate field", QStringLiteral("gateName"), ofType(0), 2, QStringLiteral("Name")},
        {"empty placeholder, no colour, focusing, both sides pinned", QStringLiteral("focusField"),
         [](QBTTextFieldClip& f) {
             f.setPlaceholderText(QStringLiteral(""));
             f.setTakesFocusWhenEnterScreen(true);
             pinBothSides(f);
         }},
        {"pinned on the left only, placeholder with a quote", QStringLiteral("leftField"),
         [](QBTTextFieldClip& f) {
             f.setPlaceholderText(QStringLiteral("Say \"hi\""));
             f.addLayoutRule(QBTLayoutRule::layoutRuleForScreenEdge(QBTLayoutEdgeLeft));
         }},
    };
    return cases;
}

QString describe(const QVariantMap& d)
{
    QString text;
    for (auto it = d.cbegin(); it != d.cend(); ++it)
        text += QStringLiteral("--- %1\n%2\n").arg(it.key(), it.value().toString());
    return text;
}

const char* const kObjCPreamble = R"(#import <UIKit/UIKit.h>

typedef NSUInteger UIViewAutoresizing;
enum { UIViewAutoresizingFlexibleWidth = 1 << 1, UIViewAutoresizingFlexibleHeight = 1 << 4 };
@interface UIView (Autoresizing)
@property UIViewAutoresizing autoresizingMask;
@end
@interface UITextView (Placeholder)
@property (copy) NSString *placeholder;
@property (strong) UIColor *placeholderColor;
@end

@interface AppData : NSObject
@property (copy) NSString *dataSlot_userName;
@property (copy) NSString *dataSlot_notes;
@end

)";

} // namespace

// Every field kind's iOS view description, pinned by a golden file and compiled by clang in one
// controller with its save method; the rules the golden holds are asserted where a reader looks for them.
TEST_F(TextInputExport, TextFieldIOSDescriptions)
{
    QString golden, properties, setUp, tapMethods;
    QMap<QString, QString> inits;
    for (const FieldCase& c : fieldCases()) {
        SCOPED_TRACE(c.name);
        const auto field = place<QBTTextFieldClip>(c.clipName.isEmpty() ? QString::fromUtf8(c.name) : c.clipName, c.setUp);
        if (c.var == QLatin1String("quietField"))
            field->textNode()->setTextColor(ZWColor());
        IOSInputExporter exporter;
        const ZWObjectPtr screen = c.screen == 2 ? ZWObjectPtr(gate) : c.screen == 1 ? ZWObjectPtr(dark) : ZWObjectPtr(plain);
        enter(exporter, screen, field, c.var);
        const auto writer = PlinthWriterOf<QBTTextFieldClipExport>(*field, &exporter);
        EXPECT_TRUE(writer->isExportableAsStandardIOS7Control());
        const auto d = writer->exportAsStandardIOS7ControlWithExporter(&exporter, c.var, nullptr);
        ASSERT_TRUE(d);
        golden += QStringLiteral("=== %1\n").arg(QString::fromUtf8(c.name)) + describe(*d);
        const QString init = d->value(kQBTAppExportKey_ViewInitString).toString();
        inits.insert(c.var, init);
        properties += QStringLiteral("@property (strong) UITextField *%1;\n").arg(c.var);
        setUp += QStringLiteral("    {\n        UITextField *%1 = self.%1;\n%2    }\n").arg(c.var, VivuIndentedString(init, 8));
        if (field->enabledInteractions() & QBTTouchInteractionTap)
            tapMethods += QStringLiteral("- (void)%1(id)sender {}\n").arg(writer->iosTapActionMethodName(&exporter));
        exporter.exitContentsExportForProjectObject(screen);
    }
    EXPECT_EQ(PlinthCompareGolden(QStringLiteral("elements/text_field_ios.txt"), golden.toUtf8()), QString());

    const auto has = [&](const char* var, const QString& line) { return inits.value(QString::fromUtf8(var)).contains(line); };
    // Keyboards, toolbars and hidden text by type; autocorrection lines only where the type or the flag asks.
    EXPECT_TRUE(has("numberField", QStringLiteral("numberField.keyboardType = UIKeyboardTypeDecimalPad;")));
    EXPECT_TRUE(has("numberField", QStringLiteral("action:@selector(hideKeyboard:)];\n    [toolbar setItems:")));
    EXPECT_TRUE(has("pinField", QStringLiteral("action:@selector(PINTapAction:)];\n    [toolbar setItems:")));
    EXPECT_TRUE(has("pinField", QStringLiteral("[pinField addTarget:self action:@selector(PINTapAction:) "
                                               "forControlEvents:UIControlEventEditingDidEndOnExit];")));
    for (const char* var : {"plainField", "emailField", "urlField", "passwordField", "phoneField"})
        EXPECT_FALSE(has(var, QStringLiteral("UIToolbar"))) << var;
    EXPECT_FALSE(has("plainField", QStringLiteral("autocorrectionType")));
    EXPECT_FALSE(has("phoneField", QStringLiteral("autocorrectionType")));
    EXPECT_TRUE(has("urlField", QStringLiteral("urlField.autocorrectionType = UITextAutocorrectionTypeNo;")));
    EXPECT_TRUE(has("passwordField", QStringLiteral("passwordField.secureTextEntry = YES;")));
    EXPECT_TRUE(has("quietField", QStringLiteral("quietField.autocorrectionType = UITextAutocorrectionTypeNo;")));
    EXPECT_FALSE(has("quietField", QStringLiteral("secureTextEntry")));
    // The login gate: never corrected or capitalised; a field named "password…" hides its text.
    EXPECT_TRUE(has("gatePassword", QStringLiteral("gatePassword.secureTextEntry = YES;")));
    EXPECT_TRUE(has("gateName", QStringLiteral("gateName.autocapitalizationType = UITextAutocapitalizationTypeNone;")));
    EXPECT_FALSE(has("gateName", QStringLiteral("secureTextEntry")));
    // The screen's background picks the keyboard.
    EXPECT_TRUE(has("quietField", QStringLiteral("quietField.keyboardAppearance = UIKeyboardAppearanceDark;")));
    EXPECT_TRUE(has("plainField", QStringLiteral("plainField.keyboardAppearance = UIKeyboardAppearanceLight;")));
    EXPECT_TRUE(has("quietField", QStringLiteral("quietField.borderStyle = UITextBorderStyleNone;")));
    // The placeholder at half the text colour's alpha, none without a colour, nothing when empty.
    EXPECT_TRUE(has("plainField", QStringLiteral("initWithString:@\"Type here\" attributes:@{NSForegroundColorAttributeName: "
                                                 "[UIColor colorWithRed:0.2 green:0.4 blue:0.6 alpha:0.5]}];")));
    EXPECT_FALSE(has("focusField", QStringLiteral("attributedPlaceholder")));
    EXPECT_TRUE(has("leftField", QStringLiteral("initWithString:@\"Say \\\"hi\\\"\"")));
    // Autoresizing only with both horizontal rules.
    EXPECT_TRUE(has("focusField", QStringLiteral("focusField.autoresizingMask = UIViewAutoresizingFlexibleWidth;")));
    EXPECT_FALSE(has("leftField", QStringLiteral("autoresizingMask")));
    EXPECT_TRUE(golden.contains(QStringLiteral("--- wantsFirstResponder\ntrue\n")));
    EXPECT_EQ(golden.count(QStringLiteral("wantsFirstResponder")), 1);

    const QString source = QString::fromUtf8(kObjCPreamble) +
                           QStringLiteral("@interface FormController : NSObject\n@property (strong) AppData *appData;\n%1"
                                          "- (void)hideKeyboard:(id)sender;\n@end\n\n@implementation FormController\n"
                                          "- (void)hideKeyboard:(id)sender {}\n%2- (void)setUpViews\n{\n%3}\n@end\n")
                               .arg(properties, tapMethods, setUp);
    EXPECT_TRUE(PlinthObjectiveCCompiles(source));
}

// The text area's iOS view, with and without placeholder and tap interaction, its save method and actions in
// one controller that clang compiles; the preflight imports the placeholder category.
TEST_F(TextInputExport, TextAreaIOSDescriptionSaveMethodAndActions)
{
    const auto notes = place<QBTTextAreaClip>(QStringLiteral("Notes"), [](QBTTextAreaClip& a) {
        a.setAutoCorrectionDisabled(true);
        a.setContentUpdateSourceDataSlot(std::make_shared<QBTDataSlotNode>(QStringLiteral("notes")));
        a.setSavesContentToDataSlot(true);
        pinBothSides(a);
    });
    const auto bare = place<QBTTextAreaClip>(QStringLiteral("Bare"), [](QBTTextAreaClip& a) {
        a.setPlaceholderText(QStringLiteral(""));
        a.setDrawsBackground(false);
        tapInteraction(a);
        a.addLayoutRule(QBTLayoutRule::layoutRuleForScreenEdge(QBTLayoutEdgeRight));
    });
    bare->textNode()->setTextColor(ZWColor());
    IOSInputExporter exporter;
    auto names = std::make_shared<ZWOrderedMap>();
    names->setValue(ZWVariant(notes), QStringLiteral("notes"));
    names->setValue(ZWVariant(bare), QStringLiteral("bare"));
    exporter.enterContentsExportForProjectObject(plain, names);

    std::set<QString> imports;
    PlinthWriterOf<QBTTextAreaClipExport>(*notes, &exporter)->preflightIOSExportWithLayoutFrames({}, QStringLiteral("FormController"), &exporter, &imports);
    EXPECT_EQ(imports, std::set<QString>{QStringLiteral("UITextView+Placeholder")});

    QString golden;
    QMap<QString, QString> inits;
    for (const auto& [var, area] : {std::pair{QStringLiteral("notes"), notes}, std::pair{QStringLiteral("bare"), bare}}) {
        const auto writer = PlinthWriterOf<QBTTextAreaClipExport>(*area, &exporter);
        const auto d = writer->exportAsStandardIOS7ControlWithExporter(&exporter, var, nullptr);
        ASSERT_TRUE(d);
        golden += QStringLiteral("=== %1\n").arg(var) + describe(*d);
        inits.insert(var, d->value(kQBTAppExportKey_ViewInitString).toString());
    }
    const auto writer = PlinthWriterOf<QBTTextAreaClipExport>(*notes, &exporter);
    QString method, initializer;
    ASSERT_TRUE(writer->writeIOSSaveContentMethodPtr(&method, &initializer, &exporter, QStringLiteral("notes")));
    golden += QStringLiteral("=== save method\n") + method + QStringLiteral("=== save initializer\n") + initializer;
    const auto actions = notes->publishedCustomInteractEventActions();
    ASSERT_EQ(actions.size(), 2);
    const QString clear = writer->writeIOSActionMethodForPublishedCustomInteractEventAction(
        actions[0], QVariant(), nullptr, &exporter, QStringLiteral("self.notes"), QString());
    const QString save = writer->writeIOSActionMethodForPublishedCustomInteractEventAction(
        actions[1], QStringLiteral("userName"), nullptr, &exporter, QStringLiteral("self.notes"), QString());
    const QString clearing = *writer->dataClearingCodeForIOSControlWithExporter(&exporter, QStringLiteral("notes"));
    golden += QStringLiteral("=== clear text\n") + clear + QStringLiteral("=== save to data slot\n") + save +
              QStringLiteral("=== data clearing\n") + clearing;
    EXPECT_EQ(PlinthCompareGolden(QStringLiteral("elements/text_area_ios.txt"), golden.toUtf8()), QString());

    EXPECT_TRUE(golden.contains(QStringLiteral("notes.placeholderColor = [UIColor colorWithRed:0.2 green:0.4 blue:0.6 alpha:0.5];")));
    EXPECT_TRUE(golden.contains(QStringLiteral("notes.autoresizingMask = /*UIViewAutoresizingFlexibleHeight | */UIViewAutoresizingFlexibleWidth;")));
    EXPECT_FALSE(golden.contains(QStringLiteral("bare.autoresizingMask")));
    EXPECT_FALSE(golden.contains(QStringLiteral("bare.placeholder")));
    EXPECT_TRUE(golden.contains(QStringLiteral("action:@selector(bareTapAction:)")));
    EXPECT_TRUE(golden.contains(QStringLiteral("action:@selector(hideKeyboard:)")));
    EXPECT_TRUE(golden.contains(QStringLiteral("self.appData.dataSlot_userName = (self.notes.text ? self.notes.text : @\"\");")));

    // A slot the export does not know: the log line, no code; the save method answers NO.
    ZWLogCapture log;
    EXPECT_EQ(writer->writeIOSActionMethodForPublishedCustomInteractEventAction(
                  actions[1], QStringLiteral("nowhere"), nullptr, &exporter, QStringLiteral("self.notes"), QString()),
              QString());
    EXPECT_EQ(log.count(QStringLiteral("** can't find data slot 'nowhere' referenced by clip 'Notes'")), 1);
    notes->setContentUpdateSourceDataSlot(std::make_shared<QBTDataSlotNode>(QStringLiteral("gone")));
    QString untouched = QStringLiteral("untouched");
    EXPECT_FALSE(writer->writeIOSSaveContentMethodPtr(&untouched, nullptr, &exporter, QStringLiteral("notes")));
    EXPECT_EQ(untouched, QStringLiteral("untouched"));
    EXPECT_EQ(log.count(QStringLiteral("** can't find data slot 'gone' referenced by clip 'Notes'")), 1);
    exporter.exitContentsExportForProjectObject(plain);

    const QString source = QString::fromUtf8(kObjCPreamble) +
                           QStringLiteral("@interface FormController : NSObject\n@property (strong) AppData *appData;\n"
                                          "@property (strong) UITextView *notes;\n@property (strong) UITextView *bare;\n"
                                          "@end\n\n@implementation FormController\n- (void)hideKeyboard:(id)sender {}\n"
                                          "- (void)bareTapAction:(id)sender {}\n%1- (void)setUpViews\n{\n"
                                          "    UITextView *notes = self.notes;\n%2%3    UITextView *bare = self.bare;\n%4}\n"
                                          "- (void)actions\n{\n%5%6%7}\n@end\n")
                               .arg(method, VivuIndentedString(inits.value(QStringLiteral("notes")), 4),
                                    VivuIndentedString(initializer, 4), VivuIndentedString(inits.value(QStringLiteral("bare")), 4),
                                    VivuIndentedString(clear, 4), VivuIndentedString(save, 4), VivuIndentedString(clearing, 4));
    EXPECT_TRUE(PlinthObjectiveCCompiles(source));
}

// The field's save method on every editing event, its "Clear text" action, and an unknown slot.
TEST_F(TextInputExport, TextFieldSaveMethodAndActionsOnIOS)
{
    const auto field = place<QBTTextFieldClip>(QStringLiteral("User name"), [](QBTTextFieldClip& f) {
        f.setContentUpdateSourceDataSlot(std::make_shared<QBTDataSlotNode>(QStringLiteral("userName")));
        f.setSavesContentToDataSlot(true);
    });
    IOSInputExporter exporter;
    enter(exporter, plain, field, QStringLiteral("userNameField"));
    const auto writer = PlinthWriterOf<QBTTextFieldClipExport>(*field, &exporter);
    QString method, initializer;
    ASSERT_TRUE(writer->writeIOSSaveContentMethodPtr(&method, &initializer, &exporter, QStringLiteral("userNameField")));
    EXPECT_EQ(method, QStringLiteral("- (void)userNameContentChanged:(id)sender\n{\n"
                                     "    if ( ![self.appData.dataSlot_userName isEqual:self.userNameField.text]) {\n"
                                     "        self.appData.dataSlot_userName = (self.userNameField.text ? "
                                     "self.userNameField.text : @\"\");\n    }\n}\n"));
    EXPECT_EQ(initializer, QStringLiteral("[userNameField addTarget:self action:@selector(userNameContentChanged:) "
                                          "forControlEvents:UIControlEventAllEditingEvents];\n"));
    const auto actions = field->publishedCustomInteractEventActions();
    ASSERT_EQ(actions.size(), 1);
    const QString clear = writer->writeIOSActionMethodForPublishedCustomInteractEventAction(
        actions[0], QVariant(), nullptr, &exporter, QStringLiteral("self.userNameField"), QString());
    EXPECT_EQ(clear, QStringLiteral("self.userNameField.text = @\"\";\n"));
    const QString clearing = *writer->dataClearingCodeForIOSControlWithExporter(&exporter, QStringLiteral("userNameField"));
    EXPECT_EQ(clearing, QStringLiteral("self.userNameField.text = @\"\";\n"));

    ZWLogCapture log;
    field->setContentUpdateSourceDataSlot(std::make_shared<QBTDataSlotNode>(QStringLiteral("gone")));
    EXPECT_FALSE(writer->writeIOSSaveContentMethodPtr(&method, &initializer, &exporter, QStringLiteral("userNameField")));
    EXPECT_EQ(log.count(QStringLiteral("** can't find data slot 'gone' referenced by clip 'User name'")), 1);
    exporter.exitContentsExportForProjectObject(plain);

    const QString source = QString::fromUtf8(kObjCPreamble) +
                           QStringLiteral("@interface FormController : NSObject\n@property (strong) AppData *appData;\n"
                                          "@property (strong) UITextField *userNameField;\n@end\n\n"
                                          "@implementation FormController\n%1- (void)setUp\n{\n    UITextField *userNameField = "
                                          "self.userNameField;\n%2%3%4}\n@end\n")
                               .arg(method, VivuIndentedString(initializer, 4), VivuIndentedString(clear, 4),
                                    VivuIndentedString(clearing, 4));
    EXPECT_TRUE(PlinthObjectiveCCompiles(source));
}

namespace {

// The layout element of a widget from its attribute lines and inner declaration.
QString androidWidgetXML(const QString& className, const QString& id, const QString& attributes, const QString& inner)
{
    QString xml = QStringLiteral("    <%1 android:id=\"@+id/%2\"\n").arg(className, id);
    for (const QString& line : attributes.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        xml += QStringLiteral("        ") + line + QLatin1Char('\n');
    if (inner.isEmpty())
        return xml + QStringLiteral("    />\n");
    return xml + QStringLiteral("    >\n        ") + inner + QStringLiteral("    </%1>\n").arg(className);
}

// The widgets in a layout, the strings the export registered and the support library's stand-in,
// packaged by aapt.
::testing::AssertionResult aaptPackagesWidgets(const QString& widgets, const QMap<QString, QString>& strings)
{
    QTemporaryDir project;
    QString values = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<resources>\n");
    for (auto it = strings.cbegin(); it != strings.cend(); ++it)
        values += QStringLiteral("    <string name=\"%1\">%2</string>\n")
                      .arg(it.key(), QBTAppExporter_AndroidZavira::escapeStringForAndroidStringsXML(it.value()));
    values += QStringLiteral("    <color name=\"base_text\">#333333</color>\n</resources>\n");
    QString problem = writeText(project.filePath(QStringLiteral("res/values/strings.xml")), values);
    problem += writeText(project.filePath(QStringLiteral("res/layout/form.xml")),
                         QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                        "<RelativeLayout xmlns:android=\"http://schemas.android.com/apk/res/android\"\n"
                                        "    xmlns:app=\"http://schemas.android.com/apk/res-auto\"\n"
                                        "    android:layout_width=\"match_parent\" android:layout_height=\"match_parent\">\n"
                                        "%1</RelativeLayout>\n")
                             .arg(widgets));
    problem += writeText(project.filePath(QStringLiteral("AndroidManifest.xml")),
                         QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                        "<manifest xmlns:android=\"http://schemas.android.com/apk/res/android\" "
                                        "package=\"org.example.form\">\n  <application/>\n</manifest>\n"));
    if (!problem.isEmpty())
        return ::testing::AssertionFailure() << problem.toStdString();
    return PlinthAaptPackages(project.filePath(QStringLiteral("AndroidManifest.xml")),
                              {project.filePath(QStringLiteral("res")), PlinthStubPath(QStringLiteral("android-res"))});
}

} // namespace

// Every field kind's Android widget and the text areas', pinned by a golden file and packaged by aapt with
// the placeholders' string resources.
TEST_F(TextInputExport, AndroidWidgets)
{
    QString golden, widgets;
    QMap<QString, QString> strings;
    int tag = 10;
    const auto add = [&](const QString& title, const QString& var, const QBTClipBaseElementPtr& clip,
                         QBTAndroidStandardWidgetHook& writer, AndroidInputExporter& exporter) {
        const auto d = writer.exportAsStandardAndroidWidgetWithExporter(&exporter, var, nullptr);
        ASSERT_TRUE(d);
        golden += QStringLiteral("=== %1\n").arg(title) + describe(*d);
        widgets += androidWidgetXML(d->value(kQBTAppExportKey_ViewClassName).toString(), var,
                                    d->value(kQBTAppExportKey_ViewLayoutXMLAttrs).toString(),
                                    d->value(QStringLiteral("viewSubLayoutXMLDecl")).toString());
        strings.insert(exporter.resourceStrings());
        (void)clip;
    };
    for (const FieldCase& c : fieldCases()) {
        SCOPED_TRACE(c.name);
        const auto field = place<QBTTextFieldClip>(c.clipName.isEmpty() ? QString::fromUtf8(c.name) : c.clipName, c.setUp);
        field->setTag(tag++);
        if (c.var == QLatin1String("quietField"))
            field->textNode()->setTextColor(ZWColor());
        AndroidInputExporter exporter;
        const auto writer = PlinthWriterOf<QBTTextFieldClipExport>(*field, &exporter);
        EXPECT_TRUE(writer->isExportableAsStandardAndroidWidget());
        EXPECT_FALSE(writer->allowLayoutToModifyHeightOnAndroid());
        add(QString::fromUtf8(c.name), QStringLiteral("m") + c.var, field, *writer, exporter);
        EXPECT_EQ(exporter.registeredFonts().empty(), field->renderUsingSystemFont());
    }
    // Text areas: a placeholder, an empty one (still a hint), and an own font (registered, with its
    // typeface).
    for (const auto& [var, placeholder, ownFont] : {std::tuple{QStringLiteral("mNotes"), QStringLiteral("Your notes"), false},
                                                    std::tuple{QStringLiteral("mEmpty"), QStringLiteral(""), false},
                                                    std::tuple{QStringLiteral("mSerif"), QStringLiteral("Dear…"), true}}) {
        const auto area = place<QBTTextAreaClip>(var.mid(1), [&](QBTTextAreaClip& a) {
            a.setPlaceholderText(placeholder);
            if (ownFont) {
                a.setUseCustomTextStyle(true);
                a.setUseSystemFont(false);
                a.textNode()->setFont(installedFont(QStringLiteral("LiberationSerif"), 12));
            }
        });
        area->setTag(tag++);
        AndroidInputExporter exporter;
        const auto writer = PlinthWriterOf<QBTTextAreaClipExport>(*area, &exporter);
        EXPECT_TRUE(writer->allowLayoutToModifyHeightOnAndroid());
        add(var, var, area, *writer, exporter);
        // Registered also for the system font.
        EXPECT_EQ(exporter.registeredFonts().size(), 1) << var.toStdString();
    }
    EXPECT_EQ(PlinthCompareGolden(QStringLiteral("elements/text_inputs_android.txt"), golden.toUtf8()), QString());

    EXPECT_TRUE(golden.contains(QStringLiteral("android:hint=\"@string/placeholder_mplainfield_10\"")));
    EXPECT_EQ(strings.value(QStringLiteral("placeholder_mplainfield_10")), QStringLiteral("Type here"));
    EXPECT_FALSE(strings.contains(QStringLiteral("placeholder_mfocusfield_20")));
    EXPECT_EQ(strings.value(QStringLiteral("mempty_23")), QStringLiteral(""));
    EXPECT_TRUE(strings.contains(QStringLiteral("mempty_23")));
    EXPECT_TRUE(golden.contains(QStringLiteral("android:textColorHint=\"#7f336699\"")));
    EXPECT_TRUE(golden.contains(QStringLiteral("<requestFocus/>")));
    EXPECT_EQ(golden.count(QStringLiteral("<requestFocus/>")), 1);
    for (const char* type : {"textNoSuggestions", "numberDecimal", "textEmailAddress", "textUri", "textPassword"})
        EXPECT_TRUE(golden.contains(QStringLiteral("android:inputType=\"%1\"").arg(QLatin1String(type)))) << type;
    EXPECT_TRUE(golden.contains(QStringLiteral("mSerif.setTypeface(AppData.getTypeface(\"LiberationSerif-Regular.ttf\", context));")));
    EXPECT_TRUE(aaptPackagesWidgets(widgets, strings));
}

// The actions, the clearing statements and the save listener of both kinds in a fragment that javac
// compiles and runs: "Clear text" empties each input, "Save to data slot" stores the area's text.
TEST_F(TextInputExport, AndroidActionsRun)
{
    const auto field = place<QBTTextFieldClip>(QStringLiteral("User name"), [](QBTTextFieldClip& f) {
        f.setContentUpdateSourceDataSlot(std::make_shared<QBTDataSlotNode>(QStringLiteral("userName")));
    });
    const auto area = place<QBTTextAreaClip>(QStringLiteral("Notes"));
    AndroidInputExporter exporter;
    const auto fieldWriter = PlinthWriterOf<QBTTextFieldClipExport>(*field, &exporter);
    const auto areaWriter = PlinthWriterOf<QBTTextAreaClipExport>(*area, &exporter);
    const auto fieldActions = field->publishedCustomInteractEventActions();
    const auto areaActions = area->publishedCustomInteractEventActions();
    const QString clearField = fieldWriter->writeAndroidActionMethodForPublishedCustomInteractEventAction(
        fieldActions[0], QVariant(), &exporter, QStringLiteral("mUserName"));
    EXPECT_EQ(clearField, QStringLiteral("mUserName.setText(\"\");\n"));
    const QString clearArea = areaWriter->writeAndroidActionMethodForPublishedCustomInteractEventAction(
        areaActions[0], QVariant(), &exporter, QStringLiteral("mNotes"));
    const QString saveArea = areaWriter->writeAndroidActionMethodForPublishedCustomInteractEventAction(
        areaActions[1], QStringLiteral("notes"), &exporter, QStringLiteral("mNotes"));
    EXPECT_EQ(saveArea, QStringLiteral("AppData.dataSlot_notes = mNotes.getText().toString();  "
                                       "AppData.notifyDataSlotModified(\"notes\");\n"));
    const QString clearing = *areaWriter->dataClearingCodeForAndroidWidgetWithExporter(&exporter, QStringLiteral("mNotes"));
    QString listener;
    ASSERT_TRUE(fieldWriter->writeAndroidSaveContentCodePtr(&listener, &exporter, QStringLiteral("mUserName")));

    ZWLogCapture log;
    EXPECT_EQ(areaWriter->writeAndroidActionMethodForPublishedCustomInteractEventAction(
                  areaActions[1], QStringLiteral("nowhere"), &exporter, QStringLiteral("mNotes")),
              QString());
    EXPECT_EQ(log.count(QStringLiteral("** can't find data slot 'nowhere' referenced by clip 'Notes'")), 1);

    const QString java =
        QStringLiteral(
            "package generated;\n\nimport android.support.v7.widget.AppCompatEditText;\n\n"
            "public class FormFragment {\n"
            "    static class AppData {\n        static String dataSlot_userName;\n        static String dataSlot_notes;\n"
            "        static String log = \"\";\n"
            "        static void notifyDataSlotModified(String name) { log += name + \";\"; }\n    }\n"
            "    AppCompatEditText mUserName = new AppCompatEditText();\n"
            "    AppCompatEditText mNotes = new AppCompatEditText();\n\n"
            "    void setUp() {\n%1    }\n    void save() {\n%2    }\n    void clear() {\n%3%4    }\n"
            "    void clearForData() {\n%5    }\n\n"
            "    public static void main(String[] args) {\n        FormFragment f = new FormFragment();\n"
            "        f.setUp();\n        f.mUserName.setText(\"Ada\");\n        f.mNotes.setText(\"Tea at four\");\n"
            "        f.save();\n        String saved = AppData.dataSlot_userName + \"|\" + AppData.dataSlot_notes + \"|\" + AppData.log;\n"
            "        f.clear();\n        String cleared = f.mUserName.getText() + \"|\" + f.mNotes.getText();\n"
            "        f.mNotes.setText(\"again\");\n        f.clearForData();\n"
            "        System.out.print(saved + \"/\" + cleared + \"/\" + f.mNotes.getText());\n    }\n}\n")
            .arg(VivuIndentedString(listener, 8), VivuIndentedString(saveArea, 8), VivuIndentedString(clearField, 8),
                 VivuIndentedString(clearArea, 8), VivuIndentedString(clearing, 8));
    QTemporaryDir folder;
    ASSERT_TRUE(PlinthJavaCompiles(folder.path(), {{QStringLiteral("generated/FormFragment.java"), java}}));
    const PlinthToolRun run = PlinthRunJava(folder.path(), QStringLiteral("generated.FormFragment"));
    EXPECT_TRUE(run.succeeded()) << run.describe().toStdString();
    // The field's listener stored "Ada" as it was typed; clearing empties the slot's field too.
    EXPECT_EQ(run.output, QByteArray("Ada|Tea at four|userName;notes;/|/"));
}

namespace {

// A send into a slot on the element-specific interaction, with a transformer script. Steps hold their
// slots weakly: the slots live as long as the test program.
void savesInto(QBTClipBaseElement& clip, const QString& slotName, const QString& script)
{
    static QList<std::shared_ptr<QBTDataSlotNode>> slotsKept;
    slotsKept.append(std::make_shared<QBTDataSlotNode>(slotName));
    auto sequence = clip.interactEventsForTouchInteraction(QBTTouchInteractionElementSpecific);
    if (!sequence) {
        sequence = std::make_shared<QBTInteractEventSequence>();
        clip.setInteractEvents(sequence, QBTTouchInteractionElementSpecific);
    }
    auto step = std::make_shared<QBTInteractEventDescriptor>();
    step->setEventAction(QBTInteractEventActionSendData);
    step->setTargetDataSlot(slotsKept.last());
    step->setSendDataValueTransformerScript(script);
    sequence->insertInteractEvent(step, sequence->interactEvents().size());
}

// The parts of web descriptions, gathered so that each kind of part is judged from outside in one run of
// its parser: the elements with their attributes as JSX, the handlers as class members, the inline styles as
// object expressions and each style pair as a rule of a style sheet.
struct WebParts {
    QString elements, methods, styles, css;

    void add(const QVariantMap& d)
    {
        elements += QStringLiteral("  <%1 %2/>\n")
                        .arg(d.value(QStringLiteral("jsxRootElement")).toString(),
                             d.value(QStringLiteral("jsxRootElementAttributes")).toString());
        methods += d.value(QStringLiteral("jsMethods")).toString();
        styles += QStringLiteral("  {\n%1},\n").arg(d.value(QStringLiteral("jsxRootElementStyleObj")).toString());
        const QVariantList pairs = d.value(QStringLiteral("globalStyleDefinitionPairs")).toList();
        for (qsizetype i = 0; i + 1 < pairs.size(); i += 2) {
            css += QStringLiteral(".screen-test") + pairs[i].toString() + QStringLiteral(" {");
            const QVariantMap properties = pairs[i + 1].toMap();
            for (auto it = properties.cbegin(); it != properties.cend(); ++it)
                css += QStringLiteral(" %1: %2;").arg(it.key(), it.value().toString());
            css += QStringLiteral(" }\n");
        }
        EXPECT_EQ(pairs.size() % 2, 0);
    }
    void expectParse() const
    {
        EXPECT_TRUE(PlinthJavaScriptParses(QStringLiteral("<>\n%1</>").arg(elements), PlinthJavaScriptHarness::Expression));
        EXPECT_TRUE(PlinthJavaScriptParses(methods, PlinthJavaScriptHarness::ClassMethods));
        EXPECT_TRUE(PlinthJavaScriptParses(QStringLiteral("[\n%1]").arg(styles), PlinthJavaScriptHarness::Expression));
        EXPECT_TRUE(PlinthCSSParses(css));
    }
};

QString describeWeb(const QVariantMap& d)
{
    QString text;
    for (auto it = d.cbegin(); it != d.cend(); ++it) {
        text += QStringLiteral("--- %1\n").arg(it.key());
        if (it.value().typeId() == QMetaType::QVariantList) {
            const QVariantList pairs = it.value().toList();
            for (qsizetype i = 0; i + 1 < pairs.size(); i += 2) {
                const QVariantMap properties = pairs[i + 1].toMap();
                for (auto p = properties.cbegin(); p != properties.cend(); ++p)
                    text += QStringLiteral("'%1' { %2: %3 }\n").arg(pairs[i].toString(), p.key(), p.value().toString());
            }
        } else {
            text += it.value().toString() + QLatin1Char('\n');
        }
    }
    return text;
}

} // namespace

// Both kinds with and without the UI-framework style, black and coloured text, transformer scripts of 6
// and 7 characters and an own font with bold and italic: pinned by a golden file, every part parsed.
TEST_F(TextInputExport, WebDescriptions)
{
    struct Case {
        const char* name;
        bool area;
        std::function<void(QBTEditableTextClipBase&)> setUp;
    };
    const auto framework = [](QBTEditableTextClipBase& c) { c.setUsesReactUIFrameworkStyle(true); };
    const auto black = [](QBTEditableTextClipBase& c) {
        c.setUseCustomColor(true);
        c.setCustomColor(ZWColor::black());
    };
    const Case cases[] = {
        {"field, coloured text", false, {}},
        {"field, UI framework, coloured text", false, framework},
        {"field, black text", false, black},
        {"field, UI framework, black text", false,
         [&](QBTEditableTextClipBase& c) {
             framework(c);
             black(c);
         }},
        {"area, coloured text", true, {}},
        {"area, UI framework, black text", true,
         [&](QBTEditableTextClipBase& c) {
             framework(c);
             black(c);
         }},
        {"field saving with a 6- and a 7-character transformer", false,
         [](QBTEditableTextClipBase& c) {
             savesInto(c, QStringLiteral("userName"), QStringLiteral("input;"));
             savesInto(c, QStringLiteral("the \"notes\""), QStringLiteral("return input.trim();"));
         }},
        {"area saving with a 7-character transformer", true,
         [](QBTEditableTextClipBase& c) { savesInto(c, QStringLiteral("notes"), QStringLiteral("input++")); }},
        {"field in an own style with the bold italic system font", false,
         [](QBTEditableTextClipBase& c) {
             c.setUseCustomTextStyle(true);
             c.setUseSystemFont(true);
             c.setBaseFontSizeInPoints(10);
         }},
        {"area in an own style with an own font", true,
         [](QBTEditableTextClipBase& c) {
             c.setUseCustomTextStyle(true);
             c.setUseSystemFont(false);
             c.setBaseFontSizeInPoints(10);
         }},
    };
    QString golden;
    WebParts parts;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QBTEditableTextClipBasePtr input;
        if (c.area)
            input = place<QBTTextAreaClip>(QStringLiteral("Notes"), [&](QBTTextAreaClip& a) { if (c.setUp) c.setUp(a); });
        else
            input = place<QBTTextFieldClip>(QStringLiteral("User name"), [&](QBTTextFieldClip& f) {
                f.setTextFieldType(QBTTextFieldTypeEmail);
                if (c.setUp)
                    c.setUp(f);
            });
        if (QString::fromUtf8(c.name).contains(QLatin1String("bold italic")))
            input->textNode()->setFont(installedFont(QStringLiteral("LiberationSans-BoldItalic"), 10));
        if (QString::fromUtf8(c.name).contains(QLatin1String("own font")))
            input->textNode()->setFont(installedFont(QStringLiteral("LiberationSerif"), 10));
        PlinthWebExporterDouble web;
        web.setFragmentPatchPixelsToDeviceUnitsScale(0.5);
        const auto hook = QBTExportWriterFor<QBTWebDescriptionHook>(*input, &web);
        ASSERT_TRUE(hook);
        const auto d = hook->exportAsReactWebJSXWithExporter(&web, QStringLiteral("input"), nullptr);
        ASSERT_TRUE(d);
        golden += QStringLiteral("=== %1\n").arg(QString::fromUtf8(c.name)) + describeWeb(*d);
        parts.add(*d);
        const auto types = QBTExportWriterFor<QBTWebUIFrameworkHook>(*input, &web)->importedReactWebUIFrameworkElementTypes();
        if (input->usesReactUIFrameworkStyle())
            EXPECT_EQ(types, (QList<qint64>{c.area ? 5 : 4}));
        else
            EXPECT_FALSE(types);
    }
    parts.expectParse();
    EXPECT_EQ(PlinthCompareGolden(QStringLiteral("elements/text_inputs_web.txt"), golden.toUtf8()), QString());
    EXPECT_TRUE(golden.contains(QStringLiteral("type=\"email\" placeholder={\"Type here\"} onChange={this.textInputChanged_userName}")));
    EXPECT_TRUE(golden.contains(QStringLiteral("type=\"email\" hint={\"Type here\"}")));
    EXPECT_TRUE(golden.contains(QStringLiteral("this.props.appActions.updateDataSlot(\"userName\", event.target.value);")));
    EXPECT_TRUE(golden.contains(QStringLiteral("this.props.appActions.updateDataSlot(\"the \\\"notes\\\"\", newVal);")));
    EXPECT_TRUE(golden.contains(QStringLiteral("fontWeight: 'bold',\nfontStyle: 'italic',\n")));
}

// What reads back from the parse trees: a placeholder holding a quote and a line break, and the data
// collection and clearing answers of a field named "e mail".
TEST_F(TextInputExport, WebTextsReadBackExactly)
{
    const QString placeholder = QStringLiteral("Say \"hi\"\nthen </script>");
    const auto field = place<QBTTextFieldClip>(QStringLiteral("e mail"),
                                               [&](QBTTextFieldClip& f) { f.setPlaceholderText(placeholder); });
    PlinthWebExporterDouble web;
    const auto d = QBTExportWriterFor<QBTWebDescriptionHook>(*field, &web)->exportAsReactWebJSXWithExporter(&web, QStringLiteral("eMail"), nullptr);
    ASSERT_TRUE(d);
    QStringList strings;
    ASSERT_TRUE(PlinthJavaScriptParses(d->value(QStringLiteral("jsxRootElementAttributes")).toString(),
                                       PlinthJavaScriptHarness::JSXAttributes, &strings));
    EXPECT_TRUE(strings.contains(placeholder)) << strings.join(QStringLiteral(" | ")).toStdString();

    const QString collect = *QBTExportWriterFor<QBTWebDataCollectionHook>(*field, &web)->dataCollectionExpressionForReactWebWithExporter(&web);
    const QString clear = *QBTExportWriterFor<QBTWebDataClearingHook>(*field, &web)->dataClearingReactWebJSStateSetterWithExporter(&web);
    EXPECT_EQ(collect, QStringLiteral("this.state.eMail"));
    EXPECT_EQ(clear, QStringLiteral("eMail: \"\",\n"));
    EXPECT_TRUE(PlinthJavaScriptParses(collect, PlinthJavaScriptHarness::Expression));
    EXPECT_TRUE(PlinthJavaScriptParses(QStringLiteral("this.setState({\n%1});").arg(clear), PlinthJavaScriptHarness::Statements));
    // The area answers the same way.
    const auto area = place<QBTTextAreaClip>(QStringLiteral("e mail"));
    EXPECT_EQ(*QBTExportWriterFor<QBTWebDataCollectionHook>(*area, &web)->dataCollectionExpressionForReactWebWithExporter(&web),
              QStringLiteral("this.state.eMail"));
}
