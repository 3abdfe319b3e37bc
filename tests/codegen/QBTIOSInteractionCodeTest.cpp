/*
 * Drives the iOS interaction writer through a small project graph and checks the Objective-C it
 * writes for tap, long-press, go-to, go-back, show/hide, published, send-data and
 * triggered-animation actions. Each test builds a Stage or SendStage, places elements on the
 * screen being written, then calls enter to name the elements and open that screen's export
 * context. It then asks QBTElementExportWriter for an action method or for trigger code.
 * Stage::controller wraps that text with element properties and with the imports, declarations and
 * methods the writer handed over to the exporter. expectController compares the result with a
 * golden file and compiles it against the generated-ios headers, so enter must run before any
 * writing, and the opened context is closed when the Stage is destroyed.
 */
#include "InteractionTestDoubles.h"
#include "PlinthOracles.h"
#include "PlinthTestSupport.h"
#include "QBTCodeGenHelpers.h"
#include "QBTExportContext.h"
#include "QBTFragmentWriter.h"
#include "QBTIOSInteractionWriter.h"
#include "QBTInteractionCodeNames.h"
#include "QBTInteractionCodeSupport.h"
#include "QBTScrollTriggerGuide.h"
#include "QBTDocument.h"
#include "QBTScriptedAnimation.h"
#include "ZWLog.h"
#include "ZWOrderedMap.h"
#include "ZWStringFormat.h"

#include <gtest/gtest.h>
#include <cmath>

namespace {

// A project graph with the screen "Home" (being written), the screen "Detail" (written as
// ZEBDetailViewController) and whatever a test adds; elements are placed on Home.
struct Stage {
    // Holds every node the exporter can resolve. Home and Detail are added in the constructor;
    // tests add slots, sheets, services and extra screens here before calling enter.
    std::shared_ptr<QBTAppPatch> graph = std::make_shared<QBTAppPatch>();
    // Set in the constructor's initializer list, so a caller can pass another screen type, such as
    // the stencil screen. Elements are always placed on this screen.
    std::shared_ptr<ActionTestScreen> home;
    // The only screen given a controller class name. That is why a go-to to it writes
    // ZEBDetailViewController, while a go-to to any other screen finds no class.
    std::shared_ptr<ActionTestScreen> detail = std::make_shared<ActionTestScreen>(QStringLiteral("Detail"));
    InteractionTestExporter exporter;
    // Element order decides the var names: two elements with the same name become elemButton and
    // elemButton2, in the order they were added.
    QList<ZWObjectPtr> elements;
    // Null until enter runs; the destructor uses it to close exactly the context that was opened.
    QBTFragmentPtr written;

    // A null screen falls back to a plain ActionTestScreen named Home.
    explicit Stage(std::shared_ptr<ActionTestScreen> screen = nullptr)
        : home(screen ? screen : std::make_shared<ActionTestScreen>(QStringLiteral("Home")))
    {
        graph->addNode(home);
        graph->addNode(detail);
        // Registering Detail by pointer lets go-to and send-data actions resolve its class name.
        exporter.screenClasses.insert(detail.get(), QStringLiteral("ZEBDetailViewController"));
    }
    ~Stage()
    {
        // Closes the context opened by enter, so the exporter holds no open context once the Stage
        // is gone. A Stage that never entered has nothing to close.
        if (written)
            exporter.exitContentsExportForProjectObject(written);
    }

    // Defaults to ActionTestClip. Tests pass QBTProgressIndicatorClip or QBTGridContainerClip to
    // get the property types that controller writes for those.
    template <class T = ActionTestClip> std::shared_ptr<T> add(const QString& name)
    {
        auto element = VivuLayer::create<T>(name);
        // Placing on home makes the element part of Home's contents, whichever fragment enter is
        // later given.
        home->place(element);
        elements.append(element);
        return element;
    }
    // Names the elements and enters the context of the screen being written (Home unless given).
    void enter(const QBTFragmentPtr& screen = nullptr)
    {
        // Rebuilt from the whole graph on each call, so nodes added after construction are taken
        // in as long as they are added before enter.
        exporter._initExportStateForDataSlotsAndAppDataKeys(*graph);
        written = screen ? screen : home;
        // Var names come from all placed elements relative to Home, even when a drawer fragment is
        // the one entered. Element code therefore refers to the self.elem... names that controller
        // declares.
        exporter.enterContentsExportForProjectObject(written,
                                                     QBTFragmentWriter::_assignVarNamesToClips(elements, home.get(), exporter));
    }
    // Returns the name assigned during enter, such as elemButton; it is only meaningful after
    // enter.
    QString varName(const QBTClipBaseElementPtr& element) const { return exporter.varNameForWrittenClip(element.get()); }
    QString actionMethod(const QBTClipBaseElementPtr& element, const QBTInteractEventSequencePtr& events,
                         const QString& methodName = QString())
    {
        // An empty methodName falls back to the element's default tap method name, e.g.
        // sendTapAction: for the element named Send.
        const QString name = methodName.isEmpty()
            ? QBTElementExportWriter(*element, &exporter)->iosTapActionMethodName(&exporter)
            : methodName;
        // A fresh writer is made per call. The returned text is the method itself; imports and
        // helper methods go to the exporter's tables, which handedOver reads back.
        return QBTElementExportWriter(*element, &exporter)
            ->writeIOSActionMethodForInteractEvents(events, name, &exporter, varName(element));
    }

    // What elements handed over for the screen being written: methods, imports, declarations.
    QString handedOver(std::shared_ptr<ZWOrderedMap> (QBTAppExporter::*table)(const ZWObject*) const) const
    {
        QString text;
        // A table with no entry for the screen yields an empty string. Keys are walked in the
        // map's order, so the joined text comes out the same on every run.
        if (const auto map = (exporter.*table)(written.get())) {
            for (const QString& key : map->allKeys())
                text += map->valueForKey(key).toString();
        }
        return text;
    }

    // The screen's controller class around `code`: the members element code uses, a property per element,
    // and everything the elements handed over.
    QString controller(const QString& code) const
    {
        QString properties;
        // Before enter there is no context, and no element properties are written.
        if (const auto context = exporter._contextForExportingProjectObject(written.get())) {
            for (const QString& name : context->clipsByVarName()->allKeys()) {
                const auto element = ZWObjectFromVariant<ZWObject>(context->clipsByVarName()->valueForKey(name));
                // Progress indicators get UIActivityIndicatorView so that the indicator block's
                // startAnimating calls compile. Every other element gets TestElementView with its
                // text property.
                const bool progress = std::dynamic_pointer_cast<QBTProgressIndicatorClip>(element) != nullptr;
                properties += ZWFormat(QStringLiteral("@property (nonatomic, strong) %@ *%@;\n"),
                                       progress ? QStringLiteral("UIActivityIndicatorView") : QStringLiteral("TestElementView"),
                                       name);
                // Every element gets a _dataSheetValue string, because a URL or value read from a
                // data-sheet column uses self.elem..._dataSheetValue.
                properties += ZWFormat(QStringLiteral("@property (nonatomic, copy) NSString *%@_dataSheetValue;\n"), name);
                // Grid containers also expose their own data sheet, which the send code reads as
                // self.elemItemsDataSheet.
                if (std::dynamic_pointer_cast<QBTGridContainerClip>(element))
                    properties += ZWFormat(QStringLiteral("@property (nonatomic, strong) ZEBDataSheet *%@DataSheet;\n"), name);
            }
        }
        // The order is what lets the file compile. Imports come first, then the class interface
        // with the fixed members element code relies on (delegate, deferredDataSlotUpdates,
        // dataSheet, scrollView), then element properties and handed-over declarations. Last comes
        // one implementation holding the given code followed by the handed-over methods.
        return QStringLiteral("#import <UIKit/UIKit.h>\n#import \"ZEBAppDelegate.h\"\n#import \"ZEBMenuViewController.h\"\n#import \"ZEBTappableView.h\"\n#import \"ZEBDetailViewController.h\"\n") +
               handedOver(&QBTAppExporter::_importsWrittenInExportForProjectObject) +
               QStringLiteral("\n@interface TestElementView : UIView\n@property (nonatomic, copy) NSString *text;\n@end\n\n"
                              "@interface ZEBHomeViewController : UIViewController\n"
                              "@property (nonatomic, weak) id delegate;\n"
                              "@property (nonatomic, strong) NSMutableSet *deferredDataSlotUpdates;\n"
                              "@property (nonatomic, strong) ZEBDataSheet *dataSheet;\n"
                              "@property (nonatomic) NSInteger dataSheetRowIndex;\n"
                              "@property (nonatomic, strong) UIScrollView *scrollView;\n"
                              "@property (nonatomic, strong) UIViewController *containerViewController;\n") +
               properties + handedOver(&QBTAppExporter::_privateHeaderDeclsWrittenInExportForProjectObject) +
               QStringLiteral("@end\n\n@implementation ZEBHomeViewController\n\n"
                              "- (UINavigationController *)parentNavigationController\n{\n    return self.navigationController;\n}\n\n") +
               code + QStringLiteral("\n") + handedOver(&QBTAppExporter::_methodsWrittenInExportForProjectObject) +
               QStringLiteral("@end\n");
    }
};

// The controller matches its golden file and passes the compiler against our UIKit stubs.
void expectController(const QString& golden, const QString& source)
{
    // An empty result means the golden file matched; any other string is the reported difference
    // and appears in the failure message.
    EXPECT_EQ(PlinthCompareGolden(QStringLiteral("codegen/interaction/") + golden + QStringLiteral(".m"), source.toUtf8()),
              QString());
    // The include path points at the generated-ios headers, so the imports at the top of the
    // controller resolve.
    EXPECT_TRUE(PlinthObjectiveCCompiles(source, {QStringLiteral("-I"), PlinthStubPath(QStringLiteral("generated-ios"))}));
}

} // namespace

