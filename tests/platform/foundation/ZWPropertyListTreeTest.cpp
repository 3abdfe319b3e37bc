/*
 * Tests a reader that parses a property list, in XML or binary form, into a tree of nodes.
 * ZWPropertyList::propertyListFromData serves as the reference. variantOf walks a tree into the
 * same QVariant shape that reader returns, and readWithTree wraps one read with its error text.
 * Each test builds input with xml() or nested(), reads it, and compares the values or the reason
 * for a refusal. The cases cover agreement with the reference reader, XML text rules, binary
 * input, reals, a catalogue of bad input, and every truncation of one list.
 */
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
    // Only containers and references are handled here; every scalar kind falls through to default.
    switch (tree.type(node)) {
    case Type::Reference:
        // A reference becomes a one-entry map, the shape a dictionary holding a CF$UID integer has
        // in the reference reader's answer.
        return QVariantMap{{QStringLiteral("CF$UID"), qlonglong(tree.reference(node))}};
    case Type::Array: {
        QVariantList list;
        // Children form a chain from firstChild through nextSibling and end at kNone, so the list
        // keeps the document's order.
        for (auto n = tree.firstChild(node); n != ZWPropertyListTree::kNone; n = tree.nextSibling(n))
            list.append(variantOf(tree, n));
        // The walked number of children must agree with what count reports for the node.
        EXPECT_EQ(list.size(), tree.count(node));
        return list;
    }
    case Type::Dictionary: {
        QVariantMap map;
        for (auto n = tree.firstChild(node); n != ZWPropertyListTree::kNone; n = tree.nextSibling(n)) {
            // The key is stored on the child node, not on the dictionary.
            const std::string_view key = tree.key(n);
            // Looking the key up from the parent must land on this same child.
            EXPECT_EQ(tree.item(node, key), n) << key;
            map.insert(QString::fromUtf8(key.data(), qsizetype(key.size())), variantOf(tree, n));
        }
        // QVariantMap keeps one entry per key, so children sharing a key would leave the map
        // smaller than the walked number.
        EXPECT_EQ(map.size(), tree.count(node));
        return map;
    }
    default:
        // Strings, numbers, booleans, dates and data come back as the scalar QVariant the tree
        // holds.
        return tree.scalar(node);
    }
}

// Returns an invalid QVariant when the read fails and copies the error text into why, which may be
// null.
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

// Alternates arrays at even levels with one-key dictionaries at odd levels around a single true.
// For example, nested(3) gives <array><dict><key>k</key><array><true/></array></dict></array>, and
// nested(0) gives just <true/>.
QByteArray nested(int depth)
{
    QByteArray text;
    for (int i = 0; i < depth; ++i)
        text += i % 2 ? "<dict><key>k</key>" : "<array>";
    text += "<true/>";
    for (int i = depth - 1; i >= 0; --i)
        text += i % 2 ? "</dict>" : "</array>";
    return text;
}

