#include "ClipElementTestDoubles.h"
#include "ElementExportTestDoubles.h"
#include "PlinthOracles.h"
#include "PlinthTestSupport.h"
#include "QBTAppExporter_AndroidZavira.h"
#include "QBTAppExporter_iOS7.h"
#include "QBTAppPatch.h"
#include "QBTButtonClip.h"
#include "QBTButtonClipExport.h"
#include "QBTCodeGenHelpers.h"
#include "QBTDataSlotNode.h"
#include "QBTIconTemplateProviding.h"
#include "QBTInteractEventDescriptor.h"
#include "QBTLayoutRule.h"
#include "QBTPluginRegistry.h"
#include "QBTScreenElements.h"
#include "QBTScreenTypes.h"
#include "QBTSequenceFragment.h"
#include "QBTShadow.h"
#include "QBTSubimageLayer.h"
#include "QBTTextStyleDescriptor.h"
#include "VivuTextNode.h"
#include "ZWLog.h"
#include "ZWStringFormat.h"
#include "ZWStyledRect.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The icon template of a new button: one filled rectangle.
class ExportIconTemplate : public ZWObject, public QBTIconTemplateProviding {
    ZW_OBJECT(ExportIconTemplate, ZWObject)
public:
    QString pluginName() const override { return QBTButtonClip::kDefaultIconTemplateName; }
    QList<ZWStyledShapePtr> shapesForBasePlatform() const override
    {
        auto shape = std::make_shared<ZWStyledRect>();
        shape->setKMRect(KMRectMake(0, 0, 20, 10));
        shape->setFillStyle(ZWStyledShape::FillColor);
        shape->setFillColor(ZWColor::black());
        return {shape};
    }
};
ZW_DEFINE_CLASS(ExportIconTemplate, ZWObject)

class ExportPluginRegistry : public QBTPluginRegistry {
public:
    std::shared_ptr<ExportIconTemplate> arrow = std::make_shared<ExportIconTemplate>();
    ZWObjectPtr pluginWithPackageIdentifier(const QString&) const override { return nullptr; }
    ZWObjectPtr iconTemplatePluginNamed(const QString& name) const override
    {
        return name == arrow->pluginName() ? arrow : nullptr;
    }
};

// The iOS exporter, keeping the image assets it is handed.
class IOSButtonExporter : public QBTAppExporter_iOS7 {
public:
    QList<std::pair<QString, QBTImageAssetDescription>> assets;
    using QBTAppExporter_iOS7::writeImageAsset;
    void writeImageAsset(const QBTImageAssetDescription& description, const QString& name, const ZWObject*) override
    {
        assets.append({name, description});
    }
};

// The Android exporter with a fixed font lookup, keeping the image assets and writing sources into a
// folder of its own.
class AndroidButtonExporter : public QBTAppExporter_AndroidZavira {
public:
    QTemporaryDir sources;
    QList<std::pair<QString, QBTImageAssetDescription>> assets;
    AndroidButtonExporter()
    {
        Environment environment;
        environment.fontLookup = [](const QString&) { return FontDescription(); };
        setEnvironment(environment);
        setSourcesPath(sources.path());
    }
    void writeImageAsset(const QBTImageAssetDescription& description, const QString& name, const ZWObject*) override
    {
        assets.append({name, description});
    }
    QString source(const QString& name) const
    {
        QFile file(sources.path() + QLatin1Char('/') + name);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
};

// One pixel per point: lengths in points are canvas pixels.
constexpr QBTMobileScreenFormat kOnePixelPerPoint = 999;

// A screen "Home" of a project graph whose highlight colour is blue and whose action text style uses
// the system font; buttons are placed on it and laid out at one pixel per point.
class ButtonExport : public ::testing::Test {
protected:
    const bool m_registered = (registerClipTestTypes(), true);
    ExportPluginRegistry m_registry;
    std::shared_ptr<FakeAppPatch> m_graph = FakeAppPatch::make(false);
    std::shared_ptr<FakeScreen> m_screen = std::make_shared<FakeScreen>();
    std::shared_ptr<FakeContainer> m_container = std::make_shared<FakeContainer>();
    std::shared_ptr<QBTAppPatch> m_project = std::make_shared<QBTAppPatch>();
    std::shared_ptr<QBTDataSlotNode> m_colorSlot = std::make_shared<QBTDataSlotNode>(QStringLiteral("tint"));
    std::shared_ptr<QBTDataSlotNode> m_imageSlot = std::make_shared<QBTDataSlotNode>(QStringLiteral("photo"));

    void SetUp() override
    {
        QBTPluginRegistry::setShared(&m_registry);
        m_graph->root->colors[0] = ZWColor::colorWithRGBA(0.2, 0.2, 0.2, 1);
        m_graph->root->colors[1] = ZWColor::colorWithRGBA(0, 0, 1, 1);
        m_graph->root->action = std::make_shared<QBTTextStyleDescriptor>();
        m_screen->name = QStringLiteral("Home");
        m_screen->graph = m_graph.get();
        m_screen->patch->setCanvasSize(QSizeF(400, 300));
        m_container->screen = m_screen;
        m_colorSlot->setObjectValue(QStringLiteral("#ff000080"));
        m_imageSlot->setSlotType(QBTDataSlotValue::kQBTDataSlotTypeImage);
        m_project->addNode(m_colorSlot);
        m_project->addNode(m_imageSlot);
    }
    void TearDown() override { QBTPluginRegistry::setShared(nullptr); }

    QBTButtonClipPtr button(quint64 style, const std::function<void(QBTButtonClip&)>& configure = nullptr,
                            const QRectF& frame = QRectF(10, 20, 120, 40))
    {
        auto b = VivuLayer::create<QBTButtonClip>(QStringLiteral("Login button"));
        m_container->addElement(b);
        b->setTag(4242);
        b->setButtonStyle(style);
        b->setCachedText(QStringLiteral("Say \"hi\"\n& go"));
        if (const auto node = b->textNode())
            node->setText(b->cachedText());
        if (configure)
            configure(*b);
        b->setContentSizeInPoints(frame.size());
        b->applySuggestedLayoutSize(frame.size(), kOnePixelPerPoint);
        b->applyLayoutFrame(frame);
        return b;
    }
};

// What the iOS writer places of one button.
struct IOSCode {
    QString init, props, insets;
};

IOSCode iosCode(QBTButtonClip& b, QBTAppExporter& exporter, const QString& var = QStringLiteral("elemLogin"))
{
    const auto d =
        PlinthWriterOf<QBTButtonClipExport>(b, &exporter)->exportAsStandardIOS7ControlWithExporter(&exporter, var, nullptr);
    EXPECT_TRUE(d);
    EXPECT_EQ(d->value(kQBTAppExportKey_ViewClassName).toString(), QStringLiteral("UIButton"));
    EXPECT_EQ(d->value(QStringLiteral("customViewInitializer")).toString(),
              QStringLiteral("[UIButton buttonWithType:UIButtonTypeSystem]"));
    return {d->value(kQBTAppExportKey_ViewInitString).toString(),
            d->value(QStringLiteral("additionalPrivateViewControllerProps")).toString(),
            d->value(QStringLiteral("additionalLayoutUpdateCode")).toString()};
}

// A view controller holding the button's set-up, layout and further methods, for clang.
QString iosViewController(const QString& var, const IOSCode& code, const QString& methods = QString(),
                          const QString& wiring = QString())
{
    return QStringLiteral("#import <UIKit/UIKit.h>\n\n@interface HomeViewController : UIViewController\n"
                          "@property (nonatomic) UIButton *%1;\n@property (nonatomic) NSMutableArray *dataSheetUpdatedElems;\n"
                          "%2@end\n\n@implementation HomeViewController\n"
                          "- (void)loadView\n{\n    UIButton *%1 = [UIButton buttonWithType:UIButtonTypeSystem];\n"
                          "    self.%1 = %1;\n%3%4}\n\n- (void)repositionElements\n{\n%5}\n\n%6@end\n")
        .arg(var, code.props, VivuIndentedString(code.init, 4), VivuIndentedString(wiring, 4),
             VivuIndentedString(code.insets, 4), methods);
}

} // namespace

