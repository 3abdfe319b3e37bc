/*
 * Tests the screen export writers against a recording test exporter: base screens, screen-level
 * actions, single-page menus and tab bars, and multi-page screens, for iOS and Android. Each test
 * builds a screen model and runs its writer through an ExportRun, which owns a temporary sources
 * folder, the exporter and a project of data slots. It then compares the exporter's recorded
 * calls, compares written files with golden files, or compiles the written code against stub
 * headers. Golden exports are run twice to check that the bytes stay the same between runs.
 */
#include "PlinthExportWriters.h"
#include "PlinthOracles.h"
#include "PlinthTestSupport.h"
#include "QBTAppPatchRootNode.h"
#include "QBTCodeGenHelpers.h"
#include "QBTCustomInteractEventAction.h"
#include "QBTDataSheetNode.h"
#include "QBTDataSlotNode.h"
#include "QBTExportWriter.h"
#include "QBTFragmentExport.h"
#include "QBTFragmentWriter.h"
#include "QBTInteractEventDescriptor.h"
#include "QBTInteractEventSequence.h"
#include "QBTLayoutRule.h"
#include "QBTMenuFragment.h"
#include "QBTMenuFragmentExport.h"
#include "QBTScreenElements.h"
#include "QBTSequenceFragment.h"
#include "QBTSequenceFragmentExport.h"
#include "QBTSequenceNavClip.h"
#include "QBTSingleClipContainer.h"
#include "QBTTrack.h"
#include "ScreenExportTestDoubles.h"
#include "TBNMutablePatch.h"
#include "VivuNumberFormatting.h"
#include "ZWClassRegistry.h"
#include "ZWLog.h"
#include "ZWOrderedMap.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Lists and texts compared as standard strings, so failures show them.
std::string lines(const QStringList& list)
{
    // Joined with newlines, so a mismatch prints both lists in full.
    return list.join(QLatin1Char('\n')).toStdString();
}

// Placeholders the action writers leave where the step's finished and canceled continuations go.
// Tests compare them as written, or replace them before compiling.
const QString kFinished = QStringLiteral("{{ACTION_FINISHED}}\n");
const QString kCanceled = QStringLiteral("{{ACTION_CANCELED}}\n");

QString stubsPath(const QString& relative)
{
    return PlinthStubPath(relative);
}

// Registers the test element classes and the stand-in graphic element under the real one's class name.
void registerTypes()
{
    RegisterScreenExportTestTypes();
    auto& registry = ZWClassRegistry::shared();
    // Checked first, so running this from every SetUp does not register the class twice.
    if (!registry.isRegistered(QStringLiteral("QBTGraphicClip")))
        registry.registerClass(GraphicTestClip::staticClassInfo());
}

// An export run for one platform: a sources folder, the exporter, and the project's data dataSlots.
struct ExportRun {
    // Declared before the exporter, and members are built in declaration order, so the folder
    // exists when the exporter is built from its path.
    QTemporaryDir folder;
    ScreenExportTestExporter exporter;
    TBNMutablePatch project;
    QList<QBTDataSlotNodePtr> dataSlots;
    // Objects the test keeps alive for the run, as in the sheet-pages case.
    QList<ZWObjectPtr> keep;

    explicit ExportRun(bool android, const QStringList& slotNames = {}) : exporter(folder.path(), android)
    {
        // Each slot name becomes a data slot node in the project, in order, before the export
        // state is set up with that project.
        for (const QString& name : slotNames) {
            auto slot = std::make_shared<QBTDataSlotNode>(name);
            project.addNode(slot);
            dataSlots.append(slot);
        }
        // The folder is both the export root and the sources path, so -I on the folder finds the
        // written headers when compiling.
        exporter._initExportStateWithAppPatch(project, folder.path(), {}, false);
        exporter.setSourcesPath(folder.path());
    }

    // The stub headers of the classes the generated controllers import beside the page classes.
    void writeAppHeaders() const
    {
        // Stub declarations of the data sheet and app delegate classes the generated controllers
        // refer to. Their properties match the slots 'tab color' and 'current page' and the
        // Members sheet used by the golden tests.
        QFile sheet(folder.path() + QStringLiteral("/XYZDataSheet.h"));
        ASSERT_TRUE(sheet.open(QIODevice::WriteOnly));
        sheet.write("#import <UIKit/UIKit.h>\n@interface XYZDataSheet : NSObject\n@property (readonly) NSArray *rows;\n@end\n"
                    "@interface XYZMembersDataSheet : XYZDataSheet\n@end\n");
        QFile delegate(folder.path() + QStringLiteral("/XYZAppDelegate.h"));
        ASSERT_TRUE(delegate.open(QIODevice::WriteOnly));
        delegate.write("#import <UIKit/UIKit.h>\n#import \"XYZDataSheet.h\"\n@interface XYZAppDelegate : NSObject\n"
                       "@property (nonatomic, copy) NSString *dataSlot_tabcolor;\n@property (nonatomic, copy) NSString "
                       "*dataSlot_currentpage;\n@property (nonatomic, strong) XYZMembersDataSheet *membersDataSheet;\n@end\n");
    }

    ::testing::AssertionResult compiles(const QString& fileName) const
    {
        // The headers are written on every call. The file is then compiled with the folder on the
        // include path and the UIKit stub header force-included.
        writeAppHeaders();
        return PlinthObjectiveCCompiles(exporter.writtenText(fileName),
                                        {QStringLiteral("-I") + folder.path(), QStringLiteral("-include"),
                                         stubsPath(QStringLiteral("screen-export/PlinthScreenExportUIKit.h"))});
    }
};

// Compares a written file with its golden file.
void expectGolden(const ExportRun& run, const QString& fileName, const QString& golden)
{
    const QString text = run.exporter.writtenText(fileName);
    // A null text means the file was never written, and this stops before the golden compare.
    ASSERT_FALSE(text.isNull()) << fileName.toStdString();
    // PlinthCompareGolden answers an empty string on a match, so any difference shows as the
    // failure message.
    EXPECT_EQ(PlinthCompareGolden(QStringLiteral("screens/") + golden, text.toUtf8()).toStdString(), "");
}

// --- screens

QBTMenuFragmentPtr makeMenu(quint64 format, const QString& name)
{
    auto screen = std::make_shared<QBTMenuFragment>(name);
    screen->setMenuFormat(format);
    screen->makeDefaultClipContainers();
    return screen;
}

template <class T = LayoutTestClip>
std::shared_ptr<T> addElement(const QBTMenuFragmentPtr& screen, const QString& name)
{
    // The container creates the element from T's class info. The cast back to T gives null if the
    // clip is not a T.
    auto container = QBTClipContainer::create<QBTSingleClipContainer>(name, &T::staticClassInfo());
    screen->addClipContainer(container);
    return std::dynamic_pointer_cast<T>(container->clip());
}

