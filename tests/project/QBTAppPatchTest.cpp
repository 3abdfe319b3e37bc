/*
 * Checks QBTAppPatch, the node graph of a project. The tests cover the graph a new project starts
 * with, how node names are made unique, what decoding adds, which settings an archive keeps, what
 * deleting a node tells the other nodes, lookups by node kind, which localization sheet the graph
 * remembers, and how a deleted node's references are reported and restored. Every test runs
 * through the AppPatch fixture. Node lists are compared as name lists from nodeNames or namesOf,
 * so a wrong order fails as surely as a wrong node.
 */
#include "PlinthArchiveTestSupport.h"
#include "ProjectTestDoubles.h"
#include "QBTAppPatch.h"
#include "QBTAppPatchRootNode.h"
#include "QBTDataSlotDescriptor.h"
#include "QBTHelpBubbleNode.h"
#include "QBTFragmentTraits.h"
#include "QBTSingleClipContainer.h"
#include "QBTUserNode.h"
#include "QBTButtonClip.h"
#include "QBTClipContainer.h"
#include "QBTElementTypes.h"
#include "QBTInteractEventDescriptor.h"
#include "QBTInteractEventSequence.h"
#include "QBTLocalizationSheetNode.h"
#include "QBTMenuFragment.h"
#include "QBTProjectMapSection.h"
#include "QBTSwitchNode.h"
#include "ZWLog.h"

#include <QFileInfo>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Every test begins by calling RegisterProjectTestTypes; the archive round trips below rebuild
// nodes of these types.
class AppPatch : public ::testing::Test {
protected:
    void SetUp() override { RegisterProjectTestTypes(); }
};

// Names of every node in the graph's own list order. Comparing the QStringList checks order as
// well as membership, and an empty graph gives an empty list.
QStringList nodeNames(const QBTAppPatch& graph)
{
    QStringList names;
    for (const TBNNodePtr& node : graph.allNodes())
        names.append(node->name());
    return names;
}

// The same for any typed list of shared pointers, such as fragments(), so typed lookups can be
// compared by name.
template <class T> QStringList namesOf(const QList<std::shared_ptr<T>>& nodes)
{
    QStringList names;
    for (const auto& node : nodes)
        names.append(node->name());
    return names;
}

} // namespace

TEST_F(AppPatch, ANewProjectHoldsHelpRootStartAndTheLocalizationSheetInOrder)
{
    // Installs a start screen maker for this test's scope; each call it receives is recorded in
    // maker.maker->log. Without a maker no Start screen is made, as the third test shows.
    ScopedStartScreenMaker maker;
    TestProjectDocument document;
    const auto graph = QBTAppPatch::makeNewProjectGraph(&document);

    EXPECT_EQ(graph->name(), QStringLiteral("Document's app patch"));
    EXPECT_EQ(graph->document(), &document);
    // ASSERT rather than EXPECT, because the indexing into nodes below is only in range when all
    // four nodes are present.
    ASSERT_EQ(nodeNames(*graph), (QStringList{"_help", "_root", "Start", "Localization sheet"}));
    const auto& nodes = graph->allNodes();
    EXPECT_TRUE(std::dynamic_pointer_cast<QBTHelpBubbleNode>(nodes[0]));
    EXPECT_TRUE(std::dynamic_pointer_cast<QBTAppPatchRootNode>(nodes[1]));
    EXPECT_TRUE(std::dynamic_pointer_cast<QBTLocalizationSheetNode>(nodes[3]));
    // Expected center of each node by list position: help note, root, Start, sheet.
    const QList<QPointF> centers{{110, 580}, {270, 530}, {160, 290}, {780, 580}};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(nodes[i]->centerPoint(), centers[i]) << i;

    ASSERT_TRUE(graph->rootNode());
    // The root launches the Start screen, nodes[2], which is also the only fragment the graph
    // lists.
    EXPECT_EQ(graph->rootNode()->firstLaunchNode(), nodes[2].get());
    EXPECT_EQ(graph->rootNode()->primeInput()->name(), QStringLiteral("app launch"));
    EXPECT_EQ(namesOf(graph->fragments()), QStringList{"Start"});
    // The remembered localization sheet is the very node at index 3, compared by pointer.
    EXPECT_EQ(graph->localizationSheet(), nodes[3].get());
    EXPECT_TRUE(graph->dataSlotDescriptors().isEmpty());
    // None of the four nodes is a user node.
    for (const TBNNodePtr& node : nodes)
        EXPECT_FALSE(std::dynamic_pointer_cast<QBTUserNode>(node));
    // The screen is made, given its containers, added (and told so), then drawn; the document comes last.
    EXPECT_EQ(maker.maker->log->events,
              (QStringList{"make screen Start", "Start: default containers", "Start: did join",
                           "Start: background shape", "Start: apply clips", "Start: did join"}));
}

