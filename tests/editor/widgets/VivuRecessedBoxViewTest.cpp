#include "VivuRecessedBoxView.h"
#include "WidgetKitTestSupport.h"
#include "ZWWidgetDrawing.h"

#include <gtest/gtest.h>

using namespace WidgetKitTest;

TEST(VivuRecessedBoxViewTest, TintedRoundedBoxWithAWhiteEdgeUnderIt)
{
    // A box 100 × 60 over grey 0.5. The rounded rectangle is the bounds inset by 1.5 and moved 1 up:
    // x 1.5 … 98.5, y 0.5 … 57.5. Its fill casts a white shadow 1 point down, so inside it the tint
    // lies over white at the tint's alpha over the grey.
    auto* box = new VivuRecessedBoxView;
    const QColor grey = ZWGreyColor(0.5);
    HostWindow host(box, QSize(100, 60), QSize(100, 60), grey);
    const QColor tint = ZWRGBColor(0, 0.08, 0.18, 0.11);
    const QColor edge = ZWGreyColor(1.0, 0.11);
    const QImage grab = grabShown(box);
    expectSamples(grab, {{"inside", {50, 30}, over({grey, edge, tint})},
                         {"beyond the bottom edge and its shadow", {50, 59.5}, over({grey})},
                         {"beyond a rounded corner", {2, 57}, over({grey})},
                         {"outside, left", {0.5, 30}, over({grey})}});
    // Under the bottom edge, the edge's white shadow shows: lighter than the grey around.
    EXPECT_GT(qRed(pixelAt(grab, {50, 58.2})), qRed(over({grey})) + 4);
}
