// The iOS view controller writer: the controller of a screen, its scrolling, its layout descriptors, the
// layout overrides of nested blocks and the layout pass.

#include "ViewControllerFixtures.h"

#include "PlinthOracles.h"
#include "PlinthTestSupport.h"
#include "QBTLayoutRule.h"
#include "QBTScreenExportSupport.h"
#include "QBTScrollTriggerGuide.h"
#include "ZWOrderedMap.h"
#include "ZWStringFormat.h"

#include <QRegularExpression>
#include <clocale>

namespace {

QVariantMap view(const QString& className, bool inFlow, const QRectF& frame = QRectF(20, 40, 200, 100))
{
    // Builds the minimal description map the writer reads for one element: the class name, an
    // empty init string, and the in-flow and contributes-to-flow flags both taken from inFlow. The
    // element is always available as a class property and gets a base-format frame that callers
    // may override.
    return {{kQBTAppExportKey_ViewClassName, className},
            {kQBTAppExportKey_ViewInitString, QString()},
            {QStringLiteral("isInLayoutFlow"), inFlow},
            {QStringLiteral("contributesToLayoutFlow"), inFlow},
            {QStringLiteral("availableAsPropertyInClass"), true},
            {QStringLiteral("viewFrameForBaseFormat"), frame}};
}

// Layout code of the kind element descriptions write: the descriptor and the call that applies it.
QString layoutCode(const QBTIOSViewControllerRun& run, const QString& var, const QBTLayoutFramesByScreenFormat& frames,
                   bool top, bool bottom, const QVariantMap& properties = {})
{
    // The descriptor array is written from the element's frames per format, with yOff set and the
    // render sizes of the run's own fragment and formats. The top and bottom flags choose between
    // a number, "NAN" or an added bottom offset, as the descriptor test below checks.
    const QString descs = QBTFragmentWriter_iOS7::writeClipLayoutDescsCodeWithFramesByScreenFormat(
        frames, {}, properties, true, top, bottom, QBTFragmentWriter_iOS7::renderSizesOfFragment(*run.fragment, run.formats));
    // The emitted call refers to format, flowIsHoriz and flowPos, so it only compiles inside
    // generated code that declares those names. The controller test checks that flowPos is
    // declared.
    return ZWFormat(QStringLiteral("NSArray *layoutDescs_%@ = %@;\n[self applyLayout:layoutDescs_%@ toView:self.%@ format:format "
                                   "associatedData:nil flowIsHorizontal:flowIsHoriz flowPosPtr:&flowPos];\n"),
                    var, descs, var, var);
}

::testing::AssertionResult compiles(const ViewControllerRun& run, const QString& fileName)
{
    // The compile sees the output folder, the stub headers for generated iOS code, and a
    // force-included UIKit stub. This lets generated files that import each other, or hand-written
    // headers placed in the folder, resolve.
    return PlinthObjectiveCCompiles(run.text(fileName),
                                    {QStringLiteral("-I") + run.folder.path(), QStringLiteral("-I") + PlinthStubPath(QStringLiteral("generated-ios")),
                                     QStringLiteral("-include"),
                                     PlinthStubPath(QStringLiteral("screen-export/PlinthViewControllerUIKit.h"))});
}

void expectGolden(const ViewControllerRun& run, const QString& fileName)
{
    // The check passes only when the golden comparison returns an empty string. Any other returned
    // text is reported together with the file name.
    EXPECT_EQ(PlinthCompareGolden(QStringLiteral("export_ios/viewcontroller/") + fileName, run.text(fileName).toUtf8()),
              QString())
        << fileName.toStdString();
}

// The project of the golden controller: a screen "Home" with flowing elements, a status bar in the flow,
// a scroll-trigger guide, a nested block showing the stencil "Card" (itself holding a nested block), and a
// drawer "Menu" in the project.
struct HomeFixture {
    // Members are initialised in declaration order, so run must stay first: the initialisers below
    // add the screen and stencils to run.project.
    ViewControllerRun run;
    std::shared_ptr<TableLayoutScreen> home = run.project.add(std::make_shared<TableLayoutScreen>(QStringLiteral("Home")));
    std::shared_ptr<TableLayoutStencil> card = run.project.add(std::make_shared<TableLayoutStencil>(QStringLiteral("Card")));
    std::shared_ptr<TableLayoutStencil> badge = run.project.add(std::make_shared<TableLayoutStencil>(QStringLiteral("Badge")));
    std::shared_ptr<QBTMenuFragment> menu = run.project.add(std::make_shared<QBTMenuFragment>(QStringLiteral("Menu")));
    // The screen's elements, in the order passed to run.write for Home; the order decides which of
    // two competing elements wins.
    QList<QBTClipBaseElementPtr> clips;
    // Card's elements; they are also set as the stencil's layers so that the nested override pass
    // finds them.
    QList<QBTClipBaseElementPtr> cardClips;
    // The Home element that shows Card; it is also needed when the nested layout descriptors are
    // written.
    std::shared_ptr<TableLayoutNestingElement> block;
    std::shared_ptr<TableLayoutNestingElement> cardBadge;

