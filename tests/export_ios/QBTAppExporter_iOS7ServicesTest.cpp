/*
 * Tests the iOS app exporter's service methods after one full export into a temporary folder:
 * go-to transition code, data-slot and localized-string expressions, utility classes, image asset
 * catalogues and font copying. The fixture builds five screens with different nav-bar and menu
 * settings, plus a data slot read by a switch node, then runs writeAppPatch so that later calls
 * see the same prefix, names, sources path and written files. Transition writers are called
 * between enterContentsExportForProjectObject and exitContentsExportForProjectObject for the
 * screen being written, as screen writers do. Outputs are checked for required fragments, against
 * golden texts, and by compiling them as Objective-C, either inside a stub controller or with the
 * sources folder on the include path.
 */
#include "IOSExportTestSupport.h"
#include "PlinthOracles.h"
#include "PlinthTestSupport.h"
#include "QBTCodeGenHelpers.h"
#include "QBTDataSlotNode.h"
#include "QBTInteractEventDescriptor.h"
#include "QBTLocalizationSheetNode.h"
#include "QBTProjectTypes.h"
#include "QBTScreenTypes.h"
#include "QBTSwitchNode.h"
#include "ZWLog.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

// A project exported once, so that the exporter holds its prefix (ZEB), names and slots; services are then
// asked as screen writers ask them, with a screen's export context pushed.
class IOSExporterServices : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Project and screen types are registered before any screen or node is added to the
        // project.
        QBTProjectRegisterTypes();
        QBTScreensRegisterTypes();
        plain = project.addScreen(QStringLiteral("Plain"));
        detail = project.addScreen(QStringLiteral("Detail"));
        // Only this screen has a nav bar; the fade-into-navbar case below expects its code to set
        // hidesBackButton.
        detail->navBar = true;
        tabs = project.addScreen(QStringLiteral("Tabs"));
        // Each of the three menu formats set here is exercised by its own case below: tab-index
        // targets the tab-bar screen, while drawer and custom-tab start from the drawer and
        // custom-tab screens.
        tabs->setMenuFormat(QBTMenuFormatTabBar);
        drawer = project.addScreen(QStringLiteral("Drawer"));
        drawer->setMenuFormat(QBTMenuFormatDrawer);
        customTab = project.addScreen(QStringLiteral("Custom"));
        customTab->setMenuFormat(QBTMenuFormatCustomTab);
        slot = project.add(std::make_shared<QBTDataSlotNode>(QStringLiteral("route")));
        switchNode = project.add(std::make_shared<QBTSwitchNode>(QStringLiteral("Router")));
        // Binding the slot named route makes a go-to through the switch read the slot's value,
        // seen in the generated code as appDelegate.dataSlot_route.
        switchNode->setDataSlot(slot);
        // ASSERT in SetUp ends the test on a failed export, since every service checked below
        // depends on state from this run, such as the sources folder and the ZEBDataSheet.m file
        // it wrote.
        ASSERT_TRUE(exporter.writeAppPatch(*project.graph, folder.path(), {}, false, {}, nullptr));
        // The sources path is read only after the export, which is what fills it in.
        sources = exporter.sourcesPath();
    }

    // The code of a go-to from `current` (pushed as the screen being written).
    QString transition(const std::shared_ptr<ExportTestScreen>& current, const TBNNode* target,
                       const QBTInteractEventDescriptor& event)
    {
        // The screen's context stays pushed only for the one writer call and is popped before
        // returning, so cases do not leak context into each other.
        exporter.enterContentsExportForProjectObject(current);
        const QString code = exporter.writeIOSTransitionCodeForFragment(target, QStringLiteral("viewCtrl"), event);
        exporter.exitContentsExportForProjectObject(current);
        return code;
    }

    // Holds the graph exported in SetUp; nodes added later, such as the localization sheet, land
    // in the same graph.
    ExportTestProject project;
    // The export folder exists for one test and is removed with the fixture.
    QTemporaryDir folder;
    QBTAppExporter_iOS7 exporter;
    QString sources;
    std::shared_ptr<ExportTestScreen> plain, detail, tabs, drawer, customTab;
    std::shared_ptr<QBTDataSlotNode> slot;
    std::shared_ptr<QBTSwitchNode> switchNode;
};