TEST_F(AppPatch, ANewProjectArchivePinned)
{
    ScopedStartScreenMaker maker;
    // Made without a document, so the pinned archive holds only the graph.
    const auto graph = QBTAppPatch::makeNewProjectGraph(nullptr);
    // An empty answer from PlinthCheckArchiveGolden is the passing result; any text it returns is
    // shown as the failure.
    EXPECT_EQ(PlinthCheckArchiveGolden(QStringLiteral("project/new-project"), graph), QString());
    // Nothing of the machine it was made on: the bundled icon goes in as its picture alone.
    const QByteArray archive = PlinthArchive(graph);
    // The search is for the icon's file name alone, which any embedded path to the bundled file
    // would contain.
    EXPECT_FALSE(archive.contains(QFileInfo(QBTAppPatchRootNode::defaultIconImagePath()).fileName().toUtf8()));
}

TEST_F(AppPatch, ANewProjectWithoutStartScreenMakerHasNoScreen)
{
    // Captures the log lines written during the test, so the missing-maker message can be checked.
    ZWLogCapture log;
    const auto graph = QBTAppPatch::makeNewProjectGraph(nullptr);
    // The Start screen is simply absent; the other three nodes keep their relative order.
    EXPECT_EQ(nodeNames(*graph), (QStringList{"_help", "_root", "Localization sheet"}));
    // With no screen made, the root has no first launch node.
    EXPECT_EQ(graph->rootNode()->firstLaunchNode(), nullptr);
    EXPECT_TRUE(log.contains(QStringLiteral("no start screen maker")));
}

TEST_F(AppPatch, NodeNamesAreMadeUniqueWithoutRegardToCase)
{
    // One row of the table: the names already in the graph, the proposed name, the suffix passed
    // in and the expected answer.
    struct Case {
        QStringList existing;
        QString proposed;
        qint64 suffix;
        QString expected;
    };
    // The rules traced from these rows: a taken name gets " 2", or " 3" once "start 2" is taken
    // too, and case is ignored, so "START" blocks "Start". A nonzero suffix is appended even to a
    // free name ("Start" with 1 gives "Start 1"). A trailing space and number are stripped first
    // ("Start 7" gives "Start", "Screen " gives "Screen"). "Screen 3a" does not end in a number,
    // and stripping " 3" would leave nothing, so both stay whole.
    const QList<Case> cases{
        {{"Start"}, "Start", 0, "Start 2"},
        {{"Start", "start 2"}, "Start", 0, "Start 3"},
        {{}, "Start", 1, "Start 1"},
        {{"Start 1"}, "start", 1, "start 2"},
        {{}, "Start 7", 0, "Start"},
        {{"START"}, "Start 7", 0, "Start 2"},
        {{}, "Screen 3a", 0, "Screen 3a"},
        {{"Screen 3a"}, "Screen 3a", 0, "Screen 3a 2"},
        {{}, "Screen ", 0, "Screen"},
        {{"Screen"}, "Screen ", 0, "Screen 2"},
        {{}, " 3", 0, " 3"},
        {{" 3"}, " 3", 0, " 3 2"},
        // a base name that itself ends in digits loses them on the next round
        {{"A 1 2"}, "A 1 2", 0, "A 1"},
        {{"A 1 2", "a 1"}, "A 1 2", 0, "A 2"},
    };
    // A fresh graph per case, so earlier rows leave no names behind.
    for (const Case& c : cases) {
        QBTAppPatch graph;
        for (const QString& name : c.existing)
            graph.addNode(std::make_shared<QBTProjectNode>(name));
        // The streamed text names the failing row: the existing names, the proposed name and the
        // suffix.
        EXPECT_EQ(graph.validateNodeName(c.proposed, c.suffix), c.expected)
            << c.existing.join(',').toStdString() << " / " << c.proposed.toStdString() << " " << c.suffix;
    }
}

