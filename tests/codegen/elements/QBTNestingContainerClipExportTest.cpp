/*
 * Tests the nesting container writer on a fresh "Pages" block and "Pages Stencil" fragment per
 * test. It covers the iOS code of the published "Show page" action for numeric, invalid and
 * caller-supplied arguments, and the iOS preflight imports. It also checks the iOS child
 * controller, tap view and page call by compiling them in a screen class, and the Android
 * RelativeLayout description. writer() fetches a writer for the block on each call, so changes
 * made to the block between calls are seen by the next one.
 */
#include "ClipElementTestDoubles.h"
#include "ElementExportTestDoubles.h"
#include "PlinthOracles.h"
#include "PlinthTestSupport.h"
#include "QBTCodeGenHelpers.h"
#include "QBTCustomInteractEventAction.h"
#include "QBTDataSheetNode.h"
#include "QBTExportRegistration.h"
#include "QBTInteractEventDescriptor.h"
#include "QBTNestingContainerClip.h"
#include "QBTNestingContainerClipExport.h"
#include "QBTSequenceFragment.h"
#include "ZWStringFormat.h"

#include <gtest/gtest.h>

namespace {

// A caller that answers a selection expression for the actions it triggers.
class SelectingCallerClip : public TestClip {
    ZW_OBJECT(SelectingCallerClip, TestClip)
};
ZW_DEFINE_CLASS(SelectingCallerClip, TestClip)

class SelectingCallerExport : public QBTClipBaseElementExport {
public:
    using Model = SelectingCallerClip;
    using QBTClipBaseElementExport::QBTClipBaseElementExport;
    // Opting in makes the page action use this caller's selection expression in place of its own
    // argument.
    bool canProvideSelectionExpressionForActionMethods() const override { return true; }
    QString selectionExpressionForIOSAction(const std::shared_ptr<QBTCustomInteractEventAction>&,
                                            const std::shared_ptr<QBTClipBaseElement>& clip, const QString& varName,
                                            const QString& targetVarName) override
    {
        // Puts the caller's variable, the target's variable and the clip name into a message send;
        // a null clip gives an empty name.
        return ZWFormat(QStringLiteral("[%@ selectedIndexFor:%@ named:@\"%@\"]"), varName, targetVarName,
                        clip ? clip->name() : QString());
    }
};

// Builds an open-URL event whose URL is stored as its external target id.
QBTInteractEventDescriptorPtr openURL(const QString& url)
{
    auto event = std::make_shared<QBTInteractEventDescriptor>();
    event->setEventAction(QBTInteractEventActionOpenURL);
    event->setExternalTargetId(url);
    return event;
}

class NestingExport : public ::testing::Test {
protected:
    void SetUp() override
    {
        registerClipTestTypes();
        QBTExportRegisterWriters();
        block = VivuLayer::create<QBTNestingContainerClip>(QStringLiteral("Pages"));
        pages = std::make_shared<QBTSequenceFragment>(QStringLiteral("Pages Stencil"));
    }
    std::shared_ptr<QBTNestingContainerClipExport> writer()
    {
        return QBTExportWriterFor<QBTNestingContainerClipExport>(*block, &exporter);
    }
    std::shared_ptr<QBTCustomInteractEventAction> showPage() const
    {
        // Finds the published action by identifier and gives null when the block publishes none,
        // which the tests assert against.
        for (const auto& action : block->publishedCustomInteractEventActions())
            if (action->identifier() == QBTNestingContainerClip::kShowPageActionIdentifier)
                return action;
        return nullptr;
    }

    NestingTestExporter exporter;
    std::shared_ptr<QBTNestingContainerClip> block;
    std::shared_ptr<QBTSequenceFragment> pages;
};

} // namespace