// --- sequencing

TEST(QBTIOSInteractionCode, OneSynchronousActionIsWrittenInPlace)
{
    Stage stage;
    auto button = stage.add(QStringLiteral("Open \"site\""));
    stage.enter();
    // The URL carries a quote and a newline, so the literal must escape both; the check below
    // expects \" and \n inside the @"..." string.
    const QString method = stage.actionMethod(button, InteractionTestSequence({InteractionTestOpenURL(QStringLiteral("https://example.org/?q=\"a\"\n"))}));
    // A single synchronous step needs no sequencer: its code goes straight into the method body
    // and no sequencer import is handed over.
    EXPECT_FALSE(method.contains(QStringLiteral("actionSequencer")));
    EXPECT_TRUE(method.contains(QStringLiteral("URLWithString:@\"https://example.org/?q=\\\"a\\\"\\n\"")));
    EXPECT_FALSE(stage.handedOver(&QBTAppExporter::_importsWrittenInExportForProjectObject).contains(QStringLiteral("Sequencer")));
    expectController(QStringLiteral("open-url"), stage.controller(method));

    // No URL at all opens the empty one.
    EXPECT_TRUE(stage.actionMethod(button, InteractionTestSequence({InteractionTestStep(QBTInteractEventActionOpenURL)}))
                    .contains(QStringLiteral("URLWithString:@\"\"")));
}

TEST(QBTIOSInteractionCode, TwoActionsRunThroughTheSequencerAndKindsWithoutCodeStillCount)
{
    Stage stage;
    auto button = stage.add(QStringLiteral("Button"));
    stage.enter();
    auto back = InteractionTestStep(QBTInteractEventActionGoBack);
    // An empty animation id gives an unanimated go-back, hence popViewControllerAnimated:NO. A
    // named id such as fade or slide gives YES in later tests.
    back->setAnimationId(QStringLiteral(""));
    const QString method = stage.actionMethod(button, InteractionTestSequence({InteractionTestOpenURL(QStringLiteral("https://example.org")), back}));
    EXPECT_TRUE(method.contains(QStringLiteral("popViewControllerAnimated:NO")));
    // Each of the two steps becomes its own sequencer block that returns YES so the next block
    // runs at once; that gives exactly two.
    EXPECT_EQ(method.count(QStringLiteral("return YES;")), 2);
    // Once steps run through the sequencer, its header is handed over to the screen's imports
    // rather than written into the method.
    EXPECT_TRUE(stage.handedOver(&QBTAppExporter::_importsWrittenInExportForProjectObject)
                    .contains(QStringLiteral("#import \"ZEBActionSequencer.h\"")));
    expectController(QStringLiteral("two-actions"), stage.controller(method));

    // Kinds 4 and 2048 write nothing, yet each keeps its block.
    const QString reserved = stage.actionMethod(
        button, InteractionTestSequence({InteractionTestStep(QBTInteractEventActionTriggerAnimation), InteractionTestStep(QBTInteractEventActionCode)}));
    // Even steps with no code of their own produce sequencer blocks, so a sequence of two still
    // goes through actionSequencer.
    EXPECT_TRUE(reserved.contains(QStringLiteral("[actionSequencer run:@[")));
    // The indentation is part of the match: each empty block body sits twelve spaces in and ends
    // with a comma before the next block.
    EXPECT_EQ(reserved.count(QStringLiteral("^BOOL {\n            return YES;\n        },")), 2);
}

TEST(QBTIOSInteractionCode, AsynchronousScreenActionsAndTheProgressIndicator)
{
    // The screen's own action code carries both placeholders. The writer must replace each of
    // them, as the check for leftover {{ACTION_ markers shows.
    const QString reload =
        QStringLiteral("[self.dataSheet reloadWithCompletion:^(BOOL ok) {\n    if (ok) {\n        {{ACTION_FINISHED}}\n"
                       "    } else {\n        {{ACTION_CANCELED}}\n    }\n}];\n");
    // golden names the file to compare with, indicator places a progress indicator, and blocks
    // makes that indicator block user input.
    struct Case {
        const char* golden;
        bool indicator;
        bool blocks;
    };
    for (const Case& c : {Case{"screen-action", false, false}, Case{"screen-action-progress", true, false},
                          Case{"screen-action-blocking", true, true}}) {
        SCOPED_TRACE(c.golden);
        Stage stage;
        // The code is looked up on the screen under refreshDataSheet, the same identifier the
        // custom action is created with below.
        stage.home->actionCode.insert(QStringLiteral("refreshDataSheet"), reload);
        auto button = stage.add(QStringLiteral("Refresh"));
        if (c.indicator)
            stage.add<QBTProgressIndicatorClip>(QStringLiteral("Spinner"))->setBlocksUserInput(c.blocks);
        stage.enter();
        auto action = std::make_shared<QBTCustomInteractEventAction>(QStringLiteral("refreshDataSheet"), stage.home);
        // Asynchronous and interactive: with an indicator present, the action's block returns NO
        // and the action's completion resumes the sequencer.
        action->setAsync(true);
        action->setInteractive(true);
        const QString method = stage.actionMethod(button, InteractionTestSequence({InteractionTestStep(QBTInteractEventActionScreenLevelAction, action)}));
        EXPECT_FALSE(method.contains(QStringLiteral("{{ACTION_")));
        // Without an indicator the single async step is written in place. The sequencer only
        // appears when the indicator adds its own block ahead of the action.
        EXPECT_EQ(method.contains(QStringLiteral("actionSequencer")), c.indicator);
        if (c.indicator) {
            // The indicator's block comes first; the action's block waits for the action to finish.
            EXPECT_LT(method.indexOf(QStringLiteral("startAnimating")), method.indexOf(QStringLiteral("reloadWithCompletion")));
            EXPECT_TRUE(method.contains(QStringLiteral("return NO;")));
            EXPECT_TRUE(method.contains(QStringLiteral("[actionSequencer resume];")));
        }
        // Interaction events are ignored only when the indicator blocks user input, which only the
        // third case sets.
        EXPECT_EQ(method.contains(QStringLiteral("beginIgnoringInteractionEvents")), c.blocks);
        expectController(QString::fromLatin1(c.golden), stage.controller(method));
    }
}

// --- going back and going to