// A view controller of the exported app with what the navigation code uses, the code inside one method.
QString inStubController(const QString& code)
{
    // The stub declares what the generated navigation code refers to: the app delegate with
    // dataSlot_route and viewControllerClassByScreenName:, the screen controller classes, the
    // drawer delegate selector, and the ivars and properties of a screen controller. With these, a
    // transition snippet indented four spaces into method go compiles without the rest of the app.
    return QStringLiteral(
               "#import <UIKit/UIKit.h>\n\n"
               "@interface ZEBAppDelegate : NSObject <UIApplicationDelegate>\n"
               "@property (nonatomic, strong) NSString *dataSlot_route;\n"
               "- (Class)viewControllerClassByScreenName:(NSString *)name;\n"
               "@end\n\n"
               "@interface ZEBPlainViewController : UIViewController\n@end\n"
               "@interface ZEBDetailViewController : UIViewController\n@end\n"
               "@interface ZEBTabsViewController : UITabBarController\n@end\n\n"
               "@protocol ZEBDrawerDelegate\n"
               "- (void)drawer:(id)drawer shouldPresentViewControllerOfClass:(Class)cls animated:(BOOL)animated "
               "transitionStyle:(UIModalTransitionStyle)style pageIndex:(NSInteger)pageIndex addToNav:(BOOL)addToNav "
               "addOnTopOfNavStack:(BOOL)onTop;\n"
               "@end\n\n"
               "@interface ZEBStubViewController : UIViewController {\n"
               "    id _dataSheet;\n"
               "    NSInteger _dataSheetRowIndex;\n"
               "}\n"
               "@property (nonatomic, weak) id delegate;\n"
               "@property (nonatomic, strong) UIView *containerView;\n"
               "@property (nonatomic, weak) UIViewController *containerViewController;\n"
               "@end\n\n"
               "@implementation ZEBStubViewController\n\n"
               "- (void)go\n{\n") +
           VivuIndentedString(code, 4) + QStringLiteral("}\n\n@end\n");
}

// Builds an interaction event from an animation id, a screen stack operation and optional
// subtarget info, which default to an empty map.
std::shared_ptr<QBTInteractEventDescriptor> event(const QString& animation, quint64 stackOperation,
                                                  const QVariantMap& subtargets = {})
{
    auto descriptor = std::make_shared<QBTInteractEventDescriptor>();
    descriptor->setAnimationId(animation);
    descriptor->setScreenStackOperation(stackOperation);
    descriptor->setSubtargetInfo(subtargets);
    return descriptor;
}

} // namespace

