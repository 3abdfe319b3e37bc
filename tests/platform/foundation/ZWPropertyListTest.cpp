/*
 * Tests ZWPropertyList reading and writing in XML and binary. The helpers build binary lists by
 * hand so that inputs can be deep, self-referencing, shared, truncated or oversized. BinaryList
 * collects encoded objects, and data() lays them after a "bplist00" header, followed by a table of
 * 4-byte offsets and a trailer. The tests check round trips in both formats and refusal of
 * unwritable values with WriteInvalidError. They also check refusal of hostile input with an
 * error, file errors, and that ZWAppendPropertyListXML matches libplist's own XML byte for byte.
 */
#include "ZWPropertyList.h"
#include "ZWPropertyListXML.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <QUuid>
#include <cmath>
#include <functional>
#include <limits>
#include <gtest/gtest.h>

namespace {

// Writes the low `bytes` bytes of v, most significant first. For example, v = 0x0102 with bytes =
// 4 appends 00 00 01 02.
void appendBigEndian(QByteArray& out, quint64 v, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out.append(char((v >> (8 * i)) & 0xff));
}

// A binary property list made object by object, with 4-byte offsets and references.
struct BinaryList {
    // An object's position in this list is its reference number.
    QList<QByteArray> objects;

    // The type goes in the high nibble. A count below 15 fits in the low nibble, so type 0xa with
    // count 3 gives 0xa3. A larger count sets the nibble to 0x0f and follows it with an 8-byte
    // integer, so count 20 gives 0xaf, 0x13, then 20 in 8 bytes.
    static QByteArray marker(int type, quint64 count)
    {
        QByteArray out;
        if (count < 15) {
            out.append(char((type << 4) | int(count)));
        } else {
            out.append(char((type << 4) | 0x0f));
            out.append(char(0x13)); // an 8-byte integer follows
            appendBigEndian(out, count, 8);
        }
        return out;
    }
    int add(const QByteArray& object)
    {
        objects.append(object);
        return int(objects.size() - 1);
    }
    int ascii(const QByteArray& text) { return add(marker(0x5, quint64(text.size())) + text); }
    // The count is in UTF-16 code units, each written as 2 big-endian bytes.
    int utf16(const QString& text)
    {
        QByteArray out = marker(0x6, quint64(text.size()));
        for (QChar c : text)
            appendBigEndian(out, c.unicode(), 2);
        return add(out);
    }
    int boolean() { return add(QByteArray(1, char(0x09))); }
    // Always 8 bytes wide, whatever the value.
    int integer(quint64 v)
    {
        QByteArray out(1, char(0x13));
        appendBigEndian(out, v, 8);
        return add(out);
    }
    // Each reference is 4 bytes, matching the reference width in the trailer.
    int array(const QList<int>& items)
    {
        QByteArray out = marker(0xa, quint64(items.size()));
        for (int i : items)
            appendBigEndian(out, quint64(i), 4);
        return add(out);
    }
    // All key references come first, then all value references. The count is keys.size(), so both
    // lists must be the same length.
    int dictionary(const QList<int>& keys, const QList<int>& values)
    {
        QByteArray out = marker(0xd, quint64(keys.size()));
        for (int i : keys + values)
            appendBigEndian(out, quint64(i), 4);
        return add(out);
    }
    // Reserves an object to be set later (for lists that refer forward).
    int reserve() { return add(QByteArray()); }
    void set(int index, const QByteArray& object) { objects[index] = object; }

