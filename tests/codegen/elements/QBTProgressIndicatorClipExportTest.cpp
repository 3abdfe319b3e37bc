/*
 * Checks what a progress indicator clip exports: the colour on the canvas, an iOS
 * UIActivityIndicatorView, an Android ProgressBar and a React web element with its app style
 * sheet. Each test builds an IndicatorStage, which sets the screen's highlight colour, places the
 * indicator, applies an optional setUp callback and lays it out. The stage then hands out writers
 * bound to whichever exporter is passed. Results are checked against inline expectations and
 * golden files, and also by outside tools: clang for Objective-C, aapt for the Android layout, and
 * JavaScript and CSS parsers for the web output. The web double records each appendToAppCSS call
 * and the sheets it keeps.
 */
#include "ElementExportTestDoubles.h"
#include "ElementStage.h"
#include "PlinthOracles.h"
#include "PlinthTestSupport.h"
#include "PlinthWebExporterDouble.h"
#include "QBTProgressIndicatorClip.h"
#include "QBTProgressIndicatorClipExport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace {

// The highlight colour every stage installs, so each case that falls back to the role expects pure
// green: "#00ff00" on the web and red 0.0, green 1.0, blue 0.0 on iOS.
const ZWColor kGreen = ZWColor::colorWithRGBA(0, 1, 0, 1);

// An indicator on a screen whose app colour of the highlight role is green, laid out at 17 × 17.
struct IndicatorStage {
    ElementStage stage{QSizeF(200, 200)};
    QBTProgressIndicatorClipPtr indicator;

    // The callback runs after the indicator is placed and before its frame is applied. An empty
    // std::function is skipped, which leaves the indicator on the role colour.
    explicit IndicatorStage(const std::function<void(QBTProgressIndicatorClip&)>& setUp = {},
                            const QString& name = QStringLiteral("progress"))
    {
        // Set on the graph root before the indicator exists, so the indicator sees it from its
        // first query.
        stage.graph->root->colors[QBTClipColorTypeHighlight] = kGreen;
        indicator = stage.place<QBTProgressIndicatorClip>(name, QRectF());
        if (setUp)
            setUp(*indicator);
        // The frame is 17 × 17 at (10, 10) on a 200 × 200 stage, the same for every case.
        indicator->applyLayoutFrame(QRectF(10, 10, 17, 17));
    }
    // Builds a new writer on each call, tied to the exporter given. This lets one stage go through
    // the recording exporter and then the web double.
    std::shared_ptr<QBTProgressIndicatorClipExport> writer(QBTAppExporter* exporter) const
    {
        return PlinthWriterOf<QBTProgressIndicatorClipExport>(*indicator, exporter);
    }
};

// Builds a data slot of the given kind holding the given text. In these tests kind 0 carries
// colour text and kind 1 is "another kind".
std::shared_ptr<FakeDataSlot> slotHolding(qint64 type, const QString& value)
{
    auto slot = std::make_shared<FakeDataSlot>();
    slot->type = type;
    slot->value = value;
    return slot;
}

// Returns a setUp callback that turns on data-slot colour and attaches a new slot. The lambda
// copies type and value, so it stays valid after the caller's strings are gone.
std::function<void(QBTProgressIndicatorClip&)> slotColor(qint64 type, const QString& value)
{
    return [=](QBTProgressIndicatorClip& indicator) {
        indicator.setUseDataSlotColor(true);
        indicator.setColorSourceDataSlot(slotHolding(type, value));
    };
}

// The expected iOS init text, with the view name at every %1 and the colour at %2. The style is
// not fixed at export time: the generated code compares the frame height with 22.0 when the app
// runs.
QString iosInit(const QString& var, const QString& color)
{
    return QStringLiteral("%1.activityIndicatorViewStyle = (%1.frame.size.height > 22.0) ? "
                          "UIActivityIndicatorViewStyleWhiteLarge : UIActivityIndicatorViewStyleWhite;\n%1.color = %2;\n")
        .arg(var, color);
}

// Creates the parent folders first, because QFile::open does not. Returns false if opening fails
// or write reports -1; an empty text writes 0 bytes and still counts as success.
bool writeText(const QString& path, const QString& text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) >= 0;
}

} // namespace

