/*
 * Checks that KMPixelBuffer writes and reads image files, using decoders outside the library where
 * it can. PNG output goes through a Python PNG reader run with python3, and JPEG output goes
 * through djpeg. Files are read back and re-encoded to compare bytes. Failed writes are checked
 * for their error codes and for leaving no file behind. Common formats, GIF, serialised buffers
 * and broken or missing files are read. The helpers in the anonymous namespace hide the child
 * process, the UTF-16 path conversion and the request map, so each test works with QString paths
 * only.
 */
#include "KMPixelBuffer.h"
#include "KMUtilities.h"
#include "VendrilTestHelpers.h"

#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// An independent PNG reader: chunks and CRCs checked, IDAT inflated with zlib, rows unfiltered.
// Prints "width height" and then every pixel as RRGGBBAA.
const char kPythonPNGReader[] = R"(
import struct, sys, zlib
data = open(sys.argv[1], 'rb').read()
assert data[:8] == b'\x89PNG\r\n\x1a\n', 'signature'
pos, idat, ihdr = 8, b'', None
while pos < len(data):
    length, kind = struct.unpack('>I4s', data[pos:pos + 8])
    body = data[pos + 8:pos + 8 + length]
    crc = struct.unpack('>I', data[pos + 8 + length:pos + 12 + length])[0]
    assert zlib.crc32(kind + body) & 0xffffffff == crc, 'crc'
    if kind == b'IHDR': ihdr = struct.unpack('>IIBBBBB', body)
    if kind == b'IDAT': idat += body
    pos += 12 + length
w, h, depth, ctype, _, _, interlace = ihdr
assert depth == 8 and interlace == 0 and ctype in (2, 6), ihdr
bpp = 4 if ctype == 6 else 3
raw, stride, prev, out = zlib.decompress(idat), w * bpp, bytearray(w * bpp), []
for y in range(h):
    f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
    for i in range(stride):
        a = line[i - bpp] if i >= bpp else 0
        b, c = prev[i], (prev[i - bpp] if i >= bpp else 0)
        if f == 1: line[i] = (line[i] + a) & 255
        elif f == 2: line[i] = (line[i] + b) & 255
        elif f == 3: line[i] = (line[i] + (a + b) // 2) & 255
        elif f == 4:
            p = a + b - c; pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
    for x in range(w):
        px = line[x * bpp:(x + 1) * bpp] + (b'' if bpp == 4 else b'\xff')
        out.append(px.hex())
    prev = line
print(w, h)
print(' '.join(out))
)";

// Waits up to 30 seconds for the program. On timeout, a crash or a nonzero exit it returns one
// line starting "failed: " followed by standard error, so a caller that checks the line count
// fails with that text shown. Otherwise it returns the non-empty lines of standard output. The raw
// bytes also go to output when given, which binary data such as a PPM needs, since splitting it
// into lines would lose bytes.
QStringList runTool(const QString& program, const QStringList& arguments, QByteArray* output = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    // The exit code is only read once the exit status shows a normal exit, because the checks are
    // joined with || and stop at the first failure.
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {QStringLiteral("failed: ") + QString::fromUtf8(process.readAllStandardError())};
    const QByteArray out = process.readAllStandardOutput();
    if (output)
        *output = out;
    return QString::fromUtf8(out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// A null formatID leaves the format key out of the request, so the library picks the format from
// the path's extension; the last failure test relies on this. The UTF-16 path and the map are
// freed whatever the write returns. error may be null.
bool writeFile(KMPixelBufferRef buffer, const QString& path, const char* formatID, double quality, KMError* error)
{
    KMMapRef request = KMMapCreateMutable();
    if (formatID)
        KMMapSetUTF8(request, kKMPixelBufferFormatRequestKey_FileFormatID, formatID);
    KMMapSetDouble(request, kKMPixelBufferFormatRequestKey_CompressionQuality, quality);
    size_t length = 0;
    // The library takes the path as a UTF-16 buffer plus a unit count, so length must travel with
    // it.
    char16_t* unipath = KMStrCopyUTF16FromNSString(path, &length);
    const bool ok = KMPixelBufferWriteAsFileToPath(buffer, unipath, length, request, error);
    KMStrUnibufferDestroy(unipath);
    KMMapDestroy(request);
    return ok;
}

// Uses the same path conversion as writeFile with no options. It returns null with error filled on
// failure; otherwise the caller owns the buffer and must release it.
KMPixelBufferRef readFile(const QString& path, KMError* error)
{
    size_t length = 0;
    char16_t* unipath = KMStrCopyUTF16FromNSString(path, &length);
    KMPixelBufferRef buffer = KMPixelBufferCreateFromFileAtPath(unipath, length, nullptr, error);
    KMStrUnibufferDestroy(unipath);
    return buffer;
}

} // namespace

TEST(KMPixelBufferFiles, PNGOpensInAnIndependentDecoderWithItsPixels)
{
    QTemporaryDir dir;
    // 3 × 2: opaque colours and a half-transparent red (premultiplied 0x80800000 = straight red at 128).
    KMPixelBufferRef buffer = makeBuffer(3, 2, {0xffff0000, 0xff00ff00, 0xff0000ff, 0x80800000, 0x00000000, 0xff102030});
    const QString path = dir.filePath(QStringLiteral("screen.png"));
    KMError error = {};
    ASSERT_TRUE(writeFile(buffer, path, "public.png", 0.9, &error)) << (error.message ? error.message : "");

    const QStringList lines = runTool(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromUtf8(kPythonPNGReader), path});
    ASSERT_EQ(lines.size(), 2) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("3 2"));
    // The reader prints RRGGBBAA with straight alpha. So 0xff102030 prints as 102030ff, and the
    // premultiplied 0x80800000 prints as ff000080.
    EXPECT_EQ(lines[1], QStringLiteral("ff0000ff 00ff00ff 0000ffff ff000080 00000000 102030ff"));

    // Reading it back gives the pixels (premultiplied again); the same pixels give the same file.
    KMPixelBufferRef back = readFile(path, &error);
    ASSERT_NE(back, nullptr);
    // Exact equality means the half-transparent red, stored straight as 255 at alpha 128, comes
    // back premultiplied as 0x80800000 with no rounding loss.
    EXPECT_EQ(wordsOf(back), wordsOf(buffer));
    QFile first(path);
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    const QByteArray bytes = first.readAll();
    const QString again = dir.filePath(QStringLiteral("again.png"));
    // A null error pointer is accepted by writeFile.
    ASSERT_TRUE(writeFile(back, again, "public.png", 0.9, nullptr));
    QFile second(again);
    ASSERT_TRUE(second.open(QIODevice::ReadOnly));
    // Byte-for-byte equality requires the PNG encoder to give the same output for the same pixels
    // and quality.
    EXPECT_EQ(second.readAll(), bytes);
    KMPixelBufferRelease(back);
    KMPixelBufferRelease(buffer);
}