TEST_F(ButtonExport, SystemFontFollowsTheButtonOrItsTextStyle)
{
    auto b = button(QBTButtonStyleText);
    EXPECT_TRUE(b->renderUsingSystemFont());
    m_graph->root->action->setUseSystemFont(false);
    EXPECT_FALSE(b->renderUsingSystemFont());
    b->setUseCustomTextStyle(true);
    b->setUseSystemFont(true);
    EXPECT_TRUE(b->renderUsingSystemFont());
    b->setUseSystemFont(false);
    EXPECT_FALSE(b->renderUsingSystemFont());
}

// Every style and colour case of the iOS set-up and insets, pinned by one golden file and judged by clang
// in a view controller.
TEST_F(ButtonExport, IOSSetUpAndInsets)
{
    struct Case {
        const char* name;
        quint64 style;
        std::function<void(QBTButtonClip&)> configure;
    };
    const Case cases[] = {
        {"text with the app's tint, border following it", QBTButtonStyleText,
         [](QBTButtonClip& b) {
             b.setBorderColorStyle(QBTButtonBorderColorContent);
             b.setBorderWidthInPoints(1);
         }},
        {"text in the base colour with a shadow, centred", QBTButtonStyleText,
         [](QBTButtonClip& b) {
             b.setClipColorType(QBTClipColorTypeBaseText);
             b.setUseCustomTextStyle(true);
             b.setTextShadowType(QBTClipShadowType1);
             b.textNode()->setTextAlignment(2);
             b.setBorderColorStyle(QBTButtonBorderColorContent);
             b.setBorderWidthInPoints(1);
         }},
        {"icon left of the title", QBTButtonStyleTitleAndIcon,
         [](QBTButtonClip& b) {
             b.setIconPosition(QBTButtonIconPositionLeft);
             b.setPaddingInPoints(6);
         }},
        {"icon right of the title", QBTButtonStyleTitleAndIcon,
         [](QBTButtonClip& b) { b.setIconPosition(QBTButtonIconPositionRight); }},
        {"icon above the title", QBTButtonStyleTitleAndIcon,
         [](QBTButtonClip& b) {
             b.setIconPosition(QBTButtonIconPositionAbove);
             b.setPaddingInPoints(6);
         }},
        {"icon above the title, padding 2 points", QBTButtonStyleTitleAndIcon,
         [](QBTButtonClip& b) {
             b.setIconPosition(QBTButtonIconPositionAbove);
             b.setPaddingInPoints(4);
         }},
        {"icon alone with a custom border and background", QBTButtonStyleIcon,
         [](QBTButtonClip& b) {
             b.setBorderColorStyle(QBTButtonBorderColorCustom);
             b.setCustomBorderColor(ZWColor::colorWithRGBA(1, 0.5, 0, 1));
             b.setBackgroundColorStyle(QBTButtonBackgroundColorTheme);
             b.setCornerRadiusInPoints(4);
         }},
        {"hot spot", QBTButtonStyleHotSpot,
         [](QBTButtonClip& b) {
             b.setButtonStyle(QBTButtonStyleText); // a hot spot takes no new border or background
             b.setBorderColorStyle(QBTButtonBorderColorCustom);
             b.setCustomBorderColor(ZWColor::colorWithRGBA(0, 1, 0, 1));
             b.setBackgroundColorStyle(QBTButtonBackgroundColorCustom);
             b.setCustomBackgroundColor(ZWColor::colorWithRGBA(1, 1, 1, 0.5));
             b.setButtonStyle(QBTButtonStyleHotSpot);
         }},
        {"custom picture", QBTButtonStyleCustomImage, nullptr},
        {"framework preset", QBTButtonStyleUIFilled, nullptr},
        {"border and background from data slots", QBTButtonStyleText,
         [this](QBTButtonClip& b) {
             b.setBorderColorStyle(QBTButtonBorderColorDataSlot);
             b.setBorderColorDataSlot(m_imageSlot);
             b.setBackgroundColorStyle(QBTButtonBackgroundColorDataSlot);
             b.setBackgroundColorDataSlot(m_colorSlot);
         }},
        {"border of 0.001 points", QBTButtonStyleText,
         [](QBTButtonClip& b) {
             b.setBorderColorStyle(QBTButtonBorderColorContent);
             b.setBorderWidthInPoints(0.001);
         }},
    };
    QString golden;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IOSButtonExporter exporter;
        exporter.setFragmentPatchPixelsToDeviceUnitsScale(1.0);
        auto b = button(c.style, c.configure);
        const IOSCode code = iosCode(*b, exporter);
        golden += QStringLiteral("=== %1\n--- init\n%2--- properties\n%3--- insets\n%4")
                      .arg(QString::fromUtf8(c.name), code.init, code.props, code.insets);
        EXPECT_TRUE(PlinthObjectiveCCompiles(iosViewController(QStringLiteral("elemLogin"), code)));
    }
    EXPECT_EQ(PlinthCompareGolden(QStringLiteral("elements/button_ios.txt"), golden.toUtf8()), QString());
}

