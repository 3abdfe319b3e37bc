/*
 * Tests the expanding-text export writer for each target it serves: iOS UILabel and UITextView
 * code, WatchKit attributes, an Android TextView with its layout attributes and canvas drawing,
 * and Tizen EFL labels. The fixture places a laid-out, custom-styled caption on a stage and keeps
 * one iOS and one Android exporter, whose font registrations and warnings build up across calls.
 * Snippets are joined into labelled sections and compared with golden texts, and the last test
 * splices them into Objective-C, Java, Android resource, XML and C sources that real tools must
 * accept.
 */
#include "ElementExportTestDoubles.h"
#include "ElementStage.h"
#include "PlinthOracles.h"
#include "PlinthTestSupport.h"
#include "QBTAppExporter_AndroidZavira.h"
#include "QBTAppExporter_iOS7.h"
#include "QBTCodeGenHelpers.h"
#include "QBTExpandingTextClip.h"
#include "QBTExpandingTextClipExport.h"
#include "QBTExportRegistration.h"
#include "QBTFixedTextClip.h"
#include "QBTTextStyleDescriptor.h"
#include "TextClipTestSupport.h"
#include "ZWShadow.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Screen format handed to applySuggestedLayoutSize when the label is laid out.
constexpr QBTMobileScreenFormat kOnePixelPerPoint = 999;

// Writes a file for the aapt project, creating its parent folders first.
bool writeText(const QString& path, const QString& text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // True only when the file opens and every UTF-8 byte is written; the mkpath result is ignored,
    // so a folder that can't be made surfaces as a failed open.
    return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) == text.toUtf8().size();
}

// Puts a '// --- title' line before the code and a newline after it, so sections stay apart in the
// golden text.
QString section(const QString& title, const QString& code)
{
    return QStringLiteral("// --- ") + title + QStringLiteral("\n") + code + QStringLiteral("\n");
}

// Pulls the view init string out of an export description.
QString initOf(const std::optional<QVariantMap>& description)
{
    // An absent description gives a null string, so a failed export shows up as an empty section
    // instead of a crash.
    return description ? description->value(kQBTAppExportKey_ViewInitString).toString() : QString();
}

class ExpandingTextExport : public ::testing::Test {
protected:
    // Registration happens before each test because writers are found by type; both exporters then
    // get the same 0.5 pixel-to-device scale.
    void SetUp() override
    {
        PlinthTestUseProjectFonts();
        registerTextClipTestTypes();
        QBTExportRegisterWriters();
        stage.graph->root->colors[0] = ZWColor::black();
        stage.graph->root->body = std::make_shared<QBTTextStyleDescriptor>();
        ios.setFragmentPatchPixelsToDeviceUnitsScale(0.5);
        android.setFragmentPatchPixelsToDeviceUnitsScale(0.5);
    }

    ElementStage stage{QSizeF(400, 600)};
    // Fonts registered during an export stay recorded on this exporter, which is why the check
    // that nothing gets registered uses a new one.
    QBTAppExporter_iOS7 ios;
    // Collects warnings across calls, so the Tizen test reads its warning count after its own
    // exports only.
    QBTAppExporter_AndroidZavira android;

    // A laid-out two-line label in its own font (Roboto 20 px) and colour, with a shadow.
    template <class T = QBTExpandingTextClip> std::shared_ptr<T> label(const QString& text)
    {
        // The requested 180×40 frame only places the clip; the final frame below keeps the origin
        // (10.5, 20) and takes the size computed by layout.
        auto clip = stage.place<T>(QStringLiteral("Caption"), QRectF(10.5, 20, 180, 40));
        clip->setUseCustomTextStyle(true);
        clip->setUseSystemFont(false);
        clip->setBaseFontSizeInPoints(20);
        clip->setUseCustomColor(true);
        clip->textNode()->setFont(installedFont(QStringLiteral("Roboto-Regular"), 20));
        clip->textNode()->setTextColor(ZWColor::colorWithRGBA(0.2, 0.4, 0.6, 1));
        clip->textNode()->setText(text);
        clip->setTextShadowType(1);
        // Layout must run before the frame is applied, because sizeAfterLayout supplies the final
        // height.
        clip->applySuggestedLayoutSize(QSizeF(180, 40), kOnePixelPerPoint);
        clip->applyLayoutFrame(QRectF(QPointF(10.5, 20), clip->sizeAfterLayout()));
        return clip;
    }
};

