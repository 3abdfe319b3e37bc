/*
 * Drives the app patch's link-map rebuild through the MapTestGraph helper: screens are made, go-to
 * links and nesting are declared, a first screen is picked, and then link depths, rebuilt inputs
 * and export order are compared with expected values. recreateConnectionsForFragmentLinks is the
 * central call. Several tests run it twice to show that a second run changes nothing, or that
 * state left by the first run is handled: a section standing in as first screen, or stale
 * backlinks. Inputs are compared as the strings the helper's inputsOf gives for one node. Cycles
 * and self-links are checked through captured log lines.
 */
#include "MapTestDoubles.h"
#include "QBTSatelliteAppNode.h"
#include "QBTSwitchNode.h"
#include "ZWLog.h"

#include <gtest/gtest.h>

namespace {

class MapConnections : public ::testing::Test {
protected:
    void SetUp() override { RegisterMapTestTypes(); }
};

// Keeps list order, so order checks compare readable name lists.
QStringList namesOf(const QList<TBNNodePtr>& nodes)
{
    QStringList names;
    for (const TBNNodePtr& node : nodes)
        names.append(node->name());
    return names;
}

using Depths = QHash<QString, qint64>;
using Inputs = QMap<QString, QStringList>;

// One table row. Screens are made in listed order, each goTo pair links a screen to every listed
// target, each nests pair puts the second screen into the first's nested set, and first names the
// first screen, empty for none; depths and inputs hold the expected results.
struct LinkCase {
    const char* title;
    QStringList screens;
    QString first;
    QList<std::pair<QString, QStringList>> goTo;
    QList<std::pair<QString, QString>> nests;
    // Nodes that no walk reaches have no entry, so the case without a first screen expects an
    // empty map.
    Depths depths;
    // Only the listed screens are checked after the rebuild.
    Inputs inputs;
};

} // namespace

TEST_F(MapConnections, DepthsAndInputsFollowTheLinks)
{
    // Traced for "nesting is walked before going to": P nests Q and goes to R, and Q goes to R. Q
    // gets depth 2 through the nesting, and R ends at 3, one below Q, even though P links to it
    // directly. In the chain case, B's link back to Start gives no input and leaves Start at 1.
    // Without a first screen, no node gets a depth, A keeps its nested input to C, and its go-to
    // to B is not drawn.
    const QList<LinkCase> cases{
        {"a new project", {"Start"}, "Start", {}, {}, {{"Start", 1}}, {{"Start", {}}}},
        {"one link", {"Start", "A"}, "Start", {{"Start", {"A"}}}, {}, {{"Start", 1}, {"A", 2}},
         {{"Start", {"outgoing link -> A"}}, {"A", {}}}},
        {"a chain whose deepest screen links back", {"Start", "A", "B"}, "Start",
         {{"Start", {"A"}}, {"A", {"B"}}, {"B", {"Start"}}}, {}, {{"Start", 1}, {"A", 2}, {"B", 3}},
         {{"Start", {"outgoing link -> A"}}, {"A", {"outgoing link -> B"}}, {"B", {}}}},
        {"nesting is walked before going to", {"P", "R", "Q"}, "P", {{"P", {"R"}}, {"Q", {"R"}}}, {{"P", "Q"}},
         {{"P", 1}, {"Q", 2}, {"R", 3}},
         {{"P", {"outgoing link -> R", "nested -> Q"}}, {"Q", {"outgoing link -> R"}}, {"R", {}}}},
        {"no first screen and no satellite app", {"A", "B", "C"}, "", {{"A", {"B"}}}, {{"A", "C"}}, {},
         {{"A", {"nested -> C"}}, {"B", {}}}},
    };
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.title);
        MapTestGraph map;
        for (const QString& name : c.screens)
            map.screen(name);
        for (const auto& [from, to] : c.goTo)
            map.goTo(from, to);
        for (const auto& [from, to] : c.nests)
            map[from]->nested.insert(map[to].get());
        map.setFirstScreen(c.first);

        // Depths are read before any rebuild, so they follow from the declared links alone.
        EXPECT_EQ(map.graph->fragmentLinkDepthsByNodeName(), c.depths);
        map.graph->recreateConnectionsForFragmentLinks();
        for (auto it = c.inputs.cbegin(); it != c.inputs.cend(); ++it)
            EXPECT_EQ(map.inputsOf(it.key()), it.value()) << qPrintable(it.key());
        // Without sections, the rebuild must leave the first screen as it was set.
        EXPECT_EQ(map.firstScreen(), c.first);
    }
}

TEST_F(MapConnections, DataSourceAndSwitchInputsAreMadeAtAnyDepth)
{
    MapTestGraph map;
    auto a = map.screen("A");
    auto sheet = map.screen("Sheet");
    auto choice = std::make_shared<QBTSwitchNode>("Choice");
    map.graph->addNode(choice);
    a->dataSources.insert(sheet.get());
    a->switches.insert(choice.get());
    choice->addTargetId("x");
    choice->setFragmentForTargetId(sheet, "x");

    // No first screen means no depths, yet A still gets its data-source input and an outgoing link
    // to the switch.
    map.graph->recreateConnectionsForFragmentLinks();
    EXPECT_EQ(map.inputsOf("A"), (QStringList{"data source -> Sheet", "outgoing link -> Choice"}));
    EXPECT_TRUE(map.inputsOf("Choice").isEmpty()); // no depths at all: every block is at the greatest depth
}