void linkTap(const QBTClipBaseElementPtr& element, const ZWObjectPtr& target)
{
    // Builds a one-step go-to-target sequence for tap.
    auto step = std::make_shared<QBTInteractEventDescriptor>();
    step->setEventAction(QBTInteractEventActionGoToTarget);
    step->setTargetInProject(target);
    auto sequence = std::make_shared<QBTInteractEventSequence>();
    sequence->insertInteractEvent(step, 0);
    element->setInteractEvents(sequence, QBTTouchInteractionTap);
    // Enabling tap is a separate flag from the stored sequence. OR-ing keeps any interactions that
    // were already enabled.
    element->setEnabledInteractions(element->enabledInteractions() | QBTTouchInteractionTap);
}

// The tab bar "Home": buttons Feed (to the screen "Feed"), Info (no link) and Pages (to a multi-page screen
// whose navigation bar allows going back), in that order.
struct TabBarProject {
    std::shared_ptr<QBTAppPatchRootNode> root = std::make_shared<QBTAppPatchRootNode>(QStringLiteral("root"));
    QBTMenuFragmentPtr home = makeMenu(QBTMenuFormatTabBar, QStringLiteral("Home"));
    QBTMenuFragmentPtr feed = makeMenu(QBTMenuFormatScreen, QStringLiteral("Feed"));
    QBTSequenceFragmentPtr pages = std::make_shared<QBTSequenceFragment>(QStringLiteral("Photo \"Pages\""));
    std::shared_ptr<ExportTabButton> feedButton, infoButton, pagesButton;

    TabBarProject()
    {
        pages->makeDefaultClipContainers();
        pages->setHasNavBar(true);
        pages->setAllowsBackNavigationInNavBar(true);
        // The home screen takes its colours from this root. The tab golden files depend on both
        // colours set below.
        home->setOverrideAppPatchRootNode(root.get());
        root->setPrimaryColor(ZWColor::colorWithRGBA_sRGB(0.2, 0.4, 0.6, 1));
        root->setHighlightColor(ZWColor::colorWithRGBA_sRGB(1, 0.5, 0, 1));
        // The buttons are added in reverse of their listed order, and the Android tab list expects
        // Feed before Pages.
        pagesButton = button(QStringLiteral("Pages"), pages);
        infoButton = button(QStringLiteral("Info"), nullptr);
        // Quotes in this title and in the pages screen's name show how titles and names are
        // escaped in calls and code.
        feedButton = button(QStringLiteral("Feed \"new\""), feed);
        feedButton->icon = ScreenExportIcon();
        pagesButton->icon = ScreenExportIcon();
        // Only Pages has a custom colour. Feed and Pages have icons, which gives two icon assets.
        pagesButton->custom = ZWColor::colorWithRGBA_sRGB(0.25, 0.5, 0.75, 1);
    }

    std::shared_ptr<ExportTabButton> button(const QString& title, const ZWObjectPtr& target)
    {
        auto b = addElement<ExportTabButton>(home, title);
        b->label = ScreenExportLabel(title);
        // A null target leaves the button without a tap, as for Info, which then gets no tab.
        if (target)
            linkTap(b, target);
        return b;
    }

    void name(ScreenExportTestExporter& exporter, bool android) const
    {
        // Class names the writers look up for the target screens. They must be set before the tab
        // bar is exported.
        exporter.classNames.insert(home.get(), android ? QStringLiteral("HomeFragment") : QStringLiteral("XYZHomeViewController"));
        exporter.classNames.insert(feed.get(), android ? QStringLiteral("FeedFragment") : QStringLiteral("XYZFeedViewController"));
        exporter.classNames.insert(pages.get(), android ? QStringLiteral("PhotoPagesFragment")
                                                        : QStringLiteral("XYZPhotoPagesViewController"));
    }
};

// A multi-page screen "Home" with `pages` pages of one element each.
QBTSequenceFragmentPtr makePages(qint64 pages, const QString& name = QStringLiteral("Home"))
{
    auto screen = std::make_shared<QBTSequenceFragment>(name);
    screen->makeDefaultClipContainers();
    // With no pages, no content track is added. Otherwise the track's first clip is renamed page0
    // and page1 up to page(n-1) are appended, so 3 gives page0, page1 and page2.
    if (pages > 0) {
        auto track = QBTClipContainer::create<QBTTrack>(QStringLiteral("content"), &LayoutTestClip::staticClassInfo());
        track->firstActualClip()->setName(QStringLiteral("page0"));
        for (qint64 i = 1; i < pages; ++i) {
            auto element = VivuLayer::create<LayoutTestClip>(QStringLiteral("page%1").arg(i));
            track->addClip(element);
        }
        screen->addClipContainer(track);
    }
    // As the editor leaves them: the page markers span every page, so they are laid out.
    if (const QBTClipBaseElementPtr marker = QBTElementOfClipContainer(screen->pageMarkersTrack()); marker && pages > 1)
        marker->setDurationInClipPoints(pages);
    return screen;
}

QBTDataSheetNodePtr makeSheet(qint64 rows, bool runtimeUpdates)
{
    auto sheet = std::make_shared<QBTDataSheetNode>(QStringLiteral("Members"));
    sheet->setRuntimeUpdatesEnabled(runtimeUpdates);
    // Each row has one 'name' column, valued n0, n1 and so on.
    for (qint64 i = 0; i < rows; ++i)
        sheet->addSheetRow(std::make_shared<QBTSheetRow>(QVariantMap{{QStringLiteral("name"), QStringLiteral("n%1").arg(i)}}));
    return sheet;
}

void setNavType(const QBTSequenceFragmentPtr& screen, quint64 navType)
{
    auto marker = std::dynamic_pointer_cast<QBTSequenceNavClip>(QBTElementOfClipContainer(screen->pageMarkersTrack()));
    // ASSERT in a void helper only returns from the helper. The calling test is still marked
    // failed.
    ASSERT_TRUE(marker);
    marker->setNavType(navType);
}

class ScreenExport : public ::testing::Test {
protected:
    void SetUp() override { registerTypes(); }
};

// --- the hooks every screen answers

TEST_F(ScreenExport, ScreensExportToTheMobileTargetsAndTheWeb)
{
    auto screen = std::make_shared<ListFragment>(QStringLiteral("Base"));
    ExportRun run(false);
    const struct {
        qint64 target;
        bool exportable;
    } cases[] = {{1, true}, {2, true}, {0x2000, true}, {0, false}, {3, false}, {0x1000, false}, {0x1001, false}, {0x1002, false}};
    for (const auto& c : cases)
        EXPECT_EQ(PlinthWriterOf<QBTFragmentExport>(*screen)->canExportToTarget(c.target, &run.exporter), c.exportable)
            << c.target;
}