// The rules the golden file above holds, asserted where a reader would look for them.
TEST_F(ButtonExport, IOSColourBorderAndInsetRules)
{
    IOSButtonExporter exporter;
    exporter.setFragmentPatchPixelsToDeviceUnitsScale(1.0);

    // the app's tint: neither a tint line nor a foreground colour; the border takes the appearance proxy's
    auto themed = button(QBTButtonStyleText, [](QBTButtonClip& b) {
        b.setBorderColorStyle(QBTButtonBorderColorContent);
        b.setBorderWidthInPoints(1);
    });
    const IOSCode themedCode = iosCode(*themed, exporter);
    EXPECT_FALSE(themedCode.init.contains(QStringLiteral(".tintColor = ")));
    EXPECT_FALSE(themedCode.init.contains(QStringLiteral("NSForegroundColorAttributeName")));
    EXPECT_TRUE(themedCode.init.contains(QStringLiteral(
        "elemLogin.layer.borderColor = [UIView appearanceWhenContainedIn:[self class], nil].tintColor.CGColor;\n")));

    // icon left in style 2: title inset 2p plus the 3-point margin rounded to half a unit, image inset p
    auto left = button(QBTButtonStyleTitleAndIcon, [](QBTButtonClip& b) {
        b.setIconPosition(QBTButtonIconPositionLeft);
        b.setPaddingInPoints(6); // half of it, 3 canvas pixels, is 1.5 points at the scale 0.5
    });
    exporter.setFragmentPatchPixelsToDeviceUnitsScale(0.5); // the margin: 1.5 points
    const IOSCode leftCode = iosCode(*left, exporter);
    EXPECT_TRUE(leftCode.insets.section(QStringLiteral("titleEdgeInsets"), 0, 0).contains(QStringLiteral("    insets.left += 4.5;\n")))
        << leftCode.insets.toStdString();
    EXPECT_TRUE(leftCode.insets.section(QStringLiteral("titleEdgeInsets"), 1).contains(QStringLiteral("    insets.left += 1.5;\n")))
        << leftCode.insets.toStdString();

    // icon on top: centred, runtime sizes, "titleSize.height" exactly when p − 2 is 0
    exporter.setFragmentPatchPixelsToDeviceUnitsScale(1.0);
    for (const auto& [padding, bottom] : {std::pair{6.0, QStringLiteral("titleSize.height - 1.0")},
                                          std::pair{4.0, QStringLiteral("titleSize.height")}}) {
        auto above = button(QBTButtonStyleTitleAndIcon, [padding](QBTButtonClip& b) {
            b.setIconPosition(QBTButtonIconPositionAbove);
            b.setPaddingInPoints(padding);
        });
        const IOSCode code = iosCode(*above, exporter);
        EXPECT_TRUE(code.init.contains(QStringLiteral("contentHorizontalAlignment = UIControlContentHorizontalAlignmentCenter")));
        EXPECT_TRUE(code.insets.contains(QStringLiteral("    insets.bottom = %1;\n").arg(bottom))) << code.insets.toStdString();
        EXPECT_TRUE(code.insets.contains(QStringLiteral("    insets.right = -titleSize.width;\n")));
        const QString titlePart = code.insets.section(QStringLiteral("titleEdgeInsets"), 0, 0);
        EXPECT_TRUE(titlePart.contains(QStringLiteral("    insets.left = -self.elemLogin.imageView.image.size.width;\n")));
        EXPECT_FALSE(titlePart.contains(QStringLiteral("insets.left += ")));
    }

    // hot spot: no font, title or image lines; border, corners, background and insets stay
    auto hotSpot = button(QBTButtonStyleText, [](QBTButtonClip& b) {
        b.setBorderColorStyle(QBTButtonBorderColorCustom);
        b.setBackgroundColorStyle(QBTButtonBackgroundColorTheme);
        b.setButtonStyle(QBTButtonStyleHotSpot);
    });
    const IOSCode hotCode = iosCode(*hotSpot, exporter);
    for (const char* absent : {"titleLabel.font", "setAttributedTitle", "setImage", "contentHorizontalAlignment"})
        EXPECT_FALSE(hotCode.init.contains(QLatin1String(absent))) << absent;
    for (const char* present : {"layer.borderWidth", "layer.cornerRadius", "layer.backgroundColor = [UIColor colorWithRed:0.0 green:0.0 blue:1.0 alpha:1.0]"})
        EXPECT_TRUE(hotCode.init.contains(QLatin1String(present))) << present;
    EXPECT_TRUE(hotCode.insets.contains(QStringLiteral("titleEdgeInsets")));
    EXPECT_EQ(hotCode.props, QString());

    // styles 3 and 4096: font and alignment, no title and no image
    for (const quint64 style : {quint64(QBTButtonStyleCustomImage), quint64(QBTButtonStyleUIFilled)}) {
        const IOSCode code = iosCode(*button(style), exporter);
        EXPECT_TRUE(code.init.contains(QStringLiteral("elemLogin.titleLabel.font = [UIFont systemFontOfSize:")));
        EXPECT_FALSE(code.init.contains(QStringLiteral("setAttributedTitle")));
        EXPECT_FALSE(code.init.contains(QStringLiteral("setImage")));
    }

    // a border of 0.001 points is none, and without a background there are no corners either
    const IOSCode thin = iosCode(*button(QBTButtonStyleText, [](QBTButtonClip& b) {
        b.setBorderColorStyle(QBTButtonBorderColorContent);
        b.setBorderWidthInPoints(0.001);
    }), exporter);
    EXPECT_FALSE(thin.init.contains(QStringLiteral("layer.")));

    // a border bound to an image slot is transparent
    const IOSCode slotted = iosCode(*button(QBTButtonStyleText, [this](QBTButtonClip& b) {
        b.setBorderColorStyle(QBTButtonBorderColorDataSlot);
        b.setBorderColorDataSlot(m_imageSlot);
    }), exporter);
    EXPECT_TRUE(slotted.init.contains(
        QStringLiteral("elemLogin.layer.borderColor = [UIColor colorWithRed:0.0 green:0.0 blue:0.0 alpha:0.0].CGColor;\n")));
}

// The icon goes to the asset catalogue through a temporary file of the exporter's own: "png_universal" at
// the scale 1 exactly, else "png_universal@2x"; a button without an icon picture logs and writes no
// image line.
TEST_F(ButtonExport, IOSIconAsset)
{
    for (const auto& [scale, variant] : {std::pair{1.0, QStringLiteral("png_universal")},
                                         std::pair{0.5, QStringLiteral("png_universal@2x")}}) {
        SCOPED_TRACE(scale);
        IOSButtonExporter exporter;
        exporter.setFragmentPatchPixelsToDeviceUnitsScale(scale);
        auto b = button(QBTButtonStyleIcon);
        const IOSCode code = iosCode(*b, exporter);
        ASSERT_EQ(exporter.assets.size(), 1);
        EXPECT_EQ(exporter.assets[0].first, QStringLiteral("ButtonIcon4242"));
        ASSERT_EQ(exporter.assets[0].second.keys(), QStringList{variant});
        const QString path = exporter.assets[0].second.value(variant);
        EXPECT_FALSE(QFileInfo(path).fileName().startsWith(QStringLiteral("QBTExportTemp_buttonicon")));
        EXPECT_FALSE(QImage(path).isNull());
        EXPECT_TRUE(code.init.contains(QStringLiteral("[elemLogin setImage:[UIImage imageNamed:@\"ButtonIcon4242\"] "
                                                      "forState:UIControlStateNormal];\n[[elemLogin imageView] "
                                                      "setContentMode:UIViewContentModeScaleAspectFill];\n")));
    }
    // Two buttons of the same tag in one run never share a file.
    IOSButtonExporter exporter;
    exporter.setFragmentPatchPixelsToDeviceUnitsScale(1.0);
    iosCode(*button(QBTButtonStyleIcon), exporter);
    iosCode(*button(QBTButtonStyleIcon), exporter);
    ASSERT_EQ(exporter.assets.size(), 2);
    EXPECT_NE(exporter.assets[0].second.first(), exporter.assets[1].second.first());

    auto blank = button(QBTButtonStyleIcon);
    blank->iconLayer()->setHidden(true);
    ZWLogCapture log;
    IOSButtonExporter other;
    other.setFragmentPatchPixelsToDeviceUnitsScale(1.0);
    const IOSCode code = iosCode(*blank, other);
    EXPECT_EQ(log.count(QStringLiteral("'Login button': could not write image asset")), 1);
    EXPECT_TRUE(other.assets.isEmpty());
    EXPECT_FALSE(code.init.contains(QStringLiteral("setImage")));
}

namespace {

QBTInteractEventSequencePtr steps(const QList<QBTInteractEventDescriptorPtr>& events)
{
    return std::make_shared<QBTInteractEventSequence>(events);
}

QBTInteractEventDescriptorPtr openURL(const QString& url)
{
    auto event = std::make_shared<QBTInteractEventDescriptor>();
    event->setEventAction(QBTInteractEventActionOpenURL);
    event->setExternalTargetId(url);
    return event;
}

QBTInteractEventDescriptorPtr goTo(const ZWObjectPtr& target)
{
    auto event = std::make_shared<QBTInteractEventDescriptor>();
    event->setEventAction(QBTInteractEventActionGoToTarget);
    event->setTargetInProject(target);
    return event;
}

} // namespace