// "Show page" on the child controller: the argument read as a page, rounded half away from zero, and the
// comment for pages that name none; a selecting caller's expression in place of the argument.
TEST_F(NestingExport, ShowPage)
{
    // Stops the test if the block publishes no "Show page" action.
    const auto action = showPage();
    ASSERT_TRUE(action);
    const struct {
        QVariant argument;
        QString code;
    } cases[] = {
        {QStringLiteral("2"), QStringLiteral("[(id)self.vc_elemPages goToPage:2];\n")},
        {QStringLiteral("2.5"), QStringLiteral("[(id)self.vc_elemPages goToPage:3];\n")},
        {QStringLiteral("0"), QStringLiteral("[(id)self.vc_elemPages goToPage:0];\n")},
        {QStringLiteral("-1"), QStringLiteral("// ** Invalid page specified in 'Show page' interaction: '-1'\n")},
        {QVariant(), QStringLiteral("// ** Invalid page specified in 'Show page' interaction: ''\n")},
        {QStringLiteral("inf"), QStringLiteral("// ** Invalid page specified in 'Show page' interaction: 'inf'\n")},
        {QStringLiteral("1e30"), QStringLiteral("// ** Invalid page specified in 'Show page' interaction: '1e30'\n")},
        {QStringLiteral("nan"), QStringLiteral("// ** Invalid page specified in 'Show page' interaction: 'nan'\n")},
        {QStringLiteral("two"), QStringLiteral("[(id)self.vc_elemPages goToPage:0];\n")},
    };
    // "self.elemPages" becomes "self.vc_elemPages" in the code. Worked cases: 2.5 rounds to 3,
    // "two" reads as page 0, and negative, empty, infinite, huge and NaN arguments all give the
    // invalid-page comment with the argument echoed.
    for (const auto& c : cases)
        EXPECT_EQ(writer()->writeIOSActionMethodForPublishedCustomInteractEventAction(
                      action, c.argument, nullptr, &exporter, QStringLiteral("self.elemPages"), QString()),
                  c.code)
            << c.argument.toString().toStdString();
    // a bare variable stays as it is
    EXPECT_EQ(writer()->writeIOSActionMethodForPublishedCustomInteractEventAction(action, QStringLiteral("1"), nullptr,
                                                                                 &exporter, QStringLiteral("elemPages"),
                                                                                 QString()),
              QStringLiteral("[(id)elemPages goToPage:1];\n"));

    // Once this writer is registered, the "Tabs" caller's clip resolves to SelectingCallerExport,
    // so the argument "7" is replaced by the caller's expression and a comment naming the caller
    // comes before it.
    QBTExportWriterRegistry::shared().registerWriter<SelectingCallerExport>();
    auto caller = VivuLayer::create<SelectingCallerClip>(QStringLiteral("Tabs"));
    EXPECT_EQ(writer()->writeIOSActionMethodForPublishedCustomInteractEventAction(
                  action, QStringLiteral("7"), caller, &exporter, QStringLiteral("self.elemPages"),
                  QStringLiteral("self.elemTabs")),
              QStringLiteral("// This action is triggered by user selection in clip 'Tabs'.\n"
                             "[(id)self.vc_elemPages goToPage:[self.elemTabs selectedIndexFor:self.elemPages named:@\"Pages\"]];\n"));

    // Any action other than "Show page" yields a null string.
    auto other = std::make_shared<QBTCustomInteractEventAction>(QStringLiteral("other"), block);
    EXPECT_TRUE(writer()->writeIOSActionMethodForPublishedCustomInteractEventAction(
                            other, QStringLiteral("2"), nullptr, &exporter, QStringLiteral("self.elemPages"), QString())
                    .isNull());
}

// The imports: the tap's targets and the tappable view only while the tap is on, the data-sheet class
// whenever the block takes a sheet's row; earlier entries stay.
TEST_F(NestingExport, IOSPreflightImports)
{
    // The preflight adds to the set and never clears it, so "Earlier" shows whether entries
    // already there are kept.
    std::set<QString> imports{QStringLiteral("Earlier")};
    // With no sheet and no tap, nothing is added.
    writer()->preflightIOSExportWithLayoutFrames({}, QString(), &exporter, &imports);
    EXPECT_EQ(imports, std::set<QString>{QStringLiteral("Earlier")});

    block->setTakeContentsFromDataSheet(true);
    // Both the flag and a source sheet are set before ZZDataSheet is expected.
    block->setSourceDataSheet(std::make_shared<QBTDataSheetNode>(QStringLiteral("Rows")));
    writer()->preflightIOSExportWithLayoutFrames({}, QString(), &exporter, &imports);
    EXPECT_EQ(imports, (std::set<QString>{QStringLiteral("Earlier"), QStringLiteral("ZZDataSheet")}));

    auto detail = std::make_shared<QBTSequenceFragment>(QStringLiteral("Detail"));
    // The target's class name goes into both exporter maps, so both lookups the preflight might
    // make find it.
    exporter.fragmentClassNamesMap().insert(detail.get(), QStringLiteral("DetailViewController"));
    exporter.classNames.insert(detail.get(), QStringLiteral("DetailViewController"));
    auto goTo = std::make_shared<QBTInteractEventDescriptor>();
    goTo->setEventAction(QBTInteractEventActionGoToTarget);
    goTo->setTargetInProject(detail);
    block->setInteractEvents(std::make_shared<QBTInteractEventSequence>(QList<QBTInteractEventDescriptorPtr>{goTo}),
                             QBTTouchInteractionTap);
    block->setEnabledInteractions(QBTTouchInteractionTap);
    // Cleared so the expectation holds only what this preflight adds: the tap target's controller,
    // the data-sheet class and the tappable view.
    imports.clear();
    writer()->preflightIOSExportWithLayoutFrames({}, QString(), &exporter, &imports);
    EXPECT_EQ(imports, (std::set<QString>{QStringLiteral("DetailViewController"), QStringLiteral("ZZDataSheet"),
                                          QStringLiteral("ZZTappableView")}));
    // A null import set must be accepted without a crash.
    writer()->preflightIOSExportWithLayoutFrames({}, QString(), &exporter, nullptr);
}