TEST_F(IOSExporterServices, TransitionsMatchTheirGoldenTextsAndCompile)
{
    // A case names its golden file, the screen being written, the go-to target, the event, and
    // fragments that must appear in the code.
    struct Case {
        const char* name;
        std::shared_ptr<ExportTestScreen> current;
        const TBNNode* target;
        std::shared_ptr<QBTInteractEventDescriptor> event;
        std::vector<const char*> mustContain;
    };
    // In the tab-index case a TabIndex subtarget of 2 is expected to produce setSelectedIndex:1,
    // so the writer shifts the subtarget value down by one. In the switch case the target is not
    // known when the code is written, so the code picks it from the route slot at run time.
    const Case cases[] = {
        {"fade-into-navbar", plain, detail.get(), event(kQBTAnimateAction_FadeIn, 2),
         {"UIModalTransitionStyleCrossDissolve", "animated:YES", "hidesBackButton = YES", "Class cls = [ZEBDetailViewController class];"}},
        {"tab-index", plain, tabs.get(), event(QString(), 0, {{kQBTInteractEventSubtarget_TabIndex, 2}}),
         {"[viewCtrl setSelectedIndex:1];", "popToViewController:viewCtrl animated:NO"}},
        {"switch", plain, switchNode.get(), event(QString(), 1),
         {"UIViewController *viewCtrl", "Unable to determine Go to target", "appDelegate.dataSlot_route",
          "[nav pushViewController:viewCtrl animated:NO]"}},
        {"drawer", drawer, plain.get(), event(QString(), 1),
         {"shouldPresentViewControllerOfClass:cls animated:NO transitionStyle:UIModalTransitionStyleCoverVertical "
          "pageIndex:-1 addToNav:YES addOnTopOfNavStack:YES"}},
        {"custom-tab", customTab, detail.get(), event(QString(), 2),
         {"ZEBDetailViewController *viewCtrl = [[ZEBDetailViewController alloc] init];", "UIModalPresentationCustom"}},
        {"custom-tab-to-switch", customTab, switchNode.get(), event(QString(), 2),
         {"viewControllerClassByScreenName:appDelegate.dataSlot_route", "UIModalPresentationCustom"}},
    };
    for (const Case& c : cases) {
        // SCOPED_TRACE tags every failure with the case name, since all cases share one test.
        SCOPED_TRACE(c.name);
        const QString code = transition(c.current, c.target, *c.event);
        // An empty result would make the fragment and golden checks meaningless, so it stops the
        // test at once.
        ASSERT_FALSE(code.isEmpty());
        for (const char* fragment : c.mustContain)
            EXPECT_TRUE(code.contains(QLatin1String(fragment))) << fragment << "\n" << code.toStdString();
        // The golden comparison is expected to return an empty string when the code matches
        // export_ios/transitions/<name>.m.
        EXPECT_EQ(PlinthCompareGolden(QStringLiteral("export_ios/transitions/%1.m").arg(QLatin1String(c.name)),
                                      code.toUtf8()),
                  QString());
        // The snippet is also compiled inside the stub controller, so a text that matches its
        // golden file but no longer compiles still fails.
        EXPECT_TRUE(PlinthObjectiveCCompiles(inStubController(code)));
    }
    // None of the six transitions, including the switch whose target is decided at run time, may
    // leave a run error on the exporter.
    EXPECT_FALSE(exporter.hasRunError());
    // Interaction code reaches the same writer through its own interface.
    auto* interaction = dynamic_cast<QBTIOSInteractionExporterServices*>(static_cast<QBTAppExporter*>(&exporter));
    // The exporter must also be reachable as QBTIOSInteractionExporterServices through its
    // QBTAppExporter base; the null check guards the calls below.
    ASSERT_NE(interaction, nullptr);
    exporter.enterContentsExportForProjectObject(plain);
    // Through that interface, with the screen passed as a ZWObjectPtr, the same go-to must yield
    // byte for byte the fade-into-navbar golden text.
    EXPECT_EQ(interaction->writeIOSTransitionCodeForFragment(ZWObjectPtr(detail), QStringLiteral("viewCtrl"),
                                                             *event(kQBTAnimateAction_FadeIn, 2)),
              QString::fromUtf8(readAll(PlinthGoldenPath(QStringLiteral("export_ios/transitions/fade-into-navbar.m")))));
    exporter.exitContentsExportForProjectObject(plain);
    // A screen without a class gives no code.
    EXPECT_TRUE(exporter.writeIOSTransitionCodeForFragment(project.root.get(), QStringLiteral("v"), *event({}, 0)).isNull());
}

TEST_F(IOSExporterServices, TransitionStylesAndBackButton)
{
    // The -1 and 2 arguments stay fixed in every call, so only the animation, its properties,
    // allowBack and the type vary between the checks.
    const auto code = [&](const QString& animation, const QVariantMap& properties, bool allowBack, qint64 type) {
        exporter.enterContentsExportForProjectObject(plain);
        const QString text = exporter.writeIOSTransitionCodeForViewControllerClassName(
            QStringLiteral("ZEBDetailViewController"), QStringLiteral("viewCtrl"), type, -1, allowBack, 2, animation,
            properties);
        exporter.exitContentsExportForProjectObject(plain);
        return text;
    };
    // With the custom animation the transition style comes from the customTransitionType property:
    // flip and curl map to different UIKit modal styles.
    EXPECT_TRUE(code(kQBTAnimateAction_Custom, {{"customTransitionType", "flip"}}, true, 0)
                    .contains(QStringLiteral("UIModalTransitionStyleFlipHorizontal")));
    EXPECT_TRUE(code(kQBTAnimateAction_Custom, {{"customTransitionType", "curl"}}, true, 0)
                    .contains(QStringLiteral("UIModalTransitionStylePartialCurl")));
    EXPECT_TRUE(code(QStringLiteral("slideIn"), {}, true, 0).contains(QStringLiteral("UIModalTransitionStyleCoverVertical")));
    // allowBack is true in both calls, yet type 1 gives hidesBackButton = YES and type 0 gives NO.
    EXPECT_TRUE(code(QString(), {}, true, 1).contains(QStringLiteral("hidesBackButton = YES")));
    EXPECT_TRUE(code(QString(), {}, true, 0).contains(QStringLiteral("hidesBackButton = NO")));
}

