/*
 * Tests the per-format override table: each screen format holds at most one entry, a later set
 * replaces the earlier one, and clearing removes the format from overriddenScreenFormats. Getters
 * report presence through their return value and write the out-parameter only on a hit, and a null
 * out-parameter just tests presence. An entry stored by one kind of setter is not found by another
 * kind's getter, and a copy gets a table of its own.
 */
#include "QBTScreenFormatPropertyOverride.h"

#include <gtest/gtest.h>

TEST(QBTScreenFormatPropertyOverride, EntriesAreSetReplacedAndCleared)
{
    QBTScreenFormatPropertyOverride o(QStringLiteral("position"));
    double d = -1;
    EXPECT_FALSE(o.getDouble(&d, 6));
    EXPECT_EQ(d, -1) << "a missing entry leaves the out-parameter alone";
    EXPECT_TRUE(o.overriddenScreenFormats().isEmpty());

    o.setDouble(12.0, 6);
    // Setting format 6 twice keeps one entry: the list holds 6 once and the read returns the
    // second value, 14.
    o.setDouble(14.0, 6);
    EXPECT_EQ(o.overriddenScreenFormats(), QList<QBTMobileScreenFormat>{6});
    EXPECT_TRUE(o.getDouble(&d, 6));
    EXPECT_EQ(d, 14.0);
    EXPECT_TRUE(o.getDouble(nullptr, 6));
    EXPECT_FALSE(o.getDouble(nullptr, 5)) << "no fallback to the other orientation";

    o.clearOverrideForScreenFormat(6);
    EXPECT_FALSE(o.getDouble(&d, 6));
    EXPECT_TRUE(o.overriddenScreenFormats().isEmpty());
    o.clearOverrideForScreenFormat(6); // nothing to clear
}

TEST(QBTScreenFormatPropertyOverride, ZeroIsAValueAndKindsAreKeptApart)
{
    QBTScreenFormatPropertyOverride o;
    o.setDouble(0.0, 18);
    double d = 5;
    EXPECT_TRUE(o.getDouble(&d, 18));
    EXPECT_EQ(d, 0.0);

    o.setBool(true, 17);
    bool b = false;
    EXPECT_TRUE(o.getBool(&b, 17));
    EXPECT_TRUE(b);
    o.setInteger(7, 3);
    qint64 i = 0;
    EXPECT_TRUE(o.getInteger(&i, 3));
    EXPECT_EQ(i, 7);

    o.setSize(QSizeF(320, 48), 4);
    QSizeF s;
    EXPECT_TRUE(o.getSize(&s, 4));
    EXPECT_EQ(s, QSizeF(320, 48));
    EXPECT_FALSE(o.getSize(&s, 18)) << "a number entry is not a size";
    EXPECT_FALSE(o.getDouble(&d, 4)) << "a size entry is not a number";
}

TEST(QBTScreenFormatPropertyOverride, CopyHasATableOfItsOwn)
{
    QBTScreenFormatPropertyOverride source(QStringLiteral("contentSizeInPoints"));
    source.setSize(QSizeF(10, 20), 18);
    source.setSize(QSizeF(30, 40), 17);
    auto copy = std::dynamic_pointer_cast<QBTScreenFormatPropertyOverride>(source.copyObject());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->propertyName(), QStringLiteral("contentSizeInPoints"));
    copy->clearOverrideForScreenFormat(18);
    QSizeF s;
    EXPECT_TRUE(source.getSize(&s, 18));
    EXPECT_EQ(s, QSizeF(10, 20));
    EXPECT_TRUE(copy->getSize(&s, 17));
    EXPECT_EQ(copy->overriddenScreenFormats().size(), 1);
}