// libplist's own reader is the oracle: the tree reads every list as it does.
TEST(ZWPropertyListTree, ReadsWhatLibplistReads)
{
    // A project archive kept among the golden files supplies one real-world case.
    QFile golden(PlinthGoldenPath(QStringLiteral("exports/every-kind-package/Patch.zwnsx")));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    // The cases reach entity and character references, CDATA, comments, whitespace around numbers,
    // both ends of the 64-bit range, -0, base 64 broken by whitespace, empty data, empty keys,
    // CF$UID dictionaries that are not references, markup with spaces and single quotes, and the
    // deepest nesting allowed.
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
        {"references in keys and texts",
         xml("<dict><key>a&amp;b</key><string>&#60;&#x3E;&#x10FFFF;</string><key>caf&#233;</key><integer>1</integer>"
             "<key>&lt;key&gt;</key><string>&quot;&amp;&quot;</string></dict>")},
        {"markup written another way",
         "<plist version='1.0' ><dict ><key >k</key ><string >v</string ><key>e</key><dict/>"
         "<key>n</key><integer >0x1F</integer></dict ></plist >"},
        {"numbers at the ends of 64 bits",
         xml("<array><integer>-9223372036854775808</integer><integer>0xFFFFFFFFFFFFFFFF</integer></array>")},
        {"containers nested as deep as allowed", xml(nested(ZWPropertyList::kMaxNestingDepth))},
    };
    // The reference reader must accept each case first; otherwise the case itself is bad, and the
    // test stops there.
    for (const auto& c : cases) {
        ZWError error;
        const QVariant expected = ZWPropertyList::propertyListFromData(c.data, nullptr, &error);
        ASSERT_TRUE(expected.isValid()) << c.name << ": " << error.description.toStdString();
        QString why;
        const QVariant read = readWithTree(c.data, &why);
        EXPECT_TRUE(read.isValid()) << c.name << ": " << why.toStdString();
        // Both values are printed through QDebug so a mismatch shows where the trees differ.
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
    // The comment and the processing instruction vanish while the text around them stays, so "a",
    // " " and "b" join into "a b".
    EXPECT_EQ(readWithTree(xml("<string>a<!-- note --> <?pi x?>b</string>")).toString(), QStringLiteral("a b"));
    // A literal CR LF becomes LF, and a lone CR also becomes LF.
    EXPECT_EQ(readWithTree(xml("<string>line\r\nbreak\rend</string>")).toString(), QStringLiteral("line\nbreak\nend"));
    // Character references escape the line-end rule: &#13;&#10; stays as CR LF.
    EXPECT_EQ(readWithTree(xml("<string>line&#13;&#10;break</string>")).toString(), QStringLiteral("line\r\nbreak"));
    // A byte order mark may open the text (libplist refuses it).
    EXPECT_EQ(readWithTree("\xef\xbb\xbf<plist><true/></plist>"), QVariant(true));
}

// A binary list written by ZWPropertyList must read into the same value it was written from, and
// the tree must report the binary format.
TEST(ZWPropertyListTree, TakesOverBinaryLists)
{
    // One entry of each scalar kind, plus a list nesting a map and an empty list.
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
    // The bplist signature confirms the writer really chose the binary form.
    ASSERT_TRUE(binary.startsWith("bplist"));
    ZWPropertyListTree tree;
    // A null error pointer is accepted by read.
    ASSERT_TRUE(tree.read(binary, nullptr));
    EXPECT_EQ(tree.format(), ZWPropertyListFormat::Binary);
    EXPECT_EQ(variantOf(tree, tree.root()), value);
}

// Reals follow C's reading of numbers: nan and the infinities in any of their spellings are
// accepted, a leading + is allowed, and overflow saturates to an infinity while underflow goes to
// zero.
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
    // 1e-999 is below the smallest double, so it reads as 0.
    EXPECT_EQ(reals[6].toDouble(), 0.0);
    EXPECT_EQ(reals[7].toDouble(), 2.5);
}

