/*
 * Checks the pattern and card elements placed on an ElementStage, and pins the archive formats of
 * four element kinds. The pattern tests lay the element out in a frame and then read the last
 * styled rectangle of its shape layer through patternRect. They compare that rectangle's frame,
 * fill style and gradient points with the frame, and sample the rendered screen patch to see the
 * gradient's colours. The card tests read archives written by hand-made lambdas, or set theme
 * colours on the stage's graph root, and then inspect the background shape filter node after a
 * layout. Tests that need a stage build their own, so no stage is shared between them.
 */
#include "ElementStage.h"
#include "PixelTestSupport.h"
#include "PlinthArchiveTestSupport.h"
#include "PlinthTestSupport.h"
#include "QBTBackgroundShapeFilterNode.h"
#include "QBTCardClip.h"
#include "QBTMapViewClip.h"
#include "QBTPatternClip.h"
#include "QBTShadowFilterNode.h"
#include "QBTVideoClip.h"
#include "VivuShapeLayer.h"
#include "VivuShapesNode.h"
#include "ZWGradientStyle.h"
#include "ZWLog.h"
#include "ZWStyledRect.h"

#include <gtest/gtest.h>

namespace {

// Returns the last shape of the pattern's shape layer as a styled rectangle, or null when there is
// no shape layer, the layer has no shapes, or the last shape is not a ZWStyledRect.
std::shared_ptr<ZWStyledRect> patternRect(const QBTPatternClip& pattern)
{
    const auto layer = pattern.shapeLayer();
    return layer && !layer->shapesNode()->shapes().isEmpty()
               ? std::dynamic_pointer_cast<ZWStyledRect>(layer->shapesNode()->shapes().last())
               : nullptr;
}

// Turns the rectangle's KMRect fields (x, y, w, h) into a QRectF so it compares directly with the
// frames the tests pass in.
QRectF rectOf(const ZWStyledRect& rect)
{
    const KMRect r = rect.kmRect();
    return QRectF(r.x, r.y, r.w, r.h);
}

} // namespace

// The gradient runs from the frame's top edge to its bottom edge whatever the frame; the picture shows
// it from light grey at the top to darker grey at the bottom.
TEST(PatternClip, GradientFollowsTheFrameFromTopToBottom)
{
    ElementStage stage(QSizeF(400, 300));
    auto pattern = stage.place<QBTPatternClip>(QStringLiteral("pattern"), QRectF(10, 20, 100, 50));
    // Two frames in turn on the same element: the first equals the placed frame, the second moves
    // and resizes it, so the rectangle and gradient must follow the new frame.
    for (const QRectF& frame : {QRectF(10, 20, 100, 50), QRectF(40, 100, 200, 180)}) {
        // Failures are tagged with the frame's y (20 or 100) to tell the two passes apart.
        SCOPED_TRACE(frame.y());
        pattern->applyLayoutFrame(frame);
        const auto rect = patternRect(*pattern);
        ASSERT_TRUE(rect);
        EXPECT_EQ(rectOf(*rect), frame);
        // Fill style 2 is the style the layout leaves on the rectangle here;
        // AnotherFillStyleKeepsItsStyle shows a style set by hand survives layout.
        EXPECT_EQ(rect->fillStyle(), 2u);
        // The gradient is vertical, from top-left to bottom-left, e.g. (40,100) to (40,280) for
        // the second frame.
        EXPECT_EQ(rect->fillGradientStyle()->originPoint(), frame.topLeft());
        EXPECT_EQ(rect->fillGradientStyle()->endPoint(), frame.bottomLeft());
        EXPECT_EQ(pattern->layoutFrame(), frame);

        const auto picture = renderRegion(*stage.screen->patch, QRectF(0, 0, 400, 300));
        ASSERT_TRUE(picture);
        // Sampled in the frame's horizontal centre, on its first and last rows; QRectF::bottom()
        // is y + height, so one is taken off to stay inside, e.g. 20 + 50 - 1 = 69 for the first
        // frame.
        const int x = int(frame.center().x());
        const int top = int(frame.top());
        const int bottom = int(frame.bottom()) - 1;
        const uint32_t topPixel = pixelAt(*picture, x, top);
        const uint32_t bottomPixel = pixelAt(*picture, x, bottom);
        // A tolerance of 6 per channel is allowed around the two expected greys at the sampled
        // rows.
        EXPECT_TRUE(nearARGB(topPixel, opaqueGrey(0.95), 6)) << describeARGB(topPixel).toStdString();
        EXPECT_TRUE(nearARGB(bottomPixel, opaqueGrey(0.6), 6)) << describeARGB(bottomPixel).toStdString();
        // Three rows below the last frame row (e.g. y = 72) the pixel must be exactly zero, fully
        // transparent.
        EXPECT_EQ(pixelAt(*picture, x, bottom + 3), 0u) << "nothing below the frame";
    }
}