// The node being renamed may be left out: its own name is then free, while every other node's still counts.
TEST_F(AppPatch, ValidatingANameCanLeaveTheRenamedNodeOut)
{
    QBTAppPatch graph;
    auto renamed = std::make_shared<QBTProjectNode>(QStringLiteral("home"));
    graph.addNode(renamed);
    graph.addNode(std::make_shared<QBTProjectNode>(QStringLiteral("Level")));
    // With the renamed node left out, its own "home" no longer blocks "Home", even though only the
    // case differs.
    EXPECT_EQ(graph.validateNodeName(QStringLiteral("Home"), 0, renamed.get()), QStringLiteral("Home"));
    // Not left out, the same node makes the name taken.
    EXPECT_EQ(graph.validateNodeName(QStringLiteral("Home"), 0), QStringLiteral("Home 2"));
    // "Level" still counts against "LEVEL", with case ignored, so the numbered form comes back.
    EXPECT_EQ(graph.validateNodeName(QStringLiteral("LEVEL"), 0, renamed.get()), QStringLiteral("LEVEL 2"));
}

TEST_F(AppPatch, DecodingAddsAMissingHelpNoteAndLocalizationSheetAtTheFront)
{
    // Built by hand with a root and a data slot, but with neither a help note nor a localization
    // sheet.
    auto graph = std::make_shared<QBTAppPatch>();
    graph->addNode(std::make_shared<QBTAppPatchRootNode>(QStringLiteral("_root")));
    graph->addNode(std::make_shared<QBTDataSlotNode>(QStringLiteral("slot")));
    // PlinthRoundTrip encodes the graph and decodes a new one; the checks that follow are made on
    // the decoded copy.
    const auto read = PlinthRoundTrip<QBTAppPatch>(graph);
    ASSERT_TRUE(read);
    // Both missing nodes go in ahead of the decoded ones, with the sheet in front of the help
    // note; the decoded nodes keep their order.
    EXPECT_EQ(nodeNames(*read), (QStringList{"Localization sheet", "_help", "_root", "slot"}));
    // The added nodes get the same centers as in a new project: the sheet (780, 580) and the help
    // note (110, 580).
    EXPECT_EQ(read->allNodes()[0]->centerPoint(), QPointF(780, 580));
    EXPECT_EQ(read->allNodes()[1]->centerPoint(), QPointF(110, 580));

    // A graph that has both keeps its nodes as they are.
    const auto again = PlinthRoundTrip<QBTAppPatch>(read);
    ASSERT_TRUE(again);
    // Nothing is added twice: the second decode keeps the first decode's names in the same order.
    EXPECT_EQ(nodeNames(*again), nodeNames(*read));
}

TEST_F(AppPatch, ExporterDataAndWebPropertiesArchiveAndIgnoreNone)
{
    auto graph = std::make_shared<QBTAppPatch>();
    EXPECT_TRUE(graph->exporterCustomData().isEmpty());
    // Storing an invalid QVariant for "tizen" afterwards leaves the map in place, and a value for
    // an empty exporter name is not stored, as the single entry below confirms.
    graph->setCustomDataForExporterName(QVariantMap{{"screens", 3}}, QStringLiteral("tizen"));
    graph->setCustomDataForExporterName(QVariant(), QStringLiteral("tizen"));
    graph->setCustomDataForExporterName(QStringLiteral("x"), QString());
    EXPECT_EQ(graph->customDataForExporterName(QStringLiteral("tizen")), QVariant(QVariantMap{{"screens", 3}}));
    // Both the empty name and a name never set answer an invalid QVariant.
    EXPECT_FALSE(graph->customDataForExporterName(QString()).isValid());
    EXPECT_FALSE(graph->customDataForExporterName(QStringLiteral("android")).isValid());
    EXPECT_EQ(graph->exporterCustomData().size(), 1);
    // The same property name given twice is kept twice; the list does not drop duplicates.
    graph->createReactPropertyWithName(QStringLiteral("title"));
    graph->createReactPropertyWithName(QStringLiteral("title"));
    // Both the app type and the custom-size flag must come back unchanged from the round trip.
    graph->setAppType(0x6000);
    graph->setCustomSizeProject(true);

    const auto read = PlinthRoundTrip<QBTAppPatch>(graph);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->customDataForExporterName(QStringLiteral("tizen")), QVariant(QVariantMap{{"screens", 3}}));
    EXPECT_EQ(read->userCreatedReactProperties(), (QStringList{"title", "title"}));
    EXPECT_EQ(read->appType(), 0x6000u);
    EXPECT_TRUE(read->isCustomSizeProject());

    // An archive without the keys gives an empty dictionary and list that later writes fill.
    const auto bare = PlinthReadArchiveWrittenAs<QBTAppPatch>(QStringLiteral("QBTAppPatch"), [](ZWCoder&) {});
    ASSERT_TRUE(bare);
    EXPECT_TRUE(bare->exporterCustomData().isEmpty());
    EXPECT_TRUE(bare->userCreatedReactProperties().isEmpty());
    // A missing app type reads as 0.
    EXPECT_EQ(bare->appType(), 0u);
    // Writing to the empty dictionary and list works just as on a graph made in memory.
    bare->setCustomDataForExporterName(1, QStringLiteral("ios"));
    bare->createReactPropertyWithName(QStringLiteral("a"));
    EXPECT_EQ(bare->customDataForExporterName(QStringLiteral("ios")), QVariant(1));
    EXPECT_EQ(bare->userCreatedReactProperties(), QStringList{"a"});
}