TEST_F(ExpandingTextExport, TheFixedTextIsNotFittedToItsContent)
{
    // Fixed text goes through the same expanding-text writer.
    const auto fixed = stage.place<QBTFixedTextClip>(QStringLiteral("Terms"), QRectF(0, 0, 100, 50));
    const auto writer = PlinthWriterOf<QBTExpandingTextClipExport>(*fixed);
    ASSERT_TRUE(writer);
    // Its exported height is not fitted to the content, yet Android layout may still change that
    // height.
    EXPECT_FALSE(writer->fitHeightToContentInExportedApp());
    EXPECT_TRUE(writer->allowLayoutToModifyHeightOnAndroid());
}

TEST_F(ExpandingTextExport, WritesItsLabelForEveryTarget)
{
    // The text holds quotes and a line break, so every target's escaping of both lands in the
    // golden text.
    const auto clip = label(QStringLiteral("Hello \"world\"\nand more"));
    ASSERT_TRUE(clip->textNode()->textShadow());
    ASSERT_GT(clip->computedActualLineH(), 0);
    // The line break splits the text into two lines.
    EXPECT_EQ(clip->computedNumLines(), 2);
    const QRectF exportFrame = PlinthWriterOf<QBTExpandingTextClipExport>(*clip)->layoutFrameForExporter(&ios, nullptr);
    // The export height is the laid-out height rounded up plus 6; a laid-out height of 47.2, for
    // example, gives ceil(47.2) + 6 = 54.
    EXPECT_EQ(exportFrame.height(), std::ceil(clip->layoutFrame().height()) + 6.0);

    QString golden;
    const auto uiLabel = PlinthWriterOf<QBTExpandingTextClipExport>(*clip)->exportAsStandardIOS7ControlWithExporter(
        &ios, QStringLiteral("caption"), nullptr);
    ASSERT_TRUE(uiLabel);
    EXPECT_EQ(uiLabel->value(kQBTAppExportKey_ViewClassName).toString(), QStringLiteral("UILabel"));
    // The UILabel export registers the custom font, and only that font, with the iOS exporter.
    EXPECT_EQ(ios.registeredFonts(), std::set<QString>{QStringLiteral("Roboto-Regular")});
    golden += section(QStringLiteral("iOS init, with shadow"), initOf(uiLabel));
    // Properties the label needs on the view controller come in a separate description entry.
    golden += section(QStringLiteral("iOS properties"),
                      uiLabel->value(QStringLiteral("additionalPrivateViewControllerProps")).toString());
    golden += section(QStringLiteral("iOS content update"),
                      *PlinthWriterOf<QBTExpandingTextClipExport>(*clip)->writeIOSContentUpdateCodeWithExporter(
                          &ios, QStringLiteral("caption"), QStringLiteral("source")));
    golden += section(QStringLiteral("iOS colour update"),
                      *PlinthWriterOf<QBTExpandingTextClipExport>(*clip)->writeIOSColorUpdateCodeWithExporter(
                          &ios, QStringLiteral("caption"), QStringLiteral("color")));
    golden +=
        section(QStringLiteral("watch"),
                PlinthWriterOf<QBTExpandingTextClipExport>(*clip)->_writeWatchKitElementAttributesWithExporter(&ios));

    // The same clip as an Android TextView: layout XML attributes and init code are separate
    // sections.
    const auto textView = PlinthWriterOf<QBTExpandingTextClipExport>(*clip)->exportAsStandardAndroidWidgetWithExporter(
        &android, QStringLiteral("mCaption"), nullptr);
    ASSERT_TRUE(textView);
    EXPECT_EQ(textView->value(kQBTAppExportKey_ViewClassName).toString(), QStringLiteral("TextView"));
    golden += section(QStringLiteral("Android attributes"), textView->value(kQBTAppExportKey_ViewLayoutXMLAttrs).toString());
    golden += section(QStringLiteral("Android init"), initOf(textView));
    // Canvas drawing with the data-sheet variable mNews, written as the section the golden text
    // calls an edge panel from a data sheet.
    const QString canvas =
        *PlinthWriterOf<QBTExpandingTextClipExport>(*clip)->writeAndroidCanvasDrawCodeForContentsWithClipVarName(
            QStringLiteral("mCaption"), QStringLiteral("mNews"), 2, &android);
    golden += section(QStringLiteral("edge panel, from a data sheet"), canvas);
    const auto tizen = PlinthWriterOf<QBTExpandingTextClipExport>(*clip)->exportForTizenEFLWithExporter(
        &android, QStringLiteral("caption"), QStringLiteral("box"), nullptr);
    ASSERT_TRUE(tizen);
    golden += section(QStringLiteral("Tizen"), initOf(tizen));
    // The C variables the Tizen code uses, mapped to their types; the compiled screen function
    // declares text and label exactly this way.
    EXPECT_EQ(tizen->value(kQBTAppExportKey_ViewCVarDecls).toMap(),
              (QVariantMap{{"text", "__text_buffer_1k"}, {"label", "Evas_Object *"}}));

    // A shadow too faint to see writes no shadow lines; the system font is not registered on iOS.
    auto faint = std::make_shared<ZWShadow>();
    // An alpha of 0.001 is the faint shadow case.
    faint->setShadowColor(ZWColor::colorWithRGBA(0, 0, 0, 0.001));
    clip->textNode()->setTextShadow(faint);
    clip->setUseSystemFont(true);
    // A new iOS exporter, so its registered fonts reflect only this export.
    QBTAppExporter_iOS7 second;
    second.setFragmentPatchPixelsToDeviceUnitsScale(0.5);
    golden += section(QStringLiteral("iOS init, shadow of alpha 0.001, system font"),
                      initOf(PlinthWriterOf<QBTExpandingTextClipExport>(*clip)->exportAsStandardIOS7ControlWithExporter(
                          &second, QStringLiteral("caption"), nullptr)));
    EXPECT_TRUE(second.registeredFonts().empty());
    // Android, the edge panel and Tizen register it all the same.
    QBTAppExporter_AndroidZavira secondAndroid;
    secondAndroid.setFragmentPatchPixelsToDeviceUnitsScale(0.5);
    golden +=
        section(QStringLiteral("Android init, system font"),
                initOf(PlinthWriterOf<QBTExpandingTextClipExport>(*clip)->exportAsStandardAndroidWidgetWithExporter(
                    &secondAndroid, QStringLiteral("mCaption"), nullptr)));
    // An empty data-sheet variable and 0 give the fixed-text drawing the section is named after.
    golden += section(
        QStringLiteral("edge panel, fixed text, system font"),
        *PlinthWriterOf<QBTExpandingTextClipExport>(*clip)->writeAndroidCanvasDrawCodeForContentsWithClipVarName(
            QStringLiteral("mCaption"), QString(), 0, &secondAndroid));
    EXPECT_EQ(secondAndroid.registeredFonts(), std::set<QString>{QStringLiteral("Roboto-Regular")});

    // An element never laid out has no line count.
    const auto fresh = stage.place<QBTExpandingTextClip>(QStringLiteral("Fresh"), QRectF(0, 0, 50, 20));
    // An element placed but never laid out, to cover the watch attributes without a line count.
    golden +=
        section(QStringLiteral("watch, never laid out"),
                PlinthWriterOf<QBTExpandingTextClipExport>(*fresh)->_writeWatchKitElementAttributesWithExporter(&ios));
    // The whole sequence of sections must match the golden text in order.
    EXPECT_EQ(PlinthCompareGolden(QStringLiteral("elements/expanding_text_snippets.txt"), golden.toUtf8()), QString());
}