TEST(QBTIOSInteractionCode, GoingBackFromADrawerAsksItsDelegate)
{
    Stage stage;
    auto drawer = std::make_shared<QBTMenuFragment>(QStringLiteral("Menu"));
    // The drawer format makes going back ask the delegate to dismiss, instead of popping a
    // navigation controller.
    drawer->setMenuFormat(QBTMenuFormatDrawer);
    auto item = stage.add(QStringLiteral("Close"));
    // The drawer is entered as the written fragment, while the element stays placed on Home and
    // keeps the var name Home gave it.
    stage.enter(drawer);
    auto back = InteractionTestStep(QBTInteractEventActionGoBack);
    // A non-empty animation id makes the delegate call pass animated YES.
    back->setAnimationId(QStringLiteral("fade"));
    const QString method = stage.actionMethod(item, InteractionTestSequence({back}));
    EXPECT_TRUE(method.contains(QStringLiteral("[self.delegate drawer:self shouldDismissViewControllerAnimated:YES];")));
    expectController(QStringLiteral("drawer-go-back"), stage.controller(method));
}

TEST(QBTIOSInteractionCode, AGoToWithoutAWrittenClassGoesBackWithAWarning)
{
    Stage stage;
    // Orphan is in the graph but has no entry in screenClasses, so no controller class can be
    // found for it.
    auto orphan = std::make_shared<ActionTestScreen>(QStringLiteral("Orphan"));
    stage.graph->addNode(orphan);
    auto button = stage.add(QStringLiteral("Next"));
    stage.enter();
    // Captures log lines from here on, so only messages from writing this method are counted.
    ZWLogCapture log;
    auto toOrphan = InteractionTestStep(QBTInteractEventActionGoToTarget, orphan);
    toOrphan->setAnimationId(QStringLiteral("slide"));
    // The go-to to Detail declares a typed viewCtrl. The go-to to Orphan falls back to an animated
    // pop, logs once and records one warning.
    const QString method = stage.actionMethod(button, InteractionTestSequence({InteractionTestStep(QBTInteractEventActionGoToTarget, stage.detail), toOrphan}));
    EXPECT_TRUE(method.contains(QStringLiteral("ZEBDetailViewController *viewCtrl")));
    EXPECT_TRUE(method.contains(QStringLiteral("popViewControllerAnimated:YES")));
    EXPECT_EQ(log.count(QStringLiteral("no class for interact target")), 1);
    ASSERT_EQ(stage.exporter.warningsDuringWrite().size(), 1);
    // The warning quotes the element's name, Next, so the message points at the element the action
    // belongs to.
    EXPECT_TRUE(stage.exporter.warningsDuringWrite()[0].contains(QStringLiteral("'Next'")));
    expectController(QStringLiteral("go-to"), stage.controller(method));

    // Collecting target classes for a go-to to Detail yields exactly its one class name.
    EXPECT_EQ(QBTElementExportWriter(*button, &stage.exporter)
                  ->collectIOSClassNamesTargetedByInteractEvent(InteractionTestStep(QBTInteractEventActionGoToTarget, stage.detail),
                                                                &stage.exporter),
              std::set<QString>{QStringLiteral("ZEBDetailViewController")});
    // A send's success and failure targets are both collected, but Orphan has no class, so the set
    // still holds only ZEBDetailViewController.
    auto send = InteractionTestStep(QBTInteractEventActionSendData);
    send->setPostActionTargetInProject_onSuccess(stage.detail);
    send->setPostActionTargetInProject_onFailure(orphan);
    EXPECT_EQ(QBTElementExportWriter(*button, &stage.exporter)
                  ->collectIOSClassNamesTargetedByInteractEvent(send, &stage.exporter),
              std::set<QString>{QStringLiteral("ZEBDetailViewController")});
}

// --- touch

TEST(QBTIOSInteractionCode, TapWiringNamesEveryTapMethodOnceAndWaitsForTheTouchEndInStencils)
{
    // Runs once for a plain screen and once for a stencil; only the stencil must delay the tap
    // until the touch ends.
    for (const bool stencil : {false, true}) {
        SCOPED_TRACE(stencil);
        Stage stage(stencil ? std::make_shared<StencilTestScreen>(QStringLiteral("Card"))
                            : std::make_shared<ActionTestScreen>(QStringLiteral("Home")));
        auto first = stage.add(QStringLiteral("Button"));
        // A second element with the same name checks that tap methods stay unique: button and
        // button2.
        auto second = stage.add(QStringLiteral("Button"));
        auto quiet = stage.add(QStringLiteral("Label"));
        for (const auto& element : {first, second}) {
            element->setEnabledInteractions(QBTTouchInteractionTap);
            element->setInteractEvents(InteractionTestSequence({InteractionTestOpenURL(QStringLiteral("https://example.org"))}), QBTTouchInteractionTap);
        }
        // The label turns off its default touch and has no events, so its writer returns false and
        // adds nothing.
        quiet->defaultTouch = false;
        quiet->setEnabledInteractions(QBTTouchInteractionTap);
        stage.enter();

        QString methods;
        QString initializers;
        // Both writers append into the same methods and initializers strings, which is how
        // uniqueness across elements is checked.
        for (const auto& element : {first, second})
            EXPECT_TRUE(QBTElementExportWriter(*element, &stage.exporter)
                            ->writeIOSTouchInteractionMethodsPtr(&methods, &initializers, &stage.exporter,
                                                                 stage.varName(element)));
        EXPECT_FALSE(
            QBTElementExportWriter(*quiet, &stage.exporter)
                ->writeIOSTouchInteractionMethodsPtr(&methods, &initializers, &stage.exporter, stage.varName(quiet)));
        EXPECT_TRUE(methods.contains(QStringLiteral("- (void)buttonTapAction:(id)sender")));
        EXPECT_TRUE(methods.contains(QStringLiteral("- (void)button2TapAction:(id)sender")));
        EXPECT_TRUE(initializers.contains(QStringLiteral("elemButton2.tapAction = @selector(button2TapAction:);")));
        // Two tappable elements on a stencil give two touch-end lines; a plain screen gives none.
        EXPECT_EQ(initializers.count(QStringLiteral("sendTapActionOnTouchEnd = YES;")), stencil ? 2 : 0);

        // The initializers refer to elemButton and elemButton2 as locals. viewDidLoad therefore
        // declares both before the initializer text so the controller compiles.
        const QString viewDidLoad = ZWFormat(QStringLiteral("- (void)viewDidLoad\n{\n%@}\n\n"),
                                             VivuIndentedString(QStringLiteral("ZEBTappableView *elemButton = [[ZEBTappableView alloc] init];\n"
                                                                               "ZEBTappableView *elemButton2 = [[ZEBTappableView alloc] init];\n") +
                                                                    initializers,
                                                                4));
        expectController(stencil ? QStringLiteral("tap-stencil") : QStringLiteral("tap"),
                         stage.controller(methods + viewDidLoad));
    }
}

TEST(QBTIOSInteractionCode, TouchHandlersOfACustomViewClassFollowTheTapSwitch)
{
    // Made without a Stage and written with a null exporter, because these handlers belong to a
    // custom view class rather than a screen controller.
    auto element = VivuLayer::create<ActionTestClip>(QStringLiteral("Card"));
    QString header = QStringLiteral("old");
    QString impl = QStringLiteral("old");
    // Both outputs start as "old" and come back empty. So the call replaces the strings rather
    // than appending, and with no enabled interaction it writes no handlers.
    QBTElementExportWriter(*element, nullptr)->writeDefaultIOSTouchActionHeader(&header, &impl);
    EXPECT_TRUE(header.isEmpty() && impl.isEmpty());

    // Tap and long press are enabled together, so the header and implementation get handlers for
    // both.
    element->setEnabledInteractions(QBTTouchInteractionTap | QBTTouchInteractionLongPress);
    QBTElementExportWriter(*element, nullptr)->writeDefaultIOSTouchActionHeader(&header, &impl);
    // The handlers are wrapped in a minimal ZEBCardView class so the golden file and the compiler
    // see them in context.
    const QString source = QStringLiteral("#import <UIKit/UIKit.h>\n\n@interface ZEBCardView : UIView\n") + header +
                           QStringLiteral("@end\n\n@implementation ZEBCardView\n\n") + impl + QStringLiteral("@end\n");
    expectController(QStringLiteral("touch-handlers"), source);
}

