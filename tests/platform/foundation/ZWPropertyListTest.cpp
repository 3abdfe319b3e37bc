#include "ZWPropertyList.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

namespace {

void appendBigEndian(QByteArray& out, quint64 v, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out.append(char((v >> (8 * i)) & 0xff));
}

// A binary property list of `count` arrays, each holding the next (the last one empty), with
// 4-byte offsets and references. `objectOffset` replaces the offset of the first object when set.
QByteArray binaryChain(int count, bool loop = false, qint64 objectOffset = -1)
{
    QByteArray data("bplist00");
    QList<quint64> offsets;
    for (int i = 0; i < count; ++i) {
        offsets.append(quint64(data.size()));
        if (i < count - 1 || loop) {
            data.append(char(0xa1));
            appendBigEndian(data, loop && i == count - 1 ? 0 : quint64(i + 1), 4);
        } else {
            data.append(char(0xa0));
        }
    }
    if (objectOffset >= 0)
        offsets[0] = quint64(objectOffset);
    const quint64 table = quint64(data.size());
    for (quint64 o : offsets)
        appendBigEndian(data, o, 4);
    data.append(QByteArray(6, '\0'));
    data.append(char(4));
    data.append(char(4));
    appendBigEndian(data, quint64(count), 8);
    appendBigEndian(data, 0, 8);
    appendBigEndian(data, table, 8);
    return data;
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
        ZWPropertyListFormat read = ZWPropertyListFormat::XML;
        const QVariantMap back = ZWPropertyList::propertyListFromData(data, &read, &error).toMap();
        EXPECT_EQ(read, format);
        EXPECT_EQ(back.value("text"), value.value("text"));
        EXPECT_EQ(back.value("int").toLongLong(), -42);
        EXPECT_EQ(back.value("big").toLongLong(), std::numeric_limits<qint64>::max());
        EXPECT_EQ(back.value("real").toDouble(), 0.1);
        EXPECT_EQ(back.value("yes"), QVariant(true));
        EXPECT_EQ(back.value("data").toByteArray(), QByteArray("\0\1\2", 3));
        EXPECT_EQ(back.value("date").toDateTime(), value.value("date").toDateTime());
        EXPECT_EQ(back.value("list").toStringList(), (QStringList{"a", "b"}));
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
    for (int i = 0; i < 100000; ++i)
        deepXml.append("<dict><key>k</key>");
    QByteArray commentedXml("<?xml version=\"1.0\"?><plist version=\"1.0\"><array><!-- ");
    for (int i = 0; i < 1000; ++i)
        commentedXml.append("<array>");
    commentedXml.append(" --></array></plist>");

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
    };
    for (const auto& c : cases) {
        ZWError error;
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
    error = {};
    EXPECT_FALSE(ZWPropertyList::propertyListFromFile(dir.filePath("missing.plist"), nullptr, &error).isValid());
    EXPECT_EQ(error.code, ZWPropertyList::FileReadError);
}
