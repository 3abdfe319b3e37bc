// The ".kmpix" serialisation and image files of pixel buffers.

#include "KMObjectsPrivate.h"
#include "KMPixelBuffer.h"
#include "KMPlatform.h"
#include "KMUtilities.h"
#include "ZWLog.h"
#include "ZWUnflushedFile.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <zlib.h>

namespace {

// Layout, all integers little-endian:
//   0  "KMPX"
//   4  u16 version (1)
//   6  u16 header size (28)
//   8  u32 pixel format
//  12  u32 width
//  16  u32 height
//  20  u32 bytes per packed row
//  24  u32 length of the zlib stream that follows (exactly the rest of the data)
//  28  zlib stream of the packed rows, top row first
constexpr char kMagic[4] = {'K', 'M', 'P', 'X'};
// The reader accepts only this exact version and header size and refuses any other value instead
// of trying to interpret it.
constexpr uint16_t kVersion = 1;
// The sum of the fixed fields: 4 magic bytes, two u16 fields (4 bytes) and five u32 fields (20
// bytes) make 28.
constexpr uint32_t kHeaderSize = 28;
// A fixed zlib level (6 is zlib's default), so the same pixels always deflate to the same bytes.
constexpr int kDeflateLevel = 6;

// Appends the low byte first, so 0x0102 becomes the bytes 02 01.
void putU16(QByteArray& out, uint16_t v)
{
    const char b[2] = {char(v & 0xff), char(v >> 8)};
    out.append(b, 2);
}

// Appends four bytes low byte first, so 28 becomes 1C 00 00 00.
void putU32(QByteArray& out, uint32_t v)
{
    const char b[4] = {char(v & 0xff), char((v >> 8) & 0xff), char((v >> 16) & 0xff), char(v >> 24)};
    out.append(b, 4);
}

// Reads two bytes at p, low byte first; the caller must have checked that both bytes lie inside
// the data.
uint16_t getU16(const uint8_t* p)
{
    return uint16_t(p[0] | (p[1] << 8));
}

// Each byte is widened to uint32_t before shifting, so p[3] << 24 never shifts into the sign bit
// of an int.
uint32_t getU32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// Gives every refusal of serialised data the code kKMErrorDamagedData and a common message prefix;
// the callers ignore the result and return null themselves.
bool damaged(KMError* error, const QString& what)
{
    return KMFailPixelBuffer(error, kKMErrorDamagedData, QStringLiteral("damaged pixel buffer data: ") + what);
}

// Only the four magic bytes are compared; both file readers use this to send serialised data to
// KMPixelBufferCreateFromSerializedData before any Qt decoder sees it.
bool hasSerializedMagic(const void* bytes, size_t length)
{
    return length >= 4 && std::memcmp(bytes, kMagic, 4) == 0;
}

} // namespace