TEST(QBTIOSInteractionCode, ALongPressMethodTakesTheGestureRecognizer)
{
    Stage stage;
    auto button = stage.add(QStringLiteral("Button"));
    stage.enter();
    // A method name with LongPress selects the long-press signature, whose argument is the gesture
    // recognizer rather than sender.
    const QString method =
        stage.actionMethod(button, InteractionTestSequence({InteractionTestOpenURL(QStringLiteral("https://example.org")), InteractionTestStep(QBTInteractEventActionGoBack)}),
                           QStringLiteral("buttonLongPressAction:"));
    EXPECT_TRUE(method.startsWith(QStringLiteral("- (void)buttonLongPressAction:(UILongPressGestureRecognizer *)gestureRecognizer\n")));
    // The handed-over import is keyed by screen, element var name and gesture, here
    // Home::button::action::longPress.
    EXPECT_TRUE(stage.exporter._importsWrittenInExportForProjectObject(stage.written.get())
                    ->containsKey(QStringLiteral("Home::button::action::longPress")));
    expectController(QStringLiteral("long-press"), stage.controller(method));
}

TEST(QBTIOSInteractionCode, AURLFromADataSheetColumnIsReadFromTheElementsValue)
{
    Stage stage;
    auto button = stage.add(QStringLiteral("Visit"));
    stage.enter();
    auto open = InteractionTestStep(QBTInteractEventActionOpenURL);
    // A column name switches the URL source from a fixed string to the element's row value. That
    // value is read from its _dataSheetValue property and trimmed.
    open->setDataSourceColumnName(QStringLiteral("website"));
    const QString method = stage.actionMethod(button, InteractionTestSequence({open}));
    EXPECT_TRUE(method.contains(QStringLiteral("[self.elemVisit_dataSheetValue stringByTrimmingCharactersInSet:")));
    // The written code also carries an NSLog for the case where the column yields no URL.
    EXPECT_TRUE(method.contains(QStringLiteral("NSLog(@\"** %s: no URL provided")));
    expectController(QStringLiteral("open-url-column"), stage.controller(method));
}

// --- show or hide

TEST(QBTIOSInteractionCode, ShowHideSetsTheElementsHiddenFlag)
{
    Stage stage;
    auto button = stage.add(QStringLiteral("Toggle"));
    // The name contains the sequence that closes an Objective-C comment. The written comment
    // breaks it up as Panel * / A, while the var name drops the punctuation, giving elemPanelA.
    auto a = stage.add(QStringLiteral("Panel */ A"));
    auto b = stage.add(QStringLiteral("Panel B"));
    auto c = stage.add(QStringLiteral("Panel C"));
    stage.enter();
    QList<QBTInteractEventDescriptorPtr> steps;
    const QList<QBTClipBaseElementPtr> panels{a, b, c};
    // Modes 0, 1 and 2 go to panels A, B and C in turn: 0 hides, 1 shows and 2 toggles, as the
    // three checks below expect.
    for (qsizetype mode = 0; mode < 3; ++mode) {
        // The target is the panel's clip container, not the element itself.
        auto change = InteractionTestStep(QBTInteractEventActionShowHide, panels[mode]->clipContainer());
        change->setChangeLayoutMode(quint64(mode));
        steps.append(change);
    }
    // A screen is not a valid show/hide target; this step writes an ERROR comment and logs once
    // instead of writing code.
    steps.append(InteractionTestStep(QBTInteractEventActionShowHide, stage.detail));
    ZWLogCapture log;
    const QString method = stage.actionMethod(button, InteractionTestSequence(steps));
    EXPECT_TRUE(method.contains(QStringLiteral("self.elemPanelA.hidden = YES;")));
    EXPECT_TRUE(method.contains(QStringLiteral("self.elemPanelB.hidden = NO;")));
    EXPECT_TRUE(method.contains(QStringLiteral("self.elemPanelC.hidden = !self.elemPanelC.hidden;")));
    EXPECT_TRUE(method.contains(QStringLiteral("// Reveal or hide element 'Panel * / A'")));
    EXPECT_TRUE(method.contains(QStringLiteral("// ERROR: invalid target for this action: ")));
    EXPECT_EQ(log.count(QStringLiteral("invalid target for 'changeLayout'")), 1);
    expectController(QStringLiteral("show-hide"), stage.controller(method));
}

TEST(QBTIOSInteractionCode, ADrawerTargetIsToggledThroughTheDrawerTemplate)
{
    // Display style 0 pushes the content aside and style 1 does not, as the drawerPushesAside
    // checks show.
    for (const quint64 style : {quint64(0), quint64(1)}) {
        SCOPED_TRACE(style);
        Stage stage;
        auto drawer = std::make_shared<QBTMenuFragment>(QStringLiteral("Menu"));
        drawer->setMenuFormat(QBTMenuFormatDrawer);
        drawer->setMenuDisplayStyle(style);
        // The width in points feeds the drawerWidth constant in the handed-over toggle method.
        drawer->setContentSizeInPoints(QSizeF(270, 500));
        stage.graph->addNode(drawer);
        // The drawer must be in both places: the class-name map yields
        // toggleVisible_ZEBMenuViewController, and registration records the class as written.
        stage.exporter.fragmentClassNamesMap().insert(drawer.get(), QStringLiteral("ZEBMenuViewController"));
        stage.exporter._registerWrittenClassName(QStringLiteral("ZEBMenuViewController"), drawer.get());
        // Never added to the graph or registered, so it has no exported class and showing it
        // writes an ERROR comment instead.
        auto unwritten = std::make_shared<QBTMenuFragment>(QStringLiteral("Other"));
        auto button = stage.add(QStringLiteral("Menu"));
        stage.enter();
        const QString method = stage.actionMethod(
            button, InteractionTestSequence({InteractionTestStep(QBTInteractEventActionShowHide, drawer)}));
        EXPECT_TRUE(method.contains(QStringLiteral("[self toggleVisible_ZEBMenuViewController];")));
        // The toggle method, its tap catcher and the delegate dismissal method are handed over to
        // the screen's methods, not written into the action method.
        const QString methods = stage.handedOver(&QBTAppExporter::_methodsWrittenInExportForProjectObject);
        // The expected width is 270 points times the pixels per point of format 6, halved, rounded
        // and written with one decimal.
        const QString width = ZWFormat(QStringLiteral("%.1f"), std::round(270 * QBTMobileScreenFormatPixelsPerPoint(6) * 0.5));
        EXPECT_TRUE(methods.contains(QStringLiteral("const CGFloat drawerWidth = ") + width + QStringLiteral(";")));
        EXPECT_TRUE(methods.contains(style == 0 ? QStringLiteral("drawerPushesAside = YES;") : QStringLiteral("drawerPushesAside = NO;")));
        EXPECT_TRUE(methods.contains(QStringLiteral("tapCatcher.tapAction = @selector(menuTapAction:);")));
        EXPECT_TRUE(methods.contains(QStringLiteral("- (void)drawer:(id)drawer shouldDismissViewControllerAnimated:(BOOL)animated")));
        // Only style 0 is compared with a golden file; style 1 is covered by the drawerPushesAside
        // check.
        if (style == 0)
            expectController(QStringLiteral("drawer-toggle"), stage.controller(method));

        // Captured per style, so each iteration must log exactly once for the unwritten target.
        ZWLogCapture log;
        EXPECT_TRUE(stage.actionMethod(button, InteractionTestSequence({InteractionTestStep(QBTInteractEventActionShowHide, unwritten)}))
                        .contains(QStringLiteral("// ERROR: no class exported for action's target: Other")));
        EXPECT_EQ(log.count(QStringLiteral("invalid target for 'changeLayout', no class")), 1);
    }
}

// --- published actions