TEST_F(AppPatch, DeletingANodeDetachesItFirstAndOthersClearTheirReferencesWhileItIsListed)
{
    // One log shared by all three screens, so events from different nodes land in a single order.
    auto log = std::make_shared<ProjectEventLog>();
    QBTAppPatch graph;
    auto a = std::make_shared<TestScreenNode>(QStringLiteral("A"));
    auto b = std::make_shared<TestScreenNode>(QStringLiteral("B"));
    auto c = std::make_shared<TestScreenNode>(QStringLiteral("C"));
    for (const auto& screen : {a, b, c}) {
        screen->log = log;
        graph.addNode(screen);
    }
    // A node that answers no hook is accepted and skipped.
    graph.addNode(std::make_shared<TBNNode>(QStringLiteral("plain")));
    // Adding nodes logs events too; clearing the log keeps only what the deletion sends.
    log->events.clear();

    // The order, traced: B is told it will detach before anything else. Then each other listed
    // screen, in list order (A before C), clears its references to B. "plain" answers no hook and
    // logs nothing.
    graph.deleteNode(b);
    EXPECT_EQ(log->events,
              (QStringList{"B: will detach", "A: clear references to B", "C: clear references to B"}));
    EXPECT_EQ(nodeNames(graph), (QStringList{"A", "C", "plain"}));
    // After the delete, B has no owner.
    EXPECT_EQ(b->owner(), nullptr);

    log->events.clear();
    graph.deleteNode(b); // no longer listed: nothing is sent
    EXPECT_TRUE(log->events.isEmpty());
}

TEST_F(AppPatch, LookupsCollectNodesByKindInListOrder)
{
    QBTAppPatch graph;
    auto slot = std::make_shared<QBTDataSlotNode>(QStringLiteral("slot"));
    auto user = std::make_shared<QBTUserNode>(QStringLiteral("user"));
    auto sheet = std::make_shared<QBTDataSheetNode>(QStringLiteral("sheet"));
    auto localization = std::make_shared<QBTLocalizationSheetNode>();
    auto fixed = std::make_shared<TestScreenNode>(QStringLiteral("fixed"));
    // Two landscape screens with different sizes: fixed comes before later in the list.
    fixed->portrait = false;
    fixed->canvasSize = QSizeF(300, 200);
    auto later = std::make_shared<TestScreenNode>(QStringLiteral("later"));
    later->portrait = false;
    later->canvasSize = QSizeF(1, 1);
    auto sw = std::make_shared<QBTSwitchNode>(QStringLiteral("switch"));
    // List order: portrait screen, slot, user, sheet, localization sheet, fixed, later, switch.
    // Every lookup below answers in this order.
    for (const TBNNodePtr& node : QList<TBNNodePtr>{std::make_shared<TestScreenNode>(QStringLiteral("portrait")), slot,
                                                    user, sheet, localization, fixed, later, sw})
        graph.addNode(node);

    // Only the three screens are fragments, the portrait one included.
    EXPECT_EQ(namesOf(graph.fragments()), (QStringList{"portrait", "fixed", "later"}));
    // The localization sheet counts as a data sheet as well, and comes after the plain sheet, as
    // in the list.
    EXPECT_EQ(graph.dataSheets(), (QList<QBTDataSheetNodePtr>{sheet, localization}));
    EXPECT_EQ(graph.dataSlots(), QList<QBTDataSlotNodePtr>{slot});
    EXPECT_EQ(graph.switches(), QList<QBTSwitchNodePtr>{sw});
    EXPECT_EQ(graph.localizationSheet(), localization.get());
    // fixed's 300 by 200 is answered, not later's 1 by 1.
    EXPECT_EQ(graph.customCanvasSize(), QSizeF(300, 200));
    // No root node was added, so none is found.
    EXPECT_EQ(graph.rootNode(), nullptr);

    QStringList descriptors;
    for (const auto& descriptor : graph.dataSlotDescriptors()) {
        // Each descriptor's owner is cast back to a node so it can be printed as "owner:name".
        auto owner = std::dynamic_pointer_cast<TBNNode>(descriptor->owner());
        descriptors.append(owner->name() + QLatin1Char(':') + descriptor->name());
    }
    // The slot gives one descriptor with an empty name; the user node gives two, name and email,
    // in that order.
    EXPECT_EQ(descriptors, (QStringList{"slot:", "user:name", "user:email"}));

    // An empty graph answers a zero size and no sheet rather than failing.
    QBTAppPatch empty;
    EXPECT_EQ(empty.customCanvasSize(), QSizeF(0, 0));
    EXPECT_EQ(empty.localizationSheet(), nullptr);
}

