/*
 * Exercises several small platform utilities: the seeded random number generator and its separate
 * states, a mutable key/value map with typed getters, and UTF-16 path conversion feeding the file
 * open, write, seek and read wrappers. It also covers half-float and 4:2:2 row pixel conversions.
 * Each test compares results with values worked out by hand, so a changed conversion, generator or
 * wrapper shows up as a mismatch.
 */
#include "KMPixelConversions.h"
#include "KMUtilities.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <set>

TEST(KMRandom, SeededSequencesRepeatAndCoverTheirRange)
{
    // Reseeding the global generator with the same value must replay the same sequence, so the
    // first 20 draws are kept and compared with the replay.
    KMRdSetSeed(42);
    std::vector<int32_t> first;
    for (int i = 0; i < 20; ++i)
        first.push_back(KMRdUniform_i32(1, 2147482647));
    KMRdSetSeed(42);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(KMRdUniform_i32(1, 2147482647), first[size_t(i)]);

    // States made after a seed repeat too; both bounds are reachable; reversed bounds are swapped.
    KMRdSetSeed(7);
    // A state made by KMRdStateCreateSeeded takes its seed from the global generator. Seeding 7
    // before creating a and again before creating b therefore makes the two states draw the same
    // values.
    KMRdStateRef a = KMRdStateCreateSeeded();
    KMRdSetSeed(7);
    KMRdStateRef b = KMRdStateCreateSeeded();
    std::set<int32_t> seen;
    for (int i = 0; i < 400; ++i) {
        const int32_t v = KMRdUniform_s_i32(a, 8192, 8199);
        EXPECT_EQ(v, KMRdUniform_s_i32(b, 8192, 8199));
        seen.insert(v);
    }
    // 400 draws over the eight values 8192 to 8199 must hit every one of them, which shows that
    // both bounds are inclusive.
    EXPECT_EQ(seen.size(), 8u);
    for (int i = 0; i < 50; ++i) {
        // The bounds are given reversed as (10, -10); every result must still fall in [-10, 10].
        const int32_t v = KMRdUniform_s_i32(a, 10, -10);
        EXPECT_GE(v, -10);
        EXPECT_LE(v, 10);
    }
    // A range holding one value at the lowest int32 must return exactly that value.
    EXPECT_EQ(KMRdUniform_s_i32(a, INT32_MIN, INT32_MIN), INT32_MIN);
    KMRdStateRef fixed1 = KMRdStateCreateWithSeed(99), fixed2 = KMRdStateCreateWithSeed(99);
    // Two states made with the same explicit seed must agree even over the full int32 range.
    EXPECT_EQ(KMRdUniform_s_i32(fixed1, INT32_MIN, INT32_MAX), KMRdUniform_s_i32(fixed2, INT32_MIN, INT32_MAX));
    for (KMRdStateRef s : {a, b, fixed1, fixed2})
        KMRdStateDestroy(s);
}

