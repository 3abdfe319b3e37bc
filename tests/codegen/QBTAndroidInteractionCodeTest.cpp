/*
 * Tests the Android code that elements' interactions produce. This covers sequencing through
 * ActionSequencer, go-to intents, show or hide, URLs, sends to data sheets, web services and data
 * slots, and triggered and keyframe animations. Each test builds a Stage, places elements, calls
 * enter() so they get variable names, then asks the element's writer for code and checks
 * substrings. expectFragment then wraps the code in a HomeFragment class, compares it with a
 * golden file and compiles it with javac next to stub project classes, so the output must also be
 * valid Java.
 */
#include "InteractionTestDoubles.h"
#include "PlinthOracles.h"
#include "PlinthTestSupport.h"
#include "QBTAndroidInteractionWriter.h"
#include "QBTCodeGenHelpers.h"
#include "QBTExportContext.h"
#include "QBTFragmentWriter.h"
#include "QBTScrollTriggerGuide.h"
#include "QBTDocument.h"
#include "QBTScriptedAnimation.h"
#include "QBTSwitchNode.h"
#include "ZWLog.h"
#include "ZWOrderedMap.h"
#include "ZWStringFormat.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A project graph with the screen "Home" (being written) and the screen "Detail" (opened by
// DetailActivity); elements are placed on Home and get Android variable names ("mLabel").
struct Stage {
    // Every node the exporter looks up (screens, sheets, slots, services) must be added to this
    // graph before enter() builds the export state.
    std::shared_ptr<QBTAppPatch> graph = std::make_shared<QBTAppPatch>();
    // The screen whose contents are written. A caller may pass its own screen, such as a stencil
    // screen; otherwise a new "Home" is made.
    std::shared_ptr<ActionTestScreen> home;
    // The target of go-to steps. The constructor maps it to DetailActivity.
    std::shared_ptr<ActionTestScreen> detail = std::make_shared<ActionTestScreen>(QStringLiteral("Detail"));
    AndroidInteractionTestExporter exporter;
    // Kept in placement order. enter() hands this list to _assignVarNamesToClips, so only elements
    // added before enter() get variable names.
    QList<ZWObjectPtr> elements;
    // Set by enter(). The destructor only leaves the export when this is set, so a Stage that was
    // never entered makes no exit call.
    QBTFragmentPtr written;
    QStringList slotNames;   // the data slots AppData declares
    QStringList drawerNames; // the drawers R.id knows

    explicit Stage(std::shared_ptr<ActionTestScreen> screen = nullptr)
        : home(screen ? screen : std::make_shared<ActionTestScreen>(QStringLiteral("Home")))
    {
        graph->addNode(home);
        graph->addNode(detail);
        // Only Detail has an activity by default; tests that go to other screens insert their own
        // entries.
        exporter.activities.insert(detail.get(), QStringLiteral("DetailActivity"));
    }
    // Pairs the enterContentsExportForProjectObject call made by enter() with its exit on the same
    // screen.
    ~Stage()
    {
        if (written)
            exporter.exitContentsExportForProjectObject(written);
    }

    // Creates the element, puts it into a new single container on Home and records it for naming.
    // T defaults to the test element; progress indicators and grid lists are asked for explicitly.
    template <class T = ActionTestClip> std::shared_ptr<T> add(const QString& name)
    {
        auto element = VivuLayer::create<T>(name);
        home->place(element);
        elements.append(element);
        return element;
    }
    // The slot is added to the graph so that enter() finds it. Its name is recorded so
    // projectClasses declares the matching static field on AppData.
    std::shared_ptr<QBTDataSlotNode> addSlot(const QString& name)
    {
        auto slot = std::make_shared<QBTDataSlotNode>(name);
        graph->addNode(slot);
        slotNames.append(name);
        return slot;
    }
    // Slot and app-data-key state is set up first, so slot variable names exist before any code is
    // written. Then names are assigned to the placed elements and the export of Home's contents is
    // entered with them.
    void enter()
    {
        exporter._initExportStateForDataSlotsAndAppDataKeys(*graph);
        written = home;
        exporter.enterContentsExportForProjectObject(written,
                                                     QBTFragmentWriter::_assignVarNamesToClips(elements, home.get(), exporter));
    }
    // Returns the name assigned in enter(). The tests expect, for example, "Name Field" to become
    // "mNameField" with the exporter's "m" prefix.
    QString varName(const QBTClipBaseElementPtr& element) const { return exporter.varNameForWrittenClip(element.get()); }
    // Writes the action method body for the sequence through the element's writer. It passes the
    // element's variable name and "frag" as the fragment variable.
    QString actionCode(const QBTClipBaseElementPtr& element, const QBTInteractEventSequencePtr& events)
    {
        return QBTElementExportWriter(*element, &exporter)
            ->writeAndroidActionMethodForInteractEvents(events, &exporter, varName(element), QStringLiteral("frag"));
    }

    // table points to one of the exporter's per-object tables (imports, private declarations,
    // methods). Its values are joined in the order allKeys gives for the written screen; a screen
    // with no table gives an empty text.
    QString handedOver(std::shared_ptr<ZWOrderedMap> (QBTAppExporter::*table)(const ZWObject*) const) const
    {
        QString text;
        if (const auto map = (exporter.*table)(written.get())) {
            for (const QString& key : map->allKeys())
                text += map->valueForKey(key).toString();
        }
        return text;
    }

    // The screen's fragment class around the texts: the fields element code uses, a field per element,
    // the action code in a method that has the clicked view, the listeners and the trigger initializer
    // in the view set-up, the scroll branches in the scroll listener, and everything handed over.
    QString fragment(const QString& actions, const QString& setUp = {}, const QString& onScroll = {}) const
    {
        // For each named element the export context knows, this declares a view field and its
        // _dataSheetValue string, because action code reads fields such as mToggle_dataSheetValue.
        // Grid lists are typed TestListView so that getAdapter() resolves.
        QString fields;
        if (const auto context = exporter._contextForExportingProjectObject(written.get())) {
            for (const QString& name : context->clipsByVarName()->allKeys()) {
                const auto element = ZWObjectFromVariant<ZWObject>(context->clipsByVarName()->valueForKey(name));
                const bool list = std::dynamic_pointer_cast<QBTGridContainerClip>(element) != nullptr;
                fields += ZWFormat(QStringLiteral("    private %@ %@;\n    private String %@_dataSheetValue;\n"),
                                   list ? QStringLiteral("TestListView") : QStringLiteral("View"), name, name);
            }
        }
        // The fixed imports and fields are the ones that written element code refers to.
        // performActions takes `view` because send calls pass the clicked view. The onScroll text
        // is inserted without extra indentation, while the other texts are indented into their
        // methods.
        return QStringLiteral("package plinth.generated;\n\n"
                              "import android.animation.Keyframe;\nimport android.animation.ObjectAnimator;\n"
                              "import android.animation.PropertyValuesHolder;\nimport android.app.Activity;\n"
                              "import android.app.Dialog;\nimport android.app.Fragment;\nimport android.content.Intent;\n"
                              "import android.net.Uri;\nimport android.util.Log;\nimport android.view.View;\n"
                              "import android.view.ViewTreeObserver;\nimport java.util.HashMap;\nimport java.util.HashSet;\n") +
               handedOver(&QBTAppExporter::_importsWrittenInExportForProjectObject) +
               QStringLiteral("\npublic class HomeFragment extends Fragment {\n"
                              "    private final HomeFragment fragment = this;\n"
                              "    private DataSheet mDataSheet;\n    private int mDataSheetRowIndex;\n"
                              "    private final HashSet<String> mDeferredDataSlotUpdates = new HashSet<>();\n"
                              "    private java.util.Map<String, Object> lastSentValues;\n") +
               fields + VivuIndentedString(handedOver(&QBTAppExporter::_privateHeaderDeclsWrittenInExportForProjectObject), 4) +
               QStringLiteral("\n    private void performActions(final View view) {\n") + VivuIndentedString(actions, 8) +
               QStringLiteral("    }\n\n    private void setUpViews() {\n") + VivuIndentedString(setUp, 8) +
               QStringLiteral("    }\n\n    private void onScrollChanged(int scrollPos, int m_prevPos) {\n") + onScroll +
               QStringLiteral("    }\n\n") + VivuIndentedString(handedOver(&QBTAppExporter::_methodsWrittenInExportForProjectObject), 4) +
               QStringLiteral("}\n");
    }