// The colour of the dots, of the iOS indicator and of the web circle for each colour source. A slot that
// holds no colour text gives the role's colour everywhere (an indicator without colour would be invisible);
// a slot of another kind gives black on the canvas and in the iOS app, blue on the web.
TEST(ProgressIndicatorClipExport, ColourResolution)
{
    // One colour source: its setUp, the expected canvas colour, the expected iOS UIColor literal
    // and the expected web stroke value.
    struct Case {
        const char* name;
        std::function<void(QBTProgressIndicatorClip&)> setUp;
        ZWColor canvas;
        QString ios, web;
    };
    // The UIColor literal that kGreen turns into on iOS.
    const QString green = QStringLiteral("[UIColor colorWithRed:0.0 green:1.0 blue:0.0 alpha:1.0]");
    // Worked numbers: "#ff000080" has alpha 0x80 = 128, giving 128 / 255 ≈ 0.501960784 on iOS and
    // 0.502 in the web rgba(). "#0000ffff" has full alpha, so the web writes plain "#0000ff". A
    // slot of kind 1 gives black on the canvas and iOS, but blue on the web.
    const Case cases[] = {
        {"the role's colour", {}, kGreen, green, QStringLiteral("#00ff00")},
        {"a custom colour",
         [](QBTProgressIndicatorClip& c) {
             c.setUseCustomColor(true);
             c.setCustomColor(ZWColor::colorWithRGBA_sRGB(1, 0, 0, 1));
         },
         ZWColor::colorWithRGBA_sRGB(1, 0, 0, 1), QStringLiteral("[UIColor colorWithRed:1.0 green:0.0 blue:0.0 alpha:1.0]"),
         QStringLiteral("#ff0000")},
        {"custom flag without a colour falls through to the slot",
         [](QBTProgressIndicatorClip& c) {
             c.setUseCustomColor(true);
             // slotColor returns a callback, and calling it here adds the slot settings on top of
             // the custom flag. No custom colour is ever set, so the slot's blue is what shows.
             slotColor(0, QStringLiteral("#0000ffff"))(c);
         },
         ZWColor::colorWithRGBA_sRGB(0, 0, 1, 1), QStringLiteral("[UIColor colorWithRed:0.0 green:0.0 blue:1.0 alpha:1.0]"),
         QStringLiteral("#0000ff")},
        {"a slot of another kind", slotColor(1, QStringLiteral("#ff0000ff")), ZWColor::black(),
         QStringLiteral("[UIColor colorWithRed:0.0 green:0.0 blue:0.0 alpha:1.0]"), QStringLiteral("#0000ff")},
        {"a colour text with alpha", slotColor(0, QStringLiteral("#ff000080")),
         ZWColor::colorWithRGBA_sRGB(1, 0, 0, 128.0 / 255),
         QStringLiteral("[UIColor colorWithRed:1.0 green:0.0 blue:0.0 alpha:0.501960784]"),
         QStringLiteral("rgba(255, 0, 0, 0.502)")},
        {"a text that is no colour", slotColor(0, QStringLiteral("red")), kGreen, green, QStringLiteral("#00ff00")},
        {"an empty slot", slotColor(0, QString(QLatin1String(""))), kGreen, green, QStringLiteral("#00ff00")},
    };
    // Each case gets its own stage and exporters, so one case's colour settings never carry over
    // into the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IndicatorStage stage(c.setUp);
        // Both sides are compared as sRGB components, the same space the custom colours are built
        // in.
        EXPECT_EQ(stage.indicator->firstDotColor().rgba_sRGB(), c.canvas.rgba_sRGB());
        RecordingElementExporter exporter;
        // The view is named "progress", matching the name iosInit is given for the expected text.
        const auto ios = stage.writer(&exporter)->exportAsStandardIOS7ControlWithExporter(&exporter,
                                                                                          QStringLiteral("progress"), nullptr);
        ASSERT_TRUE(ios);
        EXPECT_EQ(ios->value(kQBTAppExportKey_ViewClassName).toString(), QStringLiteral("UIActivityIndicatorView"));
        EXPECT_EQ(ios->value(kQBTAppExportKey_ViewInitString).toString(), iosInit(QStringLiteral("progress"), c.ios));
        PlinthWebExporterDouble web;
        const auto jsx = stage.writer(&web)->exportAsReactWebJSXWithExporter(&web, QStringLiteral("progress"), nullptr);
        ASSERT_TRUE(jsx);
        // Only checks that the stroke style appears somewhere in the contents; the rest of the
        // markup is pinned in WebDescription.
        EXPECT_TRUE(jsx->value(QStringLiteral("jsxRootContents"))
                        .toString()
                        .contains(QStringLiteral("style={{stroke: '%1'}}").arg(c.web)));
    }
}