// Tap and long press: the classes they lead to, their methods and wiring (a tap method even when it
// does nothing, a recogniser only for a long press that does something), and the update statements,
// all inside one view controller for clang.
TEST_F(ButtonExport, IOSTouchMethodsPreflightAndUpdates)
{
    IOSButtonExporter exporter;
    exporter.setFragmentPatchPixelsToDeviceUnitsScale(1.0);
    auto detail = std::make_shared<QBTSequenceFragment>(QStringLiteral("Detail"));
    auto settings = std::make_shared<QBTSequenceFragment>(QStringLiteral("Settings"));
    exporter.fragmentClassNamesMap().insert(detail.get(), QStringLiteral("DetailViewController"));
    exporter.fragmentClassNamesMap().insert(settings.get(), QStringLiteral("SettingsViewController"));
    auto nav = button(QBTButtonStyleText, [&](QBTButtonClip& b) {
        b.setEnabledInteractions(QBTTouchInteractionTap | QBTTouchInteractionLongPress);
        b.setInteractEvents(steps({goTo(detail), openURL(QStringLiteral("https://example.org"))}), QBTTouchInteractionTap);
        b.setInteractEvents(steps({goTo(settings)}), QBTTouchInteractionLongPress);
    });
    std::set<QString> imports{QStringLiteral("Earlier")};
    PlinthWriterOf<QBTButtonClipExport>(*nav)->preflightIOSExportWithLayoutFrames({}, QString(), &exporter, &imports);
    EXPECT_EQ(imports, (std::set<QString>{QStringLiteral("Earlier"), QStringLiteral("DetailViewController"),
                                          QStringLiteral("SettingsViewController")}));
    nav->setEnabledInteractions(QBTTouchInteractionLongPress);
    imports.clear();
    PlinthWriterOf<QBTButtonClipExport>(*nav)->preflightIOSExportWithLayoutFrames({}, QString(), &exporter, &imports);
    EXPECT_EQ(imports, std::set<QString>{QStringLiteral("SettingsViewController")});
    PlinthWriterOf<QBTButtonClipExport>(*nav)->preflightIOSExportWithLayoutFrames({}, QString(), &exporter, nullptr);

    auto b = button(QBTButtonStyleTitleAndIcon, [&](QBTButtonClip& b) {
        b.setEnabledInteractions(QBTTouchInteractionTap | QBTTouchInteractionLongPress);
        b.setInteractEvents(steps({openURL(QStringLiteral("https://example.org/?a=1&b=\"2\""))}), QBTTouchInteractionTap);
        b.setInteractEvents(steps({openURL(QStringLiteral("https://example.org/press"))}), QBTTouchInteractionLongPress);
        b.setBorderColorStyle(QBTButtonBorderColorDataSlot);
        b.setBorderColorDataSlot(m_colorSlot);
        b.setBackgroundColorStyle(QBTButtonBackgroundColorDataSlot);
        b.setBackgroundColorDataSlot(m_colorSlot);
    });

    QString methods = QStringLiteral("unchanged"), wiring = QStringLiteral("unchanged");
    b->setEnabledInteractions(0);
    EXPECT_FALSE(PlinthWriterOf<QBTButtonClipExport>(*b)->writeIOSTouchInteractionMethodsPtr(
        &methods, &wiring, &exporter, QStringLiteral("elemLogin")));
    EXPECT_EQ(methods, QStringLiteral("unchanged"));
    b->setEnabledInteractions(QBTTouchInteractionTap | QBTTouchInteractionLongPress);
    ASSERT_TRUE(PlinthWriterOf<QBTButtonClipExport>(*b)->writeIOSTouchInteractionMethodsPtr(
        &methods, &wiring, &exporter, QStringLiteral("elemLogin")));
    EXPECT_TRUE(methods.startsWith(QStringLiteral("- (void)loginButtonTapAction:(id)sender\n{\n")));
    EXPECT_TRUE(methods.contains(QStringLiteral("- (void)loginButtonLongPressAction:(UILongPressGestureRecognizer *)gestureRecognizer\n"))) << methods.toStdString();
    EXPECT_TRUE(wiring.startsWith(QStringLiteral("[elemLogin addTarget:self action:@selector(loginButtonTapAction:) "
                                                 "forControlEvents:UIControlEventTouchUpInside];\n{\n")));
    EXPECT_TRUE(wiring.contains(QStringLiteral("initWithTarget:self action:@selector(loginButtonLongPressAction:)]")));

    // empty sequences: the tap method stays (with its wiring), the long press goes
    auto idle = button(QBTButtonStyleText, [](QBTButtonClip& b) {
        b.setEnabledInteractions(QBTTouchInteractionTap | QBTTouchInteractionLongPress);
    });
    QString idleMethods, idleWiring;
    ASSERT_TRUE(PlinthWriterOf<QBTButtonClipExport>(*idle)->writeIOSTouchInteractionMethodsPtr(
        &idleMethods, &idleWiring, &exporter, QStringLiteral("elemIdle")));
    EXPECT_TRUE(idleMethods.contains(QStringLiteral("TapAction:")));
    EXPECT_FALSE(idleMethods.contains(QStringLiteral("LongPressAction:")));
    EXPECT_FALSE(idleWiring.contains(QStringLiteral("UILongPressGestureRecognizer")));

    // the update statements
    exporter._initExportStateForDataSlotsAndAppDataKeys(*m_project);
    QStringList used{QStringLiteral("earlier")};
    const QString slotCode = *PlinthWriterOf<QBTButtonClipExport>(*b)->writeIOSDataSlotUpdateCodeWithExporter(
        &exporter, QStringLiteral("elemLogin"), &used);
    EXPECT_EQ(used, QStringList({QStringLiteral("earlier"), QStringLiteral("tint"), QStringLiteral("tint")}));
    EXPECT_LT(slotCode.indexOf(QStringLiteral("// border color update for element 'Login button'")),
              slotCode.indexOf(QStringLiteral("// background color update for element 'Login button'")));
    const QString colorCode = *PlinthWriterOf<QBTButtonClipExport>(*b)->writeIOSColorUpdateCodeWithExporter(
        &exporter, QStringLiteral("elemLogin"), QStringLiteral("color"));
    const QString titleCode = *PlinthWriterOf<QBTButtonClipExport>(*b)->writeIOSTextUpdateCodeWithExporter(
        &exporter, QStringLiteral("self.elemLogin"), QStringLiteral("title"));
    const QString sheetCode = *PlinthWriterOf<QBTButtonClipExport>(*b)->writeIOSTakeValuesFromDataSheetCodeWithExporter(
        &exporter, QStringLiteral("self.elemLogin"), QStringLiteral("value"), QStringLiteral("type"), QStringLiteral("any"));
    const QString collected =
        *PlinthWriterOf<QBTButtonClipExport>(*b)->dataCollectionExpressionForIOSControlWithExporter(
            &exporter, QStringLiteral("self.elemLogin"));
    const QString snippets = QStringLiteral("// methods\n%1// wiring\n%2// data slots\n%3// colour\n%4// title\n%5"
                                            "// data sheet\n%6// collected\n%7\n")
                                 .arg(methods, wiring, slotCode, colorCode, titleCode, sheetCode, collected);
    EXPECT_EQ(PlinthCompareGolden(QStringLiteral("elements/button_ios_snippets.txt"), snippets.toUtf8()), QString());

    const QString updates = QStringLiteral("- (void)dataSlotDidChange:(NSString *)name\n{\n%1}\n\n"
                                           "- (void)colorDidChange:(UIColor *)color\n{\n%2}\n\n"
                                           "- (void)titleDidChange:(NSString *)title value:(id)value type:(NSString *)type\n{\n%3%4"
                                           "    NSString *collected = %5;\n    (void)collected;\n}\n\n%6")
                                .arg(VivuIndentedString(slotCode, 4), VivuIndentedString(colorCode, 4),
                                     VivuIndentedString(titleCode, 4), VivuIndentedString(sheetCode, 4), collected, methods);
    const QString dataSlotAccess = exporter._writeDataAccessForDataSlotNamed(QStringLiteral("tint"));
    IOSCode code = iosCode(*b, exporter);
    EXPECT_TRUE(PlinthObjectiveCCompiles(
        QStringLiteral("#import <UIKit/UIKit.h>\n@interface AppDelegate : NSObject <UIApplicationDelegate>\n"
                       "@property (nonatomic) NSString *dataSlot_tint;\n@end\n\n") +
        iosViewController(QStringLiteral("elemLogin"), code, updates, wiring).mid(QStringLiteral("#import <UIKit/UIKit.h>\n").size())))
        << dataSlotAccess.toStdString();

    // styles without a title answer none where a title is needed
    auto icon = button(QBTButtonStyleIcon);
    EXPECT_FALSE(PlinthWriterOf<QBTButtonClipExport>(*icon)->writeIOSTextUpdateCodeWithExporter(
        &exporter, QStringLiteral("x"), QStringLiteral("y")));
    EXPECT_FALSE(PlinthWriterOf<QBTButtonClipExport>(*icon)->dataCollectionExpressionForIOSControlWithExporter(
        &exporter, QStringLiteral("x")));
    EXPECT_EQ(*PlinthWriterOf<QBTButtonClipExport>(*icon)->writeIOSColorUpdateCodeWithExporter(
                  &exporter, QStringLiteral("x"), QStringLiteral("c")),
              QStringLiteral("self.x.tintColor = c;\n"));
    EXPECT_FALSE(PlinthWriterOf<QBTButtonClipExport>(*button(QBTButtonStyleHotSpot))
                     ->writeIOSColorUpdateCodeWithExporter(&exporter, QStringLiteral("x"), QStringLiteral("c")));
}

