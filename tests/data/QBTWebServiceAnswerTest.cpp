// A web service's rows as a reload takes them, and the decoding of fetched pictures under their bounds.
// Expected rows, columns and addresses are written out by hand.

#include "QBTSheetImageLoader.h"
#include "QBTWebServiceAnswer.h"

#include <QBuffer>
#include <QtEndian>
#include <gtest/gtest.h>
#include <zlib.h>

namespace webserviceanswer_test {

QBTSheetRowRecord answerRow(const QList<QPair<QString, QString>>& cells)
{
    QBTSheetRowRecord row;
    for (const auto& [name, type] : cells)
        row.append({name, {type, QStringLiteral("http://host.test/%1.png").arg(name)}});
    return row;
}

QByteArray answerPNG(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(QColor(10, 200, 30));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A PNG whose header claims `width` × `height` (CRC fixed so that readers take the header).
QByteArray answerPNGClaiming(quint32 width, quint32 height)
{
    QByteArray png = answerPNG(2, 2);
    // The IHDR chunk: length (4), "IHDR" (4), width and height at 16 and 20, CRC after its 13 bytes.
    qToBigEndian(width, png.data() + 16);
    qToBigEndian(height, png.data() + 20);
    const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef*>(png.constData() + 12), 17));
    qToBigEndian(crc, png.data() + 29);
    return png;
}

TEST(WebServiceAnswer, KeepsTheFirstHundredRowsAndTheFirstRowsKeyOrder)
{
    QBTSheetRows rows;
    for (int i = 0; i < 150; ++i)
        rows.append(answerRow({{QStringLiteral("zeta"), QStringLiteral("text")}, {QStringLiteral("alpha"), QStringLiteral("image")}}));
    const std::optional<QBTWebServiceAnswer> answer = QBTWebServiceAnswer::fromRows(rows);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->rows.size(), 100);
    EXPECT_EQ(answer->droppedRows, 50);
    EXPECT_EQ(answer->columns, (QStringList{QStringLiteral("zeta"), QStringLiteral("alpha")}));
    EXPECT_EQ(answer->fetchableImageURLs(), QStringList{QStringLiteral("http://host.test/alpha.png")});

    EXPECT_FALSE(QBTWebServiceAnswer::fromRows({}));
    EXPECT_FALSE(QBTWebServiceAnswer::fromRows({QBTSheetRowRecord{}, answerRow({{QStringLiteral("a"), QStringLiteral("text")}})}));

    // Only http and https addresses are fetched.
    QBTSheetRowRecord schemes;
    for (const char* url : {"file:///etc/passwd", "data:image/png;base64,AAAA", "picture.png", "ftp://host.test/a.png",
                            "https://host.test/b.png", "http://host.test/c.png"})
        schemes.append({QString::fromLatin1(url), {QStringLiteral("image"), QString::fromLatin1(url)}});
    EXPECT_EQ(QBTWebServiceAnswer::fromRows({schemes})->fetchableImageURLs(),
              (QStringList{QStringLiteral("https://host.test/b.png"), QStringLiteral("http://host.test/c.png")}));
}

TEST(WebServiceAnswer, PicturesAreDecodedOnlyWithinTheirBounds)
{
    const QByteArray small = answerPNG(3, 2);
    const struct {
        const char* what;
        QByteArray data;
        qint64 maximum;
        QSize size; // (0, 0): refused, a null image
    } cases[] = {{"a small picture", small, 10 * 1024 * 1024, QSize(3, 2)},
                 {"a body over the bound", small, small.size() - 1, QSize(0, 0)},
                 {"no picture", QByteArray("<html>no</html>"), 1024, QSize(0, 0)},
                 {"nothing", QByteArray(), 1024, QSize(0, 0)},
                 {"a header claiming 60000 x 60000", answerPNGClaiming(60000, 60000), 1024, QSize(0, 0)},
                 {"a header claiming 7000 x 7000 (over 128 MiB decoded)", answerPNGClaiming(7000, 7000), 1024, QSize(0, 0)}};
    for (const auto& c : cases) {
        const QImage image = QBTSheetImageLoader::decodeImageData(c.data, c.maximum);
        EXPECT_EQ(image.size(), c.size) << c.what;
        EXPECT_EQ(image.isNull(), c.size.isEmpty()) << c.what;
    }
}

} // namespace webserviceanswer_test