// Fixed text exports as a UITextView with extra layout update code, with and without the bottom
// fade.
TEST_F(ExpandingTextExport, FixedTextIsATextViewThatMayFade)
{
    const auto fixed = label<QBTFixedTextClip>(QStringLiteral("Terms & conditions"));
    QString golden;
    // The same label is exported twice, so only the fade setting differs between the two halves of
    // the golden text.
    for (const bool fade : {true, false}) {
        fixed->setFadeOutBottom(fade);
        const auto description =
            PlinthWriterOf<QBTExpandingTextClipExport>(*fixed)->exportAsStandardIOS7ControlWithExporter(
                &ios, QStringLiteral("terms"), nullptr);
        ASSERT_TRUE(description);
        EXPECT_EQ(description->value(kQBTAppExportKey_ViewClassName).toString(), QStringLiteral("UITextView"));
        // Both fade settings must supply layout update code, since the section below reads it.
        ASSERT_TRUE(description->contains(QStringLiteral("additionalLayoutUpdateCode")));
        const QString title = fade ? QStringLiteral("with fade") : QStringLiteral("without fade");
        golden += section(QStringLiteral("iOS init, ") + title, initOf(description));
        golden += section(QStringLiteral("layout update, ") + title,
                          description->value(QStringLiteral("additionalLayoutUpdateCode")).toString());
        // The data-sheet code is written against the property path self.terms, not a local.
        golden += section(
            QStringLiteral("data sheet, ") + title,
            *PlinthWriterOf<QBTExpandingTextClipExport>(*fixed)->writeIOSTakeValuesFromDataSheetCodeWithExporter(
                &ios, QStringLiteral("self.terms"), QStringLiteral("value"), QStringLiteral("type"),
                QStringLiteral("terms")));
    }
    EXPECT_EQ(PlinthCompareGolden(QStringLiteral("elements/fixed_text_snippets.txt"), golden.toUtf8()), QString());
}