// Deflates all rows as one zlib stream straight into the output array, which is first grown to the
// worst-case size. The array is then trimmed to the bytes actually written, and the stream length
// is patched into the header at offset 24.
QByteArray KMPixelBufferSerializeDeflated(KMPixelBufferRef buffer, KMError* error)
{
    if (!buffer) {
        KMFailPixelBuffer(error, kKMErrorInvalidArgument, QStringLiteral("KMPixelBufferSerializeDeflated: no buffer"));
        return QByteArray();
    }
    // Only the packed width of each row is written, so any padding in the buffer's own row stride
    // never reaches the output.
    const size_t packed = KMMinimumRowBytes(buffer->width, buffer->format);
    z_stream stream{};
    if (deflateInit(&stream, kDeflateLevel) != Z_OK) {
        KMFailPixelBuffer(error, kKMErrorEncodeFailed, QStringLiteral("KMPixelBufferSerializeDeflated: no deflater"));
        return QByteArray();
    }
    // deflateBound is the worst case for the whole input, so in a normal run the output space
    // never runs out.
    const uLong bound = deflateBound(&stream, uLong(packed * buffer->height));
    QByteArray out;
    // Reserving first, then resizing to header plus bound, keeps the data pointer in one place
    // while deflate writes behind the 28 header bytes.
    out.reserve(int(kHeaderSize + bound));
    out.append(kMagic, 4);
    putU16(out, kVersion);
    putU16(out, uint16_t(kHeaderSize));
    putU32(out, buffer->format);
    putU32(out, buffer->width);
    putU32(out, buffer->height);
    putU32(out, uint32_t(packed));
    // A zero placeholder that keeps the header at 28 bytes until the real length is known.
    putU32(out, 0); // stream length, filled in below
    out.resize(int(kHeaderSize + bound));

    auto* target = reinterpret_cast<Bytef*>(out.data() + kHeaderSize);
    stream.next_out = target;
    stream.avail_out = uInt(bound);
    int status = Z_OK;
    // Each row is fed as its own input chunk, and the loop stops at the first error. A buffer of
    // height 0 never enters the loop, so status stays Z_OK and the call fails below.
    for (uint32_t y = 0; y < buffer->height && status == Z_OK; ++y) {
        stream.next_in = const_cast<Bytef*>(reinterpret_cast<const Bytef*>(buffer->row(y)));
        stream.avail_in = uInt(packed);
        // Only the last row passes Z_FINISH. Z_OK after it means the output space ran out before
        // the stream could end.
        status = deflate(&stream, y + 1 == buffer->height ? Z_FINISH : Z_NO_FLUSH);
        if (y + 1 == buffer->height && status == Z_OK)
            status = Z_BUF_ERROR; // Z_FINISH must end the stream
    }
    // total_out is read before deflateEnd frees the stream state.
    const uLong written = stream.total_out;
    deflateEnd(&stream);
    if (status != Z_STREAM_END) {
        KMFailPixelBuffer(error, kKMErrorEncodeFailed,
                          ZWFormat("KMPixelBufferSerializeDeflated: deflate failed (%d)", status));
        return QByteArray();
    }
    // Trims the worst-case reservation down to the header plus the compressed bytes.
    out.resize(int(kHeaderSize + written));
    const uint32_t length = uint32_t(written);
    // The length is patched in place, low byte first like putU32, after the final size is known.
    uint8_t* lengthField = reinterpret_cast<uint8_t*>(out.data()) + 24;
    lengthField[0] = uint8_t(length);
    lengthField[1] = uint8_t(length >> 8);
    lengthField[2] = uint8_t(length >> 16);
    lengthField[3] = uint8_t(length >> 24);
    return out;
}

// Runs the same header checks as KMPixelBufferCreateFromSerializedData, except the
// stream-length-versus-data check, since only the header is at hand. It then bounds the stream by
// compressBound of the unpacked size. Example: a packed row of 400 bytes and a height of 50 make
// 20000 bytes, and a stream longer than compressBound(20000) gives 0.
uint64_t KMPixelBufferSerializedSizeFromHeader(const void* bytes, size_t length)
{
    if (!bytes || length < kHeaderSize || !hasSerializedMagic(bytes, length))
        return 0;
    const auto* p = static_cast<const uint8_t*>(bytes);
    const KMPixelFormat format = getU32(p + 8);
    const uint32_t width = getU32(p + 12);
    const uint32_t height = getU32(p + 16);
    const uint32_t packed = getU32(p + 20);
    const uint32_t streamLength = getU32(p + 24);
    if (getU16(p + 4) != kVersion || getU16(p + 6) != kHeaderSize || !KMPixelFormatIsKnown(format) || width == 0 ||
        height == 0 || packed != KMMinimumRowBytes(width, format) || !KMCheckImageSize(width, height, format, "", nullptr))
        return 0;
    // compressBound is zlib's upper bound for any input of that size. The product is formed in 64
    // bits before the cast.
    if (uint64_t(streamLength) > compressBound(uLong(uint64_t(packed) * height)))
        return 0;
    // The sum is formed in 64 bits, so a stream length near 4 GiB cannot wrap around.
    return kHeaderSize + uint64_t(streamLength);
}

