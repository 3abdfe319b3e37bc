/*
 * Exercises map sections, nodes that group screens of one app patch. The checks cover several
 * areas: membership rules (each node at most once, only nodes of the section's graph, no null),
 * the thumbnail a section takes from a multi-page member, and how deletion and the connection
 * rebuild update members and the remembered first screen. They also cover what archives keep.
 * Archives are read back in three ways: alone, as part of a whole-graph round trip, or from
 * hand-written fields. This shows that damaged or self-referencing data still gives a section that
 * works.
 */
#include "MapTestDoubles.h"
#include "PlinthArchiveTestSupport.h"
#include "QBTScreenTypes.h"
#include "QBTSequenceFragment.h"

#include <gtest/gtest.h>

namespace {

class MapSection : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterMapTestTypes();
        QBTScreensRegisterTypes();
    }
};

} // namespace

TEST_F(MapSection, AMultiPageMemberGivesTheThumbnailRenderedOnceAndKeptOnTheScreen)
{
    MapTestGraph map;
    auto section = map.section("S", {});
    // With no members there is nothing to draw, so the result is a null image.
    EXPECT_TRUE(section->renderThumbnailImage().isNull());

    map.screen("Plain");
    auto pages = std::make_shared<QBTSequenceFragment>(QStringLiteral("Pages"));
    pages->makeDefaultClipContainers();
    map.graph->addNode(pages);
    pages->makeBackgroundShapeWithDefaultColor();
    section->addProjectNode(map.graph->nodeNamed("Plain"));
    section->addProjectNode(pages);

    // Plain is added first, yet the picture comes from Pages: its size is Pages' default thumbnail
    // size, and Pages keeps the same image.
    const QImage first = section->renderThumbnailImage();
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(QSizeF(first.size()), pages->thumbnailDefaultSize());
    EXPECT_EQ(pages->thumbnailImage(), first);
    // The kept picture is answered as it is, without a new render.
    QImage marker(3, 3, QImage::Format_ARGB32);
    marker.fill(Qt::green);
    // Swapping in a 3x3 marker shows the next call returns the member's kept image rather than
    // rendering anew.
    pages->setThumbnailImage(marker);
    EXPECT_EQ(section->renderThumbnailImage(), marker);
    // The connection rebuild drops it.
    map.graph->recreateConnectionsForFragmentLinks();
    EXPECT_TRUE(pages->thumbnailImage().isNull());
}

TEST_F(MapSection, TakesOnlyNodesOfItsGraphOnce)
{
    MapTestGraph map;
    auto a = map.screen("A");
    // A is listed twice; the assert below shows the repeat is ignored, as are a screen of no graph
    // and a null pointer.
    auto section = map.section("S", {"A", "A"});
    section->addProjectNode(std::make_shared<MapTestScreen>("Elsewhere"));
    section->addProjectNode(nullptr);
    ASSERT_EQ(section->allNodes(), QList<TBNNodePtr>{a});

    // B belongs to the graph but not to the section, so removing it leaves the members unchanged.
    section->removeProjectNode(map.screen("B"));
    EXPECT_EQ(section->nodeEnumerator(), QList<TBNNodePtr>{a});
    section->removeProjectNode(a);
    EXPECT_TRUE(section->allNodes().isEmpty());
    EXPECT_EQ(section->displayName(), "Map Section");
    EXPECT_EQ(section->primeOutput()->name(), "link to this section");
    EXPECT_TRUE(section->inputs().isEmpty());
}

TEST_F(MapSection, ADeletedNodeLeavesItsSections)
{
    MapTestGraph map;
    map.screen("Start");
    map.screen("B");
    auto section = map.section("S", {"Start", "B"});
    map.setFirstScreen("Start");
    map.graph->recreateConnectionsForFragmentLinks();
    ASSERT_EQ(section->firstLaunchNode(), map["Start"]);

    // Start was the section's first launch node, so deleting it also clears that reference.
    map.graph->deleteNode(map["Start"]);
    EXPECT_EQ(section->allNodes(), QList<TBNNodePtr>{map["B"]});
    EXPECT_EQ(section->firstLaunchNode(), nullptr);
    // Written back without the deleted screen.
    const auto copy = PlinthRoundTrip<QBTAppPatch>(map.graph);
    ASSERT_TRUE(copy);
    for (const TBNNodePtr& node : copy->allNodes())
        EXPECT_NE(node->name(), "Start");
}

