#include "ElementStage.h"
#include "PixelTestSupport.h"
#include "PlinthArchiveTestSupport.h"
#include "PlinthTestSupport.h"
#include "QBTSliderClip.h"
#include "VivuPatch.h"

#include <gtest/gtest.h>

namespace {

constexpr uint32_t kGrey = 0xff808080;

} // namespace

// The slider shows a grey block of its laid-out size centred in its frame: exactly over a frame of that
// size, and at that size in the middle of a larger frame.
TEST(SliderClip, DrawsAGreyBlockOfItsLaidOutSize)
{
    ElementStage stage(QSizeF(200, 100));
    auto slider = stage.place<QBTSliderClip>(QStringLiteral("slider"), QRectF());
    const auto layers = slider->subpatch()->layers();
    ASSERT_EQ(layers.size(), 2);
    EXPECT_EQ(layers[0]->name(), QStringLiteral("shape"));
    EXPECT_EQ(layers[1]->name(), QStringLiteral("_elementroot"));
    EXPECT_EQ(slider->displayableTypeString(), QStringLiteral("Slider"));

    slider->applySuggestedLayoutSize(QSizeF(100, 20), 18);
    slider->applyLayoutFrame(QRectF(10, 10, 100, 20));
    auto picture = renderRegion(*stage.screen->patch, QRectF(0, 0, 200, 100));
    ASSERT_TRUE(picture);
    expectPixelSamples(*picture, {{"top left", QPoint(10, 10), kGrey},
                                  {"bottom right", QPoint(109, 29), kGrey},
                                  {"left of the frame", QPoint(9, 20), 0},
                                  {"below the frame", QPoint(60, 30), 0}});

    // The frame grows without a new size: the block keeps 100 × 20 in the frame's middle (60 … 160, 40 … 60).
    slider->applyLayoutFrame(QRectF(10, 10, 200, 80));
    picture = renderRegion(*stage.screen->patch, QRectF(0, 0, 200, 100));
    ASSERT_TRUE(picture);
    expectPixelSamples(*picture, {{"centre", QPoint(110, 50), kGrey},
                                  {"block's left edge", QPoint(60, 50), kGrey},
                                  {"frame's left part", QPoint(40, 50), 0},
                                  {"frame's top part", QPoint(110, 30), 0}});
}

// A copy builds its own layers (none are copied) and shows the same block after its next layout; the
// slider's archive is the element base's.
TEST(SliderClip, CopyAndArchive)
{
    ElementStage stage(QSizeF(200, 100));
    auto slider = stage.place<QBTSliderClip>(QStringLiteral("slider"), QRectF());
    slider->applySuggestedLayoutSize(QSizeF(60, 10), 18);
    slider->applyLayoutFrame(QRectF(0, 0, 60, 10));
    auto copy = std::dynamic_pointer_cast<QBTSliderClip>(slider->copyObject());
    ASSERT_TRUE(copy);
    stage.container->addElement(copy);
    ASSERT_TRUE(copy->contentLayer());
    EXPECT_NE(copy->contentLayer(), slider->contentLayer());
    copy->applySuggestedLayoutSize(QSizeF(60, 10), 18);
    copy->applyLayoutFrame(QRectF(100, 50, 60, 10));
    const auto picture = renderRegion(*stage.screen->patch, QRectF(0, 0, 200, 100));
    ASSERT_TRUE(picture);
    expectPixelSamples(*picture, {{"copy", QPoint(130, 55), kGrey}, {"original", QPoint(30, 5), kGrey},
                                  {"between", QPoint(80, 30), 0}});

    const auto decoded = PlinthRoundTrip<QBTSliderClip>(slider);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->name(), QStringLiteral("slider"));
    EXPECT_EQ(PlinthCheckArchiveGolden(QStringLiteral("elements/slider-clip"),
                                       VivuLayer::create<QBTSliderClip>(QStringLiteral("slider"))),
              QString());
}