// The child controller, the tap view over its view and the page action, judged by clang in a screen
// class; without a stencil a comment; a long press alone writes no tap view and still answers.
TEST_F(NestingExport, IOSChildControllerTapAndPage)
{
    // An in-out argument, checked below to be left unchanged.
    QString viewClass = QStringLiteral("UIView");
    QVariantMap dataSource;
    block->setName(QStringLiteral("Pages */"));
    // An empty controller class name gives only the comment, no init code.
    EXPECT_EQ(*writer()->writeIOSInitWithVarName(QStringLiteral("elemPages"), QString(), &exporter, &viewClass, &dataSource),
              QStringLiteral("// Element 'Pages * /' doesn't have its content block set in Gorvane Zavira.\n"));
    block->setName(QStringLiteral("Pages"));
    const QString init = *writer()->writeIOSInitWithVarName(QStringLiteral("elemPages"), QStringLiteral("PagesViewController"),
                                                            &exporter, &viewClass, &dataSource);
    EXPECT_EQ(viewClass, QStringLiteral("UIView"));
    EXPECT_TRUE(dataSource.isEmpty());
    // The container writes no reposition code.
    EXPECT_FALSE(writer()->writeIOSLayoutRepositionCodeWithVarName(QStringLiteral("elemPages"), QStringLiteral("x"), {},
                                                                    &exporter));

    QString methods = QStringLiteral("unchanged"), wiring = QStringLiteral("unchanged");
    // No interaction is enabled yet, so the call returns false and leaves its outputs.
    EXPECT_FALSE(writer()->writeIOSTouchInteractionMethodsPtr(&methods, &wiring, &exporter, QStringLiteral("elemPages")));
    EXPECT_EQ(methods, QStringLiteral("unchanged"));

    // A long press alone still returns true but writes no methods and no tap view, so both outputs
    // are emptied.
    block->setEnabledInteractions(QBTTouchInteractionLongPress);
    block->setInteractEvents(std::make_shared<QBTInteractEventSequence>(
                                 QList<QBTInteractEventDescriptorPtr>{openURL(QStringLiteral("https://example.org/long"))}),
                             QBTTouchInteractionLongPress);
    EXPECT_TRUE(writer()->writeIOSTouchInteractionMethodsPtr(&methods, &wiring, &exporter, QStringLiteral("elemPages")));
    EXPECT_EQ(methods, QString());
    EXPECT_EQ(wiring, QString());

    // Tap and long press together, with quotes in the URL that the method body must escape.
    block->setEnabledInteractions(QBTTouchInteractionTap | QBTTouchInteractionLongPress);
    block->setInteractEvents(std::make_shared<QBTInteractEventSequence>(
                                 QList<QBTInteractEventDescriptorPtr>{openURL(QStringLiteral("https://example.org/?a=\"1\""))}),
                             QBTTouchInteractionTap);
    ASSERT_TRUE(writer()->writeIOSTouchInteractionMethodsPtr(&methods, &wiring, &exporter, QStringLiteral("elemPages")));
    // The action method's name comes from the clip's name in lower camel case with "TapAction"
    // appended.
    EXPECT_TRUE(methods.startsWith(QStringLiteral("- (void)pagesTapAction:(id)sender\n{\n"))) << methods.toStdString();
    // The tap view covers the element's bounds, resizes with it and sends tapAction to self.
    EXPECT_EQ(wiring, QStringLiteral("ZZTappableView *tapView_elemPages = [[ZZTappableView alloc] initWithFrame:self.elemPages.bounds];\n"
                                     "tapView_elemPages.autoresizingMask = UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight;\n"
                                     "[self.elemPages addSubview:tapView_elemPages];\ntapView_elemPages.tapTarget = self;\n"
                                     "tapView_elemPages.tapAction = @selector(pagesTapAction:);\n"));
    const QString page = writer()->writeIOSActionMethodForPublishedCustomInteractEventAction(
        showPage(), QStringLiteral("2"), nullptr, &exporter, QStringLiteral("self.elemPages"), QString());

    // Gives ZZTappableView the tapTarget and tapAction the wiring sets, a PagesViewController with
    // goToPage:, and a HomeViewController with the vc_elemPages and elemPages properties the
    // generated code uses.
    const QString source =
        QStringLiteral("#import <UIKit/UIKit.h>\n\n"
                       "@interface ZZTappableView : UIView\n@property (nonatomic, weak) id tapTarget;\n"
                       "@property (nonatomic) SEL tapAction;\n@end\n@implementation ZZTappableView\n@end\n\n"
                       "@interface PagesViewController : UIViewController\n"
                       "@property (nonatomic, weak) UIViewController *containerViewController;\n"
                       "- (void)goToPage:(NSInteger)idx;\n@end\n"
                       "@implementation PagesViewController\n- (void)goToPage:(NSInteger)idx\n{\n}\n@end\n\n"
                       "@interface HomeViewController : UIViewController\n"
                       "@property (nonatomic) PagesViewController *vc_elemPages;\n"
                       "@property (nonatomic) UIView *elemPages;\n@end\n\n@implementation HomeViewController\n"
                       "- (void)loadElements\n{\n%1%2}\n\n%3"
                       "- (void)showPage:(id)sender\n{\n%4}\n@end\n")
            .arg(VivuIndentedString(init, 4), VivuIndentedString(wiring, 4), methods, VivuIndentedString(page, 4));
    EXPECT_TRUE(PlinthViewControllerCodeCompiles(source));
}

