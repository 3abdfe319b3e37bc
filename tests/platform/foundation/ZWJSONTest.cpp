/*
 * Tests the JSON helpers in two forms. The ordered form, built on nlohmann::ordered_json, keeps
 * key order and the exact written form of numbers. The QVariant form reads into QVariantMap and
 * QVariantList and writes keys sorted. ZWJSON writes QVariant trees and writes an ordered value
 * wrapped with ZWVariantWithOrderedJSON in its own order. A read error carries
 * kZWFoundationErrorDomain, a code, a description naming the place or cause, and a debug
 * description. Writing continues past values it cannot write, puts null in their place and reports
 * their paths.
 */
#include "ZWCoder.h"
#include "ZWJSON.h"

#include <QDateTime>
#include <cmath>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

TEST(ZWJSON, OrderedFormKeepsKeyOrderAndNumberKinds)
{
    // Mixes keys out of alphabetical order with a whole number written as 2.0, exponent form, the
    // largest unsigned 64-bit integer and the smallest signed one. Compact output must match this
    // text byte for byte.
    const QByteArray text =
        R"({"zeta":1,"alpha":{"y":2.5,"b":[1,2.0,-3,1e+300,0.1,true,null,"s"],"a":{}},"max":18446744073709551615,"neg":-9223372036854775808})";
    ZWError error;
    const std::optional<nlohmann::ordered_json> json = ZWOrderedJSONFromText(text, &error);
    ASSERT_TRUE(json.has_value()) << error.description.toStdString();
    EXPECT_EQ(ZWTextFromOrderedJSON(*json).toUtf8(), text);

    // Human-readable output reads back to the same ordered value.
    const QString pretty = ZWTextFromOrderedJSON(*json, true);
    EXPECT_TRUE(pretty.contains(QLatin1Char('\n')));
    // Comparing optionals checks both that the pretty text parsed and that it is equal to the
    // original value.
    EXPECT_EQ(ZWOrderedJSONFromText(pretty.toUtf8()), json);

    // An ordered part inside a QVariant tree is written in its own order.
    const QVariantMap outer{{QStringLiteral("b"), ZWVariantWithOrderedJSON(*json)}, {QStringLiteral("a"), 1}};
    // The QVariantMap keys are written sorted, a before b, while the embedded ordered value comes
    // out exactly as the original text.
    EXPECT_EQ(ZWJSON().stringWithObject(outer, &error).toUtf8(), QByteArray(R"({"a":1,"b":)") + text + '}');
    ASSERT_NE(ZWOrderedJSONInVariant(outer.value(QStringLiteral("b"))), nullptr);
    // A variant that does not hold an ordered value gives null.
    EXPECT_EQ(ZWOrderedJSONInVariant(QVariant(1)), nullptr);

    // A repeated key keeps its first place and takes its last value, in objects of any width.
    QByteArray wide = R"({"b":1,"a":2,"b":{"x":[3]})";
    // A hundred more keys make the object wide, and k7 is repeated once more at the end.
    for (int i = 0; i < 100; ++i)
        wide += ",\"k" + QByteArray::number(i) + "\":" + QByteArray::number(i);
    wide += R"(,"k7":"last"})";
    const std::optional<nlohmann::ordered_json> repeated = ZWOrderedJSONFromText(wide, &error);
    ASSERT_TRUE(repeated.has_value()) << error.description.toStdString();
    // The distinct keys b and a plus k0 to k99 give 102 members; the repeats of b and k7 add none.
    EXPECT_EQ(repeated->size(), 102u);
    EXPECT_EQ(repeated->begin().key(), "b");
    EXPECT_EQ(repeated->at("b"), nlohmann::ordered_json::parse(R"({"x":[3]})"));
    EXPECT_EQ(repeated->at("k7"), "last");
    // k7 keeps its first place. b, a and k0 to k6 fill offsets 0 to 8, so k7 sits at offset 9 even
    // though its value comes from its last occurrence.
    EXPECT_EQ(std::next(repeated->begin(), 9).key(), "k7");
}

TEST(ZWJSON, VariantFormKeepsValueKinds)
{
    ZWError error;
    const std::optional<QVariantMap> map = dictionaryFromJSON(
        R"({"int":7,"double":2.0,"tenth":0.1,"big":18446744073709551615,"flag":false,"none":null,"text":"h\u00e9 \"q\"","list":[1,[2]],"flags":{"screenGuides":true}})",
        &error);
    ASSERT_TRUE(map.has_value()) << error.description.toStdString();
    // A whole number reads as LongLong. A number written with a fraction reads as Double even when
    // it is whole. A number too large for LongLong reads as ULongLong.
    EXPECT_EQ(map->value(QStringLiteral("int")).metaType().id(), QMetaType::LongLong);
    EXPECT_EQ(map->value(QStringLiteral("double")).metaType().id(), QMetaType::Double);
    EXPECT_EQ(map->value(QStringLiteral("big")).metaType().id(), QMetaType::ULongLong);
    EXPECT_EQ(map->value(QStringLiteral("flag")).metaType().id(), QMetaType::Bool);
    EXPECT_TRUE(ZWIsNullValue(map->value(QStringLiteral("none"))));
    EXPECT_EQ(map->value(QStringLiteral("text")).toString(), QStringLiteral("hé \"q\""));
    EXPECT_EQ(map->value(QStringLiteral("flags")).toMap().value(QStringLiteral("screenGuides")), QVariant(true));

    // Written back (keys sorted), it reads back to the same values of the same kinds.
    const QString written = ZWJSON().stringWithObject(*map, &error);
    EXPECT_TRUE(error.isNull());
    // Keys come out sorted, the largest unsigned value keeps all its digits, and 2.0 keeps its
    // decimal point, so it reads back as a Double again.
    EXPECT_TRUE(written.startsWith(QStringLiteral(R"({"big":18446744073709551615,"double":2.0,)")))
        << written.toStdString();
    EXPECT_TRUE(written.contains(QStringLiteral(R"("tenth":0.1)")));
    // Equality of the two maps checks both values and value kinds across the round trip.
    EXPECT_EQ(dictionaryFromJSON(written), map);

    const std::optional<QVariantList> list = arrayFromJSON(QStringLiteral("[1, \"two\", {}]"));
    ASSERT_TRUE(list.has_value());
    EXPECT_EQ(list->size(), 3);

    // Nesting is read up to 512 levels.
    std::optional<QVariantList> deepest = arrayFromJSON(QByteArray(512, '[') + QByteArray(512, ']'), &error);
    ASSERT_TRUE(deepest.has_value()) << error.description.toStdString();
    // Starts at 1 for the outermost list, and each loop step goes one level in. The innermost list
    // is empty and ends the loop, so 512 levels of brackets make 511 steps and a depth of 512.
    int depth = 1;
    for (QVariantList level = *deepest; !level.isEmpty(); level = level.first().toList())
        ++depth;
    EXPECT_EQ(depth, 512);
}