    // The classes the fragment refers to that the export would write: AppData with the slots and sheets,
    // R with the drawers, the activities, and the list view with its adapter.
    QMap<QString, QString> projectClasses() const
    {
        // The two sheet fields match the app-data keys "orders" and "products" that the tests
        // insert. activityClassByScreenName and notifyDataSlotModified let the switch and
        // slot-clearing code compile.
        QString appData = QStringLiteral("package plinth.generated;\n\npublic class AppData {\n"
                                         "    public static DataSheet orders = new DataSheet(\"Orders\");\n"
                                         "    public static DataSheet products = new DataSheet(\"Products\");\n"
                                         "    public static Class<?> activityClassByScreenName(String name) { return null; }\n"
                                         "    public static void notifyDataSlotModified(String name) {}\n");
        // Each slot field takes the exporter's own name for it, so "query" gives dataSlot_query as
        // the tests expect, and the test and the writer cannot disagree.
        for (const QString& slot : slotNames)
            appData += ZWFormat(QStringLiteral("    public static String %@;\n"), exporter._varNameForDataSlotNamed(slot));
        appData += QStringLiteral("}\n");
        // drawer_layout takes id 1, so drawer ids start at 2: the first drawer, "side_menu",
        // becomes drawer_side_menu = 2.
        QString ids = QStringLiteral("        public static final int drawer_layout = 1;\n");
        for (qsizetype i = 0; i < drawerNames.size(); ++i)
            ids += ZWFormat(QStringLiteral("        public static final int drawer_%@ = %ld;\n"), drawerNames[i], qint64(i + 2));
        // TestListView returns a HomeListAdapter, the adapter class that the list's writer names,
        // so the cast written in send code compiles.
        QMap<QString, QString> classes{
            {QStringLiteral("plinth/generated/AppData.java"), appData},
            {QStringLiteral("plinth/generated/R.java"),
             QStringLiteral("package plinth.generated;\n\npublic final class R {\n    public static final class id {\n") + ids +
                 QStringLiteral("    }\n}\n")},
            {QStringLiteral("plinth/generated/TestListView.java"),
             QStringLiteral("package plinth.generated;\n\npublic class TestListView extends android.view.View {\n"
                            "    public Object getAdapter() { return new HomeListAdapter(); }\n}\n")},
            {QStringLiteral("plinth/generated/HomeListAdapter.java"),
             QStringLiteral("package plinth.generated;\n\npublic class HomeListAdapter {\n"
                            "    public DataSheet getDataSheet() { return null; }\n}\n")}};
        // One empty Activity subclass is written per mapped activity, so an intent such as new
        // Intent(getActivity(), DetailActivity.class) compiles.
        for (const QString& activity : exporter.activities)
            classes.insert(ZWFormat(QStringLiteral("plinth/generated/%@.java"), activity),
                           ZWFormat(QStringLiteral("package plinth.generated;\n\npublic class %@ extends android.app.Activity {\n}\n"),
                                    activity));
        return classes;
    }
};

// The fragment matches its golden file and compiles with javac against our Android stubs.
void expectFragment(const Stage& stage, const QString& golden, const QString& source)
{
    // An empty result means the source matches the golden file byte for byte; any other text
    // describes the difference and shows in the failing expectation.
    EXPECT_EQ(PlinthCompareGolden(QStringLiteral("codegen/interaction-android/") + golden + QStringLiteral(".java"),
                                  source.toUtf8()),
              QString());
    QTemporaryDir folder;
    // The project classes are compiled together with the fragment, so every reference resolves in
    // a single javac run.
    QMap<QString, QString> sources = stage.projectClasses();
    sources.insert(QStringLiteral("plinth/generated/HomeFragment.java"), source);
    EXPECT_TRUE(PlinthJavaCompiles(folder.path(), sources));
}

} // namespace

// --- sequencing

TEST(QBTAndroidInteractionCode, SequencingByCountAndAsynchronousSteps)
{
    struct Case {
        const char* golden;
        int steps;         // 1: a URL; 2: a URL and going back; 0: a send to a data sheet
        bool indicator;
        bool blocks;
    };
    // One URL is written inline. Two steps, or any send, need the sequencer. A blocking indicator
    // also adds an overlay dialog around the send.
    for (const Case& c : {Case{"one-action", 1, false, false}, Case{"two-actions", 2, true, false},
                          Case{"send-progress", 0, true, false}, Case{"send-blocking", 0, true, true}}) {
        SCOPED_TRACE(c.golden);
        Stage stage;
        // The sheet's app-data key "orders" names both the AppData field and the send method
        // sendData_go_to_orders.
        auto orders = std::make_shared<QBTDataSheetNode>(QStringLiteral("Orders"));
        stage.graph->addNode(orders);
        stage.exporter.dataSheetAppDataKeysMap().insert(orders.get(), QStringLiteral("orders"));
        auto button = stage.add(QStringLiteral("Go"));
        // The spinner is added before enter() so that it gets the name mSpinner.
        if (c.indicator)
            stage.add<QBTProgressIndicatorClip>(QStringLiteral("Spinner"))->setBlocksUserInput(c.blocks);
        stage.enter();
        QList<QBTInteractEventDescriptorPtr> steps;
        if (c.steps == 0)
            steps = {InteractionTestStep(QBTInteractEventActionSendData, orders)};
        else
            steps = {InteractionTestOpenURL(QStringLiteral("https://example.org/?q=\"a\"\n"))};
        if (c.steps == 2)
            steps.append(InteractionTestStep(QBTInteractEventActionGoBack));
        const QString code = stage.actionCode(button, InteractionTestSequence(steps));
        // Every {{ACTION_...}} placeholder must be replaced in the finished code.
        EXPECT_FALSE(code.contains(QStringLiteral("{{ACTION_")));
        // A single synchronous step runs without the sequencer. Any other case uses new
        // ActionSequencer(), which also records ActionSequencer once as a utility class
        // dependency.
        const bool sequenced = c.steps != 1;
        EXPECT_EQ(code.contains(QStringLiteral("new ActionSequencer()")), sequenced);
        EXPECT_EQ(stage.exporter.utilClasses, sequenced ? QStringList{QStringLiteral("ActionSequencer")} : QStringList());
        // Only an asynchronous step shows the progress indicator, in the first action.
        EXPECT_EQ(code.contains(QStringLiteral("mSpinner.setVisibility(View.VISIBLE);")), c.steps == 0);
        if (c.steps == 0) {
            // The spinner is shown before the send method is called. The send is the one step that
            // returns false, and resume() later continues the sequence.
            EXPECT_LT(code.indexOf(QStringLiteral("mSpinner.setVisibility")), code.indexOf(QStringLiteral("sendData_go_to_orders(view);")));
            EXPECT_EQ(code.count(QStringLiteral("return false;")), 1);
            EXPECT_TRUE(code.contains(QStringLiteral("actionSequencer.resume();")));
        } else if (c.steps == 2) {
            // Each of the two synchronous steps returns true, so the sequencer goes straight on.
            EXPECT_EQ(code.count(QStringLiteral("return true;")), 2);
        }
        EXPECT_EQ(code.contains(QStringLiteral("overlayDialog.show();")), c.blocks);
        // The dismissal is matched at its exact indentation inside the written callback code, and
        // only when the indicator blocks input.
        EXPECT_EQ(code.contains(QStringLiteral("                        overlayDialog.dismiss();\n")), c.blocks);
        expectFragment(stage, QString::fromLatin1(c.golden), stage.fragment(code));
    }
}

