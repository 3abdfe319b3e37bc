/*
 * Checks the picker element's export to iOS and Android for the three kinds exercised as types 0,
 * 1 and 2, which the checks treat as date, time and list pickers. A fixture places a "When" picker
 * whose button titles need escaping and, for lists, binds it to the one-row "Cities" sheet. Each
 * picker is wrapped in a writer bound to PickerExporter, which supplies the class prefix, package,
 * known data slots and sheet variable names. Generated classes are compiled with clang and javac,
 * the Java ones are also run on the JDK under a Main driver, and the view-init, save-content and
 * data-sheet snippets are compared text for text.
 */
#include "ElementExportTestDoubles.h"
#include "PlinthOracles.h"
#include "PlinthResourceDir.h"
#include "PlinthTestSupport.h"
#include "QBTCodeGenHelpers.h"
#include "QBTDataSheetNode.h"
#include "QBTDataSlotNode.h"
#include "QBTExportWriter.h"
#include "QBTInteractEventDescriptor.h"
#include "QBTInteractEventSequence.h"
#include "QBTPickerClip.h"
#include "QBTPickerClipExport.h"
#include "QBTTextStyleDescriptor.h"
#include "TextClipTestSupport.h"
#include "ZWLog.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// kJavaFolder mirrors kPackage as a folder path; it ends in a slash because class file names are
// appended to it directly.
const QString kPackage = QStringLiteral("com.example.app");
const QString kJavaFolder = QStringLiteral("java/com/example/app/");

// An exporter with the iOS prefix "ZZ", the Android package "com.example.app", the data slots "chosen",
// "echo" and "saved" as fields of "AppData", and the sheet "Cities" as "dataSheet_cities".
class PickerExporter : public AppDataSlotExporter, public QBTIOSExporterNames, public QBTAndroidExporterNames {
public:
    // Only these three slot names are known to the export; a slot by any other name is reported as
    // not found.
    PickerExporter() : AppDataSlotExporter({QStringLiteral("chosen"), QStringLiteral("echo"), QStringLiteral("saved")}) {}
    QString classPrefix() const override { return QStringLiteral("ZZ"); }
    QString packageId() const override { return kPackage; }
    QString varNameForDataSheet(const TBNNode* sheet) override
    {
        // A null sheet gives an empty name; "Cities" becomes "dataSheet_cities".
        return sheet ? QStringLiteral("dataSheet_") + sheet->name().toLower() : QString();
    }
};