TEST(KMPixelBufferFiles, JPEGOpensInAnIndependentDecoderWithItsSize)
{
    QTemporaryDir dir;
    std::vector<uint32_t> words(37 * 21);
    for (size_t i = 0; i < words.size(); ++i)
        words[i] = 0xff000000u | uint32_t(i * 2654435761u >> 8);
    KMPixelBufferRef buffer = makeBuffer(37, 21, words, kKMPixelFormat_AlphaFirst);
    const QString path = dir.filePath(QStringLiteral("photo.jpg"));
    ASSERT_TRUE(writeFile(buffer, path, "public.jpeg", 0.8, nullptr));

    QByteArray ppm;
    const QString djpeg = QStandardPaths::findExecutable(QStringLiteral("djpeg"));
    ASSERT_FALSE(djpeg.isEmpty()) << "djpeg (libjpeg-turbo-progs, see scripts/install-deps.sh) is needed";
    // The returned lines are ignored; a failed run leaves ppm empty, and the header assertion
    // below reports it.
    runTool(djpeg, {QStringLiteral("-pnm"), path}, &ppm);
    ASSERT_TRUE(ppm.startsWith("P6\n37 21\n255\n")) << ppm.left(20).toStdString();
    // The header "P6\n37 21\n255\n" is 13 bytes, and 37 × 21 pixels × 3 bytes add 2331, for 2344
    // in total.
    EXPECT_EQ(ppm.size(), qsizetype(13 + 37 * 21 * 3));

    // Quality matters: a lower quality gives a smaller file.
    const QString small = dir.filePath(QStringLiteral("small.jpg"));
    ASSERT_TRUE(writeFile(buffer, small, "public.jpeg", 0.2, nullptr));
    // The same buffer written at quality 0.2 instead of 0.8 must give fewer bytes.
    EXPECT_LT(QFile(small).size(), QFile(path).size());
    KMPixelBufferRelease(buffer);
}

TEST(KMPixelBufferFiles, FailuresAreReportedAndLeaveNoFile)
{
    QTemporaryDir dir;
    KMPixelBufferRef buffer = makeBuffer(2, 2, std::vector<uint32_t>(4, 0xff000000));
    const struct {
        QString path;
        const char* formatID;
        int32_t code;
    } rows[] = {
        {dir.filePath(QStringLiteral("a.gif")), "com.compuserve.gif", kKMErrorInvalidArgument},
        {dir.filePath(QStringLiteral("missing/folder/a.png")), "public.png", kKMErrorFileIO},
        {QString(), "public.png", kKMErrorInvalidArgument},
    };
    // GIF is refused as a write format, a path under a folder that does not exist fails as file
    // I/O, and an empty path is an invalid argument.
    for (const auto& row : rows) {
        KMError error = {};
        EXPECT_FALSE(writeFile(buffer, row.path, row.formatID, 0.9, &error)) << row.formatID;
        EXPECT_EQ(error.code, row.code) << row.formatID;
        EXPECT_STREQ(error.domain, "KMPixelBufferErrorDomain");
        EXPECT_NE(error.message, nullptr);
        // Freeing the error after each row leaves the struct clear for the next call.
        KMErrorFree(&error);
        // The empty path is skipped because there is no file name to check.
        if (!row.path.isEmpty()) {
            EXPECT_FALSE(QFile::exists(row.path));
        }
    }
    // Without a format the extension decides.
    const QString byExtension = dir.filePath(QStringLiteral("b.jpeg"));
    ASSERT_TRUE(writeFile(buffer, byExtension, nullptr, 0.8, nullptr));
    QFile file(byExtension);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // JPEG files begin with these three bytes, so the extension ".jpeg" alone chose JPEG.
    EXPECT_TRUE(file.read(3).startsWith("\xff\xd8\xff"));
    KMPixelBufferRelease(buffer);
}

