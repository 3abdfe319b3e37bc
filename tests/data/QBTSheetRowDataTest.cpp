/*
 * Tests that read JSON text into sheet rows, pack rows into per-row variant maps, and pick out
 * image URLs. The local parse helper reads text with the ordered JSON reader, so rows keep the key
 * order the text was written in. keysOf lists a row's cell names in that order. The packing test
 * passes its own map from URL to loaded image, captures the log, and checks both which cells
 * survive and the message logged for an image that is not in the map.
 */
#include "QBTSheetRowData.h"
#include "ZWCoder.h"
#include "ZWJSON.h"
#include "ZWLog.h"

#include <QImage>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

// A text that does not parse fails the calling test, with the text shown, and yields empty rows;
// the row parser is then never called and skipped is left untouched.
QBTSheetRows parse(const char* text, qsizetype* skipped = nullptr)
{
    const auto json = ZWOrderedJSONFromText(QByteArray(text));
    EXPECT_TRUE(json.has_value()) << text;
    return json ? QBTSheetRowData::parseRowDataFromJSONObject(*json, skipped) : QBTSheetRows();
}

QStringList keysOf(const QBTSheetRowRecord& row)
{
    QStringList keys;
    for (const auto& [name, cell] : row)
        keys.append(name);
    return keys;
}

} // namespace

TEST(SheetRowData, AnObjectIsOneRowWithNestedValuesAsCompactJSONInTheFilesKeyOrder)
{
    // The nested object keeps its keys as written, b before a, and comes back as compact JSON text
    // of type "json". The number 4.5 stays a double while the cell type is still "text".
    const QBTSheetRows rows = parse(R"({"zeta": "z", "alpha": {"b": [1, 2], "a": null}, "mid": 4.5, "list": [ true ]})");
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(keysOf(rows[0]), QStringList({"zeta", "alpha", "mid", "list"}));
    EXPECT_EQ(rows[0][0].second.type, "text");
    EXPECT_EQ(rows[0][0].second.value, QVariant("z"));
    EXPECT_EQ(rows[0][1].second.type, "json");
    EXPECT_EQ(rows[0][1].second.value, QVariant(R"({"b":[1,2],"a":null})"));
    EXPECT_EQ(rows[0][2].second.type, "text");
    EXPECT_EQ(rows[0][2].second.value, QVariant(4.5));
    // The one-element array becomes the compact text "[true]".
    EXPECT_EQ(rows[0][3].second.value, QVariant("[true]"));
}

TEST(SheetRowData, ElementsThatAreNotObjectsAreSkippedAndCounted)
{
    qsizetype skipped = -1;
    // Of the five elements, 2, "x" and [3] are not objects, so skipped ends at 3 and only the two
    // objects become rows.
    const QBTSheetRows rows = parse(R"([{"a": 1}, 2, "x", [3], {"b": 2}])", &skipped);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(keysOf(rows[1]), QStringList({"b"}));
    EXPECT_EQ(skipped, 3);
    // A top-level scalar counts as one skipped element and gives no rows.
    EXPECT_TRUE(parse("7", &skipped).isEmpty());
    EXPECT_EQ(skipped, 1);
}

TEST(SheetRowData, PackingLeavesOutNullsAndImagesThatDidNotLoadAndReadsHTMLAsPlainText)
{
    QImage red(3, 3, QImage::Format_ARGB32);
    red.fill(qRgb(255, 0, 0));
    QBTSheetRows rows{{{"name", {"text", "Pier"}},
                       {"gone", {"text", ZWNullValue()}},
                       {"photo", {"image", "http://127.0.0.1/red.png"}},
                       {"missing", {"image", "http://127.0.0.1/none.png"}},
                       {"about", {"inline-html", "<b>Sea</b> <img src=\"file:///etc/passwd\">view"}},
                       {"meta", {"json", "{\"a\":1}"}}}};
    ZWLogCapture log;
    // Only red.png is in the loaded-image map, so the none.png cell is dropped and logged.
    const QVariantList packed = QBTSheetRowData::packRowData(rows, {{"http://127.0.0.1/red.png", red}});
    ASSERT_EQ(packed.size(), 1);
    const QVariantMap cells = packed[0].toMap();
    // QVariantMap sorts its keys, so the expected list is alphabetical, not row order. The null
    // "gone" cell and the unloaded "missing" image are absent.
    EXPECT_EQ(cells.keys(), QStringList({"about", "meta", "name", "photo"}));
    EXPECT_EQ(cells.value("name"), QVariant("Pier"));
    EXPECT_EQ(cells.value("photo").value<QImage>(), red);
    EXPECT_EQ(cells.value("meta"), QVariant("{\"a\":1}"));
    // The picture is not read: only its replacement character stands in the text.
    const QString about = cells.value("about").toString();
    EXPECT_TRUE(about.startsWith("Sea ")) << about.toStdString();
    EXPECT_TRUE(about.endsWith("view")) << about.toStdString();
    EXPECT_FALSE(about.contains("root"));
    EXPECT_TRUE(log.contains("** could not load data sheet image from url: http://127.0.0.1/none.png"));
}

TEST(SheetRowData, OnlyHttpAndHttpsImageURLsAreLoadable)
{
    const std::pair<const char*, bool> cases[] = {
        {"http://127.0.0.1:8080/a.png", true}, {"https://example.com/a.png", true}, {"HTTP://EXAMPLE.COM/A.PNG", true},
        {"file:///etc/passwd", false},         {"data:image/png;base64,AAAA", false}, {"ftp://example.com/a.png", false},
        {"/tmp/a.png", false},                  {"", false},                          {"http:///nohost.png", false},
    };
    for (const auto& [url, loadable] : cases)
        EXPECT_EQ(QBTSheetRowData::isLoadableImageURL(url), loadable) << url;
}

TEST(SheetRowData, ImageURLsAreListedOnceInOrder)
{
    QBTSheetRows rows{{{"a", {"image", "http://h/1.png"}}, {"b", {"text", "http://h/2.png"}}},
                      {{"a", {"image", "http://h/3.png"}}, {"c", {"image", "http://h/1.png"}}}};
    // The "b" URL sits in a text cell and is ignored. 1.png appears twice but is listed once, at
    // its first position.
    EXPECT_EQ(QBTSheetRowData::imageURLs(rows), QStringList({"http://h/1.png", "http://h/3.png"}));
}