TEST_F(IOSExporterServices, DataAccessAndLocalizedStrings)
{
    // Data access goes through the app delegate, so the only import needed is its header, named
    // with the prefix.
    EXPECT_EQ(exporter._writeImportsForDataSlotAccess(), QStringLiteral("#import \"ZEBAppDelegate.h\"\n"));
    EXPECT_EQ(exporter._writeDataAccessForDataSlotNamed(QStringLiteral("route")),
              QStringLiteral("((ZEBAppDelegate *)UIApplication.sharedApplication.delegate).dataSlot_route"));
    // A slot name the project does not have gives a null string rather than an expression.
    EXPECT_TRUE(exporter._writeDataAccessForDataSlotNamed(QStringLiteral("nothing")).isNull());
    EXPECT_EQ(exporter._writeDataAccessForDataSlotsAsMap(),
              QStringLiteral("((ZEBAppDelegate *)[UIApplication sharedApplication].delegate).dataSlotValues"));
    // The project has no data sheets, so any sheet name gives null.
    EXPECT_TRUE(exporter._writeDataAccessForDataSheetNamed(QStringLiteral("none")).isNull());
    EXPECT_EQ(exporter._writePropertyDeclNamed(QStringLiteral("elemA")), QStringLiteral("@property (nonatomic) UIView *elemA;\n"));

    exporter.enterContentsExportForProjectObject(plain);
    // Without a localization sheet the text becomes an Objective-C literal, and its already
    // escaped quote is passed through unchanged.
    EXPECT_EQ(exporter.localizedStringExpressionForKey(QStringLiteral("hello"), QStringLiteral("Hi \\\"")),
              QStringLiteral("@\"Hi \\\"\""));
    // Adding a localization sheet to the graph changes the result of the very next call, with no
    // new export run.
    project.add(std::make_shared<QBTLocalizationSheetNode>());
    EXPECT_EQ(exporter.localizedStringExpressionForKey(QStringLiteral("hello"), QStringLiteral("Hi")),
              QStringLiteral("ZEBLocalizedString(@\"hello\", @\"\")"));
    // An empty key falls back to a literal even when a sheet exists.
    EXPECT_EQ(exporter.localizedStringExpressionForKey(QString(), QStringLiteral("Hi")), QStringLiteral("@\"Hi\""));
    exporter.exitContentsExportForProjectObject(plain);
}

TEST_F(IOSExporterServices, UtilityClassesAreWrittenOnceAndCompile)
{
    // Counted before writing so that files from the SetUp export are left out of the difference.
    const qsizetype before = exporter.writtenFiles().size();
    const QStringList names = {exporter.writeTappableViewUtilityClass(), exporter.writeAlertViewUtilityClass(),
                               exporter.writeActionSequencerUtilityClass(), exporter.writeTextViewPlaceholderUtilityClass()};
    // Each writer returns the class name it wrote; the text-view category is named without the
    // project prefix.
    EXPECT_EQ(names, (QStringList{"ZEBTappableView", "ZEBAlertView", "ZEBActionSequencer", "UITextView+Placeholder"}));
    EXPECT_EQ(exporter.writeAlertViewUtilityClass(), QStringLiteral("ZEBAlertView"));
    EXPECT_EQ(exporter.writeTappableViewUtilityClass(), QStringLiteral("ZEBTappableView"));
    // Across all six calls, the two repeats included, the list of written files grows by exactly
    // eight.
    EXPECT_EQ(exporter.writtenFiles().size() - before, 8);
    EXPECT_FALSE(exporter.hasRunError());
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const QString implementation = QString::fromUtf8(readAll(sources + QLatin1Char('/') + name + QStringLiteral(".m")));
        // Each implementation is compiled with the sources folder on the include path so that its
        // own header and any it imports resolve.
        EXPECT_TRUE(PlinthObjectiveCCompiles(implementation, {QStringLiteral("-I"), sources}));
    }
    // The sequencer's interface is what generated interaction code calls.
    const QByteArray sequencer = readAll(sources + QStringLiteral("/ZEBActionSequencer.h"));
    for (const char* method : {"- (void)run:(NSArray *)actions;", "- (void)resume;", "- (void)cancel;",
                               "- (void)addFinishAction:(void (^)(void))action;"})
        EXPECT_TRUE(sequencer.contains(method)) << method;
    // The data-sheet base class the run wrote compiles too.
    EXPECT_TRUE(PlinthObjectiveCCompiles(QString::fromUtf8(readAll(sources + QStringLiteral("/ZEBDataSheet.m"))),
                                         {QStringLiteral("-I"), sources}));
}