    // Registering class names for the drawer and both stencils lets generated code refer to
    // ZEBCardViewController and the other classes by name, as the block's init string below does.
    HomeFixture()
    {
        // Menu format 1 is the drawer case, as the drawer test at the end of the file shows.
        menu->setMenuFormat(1);
        run.exporter.fragmentClassNamesMap().insert(menu.get(), QStringLiteral("ZEBMenuDrawerViewController"));
        run.exporter.fragmentClassNamesMap().insert(card.get(), QStringLiteral("ZEBCardViewController"));
        run.exporter.fragmentClassNamesMap().insert(badge.get(), QStringLiteral("ZEBBadgeViewController"));

        // The status entry contributes to the layout flow, so the flow starts at the status bar
        // height rather than at zero.
        auto statusBar = std::make_shared<StatusBarTestContainer>();
        auto status = tableElement(QStringLiteral("Status"), home.get());
        status->setContributesToLayoutFlow(true);
        statusBar->entries = {status};
        home->statusBar = statusBar;
        // The guide sits at 600 in format 18. Scaled by the one half used for that format it
        // becomes the 300.0 asserted for revealPointPos, and the name "Reveal point" gives that
        // variable its name.
        home->addScreenGuide(QBTScrollTriggerGuide::screenGuideParallelToXAxisAtPosition(600, 18));
        home->screenGuides().last()->setName(QStringLiteral("Reveal point"));

        auto title = tableElement(QStringLiteral("Title"), home.get());
        // Frames are set for three formats only; formats without a frame get no descriptor entry.
        title->frames = {{4, {20, 80, 600, 90}}, {18, {20, 80, 710, 96}}, {20, {30, 120, 1182, 150}}};
        auto photo = tableElement(QStringLiteral("Photo"), home.get());
        photo->data = {{18, QVariantMap{{QStringLiteral("scale"), 2.5}}}};
        auto buy = tableElement(QStringLiteral("Buy button"), home.get());
        // A screen-edge rule; to match it, the description for this element asks for bottom
        // attachment and not top.
        buy->setLayoutRules({QBTLayoutRule::layoutRuleForScreenEdge(4)});
        block = tableElement<TableLayoutNestingElement>(QStringLiteral("Block"), home.get());
        block->nested = card;
        auto name = tableElement(QStringLiteral("Name"), home.get());
        auto notes = tableElement(QStringLiteral("Notes"), home.get());
        auto map = tableElement(QStringLiteral("Map"), home.get());
        // A second element named "Map": its variable becomes elemMap2, which the description and
        // the location-manager checks rely on.
        auto map2 = tableElement(QStringLiteral("Map"), home.get());
        clips = {title, photo, buy, block, name, notes, map, map2};

        auto caption = tableElement(QStringLiteral("Caption \"quoted\""), card.get());
        // With no layout rules the caption counts as top-attached in the nested overrides, so its
        // y is a number and not "NAN".
        caption->setLayoutRules({});
        // Associated data is given for format 4 only, so only that format's entry carries a data
        // dictionary.
        caption->data = {{4, QVariantMap{{QStringLiteral("tint"), QStringLiteral("blue")}}}};
        // Nesting Badge inside Card gives the second level of overrides, keyed "Badge
        // holder_contentOverrides".
        cardBadge = tableElement<TableLayoutNestingElement>(QStringLiteral("Badge holder"), card.get());
        cardBadge->nested = badge;
        auto dot = tableElement(QStringLiteral("Dot"), badge.get());
        cardClips = {caption, cardBadge};
        card->tiledPatch()->_setLayers({caption, cardBadge});
        badge->tiledPatch()->_setLayers({dot});

        // setUp runs once per written fragment, so every run gets the same scripted descriptions.
        run.content->setUp = [this](ScriptedViewControllerContent& c) { script(c); };
    }