TEST_F(ScreenExport, TheBaseScreenCannotWriteItselfAndAddsNothingToWriters)
{
    auto screen = std::make_shared<ListFragment>(QStringLiteral("Base"));
    ExportRun run(false);
    ZWLogCapture log;
    ZWError error;
    // Both export hooks of the base class fail without setting the error. Each logs an invalid
    // abstract invocation, which gives the count of 2.
    EXPECT_FALSE(PlinthWriterOf<QBTFragmentExport>(*screen)->exportAsIOSClassNamed(
        QStringLiteral("XYZBaseViewController"), &run.exporter, &error));
    EXPECT_FALSE(PlinthWriterOf<QBTFragmentExport>(*screen)->exportAsAndroidClassNamed(QStringLiteral("BaseFragment"),
                                                                                       &run.exporter, &error));
    EXPECT_EQ(log.count(QStringLiteral(": invalid abstract invocation")), 2);
    EXPECT_TRUE(error.isNull());
    // Its other hooks answer null strings rather than empty ones, and no writer call is recorded.
    EXPECT_TRUE(PlinthWriterOf<QBTFragmentExport>(*screen)
                    ->customInitForIOSViewWithVarName(QStringLiteral("rootView"), &run.exporter)
                    .isNull());
    EXPECT_TRUE(
        PlinthWriterOf<QBTFragmentExport>(*screen)->writeIOSViewDidAppearCodeWithExporter(&run.exporter).isNull());
    EXPECT_TRUE(
        PlinthWriterOf<QBTFragmentExport>(*screen)->writeAndroidOnStartCodeWithExporter(&run.exporter).isNull());
    EXPECT_TRUE(PlinthWriterOf<QBTFragmentExport>(*screen)
                    ->writeAndroidAdditionalMethodsCodeWithExporter(&run.exporter)
                    .isNull());
    EXPECT_TRUE(run.exporter.calls.isEmpty());
}

// --- screen-level actions

struct ActionScreen {
    std::shared_ptr<ListFragment> screen = std::make_shared<ListFragment>(QStringLiteral("Form"));
    QBTDataSheetNodePtr sheet = std::make_shared<QBTDataSheetNode>(QStringLiteral("Members"));
    QBTProjectNodePtr service = std::make_shared<QBTProjectNode>(QStringLiteral("Members API"));

    std::shared_ptr<QBTCustomInteractEventAction> action(const QString& identifier) const
    {
        for (const auto& published : screen->publishedCustomInteractEventActions()) {
            if (published->identifier() == identifier)
                return published;
        }
        // An unknown identifier gives a new action named Other that is bound to the screen but not
        // published, for the 'unknown action' case.
        auto other = std::make_shared<QBTCustomInteractEventAction>(identifier, screen);
        other->setName(QStringLiteral("Other"));
        return other;
    }
};

QBTInteractEventDescriptorPtr actionStep(const ZWObjectPtr& target, const QVariant& argument = {})
{
    auto step = std::make_shared<QBTInteractEventDescriptor>();
    step->setEventAction(QBTInteractEventActionScreenLevelAction);
    step->setTargetInProject(target);
    // The argument is set only when valid, so a default QVariant leaves the step without one.
    if (argument.isValid())
        step->setArgumentObject(argument);
    return step;
}

TEST_F(ScreenExport, ScreenActionsWriteTheirCodeOnBothPlatforms)
{
    ActionScreen s;
    s.sheet->setWebServiceNode(s.service);
    // The path holds quotes, which the refresh code must escape inside its string literal.
    s.sheet->setWebServicePath(QStringLiteral("search?q=\"x\""));
    // Has a service but no path. It is used below with a data slot as its query source.
    auto fedSheet = std::make_shared<QBTDataSheetNode>(QStringLiteral("Members"));
    fedSheet->setWebServiceNode(s.service);
    // A sheet with no web service, whose refresh writes nothing.
    auto noService = std::make_shared<QBTDataSheetNode>(QStringLiteral("Members"));
    const QString message = QStringLiteral("Say \"yes\"\nor no");
    // The message as it must appear inside a string literal, with quotes and the newline escaped.
    const QString escaped = QStringLiteral("Say \\\"yes\\\"\\nor no");
    const QString delegate = QStringLiteral("(XYZAppDelegate *)UIApplication.sharedApplication.delegate");

    struct Case {
        const char* name;
        QBTInteractEventDescriptorPtr step;
        QString ios;
        QString android;
    };
    const QVariant sheetArgument = QVariant::fromValue<ZWObjectPtr>(s.sheet);
    // Cases without a valid action, and refreshes that cannot run, write empty code. Actions
    // created here without a name get the comment "// '' action".
    const QList<Case> cases = {
        {"unknown action", actionStep(s.action(QStringLiteral("somethingElse"))), "", ""},
        {"target that is no action", actionStep(s.screen), "", ""},
        {"no target", actionStep(nullptr), "", ""},
        {"question popup", actionStep(s.action(QStringLiteral("showAlertDialog")), message),
         "// 'Show question popup' action\n[[[XYZAlertView alloc] initWithMessage:@\"" + escaped +
             "\" showCancel:YES completion:^(NSString *buttonId) {\n    if ([buttonId isEqualToString:@\"ok\"]) {\n        " +
             kFinished + "    } else {\n        " + kCanceled + "    }\n}] show];\n",
         "// 'Show question popup' action\nnew android.app.AlertDialog.Builder(getActivity())\n.setMessage(\"" + escaped +
             "\")\n.setPositiveButton(\"Ok\", new android.content.DialogInterface.OnClickListener() {\n    public void "
             "onClick(android.content.DialogInterface dialog, int which) {\n        " +
             kFinished + "    }\n})\n.setNegativeButton(\"Cancel\", new android.content.DialogInterface.OnClickListener() {\n"
                         "    public void onClick(android.content.DialogInterface dialog, int which) {\n        " +
             kCanceled + "    }\n})\n.show();\n"},
        {"message popup", actionStep(s.action(QStringLiteral("showAlertDialogSimple")), QStringLiteral("Done")),
         "// 'Show message popup' action\n[[[XYZAlertView alloc] initWithMessage:@\"Done\" showCancel:NO completion:^(NSString "
         "*buttonId) {\n    if ([buttonId isEqualToString:@\"ok\"]) {\n        " +
             kFinished + "    } else {\n        " + kCanceled + "    }\n}] show];\n",
         "// 'Show message popup' action\nnew android.app.AlertDialog.Builder(getActivity())\n.setMessage(\"Done\")\n"
         ".setPositiveButton(\"Ok\", new android.content.DialogInterface.OnClickListener() {\n    public void "
         "onClick(android.content.DialogInterface dialog, int which) {\n        " +
             kFinished + "    }\n})\n.show();\n"},
        {"refresh from a path with a quote", actionStep(s.action(QStringLiteral("refreshDataSheet")), sheetArgument),
         "// Refresh data sheet\n[" + delegate + " loadData_membersAPI:@\"search?q=\\\"x\\\"\" intoDataSheet:(" + delegate +
             ").membersSheet];\n",
         "// Refresh data sheet\nAppData.loadData_membersAPI(\"search?q=\\\"x\\\"\", AppData.membersSheet);\n"},
        {"refresh of a sheet without a web service",
         actionStep(s.action(QStringLiteral("refreshDataSheet")), QVariant::fromValue<ZWObjectPtr>(noService)), "", ""},
        {"refresh whose argument is no sheet", actionStep(s.action(QStringLiteral("refreshDataSheet")), QStringLiteral("Members")),
         "", ""},
        {"delete entry", actionStep(std::make_shared<QBTCustomInteractEventAction>(QStringLiteral("deleteDataSheetEntry"), s.screen)),
         "// '' action\n[self.dataSheet deleteRow:self.dataSheetRowIndex];\n[self.dataSheet notifyRowsModified];\n",
         "// '' action\nif (mDataSheet != null) {\n    mDataSheet.deleteRow(mDataSheetRowIndex);\n    "
         "mDataSheet.notifyRowsModified();\n}\n"},
        {"clear without data-source elements",
         actionStep(std::make_shared<QBTCustomInteractEventAction>(QStringLiteral("clearDataSourceClips"), s.screen)),
         "// '' action\n", "// '' action\n"},
    };
    for (const bool android : {false, true}) {
        ExportRun run(android);
        // The sheet is mapped to the app data key membersSheet, which the refresh lines use on
        // both platforms.
        run.exporter.dataSheetAppDataKeysMap().insert(s.sheet.get(), QStringLiteral("membersSheet"));
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (android ? " (Android)" : " (iOS)"));
            ZWLogCapture log;
            // Seeded with an earlier import. After a popup it must hold only the alert view import
            // line, and after any other action it must be unchanged.
            QString imports = QStringLiteral("#import \"Earlier.h\"\n");
            const QString code = android
                ? PlinthWriterOf<QBTFragmentExport>(*s.screen)
                      ->writeAndroidActionMethodForFragmentSpecificInteractEvent(*c.step, &run.exporter, nullptr)
                : PlinthWriterOf<QBTFragmentExport>(*s.screen)->writeIOSActionMethodForFragmentSpecificInteractEvent(
                    *c.step, &run.exporter, nullptr, &imports);
            // Actions that write nothing still answer an empty string, not a null one.
            EXPECT_FALSE(code.isNull());
            EXPECT_EQ(code.toStdString(), (android ? c.android : c.ios).toStdString());
            const bool popup = QString::fromLatin1(c.name).contains(QLatin1String("popup"));
            if (!android) {
                EXPECT_EQ(imports, popup ? QStringLiteral("#import \"XYZAlertView.h\"\n") : QStringLiteral("#import \"Earlier.h\"\n"));
            }
            // The expectations follow the case names: the 'no action' case and 'no target' must
            // log an invalid action, and the others must not.
            const bool invalid = QString::fromLatin1(c.name).contains(QLatin1String("no action")) ||
                                 QString::fromLatin1(c.name) == QLatin1String("no target");
            EXPECT_EQ(log.contains(QStringLiteral(": invalid action: ")), invalid);
        }
        // The two iOS popups ask the exporter for the alert view class once each, and Android
        // never asks.
        EXPECT_EQ(run.exporter.calls.count(QStringLiteral("alert view class")), android ? 0 : 2);
    }

    // A sheet fed by a data slot reads its query from the slot.
    for (const bool android : {false, true}) {
        SCOPED_TRACE(android ? "slot query (Android)" : "slot query (iOS)");
        ExportRun run(android, {QStringLiteral("query")});
        run.exporter.dataSheetAppDataKeysMap().insert(fedSheet.get(), QStringLiteral("membersSheet"));
        fedSheet->setUpdatesContentFromDataSlot(true);
        fedSheet->setContentUpdateSourceDataSlot(run.dataSlots.first());
        const auto step = actionStep(s.action(QStringLiteral("refreshDataSheet")), QVariant::fromValue<ZWObjectPtr>(fedSheet));
        QString imports;
        EXPECT_EQ(
            android
                ? PlinthWriterOf<QBTFragmentExport>(*s.screen)
                      ->writeAndroidActionMethodForFragmentSpecificInteractEvent(*step, &run.exporter, nullptr)
                : PlinthWriterOf<QBTFragmentExport>(*s.screen)->writeIOSActionMethodForFragmentSpecificInteractEvent(
                    *step, &run.exporter, nullptr, &imports),
            android ? QStringLiteral(
                "// Refresh data sheet\nAppData.loadData_membersAPI(AppData.dataSlot_query, AppData.membersSheet);\n")
                    : "// Refresh data sheet\n[" + delegate + " loadData_membersAPI:(" + delegate
                    + ").dataSlot_query intoDataSheet:(" + delegate + ").membersSheet];\n");
    }
}

