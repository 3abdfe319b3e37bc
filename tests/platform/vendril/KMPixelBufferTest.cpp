/*
 * Tests KMPixelBuffer in memory. It covers the serialised form (exact round trips, padding
 * independence, refusal of damaged data), the transparency check, format conversion and region
 * reads and writes, size limits and scaling, conversion to and from QImage, and borrowed pixel
 * memory with its texture. kPicture is the shared input. rawRows gives the stored bytes of a
 * buffer without row padding, so buffers of any stride compare byte for byte.
 */
#include "KMPixelBuffer.h"
#include "KMPlatform.h"
#include "VendrilTestHelpers.h"
#include "ZWLog.h"

#include <QByteArray>
#include <QImage>
#include <gtest/gtest.h>

namespace {

// A 5 × 3 picture with opaque, translucent and clear pixels (premultiplied).
const std::vector<uint32_t> kPicture = {
    0xff102030, 0x80402010, 0x00000000, 0xffffffff, 0x40101010, //
    0xff000000, 0xc0c00000, 0x0a050505, 0xff00ff00, 0xfe0000fe, //
    0x20202020, 0xff123456, 0x7f7f0000, 0x01010101, 0xffabcdef, //
};

// Locks the pixels to get the base address and row stride, and copies only each row's packed
// bytes: 4 per pixel, or 4 per pair of pixels rounded up for YCbCr422. For width 5 that is (5 + 1)
// / 2 × 4 = 12 bytes instead of 20. The buffer is unlocked before returning.
std::vector<uint8_t> rawRows(KMPixelBufferRef buffer)
{
    size_t rowBytes = 0;
    const auto* base = static_cast<const uint8_t*>(KMPixelBufferLockPixels(buffer, &rowBytes, nullptr));
    const uint32_t h = KMPixelBufferGetHeight(buffer);
    const size_t packed = KMPixelBufferGetPixelFormat(buffer) == kKMPixelFormat_YCbCr422
                              ? (KMPixelBufferGetWidth(buffer) + 1) / 2 * 4
                              : size_t(KMPixelBufferGetWidth(buffer)) * 4;
    std::vector<uint8_t> out;
    for (uint32_t y = 0; y < h; ++y)
        out.insert(out.end(), base + y * rowBytes, base + y * rowBytes + packed);
    KMPixelBufferUnlockPixels(buffer);
    return out;
}

} // namespace

TEST(KMPixelBuffer, SerialisedFormRoundTripsExactlyForEveryFormat)
{
    for (KMPixelFormat format : {kKMPixelFormat_RGBA8, kKMPixelFormat_AlphaFirst, kKMPixelFormat_ARGB32,
                                 kKMPixelFormat_YCbCr422}) {
        KMPixelBufferRef buffer = makeBuffer(5, 3, kPicture, format);
        ASSERT_NE(buffer, nullptr) << format;
        KMError error = {};
        const QByteArray data = KMPixelBufferSerializeDeflated(buffer, &error);
        ASSERT_FALSE(data.isEmpty()) << format;
        KMPixelBufferRef back = KMPixelBufferCreateFromSerializedData(data.constData(), size_t(data.size()), &error);
        ASSERT_NE(back, nullptr) << format << ": " << (error.message ? error.message : "");
        EXPECT_EQ(KMPixelBufferGetPixelFormat(back), format);
        EXPECT_EQ(KMPixelBufferGetWidth(back), 5u);
        EXPECT_EQ(KMPixelBufferGetHeight(back), 3u);
        // The stored bytes are compared, not converted words, so YCbCr422 must also round-trip
        // exactly as stored.
        EXPECT_EQ(rawRows(back), rawRows(buffer)) << format;
        // The same pixels give the same bytes.
        EXPECT_EQ(KMPixelBufferSerializeDeflated(back), data) << format;
        KMPixelBufferRelease(back);
        KMPixelBufferRelease(buffer);
    }
}

TEST(KMPixelBuffer, SerialisedFormIgnoresRowPadding)
{
    // The same pixels over rows with 12 bytes of padding (filled with noise) serialise identically.
    std::vector<uint8_t> rows(3 * 32, 0xcd);
    // Each 32-byte row gets the 20 bytes (5 pixels × 4) of kPicture row y, starting at word y × 5;
    // the remaining 12 bytes keep the 0xcd noise.
    for (int y = 0; y < 3; ++y)
        std::memcpy(rows.data() + y * 32, kPicture.data() + y * 5, 20);
    KMPixelBufferRef padded =
        KMPixelBufferCreateForData(5, 3, kKMPixelFormat_RGBA8, rows.data(), 32, nullptr, nullptr, nullptr);
    KMPixelBufferRef packed = makeBuffer(5, 3, kPicture);
    ASSERT_NE(padded, nullptr);
    EXPECT_EQ(KMPixelBufferSerializeDeflated(padded), KMPixelBufferSerializeDeflated(packed));
    KMPixelBufferRelease(padded);
    KMPixelBufferRelease(packed);
}