    // top is the index of the root object. A non-negative firstOffset replaces object 0's recorded
    // offset, for example to point past the end. The trailer is 6 zero bytes, then the two 4s
    // giving offset and reference widths, then the object count, the top index and the table's
    // start, each in 8 bytes.
    QByteArray data(int top, qint64 firstOffset = -1) const
    {
        QByteArray out("bplist00");
        QList<quint64> offsets;
        for (const QByteArray& o : objects) {
            offsets.append(quint64(out.size()));
            out.append(o);
        }
        if (firstOffset >= 0)
            offsets[0] = quint64(firstOffset);
        const quint64 table = quint64(out.size());
        for (quint64 o : offsets)
            appendBigEndian(out, o, 4);
        out.append(QByteArray(6, '\0'));
        out.append(char(4));
        out.append(char(4));
        appendBigEndian(out, quint64(objects.size()), 8);
        appendBigEndian(out, quint64(top), 8);
        appendBigEndian(out, table, 8);
        return out;
    }
};

// `count` arrays, each holding the next (the last one empty, or holding the first with `loop`).
QByteArray binaryChain(int count, bool loop = false, qint64 objectOffset = -1)
{
    // Every slot is reserved first, so array i can refer to i + 1 before that object is set.
    BinaryList list;
    for (int i = 0; i < count; ++i)
        list.reserve();
    for (int i = 0; i < count; ++i) {
        // With count 3 and loop set, the links are 0→1, 1→2 and 2→0. Without loop, the last array
        // is empty.
        QByteArray o = BinaryList::marker(0xa, i < count - 1 || loop ? 1 : 0);
        if (i < count - 1 || loop)
            appendBigEndian(o, loop && i == count - 1 ? 0 : quint64(i + 1), 4);
        list.set(i, o);
    }
    return list.data(0, objectOffset);
}

// `levels` arrays, each holding the next one twice: a tree of 2^levels leaves.
QByteArray binaryDoublingChain(int levels)
{
    // There are only levels + 1 objects, but expanded the tree has 2^levels leaves and
    // 2^(levels+1) − 1 nodes. That is 8191 nodes for 12 levels, 524287 for 18, and about 2.2e12
    // for 40.
    BinaryList list;
    int next = list.boolean();
    for (int i = 0; i < levels; ++i)
        next = list.array({next, next});
    return list.data(next);
}

// A dictionary of `count` keys "k<n>" (binary, or XML when `xml`).
QByteArray dictionaryOfKeys(int count, bool xml)
{
    if (xml) {
        QByteArray text("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>");
        for (int i = 0; i < count; ++i)
            text += "<key>k" + QByteArray::number(i) + "</key><true/>";
        return text + "</dict></plist>";
    }
    BinaryList list;
    // Every value shares one boolean object, and each key is its own ASCII string.
    const int value = list.boolean();
    QList<int> keys, values;
    for (int i = 0; i < count; ++i) {
        keys.append(list.ascii("k" + QByteArray::number(i)));
        values.append(value);
    }
    return list.data(list.dictionary(keys, values));
}

// A dictionary whose one key is `key`.
QByteArray dictionaryWithKey(const std::function<int(BinaryList&)>& key)
{
    // The callback adds the key object to the list and returns its index, so tests can try odd or
    // non-string keys.
    BinaryList list;
    const int k = key(list);
    const int value = list.boolean();
    return list.data(list.dictionary({k}, {value}));
}

} // namespace

TEST(ZWPropertyList, RoundTripsInBothFormats)
{
    QVariantHash hash{{"zeta", 1}, {"alpha", 2}};
    const QVariantMap value{
        {"text", QStringLiteral("Grüße <&> \"quoted\"\r\n")},
        {"int", -42},
        {"big", std::numeric_limits<qint64>::max()},
        {"real", 0.1},
        {"yes", true},
        {"data", QByteArray("\0\1\2", 3)},
        {"date", QDateTime::fromMSecsSinceEpoch(1700000000000, Qt::UTC)},
        {"list", QStringList{"a", "b"}},
        {"hash", hash},
        {"nested", QVariantMap{{"empty", QVariantList()}, {"map", QVariantMap()}}},
    };
    for (const auto format : {ZWPropertyListFormat::XML, ZWPropertyListFormat::Binary}) {
        ZWError error;
        const QByteArray data = ZWPropertyList::dataFromPropertyList(value, format, &error);
        ASSERT_FALSE(data.isEmpty()) << error.description.toStdString();
        // read starts as XML, so only the binary pass shows that the detected format is written
        // back.
        ZWPropertyListFormat read = ZWPropertyListFormat::XML;
        const QVariantMap back = ZWPropertyList::propertyListFromData(data, &read, &error).toMap();
        EXPECT_EQ(read, format);
        // Non-ASCII text, XML special characters and CR LF must all survive exactly.
        EXPECT_EQ(back.value("text"), value.value("text"));
        EXPECT_EQ(back.value("int").toLongLong(), -42);
        EXPECT_EQ(back.value("big").toLongLong(), std::numeric_limits<qint64>::max());
        EXPECT_EQ(back.value("real").toDouble(), 0.1);
        EXPECT_EQ(back.value("yes"), QVariant(true));
        EXPECT_EQ(back.value("data").toByteArray(), QByteArray("\0\1\2", 3));
        EXPECT_EQ(back.value("date").toDateTime(), value.value("date").toDateTime());
        EXPECT_EQ(back.value("list").toStringList(), (QStringList{"a", "b"}));
        // The hash comes back as a map, with its ints as qint64.
        EXPECT_EQ(back.value("hash").toMap(), (QVariantMap{{"alpha", 2LL}, {"zeta", 1LL}}));
        EXPECT_EQ(back.value("nested").toMap().value("empty").toList().size(), 0);
    }
    // Hash order never shows in the bytes.
    QVariantHash other;
    other.insert("alpha", 2);
    other.insert("zeta", 1);
    EXPECT_EQ(ZWPropertyList::dataFromPropertyList(QVariantMap{{"hash", hash}}, ZWPropertyListFormat::XML),
              ZWPropertyList::dataFromPropertyList(QVariantMap{{"hash", other}}, ZWPropertyListFormat::XML));
}

