/*
 * Exercises the wrappers that connect the KM pixel buffer, surface and texture types to the object
 * system and to drawing. It covers ownership and archiving of ZWKMPixelBuffer, lending and purging
 * in ZWXSurfacePool, cairo and QPainter drawing into ZWCairoBitmap and ZWCGBitmap, transform
 * conversions and the plain ZWBitmap. MapCoder is a keyed coder over a QVariantMap, so an object
 * encoded into one instance can be decoded from another by copying the map. The pixel helper reads
 * one pixel as an ARGB32 word through format conversion, so buffers of any format compare against
 * the same hex constants.
 */
#include "KMDrawing.h"
#include "KMPixelBuffer.h"
#include "KMPlatform.h"
#include "KMPool.h"
#include "KMSurface.h"
#include "KMTransform3D.h"
#include "ZWAffineTransformConversions.h"
#include "ZWBitmap.h"
#include "ZWCGBitmap.h"
#include "ZWCairoBitmap.h"
#include "ZWClassRegistry.h"
#include "ZWCoder.h"
#include "ZWKMPixelBuffer.h"
#include "ZWKMSurface.h"
#include "ZWLog.h"
#include "ZWRenderingRegisterTypes.h"
#include "ZWXSurfacePool.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <cairo.h>
#include <cstring>
#include <gtest/gtest.h>

namespace {

// A keyed coder over a map, enough to archive one object's own keys.
class MapCoder : public ZWCoder {
public:
    // m_encoding only decides what isEncoding answers; the same map type serves both directions,
    // and the test copies values from the encoding coder into the decoding one.
    explicit MapCoder(bool encoding) : m_encoding(encoding) {}
    // Public so a test can copy or damage the encoded entries directly.
    QVariantMap values;

    bool isEncoding() const override { return m_encoding; }
    // Objects are stored wrapped in a variant, and conditional objects are kept the same way, so
    // nothing is dropped.
    void encodeObject(const ZWObjectPtr& o, const QString& k) override { values[k] = ZWVariant(o); }
    void encodeConditionalObject(const ZWObjectPtr& o, const QString& k) override { values[k] = ZWVariant(o); }
    void encodeBool(bool v, const QString& k) override { values[k] = v; }
    void encodeInt32(qint32 v, const QString& k) override { values[k] = v; }
    void encodeInt64(qint64 v, const QString& k) override { values[k] = v; }
    void encodeDouble(double v, const QString& k) override { values[k] = v; }
    void encodeFloat(float v, const QString& k) override { values[k] = v; }
    void encodeString(const QString& v, const QString& k) override { values[k] = v; }
    void encodeData(const QByteArray& v, const QString& k) override { values[k] = v; }
    void encodeDate(const QDateTime& v, const QString& k) override { values[k] = v; }
    void encodePoint(const QPointF& v, const QString& k) override { values[k] = v; }
    void encodeSize(const QSizeF& v, const QString& k) override { values[k] = v; }
    void encodeRect(const QRectF& v, const QString& k) override { values[k] = v; }
    void encodeValue(const QVariant& v, const QString& k) override { values[k] = v; }
    bool containsValueForKey(const QString& k) const override { return values.contains(k); }
    // A missing key gives a default-constructed variant, so decoding an absent key answers zero,
    // empty or null instead of failing.
    ZWObjectPtr decodeObject(const QString& k) override { return ZWObjectFromVariant(values.value(k)); }
    bool decodeBool(const QString& k) override { return values.value(k).toBool(); }
    qint32 decodeInt32(const QString& k) override { return values.value(k).toInt(); }
    qint64 decodeInt64(const QString& k) override { return values.value(k).toLongLong(); }
    double decodeDouble(const QString& k) override { return values.value(k).toDouble(); }
    float decodeFloat(const QString& k) override { return values.value(k).toFloat(); }
    QString decodeString(const QString& k) override { return values.value(k).toString(); }
    QByteArray decodeData(const QString& k) override { return values.value(k).toByteArray(); }
    QDateTime decodeDate(const QString& k) override { return values.value(k).toDateTime(); }
    QPointF decodePoint(const QString& k) override { return values.value(k).toPointF(); }
    QSizeF decodeSize(const QString& k) override { return values.value(k).toSizeF(); }
    QRectF decodeRect(const QString& k) override { return values.value(k).toRectF(); }
    QVariant decodeValue(const QString& k) override { return values.value(k); }

private:
    bool m_encoding;
};

// Reads the 1 × 1 region at (x, y) into one 4-byte word converted to ARGB32.
uint32_t pixel(KMPixelBufferRef buffer, uint32_t x, uint32_t y)
{
    uint32_t word = 0;
    KMPixelBufferGetRegionWithPixelFormatConversion(buffer, KMRect{double(x), double(y), 1, 1}, &word, 4,
                                                    kKMPixelFormat_ARGB32, nullptr);
    return word;
}

} // namespace