    void script(ScriptedViewControllerContent& c)
    {
        // Called for each element variable of each run. The reference to c is held so that the
        // frames collected during the layout pass can be read when the description is made.
        c.describe = [this, &c](const QBTIOSViewControllerRun& r, const QString& var, QVariantMap& d) {
            // Runs for the drawer and the stencils come here. Only caption variables get a
            // description, an out-of-flow label; every other element of those runs is left with d
            // unchanged.
            if (r.fragment != home.get()) {
                if (var == QStringLiteral("elemCaption\"quoted\"") || var.startsWith(QStringLiteral("elemCaption")))
                    d = view(QStringLiteral("UILabel"), false);
                return;
            }
            // Empty when the layout pass recorded no frames for this variable.
            const QBTLayoutFramesByScreenFormat frames = c.framesByVarName.value(var);
            if (var == QStringLiteral("elemTitle")) {
                d = view(QStringLiteral("UILabel"), true);
                // The init string sets the label text and is written as given into the generated
                // controller.
                d.insert(kQBTAppExportKey_ViewInitString, QStringLiteral("elemTitle.text = @\"Welcome\";"));
                // Title is in the flow and top-attached, and its descriptor properties carry
                // inFlow.
                d.insert(QStringLiteral("repositionCode"), layoutCode(r, var, frames, true, false, {{QStringLiteral("inFlow"), true}}));
                // Scroll code tests revealPointPos, the guide variable the writer declares, so the
                // generated file only compiles if the two names agree.
                d.insert(QStringLiteral("onScrollCode"),
                         QStringLiteral("    if (newBounds.origin.y > revealPointPos && revealPointPos < scrollMaxPos) {\n"
                                        "        self.elemTitle.alpha = 1.0;\n    }"));
                // Title and Photo hand over the same import and property under the coalescing id
                // "helper". The test asserts that each line appears once in the controller.
                r.exporter->writeMethods(nullptr, QStringLiteral("#import \"ZEBTappableView.h\""),
                                         QStringLiteral("@property (nonatomic) BOOL helperReady;"), QStringLiteral("helper"),
                                         r.fragment);
            } else if (var == QStringLiteral("elemPhoto")) {
                d = view(QStringLiteral("ZEBHomePhotoView"), true);
                // A custom class with its own initialiser. The writer then builds the view with
                // [ZEBHomePhotoView photoView], which the hand-written header declares before
                // compiling.
                d.insert(QStringLiteral("isCustomClass"), true);
                d.insert(QStringLiteral("customViewInitializer"), QStringLiteral("[ZEBHomePhotoView photoView]"));
                d.insert(QStringLiteral("repositionCode"), layoutCode(r, var, frames, true, false, {{QStringLiteral("inFlow"), true}}));
                r.exporter->writeMethods(nullptr, QStringLiteral("#import \"ZEBTappableView.h\""),
                                         QStringLiteral("@property (nonatomic) BOOL helperReady;"), QStringLiteral("helper"),
                                         r.fragment);
            } else if (var == QStringLiteral("elemBuyButton")) {
                d = view(QStringLiteral("UIControl"), false);
                // The extra import is collected into the controller's imports.
                d.insert(kQBTAppExportKey_ViewObjCImports, QStringList{QStringLiteral("<QuartzCore/QuartzCore.h>")});
                d.insert(QStringLiteral("repositionCode"), layoutCode(r, var, frames, false, true));
                // Method text is passed through into the controller body.
                d.insert(QStringLiteral("methods"), QStringLiteral("- (void)buyTapped:(id)sender\n{\n}\n"));
            } else if (var == QStringLiteral("elemBlock")) {
                d = view(QStringLiteral("UIView"), false);
                // The block's description names Card as its nested fragment and brings its own
                // init string. That string already assigns self.elemBlock, and the test expects no
                // second assignment line.
                d.insert(QStringLiteral("nestedFragment"), ZWVariant(card));
                d.insert(kQBTAppExportKey_ViewInitString,
                         QStringLiteral("self.vc_elemBlock = [[ZEBCardViewController alloc] initWithNibName:nil bundle:nil];\n"
                                        "self.elemBlock = self.vc_elemBlock.view;\nself.elemBlock.frame = CGRectMake(0, 0, 160, 60);"));
                // The content size is given in points for the nested controller; the stencil's
                // generated file is checked separately for DEFAULT_CONTENT_SIZE.
                d.insert(QStringLiteral("nestedFragmentContentSize"), QSizeF(320, 120));
                // The nested descriptors are written from Card, this run's formats, the block
                // element and its frames, so overrides reach Badge's elements two levels down.
                d.insert(QStringLiteral("nestedFragmentLayoutDescsCode"),
                         r.writer->_writeClipLayoutDescsCodeForNestedFragment(*card, r.formats, *block, frames, *r.exporter));
            } else if (var == QStringLiteral("elemName")) {
                d = view(QStringLiteral("UITextField"), false);
                // Name and Notes both want first responder. The test expects only Notes, the later
                // one in clips, to call becomeFirstResponder.
                d.insert(QStringLiteral("dataCollectionTypeId"), QStringLiteral("text"));
                d.insert(QStringLiteral("wantsFirstResponder"), true);
            } else if (var == QStringLiteral("elemNotes")) {
                d = view(QStringLiteral("UITextView"), false);
                d.insert(QStringLiteral("wantsFirstResponder"), true);
                // Notes is also invisible; this does not stop it from being the first responder.
                d.insert(QStringLiteral("invisible"), true);
            } else if (var == QStringLiteral("elemMap") || var == QStringLiteral("elemMap2")) {
                d = view(QStringLiteral("UIView"), false);
                d.insert(kQBTAppExportKey_ViewObjCImports, QStringList{QStringLiteral("<CoreLocation/CoreLocation.h>")});
                // Both map elements need the location manager. The test expects a single manager
                // and only elemMap's available-code, so the first element's code wins.
                d.insert(QStringLiteral("needsCLLocationManager"), true);
                d.insert(QStringLiteral("CLLocationAvailableCode"),
                         ZWFormat(QStringLiteral("self.%@.hidden = NO;\n"), var));
                // ZWFormat substitutes the variable name for each %@ marker, giving one line per
                // map element.
                d.insert(QStringLiteral("willAppearCode"), ZWFormat(QStringLiteral("self.%@.alpha = 1.0;"), var));
            }
        };
    }

