#include "ElementStage.h"
#include "PixelTestSupport.h"
#include "PlinthArchiveTestSupport.h"
#include "PlinthTestSupport.h"
#include "QBTDataSlotNode.h"
#include "QBTElementTypes.h"
#include "ZWClassRegistry.h"
#include "QBTSwitchClip.h"
#include "VivuPatch.h"

#include <gtest/gtest.h>

namespace {

constexpr uint32_t kOn = 0xff4bd863;
constexpr uint32_t kWhite = 0xffffffff;

} // namespace

// Whatever size the layout suggests, the switch takes 102 × 62 pixels of the 4-inch landscape iPhone,
// carried over to other formats by physical size and rounded up.
TEST(SwitchClip, FixedSizePerScreenFormat)
{
    ElementStage stage(QSizeF(300, 200));
    auto toggle = stage.place<QBTSwitchClip>(QStringLiteral("switch"), QRectF());
    struct Case {
        QBTMobileScreenFormat format;
        QSizeF suggested, expected;
    };
    for (const Case& c : {Case{5, QSizeF(10, 10), QSizeF(102, 62)}, Case{5, QSizeF(500, 400), QSizeF(102, 62)},
                          Case{6, QSizeF(1, 1), QSizeF(103, 63)}, Case{6, QSizeF(300, 20), QSizeF(103, 63)}}) {
        SCOPED_TRACE(c.format);
        toggle->applySuggestedLayoutSize(c.suggested, c.format);
        EXPECT_EQ(toggle->sizeAfterLayout(), c.expected);
    }
}

// A 102 × 62 switch shows, always on: caps of diameter 62 at x 0 and 40, a bar from 31 to 71 between
// them and a white knob of diameter 56 at (43, 3); its corners stay empty. Placed in a larger frame, it
// keeps its size in the frame's middle.
TEST(SwitchClip, DrawsTheSwitchOn)
{
    ElementStage stage(QSizeF(200, 100));
    auto toggle = stage.place<QBTSwitchClip>(QStringLiteral("switch"), QRectF());
    const auto layers = toggle->subpatch()->layers();
    ASSERT_EQ(layers.size(), 2);
    EXPECT_EQ(layers[0]->name(), QStringLiteral("shape"));
    EXPECT_EQ(layers[1]->name(), QStringLiteral("_elementroot"));
    EXPECT_EQ(toggle->displayableTypeString(), QStringLiteral("Switch"));

    toggle->applySuggestedLayoutSize(QSizeF(20, 20), 5);
    toggle->applyLayoutFrame(QRectF(10, 20, 102, 62));
    auto picture = renderRegion(*stage.screen->patch, QRectF(0, 0, 200, 100));
    ASSERT_TRUE(picture);
    const QPoint o(10, 20);
    expectPixelSamples(*picture, {{"left cap", o + QPoint(5, 31), kOn},
                                  {"left cap's top left corner is round", o + QPoint(3, 3), 0},
                                  {"bar above the knob", o + QPoint(51, 1), kOn},
                                  {"right cap left of the knob", o + QPoint(41, 31), kOn},
                                  {"right cap's top right corner is round", o + QPoint(99, 3), 0},
                                  {"knob's centre", o + QPoint(71, 31), kWhite},
                                  {"knob near its left edge", o + QPoint(45, 31), kWhite},
                                  {"knob near its bottom", o + QPoint(71, 57), kWhite},
                                  {"right of the frame", o + QPoint(103, 31), 0}});

    toggle->applyLayoutFrame(QRectF(0, 0, 200, 100));
    picture = renderRegion(*stage.screen->patch, QRectF(0, 0, 200, 100));
    ASSERT_TRUE(picture);
    // The switch now spans 49 … 151 and 19 … 81.
    expectPixelSamples(*picture, {{"left cap", QPoint(54, 50), kOn}, {"knob", QPoint(120, 50), kWhite},
                                  {"left of it", QPoint(45, 50), 0}});
}

// Copies and archives carry the three fields; the slot is a conditional reference: it survives when the
// slot is archived with the switch and is dropped otherwise.
TEST(SwitchClip, CopyAndArchive)
{
    QBTElementsRegisterTypes();
    ZWClassRegistry::shared().registerClass<QBTDataSlotNode>();
    auto slot = std::make_shared<QBTDataSlotNode>(QStringLiteral("accepted"));
    auto toggle = VivuLayer::create<QBTSwitchClip>(QStringLiteral("switch"));
    toggle->setUpdatesContentFromDataSlot(true);
    toggle->setSavesContentToDataSlot(true);
    toggle->setContentUpdateSourceDataSlot(slot);
    EXPECT_EQ(toggle->contentUpdateSourceDataSlotName(), QStringLiteral("accepted"));
    EXPECT_TRUE(toggle->isContentUpdateSourceDataSlotEqualTo(slot));
    EXPECT_FALSE(toggle->isContentUpdateSourceDataSlotEqualTo(std::make_shared<QBTDataSlotNode>(QStringLiteral("accepted"))));

    const auto copy = std::dynamic_pointer_cast<QBTSwitchClip>(toggle->copyObject());
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->updatesContentFromDataSlot());
    EXPECT_TRUE(copy->savesContentToDataSlot());
    EXPECT_EQ(copy->contentUpdateSourceDataSlot(), slot);

    const auto both = PlinthRoundTripAll({toggle, slot});
    ASSERT_TRUE(both);
    const auto decoded = both->at<QBTSwitchClip>(0);
    ASSERT_TRUE(decoded);
    EXPECT_TRUE(decoded->updatesContentFromDataSlot());
    EXPECT_TRUE(decoded->savesContentToDataSlot());
    ASSERT_TRUE(decoded->contentUpdateSourceDataSlot());
    EXPECT_EQ(decoded->contentUpdateSourceDataSlot(), both->at<QBTDataSlotNode>(1));
    EXPECT_EQ(decoded->contentUpdateSourceDataSlotName(), QStringLiteral("accepted"));

    const auto alone = PlinthRoundTrip<QBTSwitchClip>(toggle);
    ASSERT_TRUE(alone);
    EXPECT_FALSE(alone->contentUpdateSourceDataSlot());
    EXPECT_TRUE(alone->savesContentToDataSlot());
    EXPECT_EQ(PlinthCheckArchiveGolden(QStringLiteral("elements/switch-clip"),
                                       VivuLayer::create<QBTSwitchClip>(QStringLiteral("switch"))),
              QString());
}
