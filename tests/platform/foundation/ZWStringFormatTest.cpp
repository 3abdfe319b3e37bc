#include "ZWObject.h"
#include "ZWStringFormat.h"

#include <QLocale>
#include <QVariantMap>
#include <clocale>
#include <gtest/gtest.h>

namespace {

class Named : public ZWObject {
public:
    QString description() const override { return QStringLiteral("named thing"); }
};

struct Row {
    const char* format;
    QList<ZWFormatArg> args;
    const char* expected;
};

} // namespace

TEST(ZWStringFormat, FormatsLikeThePlatform)
{
    const ZWObject* nothing = nullptr;
    auto object = std::make_shared<Named>();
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
    };
    for (const Row& row : rows)
        EXPECT_EQ(ZWStringWithFormat(QString::fromUtf8(row.format), row.args), QString::fromUtf8(row.expected))
            << row.format;
}

TEST(ZWStringFormat, IgnoresTheProcessLocale)
{
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = old ? old : "C";
    // A locale with a decimal comma, when the machine has one; the formatter must not care.
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    QLocale::setDefault(QLocale(QLocale::German));
    EXPECT_EQ(ZWFormat(QStringLiteral("%.2f %g %@"), 1.25, 0.5, 2.5), QStringLiteral("1.25 0.5 2.5"));
    QLocale::setDefault(QLocale::c());
    std::setlocale(LC_NUMERIC, saved.c_str());
}