// A data slot without a variable in the run is logged and left out of the code and of the names.
TEST_F(ButtonExport, IOSDataSlotWithoutVariable)
{
    IOSButtonExporter exporter;
    auto b = button(QBTButtonStyleText, [this](QBTButtonClip& b) {
        b.setBorderColorStyle(QBTButtonBorderColorDataSlot);
        b.setBorderColorDataSlot(m_colorSlot);
    });
    ZWLogCapture log;
    QStringList used;
    EXPECT_EQ(*PlinthWriterOf<QBTButtonClipExport>(*b)->writeIOSDataSlotUpdateCodeWithExporter(
                  &exporter, QStringLiteral("elemLogin"), &used),
              QString());
    EXPECT_TRUE(used.isEmpty());
    EXPECT_EQ(log.count(QStringLiteral("** can't find data slot 'tint' referenced by clip 'Login button'")), 1);

    // The element's name stays inside the comment of the branch.
    exporter._initExportStateForDataSlotsAndAppDataKeys(*m_project);
    b->setName(QStringLiteral("Login */ button"));
    const QString code = *PlinthWriterOf<QBTButtonClipExport>(*b)->writeIOSDataSlotUpdateCodeWithExporter(
        &exporter, QStringLiteral("elemLogin"), &used);
    EXPECT_FALSE(code.contains(QStringLiteral("*/")));
    EXPECT_TRUE(code.contains(QStringLiteral("// border color update for element '%1'\n")
                                  .arg(QBTCommentSafeString(QStringLiteral("Login */ button")))));
    EXPECT_TRUE(PlinthObjectiveCCompiles(QStringLiteral("#import <UIKit/UIKit.h>\n@interface AppDelegate : NSObject\n"
                                                        "@property (nonatomic) NSString *dataSlot_tint;\n@end\n"
                                                        "@interface V : UIViewController\n@property UIButton *elemLogin;\n@end\n"
                                                        "@implementation V\n- (void)changed:(NSString *)name\n{\n%1}\n@end\n")
                                             .arg(VivuIndentedString(code, 4))));
}

// The watch button: its title escaped for the storyboard, the frame size and the tap action.
TEST_F(ButtonExport, WatchKitButton)
{
    IOSButtonExporter exporter;
    auto b = button(QBTButtonStyleText, [](QBTButtonClip& b) {
        b.setCachedText(QStringLiteral("Tom & \"Jerry\" <3"));
        b.setEnabledInteractions(QBTTouchInteractionTap);
        b.setInteractEvents(steps({openURL(QStringLiteral("https://example.org"))}), QBTTouchInteractionTap);
    });
    const auto d =
        PlinthWriterOf<QBTButtonClipExport>(*b)->exportForWatchKitWithExporter(&exporter, QStringLiteral("/unused"));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->value(QStringLiteral("storyboardElementType")).toString(), QStringLiteral("button"));
    EXPECT_EQ(d->value(kQBTAppExportKey_ViewClassName).toString(), QStringLiteral("WKInterfaceButton"));
    EXPECT_EQ(d->value(QStringLiteral("sizeInPt")).toSizeF(), QSizeF(120, 40));
    EXPECT_EQ(d->value(QStringLiteral("interfaceControllerActionName")).toString(), QStringLiteral("tapAction_loginButton"));
    EXPECT_EQ(ZWObjectFromVariant(d->value(QStringLiteral("interfaceControllerActionEventSequence"))),
              b->interactEventsForTouchInteraction(QBTTouchInteractionTap));
    const QString attributes = d->value(QStringLiteral("storyboardElementAttributesString")).toString();
    EXPECT_EQ(attributes, QStringLiteral(" alignment=\"left\" title=\"Tom &amp; &quot;Jerry&quot; &lt;3\""));
    EXPECT_TRUE(PlinthXMLIsWellFormed(
        QStringLiteral("<document><scenes><button id=\"b1\"%1/></scenes></document>").arg(attributes).toUtf8()));

    // without a committed title the text layer's title is used; without a tap no action
    auto plain = button(QBTButtonStyleText);
    plain->setCachedText(QString());
    const auto plainDescription =
        PlinthWriterOf<QBTButtonClipExport>(*plain)->exportForWatchKitWithExporter(&exporter, QString());
    EXPECT_EQ(plainDescription->value(QStringLiteral("storyboardElementAttributesString")).toString(),
              QStringLiteral(" alignment=\"left\" title=\"Say &quot;hi&quot;&#xA;&amp; go\""));
    EXPECT_FALSE(plainDescription->contains(QStringLiteral("interfaceControllerActionName")));
}

