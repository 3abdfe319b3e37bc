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
    };
    for (const Row& row : rows)
        EXPECT_EQ(VivuStringFromKMFloatDisplayCoord(row.value), QString::fromLatin1(row.text)) << row.value;
}

TEST(VivuNumberFormatting, IndependentOfTheLocale)
{
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const char* cPrevious = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = cPrevious ? cPrevious : "C";
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8"); // may not be installed; the Qt locale is enough then
    EXPECT_EQ(VivuStringFromKMFloat(1234.5), QStringLiteral("1234.5"));
    EXPECT_EQ(VivuStringFromKMFloat(0.125), QStringLiteral("0.125"));
    EXPECT_EQ(VivuStringFromKMFloatDisplayCoord(1234.56), QStringLiteral("1234.56"));
    std::setlocale(LC_NUMERIC, saved.c_str());
    QLocale::setDefault(previous);
}