// Validates the header field by field, then lets KMPixelBufferCreate apply the size limits and
// allocate. It inflates row by row straight into the buffer's rows and accepts the result only
// when the stream ends exactly after the last row. On every failure after allocation, the buffer
// is released before returning null.
KMPixelBufferRef KMPixelBufferCreateFromSerializedData(const void* bytes, size_t length, KMError* error)
{
    if (!bytes || length < kHeaderSize) {
        // A null pointer is reported as 0 bytes.
        damaged(error, ZWFormat("%ld bytes are too few for a header", long(bytes ? length : 0)));
        return nullptr;
    }
    const auto* p = static_cast<const uint8_t*>(bytes);
    if (!hasSerializedMagic(bytes, length)) {
        damaged(error, QStringLiteral("not a serialised pixel buffer"));
        return nullptr;
    }
    const uint16_t version = getU16(p + 4);
    const uint16_t headerSize = getU16(p + 6);
    const KMPixelFormat format = getU32(p + 8);
    const uint32_t width = getU32(p + 12);
    const uint32_t height = getU32(p + 16);
    const uint32_t packed = getU32(p + 20);
    const uint32_t streamLength = getU32(p + 24);
    if (version != kVersion || headerSize != kHeaderSize) {
        damaged(error, ZWFormat("unknown version %ld (header %ld bytes)", long(version), long(headerSize)));
        return nullptr;
    }
    if (!KMPixelFormatIsKnown(format)) {
        damaged(error, ZWFormat("unknown pixel format %ld", long(format)));
        return nullptr;
    }
    if (width == 0 || height == 0 || packed != KMMinimumRowBytes(width, format)) {
        damaged(error, ZWFormat("inconsistent size %ld x %ld, %ld bytes per row", long(width), long(height),
                                long(packed)));
        return nullptr;
    }
    // Requires exact equality, so both truncated data and trailing bytes are refused. The
    // subtraction is safe because length is at least 28 here.
    if (uint64_t(streamLength) != uint64_t(length) - kHeaderSize) {
        damaged(error, ZWFormat("the pixel data holds %ld bytes, the header announces %ld",
                                long(length - kHeaderSize), long(streamLength)));
        return nullptr;
    }
    // Size limits are checked before anything is allocated.
    KMPixelBufferRef buffer = KMPixelBufferCreate(nullptr, width, height, format, error);
    // KMPixelBufferCreate has already filled the error, for example when a size limit is exceeded.
    if (!buffer)
        return nullptr;

    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) {
        KMPixelBufferRelease(buffer);
        damaged(error, QStringLiteral("no inflater"));
        return nullptr;
    }
    stream.next_in = const_cast<Bytef*>(p + kHeaderSize);
    stream.avail_in = uInt(streamLength);
    int status = Z_OK;
    // Each row's memory is the inflate target for exactly packed bytes, so the buffer's stride
    // padding is never touched. Z_SYNC_FLUSH lets inflate return as soon as a row is filled.
    for (uint32_t y = 0; y < height; ++y) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer->row(y));
        stream.avail_out = uInt(packed);
        status = inflate(&stream, Z_SYNC_FLUSH);
        // Stops on a row left short (truncated data), on a zlib error, or on a stream that ends
        // before the last row.
        if (stream.avail_out != 0 || (status != Z_OK && status != Z_STREAM_END) ||
            (status == Z_STREAM_END && y + 1 != height))
            break;
    }
    // The stream must end exactly after the last row and use every byte.
    if (status == Z_OK && stream.avail_out == 0) {
        // A one-byte probe after the last row: if inflate can still produce a byte, the stream
        // holds more pixels than the header announces.
        Bytef probe;
        stream.next_out = &probe;
        stream.avail_out = 1;
        status = inflate(&stream, Z_FINISH);
        if (stream.avail_out == 0)
            status = Z_DATA_ERROR; // more pixels than announced
    }
    // All three conditions are needed: the stream ended, every input byte was consumed, and
    // exactly packed × height bytes came out.
    const bool complete = status == Z_STREAM_END && stream.avail_in == 0 && stream.total_out == uLong(packed) * height;
    inflateEnd(&stream);
    if (!complete) {
        KMPixelBufferRelease(buffer);
        damaged(error, ZWFormat("the compressed pixels are damaged or do not match %ld x %ld", long(width),
                                long(height)));
        return nullptr;
    }
    return buffer;
}

