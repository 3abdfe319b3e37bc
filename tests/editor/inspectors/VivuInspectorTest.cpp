/*
 * Tests of the inspector base class: the go-to-targets and elements menus, property edits through
 * applyEdit and setValueForProperty, the notifications and follow-ups those edits run, the
 * inspected-object list, refreshes deferred while events are tracked, tabbing between scrub
 * fields, and node observation on a patch. VivuInspectorTest gives each test a new document with
 * an empty app patch and a recording delegate that points at it. VivuInspectorProjectTest runs the
 * same inspector over the small editor project. Most edit tests check three things: a change is
 * one undo step of the document's undo manager, the document's change count is read only after
 * EditorSettle, and undo and redo run the edit's follow-ups again.
 */
#include "CountingInspector.h"
#include "EditorSmallProject.h"
#include "EditorTestSupport.h"
#include "FragmentTestDoubles.h"
#include "InspectorTestSupport.h"
#include "QBTAppPatch.h"
#include "QBTButtonClip.h"
#include "QBTDocument.h"
#include "QBTExpandingTextClip.h"
#include "QBTLocalizationSheetNode.h"
#include "QBTMenuFragment.h"
#include "QBTNestableFragment.h"
#include "QBTProjectNotifications.h"
#include "QBTSheetRow.h"
#include "QBTSwitchNode.h"
#include "RecordingInspectorDelegate.h"
#include "VivuDocumentServices.h"
#include "VivuLayer.h"
#include "VivuPatch.h"
#include "VivuTextNode.h"
#include "ZWLog.h"
#include "ZWNotificationCenter.h"
#include "ZWNumberScrubField.h"
#include "ZWRunLoopModeScope.h"
#include "ZWUndoManager.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

// Each test starts with a new document whose app patch is graph, an empty undo stack, and an
// inspector whose delegate answers with that document.
class VivuInspectorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        document = std::make_shared<QBTDocument>();
        graph = std::make_shared<QBTAppPatch>();
        document->setAppPatch(graph);
        // Empties the undo stack after the app patch is set, so every canUndo check in a test
        // starts from nothing.
        document->undoManager()->removeAllActions();
        // The inspector reaches the document only through this delegate; clearing it (as the frame
        // test does) leaves the inspector with no document.
        delegate.document = document.get();
        inspector.setDelegate(&delegate);
    }
    ZWUndoManager* undo() const { return document->undoManager(); }
    // Undoes everything there is; answers the number of steps.
    int undoAll()
    {
        int steps = 0;
        while (undo()->canUndo() && steps < 10) {
            undo()->undo();
            ++steps;
        }
        return steps;
    }

    std::shared_ptr<QBTDocument> document;
    // Tests that rebuild the project replace this pointer and must call setAppPatch again so the
    // document holds the new graph.
    std::shared_ptr<QBTAppPatch> graph;
    RecordingInspectorDelegate delegate;
    CountingInspector inspector;
};

// One menu item flattened into comparable fields, so a whole menu can be checked with a single
// EXPECT_EQ against a vector of rows.
struct MenuRow {
    QString title;
    int tag;
    bool enabled;
    bool separator;
    bool operator==(const MenuRow&) const = default;
};

// Lets gtest print rows readably when a comparison fails: a separator prints as '---', a screen as
// e.g. 'Home 2500', and a disabled row gets ' (off)'.
std::ostream& operator<<(std::ostream& out, const MenuRow& row)
{
    return out << (row.separator ? "---" : row.title.toStdString()) << " " << row.tag << (row.enabled ? "" : " (off)");
}

std::vector<MenuRow> rowsOf(const ZWMenuModel& menu)
{
    std::vector<MenuRow> rows;
    for (const ZWMenuItem& item : menu.items())
        rows.push_back({item.isSeparator() ? QString() : item.title(), item.tag(), item.isEnabled(), item.isSeparator()});
    return rows;
}

// A menu fragment with its menu format set to 1; the expected rows below show that such fragments
// are left out of the targets menu.
std::shared_ptr<QBTMenuFragment> drawer(const QString& name)
{
    auto screen = std::make_shared<QBTMenuFragment>(name);
    screen->setMenuFormat(1);
    return screen;
}

} // namespace

