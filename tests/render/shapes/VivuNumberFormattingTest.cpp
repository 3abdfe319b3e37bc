/*
 * Checks the number formatting used for generated code and for displayed coordinates. Both round
 * values near a whole number or a tenth to one decimal, map NaN and infinities to 0.0, and clamp
 * huge magnitudes to ±2147483647. Otherwise, code numbers use three decimals for exact thousandths
 * and nine for the rest, while display coordinates use two. The format helper applies the clamping
 * to every floating argument. Output must keep a dot under a German locale.
 */
#include "VivuNumberFormatting.h"

#include <QLocale>
#include <clocale>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

struct Row {
    double value;
    const char* text;
};

} // namespace

TEST(VivuNumberFormatting, CodeNumbers)
{
    // 1e-7 falls within the 0.000001 tolerance of zero, so it prints as 0.0 rather than with nine
    // decimals.
    const Row rows[] = {
        {0, "0.0"},
        {-0.0, "0.0"},
        {-0.0000004, "0.0"},       // within 0.000001 of 0: never "-0.0"
        {1, "1.0"},
        {255, "255.0"},
        {-3, "-3.0"},
        {2.0000004, "2.0"},        // whole within the tolerance
        {1.9999996, "2.0"},
        {0.5, "0.5"},              // tenths
        {-0.3, "-0.3"},
        {12.7, "12.7"},
        {0.25, "0.250"},           // thousandths
        {0.125, "0.125"},
        {-1.005, "-1.005"},
        {0.1234, "0.123400000"},   // anything else
        {1.0 / 3.0, "0.333333333"},
        {-0.0001, "-0.000100000"},
        {1e-7, "0.0"},
        {std::numeric_limits<double>::quiet_NaN(), "0.0"},
        {std::numeric_limits<double>::infinity(), "0.0"},
        {1e308, "2147483647.0"},   // held within the range of every target's numbers
        {-1e308, "-2147483647.0"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(VivuStringFromKMFloat(row.value), QString::fromLatin1(row.text)) << row.value;
}

TEST(VivuNumberFormatting, DisplayCoordinates)
{
    const Row rows[] = {
        {0, "0.0"},
        {-0.005, "0.0"},           // within 0.0051 of 0
        {0.0051, "0.01"},          // just outside
        {10, "10.0"},
        {9.996, "10.0"},
        {-4.003, "-4.0"},
        {2.5, "2.5"},              // tenths
        {2.5004, "2.5"},
        {-7.1, "-7.1"},
        {2.55, "2.55"},            // anything else: two decimals
        {0.333333, "0.33"},
        {-12.345, "-12.35"},
        {-0.0052, "-0.01"},
        {std::numeric_limits<double>::quiet_NaN(), "0.0"},
        {-std::numeric_limits<double>::infinity(), "0.0"},
        {3e38, "2147483647.0"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(VivuStringFromKMFloatDisplayCoord(row.value), QString::fromLatin1(row.text)) << row.value;
}

// Every floating-point argument of a code format, whatever its conversion, is a number the targets take;
// other arguments are written as they are.
TEST(VivuNumberFormatting, CodeFormatsHoldNumbersWithinTheTargetsRange)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // A %f without precision still gets six decimals after clamping, and %@ given a double prints
    // the clamped whole number without decimals.
    EXPECT_EQ(VivuCodeFormat(QStringLiteral("CGRectMake(%.1f, %.1f, %f, %@)"), nan, 1e308, -inf, 1e308),
              QStringLiteral("CGRectMake(0.0, 2147483647.0, 0.000000, 2147483647)"));
    // A float argument is clamped like a double, and an infinite QVariant prints 0.
    EXPECT_EQ(VivuCodeFormat(QStringLiteral("%@.setAlpha(%.2ff); %@"), QStringLiteral("view"), 1e30f, QVariant(inf)),
              QStringLiteral("view.setAlpha(2147483647.00f); 0"));
    // %ld passes a 64-bit integer unchanged, beyond the clamp that floating values get.
    EXPECT_EQ(VivuCodeFormat(QStringLiteral("%ld %.3f %@"), qint64(1) << 40, 0.125, QVariant(-1e308)),
              QStringLiteral("1099511627776 0.125 -2147483647"));
}

TEST(VivuNumberFormatting, IndependentOfTheLocale)
{
    // Both the Qt default locale and the C numeric locale are saved first and restored at the end,
    // so later tests see the usual formatting.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const char* cPrevious = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = cPrevious ? cPrevious : "C";
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8"); // may not be installed; the Qt locale is enough then
    // German formatting would use a comma for decimals and a dot for grouping; the output must
    // have neither.
    EXPECT_EQ(VivuStringFromKMFloat(1234.5), QStringLiteral("1234.5"));
    EXPECT_EQ(VivuStringFromKMFloat(0.125), QStringLiteral("0.125"));
    EXPECT_EQ(VivuStringFromKMFloatDisplayCoord(1234.56), QStringLiteral("1234.56"));
    std::setlocale(LC_NUMERIC, saved.c_str());
    QLocale::setDefault(previous);
}