    // Writes the drawer, the nested stencils and the screen.
    bool writeAll()
    {
        // The && stops at the first failed write, and Home is written last. The method returns
        // true only if all four controllers were written.
        return run.write(*menu, {}, QStringLiteral("ZEBMenuDrawerViewController")) &&
               run.write(*badge, {}, QStringLiteral("ZEBBadgeViewController")) &&
               run.write(*card, cardClips, QStringLiteral("ZEBCardViewController")) &&
               run.write(*home, clips, QStringLiteral("ZEBHomeViewController"));
    }
};

void writePhotoViewHeader(const ViewControllerRun& run)
{
    // The custom photo class and the tappable import are not generated, so these headers are
    // written by hand into the output folder before anything is compiled.
    QFile header(run.folder.path() + QStringLiteral("/ZEBHomePhotoView.h"));
    ASSERT_TRUE(header.open(QIODevice::WriteOnly));
    header.write("#import <UIKit/UIKit.h>\n@interface ZEBHomePhotoView : UIView\n+ (instancetype)photoView;\n@end\n");
    QFile tappable(run.folder.path() + QStringLiteral("/ZEBTappableView.h"));
    ASSERT_TRUE(tappable.open(QIODevice::WriteOnly));
    tappable.write("#import <UIKit/UIKit.h>\n");
}

} // namespace

TEST(QBTFragmentWriter_iOS7, WritesTheControllerOfAScreenAsTheGoldenFilesAndItCompiles)
{
    HomeFixture f;
    ZWError error;
    ASSERT_TRUE(f.writeAll()) << f.run.exporter.runError().description.toStdString();
    // This must run after writeAll and before compiles, because the Home controller imports these
    // headers.
    writePhotoViewHeader(f.run);
    // Golden files cover Home, its scroll view and Card. Badge and the drawer are only compiled
    // below.
    for (const QString& name : {QStringLiteral("ZEBHomeViewController.h"), QStringLiteral("ZEBHomeViewController.m"),
                                QStringLiteral("ZEBHomeScrollView.h"), QStringLiteral("ZEBHomeScrollView.m"),
                                QStringLiteral("ZEBCardViewController.h"), QStringLiteral("ZEBCardViewController.m")})
        expectGolden(f.run, name);
    for (const QString& name : {QStringLiteral("ZEBHomeViewController.m"), QStringLiteral("ZEBHomeScrollView.m"),
                                QStringLiteral("ZEBCardViewController.m"), QStringLiteral("ZEBBadgeViewController.m"),
                                QStringLiteral("ZEBMenuDrawerViewController.m")})
        EXPECT_TRUE(compiles(f.run, name)) << name.toStdString();
}

TEST(QBTFragmentWriter_iOS7, ElementRulesOfTheControllerHoldForRepeatedAndSpecialElements)
{
    HomeFixture f;
    ASSERT_TRUE(f.writeAll());
    const QString impl = f.run.text(QStringLiteral("ZEBHomeViewController.m"));
    // Two elements want first responder: only the later one becomes it.
    EXPECT_TRUE(impl.contains(QStringLiteral("[self.elemNotes becomeFirstResponder];")));
    EXPECT_FALSE(impl.contains(QStringLiteral("[self.elemName becomeFirstResponder];")));
    // Two elements need the location manager: one manager, the first element's code.
    EXPECT_EQ(impl.count(QStringLiteral("[[CLLocationManager alloc] init]")), 1);
    EXPECT_EQ(impl.count(QStringLiteral("@property (nonatomic) CLLocationManager *locationManager;")), 1);
    EXPECT_TRUE(impl.contains(QStringLiteral("self.elemMap.hidden = NO;")));
    EXPECT_FALSE(impl.contains(QStringLiteral("self.elemMap2.hidden = NO;")));
    // A nested block held in a property gets the property but no assignment line.
    EXPECT_TRUE(impl.contains(QStringLiteral("@property (nonatomic) UIView *elemBlock;")));
    // The block's own init string assigns self.elemBlock, so no assignment line is written for it,
    // unlike Title at the next line.
    EXPECT_FALSE(impl.contains(QStringLiteral("self.elemBlock = elemBlock;")));
    EXPECT_TRUE(impl.contains(QStringLiteral("self.elemTitle = elemTitle;")));
    // Code handed over twice under one coalescing id is written once.
    EXPECT_EQ(impl.count(QStringLiteral("#import \"ZEBTappableView.h\"")), 1);
    EXPECT_EQ(impl.count(QStringLiteral("@property (nonatomic) BOOL helperReady;")), 1);
    // The flow starts below the status bar, whose element is in the flow.
    EXPECT_TRUE(impl.contains(QStringLiteral("CGFloat flowPos = [UIApplication sharedApplication].statusBarFrame.size.height;")));
    // The guide's position variable is the one trigger code uses.
    EXPECT_TRUE(impl.contains(QStringLiteral("CGFloat revealPointPos = 300.0;")));

    // The stencil: its content size, no keyboard handling and the container walk for navigation.
    const QString card = f.run.text(QStringLiteral("ZEBCardViewController.m"));
    // Card is a stencil, so it gets a default content size and size fitting. It walks
    // containerViewController for navigation, while keyboard handling is written only for the
    // screen.
    EXPECT_TRUE(card.contains(QStringLiteral("static const CGSize DEFAULT_CONTENT_SIZE")));
    EXPECT_TRUE(card.contains(QStringLiteral("- (void)sizeToFitContentHeight")));
    EXPECT_TRUE(card.contains(QStringLiteral("while ([vc respondsToSelector:@selector(containerViewController)])")));
    EXPECT_FALSE(card.contains(QStringLiteral("keyboardDidShow")));
    EXPECT_TRUE(impl.contains(QStringLiteral("keyboardDidShow")));
}