TEST(ZWJSON, UnreadableTextGivesAnError)
{
    // Each row says which reader to use, the expected error code, and a fragment the description
    // must contain.
    const struct {
        QByteArray text;
        bool wantArray;
        int code;
        const char* fragment; // expected in the description
    } rows[] = {
        {"[1, 2]", false, kZWJSONWrongTopLevelError, "is an array, not an object"},
        {"\"text\"", false, kZWJSONWrongTopLevelError, "is a string, not an object"},
        {"{}", true, kZWJSONWrongTopLevelError, "is an object, not an array"},
        {"{\"a\": }", false, kZWJSONReadError, "line 1, column 7"},
        {"{\"a\": 1,\n \"b\" 2}", false, kZWJSONReadError, "line 2"},
        {"", false, kZWJSONReadError, "end of input"},
        {"{\"a\": 1} trailing", false, kZWJSONReadError, "parse error"},
        {"{\"a\": \"\xff\"}", false, kZWJSONReadError, "UTF-8"},
        {QByteArray(100000, '[') + QByteArray(100000, ']'), true, kZWJSONReadError, "nested more than"},
        {QByteArray(513, '[') + QByteArray(513, ']'), true, kZWJSONReadError, "nested more than 512 levels"},
        {"{\"a\":" + QByteArray(512, '[') + QByteArray(512, ']') + "}", false, kZWJSONReadError, "nested more than"},
    };
    // The 100000-bracket row must fail on its nesting depth rather than on the stack. The
    // 513-level row is one past the 512 levels read above. The last row also reaches 513, as an
    // object holding 512 levels of lists.
    for (const auto& row : rows) {
        ZWError error;
        // Both readers must report errors in the same form, so one loop covers object and array
        // rows.
        const bool ok = row.wantArray ? arrayFromJSON(row.text, &error).has_value()
                                      : dictionaryFromJSON(row.text, &error).has_value();
        EXPECT_FALSE(ok) << row.text.left(40).toStdString();
        EXPECT_EQ(error.domain, kZWFoundationErrorDomain);
        EXPECT_EQ(error.code, row.code) << row.text.left(40).toStdString();
        EXPECT_TRUE(error.description.contains(QLatin1String(row.fragment))) << error.description.toStdString();
        EXPECT_FALSE(error.userInfo.value(kZWDebugDescriptionErrorKey).toString().isEmpty());
    }
}

TEST(ZWJSON, WriterWritesWhatItCanAndReportsTheRest)
{
    ZWJSON writer;
    ZWError error;
    // The unsigned int, the float, the string list and both null forms can be written. NaN, a date
    // and a byte array have no JSON form.
    const QVariantMap value{
        {QStringLiteral("ok"), QVariantList{1u, 0.1f, QStringList{QStringLiteral("s")}, QVariant(), ZWNullValue()}},
        {QStringLiteral("nan"), std::nan("")},
        {QStringLiteral("deep"), QVariantMap{{QStringLiteral("when"), QDateTime::currentDateTimeUtc()}}},
        {QStringLiteral("data"), QByteArray("x")},
    };
    const QString text = writer.stringWithObject(value, &error);
    // Values that cannot be written become null in place, and the rest of the tree is still
    // written. 0.1f comes out as 0.1, not as the longer digits of its widened double.
    EXPECT_EQ(text, QStringLiteral(R"({"data":null,"deep":{"when":null},"nan":null,"ok":[1,0.1,["s"],null,null]})"));
    EXPECT_EQ(error.code, kZWJSONUnwritableValueError);
    // Paths begin at root and join keys with dots. They are listed in key order, and nested
    // failures such as the date inside deep are included.
    EXPECT_EQ(error.userInfo.value(QStringLiteral("paths")).toStringList(),
              (QStringList{QStringLiteral("root.data"), QStringLiteral("root.deep.when"), QStringLiteral("root.nan")}));

    writer.setHumanReadable(true);
    ZWError none;
    const QString pretty = writer.stringWithObject(QVariantMap{{QStringLiteral("a"), QVariantList{1, 2}}}, &none);
    EXPECT_TRUE(none.isNull());
    // The human-readable form indents by two spaces per level and puts each array member on a line
    // of its own.
    EXPECT_EQ(pretty, QStringLiteral("{\n  \"a\": [\n    1,\n    2\n  ]\n}"));
}