// --- image files

namespace {

// Decodes within the size limits: the size a file declares is checked before anything is decoded,
// the decoder may not allocate more than the limit (for files that declare no size), and the
// decoded image becomes the buffer without a copy where its depth allows.
KMPixelBufferRef decodeImage(QImageReader& reader, const QString& what, KMError* error)
{
    // The limits are read once, for the allocation limit below.
    const KMPlatformSettings settings = KMPlatformGetSettings();
    // reader.size() is invalid when the format does not declare a size up front; then only the
    // allocation limit guards the decoder.
    const QSize size = reader.size();
    if (size.isValid() &&
        !KMCheckImageSize(uint32_t(size.width()), uint32_t(size.height()), kKMPixelFormat_RGBA8, "image file", error))
        return nullptr;
    // Qt's allocation limit is given in megabytes, so maxImageBytes is converted with one extra
    // megabyte and capped at 1 << 20 to fit an int. Example: 268435456 bytes (256 MiB) gives 257.
    reader.setAllocationLimit(int(std::min<uint64_t>(settings.maxImageBytes / (1024 * 1024) + 1, 1 << 20)));
    // Applies the file's orientation metadata, such as EXIF rotation, while decoding.
    reader.setAutoTransform(true);
    QImage image;
    if (!reader.read(&image)) {
        KMFailPixelBuffer(error, kKMErrorDecodeFailed, ZWFormat("could not read %@: %@", what, reader.errorString()));
        return nullptr;
    }
    // Moved in, so the buffer can take over the image's memory when nothing else shares it.
    return KMPixelBufferCreateFromNSBitmapImageRep(std::move(image), error);
}

// Maps four type identifiers to Qt format names. Any other hint, or none, gives an empty name and
// leaves the choice to content detection.
QByteArray readerFormatForHint(const char* typeHint)
{
    if (!typeHint)
        return QByteArray();
    const QByteArray hint(typeHint);
    if (hint == "public.tiff")
        return "tiff";
    if (hint == "public.png")
        return "png";
    if (hint == "public.jpeg")
        return "jpeg";
    if (hint == "com.compuserve.gif")
        return "gif";
    return QByteArray();
}

} // namespace

KMPixelBufferRef KMPixelBufferCreateFromFileInMemory(const void* bytes, size_t length, const char* typeHint,
                                                     KMError* error)
{
    if (!bytes || length == 0) {
        KMFailPixelBuffer(error, kKMErrorInvalidArgument, QStringLiteral("KMPixelBufferCreateFromFileInMemory: no data"));
        return nullptr;
    }
    // Serialised data is recognised by its magic and never reaches Qt's decoders.
    if (hasSerializedMagic(bytes, length))
        return KMPixelBufferCreateFromSerializedData(bytes, length, error);
    // fromRawData does not copy, so the caller's bytes must stay valid while the reader runs,
    // which is within this call.
    QByteArray data = QByteArray::fromRawData(static_cast<const char*>(bytes), qsizetype(length));
    QBuffer device(&data);
    device.open(QIODevice::ReadOnly);
    QImageReader reader(&device, readerFormatForHint(typeHint));
    // The content wins over the hint, which is why the hint is only advisory.
    reader.setDecideFormatFromContent(true);
    return decodeImage(reader, QStringLiteral("image data"), error);
}