TEST(ZWPropertyList, RefusesValuesTheFormatCannotHold)
{
    // Each case must give empty data and WriteInvalidError: a UUID, a null QVariant, control
    // characters in an XML string or key, NUL in binary, and a date in 1800.
    const struct {
        const char* what;
        QVariant value;
        ZWPropertyListFormat format;
    } cases[] = {
        {"a type of its own", QVariantMap{{"id", QUuid::createUuid()}}, ZWPropertyListFormat::Binary},
        {"nothing", QVariantList{QVariant()}, ZWPropertyListFormat::XML},
        {"control character in XML", QStringLiteral("bell\x07"), ZWPropertyListFormat::XML},
        {"control character in a key", QVariantMap{{QStringLiteral("k\x01"), 1}}, ZWPropertyListFormat::XML},
        {"NUL in any format", QString(QChar(0)), ZWPropertyListFormat::Binary},
        {"date out of range", QDateTime(QDate(1800, 1, 1), QTime(0, 0), Qt::UTC), ZWPropertyListFormat::XML},
    };
    for (const auto& c : cases) {
        ZWError error;
        EXPECT_TRUE(ZWPropertyList::dataFromPropertyList(c.value, c.format, &error).isEmpty()) << c.what;
        EXPECT_EQ(error.code, ZWPropertyList::WriteInvalidError) << c.what;
    }
    // What XML cannot carry, binary can.
    EXPECT_FALSE(ZWPropertyList::dataFromPropertyList(QStringLiteral("bell\x07"), ZWPropertyListFormat::Binary).isEmpty());
}

TEST(ZWPropertyList, RefusesInputThatWouldHurtTheParser)
{
    QByteArray deepXml("<?xml version=\"1.0\"?><plist version=\"1.0\">");
    // 100000 dictionaries are opened and never closed.
    for (int i = 0; i < 100000; ++i)
        deepXml.append("<dict><key>k</key>");
    QByteArray commentedXml("<?xml version=\"1.0\"?><plist version=\"1.0\"><array><!-- ");
    // The 1000 <array> tags sit inside a comment, and the case expects a readable result.
    for (int i = 0; i < 1000; ++i)
        commentedXml.append("<array>");
    commentedXml.append(" --></array></plist>");

    // Readable means a valid value and a null error; refused means an invalid value and a non-null
    // error. The binary cases cover the nesting limit, a cycle, an offset past the end, truncation
    // and exponential sharing. Dictionary keys must be strings without NUL, and at most
    // kMaxDictionaryEntries entries are allowed in both formats.
    const struct {
        const char* what;
        QByteArray data;
        bool readable;
    } cases[] = {
        {"nothing", QByteArray(), false},
        {"not a property list", "{ json: true }", false},
        {"XML nested far too deep", deepXml, false},
        {"XML with tags inside a comment", commentedXml, true},
        {"binary chain at the limit", binaryChain(ZWPropertyList::kMaxNestingDepth), true},
        {"binary chain far too deep", binaryChain(100000), false},
        {"binary that contains itself", binaryChain(3, true), false},
        {"binary offset out of range", binaryChain(3, false, 1 << 20), false},
        {"binary truncated", binaryChain(3).left(30), false},
        {"binary sharing a list a little", binaryDoublingChain(12), true},
        {"binary sharing lists to an exponential tree", binaryDoublingChain(40), false},
        {"binary sharing lists to half a million copies", binaryDoublingChain(18), false},
        {"binary key in UTF-16", dictionaryWithKey([](BinaryList& l) { return l.utf16(QStringLiteral("ké")); }), true},
        {"binary key in UTF-16 holding U+0000",
         dictionaryWithKey([](BinaryList& l) { return l.utf16(QStringLiteral("a") + QChar(0)); }), false},
        {"binary key in ASCII holding NUL", dictionaryWithKey([](BinaryList& l) { return l.ascii(QByteArray("a\0b", 3)); }),
         false},
        {"binary key that is a number", dictionaryWithKey([](BinaryList& l) { return l.integer(7); }), false},
        {"XML dictionary at the size limit", dictionaryOfKeys(ZWPropertyList::kMaxDictionaryEntries, true), true},
        {"XML dictionary over the size limit", dictionaryOfKeys(ZWPropertyList::kMaxDictionaryEntries + 1, true), false},
        {"binary dictionary at the size limit", dictionaryOfKeys(ZWPropertyList::kMaxDictionaryEntries, false), true},
        {"binary dictionary over the size limit", dictionaryOfKeys(ZWPropertyList::kMaxDictionaryEntries + 1, false), false},
    };
    for (const auto& c : cases) {
        ZWError error;
        // The format pointer may be null.
        const QVariant v = ZWPropertyList::propertyListFromData(c.data, nullptr, &error);
        EXPECT_EQ(v.isValid(), c.readable) << c.what;
        EXPECT_EQ(error.isNull(), c.readable) << c.what << ": " << error.description.toStdString();
    }
}

