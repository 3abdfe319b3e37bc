/*
 * Checks how ZWColor reads and writes HTML colour strings in sRGB, and its default and grey
 * colours, by comparing the four sRGB components of each result.
 */
#include "ZWColor.h"

#include <gtest/gtest.h>

TEST(ZWColor, HtmlStringsBothWays)
{
    // Accepted forms are #rrggbb in either case, #rrggbbaa, three-digit #rgb, rgb() and rgba().
    // Five hex digits, rgba with two values, colour names and empty text give an invalid colour.
    const struct {
        const char* text;
        bool valid;
        std::array<double, 4> rgba;
    } rows[] = {
        {"#85367d", true, {0x85 / 255.0, 0x36 / 255.0, 0x7d / 255.0, 1}},
        {"#4BD863", true, {0x4b / 255.0, 0xd8 / 255.0, 0x63 / 255.0, 1}},
        {"#ff000080", true, {1, 0, 0, 0x80 / 255.0}},
        {"#fff", true, {1, 1, 1, 1}},
        {"rgba(30, 80, 130, 0.8)", true, {30 / 255.0, 80 / 255.0, 130 / 255.0, 0.8}},
        {"rgb(255,0,0)", true, {1, 0, 0, 1}},
        {"#12345", false, {}},
        {"rgba(1, 2)", false, {}},
        {"blue", false, {}},
        {"", false, {}},
    };
    for (const auto& row : rows) {
        const ZWColor c = ZWColor::colorWithHTMLFormattedSRGBString(QString::fromUtf8(row.text));
        ASSERT_EQ(c.isValid(), row.valid) << row.text;
        if (!row.valid)
            continue;
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(c.rgba_sRGB()[i], row.rgba[i], 1e-9) << row.text << " component " << i;
        // What is written reads back as the same colour (to 8 bits and three alpha decimals).
        const ZWColor back = ZWColor::colorWithHTMLFormattedSRGBString(c.htmlFormattedSRGBString());
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(back.rgba_sRGB()[i], c.rgba_sRGB()[i], 1.0 / 255) << row.text;
    }
    // An opaque colour is written as six hex digits. One with alpha below 1 is written as rgba()
    // with 0 to 255 channels, here (0, 0, 255, 0.5).
    EXPECT_EQ(ZWColor::colorWithRGBA_sRGB(1, 0, 0, 1).htmlFormattedSRGBString(), QStringLiteral("#ff0000"));
    EXPECT_EQ(ZWColor::colorWithRGBA_sRGB(0, 0, 1, 0.5).htmlFormattedSRGBString(),
              QStringLiteral("rgba(0, 0, 255, 0.5)"));
}

TEST(ZWColor, NoColourAndGreyComponents)
{
    const ZWColor none;
    EXPECT_FALSE(none.isValid());
    // An invalid colour reports all four components as 0.
    EXPECT_EQ(none.rgba_sRGB(), (std::array<double, 4>{0, 0, 0, 0}));
    const ZWColor grey = ZWColor::colorWithWhite(0.25, 0.5);
    EXPECT_EQ(grey.rgba(), (std::array<double, 4>{0.25, 0.25, 0.25, 0.5}));
    // Same four components, yet the two colours compare unequal, so equality looks beyond the
    // component values.
    EXPECT_NE(grey, ZWColor::colorWithRGBA(0.25, 0.25, 0.25, 0.5));
    EXPECT_EQ(none, ZWColor());
}