namespace {

// What the Android writer places of one button, as text for a golden file.
QString describeAndroid(const QVariantMap& d, const AndroidButtonExporter& exporter, const QString& drawableName)
{
    QString text = QStringLiteral("--- class\n%1\n--- layout attributes\n%2--- init\n%3")
                       .arg(d.value(kQBTAppExportKey_ViewClassName).toString(),
                            d.value(kQBTAppExportKey_ViewLayoutXMLAttrs).toString(),
                            d.value(kQBTAppExportKey_ViewInitString).toString());
    if (d.value(QStringLiteral("omitWidthInRepositionElements")).toBool())
        text += QStringLiteral("--- omits its width\n");
    const QString drawable = exporter.source(QStringLiteral("res/drawable/%1.xml").arg(drawableName));
    if (!drawable.isNull())
        text += QStringLiteral("--- res/drawable/%1.xml\n%2").arg(drawableName, drawable);
    return text;
}

// The layout element of a widget from its attribute lines.
QString androidWidgetXML(const QString& className, const QString& id, const QString& attributes)
{
    QString xml = QStringLiteral("    <%1 android:id=\"@+id/%2\"\n").arg(className, id);
    for (const QString& line : attributes.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        xml += QStringLiteral("        ") + line + QLatin1Char('\n');
    return xml + QStringLiteral("    />\n");
}

} // namespace

// Every Android style case: layout attributes, set-up and the state-list drawable, pinned by one golden
// file; then the widgets, their icons and drawables in a resource tree that aapt packages.
TEST_F(ButtonExport, AndroidWidgets)
{
    QBTScreensRegisterTypes();
    auto home = std::make_shared<QBTSequenceFragment>(QStringLiteral("Home screen"));
    struct Case {
        const char* name;
        quint64 style;
        QString var;
        std::function<void(QBTButtonClip&)> configure;
    };
    const Case cases[] = {
        {"title with the icon above, border and theme background", QBTButtonStyleTitleAndIcon, QStringLiteral("mLogin"),
         [](QBTButtonClip& b) {
             b.setIconPosition(QBTButtonIconPositionAbove);
             b.setBorderColorStyle(QBTButtonBorderColorContent);
             b.setBorderWidthInPoints(1.5);
             b.setBackgroundColorStyle(QBTButtonBackgroundColorTheme);
             b.setCornerRadiusInPoints(3);
         }},
        {"icon alone, right", QBTButtonStyleIcon, QStringLiteral("mArrow"),
         [](QBTButtonClip& b) { b.setIconPosition(QBTButtonIconPositionRight); }},
        {"hot spot with a custom border and background", QBTButtonStyleHotSpot, QStringLiteral("mSpot"),
         [](QBTButtonClip& b) {
             b.setButtonStyle(QBTButtonStyleText);
             b.setBorderColorStyle(QBTButtonBorderColorCustom);
             b.setCustomBorderColor(ZWColor::colorWithRGBA(1, 0.5, 0.25, 0.998));
             b.setBackgroundColorStyle(QBTButtonBackgroundColorCustom);
             b.setCustomBackgroundColor(ZWColor::colorWithRGBA(0.1, 0.2, 0.3, 0.4));
             b.setButtonStyle(QBTButtonStyleHotSpot);
         }},
        {"custom picture", QBTButtonStyleCustomImage, QStringLiteral("mPicture"), nullptr},
        {"text in a custom colour with a border following it", QBTButtonStyleText, QStringLiteral("mText"),
         [](QBTButtonClip& b) {
             b.setUseCustomColor(true);
             b.setCustomColor(ZWColor::colorWithRGBA(0, 0.5, 0, 1));
             b.setBorderColorStyle(QBTButtonBorderColorContent);
             b.setBorderWidthInPoints(1);
         }},
        {"text with a border from an image slot, field not starting with m", QBTButtonStyleText,
         QStringLiteral("buttonText"),
         [this](QBTButtonClip& b) {
             b.setBorderColorStyle(QBTButtonBorderColorDataSlot);
             b.setBorderColorDataSlot(m_imageSlot);
             b.setBorderWidthInPoints(1);
         }},
    };

    QString golden, widgets;
    QTemporaryDir res;
    QDir(res.path()).mkpath(QStringLiteral("res/values"));
    QDir(res.path()).mkpath(QStringLiteral("res/layout"));
    QStringList resourceFolders{res.path() + QStringLiteral("/res")};
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AndroidButtonExporter exporter;
        exporter.setFragmentPatchPixelsToDeviceUnitsScale(1.0);
        exporter.setBaseScreenFormatForExport(kOnePixelPerPoint);
        exporter.enterContentsExportForProjectObject(home);
        auto b = button(c.style, c.configure);
        b->setTag(100 + index);
        const auto d = PlinthWriterOf<QBTButtonClipExport>(*b)->exportAsStandardAndroidWidgetWithExporter(
            &exporter, c.var, nullptr);
        ASSERT_TRUE(d);
        const QString field = c.var.startsWith(QLatin1Char('m')) ? c.var.mid(1) : c.var;
        const QString drawableName = exporter.sanitizeAssetName(QStringLiteral("homeScreen") + field);
        golden += QStringLiteral("=== %1\n").arg(QString::fromUtf8(c.name)) + describeAndroid(*d, exporter, drawableName);
        exporter.exitContentsExportForProjectObject(home);

        // the resource tree: drawables and icons as the exporter places them
        const QString drawable = exporter.source(QStringLiteral("res/drawable/%1.xml").arg(drawableName));
        if (!drawable.isNull()) {
            QDir(res.path()).mkpath(QStringLiteral("res/drawable"));
            QFile file(res.path() + QStringLiteral("/res/drawable/%1.xml").arg(drawableName));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(drawable.toUtf8());
        }
        for (const auto& [name, variants] : exporter.assets) {
            for (auto it = variants.cbegin(); it != variants.cend(); ++it) {
                const QString folder = QStringLiteral("res/drawable-") + it.key().mid(4);
                QDir(res.path()).mkpath(folder);
                ASSERT_TRUE(QFile::copy(it.value(), res.path() + QLatin1Char('/') + folder + QLatin1Char('/') + name +
                                                        QStringLiteral(".png")));
            }
        }
        widgets += androidWidgetXML(d->value(kQBTAppExportKey_ViewClassName).toString(),
                                    QStringLiteral("button%1").arg(index++), d->value(kQBTAppExportKey_ViewLayoutXMLAttrs).toString());
    }
    EXPECT_EQ(PlinthCompareGolden(QStringLiteral("elements/button_android.txt"), golden.toUtf8()), QString());

    const auto write = [&](const QString& path, const QString& text) {
        QFile file(res.path() + QLatin1Char('/') + path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
    };
    write(QStringLiteral("AndroidManifest.xml"),
          QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<manifest xmlns:android=\"http://schemas.android.com/apk/res/android\" "
                         "package=\"org.example.buttons\">\n    <application android:label=\"Buttons\" />\n</manifest>\n"));
    write(QStringLiteral("res/values/colors.xml"),
          QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<resources>\n"
                         "    <color name=\"base_text\">#333333</color>\n    <color name=\"action\">#0000ff</color>\n"
                         "    <color name=\"primary\">#ff0000</color>\n    <color name=\"secondary_text\">#666666</color>\n"
                         "</resources>\n"));
    write(QStringLiteral("res/layout/home_screen.xml"),
          QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<RelativeLayout xmlns:android=\"http://schemas.android.com/apk/res/android\"\n"
                         "    android:layout_width=\"match_parent\" android:layout_height=\"match_parent\">\n%1</RelativeLayout>\n")
              .arg(widgets));
    EXPECT_TRUE(PlinthAaptPackages(res.path() + QStringLiteral("/AndroidManifest.xml"), resourceFolders));
}