// The iOS indicator (a custom colour, and a slot whose text is no colour) with its colour-update line,
// in a view controller that clang compiles against the UIKit stubs.
TEST(ProgressIndicatorClipExport, IOSCodeCompiles)
{
    // Colour components 0.2, 0.4 and 0.6 give non-integer UIColor values in the golden text.
    IndicatorStage custom([](QBTProgressIndicatorClip& c) {
        c.setUseCustomColor(true);
        c.setCustomColor(ZWColor::colorWithRGBA_sRGB(0.2, 0.4, 0.6, 1));
    });
    // "blue" is not in the slot's colour-text format, so, like "red" above, it takes the
    // colour-update path with an unparsable slot.
    IndicatorStage unparsable(slotColor(0, QStringLiteral("blue")));
    RecordingElementExporter exporter;
    QString code;
    // Pointers to the two stages avoid copying them into the initialiser list. The names become
    // both the golden markers and the Objective-C variables.
    for (const auto& [var, stage] : {std::pair{QStringLiteral("spinner"), &custom},
                                     std::pair{QStringLiteral("busy"), &unparsable}}) {
        const auto writer = stage->writer(&exporter);
        EXPECT_TRUE(writer->isExportableAsStandardIOS7Control());
        const auto description = writer->exportAsStandardIOS7ControlWithExporter(&exporter, var, nullptr);
        ASSERT_TRUE(description);
        // The "// name" marker separates the two snippets in the golden file. Below, it is
        // replaced by a local variable declaration.
        code += QStringLiteral("// %1\n").arg(var) + description->value(kQBTAppExportKey_ViewInitString).toString();
        // The new colour is named "newColor", which must match the method parameter in the source
        // wrapped around this code.
        code += *writer->writeIOSColorUpdateCodeWithExporter(&exporter, var, QStringLiteral("newColor"));
    }
    // PlinthCompareGolden returns an empty string when the text matches the stored golden file.
    EXPECT_EQ(PlinthCompareGolden(QStringLiteral("elements/progress_indicator_ios.txt"), code.toUtf8()), QString());
    EXPECT_TRUE(code.contains(QStringLiteral("self.busy.color = newColor;\n")));

    QString body = code;
    // Each marker becomes a local variable read from the property, so the init text, which uses
    // the bare name, can compile.
    body.replace(QStringLiteral("// spinner\n"), QStringLiteral("UIActivityIndicatorView *spinner = self.spinner;\n"));
    body.replace(QStringLiteral("// busy\n"), QStringLiteral("UIActivityIndicatorView *busy = self.busy;\n"));
    // The property names and the newColor parameter must match the names used in the generated
    // text, or clang reports undeclared identifiers.
    const QString source = QStringLiteral("#import <UIKit/UIKit.h>\n\n@interface HomeViewController : NSObject\n"
                                          "@property (nonatomic, strong) UIActivityIndicatorView *spinner;\n"
                                          "@property (nonatomic, strong) UIActivityIndicatorView *busy;\n@end\n\n"
                                          "@implementation HomeViewController\n"
                                          "- (void)loadIndicatorsWithColor:(UIColor *)newColor {\n%1}\n@end\n")
                               .arg(body);
    EXPECT_TRUE(PlinthObjectiveCCompiles(source));
}