TEST(QBTAndroidInteractionCode, ScreenAndPublishedActions)
{
    Stage stage;
    // Home's own "refresh" code carries placeholders that the writer replaces with finishing and
    // cancelling the sequence.
    stage.home->actionCode.insert(QStringLiteral("refresh"),
                                  QStringLiteral("if (mDataSheet != null) {\n    {{ACTION_FINISHED}}\n} else {\n    {{ACTION_CANCELED}}\n}\n"));
    auto button = stage.add(QStringLiteral("Next"));
    auto pager = stage.add(QStringLiteral("Pager"));
    // In ActionTestClipExport, %1 becomes the element's variable and %2 the step's argument.
    pager->publishedCode = QStringLiteral("%1.setVisibility(View.VISIBLE); // %2\n");
    // stored is the action as the step holds it; its name contains a comment terminator. current
    // is the pager's published definition with the same identifier, and only current is
    // asynchronous.
    auto stored = std::make_shared<QBTCustomInteractEventAction>(QStringLiteral("nextPage"), pager);
    stored->setName(QStringLiteral("Next */ page"));
    auto current = std::make_shared<QBTCustomInteractEventAction>(QStringLiteral("nextPage"), pager);
    current->setAsync(true);
    pager->published = {current};
    auto refresh = std::make_shared<QBTCustomInteractEventAction>(QStringLiteral("refresh"), stage.home);
    refresh->setAsync(true);
    stage.enter();

    auto perform = InteractionTestStep(QBTInteractEventActionElementAction, stored);
    perform->setArgumentObject(QStringLiteral("page 2"));
    const QString code = stage.actionCode(button, InteractionTestSequence({perform, InteractionTestStep(QBTInteractEventActionScreenLevelAction, refresh)}));
    EXPECT_TRUE(code.contains(QStringLiteral("// Perform action 'Next * / page' on element 'Pager'")));
    EXPECT_TRUE(code.contains(QStringLiteral("mPager.setVisibility(View.VISIBLE); // page 2")));
    // Both steps take the async flag from their owners' current definitions, so each of them
    // returns false.
    EXPECT_EQ(code.count(QStringLiteral("return false;")), 2); // the owner's current definition is asynchronous
    // The {{ACTION_CANCELED}} in Home's refresh code becomes a cancel of the sequencer.
    EXPECT_TRUE(code.contains(QStringLiteral("actionSequencer.cancel();")));
    expectFragment(stage, QStringLiteral("screen-and-published-actions"), stage.fragment(code));

    // An owner that was not written gives up the whole sequence; the listener says so.
    auto stray = VivuLayer::create<ActionTestClip>(QStringLiteral("Elsewhere"));
    auto strayAction = std::make_shared<QBTCustomInteractEventAction>(QStringLiteral("x"), stray);
    ZWLogCapture log;
    // Even with a valid first step, the whole result is a null string, and exactly one log entry
    // is written.
    EXPECT_TRUE(stage.actionCode(button, InteractionTestSequence({InteractionTestOpenURL(QStringLiteral("a")), InteractionTestStep(QBTInteractEventActionElementAction, strayAction)}))
                    .isNull());
    EXPECT_EQ(log.count(QStringLiteral("no class for interact target")), 1);
    // Through the tap listener, the same failure becomes a CODEGEN ERROR comment inside onClick.
    button->setEnabledInteractions(QBTTouchInteractionTap);
    button->setInteractEvents(InteractionTestSequence({InteractionTestStep(QBTInteractEventActionElementAction, strayAction)}), QBTTouchInteractionTap);
    QString listener;
    EXPECT_TRUE(QBTElementExportWriter(*button, &stage.exporter)
                    ->writeAndroidTouchInteractionListenersPtr(&listener, &stage.exporter, QStringLiteral("mNext"),
                                                               QStringLiteral("frag")));
    EXPECT_TRUE(listener.contains(QStringLiteral("public void onClick(final View view) {\n        // CODEGEN ERROR:")));
}

// --- listeners

TEST(QBTAndroidInteractionCode, TheClickListenerCarriesTheTapSequenceOnly)
{
    Stage stage;
    auto button = stage.add(QStringLiteral("Button"));
    stage.enter();
    button->setInteractEvents(InteractionTestSequence({InteractionTestOpenURL(QStringLiteral("https://example.org"))}), QBTTouchInteractionTap);
    // The text starts as a sentinel: with no interactions enabled the writer returns false and
    // leaves it unchanged.
    QString listener = QStringLiteral("untouched");
    button->setEnabledInteractions(0);
    EXPECT_FALSE(QBTElementExportWriter(*button, &stage.exporter)
                     ->writeAndroidTouchInteractionListenersPtr(&listener, &stage.exporter, QStringLiteral("mButton"),
                                                                QStringLiteral("frag")));
    EXPECT_EQ(listener, QStringLiteral("untouched"));
    // Long press alone returns true but leaves the text empty, because only the tap sequence goes
    // into the click listener.
    button->setEnabledInteractions(QBTTouchInteractionLongPress);
    EXPECT_TRUE(QBTElementExportWriter(*button, &stage.exporter)
                    ->writeAndroidTouchInteractionListenersPtr(&listener, &stage.exporter, QStringLiteral("mButton"),
                                                               QStringLiteral("frag")));
    EXPECT_EQ(listener, QString());
    // With tap enabled, exactly one setOnClickListener is written even though long press is also
    // on.
    button->setEnabledInteractions(QBTTouchInteractionTap | QBTTouchInteractionLongPress);
    EXPECT_TRUE(QBTElementExportWriter(*button, &stage.exporter)
                    ->writeAndroidTouchInteractionListenersPtr(&listener, &stage.exporter, QStringLiteral("mButton"),
                                                               QStringLiteral("frag")));
    EXPECT_EQ(listener.count(QStringLiteral("setOnClickListener")), 1);
    // The listener goes into setUpViews; there is no action code.
    expectFragment(stage, QStringLiteral("click-listener"), stage.fragment(QString(), listener));
}