// Android: a RelativeLayout holding the view class the exporter writes for the stencil, also for a screen
// whose name holds "Fragment" (its view class cuts at the last one); nothing to add without a class.
TEST_F(NestingExport, AndroidRelativeLayout)
{
    // The description is dereferenced without a check, so the writer must return one even with no
    // stencil or class name.
    const auto describe = [&] {
        return *writer()->exportAsStandardAndroidWidgetWithExporter(&exporter, QStringLiteral("mPages"), nullptr);
    };
    EXPECT_TRUE(writer()->isExportableAsStandardAndroidWidget());
    QVariantMap desc = describe();
    // Before a stencil is set, the widget is a plain RelativeLayout with no attributes and no init
    // code.
    EXPECT_EQ(desc.value(kQBTAppExportKey_ViewClassName).toString(), QStringLiteral("RelativeLayout"));
    EXPECT_EQ(desc.value(kQBTAppExportKey_ViewLayoutXMLAttrs).toString(), QStringLiteral(""));
    EXPECT_EQ(desc.value(kQBTAppExportKey_ViewInitString).toString(), QStringLiteral(""));

    block->setNestedFragment(pages);
    // A stencil with no class name in the exporter still adds no view.
    EXPECT_EQ(describe().value(kQBTAppExportKey_ViewInitString).toString(), QStringLiteral(""));
    // Only the last "Fragment" is cut: "FragmentDemoFragment" becomes "FragmentDemoView".
    const struct {
        QString fragmentClass, viewClass;
    } cases[] = {
        {QStringLiteral("PagesFragment"), QStringLiteral("PagesView")},
        {QStringLiteral("FragmentDemoFragment"), QStringLiteral("FragmentDemoView")},
    };
    for (const auto& c : cases) {
        // insert replaces the previous case's class name for the same stencil.
        exporter.classNames.insert(pages.get(), c.fragmentClass);
        // The view is added to the RelativeLayout found by the widget's id and built with the
        // fragment.
        EXPECT_EQ(describe().value(kQBTAppExportKey_ViewInitString).toString(),
                  ZWFormat(QStringLiteral("((RelativeLayout) rootView.findViewById(R.id.mPages)).addView(new %@(fragment));\n"),
                           c.viewClass));
    }
}
