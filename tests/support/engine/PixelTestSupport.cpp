/*
 * Renders patch regions and single tiles into pixel buffers. It reads and compares 32-bit pixels
 * with a tolerance for each channel. It also checks that renders reusing remembered tiles match a
 * fresh render after each edit. TileDamageWatch keeps the serial of the last tile it rendered, so
 * each render reports only the damage since the previous one.
 */
#include "PixelTestSupport.h"

#include "KMPixelBuffer.h"
#include "KMSurface.h"
#include "VivuPatch.h"
#include "VivuRenderRequest.h"
#include "VivuRenderSupport.h"
#include "VivuTileMemo.h"
#include "VivuTileRecords.h"
#include "VivuTiledPatch.h"
#include "ZWCoder.h"
#include "ZWKMPixelBuffer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

std::shared_ptr<ZWKMPixelBuffer> renderTile(VivuPatch& patch, const TBNOutputPtr& output, const QRectF& region,
                                            bool* wasNull)
{
    std::shared_ptr<ZWKMPixelBuffer> copy;
    bool isNull = false;
    VivuRenderRequest request;
    request.patch = &patch;
    request.output = output;
    request.tileRegions = {region};
    // The callback runs inside VivuPerformRenderRequest, so `copy` and `isNull` are set before
    // that call returns. A tile without a texture leaves `copy` empty.
    request.receiveTile = [&](const QRectF&, const QVariant& tile) {
        isNull = ZWIsNullValue(tile);
        KMTextureRef texture = VivuTextureOfTileObject(tile);
        if (!texture)
            return;
        // The texture is read back into a new RGBA8 buffer, so the test can inspect the pixels
        // through pixelAt.
        KMPixelBufferRef buffer = KMPixelBufferCreate(nullptr, KMTextureGetWidth(texture), KMTextureGetHeight(texture),
                                                      kKMPixelFormat_RGBA8, nullptr);
        KMTextureCopyContentsIntoPixelBuffer(texture, buffer, nullptr);
        copy = ZWKMPixelBuffer::createWithKMPixelBuffer(buffer, false);
    };
    VivuPerformRenderRequest(request);
    if (wasNull)
        *wasNull = isNull;
    return copy;
}

std::shared_ptr<ZWKMPixelBuffer> renderRegion(VivuPatch& patch, const QRectF& region)
{
    return VivuRenderPatchRegionToPixelBuffer(patch, region, QVariant(), nullptr);
}

uint32_t pixelAt(const ZWKMPixelBuffer& buffer, int x, int y)
{
    size_t rowBytes = 0, bytesPerPixel = 0;
    auto* base = static_cast<const uint8_t*>(KMPixelBufferLockPixels(buffer.kmPixelBuffer(), &rowBytes, &bytesPerPixel, nullptr));
    // The offset is y × rowBytes + x × 4, so 4-byte pixels are expected, and the word is read in
    // host byte order. Example: with rowBytes 2560, the point (3, 2) reads bytes 5132 to 5135.
    const uint32_t value = *reinterpret_cast<const uint32_t*>(base + size_t(y) * rowBytes + size_t(x) * 4);
    KMPixelBufferUnlockPixels(buffer.kmPixelBuffer());
    return value;
}

bool nearARGB(uint32_t actual, uint32_t expected, int tolerance)
{
    // The four bytes are compared one at a time. Example: with tolerance 2, 0x80FF0000 against
    // 0x82FD0001 passes, since no byte differs by more than 2.
    for (int shift = 0; shift < 32; shift += 8) {
        if (std::abs(int((actual >> shift) & 0xff) - int((expected >> shift) & 0xff)) > tolerance)
            return false;
    }
    return true;
}

QString describeARGB(uint32_t argb)
{
    // Prints the bytes from the highest down, which for an ARGB word is alpha, red, green, blue.
    return QStringLiteral("(%1, %2, %3, %4)")
        .arg((argb >> 24) & 0xff)
        .arg((argb >> 16) & 0xff)
        .arg((argb >> 8) & 0xff)
        .arg(argb & 0xff);
}

void expectPixelSamples(const std::function<uint32_t(const QPoint&)>& pixel, const QList<PixelSample>& samples)
{
    for (const PixelSample& sample : samples) {
        const uint32_t actual = pixel(sample.point);
        // Every sample is checked even after one fails, and each message names the sample and both
        // colours.
        EXPECT_TRUE(nearARGB(actual, sample.expected))
            << sample.what << ": " << describeARGB(actual).toStdString() << " instead of "
            << describeARGB(sample.expected).toStdString();
    }
}

void expectPixelSamples(const ZWKMPixelBuffer& buffer, const QList<PixelSample>& samples)
{
    expectPixelSamples([&](const QPoint& point) { return pixelAt(buffer, point.x(), point.y()); }, samples);
}