// --- going back and going to

TEST(QBTAndroidInteractionCode, GoToIntentsFlagsExtrasAndTargets)
{
    Stage stage;
    // A tab-bar menu, so go-to steps into it take a tab index.
    auto tabs = std::make_shared<QBTMenuFragment>(QStringLiteral("Tabs"));
    tabs->setMenuFormat(QBTMenuFormatTabBar);
    auto chooser = std::make_shared<QBTSwitchNode>(QStringLiteral("Chooser"));
    // Lost's slot is never added through addSlot, so it has no variable name.
    auto lost = std::make_shared<QBTSwitchNode>(QStringLiteral("Lost"));
    auto orphan = std::make_shared<ActionTestScreen>(QStringLiteral("Orphan"));
    for (const TBNNodePtr& node : QList<TBNNodePtr>{tabs, chooser, lost, orphan})
        stage.graph->addNode(node);
    chooser->setDataSlot(stage.addSlot(QStringLiteral("next screen")));
    lost->setDataSlot(std::make_shared<QBTDataSlotNode>(QStringLiteral("unknown")));
    stage.exporter.activities.insert(tabs.get(), QStringLiteral("TabsActivity"));
    stage.exporter.activities.insert(chooser.get(), QStringLiteral("ChooserActivity"));
    stage.exporter.activities.insert(lost.get(), QStringLiteral("LostActivity"));
    auto button = stage.add(QStringLiteral("Go"));
    // With data-sheet methods on, intents carry the screen's current row index.
    stage.home->sheetMethods = true;
    stage.enter();

    // Each step asks for tab index 3 in its subtarget info; only the tab-bar target uses it.
    const auto goTo = [](const ZWObjectPtr& target, quint64 operation) {
        auto event = InteractionTestStep(QBTInteractEventActionGoToTarget, target);
        event->setScreenStackOperation(operation);
        event->setSubtargetInfo({{kQBTInteractEventSubtarget_TabIndex, 3}});
        return event;
    };
    const QString tab = stage.actionCode(button, InteractionTestSequence({goTo(tabs, QBTScreenStackOperationPush)}));
    // Pushing onto the tab-bar screen brings an existing activity to the front instead of stacking
    // a new one.
    EXPECT_TRUE(tab.contains(QStringLiteral("intent.addFlags(Intent.FLAG_ACTIVITY_REORDER_TO_FRONT);\n")));
    // The subtarget's tab index 3 is written as the extra value 2.
    EXPECT_TRUE(tab.contains(QStringLiteral("intent.putExtra(\"tabIndex\", 2);getActivity().startActivity(intent);\n")));
    EXPECT_TRUE(tab.contains(QStringLiteral("intent.putExtra(\"dataSheetRowIndex\", mDataSheetRowIndex);")));
    expectFragment(stage, QStringLiteral("go-to-tab"), stage.fragment(tab));

    ZWLogCapture log;
    const QString switched = stage.actionCode(button, InteractionTestSequence({goTo(chooser, QBTScreenStackOperationReplace)}));
    // Replacing through a switch picks the activity class at runtime from the slot's value and
    // clears the stack above it.
    EXPECT_TRUE(switched.contains(QStringLiteral("Class cls = AppData.activityClassByScreenName(AppData.dataSlot_nextscreen);")));
    EXPECT_TRUE(switched.contains(QStringLiteral("intent.addFlags(Intent.FLAG_ACTIVITY_CLEAR_TOP);\n")));
    EXPECT_FALSE(switched.contains(QStringLiteral("tabIndex"))); // only tab-bar screens take a tab
    expectFragment(stage, QStringLiteral("go-to-switch"), stage.fragment(switched));

    // A switch whose slot has no variable opens nothing, with a warning; an unknown stack operation sets no
    // flag.
    const QString lostCode = stage.actionCode(button, InteractionTestSequence({goTo(lost, 7)}));
    EXPECT_TRUE(lostCode.startsWith(QStringLiteral("// CODEGEN ERROR: the switch 'Lost'")));
    // Nothing is opened: the result is only the error comment.
    EXPECT_FALSE(lostCode.contains(QStringLiteral("Intent")));
    EXPECT_FALSE(stage.actionCode(button, InteractionTestSequence({goTo(stage.detail, 7)})).contains(QStringLiteral("addFlags")));
    // Exactly one warning at this point, from Lost; the unknown operation toward Detail adds none.
    ASSERT_EQ(stage.exporter.warnings().size(), 1);
    EXPECT_TRUE(stage.exporter.warnings().value(0).contains(QStringLiteral("has no data slot to choose by")));

    // A screen without an activity goes back instead, with a warning.
    EXPECT_EQ(stage.actionCode(button, InteractionTestSequence({goTo(orphan, 0)})), QStringLiteral("getActivity().finish();\n"));
    EXPECT_EQ(stage.exporter.warnings().size(), 2);
    EXPECT_TRUE(stage.exporter.warnings().value(1).contains(QStringLiteral("no class for interact target")));
}

// --- URLs, show or hide, drawers

