#include "MapTestDoubles.h"
#include "QBTHelpBubbleNode.h"
#include "QBTUserNode.h"

#include <gtest/gtest.h>

namespace {

class MapLayout : public ::testing::Test {
protected:
    void SetUp() override { RegisterMapTestTypes(); }
};

// Adds the help note and connects every go-to link the way the rebuild draws it.
std::shared_ptr<QBTHelpBubbleNode> addHelpNote(MapTestGraph& map)
{
    auto note = std::make_shared<QBTHelpBubbleNode>("_help");
    map.graph->addNode(note);
    return note;
}

} // namespace

TEST_F(MapLayout, TheHelpNoteSitsBesideTheRootAtAnyScale)
{
    for (const double scale : {1.0, 0.5, 2.0}) {
        SCOPED_TRACE(scale);
        MapTestGraph map;
        auto note = addHelpNote(map);
        map.screen("Start");
        map.setFirstScreen("Start");
        map.graph->setGlobalScaleFactor(scale);
        map.graph->cleanNodePositionsIgnoringClasses({});
        EXPECT_EQ(note->centerPoint(), map.root->centerPoint() + QPointF(-180, 40));
    }
}

TEST_F(MapLayout, IgnoredClassesKeepTheirPointsExactly)
{
    MapTestGraph map;
    auto user = std::make_shared<QBTUserNode>("User");
    map.graph->addNode(user);
    user->setCenterPoint(QPointF(-7, 13));
    auto screen = map.screen("Start");
    screen->setCenterPoint(QPointF(-7, 13));
    map.setFirstScreen("Start");

    map.graph->cleanNodePositionsIgnoringClasses({&QBTUserNode::staticClassInfo(), &QBTProjectNode::staticClassInfo()});
    EXPECT_EQ(user->centerPoint(), QPointF(-7, 13));
    EXPECT_NE(screen->centerPoint(), QPointF(-7, 13)); // a subclass of an ignored class is placed
    EXPECT_TRUE(map.graph->outputBindingKeys().isEmpty()); // what was published for the sort is withdrawn
}

TEST_F(MapLayout, ChainsFormGroupsSideBySide)
{
    // Start → A; a second chain B → C that the first screen does not reach; Lone linked by nothing.
    for (const double s : {1.0, 0.5}) {
        SCOPED_TRACE(s);
        MapTestGraph map;
        for (const char* name : {"Start", "A", "B", "C", "Lone"})
            map.screen(name);
        map.goTo("Start", {"A"});
        map.goTo("B", {"C"});
        map.setFirstScreen("Start");
        map.graph->recreateConnectionsForFragmentLinks();
        map.graph->setGlobalScaleFactor(s);
        map.graph->cleanNodePositionsIgnoringClasses({});

        const double w = 190 * s;
        const double h = 150 * s;
        const QPointF root = map.root->centerPoint();
        // Every row holds one block: the heads stand 100 s right of the first column.
        const double firstColumn = std::round(w) * 0.6 + w * 0.5;
        EXPECT_DOUBLE_EQ(root.x(), firstColumn + 100 * s);
        // B heads a group of its own, to the right of the root's.
        const QPointF head = map["B"]->centerPoint();
        EXPECT_GT(head.x(), root.x());
        EXPECT_DOUBLE_EQ(head.y(), root.y() - 0.8 * h);
        EXPECT_DOUBLE_EQ(map["C"]->centerPoint().y(), head.y() - h);
        // Start is the root's level 1, A level 2; Lone lies one row below the root.
        EXPECT_DOUBLE_EQ(map["Start"]->centerPoint().y(), root.y() - h);
        EXPECT_DOUBLE_EQ(map["A"]->centerPoint().y(), root.y() - 2 * h);
        EXPECT_DOUBLE_EQ(map["Lone"]->centerPoint().y(), root.y() + h);
        // The rows were shifted so that the leftmost row block sits half a column in; heads were not.
        EXPECT_DOUBLE_EQ(map["Start"]->centerPoint().x(), 0.5 * w);
        EXPECT_DOUBLE_EQ(root.x(), firstColumn + 100 * s);
    }
}

TEST_F(MapLayout, RowsKeepTheCurrentLeftToRightOrder)
{
    MapTestGraph map;
    for (const char* name : {"Start", "Right", "Left"})
        map.screen(name);
    map.goTo("Start", {"Right", "Left"});
    map["Right"]->setCenterPoint(QPointF(500, 0));
    map["Left"]->setCenterPoint(QPointF(-500, 0));
    map.setFirstScreen("Start");
    map.graph->recreateConnectionsForFragmentLinks();
    map.graph->cleanNodePositionsIgnoringClasses({});
    EXPECT_DOUBLE_EQ(map["Right"]->centerPoint().x() - map["Left"]->centerPoint().x(), 190);
    EXPECT_DOUBLE_EQ(map["Left"]->centerPoint().y(), map["Right"]->centerPoint().y());
}

TEST_F(MapLayout, AGraphWithoutRowBlocksPlacesOnlyTheRoot)
{
    MapTestGraph map;
    map.graph->cleanNodePositionsIgnoringClasses({});
    EXPECT_TRUE(std::isfinite(map.root->centerPoint().x()));
    EXPECT_DOUBLE_EQ(map.root->centerPoint().x(), std::round(190.0) * 0.6 + 100);
    EXPECT_DOUBLE_EQ(map.root->centerPoint().y(), 150);
}
