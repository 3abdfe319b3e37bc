/*
 * Exports five differently styled expanding boxes and a bare slider as iOS views, checks their
 * view class names, compares the boxes' init code with a golden text and compiles all of it in a
 * view controller. Each case is a named setup lambda applied to a new box before its writer is
 * fetched, and the box code and property declarations build up across cases for one final source.
 */
#include "ClipElementTestDoubles.h"
#include "ElementExportTestDoubles.h"
#include "PlinthOracles.h"
#include "PlinthTestSupport.h"
#include "QBTExpandingBoxClip.h"
#include "QBTExpandingBoxClipExport.h"
#include "QBTSliderClip.h"
#include "QBTSliderClipExport.h"

#include <gtest/gtest.h>

#include <functional>

// The box's UIView: the default box (white, a black border at alpha 0.5 of width 0.75), a box made by
// grouping (transparent, no border), a stroked box without fill (the border stays, as on the canvas) and a
// filled one without stroke (none), and paddings as an offset of the bounds; with the bare slider, in a
// view controller that clang compiles against the UIKit stubs.
TEST(ExpandingBoxClipExport, IOSViews)
{
    registerClipTestTypes();
    // The var text serves as both the element's name and the generated variable name.
    struct Case {
        const char* var;
        std::function<void(QBTExpandingBoxClip&)> setUp;
    };
    const Case cases[] = {
        {"plainBox", [](QBTExpandingBoxClip& box) {
             box.setLeftPaddingInPoints(0);
             box.setTopPaddingInPoints(0);
         }},
        {"groupBox", [](QBTExpandingBoxClip& box) {
             // Member-function pointers let one loop zero all four paddings.
             for (auto set : {&QBTExpandingBoxClip::setLeftPaddingInPoints, &QBTExpandingBoxClip::setRightPaddingInPoints,
                              &QBTExpandingBoxClip::setTopPaddingInPoints, &QBTExpandingBoxClip::setBottomPaddingInPoints})
                 (box.*set)(0);
             box.boxContentStylingShape()->setFillStyle(0);
             box.boxContentStylingShape()->setStrokeStyle(0);
             box.boxContentStylingShape()->setFillColor(ZWColor::colorWithWhite(1, 0));
         }},
        {"outlineBox", [](QBTExpandingBoxClip& box) {
             box.setLeftPaddingInPoints(0);
             box.setTopPaddingInPoints(0);
             box.boxContentStylingShape()->setFillStyle(0);
             box.boxContentStylingShape()->setStrokeColor(ZWColor::colorWithRGBA_sRGB(1, 0, 0, 1));
             box.boxContentStylingShape()->setStrokeWidth(3);
         }},
        {"filledBox", [](QBTExpandingBoxClip& box) {
             box.setLeftPaddingInPoints(0);
             box.setTopPaddingInPoints(0);
             box.boxContentStylingShape()->setStrokeStyle(0);
         }},
        {"paddedBox", [](QBTExpandingBoxClip& box) {
             box.setLeftPaddingInPoints(4);
             box.setTopPaddingInPoints(3);
         }},
    };
    RecordingElementExporter exporter;
    QString code, properties;
    for (const Case& c : cases) {
        // A new box per case, so one case's settings never reach the next.
        auto box = VivuLayer::create<QBTExpandingBoxClip>(QString::fromLatin1(c.var));
        c.setUp(*box);
        const auto writer = PlinthWriterOf<QBTExpandingBoxClipExport>(*box, &exporter);
        ASSERT_TRUE(writer);
        // Boxes export as standard iOS views but never as standard Android widgets.
        EXPECT_TRUE(writer->isExportableAsStandardIOS7Control());
        EXPECT_FALSE(writer->isExportableAsStandardAndroidWidget());
        const auto description = writer->exportAsStandardIOS7ControlWithExporter(&exporter, QString::fromLatin1(c.var), nullptr);
        ASSERT_TRUE(description);
        EXPECT_EQ(description->value(kQBTAppExportKey_ViewClassName).toString(), QStringLiteral("UIView"));
        // Each init string follows a local bound to the property of the same name, so the
        // generated lines have that variable in scope.
        code += QStringLiteral("UIView *%1 = self.%1;\n").arg(QLatin1String(c.var)) +
                description->value(kQBTAppExportKey_ViewInitString).toString();
        properties += QStringLiteral("@property (nonatomic, strong) UIView *%1;\n").arg(QLatin1String(c.var));
    }
    auto slider = VivuLayer::create<QBTSliderClip>(QStringLiteral("slider"));
    const auto sliderWriter = PlinthWriterOf<QBTSliderClipExport>(*slider, &exporter);
    ASSERT_TRUE(sliderWriter);
    EXPECT_FALSE(sliderWriter->isExportableAsStandardAndroidWidget());
    const auto sliderView = sliderWriter->exportAsStandardIOS7ControlWithExporter(&exporter, QStringLiteral("slider"), nullptr);
    ASSERT_TRUE(sliderView);
    EXPECT_EQ(sliderView->value(kQBTAppExportKey_ViewClassName).toString(), QStringLiteral("UISlider"));
    // The slider writes no init lines of its own.
    EXPECT_EQ(sliderView->value(kQBTAppExportKey_ViewInitString).toString(), QString(QLatin1String("")));
    // Not null means the init key is present with an empty value; a missing key would convert to a
    // null string.
    EXPECT_FALSE(sliderView->value(kQBTAppExportKey_ViewInitString).toString().isNull());

    EXPECT_EQ(PlinthCompareGolden(QStringLiteral("elements/box_ios.txt"), code.toUtf8()), QString());
    // Properties go in the interface and box code in loadBoxes; the slider is created by hand,
    // since its init string is empty.
    const QString source = QStringLiteral("#import <UIKit/UIKit.h>\n\n@interface HomeViewController : NSObject\n%1"
                                          "@property (nonatomic, strong) UISlider *slider;\n@end\n\n"
                                          "@implementation HomeViewController\n- (void)loadBoxes {\n%2"
                                          "    self.slider = [[UISlider alloc] initWithFrame:CGRectMake(0, 0, 100, 20)];\n}\n@end\n")
                               .arg(properties, code);
    EXPECT_TRUE(PlinthObjectiveCCompiles(source));
}