// Hidden input fields are cleared only where their container exports its hidden elements.
TEST_F(ScreenExport, ClearingInputFieldsSkipsHiddenElementsThatAreNotExported)
{
    ActionScreen s;
    // Three clearable fields: one shown, one exported as invisible, which also leaves it hidden,
    // and one hidden.
    const QBTSingleClipContainerPtr shown = s.screen->addElement(QStringLiteral("name"), {}, &ClearableTestClip::staticClassInfo());
    const QBTSingleClipContainerPtr invisible = s.screen->addElement(QStringLiteral("code"), {}, &ClearableTestClip::staticClassInfo());
    const QBTSingleClipContainerPtr hidden = s.screen->addElement(QStringLiteral("secret"), {}, &ClearableTestClip::staticClassInfo());
    invisible->setExportsAsInvisible(true);
    QBTElementOfClipContainer(hidden)->setHidden(true);
    ASSERT_TRUE(QBTElementOfClipContainer(invisible)->isHidden());
    const auto clear = s.action(QStringLiteral("clearDataSourceClips"));
    ASSERT_EQ(clear->name(), QStringLiteral("Clear input fields"));

    for (const bool android : {false, true}) {
        SCOPED_TRACE(android ? "Android" : "iOS");
        ExportRun run(android);
        QList<ZWObjectPtr> clips;
        for (const auto& container : s.screen->clipContainers())
            clips.append(QBTElementOfClipContainer(container));
        // Variable names are assigned by the fragment writer as in a real export, so the clear
        // code refers to elemName and elemCode.
        run.exporter.enterContentsExportForProjectObject(s.screen,
                                                         QBTFragmentWriter::_assignVarNamesToClips(clips, s.screen.get(), run.exporter));
        const auto step = actionStep(clear);
        QString imports;
        const QString code = android
            ? PlinthWriterOf<QBTFragmentExport>(*s.screen)->writeAndroidActionMethodForFragmentSpecificInteractEvent(
                *step, &run.exporter, nullptr)
            : PlinthWriterOf<QBTFragmentExport>(*s.screen)->writeIOSActionMethodForFragmentSpecificInteractEvent(
                *step, &run.exporter, nullptr, &imports);
        // 'code' is cleared because it is exported as invisible. The hidden 'secret' field is
        // skipped.
        EXPECT_EQ(code, android ? QStringLiteral("// 'Clear input fields' action\nelemName.setText(\"\");\nelemCode.setText(\"\");\n")
                                : QStringLiteral("// 'Clear input fields' action\nself.elemName.text = @\"\";\nself.elemCode.text = @\"\";\n"));
        // Leaves the screen's contents export before the next platform's run.
        run.exporter.exitContentsExportForProjectObject(s.screen);
    }
}