// Reads a template from the resource folder and fills its placeholders; the header comment is
// emptied, and a missing file gives an empty string.
QString templateText(const QString& name, const QString& className)
{
    QFile file(QStringLiteral(PLINTH_RESOURCE_DIR "/templates/") + name + QStringLiteral(".txt"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll())
        .replace(QStringLiteral("{{PACKAGE_ID}}"), kPackage)
        .replace(QStringLiteral("{{HEADER_COMMENT}}"), QString())
        .replace(QStringLiteral("{{CLASS_NAME}}"), className);
}

class PickerClipExport : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Registers the text-clip types the pickers rely on before any test places one.
        registerTextClipTestTypes();
        // One row, "Oslo", under the column "City"; the ordered column names include the column
        // the list picker reads.
        sheet->addSheetRow(std::make_shared<QBTSheetRow>(QVariantMap{{QStringLiteral("City"), QStringLiteral("Oslo")}}));
        sheet->setUserOrderedColumnNames({QStringLiteral("City")});
    }

    // Each call places a new "When" picker on the shared stage; the titles hold a double quote and
    // a backslash so the tests can check escaping, and only a list picker gets the sheet and its
    // column.
    std::shared_ptr<QBTPickerClip> picker(quint64 type, bool displayOnly = false)
    {
        auto p = stage.place<QBTPickerClip>(QStringLiteral("When"), QRectF(10, 20, 150, 30));
        p->setPickerType(type);
        p->setDisplayOnly(displayOnly);
        p->setOkButtonTitle(QStringLiteral("Take \"it\""));
        p->setCancelButtonTitle(QStringLiteral("Back\\"));
        if (type == QBTPickerTypeList) {
            p->setDataSheet(sheet);
            p->setDataSheetColumnName(QStringLiteral("City"));
        }
        return p;
    }
    std::shared_ptr<QBTPickerClipExport> writerOf(const std::shared_ptr<QBTPickerClip>& p)
    {
        return QBTExportWriterFor<QBTPickerClipExport>(*p, &exporter);
    }
    // Two "Selection Change" actions, into "chosen" and "echo", and one without a slot.
    void addSelectionChangeActions(QBTPickerClip& p)
    {
        QList<QBTInteractEventDescriptorPtr> events;
        for (const auto& slot : {chosen, echo, std::shared_ptr<QBTDataSlotNode>()}) {
            auto event = std::make_shared<QBTInteractEventDescriptor>();
            if (slot)
                event->setTargetDataSlot(slot);
            events.append(event);
        }
        p.setInteractEvents(std::make_shared<QBTInteractEventSequence>(events), QBTTouchInteractionElementSpecific);
    }

    ElementStage stage{QSizeF(400, 300)};
    PickerExporter exporter;
    std::shared_ptr<QBTDataSheetNode> sheet = std::make_shared<QBTDataSheetNode>(QStringLiteral("Cities"));
    std::shared_ptr<QBTDataSlotNode> chosen = std::make_shared<QBTDataSlotNode>(QStringLiteral("chosen"));
    std::shared_ptr<QBTDataSlotNode> echo = std::make_shared<QBTDataSlotNode>(QStringLiteral("echo"));
    // These slot nodes carry the names given to PickerExporter, so the export resolves them;
    // "saved" is used only for content saving.
    std::shared_ptr<QBTDataSlotNode> saved = std::make_shared<QBTDataSlotNode>(QStringLiteral("saved"));
};

// Date, time and list pickers, each interactive and display-only: the iOS classes compile with clang
// against the UIKit stand-ins, and each has the members its kind needs.
TEST_F(PickerClipExport, IOSClassesCompileAndHoldTheirKindsMembers)
{
    // The list implementation imports "ZZDataSheet.h", so the base class header is written into
    // the sources folder before anything is compiled.
    QFile base(exporter.sourcesPath() + QStringLiteral("/ZZDataSheet.h"));
    ASSERT_TRUE(base.open(QIODevice::WriteOnly));
    base.write(templateText(QStringLiteral("ios/ios_datasheet_baseclass_h"), QStringLiteral("ZZDataSheet")).toUtf8());
    base.close();
    for (const quint64 type : {0, 1, 2}) {
        for (const bool displayOnly : {false, true}) {
            SCOPED_TRACE(QStringLiteral("type %1%2").arg(type).arg(displayOnly ? " display-only" : "").toStdString());
            // For example, type 1 shown only gives "ZZWhen1ShownView".
            const QString name = QStringLiteral("ZZWhen%1%2View").arg(type).arg(displayOnly ? "Shown" : "");
            ASSERT_TRUE(writerOf(picker(type, displayOnly))->exportAsIOSClassNamed(name, &exporter, nullptr));
            const QString header = exporter.sourceFile(name + QStringLiteral(".h"));
            const QString impl = exporter.sourceFile(name + QStringLiteral(".m"));
            ASSERT_FALSE(header.isEmpty());
            EXPECT_TRUE(PlinthObjectiveCCompiles(impl, {QStringLiteral("-I"), exporter.sourcesPath()}));

            EXPECT_TRUE(header.contains(QStringLiteral("@interface %1 : UITextView").arg(name)));
            EXPECT_TRUE(impl.contains(QStringLiteral("@implementation %1PickerViewController").arg(name)));
            // Only the time picker keeps a date-and-time formatter, only the list adopts the
            // picker data source and counts components, and only the non-list kinds get minimum
            // date setters.
            EXPECT_EQ(impl.contains(QStringLiteral("storageFormatterDateAndTime")), type == 1);
            EXPECT_EQ(header.contains(QStringLiteral("UIPickerViewDataSource")), type == 2);
            EXPECT_EQ(impl.contains(QStringLiteral("- (void)setMinimumDateStr:")), type != 2);
            EXPECT_EQ(impl.contains(QStringLiteral("numberOfComponentsInPickerView")), type == 2);
            if (type == 2) {
                // The sheet's column in lower case.
                EXPECT_TRUE(impl.contains(QStringLiteral("[[rowDesc objectForKey:@\"city\"] objectForKey:@\"value\"]")));
                EXPECT_TRUE(impl.contains(QStringLiteral("#import \"ZZDataSheet.h\"")));
            } else {
                // Stored values are UTC.
                EXPECT_FALSE(impl.contains(QStringLiteral("//[self.storageFormatter setTimeZone")));
                EXPECT_TRUE(impl.contains(QStringLiteral("[self.storageFormatter setTimeZone:[NSTimeZone timeZoneForSecondsFromGMT:0]];")));
                // Dates store the full timestamp; times store hours and minutes with the seconds
                // fixed at 00.
                EXPECT_TRUE(impl.contains(type == 0 ? QStringLiteral("@\"yyyy-MM-dd'T'HH:mm:ss.000'Z'\"")
                                                    : QStringLiteral("@\"HH:mm:00.000'Z'\"")));
            }
            // The private chooser properties stay; the chooser's methods only for an interactive picker.
            EXPECT_TRUE(impl.contains(QStringLiteral("@property (nonatomic) UIViewController *popoverViewController;")));
            // The frame, dismiss, begin-editing and presentation-style methods appear exactly when
            // the picker is interactive.
            for (const char* method : {"- (void)setFrame:", "- (void)dismissPicker:", "textViewShouldBeginEditing:",
                                       "adaptivePresentationStyleForPresentationController:"})
                EXPECT_EQ(impl.contains(QLatin1String(method)), !displayOnly) << method;
            if (!displayOnly) {
                EXPECT_TRUE(impl.contains(QStringLiteral("initWithTitle:@\"Take \\\"it\\\"\" style:UIBarButtonItemStyleDone")));
                EXPECT_TRUE(impl.contains(QStringLiteral("initWithTitle:@\"Back\\\\\" style:UIBarButtonItemStyleDone")));
            }
        }
    }
}