// Each case builds a graph, asks for the targets menu and compares every row, then triggers items
// to check what the callback receives.
TEST_F(VivuInspectorTest, GoToTargetsListTheScreensAndSwitchesOfTheProject)
{
    // Disabled, tag 0, empty title: the shape of each separator rowsOf produces.
    const MenuRow separator{QString(), 0, false, true};
    struct Case {
        const char* name;
        std::function<void(QBTAppPatch&)> build;
        std::vector<MenuRow> rows;
    };
    const std::vector<Case> cases{
        {"two screens, a drawer, a stencil and a switch",
         [](QBTAppPatch& g) {
             // Of the five nodes, only Home, the untitled menu fragment and the switch are listed;
             // the drawer and the nestable fragment are left out, and the fragment with no name is
             // shown as '(untitled fragment)'.
             g.addNode(std::make_shared<QBTMenuFragment>(QStringLiteral("Home")));
             g.addNode(drawer(QStringLiteral("Side")));
             g.addNode(std::make_shared<QBTNestableFragment>(QStringLiteral("Card")));
             g.addNode(std::make_shared<QBTMenuFragment>(QString()));
             g.addNode(std::make_shared<QBTSwitchNode>(QStringLiteral("router")));
         },
         {{QStringLiteral("- No target"), 0, true, false},
          separator,
          {QStringLiteral("Home"), 2500, true, false},
          {QStringLiteral("(untitled fragment)"), 2501, true, false},
          separator,
          {QStringLiteral("Switch 'router'  Runtime target"), 2502, true, false}}},
        {"only drawers and stencils",
         [](QBTAppPatch& g) {
             // With no listed target, the menu ends in one disabled placeholder with tag 0 and has
             // no second separator.
             g.addNode(drawer(QStringLiteral("Side")));
             g.addNode(std::make_shared<QBTNestableFragment>(QStringLiteral("Card")));
         },
         {{QStringLiteral("- No target"), 0, true, false},
          separator,
          {QStringLiteral("(No targets in this project)"), 0, false, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh graph, so nodes from the case before cannot show up in this menu.
        graph = std::make_shared<QBTAppPatch>();
        document->setAppPatch(graph);
        c.build(*graph);
        // Starts as a valid string so that triggering '- No target' is seen to replace it with an
        // invalid QVariant.
        QVariant chosen = QStringLiteral("none yet");
        const ZWMenuModel menu = inspector.goToTargetsMenu([&chosen](const ZWMenuItem& item) { chosen = item.representedObject(); });
        EXPECT_EQ(menu.title(), QStringLiteral("<goToTargets>"));
        EXPECT_EQ(rowsOf(menu), c.rows);
        // "- No target" stands for no object; a screen item for its screen.
        menu.itemAt(0).trigger();
        EXPECT_FALSE(chosen.isValid());
        // Only the first case has more than 3 rows; in the second case item 2 is the disabled
        // placeholder, which has no screen to check.
        if (menu.count() > 3) {
            menu.itemAt(2).trigger();
            // Item 2 represents the first fragment of the graph, Home, the first node added.
            EXPECT_EQ(ZWObjectFromVariant(chosen), graph->fragments().first());
        }
    }
    // The switch's title is two runs: its name in bold blue-grey, then the kind in plain black.
    graph = std::make_shared<QBTAppPatch>();
    document->setAppPatch(graph);
    graph->addNode(std::make_shared<QBTSwitchNode>(QStringLiteral("router")));
    // An empty callback, as only the items' runs are read.
    const ZWMenuModel menu = inspector.goToTargetsMenu({});
    // The switch is the last row of the menu.
    const ZWMenuItem& item = menu.itemAt(menu.count() - 1);
    ASSERT_EQ(item.runs().size(), 2);
    EXPECT_EQ(item.runs()[0], (ZWMenuItemRun{QStringLiteral("Switch 'router'  "), 10, true, QColor::fromRgbF(0, 0.1f, 0.3f, 0.54f)}));
    EXPECT_EQ(item.runs()[1], (ZWMenuItemRun{QStringLiteral("Runtime target"), 10, false, QColor(Qt::black)}));
    // With no screen listed, the switch takes tag 2500 rather than 2502, so tags count the listed
    // targets in order, whatever their kind.
    EXPECT_EQ(item.tag(), 2500);
}

// An inspector over the small project.
class VivuInspectorProjectTest : public ::testing::Test {
protected:
    void SetUp() override { inspector.setDelegate(&host); }

    EditorSmallProject project;
    // project is declared before host, and members are built in declaration order, so
    // project.document already exists when host is made from it.
    RecordingInspectorDelegate host{project.document.get()};
    CountingInspector inspector;
};

// In a project made as the editor makes one, the menu lists its two screens and its switch.
TEST_F(VivuInspectorProjectTest, GoToTargetsOfAProjectListItsScreensAndItsSwitch)
{
    // Left invalid; only triggering the switch row sets it.
    QVariant chosen;
    const ZWMenuModel menu = inspector.goToTargetsMenu([&chosen](const ZWMenuItem& item) { chosen = item.representedObject(); });
    EXPECT_EQ(rowsOf(menu), (std::vector<MenuRow>{{QStringLiteral("- No target"), 0, true, false},
                                                  {QString(), 0, false, true},
                                                  {QStringLiteral("First"), 2500, true, false},
                                                  {QStringLiteral("Second"), 2501, true, false},
                                                  {QString(), 0, false, true},
                                                  {QStringLiteral("Switch 'Chooser'  Runtime target"), 2502, true, false}}));
    // Row 5 is the switch, and its represented object is the project's chooser switch node.
    menu.itemAt(5).trigger();
    EXPECT_EQ(ZWObjectFromVariant(chosen), project.chooser);
}

// An edit of the button and the text of a screen in editing is one step that lays both out, and undo
// puts both back.
TEST_F(VivuInspectorProjectTest, AnEditOfTwoElementsOfAScreenIsOneStepThatLaysBothOut)
{
    // A screen in editing is needed for the edit's layout to reach the clips on it.
    project.document->setFragmentInEditing(project.first.get());
    inspector.inspectObjects({project.button.get(), project.text.get()});
    ASSERT_FALSE(project.button->backgroundShapeEnabled());
    ASSERT_FALSE(project.text->backgroundShapeEnabled());
    QList<ZWNotification> modified;
    // Every patch-modified notification is kept, so the last one's userInfo can be read for the
    // clips that were laid out.
    const ZWNotificationToken token = ZWNotificationCenter::defaultCenter().observe(
        kQBTDocumentPatchWasModifiedNotification, {}, [&modified](const ZWNotification& n) { modified << n; });

    // One applyEdit over both elements, asking for layout and a notification.
    ASSERT_TRUE(inspector.applyEdit({project.button.get(), project.text.get()}, QStringLiteral("backgroundShapeEnabled"), true,
                                    VivuInspectorFollowUp::LayoutAndNotify));
    EditorSettle();
    EXPECT_TRUE(project.button->backgroundShapeEnabled());
    EXPECT_TRUE(project.text->backgroundShapeEnabled());
    // Two objects changed, yet the document counts one change.
    EXPECT_EQ(project.document->changeCount(), 1);
    ASSERT_FALSE(modified.isEmpty());
    // The clips appear in the same order as the targets given to applyEdit: button, then text.
    const QVariantList laidOut = modified.last().userInfo().value(QStringLiteral("layoutModifiedForClips")).toList();
    ASSERT_EQ(laidOut.size(), 2);
    EXPECT_EQ(ZWObjectFromVariant(laidOut[0]), project.button);
    EXPECT_EQ(ZWObjectFromVariant(laidOut[1]), project.text);

    // A single undo puts both elements back, leaves nothing to undo, and brings the change count
    // back to 0.
    ASSERT_TRUE(project.document->undoManager()->undo());
    EXPECT_FALSE(project.button->backgroundShapeEnabled());
    EXPECT_FALSE(project.text->backgroundShapeEnabled());
    EXPECT_FALSE(project.document->undoManager()->canUndo());
    EXPECT_EQ(project.document->changeCount(), 0);
}

// The follow-ups that tell the project: each runs after the edit and again after its undo, with what
// it does to the project in place.
TEST_F(VivuInspectorProjectTest, ProjectFollowUpsRunAfterTheEditAndAgainAfterItsUndo)
{
    // The text node's controlling layer is needed because its owner is the object expected to post
    // the first case's notification.
    const std::shared_ptr<VivuTextNode> textNode = project.text->textNode();
    ASSERT_TRUE(textNode && textNode->controllingLayer());
    QBTLocalizationSheetNode* sheet = project.graph->localizationSheet();
    ASSERT_NE(sheet, nullptr);
    // The project-map case checks that this link appears, so it must not be there before.
    ASSERT_FALSE(project.chooser->hasUpstreamConnectionToNode(project.second.get()));
    struct Case {
        const char* name;
        ZWObject* target;
        QString key;
        QVariant value;
        VivuInspectorFollowUp followUp;
        QString notification;
        ZWObjectRef poster;
        std::function<void()> expectDone;
    };
    // The cases run in order on one project: the text-node case ends with a redo that leaves
    // 'Goodbye', which the localization case then reads.
    const std::vector<Case> cases{
        {"text node changed", textNode.get(), QStringLiteral("text"), QStringLiteral("Goodbye"),
         VivuInspectorFollowUp::TextNodeChanged, kQBTDocumentPatchWasModifiedNotification,
         ZWObjectRef(textNode->controllingLayer()->owner()), [&] { EXPECT_EQ(textNode->text(), QStringLiteral("Goodbye")); }},
        {"localization sheet changed", project.text.get(), QStringLiteral("localizationKey"), QStringLiteral("greeting"),
         VivuInspectorFollowUp::LocalizationSheetChanged, kQBTDocumentAppPatchWasModifiedNotification,
         ZWObjectRef(project.graph),
         [&] {
             const QBTSheetRowPtr row = sheet->rowForLocalizationKey(QStringLiteral("greeting"));
             ASSERT_TRUE(row);
             // The text the case before left.
             EXPECT_EQ(row->valueForExactKey(QStringLiteral("en")), QVariant(QStringLiteral("Goodbye")));
         }},
        {"project-map links changed", project.chooser.get(), QStringLiteral("targetIds"),
         QStringList{QStringLiteral("second"), QStringLiteral("spare")}, VivuInspectorFollowUp::ProjectMapLinksChanged,
         kQBTDocumentAppPatchWasModifiedNotification, ZWObjectRef(project.graph),
         [&] {
             EXPECT_TRUE(project.chooser->hasUpstreamConnectionToNode(project.second.get()));
             EXPECT_TRUE(project.first->hasUpstreamConnectionToNode(project.second.get()));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int posted = 0;
        const ZWNotificationToken token = ZWNotificationCenter::defaultCenter().observe(
            c.notification, {}, [&posted, &c](const ZWNotification& n) { posted += n.object() == c.poster ? 1 : 0; });
        // Read before the edit so undo can be checked against it.
        const QVariant before = c.target->valueForKey(c.key);
        ASSERT_TRUE(inspector.applyEdit({c.target}, c.key, c.value, c.followUp));
        EditorSettle();
        // The follow-up posts once per apply, undo and redo, giving counts of 1, 2 and 3.
        EXPECT_EQ(posted, 1);
        c.expectDone();
        ASSERT_TRUE(project.document->undoManager()->undo());
        EXPECT_EQ(c.target->valueForKey(c.key), before);
        EXPECT_EQ(posted, 2);
        ASSERT_TRUE(project.document->undoManager()->redo());
        EXPECT_EQ(posted, 3);
        // After the redo the edit's effects hold again, which is also the state the next case
        // starts from.
        c.expectDone();
    }
}

// The current frame in the inspected layer's time: through the edited patch for a layer, the document's
// own frame for anything else, 0 without a document.
TEST_F(VivuInspectorProjectTest, TheCurrentFrameIsTakenIntoTheInspectedLayersTime)
{
    project.document->setFragmentInEditing(project.first.get());
    project.document->setCurrentFrame(25);
    const std::shared_ptr<VivuLayer> title = project.button->textLayer();
    ASSERT_TRUE(title);
    project.button->setInFrame(10); // the button's title starts at frame 10 of the screen
    inspector.inspectObject(title.get());
    // The document's frame 25, less the in-frame of 10 set on the button that holds the title,
    // gives 15.
    EXPECT_EQ(inspector.currentFrameInLayer(), 15);
    inspector.inspectObject(project.chooser.get());
    // The chooser is not a layer, so the document's own frame, 25, is used unchanged.
    EXPECT_EQ(inspector.currentFrameInLayer(), 25);
    host.document = nullptr;
    // With the delegate's document cleared, the inspector has no document and answers 0.
    EXPECT_EQ(inspector.currentFrameInLayer(), 0);
}

TEST_F(VivuInspectorTest, ElementsMenuOffersTheNamedDataSourceElements)
{
    RegisterScreenTestTypes();
    auto screen = std::make_shared<ListFragment>(QStringLiteral("Form"));
    // Two data-source elements whose clip names are cleared; with only these, the menu shows the
    // disabled placeholder, so unnamed clips are not offered.
    for (int i = 0; i < 2; ++i)
        screen->addElement(QStringLiteral("field"), QString(), &DataSourceTestClip::staticClassInfo())->clip()->setName(QString());
    ZWMenuModel menu = inspector.elementsMenu(screen.get(), {});
    EXPECT_EQ(menu.title(), QStringLiteral("<elements>"));
    EXPECT_EQ(rowsOf(menu), (std::vector<MenuRow>{{QStringLiteral("(No suitable elements in this block)"), 0, false, false}}));

    // A named data-source element and an element made without a clip class; only 'email' is
    // listed.
    screen->addElement(QStringLiteral("email"), QString(), &DataSourceTestClip::staticClassInfo());
    screen->addElement(QStringLiteral("picture"));
    menu = inspector.elementsMenu(screen.get(), {});
    EXPECT_EQ(rowsOf(menu), (std::vector<MenuRow>{{QStringLiteral("email"), 0, true, false}}));
    // The row's represented object is the element itself.
    EXPECT_EQ(ZWObjectFromVariant<QBTClipBaseElement>(menu.itemAt(0).representedObject())->name(), QStringLiteral("email"));
}

TEST_F(VivuInspectorTest, ThePropertyPathPutsBackNoValueAndRefreshesOnlyWhileTheTargetIsInspected)
{
    auto thing = std::make_shared<InspectedThing>();
    auto other = std::make_shared<InspectedThing>();
    inspector.inspectObject(thing.get());
    // Baseline after the refresh that inspectObject causes.
    const int shown = inspector.refreshes;

    // A nil value or target does nothing.
    inspector.setValueForProperty(QVariant(), QStringLiteral("note"), thing.get());
    inspector.setValueForProperty(QStringLiteral("memo"), QStringLiteral("note"), nullptr);
    // Neither the nil value nor the nil target registered an undo action.
    EXPECT_FALSE(undo()->canUndo());

    inspector.setValueForProperty(QStringLiteral("memo"), QStringLiteral("note"), thing.get());
    EXPECT_EQ(thing->note(), QVariant(QStringLiteral("memo")));
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Set Property"));
    ASSERT_TRUE(undo()->undo());
    EXPECT_FALSE(thing->note().isValid()); // the record without "value" puts back no value
    // The undo refreshed the inspector once, because thing was still the inspected object.
    EXPECT_EQ(inspector.refreshes, shown + 1);

    inspector.inspectObject(other.get());
    // Taken after inspectObject's own refresh, so any later change comes from the redo.
    const int afterSwitch = inspector.refreshes;
    ASSERT_TRUE(undo()->redo());
    EXPECT_EQ(thing->note(), QVariant(QStringLiteral("memo")));
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Set Property"));
    // thing is no longer inspected, so the redo changes its note without refreshing.
    EXPECT_EQ(inspector.refreshes, afterSwitch);

    // The path is the edit path's: a value outside the key's range and an unchanged value register
    // nothing, and a change counts one document change.
    undo()->removeAllActions();
    // Clears the change count so the later count of 1 comes only from the spacing edit.
    document->updateChangeCount(ZWDocumentChangeType::Cleared);
    // 11.0 is refused for spacing, and note already holds 'memo' after the redo, so neither call
    // registers anything; spacing keeps its starting 2.0.
    inspector.setValueForProperty(11.0, QStringLiteral("spacing"), thing.get());
    inspector.setValueForProperty(QStringLiteral("memo"), QStringLiteral("note"), thing.get());
    EXPECT_EQ(thing->spacing(), 2.0);
    EXPECT_FALSE(undo()->canUndo());
    inspector.setValueForProperty(4.0, QStringLiteral("spacing"), thing.get());
    // The change count is read only after settling.
    EditorSettle();
    EXPECT_EQ(thing->spacing(), 4.0);
    EXPECT_EQ(document->changeCount(), 1);
}

TEST_F(VivuInspectorTest, AModifiedNodeIsPostedWithItsPatchAndTheSpatialFlagOnlyWhenSet)
{
    // The node lives in this patch, which is expected as each notification's object.
    VivuPatch patch;
    auto node = std::make_shared<TestFilterNode>();
    patch.addNode(node);
    QList<ZWNotification> posted;
    const ZWNotificationToken token = ZWNotificationCenter::defaultCenter().observe(
        kQBTDocumentPatchWasModifiedNotification, {}, [&posted](const ZWNotification& n) { posted << n; });

    inspector.notifyOfModifiedNode(node, false);
    inspector.notifyOfModifiedNode(node, true);
    ASSERT_EQ(posted.size(), 2);
    EXPECT_EQ(posted[0].object(), ZWObjectRef(&patch));
    // A non-spatial post carries exactly the node and the sender; the spatial flag is added only
    // on the second post.
    EXPECT_EQ(posted[0].userInfo().keys(), (QStringList{"modifiedNode", "sender"}));
    EXPECT_EQ(ZWObjectFromVariant(posted[0].userInfo().value("modifiedNode")), node);
    EXPECT_EQ(posted[1].userInfo().value("isSpatialChangeOnly"), QVariant(true));

    ZWLogCapture log;
    // A nil node posts nothing and logs the warning once.
    inspector.notifyOfModifiedNode(nullptr, true);
    EXPECT_EQ(posted.size(), 2);
    EXPECT_EQ(log.count(QStringLiteral("warning -- node argument is nil")), 1);

    // An auto-keyframeable edit goes to the delegate, with the properties when known.
    inspector.didUpdateAutoKeyframeableNode(node, QStringList{"opacity"});
    inspector.didUpdateAutoKeyframeableNode(node, std::nullopt);
    inspector.didUpdateAutoKeyframeableNode(nullptr, std::nullopt);
    // Only the two calls with a node reach the delegate; the nil call is dropped.
    ASSERT_EQ(delegate.keyframeInfos.size(), 2);
    EXPECT_EQ(delegate.keyframeInfos[0].value("modifiedProperties"), QVariant(QStringList{"opacity"}));
    // With no property list, the info has no modifiedProperties key at all.
    EXPECT_FALSE(delegate.keyframeInfos[1].contains("modifiedProperties"));
}

TEST_F(VivuInspectorTest, InspectingAListRefreshesForItsLastObjectAndAnEmptyListClearsWithoutARefresh)
{
    auto a = std::make_shared<InspectedThing>();
    auto b = std::make_shared<InspectedThing>();
    // Before any inspectObjects call there is no list, which differs from the empty list checked
    // further down.
    EXPECT_FALSE(inspector.inspectedObjects().has_value());
    inspector.inspectObjects({a.get(), b.get()});
    // The last object of the list becomes the inspected object, with one refresh for the whole
    // list.
    EXPECT_EQ(inspector.inspectedObject(), b.get());
    EXPECT_EQ(inspector.refreshes, 1);
    inspector.inspectObjects({});
    EXPECT_EQ(inspector.inspectedObject(), nullptr);
    EXPECT_EQ(inspector.inspectedObjects(), QList<ZWObject*>{});
    // The empty list clears the inspected object and leaves a present but empty list, with no
    // extra refresh.
    EXPECT_EQ(inspector.refreshes, 1);
    // inspectObject leaves the list as it was.
    inspector.inspectObjects({a.get()});
    inspector.inspectObject(b.get());
    EXPECT_EQ(inspector.inspectedObjects(), QList<ZWObject*>{a.get()});
    // A gone object is inspected no more.
    b.reset();
    EXPECT_EQ(inspector.inspectedObject(), nullptr);
}

TEST_F(VivuInspectorTest, ARefreshAskedWhileTrackingEventsRunsOnceAfterwards)
{
    auto thing = std::make_shared<InspectedThing>();
    inspector.inspectObject(thing.get());
    const int before = inspector.refreshes;
    {
        // Event-tracking mode holds until the end of this block.
        ZWRunLoopModeScope tracking(ZWRunLoopMode::EventTracking);
        inspector.requestRefresh();
        inspector.requestRefresh();
        QCoreApplication::processEvents();
        // Neither request refreshed, even with events processed, while tracking was on.
        EXPECT_EQ(inspector.refreshes, before);
    }
    EditorSettle();
    // Both requests made while tracking become one refresh: before + 1.
    EXPECT_EQ(inspector.refreshes, before + 1);
    inspector.requestRefresh();
    EXPECT_EQ(inspector.refreshes, before + 2); // at once outside tracking
}

TEST_F(VivuInspectorTest, AnEditIsOneUndoStepOverItsTargetsThatRunsItsFollowUpsAgain)
{
    auto a = std::make_shared<InspectedThing>();
    auto b = std::make_shared<InspectedThing>();
    // This object has no spacing key.
    auto captionOnly = std::make_shared<CaptionOnlyThing>();
    a->setSpacing(1);
    b->setSpacing(3);
    // Inspecting b makes one of the targets the inspected object, so the refresh follow-up
    // applies.
    inspector.inspectObject(b.get());
    QList<ZWNotification> selections;
    const ZWNotificationToken token = ZWNotificationCenter::defaultCenter().observe(
        kQBTDocumentProjectLevelSelectionDidChangeNotification, {}, [&selections](const ZWNotification& n) { selections << n; });
    const qint64 changes = document->changeCount();
    const int refreshes = inspector.refreshes;

    // The class without the key is left out.
    ASSERT_TRUE(inspector.applyEdit({a.get(), captionOnly.get(), b.get()}, QStringLiteral("spacing"), 5.0,
                                    VivuInspectorFollowUp::Refresh | VivuInspectorFollowUp::FullRefresh));
    EXPECT_EQ(a->spacing(), 5.0);
    EXPECT_EQ(b->spacing(), 5.0);
    EXPECT_EQ(inspector.refreshes, refreshes + 1);
    EXPECT_EQ(selections.size(), 1);
    EditorSettle();
    // The document's change count moves by one, read after settling.
    EXPECT_EQ(document->changeCount(), changes + 1);
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Set Property"));

    // The same value again, an unknown key or a refused value register nothing.
    EXPECT_FALSE(inspector.applyEdit({a.get(), b.get()}, QStringLiteral("spacing"), 5.0, VivuInspectorFollowUp::Refresh));
    EXPECT_FALSE(inspector.applyEdit({a.get()}, QStringLiteral("width"), 5.0, VivuInspectorFollowUp::Refresh));
    // Each of these is refused for spacing: too large, negative, NaN and a string; spacing stays
    // 5.0 after each.
    for (const QVariant& refused : {QVariant(11.0), QVariant(-0.5), QVariant(qQNaN()), QVariant(QStringLiteral("wide"))}) {
        SCOPED_TRACE(refused.toString().toStdString());
        EXPECT_FALSE(inspector.applyEdit({a.get()}, QStringLiteral("spacing"), refused, VivuInspectorFollowUp::Refresh));
        EXPECT_EQ(a->spacing(), 5.0);
    }

    // One undo puts each target back to its own old value, 1 and 3, and runs the follow-ups again:
    // one more refresh and one more selection notification.
    ASSERT_TRUE(undo()->undo());
    EXPECT_EQ(a->spacing(), 1.0);
    EXPECT_EQ(b->spacing(), 3.0);
    EXPECT_EQ(inspector.refreshes, refreshes + 2);
    EXPECT_EQ(selections.size(), 2);
    // Nothing else is on the stack, so none of the refused edits registered a step.
    EXPECT_FALSE(undo()->canUndo());
    // Redo sets both back to 5.0 and runs the follow-ups a third time.
    ASSERT_TRUE(undo()->redo());
    EXPECT_EQ(a->spacing(), 5.0);
    EXPECT_EQ(b->spacing(), 5.0);
    EXPECT_EQ(inspector.refreshes, refreshes + 3);
    EXPECT_EQ(selections.size(), 3);
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Set Property"));
}

TEST_F(VivuInspectorTest, EditsOfOneDragAreOneStepThatLaysOutOncePerTurnAndAtTheEnd)
{
    RegisterScreenTestTypes();
    auto screen = std::make_shared<ListFragment>(QStringLiteral("Home"));
    // The screen in editing is the one whose layouts are counted.
    document->setFragmentInEditing(screen.get());
    auto thing = std::make_shared<InspectedThing>();
    inspector.inspectObject(thing.get());
    const qint64 changes = document->changeCount();
    {
        ZWRunLoopModeScope tracking(ZWRunLoopMode::EventTracking);
        // Three edits in the same turn while dragging lay nothing out until events are processed.
        for (double value : {2.1, 2.2, 2.3})
            inspector.applyEdit({thing.get()}, QStringLiteral("spacing"), value, VivuInspectorFollowUp::LayoutAndNotify,
                                QStringLiteral("Set Spacing"));
        EXPECT_EQ(screen->layouts, 0);
        QCoreApplication::processEvents();
        // One processed turn gives one layout for the three edits.
        EXPECT_EQ(screen->layouts, 1);
        inspector.applyEdit({thing.get()}, QStringLiteral("spacing"), 2.4, VivuInspectorFollowUp::LayoutAndNotify,
                            QStringLiteral("Set Spacing"));
        QCoreApplication::processEvents();
        // A fourth edit in a new turn gives a second layout.
        EXPECT_EQ(screen->layouts, 2);
    }
    EditorSettle();
    EXPECT_EQ(screen->layouts, 3); // once more when the drag ends
    EXPECT_EQ(thing->spacing(), 2.4);
    // The four edits of the drag count as one document change, under the name given to applyEdit.
    EXPECT_EQ(document->changeCount(), changes + 1);
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Set Spacing"));
    ASSERT_TRUE(undo()->undo());
    // One undo takes spacing back to its starting 2.0 and lays out once more, the fourth layout.
    EXPECT_EQ(thing->spacing(), 2.0);
    EXPECT_EQ(screen->layouts, 4);
    EXPECT_FALSE(undo()->canUndo());
}

TEST_F(VivuInspectorTest, TabMovesBetweenTheViewsScrubFieldsOnlyWhileTabbingIsOn)
{
    auto* view = new QWidget;
    auto* first = new ZWNumberScrubField(view);
    auto* second = new ZWNumberScrubField(view);
    // Placed inside an extra widget, so it is a grandchild of the view.
    auto* deeper = new ZWNumberScrubField(new QWidget(view));
    first->setGeometry(0, 0, 60, 20);
    second->setGeometry(0, 30, 60, 20);
    deeper->parentWidget()->setGeometry(0, 60, 60, 20);
    CountingInspector owner(view);
    // Ending tabbing takes TabFocus from the view's direct children and leaves the grandchild's
    // policy as it was.
    owner.endTabbingBetweenScrubFields();
    EXPECT_FALSE(first->focusPolicy() & Qt::TabFocus);
    EXPECT_TRUE(deeper->focusPolicy() & Qt::TabFocus); // only direct children take part
    // Once tabbing is on, Tab from the first field moves focus to the second, the field placed
    // below it.
    owner.startTabbingBetweenScrubFields();
    EditorTestWindow window(view, QSize(80, 90));
    first->setFocus(Qt::TabFocusReason);
    EditorInput::keyClick(first, Qt::Key_Tab);
    EXPECT_TRUE(second->hasFocus());
    // Turning tabbing off again takes TabFocus from both direct children.
    owner.endTabbingBetweenScrubFields();
    EXPECT_FALSE(first->focusPolicy() & Qt::TabFocus);
    EXPECT_FALSE(second->focusPolicy() & Qt::TabFocus);
}

TEST_F(VivuInspectorTest, AnInspectorThatWatchesThePatchRefreshesForItsObjectWhileVisible)
{
    class WatchingInspector : public CountingInspector {
    public:
        // Asks the base class to observe the inspected node's patch.
        bool wantsNodeObserverOnLayerOwner() const override { return true; }
    };
    auto patch = std::make_shared<VivuPatch>();
    auto node = std::make_shared<TestFilterNode>();
    auto other = std::make_shared<TestFilterNode>();
    patch->addNode(node);
    patch->addNode(other);
    WatchingInspector watching;
    // Inspecting the node registers the inspector as a node observer on the node's patch.
    watching.inspectObject(node.get());
    EXPECT_EQ(watching.watchedPatch(), patch.get());
    EXPECT_TRUE(patch->nodeObservers().contains(&watching));
    const int shown = watching.refreshes;

    patch->notifyNodeObservers({node}, {{QStringLiteral("layer"), ZWVariant(node)}});
    EXPECT_EQ(watching.refreshes, shown); // not visible
    watching.setVisible(true);
    patch->notifyNodeObservers({other}, {{QStringLiteral("layer"), ZWVariant(other)}});
    // A notice about another node of the same patch does not refresh.
    EXPECT_EQ(watching.refreshes, shown);
    patch->notifyNodeObservers({node}, {{QStringLiteral("layer"), ZWVariant(node)}});
    // Once visible, a notice about the inspected node refreshes once.
    EXPECT_EQ(watching.refreshes, shown + 1);

    // The next inspection drops the registration; a patch that goes away is forgotten.
    watching.inspectObjects({});
    // Inspecting nothing removes the registration from the patch.
    EXPECT_FALSE(patch->hasNodeObservers());
    watching.inspectObject(node.get());
    patch.reset();
    node.reset();
    other.reset();
    // The resets drop the test's owners of the patch and its nodes, and the inspector's watched
    // patch then reads as null.
    EXPECT_EQ(watching.watchedPatch(), nullptr);
    // The base never observes.
    auto kept = std::make_shared<VivuPatch>();
    auto plain = std::make_shared<TestFilterNode>();
    kept->addNode(plain);
    // This is the fixture's plain inspector, which does not ask to observe.
    inspector.inspectObject(plain.get());
    EXPECT_FALSE(kept->hasNodeObservers());
    // An inspector that goes away leaves the patch it watched.
    auto leaving = std::make_unique<WatchingInspector>();
    leaving->inspectObject(plain.get());
    ASSERT_TRUE(kept->hasNodeObservers());
    // Destroying the watching inspector removes its registration from the patch it watched.
    leaving.reset();
    EXPECT_FALSE(kept->hasNodeObservers());
}