TEST(ZWPropertyList, FilesAreReadAndWrittenWithErrors)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Info.plist"));
    ZWError error;
    ASSERT_TRUE(ZWPropertyList::writePropertyListToFile(QVariantMap{{"CFBundleName", "App"}}, path,
                                                        ZWPropertyListFormat::XML, &error));
    EXPECT_EQ(ZWPropertyList::propertyListFromFile(path).toMap().value("CFBundleName").toString(), QStringLiteral("App"));

    // A failed write leaves the old file as it was.
    EXPECT_FALSE(ZWPropertyList::writePropertyListToFile(QVariantMap{{"bad", QVariant()}}, path,
                                                         ZWPropertyListFormat::XML, &error));
    EXPECT_EQ(ZWPropertyList::propertyListFromFile(path).toMap().value("CFBundleName").toString(), QStringLiteral("App"));
    EXPECT_FALSE(ZWPropertyList::writePropertyListToFile(QVariantMap(), dir.filePath("no/such/folder/x.plist"),
                                                         ZWPropertyListFormat::XML, &error));
    EXPECT_EQ(error.code, ZWPropertyList::FileWriteError);
    // Clears the earlier write error, so the next check sees only the read's code.
    error = {};
    EXPECT_FALSE(ZWPropertyList::propertyListFromFile(dir.filePath("missing.plist"), nullptr, &error).isValid());
    EXPECT_EQ(error.code, ZWPropertyList::FileReadError);
}

// libplist's own writer is the oracle: appendXML writes the same bytes for every kind of node, data
// of every line length at every depth, empty containers, texts and keys that need escaping.
TEST(ZWPropertyList, AppendsXMLAsLibplistWritesIt)
{
    plist_t root = plist_new_dict();
    plist_dict_set_item(root, "yes", plist_new_bool(1));
    plist_dict_set_item(root, "no", plist_new_bool(0));
    plist_dict_set_item(root, "a <key> & more", plist_new_string("a <text> & \"quotes\"\nover lines"));
    plist_dict_set_item(root, "", plist_new_string(""));
    plist_dict_set_item(root, "empty dictionary", plist_new_dict());
    plist_dict_set_item(root, "empty array", plist_new_array());
    plist_dict_set_item(root, "reference", plist_new_uid(6747));
    plist_dict_set_item(root, "when", plist_new_date(-1000000, 0));
    plist_t numbers = plist_new_array();
    // Signed values, including the minimum and maximum, go in through plist_new_uint as their bit
    // patterns.
    for (const qint64 v : {qint64(0), qint64(-1), qint64(100000), std::numeric_limits<qint64>::min(),
                           std::numeric_limits<qint64>::max()})
        plist_array_append_item(numbers, plist_new_uint(uint64_t(v)));
    // The reals include both zeros, a subnormal, NaN and both infinities.
    for (const double v : {0.0, -0.0, 1.0, 0.1, -0.25, 100.952, 1e308, 4.9e-324, 1e21, double(NAN), double(INFINITY),
                           -double(INFINITY)})
        plist_array_append_item(numbers, plist_new_real(v));
    plist_dict_set_item(root, "numbers", numbers);
    // Data at depths 1 to 11 (lines narrow with the indent down to 8 tabs), of 0 to 130 bytes.
    plist_t nest = root;
    // Each depth adds an array of ten data items. The first array goes under root's "nested" key,
    // and each later one is appended to the array before it.
    for (int depth = 1; depth <= 11; ++depth) {
        plist_t level = plist_new_array();
        for (int length : {0, 1, 2, 3, 38, 39, 40, 57, 58, 130}) {
            QByteArray bytes(length, '\0');
            for (int i = 0; i < length; ++i)
                bytes[i] = char(i * 37 + depth);
            plist_array_append_item(level, plist_new_data(bytes.constData(), uint64_t(length)));
        }
        if (plist_get_node_type(nest) == PLIST_DICT)
            plist_dict_set_item(nest, "nested", level);
        else
            plist_array_append_item(nest, level);
        nest = level;
    }
    // Both the whole tree and the numbers array alone are written at depth 0 between the prolog
    // and epilog, then compared with libplist's XML serialization.
    for (plist_t node : {root, numbers}) {
        QByteArray written = ZWPropertyListXMLProlog();
        ZWAppendPropertyListXML(written, node, 0);
        written += ZWPropertyListXMLEpilog();
        EXPECT_EQ(written.toStdString(), ZWPropertyList::serialize(node, ZWPropertyListFormat::XML).toStdString());
    }
    // Freeing root also frees every node attached to it, including numbers.
    plist_free(root);
}