TEST(ZWKMPixelBuffer, OwnershipArchivingAndFiles)
{
    // Static so the capture-less deleter lambda can reach it; it is reset on entry so repeated
    // runs count from zero.
    static int destroyed = 0;
    destroyed = 0;
    auto tracked = [] {
        // The memory comes from KMMemAlloc and is freed only by the deleter passed below, so
        // destroyed counts each buffer's final release.
        auto* rows = static_cast<uint32_t*>(KMMemAlloc(8));
        // Two 4-byte pixels in one 8-byte row, matching the 2 × 1 size and rowBytes 8 below.
        rows[0] = 0xff112233;
        rows[1] = 0x80400000;
        return KMPixelBufferCreateForData(
            2, 1, kKMPixelFormat_RGBA8, rows, 8,
            [](void* base, void*) {
                ++destroyed;
                KMMemFree(base);
            },
            nullptr, nullptr);
    };
    {
        // NO takes the caller's reference over; YES takes one of its own.
        auto taken = ZWKMPixelBuffer::createWithKMPixelBuffer(tracked(), false);
        // mine keeps a reference. With true the wrapper takes its own, so releasing mine leaves
        // the buffer alive.
        KMPixelBufferRef mine = tracked();
        auto shared = ZWKMPixelBuffer::createWithKMPixelBuffer(mine, true);
        KMPixelBufferRelease(mine);
        // Neither buffer has been destroyed yet: taken holds the first one and shared the second.
        EXPECT_EQ(destroyed, 0);
        EXPECT_TRUE(shared->matchesSize(QSizeF(2.5, 1)));
        EXPECT_NE(shared->kmTexture(), nullptr);
        auto copy = std::static_pointer_cast<ZWKMPixelBuffer>(shared->copyObject());
        EXPECT_EQ(copy->kmPixelBuffer(), shared->kmPixelBuffer()); // copies share the pixels
        // Dropping shared does not free the pixels, because copy still refers to the same buffer.
        shared.reset();
        EXPECT_EQ(destroyed, 0);

        // Archived as the serialised pixels and read back exactly, created by name from the registry.
        ZWRenderingRegisterTypes();
        // copy is encoded into a map. createInstance then makes an empty object by class name, and
        // initWithCoder fills it from the copied map.
        MapCoder out(true);
        copy->encodeWithCoder(out);
        ZWObjectPtr created = ZWClassRegistry::shared().createInstance(QStringLiteral("ZWKMPixelBuffer"));
        ASSERT_NE(created, nullptr);
        MapCoder in(false);
        in.values = out.values;
        ASSERT_TRUE(created->initWithCoder(in));
        auto decoded = std::static_pointer_cast<ZWKMPixelBuffer>(created);
        // The read-back words equal those written at creation, so the serialised form keeps the
        // data exactly.
        EXPECT_EQ(pixel(decoded->kmPixelBuffer(), 0, 0), 0xff112233u);
        EXPECT_EQ(pixel(decoded->kmPixelBuffer(), 1, 0), 0x80400000u);

        // Damaged pixel data does not make an object.
        in.values[in.values.firstKey()] = in.values.first().toByteArray().left(30);
        ZWLogCapture log;
        EXPECT_FALSE(std::make_shared<ZWKMPixelBuffer>()->initWithCoder(in));
        EXPECT_TRUE(log.contains(QStringLiteral("could not read pixel buffer")));
    }
    // After the block all wrappers are gone, so each of the two buffers has run its deleter
    // exactly once.
    EXPECT_EQ(destroyed, 2);

    QTemporaryDir dir;
    // A real PNG is written into a temporary folder, which is removed with dir when the test ends.
    const QString path = dir.filePath(QStringLiteral("icon.png"));
    QImage image(3, 2, QImage::Format_ARGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(path));
    ZWError error;
    auto loaded = ZWKMPixelBuffer::createWithContentsOfFile(path, {}, &error);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->size(), QSizeF(3, 2));
    // A missing file answers null and fills error with the pixel buffer error domain and a
    // non-zero code.
    EXPECT_EQ(ZWKMPixelBuffer::createWithContentsOfFile(dir.filePath(QStringLiteral("none.exr")), {}, &error), nullptr);
    EXPECT_EQ(error.domain, QStringLiteral("KMPixelBufferErrorDomain"));
    EXPECT_NE(error.code, 0);
    EXPECT_TRUE(ZWKMPixelBufferSupportedFileTypes().contains(QStringLiteral("png")));
    EXPECT_TRUE(ZWKMPixelBufferSupportedFileTypes().contains(QStringLiteral("tiff")));
}