// The Android action code compiles inside a fragment whatever it imports: the popups, a refresh from a
// path with a quote and from a data slot, and deleting the shown entry.
TEST_F(ScreenExport, AndroidActionCodeCompilesInAFragment)
{
    ActionScreen s;
    s.sheet->setWebServiceNode(s.service);
    // The quotes and trailing backslash here, and the quotes, newline and backslash in the popup
    // texts below, must all become valid Java literals.
    s.sheet->setWebServicePath(QStringLiteral("search?q=\"x\"\\"));
    auto fedSheet = std::make_shared<QBTDataSheetNode>(QStringLiteral("Members"));
    fedSheet->setWebServiceNode(s.service);
    ExportRun run(true, {QStringLiteral("query")});
    fedSheet->setUpdatesContentFromDataSlot(true);
    fedSheet->setContentUpdateSourceDataSlot(run.dataSlots.first());
    run.exporter.dataSheetAppDataKeysMap().insert(s.sheet.get(), QStringLiteral("membersSheet"));
    const QList<QBTInteractEventDescriptorPtr> steps = {
        actionStep(s.action(QStringLiteral("showAlertDialog")), QStringLiteral("Sure \"now\"?\nReally")),
        actionStep(s.action(QStringLiteral("showAlertDialogSimple")), QStringLiteral("Done\\")),
        actionStep(s.action(QStringLiteral("refreshDataSheet")), QVariant::fromValue<ZWObjectPtr>(s.sheet)),
        actionStep(s.action(QStringLiteral("refreshDataSheet")), QVariant::fromValue<ZWObjectPtr>(fedSheet)),
        actionStep(std::make_shared<QBTCustomInteractEventAction>(QStringLiteral("deleteDataSheetEntry"), s.screen)),
    };
    QString body;
    for (const QBTInteractEventDescriptorPtr& step : steps) {
        const QString code =
            PlinthWriterOf<QBTFragmentExport>(*s.screen)->writeAndroidActionMethodForFragmentSpecificInteractEvent(
                *step, &run.exporter, nullptr);
        // Every one of these steps writes code on Android.
        EXPECT_FALSE(code.isEmpty());
        body += code;
    }
    // The continuation placeholders become calls to stub methods, so the body is valid Java.
    body.replace(kFinished, QStringLiteral("finished();\n"));
    body.replace(kCanceled, QStringLiteral("canceled();\n"));
    // The body is indented by 8 spaces into act(). mDataSheet and mDataSheetRowIndex are the
    // fields the delete-entry code uses.
    const QString fragment = QStringLiteral("package generated;\n\npublic class ActionFragment extends android.app.Fragment {\n"
                                            "    DataSheet mDataSheet;\n    int mDataSheetRowIndex;\n"
                                            "    void finished() {}\n    void canceled() {}\n    void act() {\n%1    }\n}\n")
                                 .arg(VivuIndentedString(body, 8));
    // Stubs of the app data and sheet classes the written code calls.
    const QString appData = QStringLiteral("package generated;\n\npublic class AppData {\n    public static String dataSlot_query;\n"
                                           "    public static DataSheet membersSheet;\n"
                                           "    public static void loadData_membersAPI(String query, DataSheet sheet) {}\n}\n");
    const QString sheet = QStringLiteral("package generated;\n\npublic class DataSheet {\n    public void deleteRow(int row) {}\n"
                                         "    public void notifyRowsModified() {}\n}\n");
    QTemporaryDir folder;
    EXPECT_TRUE(PlinthJavaCompiles(folder.path(), {{QStringLiteral("generated/ActionFragment.java"), fragment},
                                                   {QStringLiteral("generated/AppData.java"), appData},
                                                   {QStringLiteral("generated/DataSheet.java"), sheet}}));
}

// --- single-page screens

TEST_F(ScreenExport, DrawersSetTheirViewWidth)
{
    auto drawer = makeMenu(QBTMenuFormatDrawer, QStringLiteral("Menu"));
    drawer->setContentSizeInPoints(QSizeF(100, 120));
    ExportRun run(false);
    // With a content size of 100 by 120, the drawer's root view must be set 226.0 points wide.
    EXPECT_EQ(PlinthWriterOf<QBTMenuFragmentExport>(*drawer)->customInitForIOSViewWithVarName(QStringLiteral("rootView"),
                                                                                               &run.exporter),
              QStringLiteral("{ CGRect frame = rootView.frame;\nframe.size.width = 226.0;\nrootView.frame = frame;\n}\n"));
    // A plain screen needs no custom init and answers null.
    EXPECT_TRUE(PlinthWriterOf<QBTMenuFragmentExport>(*makeMenu(QBTMenuFormatScreen, QStringLiteral("Plain")))
                    ->customInitForIOSViewWithVarName(QStringLiteral("rootView"), &run.exporter)
                    .isNull());
}

TEST_F(ScreenExport, OrdinaryScreensHandTheirExportedElementsToTheWriters)
{
    auto screen = makeMenu(QBTMenuFormatScreen, QStringLiteral("Plain"));
    addElement(screen, QStringLiteral("title"));
    auto userHidden = QBTClipContainer::create<QBTSingleClipContainer>(QStringLiteral("hidden"), &LayoutTestClip::staticClassInfo());
    screen->addClipContainer(userHidden);
    // The container hidden by the user sits between title and photo, and only title and photo are
    // handed on.
    userHidden->setHiddenByUser(true);
    addElement(screen, QStringLiteral("photo"));
    auto drawer = makeMenu(QBTMenuFormatDrawer, QStringLiteral("Menu"));

    ExportRun ios(false);
    EXPECT_TRUE(PlinthWriterOf<QBTFragmentExport>(*screen)->exportAsIOSClassNamed(
        QStringLiteral("XYZPlainViewController"), &ios.exporter, nullptr));
    // On iOS the writer makes one view controller call, with multipage 0 and no page.
    EXPECT_EQ(lines(ios.exporter.calls), lines(QStringList{"view controller XYZPlainViewController of Plain: [title,photo] multipage 0, none"}));

    for (const bool drawers : {false, true}) {
        ExportRun android(true);
        android.exporter.classNames.insert(screen.get(), QStringLiteral("PlainFragment"));
        // With a drawer listed for the screen, the activity is written as a drawer activity
        // hosting the fragment. Without one it is a plain activity with onStart code.
        if (drawers)
            android.exporter.drawersByScreen.insert(screen.get(), {drawer});
        EXPECT_TRUE(PlinthWriterOf<QBTFragmentExport>(*screen)->exportAsAndroidClassNamed(
            QStringLiteral("PlainFragment"), &android.exporter, nullptr));
        EXPECT_EQ(lines(android.exporter.calls), lines(
                  QStringList({"Plain uses PlainActivity",
                               drawers ? QString("drawer activity PlainActivity hosting PlainFragment with [Menu]")
                                       : QString("activity PlainActivity hosting PlainFragment, onStart // onStart of Plain\n"),
                               "fragment PlainFragment of Plain: [title,photo]"})));
    }
}