TEST(KMPixelBuffer, DamagedSerialisedDataIsRefused)
{
    KMPixelBufferRef buffer = makeBuffer(5, 3, kPicture);
    const QByteArray good = KMPixelBufferSerializeDeflated(buffer);
    KMPixelBufferRelease(buffer);
    ASSERT_GT(good.size(), 28);

    // Each refusal must return null, the given code, the KMPixelBuffer error domain and a message.
    // Releasing b afterwards is fine, since releasing null is allowed.
    auto expectRefused = [](const QByteArray& data, int32_t code, const char* what) {
        KMError error = {};
        KMPixelBufferRef b = KMPixelBufferCreateFromSerializedData(data.constData(), size_t(data.size()), &error);
        EXPECT_EQ(b, nullptr) << what;
        EXPECT_EQ(error.code, code) << what;
        EXPECT_STREQ(error.domain, "KMPixelBufferErrorDomain") << what;
        EXPECT_NE(error.message, nullptr) << what;
        KMErrorFree(&error);
        KMPixelBufferRelease(b);
    };

    // Every truncation, from no bytes to all but the last.
    for (int length = 0; length < good.size(); ++length)
        expectRefused(good.left(length), kKMErrorDamagedData, "truncated");

    // Copies the good data and overwrites bytes from offset on. The fields are little-endian:
    // patched(16, {4, 0, 0, 0}) announces 4 rows where 3 are stored, and {24, 0, 0, 0} at offset
    // 20 gives a row size that does not match width 5 × 4 = 20.
    auto patched = [&](int offset, std::initializer_list<uint8_t> bytes) {
        QByteArray data = good;
        int i = offset;
        for (uint8_t b : bytes)
            data[i++] = char(b);
        return data;
    };
    // In the oversized row, 0x0186a0 = 100000 is used for both width and height, and the row size
    // 0x061a80 = 400000 = 4 × 100000. The fields agree with each other, so only the size limit can
    // refuse the data.
    const struct {
        QByteArray data;
        int32_t code;
        const char* what;
    } rows[] = {
        {patched(0, {'K', 'M', 'P', 'Y'}), kKMErrorDamagedData, "wrong magic"},
        {patched(4, {2, 0}), kKMErrorDamagedData, "unknown version"},
        {patched(8, {0x99, 0, 0, 0}), kKMErrorDamagedData, "unknown pixel format"},
        {patched(12, {0, 0, 0, 0}), kKMErrorDamagedData, "zero width"},
        {patched(16, {4, 0, 0, 0}), kKMErrorDamagedData, "more rows announced than stored"},
        {patched(16, {2, 0, 0, 0}), kKMErrorDamagedData, "fewer rows announced than stored"},
        {patched(20, {24, 0, 0, 0}), kKMErrorDamagedData, "row size inconsistent with width"},
        {patched(30, {0xff, 0xff, 0xff, 0xff}), kKMErrorDamagedData, "corrupted deflate stream"},
        {good + QByteArray("x"), kKMErrorDamagedData, "trailing bytes"},
        // 100000 × 100000 announced with consistent fields: refused by the size limits, nothing allocated.
        {patched(12, {0xa0, 0x86, 0x01, 0, 0xa0, 0x86, 0x01, 0, 0x80, 0x1a, 0x06, 0}), kKMErrorSizeOutOfRange,
         "oversized"},
    };
    for (const auto& row : rows)
        expectRefused(row.data, row.code, row.what);

    KMError error = {};
    // A null pointer with a nonzero length must be refused with the damaged-data code.
    EXPECT_EQ(KMPixelBufferCreateFromSerializedData(nullptr, 100, &error), nullptr);
    EXPECT_EQ(error.code, kKMErrorDamagedData);
    KMErrorFree(&error);
}