TEST_F(MapConnections, SatelliteAppsStartWalksOfTheirOwnAndSwitchesLeadOn)
{
    MapTestGraph map;
    map.screen("Start");
    auto watchScreen = map.screen("Watch screen");
    auto next = map.screen("Next");
    auto choice = std::make_shared<QBTSwitchNode>("Choice");
    map.graph->addNode(choice);
    choice->addTargetId("x");
    choice->setFragmentForTargetId(next, "x");
    map.goTo("Start", {"Choice"});
    auto watch = std::make_shared<QBTAppleWatchSatelliteAppNode>("Watch");
    map.graph->addNode(watch);
    watch->primeInput()->connectToOutput(watchScreen->primeOutput());
    map.setFirstScreen("Start");

    // The watch app's input tied to Watch screen starts a second walk, so that screen sits at
    // depth 1 on its own. Choice passes depth on to its target: Start 1, Choice 2, Next 3.
    EXPECT_EQ(map.graph->fragmentLinkDepthsByNodeName(),
              (Depths{{"Start", 1}, {"Choice", 2}, {"Next", 3}, {"Watch screen", 1}}));
    map.graph->recreateConnectionsForFragmentLinks();
    EXPECT_EQ(map.inputsOf("Choice"), QStringList{"outgoing link -> Next"});
    // The satellite's own input is left alone.
    EXPECT_EQ(watch->primeInput()->connectedOutput(), watchScreen->primeOutput());
}

TEST_F(MapConnections, ExportOrderPutsDrawersFirstThenTheDeepestScreens)
{
    MapTestGraph map;
    for (const char* name : {"Lost", "Three", "One", "Drawer", "Tabs"})
        map.screen(name);
    map["Drawer"]->format = 1;
    map["Tabs"]->format = 2;
    map.goTo("One", {"Tabs"});
    map.goTo("Tabs", {"Three"});
    map.setFirstScreen("One");
    // Traced: Drawer (format 1) leads although nothing links to it. Then the deepest come first:
    // Three at depth 3, Tabs at 2, One at 1. Lost, reached by no link, comes last. Tabs' format 2
    // does not move it forward.
    EXPECT_EQ(namesOf(map.graph->fragmentsSortedByLinkDepth()),
              (QStringList{"Drawer", "Three", "Tabs", "One", "Lost"}));
}

TEST_F(MapConnections, BackLinksJoinScreensThatBothShowANavigationBar)
{
    MapTestGraph map;
    for (const char* name : {"Start", "A", "B", "C"})
        map.screen(name);
    map.goTo("Start", {"A", "B"});
    map.goTo("A", {"C"});
    map["Start"]->navBar = map["A"]->navBar = map["C"]->navBar = true;
    map["Start"]->backlinks.insert(map["C"].get()); // stale: emptied by the rebuild
    map.setFirstScreen("Start");

    map.graph->recreateConnectionsForFragmentLinks();
    // The Start–B link gives no backlink because B has no navigation bar. The stale C entry on
    // Start is gone, and C is instead backlinked from A, which links to it.
    EXPECT_EQ(map["Start"]->backlinks, QSet<TBNNode*>{map["A"].get()});
    EXPECT_EQ(map["A"]->backlinks, QSet<TBNNode*>{map["C"].get()});
    EXPECT_EQ(map["C"]->resets, 1);
}

TEST_F(MapConnections, CyclesAreLoggedAndLeftOut)
{
    MapTestGraph map;
    for (const char* name : {"Start", "A", "B"})
        map.screen(name);
    map.goTo("Start", {"A"});
    map.goTo("A", {"Start", "B"});
    map["A"]->nested.insert(map["Start"].get());
    map.setFirstScreen("Start");

    ZWLogCapture log;
    // Start goes to A, then A goes back to Start and also nests it; both links back are left out
    // and each is logged once with its kind.
    map.graph->recreateConnectionsForFragmentLinks();
    // Start goes to A, so A's links back to Start would close a cycle.
    EXPECT_EQ(map.inputsOf("A"), QStringList{"outgoing link -> B"});
    EXPECT_TRUE(log.contains("** -[QBTAppPatch recreateConnectionsForFragmentLinks]: 'A' has circular connection to "
                             "itself via linked fragment 'Start'"));
    EXPECT_TRUE(log.contains("** -[QBTAppPatch recreateConnectionsForFragmentLinks]: 'A' has circular connection to "
                             "itself via nested fragment 'Start'"));
}