TEST_F(ExpandingTextExport, TizenLabelsCarryEscapedMarkupAndWarnWhenTooLong)
{
    // A label text made of markup characters.
    const auto clip = label(QStringLiteral("<b>&"));
    const QString code = initOf(PlinthWriterOf<QBTExpandingTextClipExport>(*clip)->exportForTizenEFLWithExporter(
        &android, QStringLiteral("c"), QStringLiteral("box"), nullptr));
    // Angle brackets and ampersand arrive as entities inside the C string literal.
    EXPECT_TRUE(code.contains(QStringLiteral("\"&lt;b&gt;&amp;\");"))) << code.toStdString();
    // A short text gives no warning on the fixture's Android exporter.
    EXPECT_TRUE(android.warnings().isEmpty());

    // A 1000-character text must produce exactly one warning, naming the clip 'Caption'.
    clip->textNode()->setText(QString(1000, QLatin1Char('x')));
    PlinthWriterOf<QBTExpandingTextClipExport>(*clip)->exportForTizenEFLWithExporter(&android, QStringLiteral("c"),
                                                                                     QStringLiteral("box"), nullptr);
    ASSERT_EQ(android.warnings().size(), 1);
    EXPECT_TRUE(android.warnings().first().contains(QStringLiteral("'Caption'")));
}