// The golden tab bars: two of three buttons link to screens, so two tabs with icon assets 0 and 1; the tab to
// the multi-page screen shows its back button; without a colour slot no observer, with one no tint line.
TEST_F(ScreenExport, TabBarsWriteATabBarController)
{
    // Runs once with a fixed primary colour and once with the colour read from the 'tab color'
    // slot, and exports each twice.
    for (const bool slotted : {false, true}) {
        SCOPED_TRACE(slotted ? "primary colour from a slot" : "primary colour");
        QByteArray first;
        for (int pass = 0; pass < 2; ++pass) {
            TabBarProject project;
            ExportRun run(false, {QStringLiteral("tab color")});
            if (slotted)
                project.root->setPrimaryColorDataSlot(run.dataSlots.first());
            project.name(run.exporter, false);
            ZWError error;
            ASSERT_TRUE(PlinthWriterOf<QBTFragmentExport>(*project.home)
                            ->exportAsIOSClassNamed(QStringLiteral("XYZHomeViewController"), &run.exporter, &error))
                << error.description.toStdString();
            // Feed and Pages have icons, so there are two assets numbered 0 and 1 by tab. Info has
            // no target and gets no tab.
            EXPECT_EQ(run.exporter.assets, QStringList({"XYZHomeTabIcon0 png_universal@2x file", "XYZHomeTabIcon1 png_universal@2x file"}));
            const QString suffix = slotted ? QStringLiteral("-slot") : QString();
            expectGolden(run, QStringLiteral("XYZHomeViewController.h"), QStringLiteral("tabbar/XYZHomeViewController.h"));
            expectGolden(run, QStringLiteral("XYZHomeViewController.m"), QStringLiteral("tabbar/XYZHomeViewController%1.m").arg(suffix));
            const QByteArray bytes = run.exporter.writtenText(QStringLiteral("XYZHomeViewController.m")).toUtf8();
            if (pass == 0) {
                first = bytes;
                // Stub headers for the two target controllers are written only on the first pass,
                // before compiling.
                for (const QString& name : {QStringLiteral("XYZFeedViewController"), QStringLiteral("XYZPhotoPagesViewController")})
                    run.exporter.writeSourceCode(QStringLiteral("#import <UIKit/UIKit.h>\n@interface %1 : UIViewController\n@end\n").arg(name),
                                                 name + QStringLiteral(".h"), nullptr);
                EXPECT_TRUE(run.compiles(QStringLiteral("XYZHomeViewController.m")));
            } else {
                // The second export must give the same bytes as the first.
                EXPECT_EQ(bytes, first);
            }
        }
    }
}

TEST_F(ScreenExport, AndroidTabBarsNameTheirTabsAfterTheTargetScreens)
{
    for (const bool drawers : {false, true}) {
        TabBarProject project;
        auto drawer = makeMenu(QBTMenuFormatDrawer, QStringLiteral("Side"));
        ExportRun run(true);
        project.name(run.exporter, true);
        if (drawers)
            run.exporter.drawersByScreen.insert(project.pages.get(), {drawer});
        ASSERT_TRUE(PlinthWriterOf<QBTFragmentExport>(*project.home)
                        ->exportAsAndroidClassNamed(QStringLiteral("HomeFragment"), &run.exporter, nullptr));
        // Tabs appear for Feed and Pages only. Each names its fragment class, its escaped title,
        // its target screen and its button label.
        EXPECT_EQ(lines(run.exporter.calls), lines(
                  QStringList({"Home uses HomeActivity",
                               drawers ? QString("drawer activity HomeActivity hosting HomeFragment with [Side]")
                                       : QString("activity HomeActivity hosting HomeFragment, onStart // onStart of Home\n"),
                               "paging fragment HomeFragment of Home: [FeedFragment \"Feed\" to Feed by Feed \"new\", "
                               "PhotoPagesFragment \"Photo \\\"Pages\\\"\" to Photo \"Pages\" by Pages] sheet (none)"})));
    }
}