TEST(QBTFragmentWriter_iOS7, NestedBlocksGetOverridesAtAnyDepth)
{
    HomeFixture f;
    ASSERT_TRUE(f.writeAll());
    const QString impl = f.run.text(QStringLiteral("ZEBHomeViewController.m"));
    // The inner block's map under "<name>_contentOverrides" inside the outer map (depth 2).
    EXPECT_TRUE(impl.contains(QStringLiteral("[containerOverrides setObject:overrides forKey:@\"Badge holder_contentOverrides\"];")));
    EXPECT_TRUE(impl.contains(QStringLiteral("forKey:@\"Dot\"];")));
    // A nested element without rules is top-attached: its y is a number, never "NAN".
    const qsizetype caption = impl.indexOf(QStringLiteral("forKey:@\"Caption \\\"quoted\\\"\"];"));
    ASSERT_GE(caption, 0);
    // Cuts out only the caption's entry: from the last "[overrides setObject:" before its key up
    // to the key. Checks on it are therefore not fooled by other elements' entries.
    const QString captionEntry = impl.mid(impl.lastIndexOf(QStringLiteral("[overrides setObject:"), caption),
                                          caption - impl.lastIndexOf(QStringLiteral("[overrides setObject:"), caption));
    EXPECT_FALSE(captionEntry.contains(QStringLiteral("NAN"))) << captionEntry.toStdString();
    // Associated data only for the format that has some.
    EXPECT_TRUE(captionEntry.contains(QStringLiteral("@[@4, @{\n")));
    EXPECT_TRUE(captionEntry.contains(QStringLiteral("@\"tint\": @\"blue\",")));
    // Format 6 gets no data dictionary because the caption's data names format 4 only.
    EXPECT_FALSE(captionEntry.contains(QStringLiteral("@[@6, @{")));
    // The stencils are given back their own size after the nested pass.
    EXPECT_EQ(f.card->overrideSizes.last(), QSizeF());
    EXPECT_EQ(f.card->applied, f.card->defaultScreenFormat());
}

TEST(QBTFragmentWriter_iOS7, ScrollsForFlowGuidesOrATallPortraitOnlyScreen)
{
    struct Case {
        const char* what;
        double extent4;
        bool horizontal;
        bool landscape;
        bool guide;
        bool flow;
        bool scrolls;
    };
    // Without a guide or flow, a portrait-only screen scrolls when its format-4 extent is above
    // 960, or above 640 when the layout is horizontal. With landscape support even 3000 does not
    // scroll, but a scroll-trigger guide or an in-flow element makes it scroll at any extent.
    const Case cases[] = {
        {"portrait 961 px", 961, false, false, false, false, true},
        {"portrait 960 px", 960, false, false, false, false, false},
        {"horizontal 641 px", 641, true, false, false, false, true},
        {"horizontal 640 px", 640, true, false, false, false, false},
        {"landscape too, 3000 px", 3000, false, true, false, false, false},
        {"a scroll-trigger guide", 100, false, true, true, false, true},
        {"a layout flow", 100, false, true, false, true, true},
    };
    for (const Case& c : cases) {
        ViewControllerRun run;
        auto screen = run.project.add(std::make_shared<TableLayoutScreen>(QStringLiteral("Long")));
        // Only format 4 has an extent, and that is the value the thresholds above are measured
        // against.
        screen->extents = {{4, c.extent4}};
        screen->setLayoutIsHorizontal(c.horizontal);
        screen->setSupportsLandscapeLayouts(c.landscape);
        if (c.guide)
            screen->addScreenGuide(QBTScrollTriggerGuide::screenGuideParallelToXAxisAtPosition(50, 18));
        auto element = tableElement(QStringLiteral("Item"), screen.get());
        // Captures c by reference; this holds because run.write runs inside the same loop pass.
        run.content->setUp = [&](ScriptedViewControllerContent& content) {
            content.descriptions.insert(QStringLiteral("elemItem"), view(QStringLiteral("UIView"), c.flow));
        };
        ASSERT_TRUE(run.write(*screen, {element}, QStringLiteral("ZEBLongViewController"))) << c.what;
        // A scrolling screen gets its own scroll view files and a layoutContentView method; a
        // fixed screen gets neither.
        EXPECT_EQ(run.exists(QStringLiteral("ZEBLongScrollView.h")), c.scrolls) << c.what;
        EXPECT_EQ(run.text(QStringLiteral("ZEBLongViewController.m")).contains(QStringLiteral("layoutContentView")), c.scrolls)
            << c.what;
        EXPECT_TRUE(compiles(run, QStringLiteral("ZEBLongViewController.m"))) << c.what;
    }
}