TEST(QBTAndroidInteractionCode, URLsShowHideAndDrawers)
{
    Stage stage;
    auto drawer = std::make_shared<QBTMenuFragment>(QStringLiteral("Side Menu"));
    drawer->setMenuFormat(QBTMenuFormatDrawer);
    auto unwritten = std::make_shared<QBTMenuFragment>(QStringLiteral("Unwritten"));
    stage.graph->addNode(drawer);
    // The drawer is registered both as a written class and in fragmentClassNamesMap. Unwritten is
    // in neither and is not in the graph.
    stage.exporter._registerWrittenClassName(QStringLiteral("SideMenuFragment"), drawer.get());
    stage.exporter.fragmentClassNamesMap().insert(drawer.get(), QStringLiteral("SideMenuFragment"));
    // Declares drawer_side_menu in the R stub so the drawer lookup compiles.
    stage.drawerNames = {QStringLiteral("side_menu")};
    auto button = stage.add(QStringLiteral("Toggle"));
    auto label = stage.add(QStringLiteral("Label"));
    stage.enter();

    // Show or hide targets the label's container, while the written code uses the label's variable
    // mLabel.
    auto toggle = InteractionTestStep(QBTInteractEventActionShowHide, label->clipContainer());
    toggle->setChangeLayoutMode(QBTChangeLayoutModeToggle);
    auto hide = InteractionTestStep(QBTInteractEventActionShowHide, label->clipContainer());
    hide->setChangeLayoutMode(QBTChangeLayoutModeHide);
    // An open-URL step with no address but a column name; the address is read from the clicked
    // element's _dataSheetValue field.
    auto fromSheet = InteractionTestStep(QBTInteractEventActionOpenURL);
    fromSheet->setDataSourceColumnName(QStringLiteral("link"));
    ZWLogCapture log;
    const QString code = stage.actionCode(
        button, InteractionTestSequence({toggle, hide, InteractionTestStep(QBTInteractEventActionShowHide, drawer), InteractionTestOpenURL(QStringLiteral("https://example.org/é\"")),
                          fromSheet, InteractionTestStep(QBTInteractEventActionShowHide, unwritten),
                          InteractionTestStep(QBTInteractEventActionShowHide, stage.detail)}));
    // Toggle flips between VISIBLE and INVISIBLE by reading the current state.
    EXPECT_TRUE(code.contains(QStringLiteral("// Reveal or hide element 'Label'\n"
                                             "                mLabel.setVisibility(mLabel.getVisibility() == View.VISIBLE ? View.INVISIBLE : View.VISIBLE);\n")));
    EXPECT_TRUE(code.contains(QStringLiteral("mLabel.setVisibility(View.INVISIBLE);")));
    EXPECT_TRUE(code.contains(QStringLiteral("activity.findViewById(R.id.drawer_side_menu);")));
    EXPECT_TRUE(code.contains(QStringLiteral("Uri.parse(\"https://example.org/\\u00e9\\\"\")")));
    EXPECT_TRUE(code.contains(QStringLiteral("String urlStr = mToggle_dataSheetValue;")));
    // Both bad targets become error comments, and the remaining steps are still written.
    EXPECT_TRUE(code.contains(QStringLiteral("// ERROR: no class exported for action's target: Unwritten\n")));
    EXPECT_TRUE(code.contains(QStringLiteral("// ERROR: invalid target for this action: Detail\n")));
    expectFragment(stage, QStringLiteral("show-hide-url"), stage.fragment(code));

    // In a stencil's view class the activity opens the address.
    stage.exporter.writesIntoView = true;
    EXPECT_TRUE(stage.actionCode(button, InteractionTestSequence({InteractionTestOpenURL(QStringLiteral("x"))}))
                    .contains(QStringLiteral("getActivity().startActivity(browserIntent);")));
}

// --- sending data

namespace {

// Home with three data-source elements (a field that shows the slot "query", a hidden one and a list),
// the data sheet "Orders" and the slot "query".
struct SendStage : Stage {
    // Members initialise after Stage, in declaration order, so the slot and all elements are added
    // before the constructor body runs and before any enter().
    std::shared_ptr<QBTDataSlotNode> query = addSlot(QStringLiteral("query"));
    std::shared_ptr<QBTDataSheetNode> orders = std::make_shared<QBTDataSheetNode>(QStringLiteral("Orders"));
    std::shared_ptr<ActionTestClip> button = add(QStringLiteral("Send"));
    std::shared_ptr<ActionTestClip> field = add(QStringLiteral("Name Field"));
    std::shared_ptr<ActionTestClip> hidden = add(QStringLiteral("Secret"));
    // A grid list, whose writer is ListTestWriter with the HomeListAdapter adapter class.
    std::shared_ptr<QBTGridContainerClip> list = add<QBTGridContainerClip>(QStringLiteral("Items"));

    SendStage()
    {
        graph->addNode(orders);
        exporter.dataSheetAppDataKeysMap().insert(orders.get(), QStringLiteral("orders"));
        // Both elements are data sources with the same collection expression. Only field also
        // shows the slot "query".
        for (const auto& source : QList<std::shared_ptr<ActionTestClip>>{field, hidden}) {
            source->dataSource = true;
            source->collectExpression = QStringLiteral("String.valueOf(%1.getVisibility())");
        }
        field->contentSlot = QStringLiteral("query");
        // The linkage path becomes the value key. The tests expect "Customer\"Name" to be written
        // lowercased with the quote escaped: "customer\"name".
        field->setContentsDataLinkagePath(QStringLiteral("Customer\"Name"));
        // Hidden elements are left out of a send that names no sources.
        hidden->setHidden(true);
    }
};

} // namespace

TEST(QBTAndroidInteractionCode, ASendToADataSheetStoresTheRowAndClearsTheShownSlots)
{
    SendStage stage;
    // A spinner on the screen makes the send show progress while it runs.
    stage.add<QBTProgressIndicatorClip>(QStringLiteral("Spinner"));
    stage.detail->setName(QStringLiteral("Thanks"));
    stage.enter();
    auto send = InteractionTestStep(QBTInteractEventActionSendData, stage.orders);
    // Slots shown by collected elements (here "query", through field) are queued as deferred
    // updates and set to null after collection.
    send->setClearDynamicDataOnCollection(true);
    send->setPostActionTargetInProject_onSuccess(stage.detail);
    const QString code = stage.actionCode(stage.button, InteractionTestSequence({send, InteractionTestStep(QBTInteractEventActionGoToTarget, stage.detail)}));
    const QString methods = stage.handedOver(&QBTAppExporter::_methodsWrittenInExportForProjectObject);
    EXPECT_TRUE(code.contains(QStringLiteral("mDeferredDataSlotUpdates.add(\"query\");\n"
                                             "                AppData.dataSlot_query = null;")));
    // Only the send waits; the go-to that follows it is synchronous.
    EXPECT_EQ(code.count(QStringLiteral("return false;")), 1);
    // Every data-source element is collected but the hidden one; the list sends its sheet's rows.
    EXPECT_TRUE(methods.contains(QStringLiteral("values.put(\"customer\\\"name\", String.valueOf(mNameField.getVisibility()));")));
    EXPECT_FALSE(methods.contains(QStringLiteral("mSecret")));
    EXPECT_TRUE(methods.contains(QStringLiteral("DataSheet sheet = ((HomeListAdapter) mItems.getAdapter()).getDataSheet();")));
    // Without a web service the row is stored and the sheet told; nothing else is called.
    EXPECT_TRUE(methods.contains(QStringLiteral("    dataSheet.saveRowWithValues(values);\n")));
    // No method ends with a call that takes the values, so no web service is called.
    EXPECT_FALSE(methods.contains(QStringLiteral("(values);\n}")));
    // The method's key joins the screen, the element, a role and the method name
    // sendData_send_to_orders.
    EXPECT_TRUE(stage.exporter._methodsWrittenInExportForProjectObject(stage.written.get())
                    ->containsKey(QStringLiteral("Home::send::sendToCloud::sendData_send_to_orders")));
    expectFragment(stage, QStringLiteral("send-data-sheet"), stage.fragment(code));
}