// The rules the golden file holds, asserted where a reader looks for them: icon variants, text and no
// paddings on a hot spot, side paddings only for a custom picture, paddings in dp at two export scales,
// the width a one-side pinned button keeps, the shadow-grown frame for Android only.
TEST_F(ButtonExport, AndroidRules)
{
    auto iconButton = button(QBTButtonStyleIcon, [](QBTButtonClip& b) { b.setIconPosition(QBTButtonIconPositionRight); });
    AndroidButtonExporter exporter;
    exporter.setFragmentPatchPixelsToDeviceUnitsScale(1.0);
    const auto icon = PlinthWriterOf<QBTButtonClipExport>(*iconButton)
                          ->exportAsStandardAndroidWidgetWithExporter(&exporter, QStringLiteral("mIcon"), nullptr);
    ASSERT_EQ(exporter.assets.size(), 1);
    EXPECT_EQ(exporter.assets[0].first, QStringLiteral("button_icon4242"));
    const QBTImageAssetDescription variants = exporter.assets[0].second;
    ASSERT_EQ(variants.keys(), QStringList({QStringLiteral("png_hdpi"), QStringLiteral("png_xhdpi")}));
    const QImage xhdpi(variants.value(QStringLiteral("png_xhdpi")));
    const QImage hdpi(variants.value(QStringLiteral("png_hdpi")));
    ASSERT_FALSE(xhdpi.isNull());
    EXPECT_EQ(hdpi.size(), QSize(int(xhdpi.width() * 0.75), int(xhdpi.height() * 0.75)));
    EXPECT_TRUE(icon->value(kQBTAppExportKey_ViewLayoutXMLAttrs).toString().contains(
        QStringLiteral("android:src=\"@drawable/button_icon4242\"\nandroid:scaleType=\"fitEnd\"\n")));

    auto hotSpot = button(QBTButtonStyleHotSpot);
    const auto hot = PlinthWriterOf<QBTButtonClipExport>(*hotSpot)->exportAsStandardAndroidWidgetWithExporter(
        &exporter, QStringLiteral("mSpot"), nullptr);
    EXPECT_EQ(hot->value(kQBTAppExportKey_ViewClassName).toString(), QStringLiteral("Button"));
    EXPECT_TRUE(hot->value(kQBTAppExportKey_ViewLayoutXMLAttrs).toString().contains(QStringLiteral("android:textSize=")));
    EXPECT_FALSE(hot->value(kQBTAppExportKey_ViewLayoutXMLAttrs).toString().contains(QStringLiteral("padding")));
    EXPECT_EQ(hot->value(kQBTAppExportKey_ViewInitString).toString(), QString());

    const auto picture =
        PlinthWriterOf<QBTButtonClipExport>(*button(QBTButtonStyleCustomImage))
            ->exportAsStandardAndroidWidgetWithExporter(&exporter, QStringLiteral("mPicture"), nullptr);
    const QString pictureAttrs = picture->value(kQBTAppExportKey_ViewLayoutXMLAttrs).toString();
    EXPECT_TRUE(pictureAttrs.contains(QStringLiteral("android:paddingLeft=")));
    EXPECT_FALSE(pictureAttrs.contains(QStringLiteral("android:paddingTop=")));

    // padding 6 points: half of it, 3 canvas pixels, on each side; offset 2 points less the system font's 1
    auto text = button(QBTButtonStyleText, [](QBTButtonClip& b) {
        b.setPaddingInPoints(6);
        b.setContentYOffsetInPoints(2);
    });
    for (const auto& [scale, side, top] : {std::tuple{1.0, "3.0dp", "1.0dp"}, std::tuple{0.5, "1.5dp", "0.5dp"}}) {
        SCOPED_TRACE(scale);
        exporter.setFragmentPatchPixelsToDeviceUnitsScale(scale);
        const QString attrs =
            PlinthWriterOf<QBTButtonClipExport>(*text)
                ->exportAsStandardAndroidWidgetWithExporter(&exporter, QStringLiteral("mText"), nullptr)
                ->value(kQBTAppExportKey_ViewLayoutXMLAttrs)
                .toString();
        EXPECT_TRUE(attrs.contains(QStringLiteral("android:paddingLeft=\"%1\"\nandroid:paddingRight=\"%1\"\nandroid:paddingTop=\"%2\"\n")
                                       .arg(QLatin1String(side), QLatin1String(top))))
            << attrs.toStdString();
    }

    // pinned at one side only and narrower than its title needs: the writer leaves the width alone
    const auto omits = [&](const QBTButtonClipPtr& b) {
        return PlinthWriterOf<QBTButtonClipExport>(*b)
            ->exportAsStandardAndroidWidgetWithExporter(&exporter, QStringLiteral("mText"), nullptr)
            ->value(QStringLiteral("omitWidthInRepositionElements"))
            .toBool();
    };
    auto narrow = button(QBTButtonStyleText, nullptr, QRectF(0, 0, 5, 20));
    EXPECT_FALSE(omits(narrow));
    narrow->addLayoutRule(QBTLayoutRule::layoutRuleForEdge(QBTLayoutEdgeLeft));
    EXPECT_TRUE(omits(narrow));
    narrow->addLayoutRule(QBTLayoutRule::layoutRuleForEdge(QBTLayoutEdgeRight));
    EXPECT_FALSE(omits(narrow));

    // a visible title shadow grows the frame for the Android exporter only
    auto shadowed = button(QBTButtonStyleText, [](QBTButtonClip& b) {
        auto shadow = std::make_shared<QBTShadow>();
        shadow->setDistanceInPoints(QPointF(2, 3));
        shadow->setSizeInPoints(4);
        b.setUseCustomTextStyle(true);
        b.setTextShadowType(QBTClipShadowTypeCustom);
        b.setTextShadow(shadow);
    });
    shadowed->setLayoutFrameOriginWithinContainerParents(QPointF(5, 6));
    const std::optional<QBTShadowDescription> cast = shadowed->_shadow();
    ASSERT_TRUE(cast && cast->color.rgba_sRGB()[3] > 0.001);
    const QRectF plain(5, 6, 120, 40);
    const QRectF moved = plain.translated(cast->offset.width(), cast->offset.height())
                             .adjusted(-cast->blurRadius, -cast->blurRadius, cast->blurRadius, cast->blurRadius);
    EXPECT_EQ(PlinthWriterOf<QBTButtonClipExport>(*shadowed)->layoutFrameForExporter(&exporter, nullptr),
              plain.united(moved));
    EXPECT_NE(plain.united(moved), plain);
    IOSButtonExporter ios;
    EXPECT_EQ(PlinthWriterOf<QBTButtonClipExport>(*shadowed)->layoutFrameForExporter(&ios, nullptr), plain);
    EXPECT_EQ(PlinthWriterOf<QBTButtonClipExport>(*text)->layoutFrameForExporter(&exporter, nullptr),
              QRectF(0, 0, 120, 40));
}