TEST(QBTFragmentWriter_iOS7, DescriptorsScaleEachFormatAndWriteAttachments)
{
    // Render sizes are given only for formats 18 and 20, and yOff defaults to false so that most
    // checks see plain numbers.
    const auto descs = [](const QBTLayoutFramesByScreenFormat& frames, bool top, bool bottom, const QVariantMap& props = {},
                          bool yOff = false) {
        return QBTFragmentWriter_iOS7::writeClipLayoutDescsCodeWithFramesByScreenFormat(
            frames, {{20, {0.008, 0}}}, props, yOff, top, bottom, {{18, {750, 1334}}, {20, {1242, 2208}}});
    };
    // 1242 px in format 20 (a third) → 414.0; 0.004 → 0.0; 12.25 and 12.3 unchanged (after scaling by 1/2).
    EXPECT_EQ(descs({{20, {0, 0, 1242, 3}}}, true, false),
              QStringLiteral("@[\n@[@20, [NSValue valueWithCGRect:CGRectMake(0.0, 0.0, 414.0, 1.0)], [NSValue "
                             "valueWithCGPoint:CGPointMake(0.0, 0.0)]],  // iphone6plus_portrait\n]"));
    // In format 18 every value is halved: 24.5 gives 12.25 and 24.6 gives 12.3, both written
    // unchanged, while 0.008 gives 0.004, written 0.0. With yOff set, y becomes "12.25+yOff".
    EXPECT_EQ(descs({{18, {0.008, 24.5, 24.6, 10}}}, true, false, {}, true),
              QStringLiteral("@[\n@[@18, [NSValue valueWithCGRect:CGRectMake(0.0, 12.25+yOff, 12.3, 5.0)], [NSValue "
                             "valueWithCGPoint:CGPointMake(0.0, 0.0)]],  // iphone6_portrait\n]"));
    // Not top-attached: "NAN"; both edges: a number and the bottom offset; a property and its text.
    EXPECT_TRUE(descs({{18, {0, 100, 10, 10}}}, false, false).contains(QStringLiteral("CGRectMake(0.0, NAN, 5.0, 5.0)")));
    // The bottom offset is measured from the frame's bottom to the render height: 1334 - (100 +
    // 34) = 1200, and halved gives 600.0. y 100 and height 34 give 50.0 and 17.0.
    EXPECT_TRUE(descs({{18, {0, 100, 10, 34}}}, true, true)
                    .contains(QStringLiteral("CGRectMake(0.0, 50.0, 5.0, 17.0)], [NSValue valueWithCGPoint:CGPointMake(0.0, 0.0)], "
                                             "@{ @\"bottomEdgeOffset\": @(600.0) } ],")));
    // Properties are written before the bottom offset, with quotes escaped for Objective-C. With
    // yOff set the offset reads "600.0+yOff".
    EXPECT_TRUE(descs({{18, {0, 100, 10, 34}}}, false, true, {{QStringLiteral("inFlow"), true},
                                                             {QStringLiteral("name"), QStringLiteral("say \"hi\"")}},
                      true)
                    .contains(QStringLiteral("@{ @\"inFlow\": @(YES), @\"name\": @\"say \\\"hi\\\"\", @\"bottomEdgeOffset\": "
                                             "@(600.0+yOff) } ],")));
    // Keyline offsets per format, scaled and with two decimals.
    EXPECT_TRUE(descs({{18, {0, 0, 10, 10}}}, true, false,
                      {{QStringLiteral("offsetToHorizontalKeylineT"), QVariantMap{{QStringLiteral("18"), -33.0}}}})
                    .contains(QStringLiteral("@{ @\"offsetToHorizontalKeylineT\": @(-16.50) } ],")));
    // Formats in ascending order; a format without a frame has no entry.
    const QString two = descs({{20, {0, 0, 3, 3}}, {4, {0, 0, 2, 2}}}, true, false);
    // Entries follow ascending format order whatever order the map was built in, and format 18 has
    // no frame here and so no entry.
    EXPECT_LT(two.indexOf(QStringLiteral("@[@4,")), two.indexOf(QStringLiteral("@[@20,")));
    EXPECT_FALSE(two.contains(QStringLiteral("@[@18,")));
    // The scale per format: a third for 24 and a half for 16, and 1.0 for an unlisted value such
    // as 0x3001.
    EXPECT_EQ(QBTFragmentWriter_iOS7::_fragmentPatchPixelsToDeviceScaleForScreenFormat(24), 1.0 / 3);
    EXPECT_EQ(QBTFragmentWriter_iOS7::_fragmentPatchPixelsToDeviceScaleForScreenFormat(16), 0.5);
    EXPECT_EQ(QBTFragmentWriter_iOS7::_fragmentPatchPixelsToDeviceScaleForScreenFormat(0x3001), 1.0);
}