TEST(QBTAndroidInteractionCode, ASendFromADataSheetScreenThroughTheSheetsWebService)
{
    SendStage stage;
    auto products = std::make_shared<QBTDataSheetNode>(QStringLiteral("Products"));
    auto catalogue = std::make_shared<WebServiceTestNode>(QStringLiteral("Catalogue"));
    // The sheet sends through its web service at "/items". The test node records the request it
    // was given.
    products->setWebServiceNode(catalogue);
    products->setWebServicePath(QStringLiteral("/items"));
    stage.graph->addNode(products);
    stage.graph->addNode(catalogue);
    stage.exporter.dataSheetAppDataKeysMap().insert(products.get(), QStringLiteral("products"));
    // Data-sheet methods give the screen its own sheet row, which a send to that sheet updates.
    stage.home->sheetMethods = true;
    stage.enter();
    auto send = InteractionTestStep(QBTInteractEventActionSendData, products);
    // Explicit sources: only the field is collected.
    send->setDataCollectionSources({stage.field});
    const QString code = stage.actionCode(stage.button, InteractionTestSequence({send}));
    const QString methods = stage.handedOver(&QBTAppExporter::_methodsWrittenInExportForProjectObject);
    // The own sheet's row is updated, another sheet gets a new row; then the service sends the values.
    EXPECT_TRUE(methods.contains(QStringLiteral("if (dataSheet == mDataSheet) {\n        mDataSheet.updateRow(mDataSheetRowIndex, values);")));
    EXPECT_TRUE(methods.contains(QStringLiteral("\n    sendDataToWebService_products(values);\n}\n")));
    // The method name joins the prefix with the sheet's app-data key "products". The sheet's path
    // travels as the "servicePath" option.
    EXPECT_EQ(catalogue->lastRequest.methodName, QStringLiteral("sendDataToWebService_products"));
    EXPECT_EQ(catalogue->lastRequest.options.value(QStringLiteral("servicePath")).toString(), QStringLiteral("/items"));
    // No progress indicator: nothing to disable or enable.
    EXPECT_EQ(catalogue->lastRequest.disableUICode, QString());
    EXPECT_EQ(catalogue->lastRequest.enableUICode, QString());
    expectFragment(stage, QStringLiteral("send-sheet-web-service"), stage.fragment(code));

    // A service that writes nothing is not called.
    catalogue->writesAndroidCode = false;
    stage.actionCode(stage.button, InteractionTestSequence({send}));
    const QString without = stage.handedOver(&QBTAppExporter::_methodsWrittenInExportForProjectObject);
    EXPECT_TRUE(without.contains(QStringLiteral("// CODEGEN ERROR: the web service 'Catalogue' wrote no code")));
    EXPECT_FALSE(without.contains(QStringLiteral("sendDataToWebService_products(values);")));
}

TEST(QBTAndroidInteractionCode, ASendToAWebServiceHandsItTheCollectedValues)
{
    SendStage stage;
    auto service = std::make_shared<WebServiceTestNode>(QStringLiteral("Shop API"));
    stage.graph->addNode(service);
    stage.add<QBTProgressIndicatorClip>(QStringLiteral("Spinner"));
    // Hidden is exported as invisible, yet it is still collected because the step lists it as a
    // source.
    std::dynamic_pointer_cast<QBTClipContainer>(stage.hidden->clipContainer())->setExportsAsInvisible(true);
    // A second element named like the button: each gets its own send method.
    auto twin = stage.add(QStringLiteral("Send"));
    stage.enter();
    auto send = InteractionTestStep(QBTInteractEventActionSendData, service);
    send->setSendDataTarget(QBTSendDataTargetWebService);
    send->setDataCollectionSources({stage.field, stage.hidden});
    send->setPostActionTargetInProject_onFailure(stage.detail);
    const QString code = stage.actionCode(stage.button, InteractionTestSequence({send}));
    // The whole action is one call with the clicked view. Collection, progress and follow-up code
    // all go into the request given to the service.
    EXPECT_EQ(code, QStringLiteral("sendData_send_to_shopAPI(view);\n\n\n\n"));
    EXPECT_TRUE(service->lastRequest.collectDataCode.contains(QStringLiteral("mSecret.getVisibility()")));
    // The spinner is shown in the disable-UI code, indented four spaces for the service's method
    // body.
    EXPECT_EQ(service->lastRequest.disableUICode, QStringLiteral("    mSpinner.setVisibility(View.VISIBLE);\n"));
    // On failure the send goes to Detail through its activity.
    EXPECT_TRUE(service->lastRequest.postSendFailedCode.startsWith(QStringLiteral("    Intent intent = new Intent(getActivity(), DetailActivity.class);")));
    const QString twinCode = stage.actionCode(twin, InteractionTestSequence({send}));
    // The twin gets "send2", so the two send methods do not collide.
    EXPECT_TRUE(twinCode.startsWith(QStringLiteral("sendData_send2_to_shopAPI(view);")));
    expectFragment(stage, QStringLiteral("send-web-service"), stage.fragment(code + twinCode));
}

TEST(QBTAndroidInteractionCode, DataSlotSendsByValueSource)
{
    SendStage stage;
    auto city = stage.addSlot(QStringLiteral("city"));
    stage.home->sheetMethods = true;
    stage.enter();
    // Builds one slot write: the target slot, where its value comes from, and the fixed value or
    // column name.
    const auto toSlot = [](const ZWObjectPtr& slot, quint64 source, const QString& value) {
        auto write = InteractionTestStep(QBTInteractEventActionSendData);
        write->setSendDataTarget(QBTSendDataTargetDataSlot);
        write->setTargetDataSlot(slot);
        write->setDataSlotSourceFromElement(source);
        write->setDataSlotValue(value);
        return write;
    };
    // The slot takes the value of the field's collection expression.
    auto fromField = toSlot(city, QBTDataSlotValueSourceElementValue, QString());
    fromField->setDataCollectionSources({stage.field});
    // No source element is set, so a warning comment is written instead of a value.
    auto fromNothing = toSlot(city, QBTDataSlotValueSourceElementValue, QString());
    // An empty fixed text together with clearing targets empties "query" and "city" and notifies
    // each one.
    auto clearing = toSlot(city, QBTDataSlotValueSourceFixedText, QString());
    clearing->setDataClearingTargets({stage.query, city});
    // An empty clearing list clears nothing and writes no value either.
    auto clearsNothing = toSlot(city, QBTDataSlotValueSourceFixedText, QStringLiteral("Paris"));
    clearsNothing->setDataClearingTargets({});
    // This slot is not in the graph and has no variable name, so nothing is written for it.
    auto unknown = std::make_shared<QBTDataSlotNode>(QStringLiteral("unknown"));
    ZWLogCapture log;
    const QString code = stage.actionCode(
        stage.button,
        InteractionTestSequence({toSlot(city, QBTDataSlotValueSourceElementName, QString()), fromField, fromNothing,
                  toSlot(city, QBTDataSlotValueSourceSheetColumn, QStringLiteral("City \"name\"")),
                  toSlot(city, QBTDataSlotValueSourceFixedText, QStringLiteral("Rome\n")), clearing,
                  toSlot(unknown, QBTDataSlotValueSourceFixedText, QStringLiteral("x"))}));
    // The element-name source writes the clicked element's name, "Send", as a literal.
    EXPECT_TRUE(code.contains(QStringLiteral("AppData.dataSlot_city = \"Send\";")));
    EXPECT_TRUE(code.contains(QStringLiteral("AppData.dataSlot_city = String.valueOf(mNameField.getVisibility());")));
    EXPECT_TRUE(code.contains(QStringLiteral("// Warning: data source element not set or doesn't provide data ((null))")));
    // The sheet-column source reads the current row's column, with the column name escaped as a
    // Java string.
    EXPECT_TRUE(code.contains(QStringLiteral("mDataSheet.getRows().get(mDataSheetRowIndex).get(\"City \\\"name\\\"\");")));
    EXPECT_TRUE(code.contains(QStringLiteral("AppData.dataSlot_city = \"Rome\\n\";")));
    EXPECT_TRUE(code.contains(QStringLiteral("AppData.dataSlot_query = \"\";  AppData.notifyDataSlotModified(\"query\");")));
    EXPECT_FALSE(code.contains(QStringLiteral("unknown")));
    expectFragment(stage, QStringLiteral("data-slot"), stage.fragment(code));
    // A write whose clearing list is empty writes neither a clear nor its fixed text.
    EXPECT_FALSE(stage.actionCode(stage.button, InteractionTestSequence({clearsNothing})).contains(QStringLiteral("Paris")));

    // Without data-sheet methods the screen has no row to read.
    stage.home->sheetMethods = false;
    EXPECT_EQ(stage.actionCode(stage.button, InteractionTestSequence({toSlot(city, QBTDataSlotValueSourceSheetColumn, QStringLiteral("c"))})),
              QStringLiteral("// CODEGEN WARNING: can't get data slot value from runtime linkage (no datasheet methods)\n"));
}