TEST(KMPixelBuffer, TransparencyTest)
{
    std::vector<uint32_t> opaque(4 * 3, 0xff336699);
    std::vector<uint32_t> lastPixel = opaque;
    lastPixel.back() = 0xfe336699; // only the last column of the last row is not opaque

    KMPixelBufferRef a = makeBuffer(4, 3, opaque);
    KMPixelBufferRef b = makeBuffer(4, 3, lastPixel);
    // The same words in each format make the check look for alpha wherever that format keeps it;
    // 0xfe counts as not opaque.
    KMPixelBufferRef c = makeBuffer(4, 3, opaque, kKMPixelFormat_ARGB32);
    KMPixelBufferRef d = makeBuffer(4, 3, lastPixel, kKMPixelFormat_ARGB32);
    KMPixelBufferRef e = makeBuffer(4, 3, opaque, kKMPixelFormat_AlphaFirst);
    KMPixelBufferRef f = makeBuffer(4, 3, lastPixel, kKMPixelFormat_AlphaFirst);
    EXPECT_FALSE(KMPixelBufferHasTransparency(a));
    EXPECT_TRUE(KMPixelBufferHasTransparency(b));
    EXPECT_FALSE(KMPixelBufferHasTransparency(c));
    EXPECT_TRUE(KMPixelBufferHasTransparency(d));
    EXPECT_FALSE(KMPixelBufferHasTransparency(e));
    EXPECT_TRUE(KMPixelBufferHasTransparency(f));

    // Padding bytes beyond the last column are not pixels.
    std::vector<uint32_t> rows = {0xff000000, 0x00000000, 0xff000000, 0x00000000};
    // One pixel per row with an 8-byte stride: each row's second word is clear but is padding, so
    // the result must be false.
    KMPixelBufferRef padded =
        KMPixelBufferCreateForData(1, 2, kKMPixelFormat_RGBA8, rows.data(), 8, nullptr, nullptr, nullptr);
    EXPECT_FALSE(KMPixelBufferHasTransparency(padded));

    // A format without a known alpha counts as transparent, with a log line naming the format.
    KMPixelBufferRef yuv = makeBuffer(4, 3, opaque, kKMPixelFormat_YCbCr422);
    // The capture collects log lines while it is in scope; the message names the format by its
    // number.
    ZWLogCapture log;
    EXPECT_TRUE(KMPixelBufferHasTransparency(yuv));
    EXPECT_TRUE(log.contains(QStringLiteral("KMPixelBufferHasTransparency: unknown pixel format (512), can't check opacity")));

    for (KMPixelBufferRef x : {a, b, c, d, e, f, padded, yuv})
        KMPixelBufferRelease(x);
}