TEST_F(AppPatch, TheRememberedLocalizationSheetFollowsSheetsAddedRemovedAndRenamed)
{
    auto graph = std::make_shared<QBTAppPatch>();
    // A plain data sheet is not taken for the localization sheet.
    graph->addNode(std::make_shared<QBTDataSheetNode>(QStringLiteral("plain")));
    EXPECT_EQ(graph->localizationSheet(), nullptr);

    // Two localization sheets, so the graph has to choose one to remember.
    auto first = std::make_shared<QBTLocalizationSheetNode>();
    auto second = std::make_shared<QBTLocalizationSheetNode>();
    graph->addNode(first);
    EXPECT_EQ(graph->localizationSheet(), first.get()); // added after "none" was answered
    first->setName(QStringLiteral("Texts in every language"));
    EXPECT_EQ(graph->localizationSheet(), first.get()); // a rename keeps it the sheet
    graph->addNode(second);
    // A second sheet does not displace the one already remembered.
    EXPECT_EQ(graph->localizationSheet(), first.get());

    graph->deleteNode(first);
    EXPECT_EQ(graph->localizationSheet(), second.get()); // the remembered one left
    auto other = std::make_shared<QBTAppPatch>();
    // The second sheet leaves this graph and joins other: graph has no sheet left, and other finds
    // this one.
    graph->deleteNode(second);
    other->addNode(second);
    EXPECT_EQ(graph->localizationSheet(), nullptr);
    EXPECT_EQ(other->localizationSheet(), second.get()); // moved to another graph

    // A sheet that leaves and comes back, and a decoded graph, answer their own sheet.
    graph->addNode(first);
    EXPECT_EQ(graph->localizationSheet(), first.get());
    const auto read = PlinthRoundTrip<QBTAppPatch>(graph);
    ASSERT_TRUE(read);
    ASSERT_TRUE(read->localizationSheet());
    // The decoded graph answers a new sheet object of its own, not the original's.
    EXPECT_NE(read->localizationSheet(), first.get());
    EXPECT_EQ(read->localizationSheet()->name(), QStringLiteral("Texts in every language"));
    // Decoding adds only what is missing, so the sheet that was already present stays last in the
    // decoded list.
    EXPECT_EQ(read->localizationSheet(), read->allNodes().last().get());
}

TEST_F(AppPatch, SettingTheDocumentTellsEveryJoiningNodeInOrder)
{
    auto log = std::make_shared<ProjectEventLog>();
    QBTAppPatch graph;
    for (const char* name : {"A", "B"}) {
        auto screen = std::make_shared<TestScreenNode>(QString::fromLatin1(name));
        screen->log = log;
        graph.addNode(screen);
    }
    // Adding nodes may already log events; clearing the log keeps only what setDocument sends.
    log->events.clear();
    TestProjectDocument document;
    graph.setDocument(&document);
    EXPECT_EQ(graph.document(), &document);
    // Each node is told once, in list order.
    EXPECT_EQ(log->events, (QStringList{"A: did join", "B: did join"}));
}

