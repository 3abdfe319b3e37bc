/*
 * Checks that ZWIntegerValue and ZWDoubleValue read only the leading number of a string, skipping
 * leading spaces, taking a sign, and giving 0 when no number starts the text. Integers past the
 * qint64 range clamp to its limits; doubles overflow to infinity and underflow to zero.
 */
#include "ZWStringNumbers.h"

#include <gtest/gtest.h>
#include <limits>

TEST(ZWStringNumbers, ReadTheLeadingNumberAndIgnoreTheRest)
{
    const struct {
        const char* text;
        qint64 integer;
        double number;
    } rows[] = {
        {"83", 83, 83},
        {"v0", 0, 0},
        {"0", 0, 0},
        {"  -7 apples", -7, -7},
        {"+12", 12, 12},
        {"1.1.0", 1, 1.1},
        {"2.3.1", 2, 2.3},
        {"1.2", 1, 1.2},
        {".5", 0, 0.5},
        {"1e3x", 1, 1000},
        {"abc", 0, 0},
        {"", 0, 0},
        {"-", 0, 0},
        {"99999999999999999999", std::numeric_limits<qint64>::max(), 1e20},
        {"-99999999999999999999", std::numeric_limits<qint64>::min(), -1e20},
    };
    // "1.1.0" gives 1 as an integer and 1.1 as a double: each reader stops at the first character
    // its own syntax cannot take.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(ZWIntegerValue(QString::fromLatin1(row.text)), row.integer);
        EXPECT_DOUBLE_EQ(ZWDoubleValue(QString::fromLatin1(row.text)), row.number);
    }
    EXPECT_EQ(ZWDoubleValue(QStringLiteral("1e999")), std::numeric_limits<double>::infinity());
    EXPECT_EQ(ZWDoubleValue(QStringLiteral("1e-999")), 0.0);
}