TEST(ZWXSurfacePool, LendsReusesAndPurges)
{
    auto pool = std::make_shared<ZWXSurfacePool>();
    KMSurfaceRef a = pool->surfaceWithSize(QSizeF(100.5, 20)); // rounded up
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(KMSurfaceGetWidth(a), 101u);
    // a is still lent, so b is a new surface even though both round to 101 × 20.
    KMSurfaceRef b = pool->surfaceWithSize(QSizeF(101, 20));
    EXPECT_NE(a, b);
    EXPECT_EQ(pool->surfaceCount(), 2u);
    EXPECT_EQ(pool->lentSurfaceCount(), 2u);
    const QString before = pool->description();
    pool->returnSurfaceToPool(a);
    // A returned surface that fits the request is handed out again instead of making a new one.
    EXPECT_EQ(pool->surfaceWithSize(QSizeF(101, 20)), a); // reused
    pool->returnSurfaceToPool(a);
    // a is idle at 101 × 20, which does not fit 64 × 64, so a third surface is made.
    EXPECT_NE(pool->surfaceWithSize(QSizeF(64, 64)), a); // another size: a new surface
    EXPECT_EQ(pool->surfaceCount(), 3u);
    // At 4 bytes per pixel, two 101 × 20 surfaces take 8,080 bytes each and one 64 × 64 surface
    // takes 16,384, for 32,544 bytes in all.
    EXPECT_EQ(pool->byteCount(), size_t(101 * 20 * 4 * 2 + 64 * 64 * 4));

    // Surfaces of other pools and surfaces never lent are not taken.
    ZWLogCapture log;
    // A surface made outside the pool is refused with a log entry and leaves the count at 3; the
    // test keeps its own reference and releases it.
    KMSurfaceRef stranger = KMSurfaceCreate(4, 4, kKMPixelFormat_RGBA8);
    pool->returnSurfaceToPool(stranger);
    EXPECT_TRUE(log.contains(QStringLiteral("does not belong to this pool")));
    EXPECT_EQ(pool->surfaceCount(), 3u);
    KMSurfaceRelease(stranger);
    // A zero width answers null instead of a surface.
    EXPECT_EQ(pool->surfaceWithSize(QSizeF(0, 4)), nullptr);

    // purgeUnused drops the idle ones; purgePool all, while a wrapped tile stays readable.
    pool->purgeUnused();
    EXPECT_EQ(pool->surfaceCount(), 2u);
    auto tile = ZWKMSurface::createWithKMSurface(b, false);
    tile->setSampleReferenceTime(12.5);
    // b is filled with green in the pool's surface, then read through the tile after the pool is
    // purged.
    KMSurfaceClearRegionWithRGBA(b, KMSurfaceGetBounds(b), KMRGBA{0, 1, 0, 1});
    // purgePool drops every surface, lent ones included; the tile still refers to b, so its pixels
    // and texture stay readable.
    pool->purgePool();
    EXPECT_EQ(pool->surfaceCount(), 0u);
    EXPECT_NE(pool->description(), before);
    size_t rowBytes = 0;
    const uint8_t* pixels = KMSurfaceGetPixels(tile->kmSurface(), &rowBytes);
    uint32_t word;
    // memcpy reads the first pixel as a word; opaque green in RGBA8 byte order reads as 0xff00ff00
    // on little-endian memory.
    std::memcpy(&word, pixels, 4);
    EXPECT_EQ(word, 0xff00ff00u);
    EXPECT_EQ(KMTextureGetWidth(tile->kmTexture()), 101u);
    EXPECT_EQ(tile->sampleReferenceTime(), 12.5);
    // Clearing the capture makes the next check see only what returning b logs.
    log.clear();
    pool->returnSurfaceToPool(b); // let go of by the purge: accepted quietly
    EXPECT_TRUE(log.lines().isEmpty());
}