TEST(QBTFragmentWriter_iOS7, TheLayoutPassVisitsEveryFormatOnceAndPutsTheScreenBack)
{
    ViewControllerRun run;
    // With landscape and tablet support the pass visits twelve formats.
    run.project.root->setSupportsLandscapeLayouts(true);
    run.project.root->setSupportsTabletLayouts(true);
    auto screen = run.project.add(std::make_shared<TableLayoutScreen>(QStringLiteral("Plain")));
    auto element = tableElement(QStringLiteral("Item"), screen.get());
    ASSERT_TRUE(run.write(*screen, {element}, QStringLiteral("ZEBPlainViewController")));
    // The formats of the app once each, portrait first, then the default format again.
    EXPECT_EQ(screen->appliedFormats, (QList<QBTMobileScreenFormat>{4, 6, 18, 20, 24, 16, 3, 5, 17, 19, 23, 15, 18}));
    // One enter and one exit for the whole pass, not one per format.
    EXPECT_EQ(element->entered, 1);
    EXPECT_EQ(element->exited, 1);
    // After the pass the exporter is left at scale 0.5 and base format 6.
    EXPECT_EQ(run.exporter.fragmentPatchPixelsToDeviceUnitsScale(), 0.5);
    EXPECT_EQ(run.exporter.baseScreenFormatForExport(), 6);
    // The element was described with its frame of every format.
    EXPECT_EQ(run.content->last->framesByVarName.value(QStringLiteral("elemItem")).size(), 12);

    // A throwing element: the screen is in its default format without override size afterwards, and the
    // screen's context is closed.
    ViewControllerRun thrown;
    auto stencil = thrown.project.add(std::make_shared<TableLayoutStencil>(QStringLiteral("Tile")));
    auto bad = tableElement(QStringLiteral("Bad"), stencil.get());
    // The element throws when the pass reaches format 18. The write below must let
    // std::runtime_error through and still clean up.
    bad->throwInFormat = 18;
    stencil->setOverrideContentSizeInPoints(QSizeF(10, 10));
    EXPECT_THROW(thrown.write(*stencil, {bad}, QStringLiteral("ZEBTileViewController")), std::runtime_error);
    // Even after the throw the stencil is in format 18 with no override size. The element was
    // exited, the export context stack is empty, and didCollectLayoutFrames was called once.
    EXPECT_EQ(stencil->applied, 18);
    EXPECT_EQ(stencil->overrideSize, QSizeF());
    EXPECT_EQ(bad->exited, 1);
    EXPECT_TRUE(thrown.exporter.exportContextStack().isEmpty());
    EXPECT_EQ(thrown.content->last->calls.count(QStringLiteral("didCollectLayoutFrames")), 1);
}

TEST(QBTFragmentWriter_iOS7, FailuresAreAnsweredWithTheError)
{
    // A template that cannot be read.
    {
        ViewControllerRun run;
        QTemporaryDir templates;
        // An empty temporary folder holds no templates, so the write fails with the template error
        // code and writes no implementation file.
        run.exporter.setTemplatesFolder(templates.path());
        auto screen = run.project.add(std::make_shared<TableLayoutScreen>(QStringLiteral("Plain")));
        ZWError error;
        EXPECT_FALSE(run.write(*screen, {}, QStringLiteral("ZEBPlainViewController"), &error));
        EXPECT_EQ(error.code, kQBTAppExportTemplateError);
        EXPECT_FALSE(run.exists(QStringLiteral("ZEBPlainViewController.m")));
    }
    // A file that cannot be written (a folder stands where it goes).
    {
        ViewControllerRun run;
        // A directory is created where the implementation file should be written, so opening it
        // for writing fails. Only a non-null error is required.
        ASSERT_TRUE(QDir(run.folder.path()).mkpath(QStringLiteral("ZEBPlainViewController.m")));
        auto screen = run.project.add(std::make_shared<TableLayoutScreen>(QStringLiteral("Plain")));
        ZWError error;
        EXPECT_FALSE(run.write(*screen, {}, QStringLiteral("ZEBPlainViewController"), &error));
        EXPECT_FALSE(error.isNull());
    }
    // The content writer's sections fail.
    {
        ViewControllerRun run;
        // When the content writer's sections fail, the error is reported with the template error
        // code and also recorded as the exporter's run error.
        run.content->setUp = [](ScriptedViewControllerContent& c) { c.failSections = true; };
        auto screen = run.project.add(std::make_shared<TableLayoutScreen>(QStringLiteral("Plain")));
        ZWError error;
        EXPECT_FALSE(run.write(*screen, {}, QStringLiteral("ZEBPlainViewController"), &error));
        EXPECT_EQ(error.code, kQBTAppExportTemplateError);
        EXPECT_TRUE(run.exporter.hasRunError());
    }
}