TEST(QBTIOSInteractionCode, APublishedActionAsksItsOwnerAndTakesItsCurrentDefinition)
{
    Stage stage;
    auto button = stage.add(QStringLiteral("Next"));
    auto pager = stage.add(QStringLiteral("Pager"));
    stage.add<QBTProgressIndicatorClip>(QStringLiteral("Spinner"));
    // %1 receives the owner's var name and %2 the step's argument, turning this into
    // [self.elemPager setHidden:YES];  // page 2. The finished placeholder ends the step.
    pager->publishedCode = QStringLiteral("[%1 setHidden:YES];  // %2\n{{ACTION_FINISHED}}\n");
    // The stored action supplies the name shown in the written comment. The owner's published list
    // holds a separate, asynchronous definition with the same identifier.
    auto stored = std::make_shared<QBTCustomInteractEventAction>(QStringLiteral("nextPage"), pager);
    stored->setName(QStringLiteral("Next page"));
    auto current = std::make_shared<QBTCustomInteractEventAction>(QStringLiteral("nextPage"), pager);
    current->setAsync(true);
    pager->published = {current};
    // The owner of this action is placed on no screen, so the writer finds no class for it and
    // logs once.
    auto stray = VivuLayer::create<ActionTestClip>(QStringLiteral("Elsewhere"));
    auto strayAction = std::make_shared<QBTCustomInteractEventAction>(QStringLiteral("x"), stray);
    stage.enter();

    auto perform = InteractionTestStep(QBTInteractEventActionElementAction, stored);
    perform->setArgumentObject(QStringLiteral("page 2"));
    ZWLogCapture log;
    const QString method = stage.actionMethod(button, InteractionTestSequence({perform, InteractionTestStep(QBTInteractEventActionElementAction, strayAction)}));
    EXPECT_TRUE(method.contains(QStringLiteral("// Perform action 'Next page' on element 'Pager'")));
    EXPECT_TRUE(method.contains(QStringLiteral("[self.elemPager setHidden:YES];  // page 2")));
    EXPECT_TRUE(method.contains(QStringLiteral("return NO;"))); // the owner's current definition is asynchronous
    // The owner records its caller: the button itself and its full expression, self.elemNext.
    EXPECT_EQ(pager->lastCaller, button.get());
    EXPECT_EQ(pager->lastCallerVarName, QStringLiteral("self.elemNext"));
    EXPECT_EQ(log.count(QStringLiteral("no class for interact target")), 1);
    expectController(QStringLiteral("published-action"), stage.controller(method));
}

// --- sending data

namespace {

// Home with three data-source elements (a text field that shows a slot, a hidden one and a list), the
// data sheet "Orders" and the slot "query".
struct SendStage : Stage {
    std::shared_ptr<QBTDataSlotNode> query = std::make_shared<QBTDataSlotNode>(QStringLiteral("query"));
    std::shared_ptr<QBTDataSheetNode> orders = std::make_shared<QBTDataSheetNode>(QStringLiteral("Orders"));
    // Default member initializers run after the Stage base is built, so add can already place on
    // home. Declaration order fixes the order in which Send, Name Field, Secret and Items are
    // named.
    std::shared_ptr<ActionTestClip> button = add(QStringLiteral("Send"));
    std::shared_ptr<ActionTestClip> field = add(QStringLiteral("Name Field"));
    std::shared_ptr<ActionTestClip> hidden = add(QStringLiteral("Secret"));
    std::shared_ptr<QBTGridContainerClip> list = add<QBTGridContainerClip>(QStringLiteral("Items"));

    SendStage()
    {
        graph->addNode(query);
        graph->addNode(orders);
        // The app data key orders is what the helper method name ends with:
        // sendData_send_to_orders.
        exporter.dataSheetAppDataKeysMap().insert(orders.get(), QStringLiteral("orders"));
        for (const auto& source : QList<std::shared_ptr<ActionTestClip>>{field, hidden}) {
            source->dataSource = true;
            // %1 is replaced by the element's expression, giving self.elemNameField.text in the
            // collected values.
            source->collectExpression = QStringLiteral("%1.text");
        }
        // The field shows the query slot. Clearing dynamic data after a send therefore queues
        // dataSlot_query in deferredDataSlotUpdates.
        field->contentSlot = QStringLiteral("query");
        // The linkage path becomes the key the value is stored under; the send test expects it
        // lowercased with its quote escaped, customer\"name.
        field->setContentsDataLinkagePath(QStringLiteral("Customer\"Name"));
        // A hidden source is left out of collection unless its container exports as invisible.
        hidden->setHidden(true);
    }
};

} // namespace

TEST(QBTIOSInteractionCode, ASendToADataSheetRunsInTheBackgroundAndClearsTheShownSlots)
{
    SendStage stage;
    stage.add<QBTProgressIndicatorClip>(QStringLiteral("Spinner"));
    stage.detail->setName(QStringLiteral("Thanks"));
    stage.enter();
    auto send = InteractionTestStep(QBTInteractEventActionSendData, stage.orders);
    // Clearing is honoured for a data-sheet send, which is why the slot shown by the field is
    // queued for update.
    send->setClearDynamicDataOnCollection(true);
    send->setPostActionTargetInProject_onSuccess(stage.detail);
    // The send runs on a background queue before the go-to. Its block returns NO and later resumes
    // the sequencer, and only one block does so.
    const QString method = stage.actionMethod(stage.button, InteractionTestSequence({send, InteractionTestStep(QBTInteractEventActionGoToTarget, stage.detail)}));
    const QString methods = stage.handedOver(&QBTAppExporter::_methodsWrittenInExportForProjectObject);
    EXPECT_TRUE(method.contains(QStringLiteral("dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0)")));
    EXPECT_TRUE(method.contains(QStringLiteral("[self.deferredDataSlotUpdates addObject:@\"dataSlot_query\"];")));
    EXPECT_TRUE(method.contains(QStringLiteral("[actionSequencer resume];")));
    EXPECT_EQ(method.count(QStringLiteral("return NO;")), 1);
    // Every data-source element is collected but the hidden one; the list sends its sheet's rows.
    EXPECT_TRUE(methods.contains(QStringLiteral("[values setObject:self.elemNameField.text forKey:@\"customer\\\"name\"];")));
    EXPECT_FALSE(methods.contains(QStringLiteral("elemSecret")));
    // The grid container is collected through its own data sheet property, whose rows are sent.
    EXPECT_TRUE(methods.contains(QStringLiteral("ZEBDataSheet *sheet = self.elemItemsDataSheet;")));
    // The helper's key joins screen, element, send category and the method name built from the
    // sheet's app data key.
    EXPECT_TRUE(stage.exporter._methodsWrittenInExportForProjectObject(stage.written.get())
                    ->containsKey(QStringLiteral("Home::send::sendToCloud::sendData_send_to_orders")));
    expectController(QStringLiteral("send-data-sheet"), stage.controller(method));
}

TEST(QBTIOSInteractionCode, ASendToAWebServiceIsSynchronousAndClearsNothing)
{
    SendStage stage;
    auto service = std::make_shared<WebServiceTestNode>(QStringLiteral("Shop API"));
    stage.graph->addNode(service);
    // Marking the hidden element's container as exporting invisible makes its hidden source
    // readable again.
    std::dynamic_pointer_cast<QBTClipContainer>(stage.hidden->clipContainer())->setExportsAsInvisible(true);
    stage.enter();
    auto send = InteractionTestStep(QBTInteractEventActionSendData, service);
    // A web-service send calls its helper in place: no sequencer, and no clearing code even though
    // clearing was requested.
    send->setSendDataTarget(QBTSendDataTargetWebService);
    send->setClearDynamicDataOnCollection(true);
    // Explicit sources replace the screen's data-source elements, so the list is not collected.
    send->setDataCollectionSources({stage.field, stage.hidden});
    send->setPostActionTargetInProject_onFailure(stage.detail);
    const QString method = stage.actionMethod(stage.button, InteractionTestSequence({send}));
    // The service name Shop API becomes shopAPI in the helper method name.
    EXPECT_TRUE(method.contains(QStringLiteral("[self sendData_send_to_shopAPI];")));
    EXPECT_FALSE(method.contains(QStringLiteral("clear dynamic data")));
    EXPECT_FALSE(method.contains(QStringLiteral("actionSequencer")));
    // A hidden source whose container exports as invisible is still read.
    EXPECT_TRUE(service->lastRequest.collectDataCode.contains(QStringLiteral("self.elemSecret.text")));
    EXPECT_FALSE(service->lastRequest.collectDataCode.contains(QStringLiteral("elemItems")));
    EXPECT_EQ(service->lastRequest.dataAction, 1);
    expectController(QStringLiteral("send-web-service"), stage.controller(method));
}