// Every fragment compiles where the writers put it.
TEST_F(ExpandingTextExport, GeneratedCodePassesTheCompilers)
{
    // Same labels as the earlier tests, built again in this test's fixture.
    const auto clip = label(QStringLiteral("Hello \"world\"\nand more"));
    const auto fixed = label<QBTFixedTextClip>(QStringLiteral("Terms & conditions"));
    // Fade on, so the fade-related layout update code is what gets compiled.
    fixed->setFadeOutBottom(true);

    // Private properties (%1, %2) sit in the interface; the init strings (%3, %4) follow each
    // view's alloc; the content update (%5, written against self.caption), the colour update (%6),
    // the data-sheet code (%7) and the fade layout update (%8) run inside an update method with
    // the parameter names the snippets use. The fade-mask class method, repositionElements and
    // dataSheetUpdatedElems are declared for the fragments to use.
    const QString objc =
        QStringLiteral(
            "#import <UIKit/UIKit.h>\n\n@interface CaptionController : NSObject\n"
            "@property (nonatomic) UILabel *caption;\n@property (nonatomic) UITextView *terms;\n"
            "@property (nonatomic) NSMutableArray *dataSheetUpdatedElems;\n%1%2"
            "@end\n\n@implementation CaptionController\n"
            "+ (void)applyFadeMaskToLabel:(UIView *)view {}\n- (void)repositionElements {}\n"
            "- (void)load\n{\n    UILabel *caption = [[UILabel alloc] init];\n%3"
            "    UITextView *terms = [[UITextView alloc] init];\n%4    self.caption = caption;\n"
            "    self.terms = terms;\n}\n"
            "- (void)updateWithSource:(id)source value:(id)value type:(NSString *)type color:(UIColor *)color\n{\n"
            "%5%6%7%8}\n@end\n")
            .arg(
                PlinthWriterOf<QBTExpandingTextClipExport>(*clip)
                    ->exportAsStandardIOS7ControlWithExporter(&ios, QStringLiteral("caption"), nullptr)
                    ->value(QStringLiteral("additionalPrivateViewControllerProps"))
                    .toString(),
                PlinthWriterOf<QBTExpandingTextClipExport>(*fixed)
                    ->exportAsStandardIOS7ControlWithExporter(&ios, QStringLiteral("terms"), nullptr)
                    ->value(QStringLiteral("additionalPrivateViewControllerProps"))
                    .toString(),
                VivuIndentedString(
                    initOf(PlinthWriterOf<QBTExpandingTextClipExport>(*clip)->exportAsStandardIOS7ControlWithExporter(
                        &ios, QStringLiteral("caption"), nullptr)),
                    4),
                VivuIndentedString(
                    initOf(PlinthWriterOf<QBTExpandingTextClipExport>(*fixed)->exportAsStandardIOS7ControlWithExporter(
                        &ios, QStringLiteral("terms"), nullptr)),
                    4),
                VivuIndentedString(
                    *PlinthWriterOf<QBTExpandingTextClipExport>(*clip)->writeIOSContentUpdateCodeWithExporter(
                        &ios, QStringLiteral("self.caption"), QStringLiteral("source")),
                    4),
                VivuIndentedString(
                    *PlinthWriterOf<QBTExpandingTextClipExport>(*clip)->writeIOSColorUpdateCodeWithExporter(
                        &ios, QStringLiteral("caption"), QStringLiteral("color")),
                    4),
                VivuIndentedString(*PlinthWriterOf<QBTExpandingTextClipExport>(*fixed)
                                        ->writeIOSTakeValuesFromDataSheetCodeWithExporter(
                                            &ios, QStringLiteral("self.terms"), QStringLiteral("value"),
                                            QStringLiteral("type"), QStringLiteral("terms")),
                                   4),
                VivuIndentedString(PlinthWriterOf<QBTExpandingTextClipExport>(*fixed)
                                       ->exportAsStandardIOS7ControlWithExporter(&ios, QStringLiteral("terms"), nullptr)
                                       ->value(QStringLiteral("additionalLayoutUpdateCode"))
                                       .toString(),
                                   4));
    EXPECT_TRUE(PlinthObjectiveCCompiles(objc));

    // Java: the widget's init code and the edge panel's drawing, with and without a data sheet.
    const auto textView = PlinthWriterOf<QBTExpandingTextClipExport>(*clip)->exportAsStandardAndroidWidgetWithExporter(
        &android, QStringLiteral("mCaption"), nullptr);
    // load holds the widget init; draw holds drawing with no data sheet, and drawRow holds drawing
    // from mNews with 3; each method declares the Paint local the drawing code uses.
    const QString java =
        QStringLiteral("package generated;\n\nimport android.content.Context;\nimport android.graphics.*;\n"
                       "import android.widget.TextView;\nimport java.util.HashMap;\n\n"
                       "public class CaptionFragment {\n    TextView mCaption;\n    Context context;\n\n"
                       "    void load() {\n%1    }\n\n    void draw(Canvas canvas) {\n        Paint paint;\n%2    }\n\n"
                       "    void drawRow(Canvas canvas) {\n        Paint paint;\n%3    }\n}\n")
            .arg(VivuIndentedString(initOf(textView), 8),
                 VivuIndentedString(*PlinthWriterOf<QBTExpandingTextClipExport>(*clip)
                                         ->writeAndroidCanvasDrawCodeForContentsWithClipVarName(
                                             QStringLiteral("mCaption"), QString(), 0, &android),
                                    8),
                 VivuIndentedString(*PlinthWriterOf<QBTExpandingTextClipExport>(*clip)
                                         ->writeAndroidCanvasDrawCodeForContentsWithClipVarName(
                                             QStringLiteral("mCaption"), QStringLiteral("mNews"), 3, &android),
                                    8));
    // A minimal AppData class with the mNews data sheet and a getTypeface that returns null, so
    // the drawing code's references to them compile.
    const QString appData =
        QStringLiteral("package generated;\n\nimport android.content.Context;\nimport android.graphics.Typeface;\n"
                       "import plinth.generated.DataSheet;\n\npublic class AppData {\n"
                       "    public static DataSheet mNews = new DataSheet(\"News\");\n"
                       "    public static Typeface getTypeface(String name, Context context) { return null; }\n}\n");
    QTemporaryDir folder;
    // Before compiling, a DataSheet import is inserted into the fragment after its HashMap import,
    // and the fragment is compiled together with AppData.
    EXPECT_TRUE(PlinthJavaCompiles(folder.path(), {{QStringLiteral("generated/CaptionFragment.java"),
                                                    QString(java).replace(QStringLiteral("import java.util.HashMap;\n"),
                                                                          QStringLiteral("import java.util.HashMap;\nimport plinth.generated.DataSheet;\n"))},
                                                   {QStringLiteral("generated/AppData.java"), appData}}));

    // The layout holding the text view packages with aapt.
    QTemporaryDir project;
    // The TextView's XML attributes go inside a TextView element in a FrameLayout layout resource.
    ASSERT_TRUE(writeText(project.filePath(QStringLiteral("res/layout/caption.xml")),
                          QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                         "<FrameLayout xmlns:android=\"http://schemas.android.com/apk/res/android\"\n"
                                         "    android:layout_width=\"match_parent\" android:layout_height=\"match_parent\">\n"
                                         "<TextView android:id=\"@+id/caption\"\n%1/>\n</FrameLayout>\n")
                              .arg(textView->value(kQBTAppExportKey_ViewLayoutXMLAttrs).toString())));
    // The colour resource and the manifest complete the small project that aapt packages.
    ASSERT_TRUE(writeText(project.filePath(QStringLiteral("res/values/colors.xml")),
                          QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<resources>\n"
                                         "    <color name=\"base_text\">#000000</color>\n</resources>\n")));
    ASSERT_TRUE(writeText(project.filePath(QStringLiteral("AndroidManifest.xml")),
                          QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                         "<manifest xmlns:android=\"http://schemas.android.com/apk/res/android\" "
                                         "package=\"com.example.caption\">\n  <application/>\n</manifest>\n")));
    EXPECT_TRUE(PlinthAaptPackages(project.filePath(QStringLiteral("AndroidManifest.xml")),
                                   {project.filePath(QStringLiteral("res"))}));

    // The watch attributes inside a label element.
    EXPECT_TRUE(PlinthXMLIsWellFormed(
        QStringLiteral("<label%1/>")
            .arg(PlinthWriterOf<QBTExpandingTextClipExport>(*clip)->_writeWatchKitElementAttributesWithExporter(&ios))
            .toUtf8()));

    // The Tizen label code in a screen function, against the EFL headers.
    const QString c =
        QStringLiteral("#include \"%1\"\n\nvoid create_screen(Evas_Object *box)\n{\n"
                       "    __text_buffer_1k text;\n    Evas_Object *label;\n    Evas_Object *caption;\n%2"
                       "    (void)caption;\n}\n")
            .arg(PlinthStubPath(QStringLiteral("tizen/PlinthTizenText.h")),
                 VivuIndentedString(
                     initOf(PlinthWriterOf<QBTExpandingTextClipExport>(*clip)->exportForTizenEFLWithExporter(
                         &android, QStringLiteral("caption"), QStringLiteral("box"), nullptr)),
                     4));
    // Compiled as C with gnu99 against the elementary package.
    EXPECT_TRUE(PlinthCCompiles(c, {QStringLiteral("elementary")}, {QStringLiteral("-std=gnu99")}));
}

} // namespace