TEST(ZWCairoBitmap, CairoDrawsIntoThePixelsTheTextureShows)
{
    ZWError error;
    // A width below one pixel fails with kKMErrorSizeOutOfRange, and the huge and NaN widths below
    // are refused as well.
    EXPECT_EQ(ZWCairoBitmap::create(QSizeF(0.5, 10), &error), nullptr);
    EXPECT_EQ(error.code, kKMErrorSizeOutOfRange);
    EXPECT_EQ(ZWCairoBitmap::create(QSizeF(1e9, 10), &error), nullptr);
    EXPECT_EQ(ZWCairoBitmap::create(QSizeF(qQNaN(), 10), &error), nullptr);

    // 9.2 points round up to 10 pixels wide; matchesSize then accepts 9.5, which also rounds up to
    // 10, but not 10.5, which rounds up to 11.
    auto bitmap = ZWCairoBitmap::create(QSizeF(9.2, 4));
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->pixelsWide(), 10u);
    EXPECT_TRUE(bitmap->matchesSize(QSizeF(9.5, 4)));
    EXPECT_FALSE(bitmap->matchesSize(QSizeF(10.5, 4)));

    cairo_t* cr = bitmap->lockAndSaveCairoContext();
    ASSERT_NE(cr, nullptr);
    // A second lock on the same thread answers the same context, so each lock needs its own unlock
    // below.
    cairo_t* nested = bitmap->lockAndSaveCairoContext(); // nests on one thread
    EXPECT_EQ(nested, cr);
    // Half-transparent red over the 3 × 2 rectangle at (2, 1) covers pixels x 2 to 4 and y 1 to 2.
    cairo_set_source_rgba(cr, 1, 0, 0, 0.5);
    cairo_rectangle(cr, 2, 1, 3, 2);
    cairo_fill(cr);
    bitmap->unlockAndRestoreCairoContext();
    bitmap->unlockAndRestoreCairoContext();

    // The texture shows the drawing (premultiplied), read back through the framework.
    KMPixelBufferRef readback = KMPixelBufferCreate(nullptr, 10, 4, kKMPixelFormat_RGBA8, nullptr);
    ASSERT_TRUE(KMTextureCopyContentsIntoPixelBuffer(bitmap->kmTexture(), readback, nullptr));
    // Inside the rectangle alpha is 0x80 and red is premultiplied to 0x80; (1, 2) lies left of the
    // rectangle and stays clear.
    EXPECT_EQ(pixel(readback, 3, 2), 0x80800000u);
    EXPECT_EQ(pixel(readback, 1, 2), 0u);

    // Direct edits between willModify and didModify, then clear.
    bitmap->willModifyFrameBuffer();
    size_t rowBytes = 0;
    auto* pixels = static_cast<uint32_t*>(KMPixelBufferLockPixels(bitmap->kmPixelBuffer(), &rowBytes, nullptr));
    // The image below reads this first word as opaque blue.
    pixels[0] = 0xff0000ff;
    KMPixelBufferUnlockPixels(bitmap->kmPixelBuffer());
    bitmap->didModifyFrameBuffer();
    // A 5 × 2 point size over 10 × 4 pixels gives a device pixel ratio of 2 on both axes.
    const QImage image = bitmap->imageWithPointSize(QSizeF(5, 2));
    EXPECT_EQ(image.devicePixelRatio(), 2.0);
    EXPECT_EQ(image.pixel(0, 0), qRgba(0, 0, 255, 255));
    // clear empties every pixel, including the one written directly.
    bitmap->clear();
    ASSERT_TRUE(KMTextureCopyContentsIntoPixelBuffer(bitmap->kmTexture(), readback, nullptr));
    EXPECT_EQ(pixel(readback, 3, 2), 0u);
    EXPECT_EQ(pixel(readback, 0, 0), 0u);
    KMPixelBufferRelease(readback);
}