// --- triggers

TEST(QBTAndroidInteractionCode, TriggeredFadesSlidesAndKeyframes)
{
    Stage stage;
    auto hero = stage.add(QStringLiteral("Hero"));
    auto plain = stage.add(QStringLiteral("Plain"));
    // The guide sits at 300 and carries tag 7, which the second trigger sequence refers to.
    auto guide = QBTScrollTriggerGuide::screenGuideParallelToXAxisAtPosition(300, 18);
    guide->setTag(7);
    stage.home->addScreenGuide(guide);
    // With a scale of 2, the guide's 300 becomes 600 device units in the scroll checks.
    stage.exporter.setFragmentPatchPixelsToDeviceUnitsScale(2);

    AnimationRegistryTestDouble registry;
    auto keyframes = std::make_shared<ScriptedAnimationTestDouble>();
    // repeatCount 3 is expected as setRepeatCount(2). The unknown "skew" key is logged, and the
    // initial scaleX is applied before the keyframes run.
    keyframes->description = QVariantMap{
        {QStringLiteral("initialTransform"), QVariantMap{{QStringLiteral("scaleX"), 0.5}, {QStringLiteral("skew"), 3}}},
        {QStringLiteral("repeatCount"), 3},
        {QStringLiteral("keyframes"),
         QVariantList{QVariantMap{{QStringLiteral("relativeStartTime"), 0.1},
                                  {QStringLiteral("relativeDuration"), 0.2},
                                  {QStringLiteral("transform"), QVariantMap{{QStringLiteral("scaleY"), 2}, {QStringLiteral("rotate"), 90}}}},
                      QVariantMap{{QStringLiteral("relativeStartTime"), 0.3},
                                  {QStringLiteral("relativeDuration"), 0.7},
                                  {QStringLiteral("transform"), QVariantMap{{QStringLiteral("scaleX"), 1.25}}}}}}};
    // "Wobble" is installed and "Missing" is not. The shared registry points at this local object
    // only while the triggers are written.
    registry.animations.insert(QStringLiteral("Wobble"), std::make_shared<ZWObject>());
    QBTPluginRegistry::setShared(&registry);
    const QString key = kQBTAnimateActionPropertyKey_ScriptedAnimation;

    // Steps without a guide tag run on entering the screen; the fade out asks for a 0.1 s start
    // delay.
    hero->addTriggeredInteractEvents(InteractionTestSequence(
        {InteractionTestAnimation(kQBTAnimateAction_FadeOut, {{kQBTAnimateActionPropertyKey_StartDelay, 0.1}}),
         InteractionTestAnimation(kQBTAnimateAction_SlideIn, {{kQBTAnimateActionPropertyKey_Direction, kQBTAnimateActionPropertyValueId_Left},
                                               {kQBTAnimateActionPropertyKey_Duration, kQBTAnimateActionPropertyValueId_Slow}}),
         InteractionTestAnimation(QStringLiteral("custom_Wobble"), {{key, ZWVariant(keyframes)}}),
         InteractionTestAnimation(QStringLiteral("custom_Missing")), InteractionTestAnimation(kQBTAnimateAction_Default)}));
    // Tag 7 names the screen guide; tag 99 names no guide and is logged.
    hero->addTriggeredInteractEvents(InteractionTestSequence(
        {InteractionTestAnimation(kQBTAnimateAction_SlideOut, {{kQBTAnimateActionPropertyKey_Direction, kQBTAnimateActionPropertyValueId_Bottom},
                                                {kQBTAnimateActionPropertyKey_Duration, 0.4}},
                   7),
         InteractionTestAnimation(kQBTAnimateAction_FadeIn, {}, 99)}));
    stage.enter();

    ZWLogCapture log;
    QString onScroll;
    QString initializer;
    EXPECT_TRUE(QBTElementExportWriter(*hero, &stage.exporter)
                    ->writeAndroidTriggersWithOnScrollPtr(&onScroll, &initializer, stage.home.get(), &stage.exporter,
                                                          QStringLiteral("mHero")));
    // Reset before the local registry goes out of scope.
    QBTPluginRegistry::setShared(nullptr);
    // The test expects the fade out to start at full alpha, use the 250 ms default duration, and
    // turn the 0.1 s delay into 350 ms.
    EXPECT_TRUE(initializer.contains(QStringLiteral("mHero.setAlpha(1.0f);\n        mHero.animate().alpha(0.0f).setDuration(250).setStartDelay(350);")));
    // Slide in from the left starts one pixel past the left edge and moves to the stored layout
    // position; Slow is 1000 ms.
    EXPECT_TRUE(initializer.contains(QStringLiteral("mHero.setX(-mHero.getWidth() - 1);\n        mHero.animate().x(layoutPos_mHero.x).setDuration(1000).setStartDelay(250);")));
    EXPECT_TRUE(initializer.contains(QStringLiteral("mHero.setScaleX(0.5f);")));
    // The rotate keyframe ends at 0.1 + 0.2 = 0.3 with 90 degrees, between the frames at 0 and 1
    // that the test expects at 0.
    EXPECT_TRUE(initializer.contains(QStringLiteral("PropertyValuesHolder.ofKeyframe(\"rotation\",\n"
                                                    "                        Keyframe.ofFloat(0f, 0f),\n"
                                                    "                        Keyframe.ofFloat(0.3f, 90f),\n"
                                                    "                        Keyframe.ofFloat(1f, 0f)\n")));
    EXPECT_TRUE(initializer.contains(QStringLiteral("animator.setRepeatCount(2);")));
    // Writing set the plug-in's app patch to the screen's graph.
    EXPECT_EQ(keyframes->graph, stage.graph.get()); // the plug-in runs in the screen's project
    // The initial transform's scaleX comes before the keyframes' scaleY.
    EXPECT_LT(initializer.indexOf(QStringLiteral("\"scaleX\"")), initializer.indexOf(QStringLiteral("\"scaleY\"")));
    EXPECT_EQ(log.count(QStringLiteral("transform key 'skew'")), 1);
    EXPECT_EQ(log.count(QStringLiteral("no scrolltrigger for evdesc with tag 99")), 1);
    // Scrolling down past 600 slides Hero out below the screen in 400 ms (0.4 s). Scrolling back
    // up past 600 returns it to its layout position.
    EXPECT_TRUE(onScroll.contains(QStringLiteral("    if (scrollPos > 600 && m_prevPos <= 600) {\n"
                                                 "        mHero.animate().y(fragment.getView().getHeight() + 1).setDuration(400).setStartDelay(0);\n")));
    EXPECT_TRUE(onScroll.contains(QStringLiteral("    else if (scrollPos < 600 && m_prevPos >= 600) {\n"
                                                 "        mHero.animate().y(layoutPos_mHero.y)")));
    // The laid-out position is one field of the screen class.
    const QString fields = stage.handedOver(&QBTAppExporter::_methodsWrittenInExportForProjectObject);
    // The layout position field is handed over in the methods table, once for Hero.
    EXPECT_EQ(fields, QStringLiteral("private final android.graphics.PointF layoutPos_mHero = new android.graphics.PointF();\n"));
    expectFragment(stage, QStringLiteral("triggers"), stage.fragment(QString(), initializer, onScroll));

    // An element without triggers: two empty texts, and no field.
    onScroll = initializer = QStringLiteral("stale");
    EXPECT_TRUE(QBTElementExportWriter(*plain, &stage.exporter)
                    ->writeAndroidTriggersWithOnScrollPtr(&onScroll, &initializer, stage.home.get(), &stage.exporter,
                                                          QStringLiteral("mPlain")));
    EXPECT_EQ(onScroll, QString());
    EXPECT_EQ(initializer, QString());
    // No field is added for an element without triggers.
    EXPECT_EQ(stage.handedOver(&QBTAppExporter::_methodsWrittenInExportForProjectObject), fields);
}