namespace {

// A screen in the graph, as far as containers ask it.
class ContainerHostScreen : public ZWObject, public QBTFragmentTraits {
    ZW_OBJECT(ContainerHostScreen, ZWObject)
public:
    // Not owned: the test sets it and keeps the graph alive while the container is attached;
    // appPatch() answers it.
    QBTAppPatch* graph = nullptr;
    // Constant answers; of these, only appPatch() is used by the test below.
    QString fragmentName() const override { return QStringLiteral("Home"); }
    QBTAppRootNodeTraits* overrideAppPatchRootNode() const override { return nullptr; }
    QBTAppPatchTraits* appPatch() const override { return graph; }
    bool containsClip(const QBTClipBaseElement*) const override { return true; }
    QStringList clipContainerNames() const override { return {}; }
};
ZW_DEFINE_CLASS(ContainerHostScreen, ZWObject)

} // namespace

TEST_F(AppPatch, ContainersOnItsScreensTakeTagsFromItsDocument)
{
    TestProjectDocument document;
    // The graph gets the document before the screen or the container exists.
    auto graph = std::make_shared<QBTAppPatch>();
    graph->setDocument(&document);
    auto screen = std::make_shared<ContainerHostScreen>();
    screen->graph = graph.get();
    // A single-clip container built with the base clip class; its clip has tag 0 until the
    // container is placed.
    auto container = QBTClipContainer::create<QBTSingleClipContainer>(QStringLiteral("Photo"),
                                                                      &QBTClipBaseElement::staticClassInfo());
    EXPECT_EQ(container->clip()->tag(), 0);
    // Giving the container an owner whose appPatch() leads to a graph with a document changes the
    // clip's tag; the value is the one the document hands out.
    container->setOwner(screen);
    EXPECT_EQ(container->clip()->tag(), 8192);
    container->teardown();
}