// Each bad input must be refused, and the reason must contain the expected phrase.
TEST(ZWPropertyListTree, RefusesBadListsWithTheReason)
{
    // One level deeper than kMaxNestingDepth.
    const QByteArray deep = nested(ZWPropertyList::kMaxNestingDepth + 1);
    QByteArray manyKeys = "<dict>";
    // The loop runs through i equal to kMaxDictionaryEntries inclusive, so the dictionary holds
    // one key more than allowed.
    for (int i = 0; i <= ZWPropertyList::kMaxDictionaryEntries; ++i)
        manyKeys += "<key>k" + QByteArray::number(i) + "</key><true/>";
    manyKeys += "</dict>";
    // A reason is matched as a substring of the description, so it may quote only part of the
    // message. In the unfinished-list case, chopped(9) removes "</plist>\n" and leaves the array
    // open.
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
        {"an unfinished list", xml("<array><true/>").chopped(9), "ends inside <array>"},
        {"an end tag of another element", xml("<array></dict>"), "the end tag </dict> does not close <array>"},
        {"an end tag that closes nothing", "<true/></plist>", "the end tag </plist> closes nothing"},
        {"a second list", "<plist><true/></plist><plist/>", "a <plist> element inside the list"},
        {"a malformed tag", xml("<dict key=1></dict>"), "the tag <dict> is malformed"},
        {"a '<' that starts no element", xml("<string>1 < 2</string>"), "a '<' that starts no element"},
        {"a lone ampersand", xml("<string>fish & chips</string>"), "a '&' that starts no reference"},
        {"a reference to U+0000", xml("<string>&#0;</string>"), "the reference &#0; names no character"},
        {"a reference to a surrogate", xml("<dict><key>&#xD800;</key><true/></dict>"), "names no character"},
        {"a reference past U+10FFFF", xml("<string>&#x110000;</string>"), "names no character"},
        {"a reference of too many digits", xml("<string>&#99999999999999999999;</string>"), "starts no reference"},
        {"a text that is not UTF-8", xml("<string>caf\xc3</string>"), "the text of a <string> is not UTF-8"},
        {"an overlong UTF-8 form", xml("<dict><key>\xc0\xaf</key><true/></dict>"), "the text of a <key> is not UTF-8"},
        {"a surrogate in UTF-8", xml("<string><![CDATA[\xed\xa0\x80]]></string>"), "is not UTF-8"},
        {"another encoding", "<?xml version=\"1.0\" encoding=\"UTF-16\"?><plist><true/></plist>", "is not UTF-8 but utf-16"},
        {"a document type of its own", "<!DOCTYPE plist [<!-- no entities -->]><plist><true/></plist>",
         "declares a document type of its own"},
        {"a document type after the list began", "<plist><!DOCTYPE plist><true/></plist>", "a document type inside the list"},
        {"the end inside a tag", "<plist><array><stri", "ends inside the tag <stri>"},
        {"the end inside a text", "<plist><string>abc", "ends inside <string>"},
        {"the end inside a comment", "<plist><!-- abc", "ends inside a comment"},
        {"the end inside CDATA", "<plist><string><![CDATA[abc]]", "ends inside CDATA"},
        {"the end inside the document type", "<!DOCTYPE plist \"abc>", "ends inside its document type"},
        {"an integer below 64 bits", xml("<integer>-9223372036854775809</integer>"), "is not a number"},
        {"an integer of 100 digits", xml("<integer>" + QByteArray(100, '7') + "</integer>"), "is not a number"},
        {"a real of 2,000 digits", xml("<real>" + QByteArray(2000, '7') + "</real>"), "is not a number"},
        {"base 64 with a last group of one", xml("<data>QUJDR</data>"), "is not base 64"},
        {"base 64 padded in the middle", xml("<data>QQ==QUJD</data>"), "is not base 64"},
        {"base 64 padded too much", xml("<data>QQ===</data>"), "is not base 64"},
        {"base 64 padded too early", xml("<data>Q===</data>"), "is not base 64"},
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

// Every list cut short before its end is refused, wherever the cut falls: inside a tag, a reference,
// a comment, CDATA, a multi-byte character or between values.
TEST(ZWPropertyListTree, RefusesEveryTruncation)
{
    // A single list that touches references, a four-byte character, CDATA, a comment and every
    // value kind, so cuts fall inside each construct.
    const QByteArray whole =
        xml("<dict><key>t&amp;x</key><string>caf\xc3\xa9 &#x1F600; <![CDATA[<raw>]]><!-- c --> end</string>"
            "<key>n</key><array><integer>-12</integer><real>2.5</real><true/><false/><data>SGVsbG8=</data>"
            "<date>2001-01-01T00:00:00Z</date><dict><key>CF$UID</key><integer>3</integer></dict></array></dict>");
    ASSERT_TRUE(readWithTree(whole).isValid());
    // end is the offset just past </plist>, so the trailing newline is never required. Every
    // prefix shorter than end, the empty one included, must be refused with a reason.
    const qsizetype end = whole.lastIndexOf("</plist>") + qsizetype(strlen("</plist>"));
    for (qsizetype n = 0; n < end; ++n) {
        QString why;
        EXPECT_FALSE(readWithTree(whole.left(n), &why).isValid()) << n;
        EXPECT_FALSE(why.isEmpty()) << n;
    }
}

} // namespace