namespace {
// Whether the buffers hold the same bytes; where they first differ otherwise ((-1, -1) for other sizes).
bool samePixels(const ZWKMPixelBuffer& a, const ZWKMPixelBuffer& b, QPoint* firstDifference)
{
    *firstDifference = QPoint(-1, -1);
    if (a.size() != b.size())
        return false;
    size_t rowA = 0, rowB = 0, bpp = 0;
    auto* pa = static_cast<const uint8_t*>(KMPixelBufferLockPixels(a.kmPixelBuffer(), &rowA, &bpp, nullptr));
    auto* pb = static_cast<const uint8_t*>(KMPixelBufferLockPixels(b.kmPixelBuffer(), &rowB, &bpp, nullptr));
    const int width = int(a.size().width());
    // The loop stops after the row holding the first difference. Equal rows are skipped by one
    // memcmp, and only width × 4 bytes of each row are compared, so padding after the pixels never
    // counts.
    for (int y = 0; y < int(a.size().height()) && firstDifference->x() < 0; ++y) {
        const uint8_t* rowOfA = pa + size_t(y) * rowA;
        const uint8_t* rowOfB = pb + size_t(y) * rowB;
        if (std::memcmp(rowOfA, rowOfB, size_t(width) * 4) == 0)
            continue;
        for (int x = 0; x < width; ++x) {
            if (std::memcmp(rowOfA + size_t(x) * 4, rowOfB + size_t(x) * 4, 4) != 0) {
                *firstDifference = QPoint(x, y);
                break;
            }
        }
    }
    KMPixelBufferUnlockPixels(a.kmPixelBuffer());
    KMPixelBufferUnlockPixels(b.kmPixelBuffer());
    return firstDifference->x() < 0;
}

::testing::AssertionResult rememberedTilesShowTheEdit(VivuPatch& patch, const QRectF& region,
                                                      const std::function<void()>& edit)
{
    // Twice: after a render with remembered tiles off, the first render makes the layers' caches again,
    // and only the second tells what every tile is made of, so that the edit finds tiles it may bring up
    // to date in place.
    for (int i = 0; i < 2; ++i) {
        // If either render before the edit gives no pixels, the check stops before the edit runs.
        if (!renderRegion(patch, region))
            return ::testing::AssertionFailure() << "the render before the edit gave no pixels";
    }
    edit();
    // This render may reuse remembered tiles, and that reuse is what the comparison tests.
    const auto remembered = renderRegion(patch, region);
    // The oracle renders from nothing: every tile cache and remembered tile of the patch (and of its
    // element sub-patches) is dropped first, so that a stale entry cannot show in both renders.
    patch.invalidateCaches();
    VivuTileMemo::setEnabled(false);
    const auto fresh = renderRegion(patch, region);
    // The memo is turned back on before any return, rather than restored to what it was, so later
    // renders use it.
    VivuTileMemo::setEnabled(true);
    if (!remembered || !fresh)
        return ::testing::AssertionFailure() << "a render gave no pixels";
    QPoint at;
    if (!samePixels(*remembered, *fresh, &at)) {
        // After a mismatch, x < 0 can only mean the sizes differed, since samePixels sets a point
        // for any byte that differs.
        if (at.x() < 0)
            return ::testing::AssertionFailure() << "remembered tiles give a picture of another size";
        return ::testing::AssertionFailure()
               << "remembered tiles show other pixels than a fresh render, first at (" << at.x() << ", " << at.y()
               << "): " << describeARGB(pixelAt(*remembered, at.x(), at.y())).toStdString() << " instead of "
               << describeARGB(pixelAt(*fresh, at.x(), at.y())).toStdString();
    }
    return ::testing::AssertionSuccess();
}
} // namespace

void expectRememberedTilesShowEdits(VivuPatch& patch, const QRectF& region, const QList<NamedEdit>& edits)
{
    // Edits apply in order to the same patch, and each is compared with a fresh render of the
    // state left by all edits before it. A failing edit does not stop the rest.
    for (const NamedEdit& edit : edits)
        EXPECT_TRUE(rememberedTilesShowTheEdit(patch, region, edit.apply)) << "after the edit: " << edit.name;
}

// Answers whether the records reported damage for the rendered tile since the last call, and
// writes it into `damage`. It then stores the tile's serial, so the next call measures from here.
// If no tile arrives, the answer is false and the serial is unchanged.
bool TileDamageWatch::render(QRectF* damage)
{
    bool told = false;
    VivuRenderRequest request;
    request.patch = &m_patch;
    request.tileRegions = {m_region};
    request.receiveTile = [&](const QRectF&, const QVariant& tile) {
        const std::shared_ptr<VivuTileRecords> records = m_patch.tileRecords();
        told = records->tileDamageSince(tile, m_serial, damage);
        m_serial = records->serialOfTile(tile);
    };
    VivuPerformRenderRequest(request);
    return told;
}
