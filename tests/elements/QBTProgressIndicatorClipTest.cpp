/*
 * Tests the progress indicator element: its layer structure, how layout turns the two starting
 * discs into twelve squares on a circle, the colours it draws, which setters ask for a layout, and
 * its archive and copy. dotRects reads the content layer's shapes as rectangles and fails the test
 * for any shape that is not a ZWStyledRect, so it only suits an indicator that has been laid out.
 */
#include "ElementStage.h"
#include "PixelTestSupport.h"
#include "PlinthArchiveTestSupport.h"
#include "PlinthTestSupport.h"
#include "QBTProgressIndicatorClip.h"
#include "VivuLayerTransformNode.h"
#include "ZWClassRegistry.h"
#include "VivuPatch.h"
#include "VivuShapeLayer.h"
#include "VivuShapesNode.h"
#include "ZWStyledOval.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Keeps the shapes' order, so index i is the dot at i × 30°.
QList<QRectF> dotRects(const QBTProgressIndicatorClip& indicator)
{
    QList<QRectF> rects;
    for (const ZWStyledShapePtr& shape : indicator.contentLayer()->shapesNode()->shapes()) {
        const auto rect = std::dynamic_pointer_cast<ZWStyledRect>(shape);
        EXPECT_TRUE(rect);
        if (rect)
            rects.append(QRectF(rect->kmRect().x, rect->kmRect().y, rect->kmRect().w, rect->kmRect().h));
    }
    return rects;
}

} // namespace

// A new indicator has the root and content layers and the two starting discs; the first layout replaces
// them with twelve squares on a circle, their side taken from the width alone and capped at 11.
TEST(ProgressIndicatorClip, LayersAndDots)
{
    ElementStage stage(QSizeF(500, 300));
    // Placed with an empty frame; the shape layer comes first and the hidden element root last,
    // and the root is the shape layer's parent.
    auto indicator = stage.place<QBTProgressIndicatorClip>(QStringLiteral("progress"), QRectF());
    const auto layers = indicator->subpatch()->layers();
    ASSERT_EQ(layers.size(), 2);
    EXPECT_EQ(layers[0]->name(), QStringLiteral("shape"));
    EXPECT_EQ(layers[1]->name(), QStringLiteral("_elementroot"));
    EXPECT_EQ(indicator->rootNullLayer(), layers[1]);
    EXPECT_TRUE(layers[1]->isHiddenFromEditing());

    // A second indicator added without a layout still holds its two starting shapes: the first a
    // white oval, the second light grey.
    auto fresh = VivuLayer::create<QBTProgressIndicatorClip>(QStringLiteral("fresh"));
    stage.container->addElement(fresh);
    const auto shapes = fresh->contentLayer()->shapesNode()->shapes();
    ASSERT_EQ(shapes.size(), 2);
    EXPECT_TRUE(std::dynamic_pointer_cast<ZWStyledOval>(shapes[0]));
    EXPECT_EQ(shapes[0]->fillColor(), ZWColor::white());
    EXPECT_EQ(shapes[1]->fillColor(), ZWColor::colorWithWhite(0.8, 1));

    struct Case {
        QSizeF size;
        double radius, side;
    };
    // The radius is 0.4 of the smaller side (17 gives 6.8, 200 gives 80, 40 gives 16); the side is
    // 0.07 of the width, capped at 11 (17 gives 1.19, 40 gives 2.8, 400 would give 28 and is
    // capped).
    for (const Case& c : {Case{QSizeF(17, 17), 6.8, 1.19}, Case{QSizeF(400, 200), 80, 11}, Case{QSizeF(40, 100), 16, 2.8}}) {
        SCOPED_TRACE(c.size.width());
        indicator->applyLayoutFrame(QRectF(QPointF(7, 9), c.size));
        const QList<QRectF> dots = dotRects(*indicator);
        ASSERT_EQ(dots.size(), 12);
        for (int i = 0; i < 12; ++i) {
            // Dot i sits at i × π/6 about the frame's centre in the element's own coordinates, so
            // the frame origin (7, 9) is not added; with y growing downward the angles run
            // clockwise on screen.
            const double angle = i * M_PI / 6;
            EXPECT_NEAR(dots[i].width(), c.side, 1e-9);
            EXPECT_NEAR(dots[i].height(), c.side, 1e-9);
            EXPECT_NEAR(dots[i].center().x(), c.size.width() / 2 + c.radius * std::cos(angle), 1e-9);
            EXPECT_NEAR(dots[i].center().y(), c.size.height() / 2 + c.radius * std::sin(angle), 1e-9);
        }
        EXPECT_EQ(indicator->layoutFrame(), QRectF(QPointF(7, 9), c.size));
        // The shape layer stays under the element root after each layout.
        EXPECT_EQ(layers[0]->parentLayer(), layers[1]);
    }
}