// Each kind of node that drops references when another node is deleted reports them first, and setting
// the reported values back (last first, as the undo of a delete does) links them again.
TEST_F(AppPatch, ReferencesADeleteDropsAreReportedBeforeAndComeBackWhenSetAgain)
{
    QBTElementsRegisterTypes();
    struct Case {
        const char* name;
        // Builds its nodes into the graph; answers the node to delete and whether the reference is in place.
        std::function<std::pair<TBNNodePtr, std::function<bool()>>(QBTAppPatch&)> build;
    };
    // Shared helper: adds a data slot named "Slot" to the graph and answers it.
    const auto slotIn = [](QBTAppPatch& graph) {
        auto slot = std::make_shared<QBTDataSlotNode>(QStringLiteral("Slot"));
        graph.addNode(slot);
        return slot;
    };
    // Six cases, one for each kind of node that keeps references: the switch's slot, the switch's
    // targets, the root's colour slot, the localization sheet's slots, a section's first screen,
    // and a button step's target.
    const std::vector<Case> cases{
        {"switch data slot",
         [&](QBTAppPatch& graph) {
             auto slot = slotIn(graph);
             auto node = std::make_shared<QBTSwitchNode>(QStringLiteral("Route"));
             graph.addNode(node);
             node->setDataSlot(slot);
             // The predicate captures the shared pointers, so it can still be asked after the slot
             // has been deleted from the graph.
             return std::pair<TBNNodePtr, std::function<bool()>>{slot, [node, slot] { return node->dataSlot() == slot; }};
         }},
        {"switch screens by target",
         [](QBTAppPatch& graph) {
             auto kept = std::make_shared<TestScreenNode>(QStringLiteral("Kept"));
             auto gone = std::make_shared<TestScreenNode>(QStringLiteral("Gone"));
             auto node = std::make_shared<QBTSwitchNode>(QStringLiteral("Route"));
             for (const TBNNodePtr& each : {TBNNodePtr(kept), TBNNodePtr(gone), TBNNodePtr(node)})
                 graph.addNode(each);
             // Only "gone" is deleted; the predicate also checks that "a" still leads to kept, so
             // neither the delete nor the restore may touch other targets.
             node->setFragmentsByTargetIds({{QStringLiteral("a"), kept}, {QStringLiteral("b"), gone}});
             return std::pair<TBNNodePtr, std::function<bool()>>{gone, [node, kept, gone] {
                 return node->fragmentForTargetId(QStringLiteral("b")) == gone
                        && node->fragmentForTargetId(QStringLiteral("a")) == kept;
             }};
         }},
        {"root colour slot",
         [&](QBTAppPatch& graph) {
             auto slot = slotIn(graph);
             auto root = std::make_shared<QBTAppPatchRootNode>(QStringLiteral("Root"));
             graph.addNode(root);
             root->setPrimaryColorDataSlot(slot);
             return std::pair<TBNNodePtr, std::function<bool()>>{
                 slot, [root, slot] { return root->valueForKey(QStringLiteral("primaryColorDataSlot")) == ZWVariant(slot); }};
         }},
        {"localization language slot",
         [&](QBTAppPatch& graph) {
             auto slot = slotIn(graph);
             auto sheet = std::make_shared<QBTLocalizationSheetNode>(QStringLiteral("Texts"));
             graph.addNode(sheet);
             // The same slot fills two properties, so one delete drops two references and must
             // report both.
             sheet->setRuntimeLanguageDataSlot(slot);
             sheet->setContentUpdateSourceDataSlot(slot);
             return std::pair<TBNNodePtr, std::function<bool()>>{slot, [sheet, slot] {
                 return sheet->runtimeLanguageDataSlot() == slot && sheet->contentUpdateSourceDataSlot() == slot;
             }};
         }},
        {"section first screen",
         [](QBTAppPatch& graph) {
             auto screen = std::make_shared<TestScreenNode>(QStringLiteral("First"));
             graph.addNode(screen);
             // A section of this graph: the screen is added to the graph, then to the section,
             // then made the section's first launch node.
             auto section = std::make_shared<QBTProjectMapSection>(QStringLiteral("Part"), &graph);
             graph.addSection(section);
             section->addProjectNode(screen);
             section->setFirstLaunchNode(screen);
             return std::pair<TBNNodePtr, std::function<bool()>>{screen, [section, screen] {
                 // Both the section's launch node and its membership must come back.
                 return section->firstLaunchNode() == screen && section->containsNode(screen.get());
             }};
         }},
        {"button link to a screen",
         [](QBTAppPatch& graph) {
             auto home = std::make_shared<QBTMenuFragment>(QStringLiteral("Home"));
             auto detail = std::make_shared<QBTMenuFragment>(QStringLiteral("Detail"));
             graph.addNode(home);
             graph.addNode(detail);
             auto container = QBTClipContainer::create<QBTSingleClipContainer>(QStringLiteral("Go"),
                                                                              &QBTButtonClip::staticClassInfo());
             home->addClipContainer(container);
             auto step = std::make_shared<QBTInteractEventDescriptor>();
             // Tapping the button runs a one-step sequence whose step targets Detail; deleting
             // Detail must clear that target.
             step->setTargetInProject(detail);
             auto sequence = std::make_shared<QBTInteractEventSequence>();
             sequence->insertInteractEvent(step, 0);
             container->clip()->setInteractEvents(sequence, QBTTouchInteractionTap);
             return std::pair<TBNNodePtr, std::function<bool()>>{detail,
                                                                 [step, detail] { return step->targetInProject() == detail; }};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QBTAppPatch graph;
        // Each build works on the fresh graph declared in the loop.
        const auto [doomed, linked] = c.build(graph);
        // The reference must hold before anything is deleted, or the later checks prove nothing.
        ASSERT_TRUE(linked());

        QList<QVariantMap> records;
        // Records are gathered before the delete, from every other node that implements
        // QBTProjectNodeReferenceClearing, because the delete clears what they would report.
        for (const TBNNodePtr& other : graph.allNodes()) {
            if (other == doomed)
                continue;
            if (const auto* clearing = dynamic_cast<const QBTProjectNodeReferenceClearing*>(other.get()))
                records += clearing->referencesToProjectNode(*doomed);
        }
        // Every case must report at least one reference.
        ASSERT_FALSE(records.isEmpty());
        graph.deleteNode(doomed);
        EXPECT_FALSE(linked());

        // The node goes back into the graph first, so the restored values point at a listed node.
        graph.addNode(doomed);
        // The records are applied last first, as an undo does. Each record holds the target
        // object, the key and the old value, and setValueForKey must accept it.
        for (auto it = records.crbegin(); it != records.crend(); ++it) {
            const auto target = ZWObjectFromVariant<ZWObject>(it->value(QStringLiteral("target")));
            ASSERT_TRUE(target);
            EXPECT_TRUE(target->setValueForKey(it->value(QStringLiteral("value")), it->value(QStringLiteral("key")).toString()));
        }
        EXPECT_TRUE(linked());
    }
}