TEST(KMPixelBufferFiles, ReadsTheCommonImageTypes)
{
    QTemporaryDir dir;
    QImage image(4, 3, QImage::Format_ARGB32);
    image.fill(qRgba(0, 0, 255, 255));
    image.setPixel(1, 1, qRgba(255, 0, 0, 255));
    for (const char* type : {"tiff", "png", "bmp"}) {
        const QString path = dir.filePath(QStringLiteral("picture.") + QLatin1String(type));
        ASSERT_TRUE(QImageWriter(path, type).write(image)) << type;
        KMError error = {};
        KMPixelBufferRef buffer = readFile(path, &error);
        ASSERT_NE(buffer, nullptr) << type << ": " << (error.message ? error.message : "");
        EXPECT_EQ(KMPixelBufferGetPixelFormat(buffer), kKMPixelFormat_RGBA8);
        const std::vector<uint32_t> words = wordsOf(buffer);
        EXPECT_EQ(words.size(), 12u) << type;
        // The fill is opaque blue, read as RGBA8 words with alpha in the top byte. Index 5 is row
        // 1, column 1 (1 × 4 + 1), the red pixel.
        EXPECT_EQ(words[0], 0xff0000ffu) << type;
        EXPECT_EQ(words[5], 0xffff0000u) << type;
        KMPixelBufferRelease(buffer);

        // The same bytes from memory.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // Only TIFF is given a format id; PNG and BMP pass null, so those must be recognised from
        // the bytes.
        buffer = KMPixelBufferCreateFromFileInMemory(bytes.constData(), size_t(bytes.size()),
                                                     type == QByteArray("tiff") ? "public.tiff" : nullptr, &error);
        ASSERT_NE(buffer, nullptr) << type;
        EXPECT_EQ(wordsOf(buffer), words);
        KMPixelBufferRelease(buffer);
    }

    // GIF (read only): the smallest picture, one red pixel.
    static const char kGIF[] = "GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\x00\x00\x00\x00\x00,\x00\x00\x00\x00"
                               "\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;";
    KMError gifError = {};
    // sizeof minus one leaves out the string literal's terminating NUL.
    KMPixelBufferRef gif = KMPixelBufferCreateFromFileInMemory(kGIF, sizeof(kGIF) - 1, "com.compuserve.gif", &gifError);
    ASSERT_NE(gif, nullptr) << (gifError.message ? gifError.message : "");
    EXPECT_EQ(wordsOf(gif), std::vector<uint32_t>{0xffff0000});
    KMPixelBufferRelease(gif);

    // A serialised buffer is a file type of its own; damaged files and missing files are errors.
    KMPixelBufferRef picture = makeBuffer(2, 1, {0x80000080, 0xff00ff00});
    const QString kmpix = dir.filePath(QStringLiteral("picture.kmpix"));
    QFile out(kmpix);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // A serialised buffer written to disk is read through the same path entry point as the image
    // files.
    out.write(KMPixelBufferSerializeDeflated(picture));
    out.close();
    KMError error = {};
    KMPixelBufferRef back = readFile(kmpix, &error);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(wordsOf(back), wordsOf(picture));
    KMPixelBufferRelease(back);
    KMPixelBufferRelease(picture);

    const QString damaged = dir.filePath(QStringLiteral("damaged.png"));
    QFile bad(damaged);
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // The explicit length of 16 is needed because the data holds NUL bytes. It is the PNG
    // signature and an IHDR chunk header with no chunk body, so decoding fails.
    bad.write("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    bad.close();
    EXPECT_EQ(readFile(damaged, &error), nullptr);
    EXPECT_EQ(error.code, kKMErrorDecodeFailed);
    KMErrorFree(&error);
    // A missing file must report file I/O, not a decode failure, so the two causes can be told
    // apart.
    EXPECT_EQ(readFile(dir.filePath(QStringLiteral("none.png")), &error), nullptr);
    EXPECT_EQ(error.code, kKMErrorFileIO);
    KMErrorFree(&error);
}
