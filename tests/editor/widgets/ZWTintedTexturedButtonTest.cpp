#include "WidgetKitTestSupport.h"
#include "ZWTintedTexturedButton.h"
#include "ZWWidgetDrawing.h"

#include <cstdlib>
#include <gtest/gtest.h>

using namespace WidgetKitTest;

TEST(ZWTintedTexturedButtonTest, RoundedPlateLiesUnderTheButtonsOwnDrawing)
{
    // A flat button (the style draws no bevel) 80 × 24 over white: the plate is the bounds inset by 1
    // across and 1.5 down, moved 1 up: x 1 … 79, y 0.5 … 21.5, corners of radius 3.
    auto* button = new ZWTintedTexturedButton;
    button->setFlat(true);
    HostWindow host(button, QSize(80, 24), QSize(80, 24), Qt::white);
    const QColor plate = ZWGreyColor(0.43, 0.88);
    expectSamples(grabShown(button), {{"plate", {40, 12}, over({Qt::white, plate})},
                                      {"plate's top row", {40, 1.5}, over({Qt::white, plate})},
                                      {"below the plate", {40, 23}, over({Qt::white})},
                                      {"left of the plate", {0.5, 12}, over({Qt::white})},
                                      {"beyond a rounded corner", {1.5, 21}, over({Qt::white})}});

    // The button's own drawing (its title) goes over the plate.
    button->setText(QStringLiteral("WWWWWW"));
    const double ratio = pixelRatio();
    const QImage inside = grabShown(button).copy(QRect(int(5 * ratio), int(4 * ratio), int(70 * ratio), int(14 * ratio)));
    const int plateRed = qRed(over({Qt::white, plate}));
    EXPECT_FALSE(pixelsWhere(inside, [&](uint32_t argb) { return std::abs(qRed(argb) - plateRed) > 20; }).isEmpty());
}
