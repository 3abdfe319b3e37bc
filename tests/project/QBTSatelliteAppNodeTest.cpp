/*
 * Tests the three satellite-app nodes: each reports its display name, and the watch node has one
 * untyped "first launch" input and no outputs. The wearable node's companion flag survives an
 * archive round trip, starting true on a new node but reading back false from an archive that
 * wrote no values.
 */
#include "PlinthArchiveTestSupport.h"
#include "QBTSatelliteAppNode.h"
#include "QBTScreenTypes.h"

#include <gtest/gtest.h>

namespace {

TEST(SatelliteApps, NodesAnswerTheirTitlesAndConnections)
{
    QBTSamsungEdgeSatelliteAppNode edge;
    QBTAppleWatchSatelliteAppNode watch;
    QBTTizenWearableSatelliteAppNode tizen;
    EXPECT_EQ(edge.displayName(), "Samsung Edge");
    EXPECT_EQ(watch.displayName(), "Apple Watch");
    EXPECT_EQ(tizen.displayName(), "Tizen Wearable Satellite App");
    EXPECT_EQ(watch.primeInput()->name(), "first launch");
    EXPECT_TRUE(watch.primeInput()->typeKey().isNull());
    EXPECT_TRUE(watch.outputs().isEmpty());
}

TEST(SatelliteApps, TheWearableIsACompanionWhenNewButNotWhenTheArchiveSaysNothing)
{
    // Registration is done before any archive round trip below.
    QBTScreensRegisterTypes();
    auto tizen = std::make_shared<QBTTizenWearableSatelliteAppNode>("Wear");
    EXPECT_TRUE(tizen->isCompanionApp());
    // Setting false first makes the round trip check a value other than the constructor's default
    // of true.
    tizen->setIsCompanionApp(false);
    EXPECT_FALSE(PlinthRoundTrip<QBTTizenWearableSatelliteAppNode>(tizen)->isCompanionApp());
    tizen->setIsCompanionApp(true);
    EXPECT_TRUE(PlinthRoundTrip<QBTTizenWearableSatelliteAppNode>(tizen)->isCompanionApp());

    // The writer closure writes nothing, so the node is read from an archive holding only its
    // class name, and the flag must come out false rather than the true a new node gets.
    const auto old = PlinthReadArchiveWrittenAs<QBTTizenWearableSatelliteAppNode>(
        "QBTTizenWearableSatelliteAppNode", [](ZWCoder&) {});
    ASSERT_TRUE(old);
    EXPECT_FALSE(old->isCompanionApp());
}

} // namespace