// Android: an indeterminate ProgressBar made invisible; its attributes inside a layout package with aapt.
TEST(ProgressIndicatorClipExport, AndroidProgressBar)
{
    // A stage with no setUp, so the indicator keeps the role colour.
    IndicatorStage stage;
    RecordingElementExporter exporter;
    const auto writer = stage.writer(&exporter);
    EXPECT_TRUE(writer->isExportableAsStandardAndroidWidget());
    const auto description = writer->exportAsStandardAndroidWidgetWithExporter(&exporter, QStringLiteral("mProgress"), nullptr);
    ASSERT_TRUE(description);
    EXPECT_EQ(description->value(kQBTAppExportKey_ViewClassName).toString(), QStringLiteral("ProgressBar"));
    // The whole Android init is one statement that hides the view.
    EXPECT_EQ(description->value(kQBTAppExportKey_ViewInitString).toString(),
              QStringLiteral("mProgress.setVisibility(View.INVISIBLE);\n"));
    QString attributes = description->value(kQBTAppExportKey_ViewLayoutXMLAttrs).toString();
    EXPECT_TRUE(attributes.contains(QStringLiteral("android:indeterminate=\"true\"")));
    // Re-indents multi-line attributes so that each line lines up under the ProgressBar tag in the
    // layout below.
    attributes.replace(QLatin1Char('\n'), QStringLiteral("\n        "));

    QTemporaryDir project;
    // A minimal project, one layout plus a manifest, is enough for aapt to check the attributes
    // against the Android resource schema.
    ASSERT_TRUE(writeText(project.filePath(QStringLiteral("res/layout/home.xml")),
                          QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                         "<RelativeLayout xmlns:android=\"http://schemas.android.com/apk/res/android\"\n"
                                         "    android:layout_width=\"match_parent\" android:layout_height=\"match_parent\">\n"
                                         "    <ProgressBar android:id=\"@+id/progress\"\n        %1/>\n</RelativeLayout>\n")
                              .arg(attributes)));
    ASSERT_TRUE(writeText(project.filePath(QStringLiteral("AndroidManifest.xml")),
                          QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                         "<manifest xmlns:android=\"http://schemas.android.com/apk/res/android\" "
                                         "package=\"com.example.progress\">\n  <application/>\n</manifest>\n")));
    // Packages the manifest together with the res folder; this fails if any attribute is unknown
    // or malformed.
    EXPECT_TRUE(PlinthAaptPackages(project.filePath(QStringLiteral("AndroidManifest.xml")),
                                   {project.filePath(QStringLiteral("res"))}));
}

// Web: the description is pinned; its declarations and element text parse as JavaScript with JSX, and the
// style sheet it hands over parses as CSS. Two indicators (on two screens) hand the sheet over under one
// coalescing id, so the app gets it once; an exporter without the web services gets no description.
TEST(ProgressIndicatorClipExport, WebDescription)
{
    // The name has a space in it; the class variable used at the props check below is spelled
    // cssClass_busySpinner.
    IndicatorStage first([](QBTProgressIndicatorClip& c) { c.setBlocksUserInput(true); }, QStringLiteral("busy spinner"));
    IndicatorStage second({}, QStringLiteral("other"));
    PlinthWebExporterDouble web;
    const auto description = first.writer(&web)->exportAsReactWebJSXWithExporter(&web, QStringLiteral("busy"), nullptr);
    ASSERT_TRUE(description);
    // The second indicator sits on its own stage. Its export still asks for the sheet, but the
    // double keeps only one copy, as the size check shows.
    ASSERT_TRUE(second.writer(&web)->exportAsReactWebJSXWithExporter(&web, QStringLiteral("other"), nullptr));
    EXPECT_EQ(web.calls, QStringList({QStringLiteral("appendToAppCSS(QBTProgressIndicatorClip)"),
                                      QStringLiteral("appendToAppCSS(QBTProgressIndicatorClip)")}));
    ASSERT_EQ(web.appCSS.size(), 1);

    QString text;
    // The four keys are joined in a fixed order for the golden file. The size check confirms the
    // description holds no other keys.
    for (const QString& key : {QStringLiteral("jsxRootElement"), QStringLiteral("jsxRootElementAttributes"),
                               QStringLiteral("jsxLocalVarDecls"), QStringLiteral("jsxRootContents")})
        text += QStringLiteral("// %1\n%2\n").arg(key, description->value(key).toString());
    EXPECT_EQ(description->size(), 4);
    text += QStringLiteral("// app CSS\n") + web.appCSS.first();
    EXPECT_EQ(PlinthCompareGolden(QStringLiteral("elements/progress_indicator_web.txt"), text.toUtf8()), QString());

    const QString decls = description->value(QStringLiteral("jsxLocalVarDecls")).toString();
    // Appends a line that uses the class variable to the declarations, then parses the result as
    // statements.
    EXPECT_TRUE(PlinthJavaScriptParses(decls + QStringLiteral("const props = {className: cssClass_busySpinner};\n"),
                                       PlinthJavaScriptHarness::Statements));
    // The contents may hold several sibling elements. Wrapping them in a div gives the expression
    // parser a single root.
    EXPECT_TRUE(PlinthJavaScriptParses(QStringLiteral("<div>\n%1</div>").arg(description->value(QStringLiteral("jsxRootContents")).toString()),
                                       PlinthJavaScriptHarness::Expression));
    EXPECT_TRUE(PlinthCSSParses(web.appCSS.first()));

    RecordingElementExporter plain;
    // An exporter without the web services produces no description at all.
    EXPECT_FALSE(first.writer(&plain)->exportAsReactWebJSXWithExporter(&plain, QStringLiteral("busy"), nullptr));
}