TEST(QBTIOSInteractionCode, DataSlotSendsByValueSource)
{
    // Each case gives the value source, the fixed value, the slot's type and the single statement
    // the whole method body must be.
    struct Case {
        const char* name;
        quint64 source;
        QString value;
        qint64 slotType;
        QString expected;
    };
    const QString slot = QStringLiteral("((ZEBAppDelegate *)UIApplication.sharedApplication.delegate).dataSlot_query");
    // Element name writes the button's own title as a literal with escaped quotes. Element value
    // skips the hidden first source and casts the visible field's text to id. Blank fixed text is
    // written verbatim for slot type 0, while the case with type 1 writes nil.
    const QList<Case> cases{
        {"element name", QBTDataSlotValueSourceElementName, {}, 0, slot + QStringLiteral(" = @\"Send \\\"now\\\"\";\n")},
        {"element value", QBTDataSlotValueSourceElementValue, {}, 0, slot + QStringLiteral(" = (id)self.elemNameField.text;\n")},
        {"fixed text", QBTDataSlotValueSourceFixedText, QStringLiteral("a\tb"), 0, slot + QStringLiteral(" = @\"a\\tb\";\n")},
        {"blank text", QBTDataSlotValueSourceFixedText, QStringLiteral(" \t"), 0, slot + QStringLiteral(" = @\" \\t\";\n")},
        {"blank image", QBTDataSlotValueSourceFixedText, QStringLiteral(" \t"), 1, slot + QStringLiteral(" = nil;\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SendStage stage;
        // The expected method name is asked of the same writer below, so renaming the button does
        // not upset the comparison.
        stage.button->setName(QStringLiteral("Send \"now\""));
        stage.query->setSlotType(c.slotType);
        stage.enter();
        auto write = InteractionTestStep(QBTInteractEventActionSendData);
        write->setSendDataTarget(QBTSendDataTargetDataSlot);
        write->setTargetDataSlot(stage.query);
        write->setDataSlotSourceFromElement(c.source);
        write->setDataSlotValue(c.value);
        write->setDataCollectionSources({stage.hidden, stage.field});
        // The match is exact: no sequencer and no comment, just the one statement indented four
        // spaces inside the tap method.
        EXPECT_EQ(
            stage.actionMethod(stage.button, InteractionTestSequence({write})),
            ZWFormat(QStringLiteral("- (void)%@(id)sender\n{\n%@\n}\n"),
                     QBTElementExportWriter(*stage.button, &stage.exporter)->iosTapActionMethodName(&stage.exporter),
                     VivuIndentedString(c.expected, 4)));
    }
}

TEST(QBTIOSInteractionCode, DataSlotSendsReloadDependentSheetsAndClearSlots)
{
    SendStage stage;
    auto city = std::make_shared<QBTDataSlotNode>(QStringLiteral("city"));
    auto catalogue = std::make_shared<WebServiceTestNode>(QStringLiteral("Catalogue"));
    auto products = std::make_shared<QBTDataSheetNode>(QStringLiteral("Products"));
    // Products reloads from the city slot through the Catalogue service, so writing city must
    // reload it.
    products->setUpdatesContentFromDataSlot(true);
    products->setContentUpdateSourceDataSlot(city);
    products->setWebServiceNode(catalogue);
    for (const TBNNodePtr& node : QList<TBNNodePtr>{city, catalogue, products})
        stage.graph->addNode(node);
    // Only Products gets an app data key; it is what appDelegate.products refers to.
    stage.exporter.dataSheetAppDataKeysMap().insert(products.get(), QStringLiteral("products"));
    // A slot the export does not know, which another sheet reloads from.
    auto stray = std::make_shared<QBTDataSlotNode>(QStringLiteral("stray"));
    // This sheet is reached only through the stray slot, which is absent from the graph. Its
    // reload therefore passes nil where a slot value would go.
    auto strays = std::make_shared<QBTDataSheetNode>(QStringLiteral("Products"));
    strays->setUpdatesContentFromDataSlot(true);
    strays->setContentUpdateSourceDataSlot(stray);
    strays->setWebServiceNode(catalogue);
    stage.graph->addNode(strays);
    // With data-sheet methods the screen can read its current row, which the sheet-column source
    // needs.
    stage.home->sheetMethods = true;
    stage.enter();

    // Builds a send step that writes to a slot; each call returns a fresh step.
    const auto toSlot = [](const ZWObjectPtr& slot, quint64 source, const QString& value) {
        auto write = InteractionTestStep(QBTInteractEventActionSendData);
        write->setSendDataTarget(QBTSendDataTargetDataSlot);
        write->setTargetDataSlot(slot);
        write->setDataSlotSourceFromElement(source);
        write->setDataSlotValue(value);
        return write;
    };
    auto clearing = toSlot(city, QBTDataSlotValueSourceFixedText, QStringLiteral("x"));
    // Clearing targets make the step clear both query and city; the check below expects query to
    // be set to an empty string.
    clearing->setDataClearingTargets({stage.query, city});
    // An empty clearing list clears nothing and writes no value either.
    auto clearsNothing = toSlot(city, QBTDataSlotValueSourceFixedText, QStringLiteral("Paris"));
    clearsNothing->setDataClearingTargets({});
    // The sheet-column source reads the current row's dictionary, with the column name escaped as
    // the key.
    const QString method = stage.actionMethod(
        stage.button, InteractionTestSequence({toSlot(city, QBTDataSlotValueSourceSheetColumn, QStringLiteral("City \"name\"")),
                                toSlot(stray, QBTDataSlotValueSourceFixedText, QStringLiteral("x")), clearing}));
    EXPECT_TRUE(method.contains(QStringLiteral("id val = rowDesc[@\"City \\\"name\\\"\"];")));
    EXPECT_TRUE(method.contains(QStringLiteral("[appDelegate loadData_catalogue:appDelegate.dataSlot_city intoDataSheet:appDelegate.products];")));
    // The unknown slot writes no value, yet the sheet that follows it reloads.
    EXPECT_TRUE(method.contains(QStringLiteral("// codegen: target not set for 'Send'")));
    EXPECT_TRUE(method.contains(QStringLiteral("[appDelegate loadData_catalogue:nil intoDataSheet:")));
    EXPECT_TRUE(method.contains(QStringLiteral("dataSlot_query = @\"\";")));
    expectController(QStringLiteral("data-slot"), stage.controller(method));

    // An empty clearing list yields a method with an empty body: the step is treated as clearing
    // with nothing to clear, not as a plain write.
    EXPECT_EQ(stage.actionMethod(stage.button, InteractionTestSequence({clearsNothing})),
              QStringLiteral("- (void)sendTapAction:(id)sender\n{\n\n}\n"));
    // A clearing list whose slots are all gone writes nothing at all.
    auto gone = std::make_shared<QBTDataSlotNode>(QStringLiteral("gone"));
    auto emptyClearing = toSlot(city, QBTDataSlotValueSourceFixedText, QStringLiteral("x"));
    emptyClearing->setDataClearingTargets({gone});
    // hasDataClearingTargets still reports a list after the reset, yet the written body is empty,
    // so targets that no longer resolve are skipped.
    gone.reset();
    EXPECT_TRUE(emptyClearing->hasDataClearingTargets());
    EXPECT_EQ(stage.actionMethod(stage.button, InteractionTestSequence({emptyClearing})),
              QStringLiteral("- (void)sendTapAction:(id)sender\n{\n\n}\n"));

    // Without data-sheet methods the screen has no row to read.
    stage.home->sheetMethods = false;
    // The flag is turned off after enter and still changes the output, so the writer consults the
    // screen each time it writes.
    EXPECT_TRUE(stage.actionMethod(stage.button, InteractionTestSequence({toSlot(city, QBTDataSlotValueSourceSheetColumn, QStringLiteral("c"))}))
                    .contains(QStringLiteral("// CODEGEN WARNING: can't get data slot value from runtime linkage")));
}

// --- triggers

namespace {

// The three outputs of writing triggers: code for viewDidAppear, code for the scroll handler, and
// initializer code for viewWillAppear.
struct Triggers {
    QString didAppear;
    QString onScroll;
    QString initializer;
};

Triggers writeTriggers(Stage& stage, const QBTClipBaseElementPtr& element)
{
    Triggers t;
    // The writer returns true when it wrote triggers; every caller here has some and expects true.
    EXPECT_TRUE(QBTElementExportWriter(*element, &stage.exporter)
                    ->writeIOSTriggersWithDidAppearPtr(&t.didAppear, &t.onScroll, &t.initializer, stage.home.get(),
                                                       &stage.exporter, stage.varName(element)));
    return t;
}

// The three texts inside the controller's appearance methods and its scroll handler, with a position
// variable for every scroll-trigger guide of Home.
QString triggerCode(const Stage& stage, const Triggers& t)
{
    QString positions;
    // One position variable per guide code name, so scroll conditions comparing against names such
    // as revealPointPos compile.
    for (const QString& name : QBTScrollTriggerGuideCodeNames(*stage.home))
        positions += ZWFormat(QStringLiteral("    CGFloat %@Pos = 400.0;\n"), name);
    // scrollMaxPos and the positions are declared before the scroll code that reads them. The
    // initializer is indented into viewWillAppear, while the didAppear text is placed as written.
    return ZWFormat(QStringLiteral("- (void)viewWillAppear:(BOOL)animated\n{\n%@}\n\n- (void)viewDidAppear:(BOOL)animated\n{\n%@}\n\n"
                                   "- (void)scrollView:(UIScrollView *)scrollView contentBoundsDidChangeFrom:(CGRect)oldBounds to:(CGRect)newBounds\n{\n"
                                   "    CGFloat scrollMaxPos = 1200.0;\n%@%@}\n"),
                    VivuIndentedString(t.initializer, 4), t.didAppear, positions, t.onScroll);
}

} // namespace

TEST(QBTIOSInteractionCode, TriggeredFadesSlidesAndPlugInAnimations)
{
    Stage stage;
    auto hero = stage.add(QStringLiteral("Hero"));
    auto guide = QBTScrollTriggerGuide::screenGuideParallelToXAxisAtPosition(300, 18);
    guide->setName(QStringLiteral("reveal point"));
    // Tag 7 ties this guide to the second sequence's FadeIn with tag 7; the step tagged 99 has no
    // guide.
    guide->setTag(7);
    stage.home->addScreenGuide(guide);
    // With this 0.5 scale, the guide's 300 becomes the 150.0 threshold checked in the initializer.
    stage.exporter.setFragmentPatchPixelsToDeviceUnitsScale(0.5);

    AnimationRegistryTestDouble registry;
    auto keyframes = std::make_shared<ScriptedAnimationTestDouble>();
    // An initial scaleX of 0.5, a repeat count of 2, and one keyframe in the first half with
    // scaleY 2, rotate 90 and translateX 10.
    keyframes->description = QVariantMap{
        {QStringLiteral("initialTransform"), QVariantMap{{QStringLiteral("scaleX"), 0.5}}},
        {QStringLiteral("repeatCount"), 2},
        {QStringLiteral("keyframes"),
         QVariantList{QVariantMap{{QStringLiteral("relativeStartTime"), 0.0},
                                  {QStringLiteral("relativeDuration"), 0.5},
                                  {QStringLiteral("transform"), QVariantMap{{QStringLiteral("scaleY"), 2},
                                                                            {QStringLiteral("rotate"), 90},
                                                                            {QStringLiteral("translateX"), 10}}}}}}};
    // A plug-in without keyframes supplies code for the animation, completion and preparation
    // steps instead.
    auto coded = std::make_shared<ScriptedAnimationTestDouble>();
    coded->animationCode = QStringLiteral("self.elemHero.alpha = 0.5;\n");
    coded->completionCode = QStringLiteral("self.elemHero.alpha = 1.0;\n");
    coded->preparationCode = QStringLiteral("[self.view endEditing:YES];\n");
    // Only Wobble and Pulse are registered; custom_Missing names no registered plug-in.
    registry.animations.insert(QStringLiteral("Wobble"), std::make_shared<ZWObject>());
    registry.animations.insert(QStringLiteral("Pulse"), std::make_shared<ZWObject>());
    // The registry is a local, so the shared pointer is reset to null right after writing, before
    // the registry goes out of scope.
    QBTPluginRegistry::setShared(&registry);
    const QString key = kQBTAnimateActionPropertyKey_ScriptedAnimation;

    // The untagged sequence plays when the screen appears; the tagged one plays when scrolling
    // passes the matching guide.
    hero->addTriggeredInteractEvents(InteractionTestSequence(
        {InteractionTestAnimation(kQBTAnimateAction_FadeOut, {{kQBTAnimateActionPropertyKey_StartDelay, 0.5}}),
         InteractionTestAnimation(kQBTAnimateAction_SlideIn, {{kQBTAnimateActionPropertyKey_Direction, kQBTAnimateActionPropertyValueId_Left},
                                               {kQBTAnimateActionPropertyKey_Duration, kQBTAnimateActionPropertyValueId_Slow}}),
         InteractionTestAnimation(QStringLiteral("custom_Wobble"), {{key, ZWVariant(keyframes)}}),
         InteractionTestAnimation(QStringLiteral("custom_Pulse"), {{key, ZWVariant(coded)}}),
         InteractionTestAnimation(QStringLiteral("custom_Missing")), InteractionTestAnimation(kQBTAnimateAction_Default)}));
    hero->addTriggeredInteractEvents(InteractionTestSequence(
        {InteractionTestAnimation(kQBTAnimateAction_FadeIn, {{kQBTAnimateActionPropertyKey_StartDelay, 0.5},
                                              {kQBTAnimateActionPropertyKey_Duration, kQBTAnimateActionPropertyValueId_Fast}},
                   7),
         InteractionTestAnimation(kQBTAnimateAction_FadeIn, {}, 99)}));
    stage.enter();

    ZWLogCapture log;
    const Triggers t = writeTriggers(stage, hero);
    QBTPluginRegistry::setShared(nullptr);

    // fadeOut: shown before the screen appears, faded out after 0.25 + 0.5 s.
    EXPECT_TRUE(t.initializer.startsWith(QStringLiteral("self.elemHero.alpha = 1.0;\n")));
    EXPECT_TRUE(t.didAppear.contains(QStringLiteral("[UIView animateWithDuration:0.250 delay:0.750 options:0")));
    // The slide-in with Slow runs for 1.0 s, the value the duration table gives for Slow.
    EXPECT_TRUE(t.didAppear.contains(QStringLiteral("[UIView animateWithDuration:1.0 delay:0.250 options:0")));
    // Sliding in from the left starts the element one point past the left edge: minus its x
    // origin, minus its width, minus 1.
    EXPECT_TRUE(t.initializer.contains(QStringLiteral("offset.x = -frame.origin.x - frame.size.width - 1;")));
    // Keyframes in translate, rotate, scale order; the plug-in was given the project graph.
    const QString keyframe = QStringLiteral("transform = CGAffineTransformTranslate(transform, 10.0, 0.0);\n"
                                            "                transform = CGAffineTransformRotate(transform, 1.571);\n"
                                            "                transform = CGAffineTransformScale(transform, 1.0, 2.0);\n");
    // 90 degrees becomes 1.571 radians, translateX 10 keeps y at 0.0, and scaleY 2 keeps x at 1.0.
    EXPECT_TRUE(t.didAppear.contains(keyframe));
    EXPECT_TRUE(t.didAppear.contains(QStringLiteral("[UIView setAnimationRepeatCount:2.0];")));
    EXPECT_EQ(keyframes->graph, stage.graph.get());
    // The preparation code comes right before the animation call, at the same indentation.
    EXPECT_TRUE(t.didAppear.contains(QStringLiteral("    [self.view endEditing:YES];\n    [UIView animateWithDuration:")));
    // The missing plug-in and "_default" animate nothing.
    EXPECT_EQ(t.didAppear.count(QStringLiteral("    animations:^{\n        }\n        completion:^(BOOL finished) {\n"
                                               "            // Animation complete\n")),
              2);
    // The scroll trigger plays forward past the guide and fades out again on the way back; the action
    // whose guide is gone is left out.
    EXPECT_TRUE(t.initializer.contains(QStringLiteral("if (self.scrollView.contentOffset.y < 150.0) {\n    self.elemHero.alpha = 0.0;\n} else {\n    self.elemHero.alpha = 1.0;\n}\n")));
    EXPECT_TRUE(t.onScroll.contains(QStringLiteral("if (newBounds.origin.y >= revealPointPos && oldBounds.origin.y < revealPointPos)")));
    // The tagged FadeIn keeps its 0.5 s start delay when it plays on scroll.
    EXPECT_TRUE(t.onScroll.contains(QStringLiteral("delay:0.5 options:0")));
    EXPECT_EQ(log.count(QStringLiteral("no scrolltrigger for evdesc with tag 99")), 1);
    expectController(QStringLiteral("triggers"), stage.controller(triggerCode(stage, t)));
}

TEST(QBTIOSInteractionCode, UnnamedGuidesGetStableUniqueNames)
{
    // Each call builds a fresh Stage, so matching two runs shows the names and code do not depend
    // on leftover state.
    const auto exportOnce = [] {
        Stage stage;
        auto hero = stage.add(QStringLiteral("Hero"));
        // Top and top! both reduce to top, so the second becomes top2. Unnamed guides take their
        // index, giving untitledScrollTrigger0 and untitledScrollTrigger3.
        for (const QString& name : {QString(), QStringLiteral("Top"), QStringLiteral("top!"), QString()}) {
            // Positions 100, 150, 200 and 250 and tags 1 to 4, one per guide in the order added.
            auto guide = QBTScrollTriggerGuide::screenGuideParallelToXAxisAtPosition(
                100 + 50 * double(stage.home->scrollTriggerGuides().size()), 18);
            guide->setName(name);
            guide->setTag(stage.home->scrollTriggerGuides().size() + 1);
            stage.home->addScreenGuide(guide);
        }
        // Each step's tag matches one guide, so every guide name appears in the scroll code.
        hero->addTriggeredInteractEvents(InteractionTestSequence({InteractionTestAnimation(kQBTAnimateAction_FadeIn, {}, 1), InteractionTestAnimation(kQBTAnimateAction_FadeIn, {}, 2),
                                                   InteractionTestAnimation(kQBTAnimateAction_FadeOut, {}, 3), InteractionTestAnimation(kQBTAnimateAction_FadeIn, {}, 4)}));
        stage.enter();
        EXPECT_EQ(QBTScrollTriggerGuideCodeNames(*stage.home),
                  QStringList({"untitledScrollTrigger0", "top", "top2", "untitledScrollTrigger3"}));
        return stage.controller(triggerCode(stage, writeTriggers(stage, hero)));
    };
    const QString first = exportOnce();
    EXPECT_EQ(first, exportOnce());
    EXPECT_TRUE(first.contains(QStringLiteral("untitledScrollTrigger0Pos && oldBounds")));
    EXPECT_TRUE(first.contains(QStringLiteral("top2Pos")));
    // Compiled directly, since this controller has no golden file.
    EXPECT_TRUE(PlinthObjectiveCCompiles(first, {QStringLiteral("-I"), PlinthStubPath(QStringLiteral("generated-ios"))}));
}

TEST(QBTIOSInteractionCode, AnimationDurations)
{
    // A missing duration and Fast both give 0.25, Slow gives 1.0, a number is used as given, and
    // an unknown string falls back to 0.25.
    const QList<std::pair<QVariant, double>> cases{{QVariant(), 0.25},
                                                   {kQBTAnimateActionPropertyValueId_Fast, 0.25},
                                                   {kQBTAnimateActionPropertyValueId_Slow, 1.0},
                                                   {2.5, 2.5},
                                                   {QStringLiteral("soon"), 0.25}};
    for (const auto& [value, seconds] : cases) {
        QVariantMap properties;
        // An invalid variant means no duration key at all, rather than a key holding an empty
        // value.
        if (value.isValid())
            properties.insert(kQBTAnimateActionPropertyKey_Duration, value);
        EXPECT_EQ(QBTAnimationDuration(properties), seconds) << value.toString().toStdString();
    }
}

// Animation plug-ins through their script: a keyframe description becomes keyframes with the description's
// repeat count; a plug-in without one places its four pieces of code around a plain view animation, given
// the element's expression and the direction. The controller compiles.
TEST(QBTIOSInteractionCode, ScriptedAnimationPlugInsWriteCompilingCode)
{
    QBTDocument document;
    Stage stage;
    auto hero = stage.add(QStringLiteral("Hero"));
    // Runs the script against the document's app patch; the reverse argument picks -45 instead of
    // 45.
    const auto keyframes = ScriptedAnimationRunning(
        document.appPatch(),
        QStringLiteral("this.keyframeAnimationDescription = function(reverse) {\n"
                       "  return {initialTransform: {scaleX: 0.5}, repeatCount: 3, keyframes: [\n"
                       "    {relativeStartTime: 0, relativeDuration: 0.5, transform: {rotate: reverse ? -45 : 45}},\n"
                       "    {relativeStartTime: 0.5, relativeDuration: 0.5, transform: {translateY: 12}}]};\n};\n"));
    // The animation code writes alpha 1.0 only when r is exactly false, so the alpha 1.0 check
    // shows the trigger passes false as the direction.
    const auto coded = ScriptedAnimationRunning(
        document.appPatch(),
        QStringLiteral("this.writeIOSCodeForInit = function(v, r) { return 'self.' + v + '.alpha = 0.25;\\n'; };\n"
                       "this.writeIOSCodeForPreparation = function(v, r) { return '[self.view setNeedsDisplay];\\n'; };\n"
                       "this.writeIOSCodeForAnimation = function(v, r) { return 'self.' + v + '.alpha = ' + (r === false ? '1.0' : '0.0') + ';\\n'; };\n"
                       "this.writeIOSCodeForCompletion = function(v, r) { return 'self.' + v + '.hidden = NO;\\n'; };\n"));
    AnimationRegistryTestDouble registry;
    registry.animations.insert(QStringLiteral("Spin"), std::make_shared<ZWObject>());
    registry.animations.insert(QStringLiteral("Glow"), std::make_shared<ZWObject>());
    QBTPluginRegistry::setShared(&registry);
    const QString key = kQBTAnimateActionPropertyKey_ScriptedAnimation;
    hero->addTriggeredInteractEvents(InteractionTestSequence(
        {InteractionTestAnimation(QStringLiteral("custom_Spin"), {{key, ZWVariant(keyframes)}}),
         InteractionTestAnimation(QStringLiteral("custom_Glow"), {{key, ZWVariant(coded)}})}));
    stage.enter();
    // Not const, because the scroll text gets one more line below.
    Triggers t = writeTriggers(stage, hero);
    QBTPluginRegistry::setShared(nullptr);
    t.onScroll += QStringLiteral("    (void)scrollMaxPos;\n"); // no scroll trigger uses it

    EXPECT_TRUE(t.didAppear.contains(QStringLiteral("[UIView setAnimationRepeatCount:3.0];"))) << t.didAppear.toStdString();
    // 45 degrees is 0.785 radians, the non-reversed value, which agrees with the direction seen in
    // the coded plug-in.
    EXPECT_TRUE(t.didAppear.contains(QStringLiteral("transform = CGAffineTransformRotate(transform, 0.785);")));
    // translateY 12 keeps x at 0.0.
    EXPECT_TRUE(t.didAppear.contains(QStringLiteral("transform = CGAffineTransformTranslate(transform, 0.0, 12.0);")));
    EXPECT_TRUE(t.initializer.contains(QStringLiteral("self.elemHero.alpha = 0.25;\n")));
    EXPECT_TRUE(t.didAppear.contains(QStringLiteral("[self.view setNeedsDisplay];\n")));
    EXPECT_TRUE(t.didAppear.contains(QStringLiteral("self.elemHero.alpha = 1.0;\n")));
    EXPECT_TRUE(t.didAppear.contains(QStringLiteral("self.elemHero.hidden = NO;\n")));
    EXPECT_EQ(keyframes->appPatch(), document.appPatch());
    EXPECT_TRUE(PlinthObjectiveCCompiles(stage.controller(triggerCode(stage, t)),
                                         {QStringLiteral("-I"), PlinthStubPath(QStringLiteral("generated-ios"))}));
}