TEST(ZWCGBitmap, PainterAndCairoShareThePixels)
{
    auto bitmap = ZWCGBitmap::create(QSizeF(40, 20));
    ASSERT_NE(bitmap, nullptr);
    // lockFocus hands out a QPainter on the bitmap's pixels, which stays valid until unlockFocus.
    QPainter* painter = bitmap->lockFocus();
    ASSERT_NE(painter, nullptr);
    painter->setPen(Qt::NoPen);
    painter->setBrush(Qt::white);
    // Radius 10 on a rectangle 20 pixels high makes both ends full semicircles, so the corners (0,
    // 0) and (39, 19) stay clear and the centre (20, 10) becomes opaque white.
    painter->drawRoundedRect(QRectF(0, 0, 40, 20), 10, 10); // a pill: white inside, clear corners
    bitmap->unlockFocus();
    KMPixelBufferRef pixels = bitmap->kmPixelBuffer();
    EXPECT_EQ(pixel(pixels, 20, 10), 0xffffffffu);
    EXPECT_EQ(pixel(pixels, 0, 0), 0u);
    EXPECT_EQ(pixel(pixels, 39, 19), 0u);

    // Cairo draws into the same pixels the painter used, so one blue pixel replaces the clear
    // corner.
    cairo_t* cr = bitmap->lockAndSaveCairoContext();
    cairo_set_source_rgb(cr, 0, 0, 1);
    cairo_rectangle(cr, 0, 0, 1, 1);
    cairo_fill(cr);
    bitmap->unlockAndRestoreCairoContext();
    EXPECT_EQ(pixel(pixels, 0, 0), 0xff0000ffu);

    bitmap->setSampleID(7);
    bitmap->setSampleReferenceTime(1.5);
    EXPECT_EQ(bitmap->sampleID(), 7);
    EXPECT_EQ(bitmap->size(), QSizeF(40, 20));
    ZWLogCapture log;
    bitmap->unlockFocus(); // unbalanced: reported
    EXPECT_TRUE(log.contains(QStringLiteral("has no focus")));
}

TEST(ZWRenderingWrappers, AffineConversionsAndPlainBitmaps)
{
    // Each call applies after the ones before it: x becomes 2(x - 10) + 50 = 2x + 30 and y becomes
    // 3(y - 10) + 60 = 3y + 30, which is the matrix expected below.
    KMTransform3DRef t = KMTransform3DCreateIdentity();
    KMTransform3DTranslate(t, -10, -10, 0);
    KMTransform3DScale(t, 2, 3, 1);
    KMTransform3DTranslate(t, 50, 60, 0);
    const QTransform affine = NSAffineTransformFromKMTransform3D(t);
    EXPECT_EQ(affine, QTransform(2, 0, 0, 3, 30, 30));
    EXPECT_EQ(affine.map(QPointF(10, 10)), QPointF(50, 60));
    // QTransform(m11, m12, m21, m22, dx, dy) maps (1, 1) to (1 + 3 + 5, 2 + 4 + 6) = (9, 12), and
    // the cairo matrix must give the same point.
    const cairo_matrix_t m = ZWCairoMatrixFromNSAffineTransform(QTransform(1, 2, 3, 4, 5, 6));
    double x = 1, y = 1;
    cairo_matrix_transform_point(&m, &x, &y);
    EXPECT_EQ(QPointF(x, y), QTransform(1, 2, 3, 4, 5, 6).map(QPointF(1, 1)));
    // A null transform converts to the identity.
    EXPECT_TRUE(NSAffineTransformFromKMTransform3D(nullptr).isIdentity());
    KMTransform3DRelease(t);

    // Four characters packed high byte first into one pixel-format code, with 'h' in the top byte.
    const uint32_t hf64 = ('h' << 24) | ('f' << 16) | ('6' << 8) | '4';
    ZWBitmap frame(1920, 1080, hf64);
    ASSERT_TRUE(frame.isValid());
    // 15,360 bytes across 1,920 pixels means 8 bytes per pixel for this format.
    EXPECT_EQ(frame.rowBytes(), 15360u);
    frame.setupDefaults();
    frame.willModifyFrameBuffer();
    // One willModifyFrameBuffer call after setupDefaults brings the count to 1.
    EXPECT_EQ(frame.modificationCount(), 1u);
    // The name is the four characters wrapped in single quotes.
    EXPECT_EQ(NSStringFromQTPixelFormat(hf64), QStringLiteral("'hf64'"));
    EXPECT_EQ(ZWBytesPerPixelForQTPixelFormat(('2' << 24) | ('v' << 16) | ('u' << 8) | 'y'), 2u);
    // 0x1234 is not a format the bitmap accepts, so the bitmap is invalid.
    EXPECT_FALSE(ZWBitmap(10, 10, 0x1234).isValid());
}
