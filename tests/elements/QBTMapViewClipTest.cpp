#include "ElementStage.h"
#include "PixelTestSupport.h"
#include "PlinthArchiveTestSupport.h"
#include "PlinthTestSupport.h"
#include "QBTCustomInteractEventAction.h"
#include "QBTDataSlotNode.h"
#include "QBTMapViewClip.h"
#include "QBTProjectTypes.h"
#include "VivuBitmapLayer.h"
#include "VivuImageSourceNode.h"
#include "VivuLayerTransformNode.h"
#include "ZWLog.h"

#include <gtest/gtest.h>

namespace {

std::shared_ptr<QBTCustomInteractEventAction> pinAction(const QBTMapViewClip& map)
{
    for (const auto& action : map.publishedCustomInteractEventActions()) {
        if (action->identifier() == QBTMapViewClip::kSetPinAddressActionId)
            return action;
    }
    return nullptr;
}

} // namespace

// A new map starts in Leipzig; an archive without the position reads 0, 0, a damaged one keeps a new
// map's; values survive the archive.
TEST(MapViewClip, PositionDefaultsAndArchive)
{
    registerClipTestTypes();
    QBTProjectRegisterTypes();
    auto map = VivuLayer::create<QBTMapViewClip>(QStringLiteral("map"));
    EXPECT_DOUBLE_EQ(map->defaultMapPositionLat(), 51.341676);
    EXPECT_DOUBLE_EQ(map->defaultMapPositionLon(), 12.374204);
    auto bare = PlinthReadArchiveWrittenAs<QBTMapViewClip>(QStringLiteral("QBTMapViewClip"), [](ZWCoder&) {});
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->defaultMapPositionLat(), 0.0);
    EXPECT_EQ(bare->defaultMapPositionLon(), 0.0);
    EXPECT_TRUE(bare->googleMapsApiKey().isEmpty());
    // A damaged position keeps a new map's, with a log line each, so the generated code never holds "nan"
    // or "inf".
    ZWLogCapture log;
    auto damaged = PlinthReadArchiveWrittenAs<QBTMapViewClip>(QStringLiteral("QBTMapViewClip"), [](ZWCoder& coder) {
        coder.encodeDouble(std::nan(""), QStringLiteral("QBT::defaultMapPosition::lat"));
        coder.encodeDouble(-INFINITY, QStringLiteral("QBT::defaultMapPosition::lon"));
    });
    ASSERT_TRUE(damaged);
    EXPECT_DOUBLE_EQ(damaged->defaultMapPositionLat(), 51.341676);
    EXPECT_DOUBLE_EQ(damaged->defaultMapPositionLon(), 12.374204);
    EXPECT_EQ(log.count(QStringLiteral("is not a finite number")), 2);

    auto slot = std::make_shared<QBTDataSlotNode>(QStringLiteral("address"));
    map->setDefaultMapPositionAddress(QStringLiteral("Markt 1"));
    map->setGoogleMapsApiKey(QStringLiteral("key"));
    map->setUpdatesContentFromDataSlot(true);
    map->setContentUpdateSourceDataSlot(slot);
    auto holder = PlinthRoundTripAll({map, slot});
    ASSERT_TRUE(holder);
    auto decoded = holder->at<QBTMapViewClip>(0);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->defaultMapPositionAddress(), QStringLiteral("Markt 1"));
    EXPECT_EQ(decoded->googleMapsApiKey(), QStringLiteral("key"));
    EXPECT_TRUE(decoded->updatesContentFromDataSlot());
    EXPECT_EQ(decoded->contentUpdateSourceDataSlotName(), QStringLiteral("address"));
    EXPECT_TRUE(decoded->isContentUpdateSourceDataSlotEqualTo(holder->at<ZWObject>(1).get()));
}

// The map publishes "setPinAddress" with its name, description and a text argument.
TEST(MapViewClip, PublishesThePinAction)
{
    registerClipTestTypes();
    auto map = VivuLayer::create<QBTMapViewClip>(QStringLiteral("map"));
    const auto action = pinAction(*map);
    ASSERT_TRUE(action);
    EXPECT_EQ(action->owner(), map);
    EXPECT_EQ(action->name(), QStringLiteral("Set pinned address"));
    EXPECT_EQ(action->displayDescription(), QStringLiteral("Places a pin at the given street address."));
    EXPECT_TRUE(action->takesArgument());
    EXPECT_EQ(action->argumentDataType(), 0u);
}

// On the canvas the placeholder fills the frame: a 4 × 3 picture in a square frame is scaled by the
// height and cut at the left and right by the mask.
TEST(MapViewClip, PlaceholderFillsTheFrame)
{
    ElementStage stage(QSizeF(400, 300));
    auto map = stage.place<QBTMapViewClip>(QStringLiteral("map"), QRectF(100, 50, 180, 180));
    ASSERT_TRUE(map->baseBitmapLayer());
    const QRectF picture = map->baseBitmapLayer()->imageSourceNode()->contentBounds().value_or(QRectF());
    ASSERT_EQ(picture.width() * 3, picture.height() * 4);
    auto* null = dynamic_cast<VivuLayerTransformNode*>(map->rootNullLayer()->transformNode().get());
    ASSERT_TRUE(null);
    EXPECT_DOUBLE_EQ(null->scaleX(), 180 / picture.height());
    EXPECT_EQ(null->centerPoint(), QPointF(190, 140));
    EXPECT_EQ(map->layoutFrame(), QRectF(100, 50, 180, 180));

    const auto rendered = renderRegion(*stage.screen->patch, QRectF(0, 0, 400, 300));
    ASSERT_TRUE(rendered);
    for (const QPoint& inside : {QPoint(101, 51), QPoint(190, 140), QPoint(278, 228)})
        EXPECT_EQ(pixelAt(*rendered, inside.x(), inside.y()) >> 24, 0xffu) << inside.x() << "," << inside.y();
    for (const QPoint& outside : {QPoint(95, 140), QPoint(285, 140), QPoint(190, 45), QPoint(190, 235)})
        EXPECT_EQ(pixelAt(*rendered, outside.x(), outside.y()), 0u) << outside.x() << "," << outside.y();
}

// A placeholder without an area leaves the null layer at scale 1.
TEST(MapViewClip, EmptyPlaceholderKeepsScaleOne)
{
    ElementStage stage(QSizeF(400, 300));
    auto map = stage.place<QBTMapViewClip>(QStringLiteral("map"), QRectF(0, 0, 100, 100));
    map->subpatch()->removeLayer(map->baseBitmapLayer());
    map->applyLayoutFrame(QRectF(10, 10, 50, 50));
    auto* null = dynamic_cast<VivuLayerTransformNode*>(map->rootNullLayer()->transformNode().get());
    EXPECT_DOUBLE_EQ(null->scaleX(), 1.0);
    EXPECT_TRUE(std::isfinite(null->anchorX()));
}
