/*
 * Checks ZWStringWithFormat against printf-style expectations: object, string and number
 * conversions, positional and star arguments, integer length modifiers that narrow or widen, and
 * the %@ number style. It also checks that malformed formats and extreme arguments give bounded
 * output. Point, size and rect strings must use the same number style and parse back exactly.
 * Neither the process locale nor Qt's default locale may change the decimal separator.
 */
#include "ZWCoder.h"
#include "ZWObject.h"
#include "ZWStringFormat.h"

#include <QLocale>
#include <QVariantMap>
#include <clocale>
#include <cmath>
#include <limits>
#include <gtest/gtest.h>

namespace {

// Its description is fixed, so a row can check that %@ on an object prints the object's
// description.
class Named : public ZWObject {
public:
    QString description() const override { return QStringLiteral("named thing"); }
};

// One table case: a format, its arguments and the expected UTF-8 output; in the broken-format test
// a null expected means only the output length is checked.
struct Row {
    const char* format;
    QList<ZWFormatArg> args;
    const char* expected;
};

} // namespace

TEST(ZWStringFormat, FormatsLikeThePlatform)
{
    // A typed null pointer, so the argument list holds a null object, which %@ prints as "(null)".
    const ZWObject* nothing = nullptr;
    auto object = std::make_shared<Named>();
    // Worked examples from the rows: %d with 0x100000005 keeps the low 32 bits and gives 5, %hd
    // with 70000 keeps 16 bits and gives 70000 - 65536 = 4464, and %hhd with 255 keeps one byte,
    // which read as signed is -1. A format asking for more arguments than are given prints
    // "(null)" for %@ and 0 for %d.
    const Row rows[] = {
        {"%@", {nothing}, "(null)"},
        {"%@", {object}, "named thing"},
        {"%@ and %@", {QStringLiteral("a"), QStringLiteral("b")}, "a and b"},
        {"100%%", {}, "100%"},
        {"%d/%i/%ld/%lld", {1, -2, qint64(3), qint64(-4)}, "1/-2/3/-4"},
        {"%u %lu", {7u, quint64(18446744073709551615ull)}, "7 18446744073709551615"},
        {"%x %lx %X %#x", {255, qint64(4096), 255, 255}, "ff 1000 FF 0xff"},
        {"%f", {1.5}, "1.500000"},
        {"%.2f|%.0f|%.3f", {3.14159, 2.5, -0.0004}, "3.14|2|-0.000"},
        {"%5.1f|%-6d|%05d|%+d", {3.14159, 42, 42, 42}, "  3.1|42    |00042|+42"},
        {"%g %g %g", {0.0001, 100000.0, 1e20}, "0.0001 100000 1e+20"},
        {"%e", {12345.678}, "1.234568e+04"},
        {"%s", {"c string"}, "c string"},
        {"%c", {'A'}, "A"},
        {"%@", {1.5}, "1.5"},
        {"%@", {1.0}, "1"},
        {"%@", {42}, "42"},
        {"%2$@ %1$@", {QStringLiteral("world"), QStringLiteral("hello")}, "hello world"},
        {"%*d", {4, 7}, "   7"},
        {"missing %@ and %d", {}, "missing (null) and 0"},
        {"trailing %", {}, "trailing %"},
        {"%p", {reinterpret_cast<const void*>(0x1f)}, "0x1f"},
        {"%@", {QVariant(QVariantList{1, QStringLiteral("two words")})}, "(\n    1,\n    \"two words\"\n)"},
        {"%@", {QVariant(QVariantMap{{QStringLiteral("k"), 2}})}, "{\n    k = 2;\n}"},
        // Integer sizes: a plain conversion takes 32 bits, "hh" 8, "h" 16, "l", "ll", "q", "z", "t", "j" 64.
        {"%08x|%u|%hhx|%hx|%o", {-2, -1, -1, -1, -1}, "fffffffe|4294967295|ff|ffff|37777777777"},
        {"%d|%hd|%hhd|%hhu", {qint64(0x100000005), 70000, 255, 257}, "5|4464|-1|1"},
        {"%lx|%llx|%qx|%zx|%tx|%jx", {-1, -1, -1, -1, -1, -1},
         "ffffffffffffffff|ffffffffffffffff|ffffffffffffffff|ffffffffffffffff|ffffffffffffffff|ffffffffffffffff"},
        {"%lu|%ld|%lld", {-1, qint64(1) << 40, std::numeric_limits<qint64>::min()},
         "18446744073709551615|1099511627776|-9223372036854775808"},
        {"%x|%X", {4294967296.0 + 255, quint64(0xabcdef0123)}, "ff|CDEF0123"},
        {"%c|%hhc|%lc|%C", {0x141, 0x141, 0x141, 0x1f600}, "A|A|\xc5\x81|\xef\x98\x80"},
        // Numbers through %@: the shortest exact digits, an exponent only below -4 or from 17 on.
        {"%@ %@ %@ %@", {100000.0, 0.0001, 1.2e8, 1e20}, "100000 0.0001 120000000 1e+20"},
        {"%@ %@ %@ %@", {0.00001, 1e16, 1e17, -2.5e-7}, "1e-05 10000000000000000 1e+17 -2.5e-07"},
        {"%@ %@", {QVariant(1e21), QVariant(123456.5)}, "1e+21 123456.5"},
    };
    // The format is streamed into the failure message so a failing row can be found.
    for (const Row& row : rows)
        EXPECT_EQ(ZWStringWithFormat(QString::fromUtf8(row.format), row.args), QString::fromUtf8(row.expected))
            << row.format;
}

