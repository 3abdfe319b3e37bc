/*
 * Checks that the wearable widget screen kind, once its default tracks are built, holds a
 * round-screen navigation clip as its page markers, pinned by top and left rules and not by the
 * bottom. Its top rule keeps the defaults of a fresh rule for that edge. The fixture registers
 * screen and layout test types before each test, so that elements can be created by class.
 */
#include "LayoutTestDoubles.h"
#include "QBTLayoutRule.h"
#include "QBTScreenElements.h"
#include "QBTScreenTypes.h"
#include "QBTSequenceNavClip.h"
#include "QBTTizenWearableWidgetFragment.h"

#include <gtest/gtest.h>

namespace {

class TizenWearableWidgetFragment : public ::testing::Test {
protected:
    void SetUp() override
    {
        QBTScreensRegisterTypes();
        RegisterLayoutTestTypes();
    }
};

TEST_F(TizenWearableWidgetFragment, PageMarkersHangFromTheTop)
{
    auto screen = std::make_shared<QBTTizenWearableWidgetFragment>(QStringLiteral("home"));
    screen->makeDefaultClipContainers();
    const QBTClipBaseElementPtr markers = QBTElementOfClipContainer(screen->pageMarkersTrack());
    ASSERT_TRUE(markers);
    EXPECT_TRUE(markers->isKindOf<QBTRoundScreenSequenceNavClip>());
    // Having no bottom rule lets the markers keep their own height and hang from the top edge
    // instead of stretching to the bottom.
    EXPECT_FALSE(markers->priorityRuleForEdge(QBTLayoutEdgeBottom));
    const QBTLayoutRulePtr top = markers->priorityRuleForEdge(QBTLayoutEdgeTop);
    ASSERT_TRUE(top);
    // A rule with the defaults but for its edge.
    const QBTLayoutRulePtr fresh = QBTLayoutRule::layoutRuleForEdge(QBTLayoutEdgeTop);
    EXPECT_EQ(top->constrainingEdge(), fresh->constrainingEdge());
    EXPECT_EQ(top->constrainer(), fresh->constrainer());
    EXPECT_EQ(top->pointOffsetFromConstrainer(), fresh->pointOffsetFromConstrainer());
    EXPECT_TRUE(markers->priorityRuleForEdge(QBTLayoutEdgeLeft));
    EXPECT_TRUE(screen->canAttachTapActionsToAnyElement());
    EXPECT_EQ(QBTTizenWearableWidgetFragment::shortDisplayNameOfKind(), QStringLiteral("Wearable"));
}

} // namespace