// A rectangle given another fill keeps it; only its rectangle follows the frame.
TEST(PatternClip, AnotherFillStyleKeepsItsStyle)
{
    ElementStage stage(QSizeF(400, 300));
    auto pattern = stage.place<QBTPatternClip>(QStringLiteral("pattern"), QRectF(0, 0, 50, 50));
    auto rect = patternRect(*pattern);
    ASSERT_TRUE(rect);
    // Fill style 1 is set directly on the rectangle, and the end point is saved so the test can
    // show that the layout leaves the gradient untouched for this style.
    rect->setFillStyle(1);
    const QPointF end = rect->fillGradientStyle()->endPoint();
    pattern->applyLayoutFrame(QRectF(5, 6, 70, 80));
    rect = patternRect(*pattern);
    EXPECT_EQ(rect->fillStyle(), 1u);
    EXPECT_EQ(rectOf(*rect), QRectF(5, 6, 70, 80));
    EXPECT_EQ(rect->fillGradientStyle()->endPoint(), end);
}

// Without a shape layer the layout stores nothing; a sub-patch whose bottom layer is no shape layer is
// logged and leaves the element without one.
TEST(PatternClip, WithoutItsShapeLayerTheLayoutStoresNothing)
{
    ElementStage stage(QSizeF(400, 300));
    auto pattern = stage.place<QBTPatternClip>(QStringLiteral("pattern"), QRectF(0, 0, 50, 50));
    // Clearing the owned layers and dropping the sub-patch's last layer makes the next setup look
    // for the shape layer and find none; the log capture is created before setup so it catches the
    // message.
    pattern->setOwnedLayers({});
    pattern->subpatch()->removeLayer(pattern->subpatch()->layers().last());
    ZWLogCapture log;
    pattern->setupOwnedLayersIfNeeded();
    EXPECT_TRUE(log.contains(QStringLiteral("invalid layer for baseShape")));
    pattern->applyLayoutFrame(QRectF(1, 2, 3, 4));
    // The stored frame stays at the placed (0, 0, 50, 50), not the (1, 2, 3, 4) asked for.
    EXPECT_EQ(pattern->layoutFrame(), QRectF(0, 0, 50, 50));
}

// The shadow filter follows the shadow type, also when the type is read from an archive; the layout hands
// the filter the preset's shadow.
TEST(PatternClip, ShadowFilterFollowsTheType)
{
    ElementStage stage(QSizeF(400, 300));
    auto pattern = stage.place<QBTPatternClip>(QStringLiteral("pattern"), QRectF(0, 0, 50, 50));
    // The filter is off before any shadow type is set; type 2 turns it on.
    EXPECT_FALSE(pattern->shadowFilterEnabled());
    pattern->setElementShadowType(2);
    EXPECT_TRUE(pattern->shadowFilterEnabled());
    // The filter's shadow is only checked after a suggested-size layout, the step at which the
    // preset's shadow is handed over.
    pattern->applySuggestedLayoutSize(QSizeF(50, 50), QBTMobileScreenFormat(5));
    auto filter = std::dynamic_pointer_cast<QBTShadowFilterNode>(pattern->shadowFilterNode());
    ASSERT_TRUE(filter);
    EXPECT_TRUE(filter->shadow());

    // The archive round trip must carry type 2, and the decoded element turns its own filter on
    // from it; setting type 0 on the original afterwards shows the switch also goes off.
    auto decoded = PlinthRoundTrip<QBTPatternClip>(pattern);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->elementShadowType(), 2u);
    EXPECT_TRUE(decoded->shadowFilterEnabled());
    pattern->setElementShadowType(0);
    EXPECT_FALSE(pattern->shadowFilterEnabled());

    // An archive holding only the class name, written by an empty lambda, so every key is missing.
    auto bare = PlinthReadArchiveWrittenAs<QBTPatternClip>(QStringLiteral("QBTPatternClip"), [](ZWCoder&) {});
    ASSERT_TRUE(bare);
    EXPECT_TRUE(bare->elementShadow()) << "an archive without a shadow gives a default one";
    EXPECT_FALSE(bare->shadowFilterEnabled());
}