TEST(KMPixelBuffer, FormatConversionsAndRegions)
{
    KMPixelBufferRef argb = makeBuffer(5, 3, kPicture);
    // Alpha-first keeps the pixels exactly, with alpha as the first byte in memory.
    KMPixelBufferRef alphaFirst = makeBuffer(5, 3, kPicture, kKMPixelFormat_AlphaFirst);
    size_t rowBytes = 0;
    // In alpha-first order the first pixel 0xff102030 starts with 0xff, 0x10, and byte 4 is the
    // alpha 0x80 of the second pixel 0x80402010.
    const auto* bytes = static_cast<const uint8_t*>(KMPixelBufferLockPixels(alphaFirst, &rowBytes, nullptr));
    EXPECT_EQ(bytes[0], 0xff);
    EXPECT_EQ(bytes[1], 0x10);
    EXPECT_EQ(bytes[4], 0x80);
    KMPixelBufferUnlockPixels(alphaFirst);
    EXPECT_EQ(wordsOf(alphaFirst), kPicture);

    // 4:2:2 is lossy but close for grey pixels (opaque), and always opaque.
    const std::vector<uint32_t> greys = {0xff808080, 0xff808080, 0xff202020, 0xff202020};
    // Each pair of neighbours shares one colour, so the pair-shared colour data of 4:2:2 loses
    // nothing and only rounding remains, within 2.
    KMPixelBufferRef yuv = makeBuffer(4, 1, greys, kKMPixelFormat_YCbCr422);
    const std::vector<uint32_t> back = wordsOf(yuv);
    for (size_t i = 0; i < greys.size(); ++i)
        EXPECT_TRUE(closeTo(back[i], greys[i], 2)) << std::hex << back[i];

    // A region partly outside the buffer: the outside comes out transparent.
    std::vector<uint32_t> region(3 * 2, 0x12345678);
    // The row stride is 12 bytes, three ARGB32 words. The rect covers columns 3 to 5 and rows 2 to
    // 3. Only row 2, columns 3 and 4 (kPicture[13] and [14]) lie in the 5 × 3 buffer; the rest
    // replaces the 0x12345678 fill with 0.
    ASSERT_TRUE(KMPixelBufferGetRegionWithPixelFormatConversion(argb, KMRect{3.4, 1.5, 3, 2}, region.data(), 12,
                                                                kKMPixelFormat_ARGB32, nullptr));
    // Origin (3.4, 1.5) rounds to (3, 2): one row inside, columns 3 and 4 inside.
    EXPECT_EQ(region, (std::vector<uint32_t>{0x01010101, 0xffabcdef, 0, 0, 0, 0}));

    // Writing a region clips to the buffer and converts from the caller's format.
    KMPixelBufferRef target = makeBuffer(5, 3, std::vector<uint32_t>(15, 0));
    const std::vector<uint32_t> patch = {0xff0000ff, 0xff00ff00, 0xffff0000, 0x80800000};
    std::vector<uint8_t> patchAlphaFirst(16);
    // Each patch word is laid out alpha-first, from the high byte to the low byte.
    for (int i = 0; i < 4; ++i) {
        patchAlphaFirst[i * 4 + 0] = uint8_t(patch[i] >> 24);
        patchAlphaFirst[i * 4 + 1] = uint8_t(patch[i] >> 16);
        patchAlphaFirst[i * 4 + 2] = uint8_t(patch[i] >> 8);
        patchAlphaFirst[i * 4 + 3] = uint8_t(patch[i]);
    }
    // Only (4, 2) of the 2 × 2 rect at (4, 2) lies in the 5 × 3 target, so patch[0] lands at index
    // 2 × 5 + 4 = 14. The stride 8 is 2 pixels × 4 bytes.
    ASSERT_TRUE(KMPixelBufferWriteRegionWithPixelFormatConversion(target, KMRect{4, 2, 2, 2}, patchAlphaFirst.data(),
                                                                  8, kKMPixelFormat_AlphaFirst, nullptr));
    std::vector<uint32_t> expected(15, 0);
    expected[14] = 0xff0000ff;
    EXPECT_EQ(wordsOf(target), expected);

    // Bad arguments are errors, not crashes.
    KMError error = {};
    // A negative width is refused as an invalid argument.
    EXPECT_FALSE(KMPixelBufferGetRegionWithPixelFormatConversion(argb, KMRect{0, 0, -1, 2}, region.data(), 12,
                                                                 kKMPixelFormat_ARGB32, &error));
    EXPECT_EQ(error.code, kKMErrorInvalidArgument);
    KMErrorFree(&error);
    // A 5 × 3 source and a 4 × 1 target differ in size.
    EXPECT_FALSE(KMPixelBufferCopyPixelBufferWithPixelFormatConversion(argb, yuv, &error));
    EXPECT_EQ(error.code, kKMErrorSizeMismatch);
    KMErrorFree(&error);

    for (KMPixelBufferRef x : {argb, alphaFirst, yuv, target})
        KMPixelBufferRelease(x);
}

TEST(KMPixelBuffer, CreationLimitsAndScaling)
{
    KMPlatformSettings settings;
    settings.maxImageSide = 64;
    // The override pins a 64-pixel side limit for this test's scope, so 65 is one over.
    KMPlatformSettingsOverride pin(settings);
    KMError error = {};
    EXPECT_EQ(KMPixelBufferCreate(nullptr, 65, 1, kKMPixelFormat_RGBA8, &error), nullptr);
    EXPECT_EQ(error.code, kKMErrorSizeOutOfRange);
    KMErrorFree(&error);
    // A zero width is refused; the code is not checked here.
    EXPECT_EQ(KMPixelBufferCreate(nullptr, 0, 1, kKMPixelFormat_RGBA8, &error), nullptr);
    KMErrorFree(&error);
    EXPECT_EQ(KMPixelBufferCreate(nullptr, 4, 4, 0x777, &error), nullptr);
    EXPECT_EQ(error.code, kKMErrorUnsupportedPixelFormat);
    KMErrorFree(&error);

    // Reducing a 2 × 2 checker to one pixel averages it; enlarging a plain picture keeps its colour.
    KMPixelBufferRef checker = makeBuffer(2, 2, {0xffffffff, 0xff000000, 0xff000000, 0xffffffff});
    // Two white and two black pixels average to about 0x80 per channel, within 2.
    KMPixelBufferRef one = KMPixelBufferCreateScaled(checker, 1, 1);
    ASSERT_NE(one, nullptr);
    EXPECT_TRUE(closeTo(wordsOf(one)[0], 0xff808080, 2)) << std::hex << wordsOf(one)[0];
    KMPixelBufferRef plain = makeBuffer(3, 2, std::vector<uint32_t>(6, 0x80402010), kKMPixelFormat_AlphaFirst);
    KMPixelBufferRef large = KMPixelBufferCreateScaled(plain, 40, 30);
    ASSERT_NE(large, nullptr);
    // Scaling keeps the source's pixel format.
    EXPECT_EQ(KMPixelBufferGetPixelFormat(large), kKMPixelFormat_AlphaFirst);
    // The test expects the 40 × 30 result to match a size of 40.7 × 30.2.
    EXPECT_TRUE(KMPixelBufferMatchesSize(large, KMSize{40.7, 30.2}));
    for (uint32_t w : wordsOf(large))
        ASSERT_TRUE(closeTo(w, 0x80402010, 1)) << std::hex << w;
    // 100 exceeds the 64 limit set above, so scaling obeys the same limit as creation.
    EXPECT_EQ(KMPixelBufferCreateScaled(plain, 100, 1, &error), nullptr);
    EXPECT_EQ(error.code, kKMErrorSizeOutOfRange);
    KMErrorFree(&error);
    for (KMPixelBufferRef x : {checker, one, plain, large})
        KMPixelBufferRelease(x);
}

