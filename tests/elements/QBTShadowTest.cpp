/*
 * Tests the shadow presets resolved for a clip shadow type at a given scale, and the defaults and
 * copy of a text style descriptor. Each table row gives a type, an optional custom shadow, whether
 * the shadow sits behind text, and a scale, together with the colour, offset and blur expected.
 * The resolved description must also convert to a shadow equal to one built directly from those
 * values.
 */
#include "QBTScaledShadow.h"
#include "QBTShadow.h"
#include "QBTTextStyleDescriptor.h"

#include <gtest/gtest.h>

TEST(QBTScaledShadow, PresetsAtAScale)
{
    QBTShadow custom;
    custom.setDistanceInPoints(QPointF(2, -1));
    custom.setSizeInPoints(5);
    custom.setColor(ZWColor::colorWithRGBA(1, 0, 0, 1));
    QBTShadow colourless;
    colourless.setColor(ZWColor());

    const ZWColor clear = ZWColor::colorWithWhite(0, 0);
    // Type 1 blurs four times as much behind an element (64) as behind text (16). Type 4096 scales
    // the custom shadow: distance (2, −1) × 3 = (6, −3) and size 5 × 3 = 15. Types 0 and 5 yield a
    // clear, zero shadow even when a custom one is given.
    const struct {
        const char* what;
        quint64 type;
        const QBTShadow* custom;
        bool text;
        double scale;
        ZWColor color;
        QSizeF offset;
        double blur;
    } rows[] = {
        {"1 behind text", 1, nullptr, true, 2, ZWColor::colorWithWhite(0, 0.45), {0, 6}, 16},
        {"1 behind an element", 1, nullptr, false, 2, ZWColor::colorWithWhite(0, 0.45), {0, 6}, 64},
        {"2", 2, nullptr, false, 2, ZWColor::colorWithWhite(0, 0.3), {0, 1.8}, 4},
        {"3", 3, nullptr, true, 2, ZWColor::colorWithWhite(1, 0.75), {0, 2}, 0},
        {"3 at another scale", 3, nullptr, false, 4.5, ZWColor::colorWithWhite(1, 0.75), {0, 4.5}, 0},
        {"4", 4, nullptr, false, 2, ZWColor::colorWithWhite(0, 0.16), {0, 2}, 24},
        {"custom", 4096, &custom, false, 3, ZWColor::colorWithRGBA(1, 0, 0, 1), {6, -3}, 15},
        {"custom without shadow", 4096, nullptr, false, 2, clear, {0, 0}, 0},
        {"custom without colour", 4096, &colourless, false, 2, clear, {0, 0.6}, 0},
        {"none", 0, &custom, false, 2, clear, {0, 0}, 0},
        {"unknown", 5, &custom, true, 2, clear, {0, 0}, 0},
    };
    for (const auto& r : rows) {
        const QBTShadowDescription s = QBTScaledShadowForClipShadowType(r.type, r.custom, r.text, r.scale);
        EXPECT_EQ(s.color, r.color) << r.what;
        EXPECT_DOUBLE_EQ(s.offset.width(), r.offset.width()) << r.what;
        EXPECT_DOUBLE_EQ(s.offset.height(), r.offset.height()) << r.what;
        EXPECT_DOUBLE_EQ(s.blurRadius, r.blur) << r.what;
        // toShadow must build the same shadow as one created from the expected colour, offset and
        // blur.
        EXPECT_TRUE(s.toShadow()->isEqual(*ZWShadow::create(r.color, r.offset, r.blur))) << r.what;
    }
}

TEST(QBTTextStyleDescriptor, NewStyleAndItsCopy)
{
    QBTTextStyleDescriptor style;
    EXPECT_TRUE(style.useSystemFont());
    EXPECT_EQ(style.fontWeight(), 500);
    EXPECT_EQ(style.baseFontSizeInPoints(), 8.0);
    ASSERT_TRUE(style.textShadow());
    EXPECT_EQ(style.textShadow()->distanceInPoints(), QPointF(0, 0.3));
    EXPECT_EQ(style.textShadow()->color(), ZWColor::colorWithWhite(0, 0.5));

    style.setCustomFontFamily(QStringLiteral("Open Sans"));
    style.setCustomFontPostscriptName(QStringLiteral("OpenSans-Bold"));
    style.setFontTraits(2);
    style.setOverrideFontSizeInGridUnits(2.5);
    style.setTextShadowType(4096);
    auto copy = std::static_pointer_cast<QBTTextStyleDescriptor>(style.copyObject());
    EXPECT_EQ(copy->customFontPostscriptName(), QStringLiteral("OpenSans-Bold"));
    EXPECT_EQ(copy->fontTraits(), 2u);
    EXPECT_EQ(copy->overrideFontSizeInGridUnits(), 2.5);
    EXPECT_EQ(copy->textShadowType(), 4096u);
    ASSERT_TRUE(copy->textShadow());
    // The copy owns a separate shadow object, so resizing it to 9 leaves the source's shadow at
    // size 0.
    EXPECT_NE(copy->textShadow(), style.textShadow());
    copy->textShadow()->setSizeInPoints(9);
    EXPECT_EQ(style.textShadow()->sizeInPoints(), 0);
}