// Every failing step makes the hook answer NO with an error, also kept as the run's error.
TEST_F(ScreenExport, FailuresAnswerNoWithAnError)
{
    struct Case {
        const char* name;
        bool android;
        std::function<void(ExportRun&)> setUp;
        std::function<bool(ScreenExportTestExporter&, ZWError*)> run;
    };
    auto tabBar = std::make_shared<TabBarProject>();
    auto plain = makeMenu(QBTMenuFormatScreen, QStringLiteral("Plain"));
    auto pages = makePages(3);
    const QList<Case> cases = {
        {"view controller writer", false, [](ExportRun& r) { r.exporter.failing = FailingWriter::ViewController; },
         [&](ScreenExportTestExporter& e, ZWError* err) {
             return PlinthWriterOf<QBTFragmentExport>(*plain)->exportAsIOSClassNamed("XYZPlainViewController", &e, err);
         }},
        {"page writer", false, [](ExportRun& r) { r.exporter.failing = FailingWriter::ViewController; },
         [&](ScreenExportTestExporter& e, ZWError* err) {
             return PlinthWriterOf<QBTFragmentExport>(*pages)->exportAsIOSClassNamed("XYZHomeViewController", &e, err);
         }},
        {"activity writer", true, [](ExportRun& r) { r.exporter.failing = FailingWriter::Activity; },
         [&](ScreenExportTestExporter& e, ZWError* err) {
             return PlinthWriterOf<QBTFragmentExport>(*plain)->exportAsAndroidClassNamed("PlainFragment", &e, err);
         }},
        {"fragment writer", true, [](ExportRun& r) { r.exporter.failing = FailingWriter::Fragment; },
         [&](ScreenExportTestExporter& e, ZWError* err) {
             return PlinthWriterOf<QBTFragmentExport>(*plain)->exportAsAndroidClassNamed("PlainFragment", &e, err);
         }},
        {"paging writer", true, [](ExportRun& r) { r.exporter.failing = FailingWriter::PagingFragment; },
         [&](ScreenExportTestExporter& e, ZWError* err) {
             return PlinthWriterOf<QBTFragmentExport>(*pages)->exportAsAndroidClassNamed("HomeFragment", &e, err);
         }},
        {"missing tinting template", false, [](ExportRun& r) { r.exporter.setTemplatesFolder(r.folder.path()); },
         [&](ScreenExportTestExporter& e, ZWError* err) {
             return PlinthWriterOf<QBTFragmentExport>(*tabBar->home)
                 ->exportAsIOSClassNamed("XYZHomeViewController", &e, err);
         }},
        {"missing page templates", false, [](ExportRun& r) { r.exporter.setTemplatesFolder(r.folder.path()); },
         [&](ScreenExportTestExporter& e, ZWError* err) {
             return PlinthWriterOf<QBTFragmentExport>(*pages)->exportAsIOSClassNamed("XYZHomeViewController", &e, err);
         }},
        {"unwritable icon", false, [](ExportRun& r) { r.exporter.failTemporaryFiles = true; },
         [&](ScreenExportTestExporter& e, ZWError* err) {
             return PlinthWriterOf<QBTFragmentExport>(*tabBar->home)
                 ->exportAsIOSClassNamed("XYZHomeViewController", &e, err);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExportRun run(c.android);
        // Names are set for the tab bar screens in every case. The other screens use the class
        // names passed to their hooks.
        tabBar->name(run.exporter, c.android);
        c.setUp(run);
        ZWError error;
        EXPECT_FALSE(c.run(run.exporter, &error));
        EXPECT_FALSE(error.isNull());
        // A failure is also kept as the run's error, not only returned.
        EXPECT_TRUE(run.exporter.hasRunError());
        // No failing case leaves XYZHomeViewController.m written.
        EXPECT_TRUE(run.exporter.writtenText(QStringLiteral("XYZHomeViewController.m")).isNull());
    }
}

TEST_F(ScreenExport, TabsWithoutIconsGetNoAsset)
{
    TabBarProject project;
    // Without Feed's icon only Pages' icon is written, still under its tab index 1.
    project.feedButton->icon = nullptr;
    ExportRun run(false);
    project.name(run.exporter, false);
    ASSERT_TRUE(PlinthWriterOf<QBTFragmentExport>(*project.home)
                    ->exportAsIOSClassNamed(QStringLiteral("XYZHomeViewController"), &run.exporter, nullptr));
    EXPECT_EQ(run.exporter.assets, QStringList{"XYZHomeTabIcon1 png_universal@2x file"});
}

// --- multi-page screens

TEST_F(ScreenExport, PageClassNames)
{
    // The iOS name drops the final ViewController, then adds Page, the index if any, and
    // ViewController. So XYZAViewControllerViewController with 2 gives XYZAPage2ViewController,
    // because only the last ViewController is removed.
    EXPECT_EQ(QBTSequenceFragmentExport::iosPageClassName(QStringLiteral("XYZHomeViewController"), 0), QStringLiteral("XYZHomePage0ViewController"));
    // No index gives the one shared page class name, which sheet-made pages use.
    EXPECT_EQ(QBTSequenceFragmentExport::iosPageClassName(QStringLiteral("XYZHomeViewController"), std::nullopt),
              QStringLiteral("XYZHomePageViewController"));
    EXPECT_EQ(QBTSequenceFragmentExport::iosPageClassName(QStringLiteral("XYZAViewControllerViewController"), 2),
              QStringLiteral("XYZAPage2ViewController"));
    EXPECT_EQ(QBTSequenceFragmentExport::androidPageClassName(QStringLiteral("HomeFragment"), 0), QStringLiteral("HomePage0Fragment"));
    EXPECT_EQ(QBTSequenceFragmentExport::androidPageClassName(QStringLiteral("HomeFragment"), std::nullopt), QStringLiteral("HomePageFragment"));
    // HomeScreen has no Fragment suffix, so the whole name is kept: HomeScreenPage1Fragment.
    EXPECT_EQ(QBTSequenceFragmentExport::androidPageClassName(QStringLiteral("HomeScreen"), 1), QStringLiteral("HomeScreenPage1Fragment"));
}

TEST_F(ScreenExport, WhichScreensExportAsPages)
{
    struct Case {
        const char* name;
        qint64 pages;
        qint64 rows;   // -1: no sheet
        bool runtime;
        bool multiPage;
    };
    // A screen is multi-page with more than one page, or with a sheet that has two or more rows or
    // run-time updates. Run-time updates count even with zero rows.
    const Case cases[] = {
        {"one page", 1, -1, false, false},
        {"three pages", 3, -1, false, true},
        {"one sheet row without run-time updates", 1, 1, false, false},
        {"one sheet row with run-time updates", 1, 1, true, true},
        {"no sheet rows with run-time updates", 1, 0, true, true},
        {"two sheet rows", 1, 2, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto screen = makePages(c.pages);
        if (c.rows >= 0) {
            screen->setSourceDataSheet(makeSheet(c.rows, c.runtime));
            screen->setMakesAutoexpandingSequenceFromDataSheet(true);
        }
        EXPECT_EQ(screen->exportsAsMultiPageScreen(), c.multiPage);
        ExportRun ios(false), android(true);
        android.exporter.classNames.insert(screen.get(), QStringLiteral("HomeFragment"));
        EXPECT_TRUE(PlinthWriterOf<QBTFragmentExport>(*screen)->exportAsIOSClassNamed(
            QStringLiteral("XYZHomeViewController"), &ios.exporter, nullptr));
        EXPECT_TRUE(PlinthWriterOf<QBTFragmentExport>(*screen)->exportAsAndroidClassNamed(
            QStringLiteral("HomeFragment"), &android.exporter, nullptr));
        // Pages made from a sheet show the track's first element, named after the track.
        const QString element = c.rows >= 0 ? QStringLiteral("content") : QStringLiteral("page0");
        // A single-page screen becomes one ordinary view controller and fragment. The screen
        // writer then writes no XYZHomeViewController.m of its own.
        if (!c.multiPage) {
            EXPECT_EQ(lines(ios.exporter.calls), lines(QStringList{QStringLiteral("view controller XYZHomeViewController of Home: [%1] multipage 0, page 0%2")
                                                          .arg(element, c.rows >= 0 ? " sheet Members" : "")}));
            EXPECT_EQ(android.exporter.calls.last().toStdString(), QStringLiteral("fragment HomeFragment of Home: [%1]").arg(element).toStdString());
            EXPECT_TRUE(ios.exporter.writtenText(QStringLiteral("XYZHomeViewController.m")).isNull());
        } else {
            // A multi-page screen writes its container .m itself on iOS, and on Android ends with
            // a paging fragment.
            EXPECT_FALSE(ios.exporter.writtenText(QStringLiteral("XYZHomeViewController.m")).isNull());
            EXPECT_TRUE(android.exporter.calls.last().startsWith(QLatin1String("paging fragment HomeFragment of Home")));
        }
    }
}

TEST_F(ScreenExport, AndroidPagesAndThePagingFragment)
{
    auto pages = makePages(3);
    ExportRun run(true);
    run.exporter.classNames.insert(pages.get(), QStringLiteral("HomeFragment"));
    ASSERT_TRUE(PlinthWriterOf<QBTFragmentExport>(*pages)->exportAsAndroidClassNamed(QStringLiteral("HomeFragment"),
                                                                                     &run.exporter, nullptr));
    // Three pages give one fragment per page, each with its page element and the page markers.
    // Then come the indicator utility class and the paging fragment listing the pages in order.
    EXPECT_EQ(lines(run.exporter.calls), lines(
              QStringList({"Home uses HomeActivity", "activity HomeActivity hosting HomeFragment, onStart // onStart of Home\n",
                           "fragment HomePage0Fragment of Home: [page0,page markers]", "fragment HomePage1Fragment of Home: [page1,page markers]",
                           "fragment HomePage2Fragment of Home: [page2,page markers]", "utility class PageIndicatorView",
                           "paging fragment HomeFragment of Home: [HomePage0Fragment, HomePage1Fragment, HomePage2Fragment] sheet (none)"})));

    auto fromSheet = makePages(1);
    fromSheet->setSourceDataSheet(makeSheet(2, false));
    fromSheet->setMakesAutoexpandingSequenceFromDataSheet(true);
    ExportRun sheetRun(true);
    sheetRun.exporter.classNames.insert(fromSheet.get(), QStringLiteral("HomeFragment"));
    ASSERT_TRUE(PlinthWriterOf<QBTFragmentExport>(*fromSheet)
                    ->exportAsAndroidClassNamed(QStringLiteral("HomeFragment"), &sheetRun.exporter, nullptr));
    // A sheet-made screen gets one shared page fragment. mid(2) skips the two activity lines.
    EXPECT_EQ(lines(sheetRun.exporter.calls.mid(2)), lines(
              QStringList({"fragment HomePageFragment of Home: [content]", "utility class PageIndicatorView",
                           "paging fragment HomeFragment of Home: [HomePageFragment] sheet Members"})));
}

// The golden page view controllers, each exported twice to the same bytes and compiled.
TEST_F(ScreenExport, PageViewControllers)
{
    struct Case {
        const char* golden;
        std::function<QBTSequenceFragmentPtr(ExportRun&)> make;
        QStringList pageCalls;
    };
    const QList<Case> cases = {
        {"three-pages", [](ExportRun&) { return makePages(3); },
         {"view controller XYZHomePage0ViewController of Home: [page0,page markers] multipage 1, page 0",
          "view controller XYZHomePage1ViewController of Home: [page1,page markers] multipage 1, page 1",
          "view controller XYZHomePage2ViewController of Home: [page2,page markers] multipage 1, page 2"}},
        {"sheet-pages",
         [](ExportRun& run) {
             auto screen = makePages(1);
             auto sheet = makeSheet(1, true);
             // The sheet's class is registered as written and mapped to the sheet, so the page
             // controller names XYZMembersDataSheet, which the stub headers declare.
             run.exporter._registerWrittenClassName(QStringLiteral("XYZMembersDataSheet"), sheet.get());
             run.exporter.fragmentClassNamesMap().insert(sheet.get(), QStringLiteral("XYZMembersDataSheet"));
             // The run's maps hold the sheet by raw pointer, so the sheet is kept alive with the
             // run.
             run.keep.append(sheet);
             screen->setSourceDataSheet(sheet);
             screen->setMakesAutoexpandingSequenceFromDataSheet(true);
             return screen;
         },
         {"view controller XYZHomePageViewController of Home: [content] multipage 0, page 0 sheet Members"}},
        {"text-indicator",
         [](ExportRun&) {
             auto screen = makePages(2);
             // A page-number indicator on an 80 by 20 marker.
             setNavType(screen, QBTSequenceNavClip::NavTypePageNumber);
             QBTElementOfClipContainer(screen->pageMarkersTrack())->setContentSizeInPoints(QSizeF(80, 20));
             return screen;
         },
         {}},
        {"no-indicator",
         [](ExportRun&) {
             auto screen = makePages(2);
             setNavType(screen, 1);
             screen->setHasTitleInNavBar(false);
             screen->setDisablesStatusBar(true);
             return screen;
         },
         {}},
        {"no-swipe",
         [](ExportRun&) {
             auto screen = makePages(2);
             screen->setPageSwipeGestureDisabled(true);
             return screen;
         },
         {}},
        {"current-page-slot",
         [](ExportRun& run) {
             auto screen = makePages(2);
             // The run's last slot is 'current page'.
             screen->setCurrentPageDataSlot(run.dataSlots.last());
             return screen;
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        QByteArray first;
        for (int pass = 0; pass < 2; ++pass) {
            // Every case gets both slots, and only current-page-slot uses one of them.
            ExportRun run(false, {QStringLiteral("tab color"), QStringLiteral("current page")});
            const QBTSequenceFragmentPtr screen = c.make(run);
            ASSERT_TRUE(PlinthWriterOf<QBTFragmentExport>(*screen)->exportAsIOSClassNamed(
                QStringLiteral("XYZHomeViewController"), &run.exporter, nullptr));
            // Cases with an empty pageCalls list skip the call check.
            if (!c.pageCalls.isEmpty()) {
                EXPECT_EQ(lines(run.exporter.calls), lines(c.pageCalls));
            }
            const QString golden = QStringLiteral("pages/%1").arg(QString::fromLatin1(c.golden));
            expectGolden(run, QStringLiteral("XYZHomeViewController.h"), golden + QStringLiteral(".h"));
            expectGolden(run, QStringLiteral("XYZHomeViewController.m"), golden + QStringLiteral(".m"));
            // The header and implementation are compared together across the two passes.
            const QByteArray bytes = (run.exporter.writtenText(QStringLiteral("XYZHomeViewController.h")) +
                                      run.exporter.writtenText(QStringLiteral("XYZHomeViewController.m")))
                                         .toUtf8();
            if (pass == 0) {
                first = bytes;
                EXPECT_TRUE(run.compiles(QStringLiteral("XYZHomeViewController.m")));
            } else {
                EXPECT_EQ(bytes, first);
            }
        }
    }
}

// The dots span the view's width and sit 40 points above its bottom; pinned to one side they keep the
// designed width and offset.
TEST_F(ScreenExport, PageDotsFollowThePageMarkersRules)
{
    auto screen = makePages(2);
    ExportRun run(false);
    ASSERT_TRUE(PlinthWriterOf<QBTFragmentExport>(*screen)->exportAsIOSClassNamed(
        QStringLiteral("XYZHomeViewController"), &run.exporter, nullptr));
    const QString pinned = run.exporter.writtenText(QStringLiteral("XYZHomeViewController.m"));
    // Without layout rules, the dots get the full width 40 points above the bottom and grow with
    // the view's width.
    EXPECT_TRUE(pinned.contains(QLatin1String("initWithFrame:CGRectMake(0, self.view.frame.size.height - 40.0, "
                                              "self.view.frame.size.width, 40.0)];\n    pageControl.autoresizingMask = "
                                              "UIViewAutoresizingFlexibleTopMargin | UIViewAutoresizingFlexibleWidth;")))
        << pinned.toStdString();

    auto marker = QBTElementOfClipContainer(screen->pageMarkersTrack());
    QList<QBTLayoutRulePtr> rules;
    // Two screen-edge rules, named left and top, with offsets of 10 and 20 points, pin the marker
    // to one side.
    auto left = QBTLayoutRule::layoutRuleForScreenEdge(1);
    left->setPointOffsetFromConstrainer(10);
    auto top = QBTLayoutRule::layoutRuleForScreenEdge(3);
    top->setPointOffsetFromConstrainer(20);
    marker->setLayoutRules({left, top});
    ExportRun second(false);
    ASSERT_TRUE(PlinthWriterOf<QBTFragmentExport>(*screen)->exportAsIOSClassNamed(
        QStringLiteral("XYZHomeViewController"), &second.exporter, nullptr));
    // Offsets are scaled by half the format's pixels per point, so with 2 pixels per point an
    // offset of 10 stays 10. The width is half the marker's layout width, and the bottom and right
    // margins are flexible.
    const double ppp = QBTMobileScreenFormatPixelsPerPoint(screen->defaultScreenFormat());
    const QString expected = QStringLiteral("initWithFrame:CGRectMake(%1, %2, %3, 40.0)];\n    pageControl.autoresizingMask = "
                                            "UIViewAutoresizingFlexibleBottomMargin | UIViewAutoresizingFlexibleRightMargin;")
                                 .arg(VivuStringFromKMFloatDisplayCoord(0.5 * ppp * 10), VivuStringFromKMFloatDisplayCoord(0.5 * ppp * 20),
                                      VivuStringFromKMFloatDisplayCoord(marker->layoutFrame().width() * 0.5));
    EXPECT_TRUE(second.exporter.writtenText(QStringLiteral("XYZHomeViewController.m")).contains(expected)) << expected.toStdString();
}

} // namespace