// The iOS class asks the app to carry its font only when it is not the system font, which every device has
// (the text attributes then name the system font).
TEST_F(PickerClipExport, IOSClassCarriesOnlyAFontThatIsNotTheSystemFont)
{
    for (const bool systemFont : {true, false}) {
        SCOPED_TRACE(systemFont ? "system font" : "own font");
        // A fresh exporter per round means the registered fonts reflect only this export.
        PickerExporter fresh;
        const auto p = picker(QBTPickerTypeDate);
        p->setUseCustomTextStyle(true);
        p->setUseSystemFont(systemFont);
        // This precondition confirms that, with a custom text style, the system-font setting
        // decides how the text renders.
        ASSERT_EQ(p->renderUsingSystemFont(), systemFont);
        ASSERT_TRUE(writerOf(p)->exportAsIOSClassNamed(QStringLiteral("ZZFontView"), &fresh, nullptr));
        EXPECT_EQ(fresh.registeredFonts().empty(), systemFont);
    }
}

// The same six on Android compile with javac against the Android stand-ins.
TEST_F(PickerClipExport, AndroidClassesCompileAndHoldTheirKindsMembers)
{
    // The data sheet base class is compiled alongside; its class name placeholder is filled with
    // an empty string.
    QMap<QString, QString> sources{
        {QStringLiteral("com/example/app/DataSheet.java"), templateText(QStringLiteral("android/android_datasheet_baseclass_java"), {})}};
    QMap<QString, QString> classes;
    for (const quint64 type : {0, 1, 2}) {
        for (const bool displayOnly : {false, true}) {
            const QString name = QStringLiteral("When%1%2View").arg(type).arg(displayOnly ? "Shown" : "");
            ASSERT_TRUE(writerOf(picker(type, displayOnly))->exportAsAndroidClassNamed(name, &exporter, nullptr));
            const QString text = exporter.sourceFile(kJavaFolder + name + QStringLiteral(".java"));
            ASSERT_FALSE(text.isEmpty()) << name.toStdString();
            classes.insert(name, text);
            // Sources are keyed by their package-relative path for javac, and classes by name for
            // the checks below.
            sources.insert(QStringLiteral("com/example/app/%1.java").arg(name), text);
        }
    }
    QTemporaryDir folder;
    ASSERT_TRUE(PlinthJavaCompiles(folder.path(), sources));

    // Only the time picker imports DateFormat, which it uses to follow the device's 24-hour
    // setting.
    EXPECT_TRUE(classes[QStringLiteral("When1View")].contains(QStringLiteral("import android.text.format.DateFormat;")));
    EXPECT_TRUE(classes[QStringLiteral("When1View")].contains(QStringLiteral("DateFormat.is24HourFormat(getContext())")));
    EXPECT_FALSE(classes[QStringLiteral("When0View")].contains(QStringLiteral("android.text.format.DateFormat")));
    EXPECT_TRUE(classes[QStringLiteral("When0View")].contains(
        QStringLiteral("public class When0View extends TextView implements View.OnClickListener {")));
    // Java escaping of the OK title: the quotes in Take "it" become \".
    EXPECT_TRUE(classes[QStringLiteral("When0View")].contains(QStringLiteral("\"Take \\\"it\\\"\", pickerDialog)")));
    // A display-only date picker implements nothing and opens no dialog.
    const QString& shownDate = classes[QStringLiteral("When0ShownView")];
    EXPECT_TRUE(shownDate.contains(QStringLiteral("public class When0ShownView extends TextView {")));
    EXPECT_FALSE(shownDate.contains(QStringLiteral("onClick")));
    EXPECT_FALSE(shownDate.contains(QStringLiteral("setOnClickListener")));
    // A display-only list stays a spinner.
    EXPECT_TRUE(classes[QStringLiteral("When2ShownView")].contains(
        QStringLiteral("extends AppCompatSpinner implements AdapterView.OnItemSelectedListener {")));
    // The Android list also reads the lower-case column key.
    EXPECT_TRUE(classes[QStringLiteral("When2View")].contains(QStringLiteral("rowDesc.get(\"city\")")));
}