// Drawn on the screen, the first dot (at 0°) shows the role colour at its centre and the ring's centre
// stays empty; the ring is centred in the frame.
TEST(ProgressIndicatorClip, DrawsTheRingInItsFrame)
{
    ElementStage stage(QSizeF(200, 120));
    // With the highlight role set to red, the dots draw as opaque red, 0xffff0000.
    stage.graph->root->colors[QBTClipColorTypeHighlight] = ZWColor::colorWithRGBA(1, 0, 0, 1);
    auto indicator = stage.place<QBTProgressIndicatorClip>(QStringLiteral("progress"), QRectF(100, 50, 40, 40));
    const auto picture = renderRegion(*stage.screen->patch, QRectF(0, 0, 200, 120));
    ASSERT_TRUE(picture);
    // The first dot's centre is (100 + 20 + 16, 50 + 20); its side is 2.8.
    expectPixelSamples(*picture, {{"first dot", QPoint(136, 70), 0xffff0000},
                                  {"dot at 90 degrees", QPoint(120, 86), 0xffff0000},
                                  {"centre of the ring", QPoint(120, 70), 0x00000000},
                                  {"outside the frame", QPoint(60, 70), 0x00000000}});
}

// The colour-role and custom-colour setters ask for a layout only when the value changes.
TEST(ProgressIndicatorClip, ColourSettersAskForLayoutOnChange)
{
    registerClipTestTypes();
    auto indicator = VivuLayer::create<QBTProgressIndicatorClip>(QStringLiteral("progress"));
    // With the flag cleared first, role 1 and custom colour off repeat the current values, so
    // neither call may ask for a layout.
    indicator->setNeedsLayout(false);
    indicator->setClipColorType(1);
    indicator->setUseCustomColor(false);
    EXPECT_FALSE(indicator->needsLayout());
    indicator->setClipColorType(2);
    EXPECT_TRUE(indicator->needsLayout());
    indicator->setNeedsLayout(false);
    indicator->setUseCustomColor(true);
    EXPECT_TRUE(indicator->needsLayout());
    indicator->setNeedsLayout(false);
    // The code expects neither blocking input nor a new custom colour to ask for a layout.
    indicator->setBlocksUserInput(true);
    indicator->setCustomColor(ZWColor::black());
    EXPECT_FALSE(indicator->needsLayout());
}

// All six fields survive the archive and a copy; an archive without the blocking flag and the colour role
// reads NO and the highlight role; the format is pinned.
TEST(ProgressIndicatorClip, ArchiveAndCopy)
{
    registerClipTestTypes();
    // FakeDataSlot is registered so the archived colour-source slot can be decoded.
    auto slot = std::make_shared<FakeDataSlot>();
    ZWClassRegistry::shared().registerClass<FakeDataSlot>();
    auto indicator = VivuLayer::create<QBTProgressIndicatorClip>(QStringLiteral("progress"));
    EXPECT_FALSE(indicator->blocksUserInput());
    EXPECT_EQ(indicator->clipColorType(), 1);
    indicator->setBlocksUserInput(true);
    indicator->setClipColorType(3);
    indicator->setUseCustomColor(true);
    indicator->setCustomColor(ZWColor::colorWithRGBA_sRGB(0.25, 0.5, 1, 1));
    indicator->setUseDataSlotColor(true);
    indicator->setColorSourceDataSlot(slot);

    // A copy keeps the very same slot object, while a decoded indicator gets a new one, so for it
    // only the slot's presence is checked.
    const auto check = [&](const QBTProgressIndicatorClip& other, bool sameSlot) {
        EXPECT_TRUE(other.blocksUserInput());
        EXPECT_EQ(other.clipColorType(), 3);
        EXPECT_TRUE(other.useCustomColor());
        EXPECT_EQ(other.customColor(), indicator->customColor());
        EXPECT_TRUE(other.useDataSlotColor());
        EXPECT_TRUE(other.colorSourceDataSlot());
        if (sameSlot) {
            EXPECT_EQ(other.colorSourceDataSlot(), slot);
        }
    };
    const auto copy = std::dynamic_pointer_cast<QBTProgressIndicatorClip>(indicator->copyObject());
    ASSERT_TRUE(copy);
    check(*copy, true);
    const auto decoded = PlinthRoundTrip<QBTProgressIndicatorClip>(indicator);
    ASSERT_TRUE(decoded);
    check(*decoded, false);

    // An archive holding only the class name reads with blocking off, role 1 and an invalid custom
    // colour.
    auto bare = PlinthReadArchiveWrittenAs<QBTProgressIndicatorClip>(QStringLiteral("QBTProgressIndicatorClip"),
                                                                     [](ZWCoder&) {});
    ASSERT_TRUE(bare);
    EXPECT_FALSE(bare->blocksUserInput());
    EXPECT_EQ(bare->clipColorType(), 1);
    EXPECT_FALSE(bare->customColor().isValid());

    // A separate indicator with only a few values set is the one whose archive format is pinned to
    // the golden file.
    auto pinned = VivuLayer::create<QBTProgressIndicatorClip>(QStringLiteral("progress"));
    pinned->setBlocksUserInput(true);
    pinned->setUseCustomColor(true);
    pinned->setCustomColor(ZWColor::colorWithRGBA_sRGB(1, 0, 0, 1));
    EXPECT_EQ(PlinthCheckArchiveGolden(QStringLiteral("elements/progress-indicator-clip"), pinned), QString());
}