TEST(KMUtilities, MapsStringsAndFiles)
{
    KMMapRef map = KMMapCreateMutable();
    KMMapSetUTF8(map, "id", "public.png");
    KMMapSetDouble(map, "q", 0.9);
    KMMapSetBool(map, "yuv", false);
    EXPECT_STREQ(KMMapGetUTF8(map, "id"), "public.png");
    EXPECT_EQ(KMMapGetUTF8(map, "q"), nullptr); // not text
    EXPECT_EQ(KMMapGetDouble(map, "q", 0), 0.9);
    EXPECT_EQ(KMMapGetDouble(map, "missing", 0.8), 0.8);
    EXPECT_FALSE(KMMapGetBool(map, "yuv", true));
    EXPECT_EQ(KMMapGetInt64(map, "bits", 0), 0);
    KMMapDestroy(map);
    // Destroying a null map must be accepted.
    KMMapDestroy(nullptr);

    // A path with characters beyond ASCII goes through UTF-16 and back to the file system.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Grüße – 写真.bin"));
    size_t length = 0;
    // The length is counted in UTF-16 units, so it matches QString::size, since QString stores
    // UTF-16. The buffer is also zero-terminated one unit past that length.
    char16_t* unipath = KMStrCopyUTF16FromNSString(path, &length);
    EXPECT_EQ(length, size_t(path.size()));
    EXPECT_EQ(unipath[length], 0);
    EXPECT_EQ(KMStrStringFromUTF16(unipath, length), path);
    // The file is opened through the UTF-16 path, so the non-ASCII name must reach the file system
    // intact; QFile::exists below checks that same name.
    FILE* out = KMOpenFileForWritingWithUnipath(unipath, length);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(_km_fwrite("abcdef", 1, 6, out), 6u);
    EXPECT_EQ(_km_fclose(out), 0);
    FILE* in = KMOpenFileForReadingWithUnipath(unipath, length);
    ASSERT_NE(in, nullptr);
    // The buffer starts zeroed, so the four bytes read are followed by a terminator and can be
    // compared as a C string.
    char buffer[8] = {};
    // Seeking to offset 2 of the six written bytes leaves four. A read asking for 8 therefore
    // returns 4 and sets end-of-file.
    EXPECT_EQ(_km_fseek64(in, 2, SEEK_SET), 0);
    EXPECT_EQ(_km_fread(buffer, 1, 8, in), 4u);
    EXPECT_STREQ(buffer, "cdef");
    EXPECT_TRUE(feof(in));
    _km_fclose(in);
    KMStrUnibufferDestroy(unipath);
    EXPECT_TRUE(QFile::exists(path));
    // A null path with zero length must fail and return null rather than open anything.
    EXPECT_EQ(KMOpenFileForReadingWithUnipath(nullptr, 0), nullptr);
}

TEST(KMPixelConversions, HalfFloatsAndFrameRows)
{
    // The inputs are zero, one, a negative value, a value with no exact half, the largest finite
    // half, a value small enough to be subnormal as a half, and a value beyond that maximum.
    const float values[] = {0.0f, 1.0f, -2.5f, 0.333333f, 65504.0f, 1e-7f, 70000.0f};
    uint16_t halves[7];
    KMConvertFloatToHalfArray(values, halves, 7);
    EXPECT_EQ(halves[0], 0x0000);
    EXPECT_EQ(halves[1], 0x3c00);
    EXPECT_EQ(halves[2], 0xc100);
    EXPECT_EQ(halves[3], 0x3555); // nearest half to 1/3
    EXPECT_EQ(halves[4], 0x7bff); // the largest half
    EXPECT_EQ(halves[6], 0x7c00); // overflow: infinity
    float back[7];
    KMConvertHalfToFloatArray(halves, back, 7);
    EXPECT_EQ(back[2], -2.5f);
    EXPECT_NEAR(back[5], 1e-7f, 3e-8f); // subnormal
    const uint16_t ints[] = {0, 65535};
    uint16_t scaled[2];
    // The 16-bit integer 65535, the top of its range, must scale to the same half that 1.0f gave
    // above.
    KMPxConvert_int16_to_float16(ints, scaled, 2);
    EXPECT_EQ(scaled[1], 0x3c00);

    // 4:2:2 rows: raw Y′CbCr in RGBA halves, and the mean of two rows.
    const uint8_t row1[] = {128, 255, 64, 0};
    const uint8_t row2[] = {0, 0, 65, 255};
    uint16_t rgba[8];
    // The call converts two pixels in one row. The source is 4 bytes and each destination row is
    // 16 bytes, that is two pixels of four halves each. The checks place Y0 at byte 1 and Y1 at
    // byte 3 of row1.
    KMPxConvert_YCbCr422_to_RGBA_float16_rawYUV(2, 1, row1, 4, rgba, 16);
    EXPECT_EQ(rgba[0], 0x3c00); // Y0 = 255 → 1.0
    EXPECT_EQ(rgba[3], 0x3c00); // alpha
    EXPECT_EQ(rgba[4], 0x0000); // Y1 = 0
    uint8_t blended[4];
    // Each output byte is the mean of the two rows rounded up: (128 + 0 + 1) / 2 = 64 and (0 + 255
    // + 1) / 2 = 128.
    KMImageBlend_YCbCr422(row1, row2, blended, 2);
    EXPECT_EQ(blended[0], 64);
    EXPECT_EQ(blended[2], 65); // (64 + 65 + 1) / 2
    EXPECT_EQ(blended[3], 128);
}
