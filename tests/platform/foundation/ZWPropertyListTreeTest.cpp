#include "ZWPropertyListTree.h"

#include "PlinthTestSupport.h"

#include <QDebug>
#include <QFile>
#include <cmath>
#include <gtest/gtest.h>

namespace {

using Type = ZWPropertyListTree::Type;

// The tree in the form ZWPropertyList's libplist reader answers: maps, lists, scalars and
// {"CF$UID": n}. Each item of a dictionary is also looked up again by its key.
QVariant variantOf(const ZWPropertyListTree& tree, ZWPropertyListTree::Node node)
{
    switch (tree.type(node)) {
    case Type::Reference:
        return QVariantMap{{QStringLiteral("CF$UID"), qlonglong(tree.reference(node))}};
    case Type::Array: {
        QVariantList list;
        for (auto n = tree.firstChild(node); n != ZWPropertyListTree::kNone; n = tree.nextSibling(n))
            list.append(variantOf(tree, n));
        EXPECT_EQ(list.size(), tree.count(node));
        return list;
    }
    case Type::Dictionary: {
        QVariantMap map;
        for (auto n = tree.firstChild(node); n != ZWPropertyListTree::kNone; n = tree.nextSibling(n)) {
            const std::string_view key = tree.key(n);
            EXPECT_EQ(tree.item(node, key), n) << key;
            map.insert(QString::fromUtf8(key.data(), qsizetype(key.size())), variantOf(tree, n));
        }
        EXPECT_EQ(map.size(), tree.count(node));
        return map;
    }
    default:
        return tree.scalar(node);
    }
}

QVariant readWithTree(const QByteArray& data, QString* why = nullptr)
{
    ZWPropertyListTree tree;
    ZWError error;
    if (!tree.read(data, &error)) {
        if (why)
            *why = error.description;
        return {};
    }
    return variantOf(tree, tree.root());
}

QByteArray xml(const QByteArray& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n" +
           body + "\n</plist>\n";
}

// libplist's own reader is the oracle: the tree reads every list as it does.
TEST(ZWPropertyListTree, ReadsWhatLibplistReads)
{
    QFile golden(PlinthGoldenPath(QStringLiteral("exports/every-kind-package/Patch.zwnsx")));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    const struct {
        const char* name;
        QByteArray data;
    } cases[] = {
        {"a project archive written by the program", golden.readAll()},
        {"texts", xml("<array><string>a &amp; b &lt;c&gt; &quot;d&quot; &apos;e&apos;</string>"
                      "<string><![CDATA[<not a tag> & ]]>tail</string><string/><string></string>"
                      "<string>caf\xc3\xa9 &#x1F600; &#233;</string><!-- a comment --><string>  spaced\n\tout  </string></array>")},
        {"numbers", xml("<array><integer>0</integer><integer>-5</integer><integer>9223372036854775807</integer>"
                        "<integer>18446744073709551615</integer><integer> 42 </integer><real>1.5</real>"
                        "<real>-0.25</real><real>1e308</real><real>3</real><real>0.1</real><real>-0</real></array>")},
        {"dates, data and booleans",
         xml("<dict><key>d1</key><date>2001-01-01T00:00:00Z</date><key>d2</key><date>2026-12-14T06:03:08Z</date>"
             "<key>d3</key><date>1969-07-20T20:17:40Z</date><key>bytes</key><data>SGVsbG8s\n\tIHdvcmxk\n</data>"
             "<key>none</key><data/><key>empty</key><data></data><key>yes</key><true/><key>no</key><false/></dict>")},
        {"containers and references",
         xml("<dict><key>$top</key><dict><key>root</key><dict><key>CF$UID</key><integer>1</integer></dict></dict>"
             "<key>list</key><array><dict><key>CF$UID</key><integer>7</integer></dict><dict/><array/>"
             "<dict><key>CF$UID</key><string>not a reference</string></dict>"
             "<dict><key>CF$UID</key><integer>2</integer><key>more</key><true/></dict></array>"
             "<key></key><string>an empty key</string><key>nested</key><array><array><dict><key>x</key>"
             "<array/></dict></array></array></dict>")},
    };
    for (const auto& c : cases) {
        ZWError error;
        const QVariant expected = ZWPropertyList::propertyListFromData(c.data, nullptr, &error);
        ASSERT_TRUE(expected.isValid()) << c.name << ": " << error.description.toStdString();
        QString why;
        const QVariant read = readWithTree(c.data, &why);
        EXPECT_TRUE(read.isValid()) << c.name << ": " << why.toStdString();
        EXPECT_EQ(read, expected) << c.name << "\n"
                                  << QDebug::toString(read).toStdString() << "\n"
                                  << QDebug::toString(expected).toStdString();
    }
}

// Text is read as XML has it: a carriage return before a line feed is dropped (libplist keeps it; the
// archiver writes text holding carriage returns as bytes, never as XML text), comments and processing
// instructions inside a text are left out (libplist refuses them).
TEST(ZWPropertyListTree, ReadsTextAsXMLHasIt)
{
    EXPECT_EQ(readWithTree(xml("<string>a<!-- note --> <?pi x?>b</string>")).toString(), QStringLiteral("a b"));
    EXPECT_EQ(readWithTree(xml("<string>line\r\nbreak\rend</string>")).toString(), QStringLiteral("line\nbreak\nend"));
    EXPECT_EQ(readWithTree(xml("<string>line&#13;&#10;break</string>")).toString(), QStringLiteral("line\r\nbreak"));
}

TEST(ZWPropertyListTree, TakesOverBinaryLists)
{
    const QVariantMap value{
        {QStringLiteral("text"), QStringLiteral("caf\u00e9")},
        {QStringLiteral("number"), qlonglong(-7)},
        {QStringLiteral("real"), 2.5},
        {QStringLiteral("flag"), true},
        {QStringLiteral("bytes"), QByteArray("\x00\x01\x02", 3)},
        {QStringLiteral("when"), QDateTime::fromSecsSinceEpoch(1800000000, Qt::UTC)},
        {QStringLiteral("list"), QVariantList{qlonglong(1), QVariantMap{{QStringLiteral("k"), QStringLiteral("v")}},
                                              QVariantList{}}},
    };
    const QByteArray binary = ZWPropertyList::dataFromPropertyList(value, ZWPropertyListFormat::Binary);
    ASSERT_TRUE(binary.startsWith("bplist"));
    ZWPropertyListTree tree;
    ASSERT_TRUE(tree.read(binary, nullptr));
    EXPECT_EQ(tree.format(), ZWPropertyListFormat::Binary);
    EXPECT_EQ(variantOf(tree, tree.root()), value);
}

TEST(ZWPropertyListTree, ReadsRealsAsCDoes)
{
    const QVariantList reals =
        readWithTree(xml("<array><real>nan</real><real>+infinity</real><real>-infinity</real><real>inf</real>"
                         "<real>1e999</real><real>-1e999</real><real>1e-999</real><real>+2.5</real></array>"))
            .toList();
    ASSERT_EQ(reals.size(), 8);
    EXPECT_TRUE(std::isnan(reals[0].toDouble()));
    EXPECT_EQ(reals[1].toDouble(), INFINITY);
    EXPECT_EQ(reals[2].toDouble(), -INFINITY);
    EXPECT_EQ(reals[3].toDouble(), INFINITY);
    EXPECT_EQ(reals[4].toDouble(), INFINITY);
    EXPECT_EQ(reals[5].toDouble(), -INFINITY);
    EXPECT_EQ(reals[6].toDouble(), 0.0);
    EXPECT_EQ(reals[7].toDouble(), 2.5);
}

TEST(ZWPropertyListTree, RefusesBadListsWithTheReason)
{
    QByteArray deep;
    for (int i = 0; i < ZWPropertyList::kMaxNestingDepth + 1; ++i)
        deep += "<array>";
    for (int i = 0; i < ZWPropertyList::kMaxNestingDepth + 1; ++i)
        deep += "</array>";
    QByteArray manyKeys = "<dict>";
    for (int i = 0; i <= ZWPropertyList::kMaxDictionaryEntries; ++i)
        manyKeys += "<key>k" + QByteArray::number(i) + "</key><true/>";
    manyKeys += "</dict>";
    const struct {
        const char* name;
        QByteArray data;
        const char* reason;
    } cases[] = {
        {"nothing", "", "empty"},
        {"no value", xml(""), "holds no value"},
        {"two values", xml("<true/><false/>"), "more than one value"},
        {"a key without a value", xml("<dict><key>a</key></dict>"), "the key \"a\" has no value"},
        {"two keys in a row", xml("<dict><key>a</key><key>b</key><true/></dict>"), "the key \"a\" has no value"},
        {"a value without a key", xml("<dict><string>x</string></dict>"), "a value without a key"},
        {"a key in an array", xml("<array><key>a</key></array>"), "a <key> outside a dictionary"},
        {"an unknown element", xml("<array><foo/></array>"), "unknown element <foo>"},
        {"text between values", xml("<array>text</array>"), "text outside a value"},
        {"an element inside a text", xml("<string><b>x</b></string>"), "an element <b> inside <string>"},
        {"declared entities", "<!DOCTYPE plist [<!ENTITY a \"aaaa\">]><plist><string>&a;</string></plist>",
         "declares entities"},
        {"an undeclared entity", xml("<string>&a;</string>"), "the undeclared entity &a;"},
        {"nested too deeply", xml(deep), "nested too deeply"},
        {"too many keys", xml(manyKeys), "a dictionary of more than 4096 keys"},
        {"an integer that is not one", xml("<integer>12x</integer>"), "the integer \"12x\" is not a number"},
        {"an integer beyond 64 bits", xml("<integer>18446744073709551616</integer>"), "is not a number"},
        {"a real that is not one", xml("<real>1.5.5</real>"), "the real \"1.5.5\" is not a number"},
        {"data that is not base 64", xml("<data>@@@@</data>"), "is not base 64"},
        {"a date that is not one", xml("<date>yesterday</date>"), "the date \"yesterday\" is not a time"},
        {"a boolean with text", xml("<true>yes</true>"), "a boolean holds text"},
        {"an unfinished list", xml("<array><true/>").chopped(9), "not a property list"},
    };
    for (const auto& c : cases) {
        QString why;
        EXPECT_FALSE(readWithTree(c.data, &why).isValid()) << c.name;
        EXPECT_TRUE(why.contains(QLatin1String(c.reason))) << c.name << ": " << why.toStdString();
    }
    QString why;
    readWithTree(xml("<dict>\n<key>a</key>\n</dict>"), &why);
    EXPECT_TRUE(why.contains(QLatin1String("(line 6)"))) << why.toStdString();
}

} // namespace