// --- card

// The mode comes from its key, else from the older flag; reading it leaves the background shape as
// archived.
TEST(CardClip, ReadsItsModeFromTheLegacyFlag)
{
    // Registers the element classes so the hand-written archives can be read back.
    registerClipTestTypes();
    struct Case {
        const char* what;
        std::function<void(ZWCoder&)> writer;
        qint32 mode;
    };
    // Key priority: the mode key wins; without it the legacy bool maps true to mode 1 and false to
    // 0; with neither key the mode is 0. In every case the background shape stays off.
    const QList<Case> cases = {
        {"mode key", [](ZWCoder& c) { c.encodeInt32(2, QStringLiteral("QBT::cardClipMode")); }, 2},
        {"legacy flag set", [](ZWCoder& c) { c.encodeBool(true, QStringLiteral("QBT::usesAppWideCardColor")); }, 1},
        {"legacy flag clear", [](ZWCoder& c) { c.encodeBool(false, QStringLiteral("QBT::usesAppWideCardColor")); }, 0},
        {"neither", [](ZWCoder&) {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto card = PlinthReadArchiveWrittenAs<QBTCardClip>(QStringLiteral("QBTCardClip"), c.writer);
        ASSERT_TRUE(card);
        EXPECT_EQ(card->cardClipMode(), c.mode);
        EXPECT_FALSE(card->backgroundShapeEnabled());
    }
    // A card created fresh rather than read from an archive starts in mode 1 with the background
    // shape on, and copyObject keeps the mode.
    auto card = VivuLayer::create<QBTCardClip>(QStringLiteral("card"));
    EXPECT_EQ(card->cardClipMode(), 1);
    EXPECT_TRUE(card->backgroundShapeEnabled());
    auto copy = std::dynamic_pointer_cast<QBTCardClip>(card->copyObject());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->cardClipMode(), 1);
}

// The background shape takes the theme's colour of the mode, white where the theme has none, and
// nothing for other modes; a card whose rectangle is gone still colours it.
TEST(CardClip, ColoursItsBackgroundFromTheTheme)
{
    const ZWColor red = ZWColor::colorWithRGBA(1, 0, 0, 1);
    const ZWColor blue = ZWColor::colorWithRGBA(0, 0, 1, 1);
    struct Case {
        const char* what;
        qint32 mode;
        ZWColor card, background;
        ZWColor expected; // none: left alone
    };
    // Mode 1 takes the theme's card colour and mode 2 its background colour; an invalid theme
    // colour gives white; mode 0 leaves the node's colour as it was before layout.
    const QList<Case> cases = {
        {"card colour", 1, red, blue, red},
        {"app background", 2, red, blue, blue},
        {"no card colour", 1, ZWColor(), blue, ZWColor::white()},
        {"no background colour", 2, red, ZWColor(), ZWColor::white()},
        {"other mode", 0, red, blue, ZWColor()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ElementStage stage(QSizeF(200, 200));
        stage.graph->root->card = c.card;
        stage.graph->root->background = c.background;
        auto card = stage.place<QBTCardClip>(QStringLiteral("card"), QRectF(0, 0, 10, 10));
        card->setCardClipMode(c.mode);
        auto node = std::dynamic_pointer_cast<QBTBackgroundShapeFilterNode>(card->backgroundShapeNode());
        ASSERT_TRUE(node);
        // Captured before layout so mode 0 can be checked as unchanged.
        const ZWColor before = node->backgroundColor();
        card->applyLayoutFrame(QRectF(20, 30, 100, 60));
        EXPECT_EQ(node->contentFrame(), QRectF(20, 30, 100, 60));
        EXPECT_TRUE(node->contentIsTransparent());
        // An invalid expected colour means the case expects the earlier colour.
        EXPECT_EQ(node->backgroundColor(), c.expected.isValid() ? c.expected : before);
    }

    ElementStage stage(QSizeF(200, 200));
    stage.graph->root->card = red;
    auto card = stage.place<QBTCardClip>(QStringLiteral("card"), QRectF(0, 0, 10, 10));
    ASSERT_TRUE(card->backgroundShapeNode()) << "a new card has its background shape from the start";
    // With the rectangles emptied, layout must not add one back, yet the background node still
    // takes red, the card colour of a new card's mode 1.
    card->shapeLayer()->shapesNode()->setShapes({});
    card->applyLayoutFrame(QRectF(20, 30, 100, 60));
    EXPECT_TRUE(card->shapeLayer()->shapesNode()->shapes().isEmpty());
    EXPECT_EQ(std::dynamic_pointer_cast<QBTBackgroundShapeFilterNode>(card->backgroundShapeNode())->backgroundColor(), red);
}

// On the canvas the card shows its colour over its frame and nothing outside.
TEST(CardClip, ShowsTheThemeColourInItsFrame)
{
    ElementStage stage(QSizeF(200, 160));
    stage.graph->root->card = ZWColor::colorWithRGBA(0, 0, 1, 1);
    auto card = stage.place<QBTCardClip>(QStringLiteral("card"), QRectF(20, 30, 100, 60));
    const auto picture = renderRegion(*stage.screen->patch, QRectF(0, 0, 200, 160));
    ASSERT_TRUE(picture);
    // 0xff0000ff is opaque blue in ARGB, the theme's card colour; (22, 32) is two pixels in from
    // the frame's corner (20, 30).
    expectPixelSamples(*picture, {{"inside", QPoint(70, 60), 0xff0000ff},
                                  {"near the corner", QPoint(22, 32), 0xff0000ff},
                                  {"outside", QPoint(150, 130), 0x00000000}});
}

// The archive formats of the pattern, card, video and map elements are pinned (they also seed the
// element-archive fuzz target).
TEST(ElementArchives, PatternCardVideoAndMapFormats)
{
    // The elements get values off their defaults so the golden archives pin those keys too.
    registerClipTestTypes();
    auto pattern = VivuLayer::create<QBTPatternClip>(QStringLiteral("pattern"));
    pattern->setElementShadowType(3);
    auto card = VivuLayer::create<QBTCardClip>(QStringLiteral("card"));
    card->setCardClipMode(2);
    auto video = VivuLayer::create<QBTVideoClip>(QStringLiteral("video"));
    video->setOriginalPath(QStringLiteral("/movies/intro.avi"));
    video->setLoopVideo(true);
    auto map = VivuLayer::create<QBTMapViewClip>(QStringLiteral("map"));
    map->setDefaultMapPositionAddress(QStringLiteral("Markt 1, Leipzig"));
    map->setGoogleMapsApiKey(QStringLiteral("key"));
    for (const auto& [name, root] : {std::pair{"pattern", ZWObjectPtr(pattern)}, std::pair{"card", ZWObjectPtr(card)},
                                     std::pair{"video", ZWObjectPtr(video)}, std::pair{"map", ZWObjectPtr(map)}}) {
        SCOPED_TRACE(name);
        // An empty string means the archive matched the golden file "elements/<name>-clip"; any
        // other string is the reported difference.
        EXPECT_EQ(PlinthCheckArchiveGolden(QStringLiteral("elements/%1-clip").arg(QLatin1String(name)), root), QString());
    }
}
