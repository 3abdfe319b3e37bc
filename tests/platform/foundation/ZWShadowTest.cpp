/*
 * Checks that shadows compare equal only when colour, offset and blur radius all match, and that a
 * default shadow, an archived one and a copy hold the expected values. The equality rows each
 * change one value from a fixed base shadow; the archive test registers the foundation types
 * before it decodes.
 */
#include "PlinthArchiveTestSupport.h"
#include "ZWClassRegistry.h"
#include "ZWShadow.h"

#include <gtest/gtest.h>

TEST(ZWShadow, EqualWhenBlurOffsetAndColourAre)
{
    const ZWColor black = ZWColor::colorWithWhite(0, 1);
    const auto shadow = ZWShadow::create(black, QSizeF(3, -3), 2);
    struct Row {
        const char* name;
        std::shared_ptr<ZWShadow> other;
        bool equal;
    };
    // Each row changes exactly one of the three values, so a false result shows that value takes
    // part in equality.
    const Row rows[] = {
        {"the same values", ZWShadow::create(black, QSizeF(3, -3), 2), true},
        {"another blur", ZWShadow::create(black, QSizeF(3, -3), 2.5), false},
        {"another offset", ZWShadow::create(black, QSizeF(3, 3), 2), false},
        {"another colour", ZWShadow::create(ZWColor::colorWithWhite(0, 0.5), QSizeF(3, -3), 2), false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(ZWShadow::shadowsAreEqual(shadow.get(), row.other.get()), row.equal) << row.name;
    // Two null shadows count as equal, but a shadow against null does not.
    EXPECT_TRUE(ZWShadow::shadowsAreEqual(nullptr, nullptr));
    EXPECT_FALSE(ZWShadow::shadowsAreEqual(shadow.get(), nullptr));
}

TEST(ZWShadow, NewShadowIsAThirdBlackAndArchivesItsValues)
{
    // Registration comes first so the round trip can find the class when it decodes.
    ZWFoundationRegisterTypes();
    const ZWShadow fresh;
    EXPECT_EQ(fresh.shadowColor(), ZWColor::colorWithWhite(0, 1.0 / 3.0));
    EXPECT_EQ(fresh.shadowOffset(), QSizeF(0, 0));
    EXPECT_EQ(fresh.shadowBlurRadius(), 0);

    const auto shadow = ZWShadow::create(ZWColor::colorWithRGBA(1, 0, 0, 0.5), QSizeF(-4, 7), 3);
    const auto decoded = PlinthRoundTrip<ZWShadow>(shadow);
    ASSERT_TRUE(decoded);
    EXPECT_TRUE(decoded->isEqual(*shadow));
    // copyObject returns the base type, hence the cast; a failed cast gives null and the ASSERT
    // stops the test.
    const auto copy = std::dynamic_pointer_cast<ZWShadow>(shadow->copyObject());
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->isEqual(*shadow));
}
