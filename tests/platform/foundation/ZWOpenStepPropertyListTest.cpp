/*
 * Tests the OpenStep text property list reader and writer. readText hands a C string to
 * propertyListFromData, which returns an invalid QVariant when it fails. The cases check that
 * every kind of value parses, that malformed text fails with ReadCorruptError and a description
 * naming an offset, and that nesting stops at ZWPropertyList::kMaxNestingDepth. They also check
 * that written text reads back with its keys in ascending order. Scalars such as numbers and
 * booleans come back as strings.
 */
#include "ZWOpenStepPropertyList.h"
#include "ZWPropertyList.h"

#include <gtest/gtest.h>

namespace {

// The error pointer may be null, and most callers here pass none.
QVariant readText(const char* text, ZWError* error = nullptr)
{
    return ZWOpenStepPropertyList::propertyListFromData(QByteArray(text), error);
}

TEST(ZWOpenStepPropertyList, ReadsEveryKindOfValue)
{
    const QVariant value = readText("// !$*UTF8*$!\n"
                                    "{\n"
                                    "  plain = a_b/c.d-e:f$g+h; /* comment */\n"
                                    "  \"quoted key\" = \"x \\\"y\\\" \\\\ \\n\\t\\101\\U00e9\";\n"
                                    "  single = 'it'; // line comment\n"
                                    "  list = ( one, \"two words\", (), {}, );\n"
                                    "  data = <0fA1 20>;\n"
                                    "  nested = { inner = { deep = 1; }; };\n"
                                    "  plain = later;\n"
                                    "}\n");
    ASSERT_TRUE(value.isValid());
    const QVariantMap map = value.toMap();
    EXPECT_EQ(map.value("plain"), QVariant(QStringLiteral("later")));
    EXPECT_EQ(map.value("quoted key").toString(), QStringLiteral("x \"y\" \\ \n\tA\u00e9"));
    EXPECT_EQ(map.value("single").toString(), QStringLiteral("it"));
    // The empty () and {} come back as an empty list and an empty map. The trailing comma adds no
    // fifth element.
    EXPECT_EQ(map.value("list").toList(),
              (QVariantList{QStringLiteral("one"), QStringLiteral("two words"), QVariantList{}, QVariantMap{}}));
    // Hex digits of either case are accepted and the space between groups is ignored, so <0fA1 20>
    // gives the three bytes 0f a1 20.
    EXPECT_EQ(map.value("data").toByteArray(), QByteArray::fromHex("0fa120"));
    // An unquoted 1 is read as the string "1", not as a number.
    EXPECT_EQ(map.value("nested").toMap().value("inner").toMap().value("deep").toString(), QStringLiteral("1"));
}

TEST(ZWOpenStepPropertyList, RefusesMalformedTextWithAnErrorNamingTheOffset)
{
    const char* cases[] = {
        "",                        // nothing
        "{ a = b }",               // missing ';'
        "{ a b; }",                // missing '='
        "( a b )",                 // missing ','
        "{ a = \"open; }",         // unterminated string
        "{ a = b; /* open",        // unterminated comment
        "<0fa>",                   // odd number of digits
        "<0fzz>",                  // not hexadecimal
        "{ a = #; }",              // not allowed unquoted
        "{ a = \"\\U12\"; }",      // short escape
        "{ a = b; } trailing",     // text after the value
        "{ a = b;",                // unterminated dictionary
    };
    // Every case must fail in the same way: an invalid value, the ReadCorruptError code, and a
    // description that mentions an offset.
    for (const char* text : cases) {
        ZWError error;
        EXPECT_FALSE(readText(text, &error).isValid()) << text;
        EXPECT_EQ(error.code, ZWOpenStepPropertyList::ReadCorruptError) << text;
        EXPECT_TRUE(error.description.contains(QStringLiteral("offset"))) << text;
    }
}

TEST(ZWOpenStepPropertyList, BoundsNesting)
{
    // Exactly limit levels of "(" parse. One more level fails with a description that mentions
    // "nested".
    const int limit = ZWPropertyList::kMaxNestingDepth;
    EXPECT_TRUE(ZWOpenStepPropertyList::propertyListFromData(QByteArray(limit, '(') + QByteArray(limit, ')')).isValid());
    ZWError error;
    EXPECT_FALSE(ZWOpenStepPropertyList::propertyListFromData(QByteArray(limit + 1, '(') + QByteArray(limit + 1, ')'),
                                                              &error)
                     .isValid());
    EXPECT_TRUE(error.description.contains(QStringLiteral("nested")));
}

TEST(ZWOpenStepPropertyList, WritesTextThatReadsBackWithKeysAscending)
{
    // The inputs are a bool, an int, bytes holding 0x01 and 0xff, and a key holding a quote, a
    // backslash, a newline, a control character and é. The value for that key is a lone surrogate.
    const QVariantMap value{
        {QStringLiteral("zeta"), true},
        {QStringLiteral("alpha"), QVariantList{1, QStringLiteral("two words"), QByteArray("\x01\xff", 2)}},
        {QStringLiteral("com.apple.Push"), QVariantMap{{QStringLiteral("enabled"), 1}}},
        {QStringLiteral("odd \"text\"\\\n\x01\u00e9"), QString(QChar(0xd800))},
    };
    const QString text = ZWOpenStepPropertyList::textFromPropertyList(value);
    // Keys are written in ascending order: "alpha", then "com.apple.Push", then "zeta".
    EXPECT_LT(text.indexOf(QStringLiteral("alpha")), text.indexOf(QStringLiteral("com.apple.Push")));
    EXPECT_LT(text.indexOf(QStringLiteral("com.apple.Push")), text.indexOf(QStringLiteral("zeta")));
    // A nested dictionary is indented four more spaces than its parent and closes with "};".
    EXPECT_TRUE(text.contains(QStringLiteral("com.apple.Push = {\n        enabled = 1;\n    };")));
    const QVariantMap back = ZWOpenStepPropertyList::propertyListFromData(text.toUtf8()).toMap();
    // When read back, true becomes "1" and the integer 1 becomes "1". The bytes return as data,
    // and the lone surrogate value survives the round trip.
    EXPECT_EQ(back.value("zeta").toString(), QStringLiteral("1"));
    EXPECT_EQ(back.value("alpha").toList(),
              (QVariantList{QStringLiteral("1"), QStringLiteral("two words"), QByteArray("\x01\xff", 2)}));
    EXPECT_EQ(back.value(QStringLiteral("odd \"text\"\\\n\x01\u00e9")).toString(), QString(QChar(0xd800)));
}

TEST(ZWOpenStepPropertyList, QuotesAllButLettersDigitsUnderscoreDotAndSlash)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Main_2.m", "Main_2.m"},           {"a/b/c.png", "a/b/c.png"},    {"my-file.m", "\"my-file.m\""},
        {"My App", "\"My App\""},           {"a+b", "\"a+b\""},            {"", "\"\""},
        {"say \"hi\"\\", "\"say \\\"hi\\\"\\\\\""},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(ZWOpenStepPropertyList::quotedStringIfNeeded(QString::fromUtf8(text)), QString::fromUtf8(expected))
            << text;
}

} // namespace