// The options argument is not used.
KMPixelBufferRef KMPixelBufferCreateFromFileAtPath(const char16_t* path, size_t pathLength, KMMapRef,
                                                   KMError* error)
{
    const QString file = KMStrStringFromUTF16(path, pathLength);
    if (file.isEmpty()) {
        KMFailPixelBuffer(error, kKMErrorInvalidArgument, QStringLiteral("KMPixelBufferCreateFromFileAtPath: no path"));
        return nullptr;
    }
    QFile device(file);
    if (!device.open(QIODevice::ReadOnly)) {
        KMFailPixelBuffer(error, kKMErrorFileIO, ZWFormat("could not open %@: %@", file, device.errorString()));
        return nullptr;
    }
    char magic[4] = {};
    // peek does not move the read position, so QImageReader still starts at the beginning of the
    // file.
    if (device.peek(magic, 4) == 4 && hasSerializedMagic(magic, 4)) {
        const KMPlatformSettings settings = KMPlatformGetSettings();
        // The whole file is read into memory below, so its size is bounded first, at maxImageBytes
        // plus 4096 bytes.
        if (uint64_t(device.size()) > settings.maxImageBytes + 4096) {
            KMFailPixelBuffer(error, kKMErrorSizeOutOfRange, ZWFormat("%@ is too large", file));
            return nullptr;
        }
        const QByteArray data = device.readAll();
        // A short read yields data whose length does not match the header, which is then refused
        // as damaged.
        return KMPixelBufferCreateFromSerializedData(data.constData(), size_t(data.size()), error);
    }
    QImageReader reader(&device);
    reader.setDecideFormatFromContent(true);
    return decodeImage(reader, file, error);
}

bool KMPixelBufferWriteAsFileToPath(KMPixelBufferRef buffer, const char16_t* path, size_t pathLength,
                                    KMMapRef request, KMError* error)
{
    if (!buffer)
        return KMFailPixelBuffer(error, kKMErrorInvalidArgument, QStringLiteral("no pixel buffer to write"));
    const QString file = KMStrStringFromUTF16(path, pathLength);
    if (file.isEmpty())
        return KMFailPixelBuffer(error, kKMErrorInvalidArgument, QStringLiteral("no path to write to"));

    QByteArray type;
    // An explicit format ID takes precedence over the path's extension. Any ID other than the two
    // known ones is an error, not a fallback.
    const char* formatID = request ? KMMapGetUTF8(request, kKMPixelBufferFormatRequestKey_FileFormatID) : nullptr;
    if (formatID) {
        const QByteArray id(formatID);
        if (id == "public.png")
            type = "png";
        else if (id == "public.jpeg")
            type = "jpeg";
        else
            return KMFailPixelBuffer(error, kKMErrorInvalidArgument,
                                     ZWFormat("unsupported file format '%s'", formatID));
    } else {
        const QString suffix = QFileInfo(file).suffix().toLower();
        // The suffix is compared case-insensitively, so "a.JPG" gives JPEG. Any other suffix, or
        // none at all (for example "a.tiff"), gives PNG.
        type = (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg")) ? "jpeg" : "png";
    }
    // Without a request map the quality is 0.8, the same default passed to KMMapGetDouble.
    const double quality =
        request ? KMMapGetDouble(request, kKMPixelBufferFormatRequestKey_CompressionQuality, 0.8) : 0.8;

    // The copy is premultiplied ARGB32. On failure it has already filled the error.
    QImage image = KMPixelBufferCopyAsNSBitmapImageRep(buffer, nullptr, error);
    if (image.isNull())
        return false;
    if (type == "jpeg") {
        // JPEG has no alpha: the colour over black, which is what the premultiplied components hold.
        QImage opaque(image.width(), image.height(), QImage::Format_RGB32);
        // Sets only the alpha byte, keeping the premultiplied components: 0x80402010 becomes
        // 0xff402010.
        for (int y = 0; y < image.height(); ++y) {
            const auto* from = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
            auto* to = reinterpret_cast<uint32_t*>(opaque.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                to[x] = from[x] | 0xff000000u;
        }
        image = opaque;
    }

    // Pictures are made again at will: written atomically, not flushed to disk one by one.
    bool encoded = true;
    QString encodeError, reason;
    const bool written = ZWWriteFileUnflushed(
        file,
        [&](QIODevice& out) {
            QImageWriter writer(&out, type);
            if (type == "jpeg")
                writer.setQuality(std::clamp(int(std::lround(quality * 100)), 0, 100));
            if (writer.write(image))
                return true;
            encoded = false;
            encodeError = writer.errorString();
            return false;
        },
        &reason);
    if (!encoded)
        return KMFailPixelBuffer(error, kKMErrorEncodeFailed, ZWFormat("could not encode %@: %@", file, encodeError));
    if (!written)
        return KMFailPixelBuffer(error, kKMErrorFileIO, ZWFormat("could not write %@: %@", file, reason));
    return true;
}