TEST(KMPixelBuffer, PlatformBitmapsBothWays)
{
    QImage image(2, 1, QImage::Format_ARGB32);
    // Straight red 255 at alpha 128 premultiplies to 0x80800000. The second pixel 10, 20, 30
    // becomes 0xff0a141e.
    image.setPixel(0, 0, qRgba(255, 0, 0, 128)); // straight alpha
    image.setPixel(1, 0, qRgba(10, 20, 30, 255));
    KMError error = {};
    KMPixelBufferRef buffer = KMPixelBufferCreateFromNSBitmapImageRep(image, &error);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(KMPixelBufferGetPixelFormat(buffer), kKMPixelFormat_RGBA8);
    EXPECT_EQ(wordsOf(buffer), (std::vector<uint32_t>{0x80800000, 0xff0a141e}));
    const QImage copy = KMPixelBufferCopyAsNSBitmapImageRep(buffer, nullptr);
    ASSERT_EQ(copy.format(), QImage::Format_ARGB32_Premultiplied);
    // The copy is premultiplied; converting it back to straight alpha must give the original image
    // exactly.
    EXPECT_EQ(copy.convertToFormat(QImage::Format_ARGB32), image);
    EXPECT_EQ(KMPixelBufferCreateFromNSBitmapImageRep(QImage(), &error), nullptr);
    EXPECT_EQ(error.code, kKMErrorInvalidArgument);
    KMErrorFree(&error);
    KMPixelBufferRelease(buffer);
}

TEST(KMPixelBuffer, BorrowedRowsAndTexturesFollowThePixels)
{
    // Rows handed over with the release callback are freed with the buffer, not before.
    static int released = 0;
    // The counter is reset because a static outlives a single run; it is static so the
    // capture-free lambda can serve as a plain callback.
    released = 0;
    // 16 bytes hold 2 × 2 pixels of 4 bytes, with an 8-byte stride.
    auto* rows = static_cast<uint32_t*>(KMMemAlloc(16));
    KMPixelBufferRef borrowed = KMPixelBufferCreateForData(
        2, 2, kKMPixelFormat_AlphaFirst, rows, 8,
        [](void* base, void*) {
            ++released;
            KMMemFree(base);
        },
        nullptr, nullptr);
    ASSERT_NE(borrowed, nullptr);
    // The buffer borrows rows, so writing through the pointer after creation changes its pixels.
    std::memset(rows, 0, 16);
    // Retaining then releasing leaves one reference, so the callback must not run yet.
    KMPixelBufferRetain(borrowed);
    KMPixelBufferRelease(borrowed);
    EXPECT_EQ(released, 0);

    // The texture of a converted format shows edits made through a lock once the lock ends.
    KMTextureRef texture = KMPixelBufferGetTexture(borrowed);
    ASSERT_NE(texture, nullptr);
    size_t stride = 0;
    auto* bytes = static_cast<uint8_t*>(KMPixelBufferLockPixels(borrowed, &stride, nullptr));
    // In alpha-first memory byte 0 is alpha and byte 3 is blue, so pixel (0, 0) becomes opaque
    // with blue 0x7f.
    bytes[0] = 0xff; // alpha of pixel (0, 0)
    bytes[3] = 0x7f; // its blue
    KMPixelBufferUnlockPixels(borrowed);
    const auto* texels = reinterpret_cast<const uint32_t*>(KMTextureGetPixels(texture, &stride));
    // The texture word 0xff00007f shows the edit only after the unlock.
    EXPECT_EQ(texels[0], 0xff00007fu);
    KMPixelBufferRelease(borrowed);
    // The last release runs the callback exactly once, freeing rows.
    EXPECT_EQ(released, 1);
    KMPixelBufferRelease(nullptr); // allowed
}