TEST_F(MapConnections, ASecondRebuildChangesNothing)
{
    MapTestGraph map;
    for (const char* name : {"Start", "A", "B", "C", "D"})
        map.screen(name);
    map.goTo("Start", {"A", "C"});
    map.goTo("A", {"B"});
    map.goTo("C", {"D"});
    map["B"]->nested.insert(map["D"].get());
    map.section("S", {"C", "D"});
    map.setFirstScreen("Start");

    // Snapshot of every node's inputs after the first rebuild, including the section S that holds
    // C and D; B nests D, which is inside the section.
    map.graph->recreateConnectionsForFragmentLinks();
    QMap<QString, QStringList> first;
    for (const TBNNodePtr& node : map.graph->allNodes())
        first.insert(node->name(), map.inputsOf(node->name()));
    map.graph->recreateConnectionsForFragmentLinks();
    for (const TBNNodePtr& node : map.graph->allNodes())
        EXPECT_EQ(map.inputsOf(node->name()), first.value(node->name())) << qPrintable(node->name());
    EXPECT_EQ(map.firstScreen(), "Start");
}

// --- sections

TEST_F(MapConnections, ASectionScreenLinkingToItselfIsLoggedAndGivesTheSectionNoInput)
{
    // A links to itself inside section S: the section gets no input for that link, and the log
    // line names the section.
    MapTestGraph map;
    map.screen("Start");
    map.screen("A");
    map.goTo("Start", {"A"});
    map.goTo("A", {"A"});
    map.section("S", {"A"});
    map.setFirstScreen("Start");

    ZWLogCapture log;
    map.graph->recreateConnectionsForFragmentLinks();
    EXPECT_TRUE(map.inputsOf("S").isEmpty());
    EXPECT_TRUE(log.contains("** -[QBTAppPatch recreateConnectionsForFragmentLinks] (section 'S'): contained fragment "
                             "'A' has circular connection to itself via linked fragment 'A'"));
    // Start goes into the section: drawn to the section's output.
    EXPECT_EQ(map.inputsOf("Start"), QStringList{"outgoing link -> S"});
}

TEST_F(MapConnections, TheFirstScreenInASectionConnectsTheRootToTheSection)
{
    MapTestGraph map;
    for (const char* name : {"Start", "A", "Out"})
        map.screen(name);
    map.goTo("Start", {"A"});
    map.goTo("A", {"Out"});
    auto section = map.section("S", {"Start", "A"});
    map.setFirstScreen("Start");

    map.graph->recreateConnectionsForFragmentLinks();
    EXPECT_EQ(map.firstScreen(), "S");
    EXPECT_EQ(section->firstLaunchNode(), map["Start"]);
    EXPECT_EQ(map.graph->rootNode()->firstLaunchFragment(), map["Start"]);

    // As after decoding: the walk from the root now starts at the section.
    map.graph->recreateConnectionsForFragmentLinks();
    // On the second run the root is already tied to S, and the section keeps Start as its
    // remembered first screen.
    EXPECT_EQ(map.firstScreen(), "S");
    EXPECT_EQ(section->firstLaunchNode(), map["Start"]);
    // Only S gets a depth here; neither the members nor Out are in the map.
    EXPECT_EQ(map.graph->fragmentLinkDepthsByNodeName(), (Depths{{"S", 1}}));
    EXPECT_EQ(map.inputsOf("S"), QStringList{"outgoing link -> Out"});
    EXPECT_TRUE(map.inputsOf("Start").isEmpty()); // links within the section are not drawn
    EXPECT_TRUE(map.inputsOf("A").isEmpty());     // Out lies outside A's section
    // With S the only node that has a depth, the members and Out keep their node order in the
    // export list.
    EXPECT_EQ(namesOf(map.graph->fragmentsSortedByLinkDepth()), (QStringList{"Start", "A", "Out"}));
}

TEST_F(MapConnections, TheRootFollowsTheFirstScreenOutOfItsSection)
{
    struct Case {
        const char* title;
        std::function<void(MapTestGraph&, QBTProjectMapSection&)> change;
        QString root;
    };
    const QList<Case> cases{
        {"a first screen picked outside", [](MapTestGraph& map, QBTProjectMapSection&) { map.setFirstScreen("B"); }, "B"},
        {"the remembered screen moved out",
         [](MapTestGraph& map, QBTProjectMapSection& section) { section.removeProjectNode(map["Start"]); }, "Start"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        MapTestGraph map;
        map.screen("Start");
        map.screen("B");
        auto section = map.section("S", {"Start"});
        map.setFirstScreen("Start");
        map.graph->recreateConnectionsForFragmentLinks();
        // After the first rebuild the section stands in as first screen, which both cases then
        // undo.
        ASSERT_EQ(map.firstScreen(), "S");

        c.change(map, *section);
        map.graph->recreateConnectionsForFragmentLinks();
        // In both cases the root takes the screen that is now outside the section, and the section
        // forgets its first launch node.
        EXPECT_EQ(map.firstScreen(), c.root);
        EXPECT_EQ(section->firstLaunchNode(), nullptr);
    }
}