TEST(QBTAndroidInteractionCode, AnimationTimesInWholeMilliseconds)
{
    Stage stage;
    auto hero = stage.add(QStringLiteral("Hero"));
    stage.enter();
    // The writer is driven directly, so the durations can be checked without triggers.
    QBTAndroidInteractionWriter writer(*hero, stage.exporter);
    struct Case {
        QVariant duration;
        const char* expected;
    };
    // Seconds are written as whole milliseconds with the fraction dropped: 0.4 gives 400, Slow
    // 1000, Fast or none 250, and 0.0019 s (1.9 ms) gives 1.
    for (const Case& c : {Case{0.4, ".setDuration(400)"}, Case{kQBTAnimateActionPropertyValueId_Slow, ".setDuration(1000)"},
                          Case{kQBTAnimateActionPropertyValueId_Fast, ".setDuration(250)"}, Case{QVariant(), ".setDuration(250)"},
                          Case{0.0019, ".setDuration(1)"}}) {
        QVariantMap properties;
        if (c.duration.isValid())
            properties.insert(kQBTAnimateActionPropertyKey_Duration, c.duration);
        // The 0.0005 s delay plus the 0.25 s passed to writeAnimationCode is 250.5 ms, written as
        // 250.
        properties.insert(kQBTAnimateActionPropertyKey_StartDelay, 0.0005);
        QString values;
        const QString code = writer.writeAnimationCode(*InteractionTestAnimation(kQBTAnimateAction_FadeIn, properties), &values, false, 0.25,
                                                       stage.home.get(), QStringLiteral("mHero"));
        EXPECT_TRUE(code.contains(QString::fromLatin1(c.expected))) << code.toStdString();
        EXPECT_TRUE(code.contains(QStringLiteral(".setStartDelay(250);"))) << code.toStdString();
        // Fade in puts its starting alpha of zero into the values text, not into the returned
        // code.
        EXPECT_EQ(values, QStringLiteral("mHero.setAlpha(0.0f);\n"));
    }
}

// --- the same project, the same bytes

TEST(QBTAndroidInteractionCode, TwoExportsWriteTheSameBytes)
{
    // Each run builds a fresh stage and export, so the two byte arrays share nothing but their
    // inputs.
    const auto exportOnce = [] {
        SendStage stage;
        stage.add<QBTProgressIndicatorClip>(QStringLiteral("Spinner"));
        stage.enter();
        auto send = InteractionTestStep(QBTInteractEventActionSendData, stage.orders);
        send->setClearDynamicDataOnCollection(true);
        // A fixed action instance id, so the two runs are given identical input.
        send->setActionInstanceId(QUuid(QStringLiteral("{6f1c0a52-4b61-4d7e-9a1d-0c2f9b7e3a11}")));
        const QString code = stage.actionCode(stage.button, InteractionTestSequence({send, InteractionTestOpenURL(QStringLiteral("https://example.org"))}));
        return stage.fragment(code).toUtf8();
    };
    EXPECT_EQ(exportOnce(), exportOnce());
}

// An animation plug-in's keyframe description, answered by its script, becomes a keyframe animator whose
// fragment compiles.
TEST(QBTAndroidInteractionCode, ScriptedAnimationPlugInKeyframesCompile)
{
    // The document supplies the app patch in which the plug-in's script runs.
    QBTDocument document;
    Stage stage;
    auto hero = stage.add(QStringLiteral("Hero"));
    // The script's repeatCount 2 is expected as setRepeatCount(1). rotate and translateX become
    // the "rotation" and "translationX" keyframe holders.
    const auto keyframes = ScriptedAnimationRunning(
        document.appPatch(),
        QStringLiteral("this.keyframeAnimationDescription = function(reverse) {\n"
                       "  return {repeatCount: 2, keyframes: [\n"
                       "    {relativeStartTime: 0, relativeDuration: 0.4, transform: {rotate: 30, scaleX: 1.5}},\n"
                       "    {relativeStartTime: 0.4, relativeDuration: 0.6, transform: {translateX: 8}}]};\n};\n"));
    AnimationRegistryTestDouble registry;
    registry.animations.insert(QStringLiteral("Spin"), std::make_shared<ZWObject>());
    QBTPluginRegistry::setShared(&registry);
    hero->addTriggeredInteractEvents(InteractionTestSequence({InteractionTestAnimation(
        QStringLiteral("custom_Spin"), {{kQBTAnimateActionPropertyKey_ScriptedAnimation, ZWVariant(keyframes)}})}));
    stage.enter();
    QString onScroll;
    QString initializer;
    EXPECT_TRUE(QBTElementExportWriter(*hero, &stage.exporter)
                    ->writeAndroidTriggersWithOnScrollPtr(&onScroll, &initializer, stage.home.get(), &stage.exporter,
                                                          QStringLiteral("mHero")));
    // Reset before the local registry goes out of scope.
    QBTPluginRegistry::setShared(nullptr);
    EXPECT_TRUE(initializer.contains(QStringLiteral("animator.setRepeatCount(1);"))) << initializer.toStdString();
    EXPECT_TRUE(initializer.contains(QStringLiteral("PropertyValuesHolder.ofKeyframe(\"rotation\"")));
    EXPECT_TRUE(initializer.contains(QStringLiteral("PropertyValuesHolder.ofKeyframe(\"translationX\"")));
    QTemporaryDir folder;
    QMap<QString, QString> sources = stage.projectClasses();
    sources.insert(QStringLiteral("plinth/generated/HomeFragment.java"), stage.fragment(QString(), initializer, onScroll));
    // Only compilation is checked here; this output has no golden file.
    EXPECT_TRUE(PlinthJavaCompiles(folder.path(), sources));
}
