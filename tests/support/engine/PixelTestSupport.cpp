#include "PixelTestSupport.h"

#include "KMPixelBuffer.h"
#include "KMSurface.h"
#include "VivuRenderRequest.h"
#include "VivuRenderSupport.h"
#include "VivuTileMemo.h"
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
    request.receiveTile = [&](const QRectF&, const QVariant& tile) {
        isNull = ZWIsNullValue(tile);
        KMTextureRef texture = VivuTextureOfTileObject(tile);
        if (!texture)
            return;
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
    const uint32_t value = *reinterpret_cast<const uint32_t*>(base + size_t(y) * rowBytes + size_t(x) * 4);
    KMPixelBufferUnlockPixels(buffer.kmPixelBuffer());
    return value;
}

bool nearARGB(uint32_t actual, uint32_t expected, int tolerance)
{
    for (int shift = 0; shift < 32; shift += 8) {
        if (std::abs(int((actual >> shift) & 0xff) - int((expected >> shift) & 0xff)) > tolerance)
            return false;
    }
    return true;
}

QString describeARGB(uint32_t argb)
{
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
bool samePixels(const ZWKMPixelBuffer& a, const ZWKMPixelBuffer& b)
{
    if (a.size() != b.size())
        return false;
    size_t rowA = 0, rowB = 0, bpp = 0;
    auto* pa = static_cast<const uint8_t*>(KMPixelBufferLockPixels(a.kmPixelBuffer(), &rowA, &bpp, nullptr));
    auto* pb = static_cast<const uint8_t*>(KMPixelBufferLockPixels(b.kmPixelBuffer(), &rowB, &bpp, nullptr));
    bool same = true;
    for (int y = 0; y < int(a.size().height()) && same; ++y)
        same = std::memcmp(pa + size_t(y) * rowA, pb + size_t(y) * rowB, size_t(a.size().width()) * 4) == 0;
    KMPixelBufferUnlockPixels(a.kmPixelBuffer());
    KMPixelBufferUnlockPixels(b.kmPixelBuffer());
    return same;
}

::testing::AssertionResult rememberedTilesShowTheEdit(VivuPatch& patch, const QRectF& region,
                                                      const std::function<void()>& edit)
{
    if (!renderRegion(patch, region))
        return ::testing::AssertionFailure() << "the render before the edit gave no pixels";
    edit();
    const auto remembered = renderRegion(patch, region);
    VivuTileMemo::setEnabled(false);
    const auto fresh = renderRegion(patch, region);
    VivuTileMemo::setEnabled(true);
    if (!remembered || !fresh)
        return ::testing::AssertionFailure() << "a render gave no pixels";
    if (!samePixels(*remembered, *fresh))
        return ::testing::AssertionFailure() << "remembered tiles show other pixels than a fresh render";
    return ::testing::AssertionSuccess();
}
} // namespace

void expectRememberedTilesShowEdits(VivuPatch& patch, const QRectF& region, const QList<NamedEdit>& edits)
{
    for (const NamedEdit& edit : edits)
        EXPECT_TRUE(rememberedTilesShowTheEdit(patch, region, edit.apply)) << "after the edit: " << edit.name;
}