TEST_F(MapSection, ArchiveKeepsMembersNoteAndFirstScreenButNotScaleOrAGraphOfItsOwn)
{
    MapTestGraph map;
    map.screen("A");
    auto section = map.section("S", {"A"});
    // The scale is set only to show it is not archived: both reads below expect zero.
    section->setGlobalScaleFactor(1.5);

    // Alone: no graph reference and an empty note written as "".
    const QByteArray alone = PlinthArchive(section);
    // Archived alone, the section holds no graph reference, so the graph class never appears and
    // the read section has no graph.
    EXPECT_FALSE(alone.contains("QBTAppPatch"));
    const auto read = PlinthUnarchiveAs<QBTProjectMapSection>(alone);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->appPatch(), nullptr);
    EXPECT_FALSE(read->userNote().isNull());
    EXPECT_EQ(read->userNote(), "");
    EXPECT_EQ(read->globalScaleFactor(), 0);
    ASSERT_EQ(read->allNodes().size(), 1);
    EXPECT_EQ(read->allNodes().first()->name(), "A");

    // With its graph: the graph's section list is made from the node list.
    section->setUserNote("Onboarding");
    map.setFirstScreen("A");
    map.graph->recreateConnectionsForFragmentLinks();
    // In a whole-graph round trip, the graph's section list is rebuilt from its node list, and the
    // section is linked back to the graph.
    const auto graph = PlinthRoundTrip<QBTAppPatch>(map.graph);
    ASSERT_TRUE(graph);
    ASSERT_EQ(graph->sections().size(), 1);
    auto decoded = std::dynamic_pointer_cast<QBTProjectMapSection>(graph->sections().first());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->appPatch(), graph.get());
    EXPECT_EQ(decoded->userNote(), "Onboarding");
    EXPECT_EQ(decoded->globalScaleFactor(), 0);
    ASSERT_TRUE(decoded->firstLaunchNode());
    EXPECT_EQ(decoded->firstLaunchNode()->name(), "A");
    EXPECT_EQ(graph->rootNode()->firstLaunchFragment(), decoded->firstLaunchNode());
}

TEST_F(MapSection, GraphAddsAndRemovesSections)
{
    MapTestGraph map;
    auto a = map.screen("A");
    auto section = std::make_shared<QBTProjectMapSection>("S", map.graph.get());
    // The second add of the same section is ignored: the list holds one entry.
    map.graph->addSection(section);
    map.graph->addSection(section);
    EXPECT_EQ(map.graph->sections(), QList<TBNNodePtr>{section});
    EXPECT_TRUE(map.graph->containsNode(section.get()));

    // Removing the section takes it out of both the section list and the node list, while A stays.
    map.graph->removeSection(section);
    EXPECT_TRUE(map.graph->sections().isEmpty());
    EXPECT_FALSE(map.graph->containsNode(section.get()));
    EXPECT_TRUE(map.graph->containsNode(a.get()));
}

TEST_F(MapSection, DamagedArchivesGiveSectionsThatStaySound)
{
    // Members that are no nodes are dropped.
    const auto mixed = PlinthReadArchiveWrittenAs<QBTProjectMapSection>("QBTProjectMapSection", [](ZWCoder& coder) {
        // The member list mixes a string, a number and one screen; only the screen survives
        // decoding.
        coder.encodeValue(QVariantList{QStringLiteral("text"), 12, QVariant::fromValue<ZWObjectPtr>(
                                                                         std::make_shared<MapTestScreen>("A"))},
                          "QBT::nodes");
        coder.encodeString("note", "QBT::userNote");
    });
    ASSERT_TRUE(mixed);
    ASSERT_EQ(mixed->allNodes().size(), 1);
    EXPECT_EQ(mixed->allNodes().first()->name(), "A");
    EXPECT_EQ(mixed->userNote(), "note");

    // Without a member list, members cannot be added.
    const auto bare = PlinthReadArchiveWrittenAs<QBTProjectMapSection>("QBTProjectMapSection", [](ZWCoder&) {});
    ASSERT_TRUE(bare);
    MapTestGraph map;
    map.screen("B");
    bare->setAppPatch(map.graph.get());
    bare->addProjectNode(map.graph->nodeNamed("B"));
    EXPECT_TRUE(bare->allNodes().isEmpty());
    EXPECT_TRUE(bare->userNote().isEmpty());
}

TEST_F(MapSection, ASectionHoldingAndRememberingItselfEndsTheRebuild)
{
    MapTestGraph map;
    map.screen("A");
    auto section = map.section("S", {"A"});
    // Deliberately bad state: the section holds itself, names itself as first screen, and has the
    // root wired to its output.
    section->setAllNodes({section, map["A"]});
    section->setFirstLaunchNode(section);
    map.root->primeInput()->connectToOutput(section->primeOutput());

    // Both rebuilds must return. Afterwards the first screen stays S, while the root has no first
    // launch fragment.
    map.graph->recreateConnectionsForFragmentLinks();
    map.graph->recreateConnectionsForFragmentLinks();
    EXPECT_EQ(map.firstScreen(), "S");
    EXPECT_EQ(map.graph->rootNode()->firstLaunchFragment(), nullptr);
    // Read back, the section no longer holds itself; the root then follows it to nothing.
    const auto copy = PlinthRoundTrip<QBTAppPatch>(map.graph);
    ASSERT_TRUE(copy);
    ASSERT_EQ(copy->sections().size(), 1);
    const auto read = std::dynamic_pointer_cast<QBTProjectMapSection>(copy->sections().first());
    ASSERT_TRUE(read);
    ASSERT_EQ(read->allNodes().size(), 1);
    EXPECT_EQ(read->allNodes().first()->name(), "A");
    EXPECT_EQ(read->firstLaunchNode(), nullptr);
    EXPECT_EQ(copy->rootNode()->firstLaunchFragment(), nullptr);
}