TEST(ZWStringFormat, GeometryStringsDescribeNumbersAlike)
{
    // The same style as %@: 100000 and 0.0001 stay plain, while 1e20 takes an exponent.
    EXPECT_EQ(ZWStringFromPoint(QPointF(100000, 0.0001)), QStringLiteral("{100000, 0.0001}"));
    EXPECT_EQ(ZWStringFromSize(QSizeF(1.2e8, 1e20)), QStringLiteral("{120000000, 1e+20}"));
    EXPECT_EQ(ZWStringFromRect(QRectF(-0.5, 3, 1e-5, 2e16)), QStringLiteral("{{-0.5, 3}, {1e-05, 20000000000000000}}"));
    // The round trip must give back the exact point, so the shortest digits printed lose no
    // precision.
    for (const QPointF p : {QPointF(1e20, 0.0001), QPointF(100000, -1e-5)})
        EXPECT_EQ(ZWPointFromString(ZWStringFromPoint(p)), p);
}

TEST(ZWStringFormat, BrokenFormatsAndOutOfRangeArgumentsStayDefined)
{
    // Rows with a null expected hold widths or precisions too large for an int; they only need
    // output of bounded length.
    const Row rows[] = {
        {"%99999999999999999999d|", {7}, nullptr},                  // a width that overflows an int
        {"%.99999999999999999999f|", {1.0}, nullptr},               // a precision that does
        {"%99999999999999999999$@", {QStringLiteral("a")}, "(null)"}, // an argument number that does
        {"%*d|", {std::numeric_limits<int>::min(), 5}, nullptr},      // a width that cannot be negated
        {"%.*f", {std::numeric_limits<int>::min(), 0.5}, "0.500000"}, // a negative precision means none
        {"%ld|%d|%lu", {1e300, -1e300, std::nan("")}, "9223372036854775807|0|0"},
        {"%ld", {QVariant(1e300)}, "9223372036854775807"},
    };
    for (const Row& row : rows) {
        const QString out = ZWStringWithFormat(QString::fromUtf8(row.format), row.args);
        // Rows with an expected string are checked exactly; the others must stay at or below 4200
        // characters.
        if (row.expected)
            EXPECT_EQ(out, QString::fromUtf8(row.expected)) << row.format;
        else
            EXPECT_LE(out.size(), 4200) << row.format;
    }
    // With INT_MIN as the star width, which cannot be negated into a left-justified width, the
    // result is 4097 characters, that is a 4096-character field plus the "|".
    EXPECT_EQ(ZWFormat(QStringLiteral("%*d|"), std::numeric_limits<int>::min(), 5).size(), 4097);
}

TEST(ZWStringFormat, IgnoresTheProcessLocale)
{
    // The locale name is copied into a string because a later setlocale call can overwrite the
    // text the returned pointer points to; null falls back to "C".
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = old ? old : "C";
    // A locale with a decimal comma, when the machine has one; the formatter must not care.
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    // Qt's default locale is switched as well, so both the C library and QLocale would give a
    // decimal comma if the formatter used either.
    QLocale::setDefault(QLocale(QLocale::German));
    EXPECT_EQ(ZWFormat(QStringLiteral("%.2f %g %@"), 1.25, 0.5, 2.5), QStringLiteral("1.25 0.5 2.5"));
    // Both locales are put back so later tests run in the C locale.
    QLocale::setDefault(QLocale::c());
    std::setlocale(LC_NUMERIC, saved.c_str());
}