// --- image sets

TEST_F(IOSExporterServices, ImageSetsKeepTheirVariantsInOrder)
{
    // Each image file holds its own name as bytes, so a copied file can be traced to its source:
    // jpgonly expects sources/jpgonly.jpg to contain b.jpg, the text of file b.jpg.
    QTemporaryDir images;
    const auto image = [&](const QString& name) {
        const QString path = images.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(name.toUtf8());
        return path;
    };
    struct Case {
        const char* name;
        QBTImageAssetDescription description;
        // An empty setFiles means no .imageset is expected; plainJpeg is the expected content of
        // the jpeg copied beside the sources.
        QStringList setFiles; // empty: no image set
        QStringList scales;
        bool original;
        QByteArray plainJpeg; // bytes of the copy in the sources folder, empty: none
    };
    // A lone universal jpeg gets no image set, only a plain copy. With jpegs in a set, the @2x
    // jpeg also goes into sources, as c2.jpg and d2.jpg show, and the set gains
    // template-rendering-intent. In mixed, the iphone_r4 variant keeps that suffix in its file
    // name with scale 2x.
    const Case cases[] = {
        {"pngs", {{"png_universal", image("a.png")}, {"png_universal@2x", image("a2.png")}},
         {"pngs.png", "pngs@2x.png"}, {"1x", "2x"}, false, {}},
        {"jpgonly", {{"jpg_universal", image("b.jpg")}}, {}, {}, false, "b.jpg"},
        {"jpgs", {{"jpg_universal", image("c.jpg")}, {"jpg_universal@2x", image("c2.jpg")}},
         {"jpgs.jpg", "jpgs@2x.jpg"}, {"1x", "2x"}, true, "c2.jpg"},
        {"mixed", {{"png_universal", image("d.png")}, {"jpg_universal@2x", image("d2.jpg")}, {"png_iphone_r4", image("d4.png")}},
         {"mixed.png", "mixed@2x.jpg", "mixed_iphone_r4.png"}, {"1x", "2x", "2x"}, true, "d2.jpg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QLatin1String(c.name);
        exporter.writeImageAsset(c.description, name, nullptr);
        const QString set = exporter.imageAssetsPath() + QLatin1Char('/') + name + QStringLiteral(".imageset");
        // A set directory and an entry in writtenImageAssets are expected together, and only for
        // cases with set files.
        EXPECT_EQ(QFileInfo(set).isDir(), !c.setFiles.isEmpty());
        EXPECT_EQ(exporter.writtenImageAssets().contains(name), !c.setFiles.isEmpty());
        EXPECT_EQ(readAll(sources + QLatin1Char('/') + name + QStringLiteral(".jpg")), c.plainJpeg);
        if (c.setFiles.isEmpty())
            continue;
        // ordered_json keeps keys in file order, which the idiom check below relies on.
        const auto contents = nlohmann::ordered_json::parse(readAll(set + QStringLiteral("/Contents.json")).toStdString());
        QStringList files, scales;
        for (const auto& entry : contents["images"]) {
            files.append(QString::fromStdString(entry["filename"].get<std::string>()));
            scales.append(QString::fromStdString(entry["scale"].get<std::string>()));
            // Each image entry must list idiom as its first key.
            EXPECT_EQ(entry.begin().key(), "idiom");
            // Every file named in Contents.json must actually exist inside the set.
            EXPECT_TRUE(QFileInfo::exists(set + QLatin1Char('/') + files.last()));
        }
        EXPECT_EQ(files, c.setFiles);
        EXPECT_EQ(scales, c.scales);
        EXPECT_EQ(contents["info"]["version"], 1);
        EXPECT_EQ(contents["info"]["author"], "xcode");
        EXPECT_EQ(contents["info"].contains("template-rendering-intent"), c.original);
    }
    // A name that would leave the catalogue is refused.
    ZWLogCapture log;
    exporter.writeImageAsset({{"png_universal", image("e.png")}}, QStringLiteral("../escape"), nullptr);
    // A name with a parent-directory step must not create a set outside the catalogue folder.
    EXPECT_FALSE(QFileInfo::exists(exporter.imageAssetsPath() + QStringLiteral("/../escape.imageset")));
    EXPECT_TRUE(log.contains(QStringLiteral("is not a plain file name")));
}

// --- fonts

TEST_F(IOSExporterServices, FontsAreCheckedAndCopiedWithTheirWarnings)
{
    QTemporaryDir fonts;
    // Font files only need to exist with the right extension; their content is never parsed here.
    const auto fontFile = [&](const QString& name) {
        QFile file(fonts.filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write("font");
        return fonts.filePath(name);
    };
    const QString type1 = fontFile(QStringLiteral("Custom.pfb"));
    const QString collection = fontFile(QStringLiteral("Family.ttc"));
    PlinthTestUseProjectFonts();
    // Two names resolve to local files, a Type 1 .pfb and a .ttc collection; every other name
    // falls through to QBTFontFaceNamed.
    exporter.setFontLookup([&](const QString& name) {
        if (name == QLatin1String("Custom-T1"))
            return QBTFontFace{true, name, QStringLiteral("Custom"), type1};
        if (name == QLatin1String("Family-Regular"))
            return QBTFontFace{true, name, QStringLiteral("Family"), collection};
        return QBTFontFaceNamed(name);
    });

    struct Case {
        const char* font;
        bool accepted;
        const char* newName;
    };
    // Times-Bold is accepted with a new name, while Helvetica Neue and DejaVuSans are accepted
    // unrenamed. The .pfb and .ttc faces, an unknown font and an empty name are refused, and
    // newName stays empty for every case that is not renamed.
    const Case cases[] = {
        {"Times-Bold", true, "TimesNewRomanPS-BoldMT"}, {"Helvetica Neue", true, ""}, {"Custom-T1", false, ""},
        {"Family-Regular", false, ""}, {"NoSuchFont-Bold", false, ""}, {"DejaVuSans", true, ""}, {"", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.font);
        QString newName;
        EXPECT_EQ(exporter.canExportFont(QLatin1String(c.font), &newName), c.accepted);
        EXPECT_EQ(newName, QLatin1String(c.newName));
    }

    // Every font is registered, refused ones included, so that writing the files has to sort them
    // out itself.
    for (const Case& c : cases)
        exporter.registerFontNamed(QLatin1String(c.font), nullptr);
    // Earlier warnings are cleared so only those from writing the font files are compared.
    exporter.warnings().clear();
    exporter._writeFontFiles();
    // Warnings come in registration order: two for wrong file formats and one for a font with no
    // file. The empty name, Times-Bold and Helvetica Neue give neither a warning nor a copied
    // file.
    EXPECT_EQ(exporter.warningsDuringWrite(),
              (QStringList{"Font named 'Custom-T1' is not in expected format (TrueType or OpenType). This font cannot be "
                           "included in iOS app.",
                           "Font named 'Family-Regular' is not in expected format (TrueType or OpenType). This font "
                           "cannot be included in iOS app.",
                           "Could not find file for font 'NoSuchFont-Bold'. This font cannot be included in iOS app."}));
    EXPECT_EQ(exporter.fontFilesByName().keys(), QStringList{"DejaVuSans"});
    EXPECT_EQ(exporter.fontResourceNamesForPlist(), QStringList{"DejaVuSans.ttf"});
    // The copy in the sources folder must hold the same bytes as the font's own file.
    EXPECT_EQ(readAll(sources + QStringLiteral("/DejaVuSans.ttf")), readAll(QBTFontFaceNamed(QStringLiteral("DejaVuSans")).filePath));
    // The refused Type 1 font file must not be copied into the sources.
    EXPECT_FALSE(QFileInfo::exists(sources + QStringLiteral("/Custom.pfb")));
}
