/*
 * Holds one RGBA8 gradient picture, rebuilt by setGradient and released on each rebuild and on
 * destruction. Each render copies the requested region of the picture into a new pixel buffer,
 * which the returned variant wraps.
 */
#include "BenchPictureNode.h"

#include "KMPixelBuffer.h"
#include "ZWKMPixelBuffer.h"

#include <cmath>

ZW_DEFINE_CLASS(BenchPictureNode, VivuNode)

BenchPictureNode::BenchPictureNode(const QString& name) : VivuNode(name)
{
    _setOutputs({TBNOutput::create(QStringLiteral("image"))});
}

BenchPictureNode::~BenchPictureNode()
{
    KMPixelBufferRelease(m_picture);
}

void BenchPictureNode::setGradient(int width, int height, uint32_t seed)
{
    // Releasing first lets setGradient be called again without leaking the previous picture.
    KMPixelBufferRelease(m_picture);
    m_picture = KMPixelBufferCreate(nullptr, uint32_t(width), uint32_t(height), kKMPixelFormat_RGBA8, nullptr);
    size_t rowBytes = 0, bpp = 0;
    auto* base = static_cast<uint8_t*>(KMPixelBufferLockPixels(m_picture, &rowBytes, &bpp, nullptr));
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(base + size_t(y) * rowBytes);
        // The byte shifted by 16 ramps with x from 0 toward 255 plus the seed, and the byte at 8
        // ramps with y plus seed × 7. The low byte is seed × 13 mod 256 and the top byte is 0xff.
        // For example, width 100, x 50 and seed 37 give 127 + 37 = 164 in the byte at 16.
        for (int x = 0; x < width; ++x)
            row[x] = 0xff000000u | ((uint32_t(x * 255 / width) + seed) & 0xff) << 16
                     | ((uint32_t(y * 255 / height) + seed * 7) & 0xff) << 8 | ((seed * 13) & 0xff);
    }
    KMPixelBufferUnlockPixels(m_picture);
    m_size = QSizeF(width, height);
}

QVariant BenchPictureNode::renderTileRegion(const QRectF& region, const QList<TBNArrayListRef>&, QVariantMap&)
{
    const auto width = uint32_t(std::lround(region.width()));
    const auto height = uint32_t(std::lround(region.height()));
    KMPixelBufferRef buffer = KMPixelBufferCreate(nullptr, width, height, kKMPixelFormat_RGBA8, nullptr);
    size_t rowBytes = 0, bpp = 0;
    void* base = KMPixelBufferLockPixels(buffer, &rowBytes, &bpp, nullptr);
    KMPixelBufferGetRegionWithPixelFormatConversion(m_picture, KMRectMake(region.x(), region.y(), width, height), base,
                                                    rowBytes, kKMPixelFormat_RGBA8, nullptr);
    KMPixelBufferUnlockPixels(buffer);
    return ZWVariant(ZWKMPixelBuffer::createWithKMPixelBuffer(buffer, false));
}