// The generated classes run on the JDK with behaving stand-ins of the views and the adapter.
TEST_F(PickerClipExport, AndroidClassesKeepValuesInUTC)
{
    QMap<QString, QString> sources{
        {QStringLiteral("com/example/app/DataSheet.java"), templateText(QStringLiteral("android/android_datasheet_baseclass_java"), {})}};
    for (const quint64 type : {0, 1, 2}) {
        const QString name = QStringLiteral("When%1View").arg(type);
        ASSERT_TRUE(writerOf(picker(type))->exportAsAndroidClassNamed(name, &exporter, nullptr));
        sources.insert(QStringLiteral("com/example/app/%1.java").arg(name),
                       exporter.sourceFile(kJavaFolder + name + QStringLiteral(".java")));
    }
    // The driver sets a default zone far from UTC and the US locale, then prints each picker's
    // value after set, bad, foreign-format and selection inputs.
    sources.insert(QStringLiteral("com/example/app/Main.java"), QStringLiteral(R"(package com.example.app;

import java.text.SimpleDateFormat;
import java.util.*;

public class Main {
    static HashMap<String, HashMap<String, Object>> row(String column, String type, Object value) {
        HashMap<String, Object> cell = new HashMap<>();
        cell.put("type", type);
        cell.put("value", value);
        HashMap<String, HashMap<String, Object>> row = new HashMap<>();
        row.put(column, cell);
        return row;
    }

    public static void main(String[] args) {
        // A zone far from UTC: stored values must not move with it.
        TimeZone.setDefault(TimeZone.getTimeZone("Pacific/Kiritimati"));
        Locale.setDefault(Locale.US);
        When0View date = new When0View(null);
        date.setCurrentValue("2016-03-04T00:00:00.000Z");
        System.out.println("date " + date.getCurrentValue() + " | " + date.getText());
        date.setCurrentValue("not a date");
        SimpleDateFormat today = new SimpleDateFormat("yyyy-MM-dd'T'", Locale.US);
        today.setTimeZone(TimeZone.getTimeZone("UTC"));
        System.out.println("garbage " + date.getCurrentValue().startsWith(today.format(new Date()))
                           + " " + date.getCurrentValue().matches("\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.000Z"));

        When1View time = new When1View(null);
        time.setCurrentValue("13:05:00.000Z");
        System.out.println("time " + time.getCurrentValue());
        time.setCurrentValue("2016-03-04T21:30:00.000Z");
        System.out.println("time from date and time " + time.getCurrentValue());

        When2View list = new When2View(null);
        list.setCurrentValue("Oslo");
        System.out.println("empty " + list.getCurrentValue());
        final List<String> told = new ArrayList<>();
        list.setOnValueChangedListener(new When2View.OnValueChangedListener() {
            @Override
            public void onValueChanged(String value) { told.add(value); }
        });
        DataSheet sheet = new DataSheet(null, "cities") {
            public String getName() { return "Cities"; }
            protected void writeDefaultRowData() {}
        };
        ArrayList<HashMap<String, HashMap<String, Object>>> rows = new ArrayList<>();
        rows.add(row("city", "text", "Oslo"));
        rows.add(row("city", "image", "harbour.png"));
        rows.add(row("town", "text", "Bergen"));
        rows.add(row("city", "text", "Lima"));
        sheet.setRows(rows);
        list.setDataSheet(sheet);
        System.out.println("items " + list.getAdapter().getCount() + " " + list.getCurrentValue());
        list.setCurrentValue("Lima");
        System.out.println("list " + list.getCurrentValue());
        list.setCurrentValue("Quito");
        System.out.println("unknown " + list.getCurrentValue());
        list.onItemSelected(list, null, 1, 1);
        System.out.println("chosen " + list.getCurrentValue() + " told " + told);
    }
}
)"));
    QTemporaryDir folder;
    ASSERT_TRUE(PlinthJavaCompiles(folder.path(), sources));
    // Runs Main from the compiled folder and captures its standard output.
    const PlinthToolRun run = PlinthRunJava(folder.path(), QStringLiteral("com.example.app.Main"));
    ASSERT_TRUE(run.succeeded()) << run.describe().toStdString();
    // The date string round-trips unchanged and displays as "Mar 4, 2016", and bad input becomes
    // the current moment in full UTC form. The time keeps "13:05" and takes only the time part of
    // a date-and-time value. The list reports null until it has a sheet. It counts two items,
    // because only "city" text cells count, and selects the first. An unknown value falls back to
    // the first item. Every change, whether set, loaded or selected, notifies the listener.
    EXPECT_EQ(QString::fromUtf8(run.output),
              QStringLiteral("date 2016-03-04T00:00:00.000Z | Mar 4, 2016\n"
                             "garbage true true\n"
                             "time 13:05:00.000Z\n"
                             "time from date and time 21:30:00.000Z\n"
                             "empty null\n"
                             "items 2 Oslo\n"
                             "list Lima\n"
                             "unknown Oslo\n"
                             "chosen Lima told [Oslo, Lima, Oslo, Lima]\n"));
}

// What the screen runs after creating the view, and the data hooks.
TEST_F(PickerClipExport, ViewInitAssignsEverySelectionChangeSlot)
{
    const auto date = picker(QBTPickerTypeDate);
    addSelectionChangeActions(*date);
    const auto writer = writerOf(date);
    // The Android class is exported first; the listener snippet below names that class, WhenView.
    ASSERT_TRUE(writer->exportAsAndroidClassNamed(QStringLiteral("WhenView"), &exporter, nullptr));

    const QString ios = *writer->writeCustomIOSViewInitWithExporter(&exporter, QStringLiteral("elemWhen"));
    EXPECT_TRUE(ios.startsWith(QStringLiteral("{\n")));
    // The display text attributes are assigned inside the opening block; the controller and
    // scrolling settings follow it.
    EXPECT_TRUE(ios.contains(QStringLiteral("    elemWhen.displayTextAttributes = displayTextAttrs;\n}\n"
                                            "elemWhen.viewController = self;\nelemWhen.scrollEnabled = NO;\n")));
    EXPECT_TRUE(ios.endsWith(QStringLiteral("[elemWhen setOnValueChangedCallback:^(NSString *value) {\n"
                                            "    AppData.dataSlot_chosen = value;\n"
                                            "    AppData.dataSlot_echo = value;\n"
                                            "}];\n")))
        << ios.toStdString();
    // A date picker has no sheet, so its init never mentions one.
    EXPECT_FALSE(ios.contains(QStringLiteral("dataSheet")));

    const QString android = *writer->writeCustomAndroidViewInitWithExporter(&exporter, QStringLiteral("mWhen"));
    // On Android each slot is assigned only for a non-null value that differs from what the slot
    // holds.
    EXPECT_EQ(android, QStringLiteral("mWhen.setOnValueChangedListener(new WhenView.OnValueChangedListener() {\n"
                                      "    @Override\n"
                                      "    public void onValueChanged(String value) {\n"
                                      "        if (value != null && !value.equals(AppData.dataSlot_chosen)) {\n"
                                      "            AppData.dataSlot_chosen = value;\n"
                                      "        }\n"
                                      "        if (value != null && !value.equals(AppData.dataSlot_echo)) {\n"
                                      "            AppData.dataSlot_echo = value;\n"
                                      "        }\n"
                                      "    }\n"
                                      "});\n"));

    // Saving the content: one callback for the content slot and both action slots; the view init then
    // adds none of its own.
    date->setSavesContentToDataSlot(true);
    date->setContentUpdateSourceDataSlot(saved);
    QString initializer;
    ASSERT_TRUE(writer->writeIOSSaveContentMethodPtr(nullptr, &initializer, &exporter, QStringLiteral("elemWhen")));
    EXPECT_EQ(initializer, QStringLiteral("[elemWhen setOnValueChangedCallback:^(NSString *value) {\n"
                                          "    AppData.dataSlot_saved = value;\n"
                                          "    AppData.dataSlot_chosen = value;\n"
                                          "    AppData.dataSlot_echo = value;\n"
                                          "}];\n"));
    // The view init then leaves out its own callback, so the slots are not assigned by two
    // callbacks.
    EXPECT_FALSE(writer->writeCustomIOSViewInitWithExporter(&exporter, QStringLiteral("elemWhen"))->contains(QStringLiteral("setOnValueChangedCallback")));
    QString code;
    ASSERT_TRUE(writer->writeAndroidSaveContentCodePtr(&code, &exporter, QStringLiteral("mWhen")));
    // Android likewise installs one listener and assigns the content slot once.
    EXPECT_EQ(code.count(QStringLiteral("AppData.dataSlot_saved = value;")), 1);
    EXPECT_EQ(code.count(QStringLiteral("setOnValueChangedListener")), 1);

    // A content slot the export does not know: logged, and nothing is saved.
    date->setContentUpdateSourceDataSlot(std::make_shared<QBTDataSlotNode>(QStringLiteral("gone")));
    ZWLogCapture log;
    EXPECT_FALSE(writer->writeIOSSaveContentMethodPtr(nullptr, &initializer, &exporter, QStringLiteral("elemWhen")));
    EXPECT_FALSE(writer->writeAndroidSaveContentCodePtr(&code, &exporter, QStringLiteral("mWhen")));
    EXPECT_EQ(log.count(QStringLiteral("** can't find data slot 'gone' referenced by clip 'When'")), 2);
}

// List pickers bind to their sheet on both platforms, display-only lists are disabled on Android,
// and a list takes no typeface or color update code. The second part checks the date picker's
// typeface choice and its data-sheet, collection and clearing snippets, and that the picker is
// exported as a custom class rather than a standard control.
TEST_F(PickerClipExport, ListsSetTheirSheetAndDisplayOnlyListsAreDisabled)
{
    const auto typeface = QStringLiteral(".setTypeface(");
    for (const bool displayOnly : {false, true}) {
        const auto list = picker(QBTPickerTypeList, displayOnly);
        list->setUseCustomTextStyle(true);
        list->setUseSystemFont(false);
        const auto writer = writerOf(list);
        const QString ios = *writer->writeCustomIOSViewInitWithExporter(&exporter, QStringLiteral("elemWhen"));
        // iOS takes the sheet from the app delegate by the name from varNameForDataSheet.
        EXPECT_TRUE(ios.contains(QStringLiteral("elemWhen.dataSheet = [(id)[[UIApplication sharedApplication] delegate] dataSheet_cities];\n")));
        const QString android = *writer->writeCustomAndroidViewInitWithExporter(&exporter, QStringLiteral("mWhen"));
        EXPECT_TRUE(android.startsWith(QStringLiteral("mWhen.setDataSheet(AppData.dataSheet_cities);\n")));
        EXPECT_EQ(android.contains(QStringLiteral("mWhen.setEnabled(false);\n")), displayOnly);
        // Even with a custom non-system font, a list never sets a typeface.
        EXPECT_FALSE(android.contains(typeface)); // a spinner has no typeface of its own
        // Lists produce no color update code, so the call reports false.
        EXPECT_FALSE(writer->writeAndroidColorUpdateCodeWithExporter(&exporter, QStringLiteral("mWhen"), QStringLiteral("c")));
    }
    // The typeface only for a custom font.
    const auto date = picker(QBTPickerTypeDate);
    date->setUseCustomTextStyle(true);
    date->setUseSystemFont(true);
    // A date picker using the system font gets no typeface call.
    EXPECT_FALSE(writerOf(date)->writeCustomAndroidViewInitWithExporter(&exporter, QStringLiteral("mWhen"))->contains(typeface));
    date->setUseSystemFont(false);
    date->textNode()->setFont(installedFont(QStringLiteral("Roboto-Regular"), 12));
    // With an installed font, the typeface is loaded by the font's name plus ".ttf".
    EXPECT_TRUE(writerOf(date)->writeCustomAndroidViewInitWithExporter(&exporter, QStringLiteral("mWhen"))->contains(
        QStringLiteral("mWhen.setTypeface(AppData.getTypeface(\"Roboto-Regular.ttf\", context));\n")));

    const auto writer = writerOf(date);
    // Sheet values are taken only from cells of type "text"; other types leave the current value
    // as it is.
    EXPECT_EQ(*writer->writeIOSTakeValuesFromDataSheetCodeWithExporter(&exporter, QStringLiteral("self.elemWhen"),
                                                                        QStringLiteral("value"), QStringLiteral("type"), {}),
              QStringLiteral("if ([type isEqual:@\"text\"]) {\n    self.elemWhen.currentValue = value;\n}\n"));
    // The Android check guards against a null type and casts the value to String.
    EXPECT_EQ(*writer->writeAndroidTakeValuesFromDataSheetCodeWithExporter(&exporter, QStringLiteral("mWhen"),
                                                                            QStringLiteral("value"), QStringLiteral("type"), {}),
              QStringLiteral("if (type != null && type.equals(\"text\")) {\n    mWhen.setCurrentValue((String) value);\n}\n"));
    EXPECT_EQ(*writer->dataCollectionExpressionForIOSControlWithExporter(&exporter, QStringLiteral("self.elemWhen")),
              QStringLiteral("self.elemWhen.currentValue"));
    EXPECT_EQ(*writer->dataClearingCodeForAndroidWidgetWithExporter(&exporter, QStringLiteral("mWhen")),
              QStringLiteral("mWhen.setCurrentValue(null);\n"));
    // The picker is exported as its own generated class on both platforms, and the app does not
    // resize it to fit its content.
    EXPECT_FALSE(writer->isExportableAsStandardIOS7Control());
    EXPECT_FALSE(writer->isExportableAsStandardAndroidWidget());
    EXPECT_FALSE(writer->fitHeightToContentInExportedApp());
}

} // namespace