TEST(QBTFragmentWriter_iOS7, TwoRunsWriteTheSameBytesAlsoUnderACommaDecimalLocale)
{
    // The same project is exported twice, the second time under a German Qt default locale and C
    // numeric locale, where the decimal separator is a comma. Identical bytes show that numbers
    // are formatted independently of the locale.
    QByteArray first;
    {
        HomeFixture f;
        ASSERT_TRUE(f.writeAll());
        first = f.run.text(QStringLiteral("ZEBHomeViewController.m")).toUtf8() + f.run.text(QStringLiteral("ZEBCardViewController.m")).toUtf8();
    }
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // setlocale may return null, so "C" is kept as a fallback for restoring.
    const char* savedC = std::setlocale(LC_NUMERIC, nullptr);
    const std::string savedCText = savedC ? savedC : "C";
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    QByteArray second;
    {
        HomeFixture f;
        ASSERT_TRUE(f.writeAll());
        second = f.run.text(QStringLiteral("ZEBHomeViewController.m")).toUtf8() + f.run.text(QStringLiteral("ZEBCardViewController.m")).toUtf8();
    }
    // Both locales are restored before comparing, so later tests run under the original settings.
    std::setlocale(LC_NUMERIC, savedCText.c_str());
    QLocale::setDefault(saved);
    EXPECT_EQ(first, second);
}

TEST(QBTFragmentWriter_iOS7, AScreenExportThroughTheExporterWritesItsController)
{
    // Without a content writer, the exporter's writer writes the controller of a real screen.
    ExportTestProject project;
    QBTAppExporter_iOS7 exporter;
    QTemporaryDir folder;
    // Sets up a real exporter on the test project's graph with the temporary folder as output;
    // there is no scripted content writer.
    exporter._initExportStateWithAppPatch(*project.graph, folder.path(), {}, true);
    exporter.setSourcesPath(folder.path());
    // The app delegate header is written into the folder the compile step includes, next to the
    // generated controller.
    ViewControllerRun::writeAppDelegateHeader(folder.path());
    auto screen = project.add(std::make_shared<TableLayoutScreen>(QStringLiteral("Start")));
    ZWError error;
    // The screen has no elements, so the generated controller holds only the members written for
    // every screen.
    ASSERT_TRUE(QBTWriteIOSViewController(*screen, {}, QStringLiteral("ZEBStartViewController"), std::nullopt, false,
                                          &exporter, &error))
        << error.description.toStdString();
    const QString impl = QString::fromUtf8(readAll(folder.path() + QStringLiteral("/ZEBStartViewController.m")));
    EXPECT_TRUE(impl.contains(QStringLiteral("@implementation ZEBStartViewController")));
    EXPECT_TRUE(PlinthObjectiveCCompiles(impl, {QStringLiteral("-I") + folder.path(),
                                                QStringLiteral("-I") + PlinthStubPath(QStringLiteral("generated-ios")),
                                                QStringLiteral("-include"),
                                                PlinthStubPath(QStringLiteral("screen-export/PlinthViewControllerUIKit.h"))}));
}

TEST(QBTFragmentWriter_iOS7, DrawersAndCustomTabsWriteTheirOwnMembers)
{
    ViewControllerRun run;
    auto drawer = run.project.add(std::make_shared<QBTMenuFragment>(QStringLiteral("Side")));
    // Menu format 1 gives the drawer members: a delegate protocol and a shared controller accessor
    // in the header.
    drawer->setMenuFormat(1);
    auto tabs = run.project.add(std::make_shared<QBTMenuFragment>(QStringLiteral("Tabs")));
    // Menu format 3 gives the custom tab members: a tab container property and
    // showTabViewController.
    tabs->setMenuFormat(3);
    ASSERT_TRUE(run.write(*drawer, {}, QStringLiteral("ZEBSideViewController")));
    ASSERT_TRUE(run.write(*tabs, {}, QStringLiteral("ZEBTabsViewController")));
    const QString drawerHeader = run.text(QStringLiteral("ZEBSideViewController.h"));
    EXPECT_TRUE(drawerHeader.contains(QStringLiteral("@protocol ZEBSideDelegate <NSObject>")));
    EXPECT_TRUE(drawerHeader.contains(QStringLiteral("+ (ZEBSideViewController *)sharedViewController;")));
    const QString tabsImpl = run.text(QStringLiteral("ZEBTabsViewController.m"));
    EXPECT_TRUE(tabsImpl.contains(QStringLiteral("self.tabContainer = tabContainer;")));
    EXPECT_TRUE(tabsImpl.contains(QStringLiteral("- (void)showTabViewController:(UIViewController *)viewController")));
    // The custom tab lays out the drawer of the project too.
    EXPECT_TRUE(tabsImpl.contains(QStringLiteral("drawer = [ZEBSideViewController sharedViewController];")));
    EXPECT_TRUE(compiles(run, QStringLiteral("ZEBSideViewController.m")));
    EXPECT_TRUE(compiles(run, QStringLiteral("ZEBTabsViewController.m")));
}