// The navigation bar's buttons: "action" writes the bar item's click listener and no widget, "back"
// answers NO; any other button appends its long-press listener to the base's tap listener, or writes
// it alone. The listeners and update statements compile in a fragment.
TEST_F(ButtonExport, AndroidListenersAndUpdates)
{
    QBTScreensRegisterTypes();
    AndroidButtonExporter exporter;
    exporter.setFragmentPatchPixelsToDeviceUnitsScale(1.0);

    auto screen = std::make_shared<QBTSequenceFragment>(QStringLiteral("Pages"));
    screen->makeDefaultClipContainers();
    screen->setHasNavBarButton(true);
    screen->setHasNavBar(true);
    screen->setAllowsBackNavigationInNavBar(true);
    screen->setUseCustomNavBarBackButton(true);
    auto action = std::dynamic_pointer_cast<QBTButtonClip>(QBTElementOfClipContainer(screen->navBarButtonTrack()));
    auto back = std::dynamic_pointer_cast<QBTButtonClip>(QBTElementOfClipContainer(screen->navBarBackButtonTrack()));
    ASSERT_TRUE(action && back);
    EXPECT_EQ(PlinthWriterOf<QBTButtonClipExport>(*action)->_exportsAsNavBarButton(), QStringLiteral("action"));
    EXPECT_EQ(PlinthWriterOf<QBTButtonClipExport>(*back)->_exportsAsNavBarButton(), QStringLiteral("back"));
    EXPECT_TRUE(PlinthWriterOf<QBTButtonClipExport>(*button(QBTButtonStyleText))->_exportsAsNavBarButton().isNull());

    QString navListener = QStringLiteral("unchanged");
    EXPECT_FALSE(PlinthWriterOf<QBTButtonClipExport>(*action)->writeAndroidTouchInteractionListenersPtr(
        &navListener, &exporter, QStringLiteral("mAction"), QString()));
    action->setEnabledInteractions(QBTTouchInteractionTap);
    action->setInteractEvents(steps({openURL(QStringLiteral("https://example.org/a"))}), QBTTouchInteractionTap);
    ASSERT_TRUE(PlinthWriterOf<QBTButtonClipExport>(*action)->writeAndroidTouchInteractionListenersPtr(
        &navListener, &exporter, QStringLiteral("mAction"), QString()));
    EXPECT_TRUE(navListener.startsWith(QStringLiteral("mNavBarButtonClickListener = new MenuItem.OnMenuItemClickListener() {\n")));
    QString backListener = QStringLiteral("unchanged");
    EXPECT_FALSE(PlinthWriterOf<QBTButtonClipExport>(*back)->writeAndroidTouchInteractionListenersPtr(
        &backListener, &exporter, QStringLiteral("mBack"), QString()));
    EXPECT_EQ(backListener, QStringLiteral("unchanged"));
    EXPECT_EQ(PlinthWriterOf<QBTButtonClipExport>(*action)->exportAsStandardAndroidWidgetWithExporter(
                  &exporter, QStringLiteral("mAction"), nullptr),
              QVariantMap());
    EXPECT_FALSE(PlinthWriterOf<QBTButtonClipExport>(*action)->writeAndroidTextUpdateCodeWithExporter(
        &exporter, QStringLiteral("mAction"), QStringLiteral("t")));
    EXPECT_FALSE(PlinthWriterOf<QBTButtonClipExport>(*action)->writeAndroidColorUpdateCodeWithExporter(
        &exporter, QStringLiteral("mAction"), QStringLiteral("c")));

    auto both = button(QBTButtonStyleText, [](QBTButtonClip& b) {
        b.setEnabledInteractions(QBTTouchInteractionTap | QBTTouchInteractionLongPress);
        b.setInteractEvents(steps({openURL(QStringLiteral("https://example.org/tap"))}), QBTTouchInteractionTap);
        b.setInteractEvents(steps({openURL(QStringLiteral("https://example.org/press"))}), QBTTouchInteractionLongPress);
    });
    QString listeners;
    ASSERT_TRUE(PlinthWriterOf<QBTButtonClipExport>(*both)->writeAndroidTouchInteractionListenersPtr(
        &listeners, &exporter, QStringLiteral("mLogin"), QString()));
    const qsizetype tap = listeners.indexOf(QStringLiteral("mLogin.setOnClickListener("));
    const qsizetype press = listeners.indexOf(QStringLiteral("mLogin.setOnLongClickListener("));
    EXPECT_TRUE(tap == 0 && press > tap) << listeners.toStdString();

    auto pressOnly = button(QBTButtonStyleText, [](QBTButtonClip& b) {
        b.setEnabledInteractions(QBTTouchInteractionLongPress);
        b.setInteractEvents(steps({openURL(QStringLiteral("https://example.org/press"))}), QBTTouchInteractionLongPress);
    });
    QString pressListeners;
    ASSERT_TRUE(PlinthWriterOf<QBTButtonClipExport>(*pressOnly)
                    ->writeAndroidTouchInteractionListenersPtr(&pressListeners, &exporter, QStringLiteral("mPress"),
                                                               QString()));
    EXPECT_TRUE(pressListeners.startsWith(QStringLiteral("mPress.setOnLongClickListener(")));
    EXPECT_FALSE(pressListeners.contains(QStringLiteral("setOnClickListener")));

    // update statements; the data-slot hook writes nothing and names no slot
    both->setBorderColorStyle(QBTButtonBorderColorDataSlot);
    both->setBorderColorDataSlot(m_colorSlot);
    exporter._initExportStateForDataSlotsAndAppDataKeys(*m_project);
    QStringList used{QStringLiteral("kept")};
    EXPECT_EQ(*PlinthWriterOf<QBTButtonClipExport>(*both)->writeAndroidDataSlotUpdateCodeWithExporter(
                  &exporter, QStringLiteral("mLogin"), &used),
              QString());
    EXPECT_EQ(used, QStringList{QStringLiteral("kept")});
    const QString color = *PlinthWriterOf<QBTButtonClipExport>(*both)->writeAndroidColorUpdateCodeWithExporter(
        &exporter, QStringLiteral("mLogin"), QStringLiteral("color"));
    const QString title = *PlinthWriterOf<QBTButtonClipExport>(*both)->writeAndroidTextUpdateCodeWithExporter(
        &exporter, QStringLiteral("mLogin"), QStringLiteral("title"));
    const QString sheet =
        *PlinthWriterOf<QBTButtonClipExport>(*both)->writeAndroidTakeValuesFromDataSheetCodeWithExporter(
            &exporter, QStringLiteral("mLogin"), QStringLiteral("value"), QStringLiteral("type"),
            QStringLiteral("any"));
    // the data sheet statements are written for a navigation-bar button with a title too
    action->setButtonStyle(QBTButtonStyleText);
    EXPECT_TRUE(PlinthWriterOf<QBTButtonClipExport>(*action)->writeAndroidTakeValuesFromDataSheetCodeWithExporter(
        &exporter, QStringLiteral("mAction"), QStringLiteral("value"), QStringLiteral("type"), QString()));
    EXPECT_FALSE(PlinthWriterOf<QBTButtonClipExport>(*button(QBTButtonStyleIcon))
                     ->writeAndroidTakeValuesFromDataSheetCodeWithExporter(
                         &exporter, QStringLiteral("mX"), QStringLiteral("value"), QStringLiteral("type"), QString()));

    const auto d = PlinthWriterOf<QBTButtonClipExport>(*both)->exportAsStandardAndroidWidgetWithExporter(
        &exporter, QStringLiteral("mLogin"), nullptr);
    const QString init = d->value(kQBTAppExportKey_ViewInitString).toString();
    const QString snippets = QStringLiteral("// navigation bar item\n%1// tap and long press\n%2// long press alone\n%3"
                                            "// init\n%4// colour\n%5// title\n%6// data sheet\n%7")
                                 .arg(navListener, listeners, pressListeners, init, color, title, sheet);
    EXPECT_EQ(PlinthCompareGolden(QStringLiteral("elements/button_android_snippets.txt"), snippets.toUtf8()), QString());

    QTemporaryDir folder;
    EXPECT_TRUE(PlinthJavaCompiles(
        folder.path(),
        {{QStringLiteral("generated/HomeFragment.java"),
          QStringLiteral("package generated;\n\nimport android.app.Fragment;\nimport android.content.Context;\n"
                         "import android.content.Intent;\nimport android.net.Uri;\nimport android.view.MenuItem;\n"
                         "import android.view.View;\nimport android.widget.Button;\nimport java.util.ArrayList;\n\n"
                         "public class HomeFragment extends Fragment {\n"
                         "    Button mLogin, mPress, mAction;\n    MenuItem.OnMenuItemClickListener mNavBarButtonClickListener;\n"
                         "    ArrayList<View> mDataSheetUpdatedElems = new ArrayList<>();\n    Context context;\n\n"
                         "    void setUp() {\n%1%2%3%4    }\n\n    void colorChanged(int color) {\n%5    }\n\n"
                         "    void titleChanged(String title, Object value, String type) {\n%6%7    }\n}\n")
              .arg(VivuIndentedString(init, 8), VivuIndentedString(navListener, 8), VivuIndentedString(listeners, 8),
                   VivuIndentedString(pressListeners, 8), VivuIndentedString(color, 8), VivuIndentedString(title, 8),
                   VivuIndentedString(sheet, 8))}}));
}

// The same project exports the same texts and pictures twice.
TEST_F(ButtonExport, ExportsTheSameBytesTwice)
{
    const auto run = [this] {
        QByteArray out;
        auto b = button(QBTButtonStyleTitleAndIcon, [](QBTButtonClip& b) {
            b.setBorderColorStyle(QBTButtonBorderColorContent);
            b.setBackgroundColorStyle(QBTButtonBackgroundColorTheme);
        });
        IOSButtonExporter ios;
        ios.setFragmentPatchPixelsToDeviceUnitsScale(0.5);
        const IOSCode code = iosCode(*b, ios);
        out += (code.init + code.props + code.insets).toUtf8();
        AndroidButtonExporter android;
        android.setFragmentPatchPixelsToDeviceUnitsScale(0.5);
        const auto d = PlinthWriterOf<QBTButtonClipExport>(*b)->exportAsStandardAndroidWidgetWithExporter(
            &android, QStringLiteral("mLogin"), nullptr);
        out += describeAndroid(*d, android, android.sanitizeAssetName(QStringLiteral("login"))).toUtf8();
        for (const auto& assets : {ios.assets, android.assets}) {
            for (const auto& [name, variants] : assets) {
                for (const QString& path : variants) {
                    QFile file(path);
                    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
                    out += name.toUtf8() + file.readAll();
                }
            }
        }
        return out;
    };
    const QByteArray first = run();
    EXPECT_EQ(run(), first);
}
