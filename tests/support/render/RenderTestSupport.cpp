/*
 * Shared helpers for the render tests: renderTile runs one render request and copies the tile it
 * returns into a pixel buffer, pixelAt reads single pixels from that copy, nearARGB and
 * describeARGB compare pixels and print them, and RenderTestPolyline builds straight-segment
 * shapes as test input. A test usually renders with renderTile, samples with pixelAt, checks with
 * nearARGB and uses describeARGB in its failure message.
 */
#include "RenderTestSupport.h"

#include "KMPixelBuffer.h"
#include "KMSurface.h"
#include "VivuRenderRequest.h"
#include "VivuRenderSupport.h"
#include "ZWCoder.h"
#include "ZWCurveList.h"
#include "ZWKMPixelBuffer.h"

#include <cstdlib>

std::shared_ptr<ZWKMPixelBuffer> renderTile(VivuPatch& patch, const TBNOutputPtr& output, const QRectF& region,
                                            bool* wasNull)
{
    std::shared_ptr<ZWKMPixelBuffer> copy;
    bool isNull = false;
    VivuRenderRequest request;
    request.patch = &patch;
    request.output = output;
    request.tileRegions = {region};
    // The callback fills the locals it captures by reference. copy stays empty when no tile
    // arrives or the tile has no texture, and isNull still reports the null marker in that case.
    request.receiveTile = [&](const QRectF&, const QVariant& tile) {
        isNull = ZWIsNullValue(tile);
        KMTextureRef texture = VivuTextureOfTileObject(tile);
        if (!texture)
            return;
        // The copy takes the texture's full width and height, whatever the size of the requested
        // region.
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
    // Each of the four bytes is compared on its own, so channel order does not matter. For
    // example, 0xff102030 against 0xff122030 differs by 2 in one byte and passes at the default
    // tolerance of 2.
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

ZWStyledShapePtr RenderTestPolyline(const QList<QPointF>& points, bool closed)
{
    auto shape = std::make_shared<ZWStyledShape>();
    // Each point after the first adds one straight segment from the point before it, appended at
    // the end. Fewer than two points give a shape with no segments.
    for (qsizetype i = 1; i < points.size(); ++i) {
        const KMCurveSegment s = ZWCurveSegmentMake(ZWCurveList::SegmentStraight, points[i - 1], points[i]);
        shape->insertSegments(&s, 1, shape->numberOfSegments());
    }
    if (closed)
        shape->close();
    return shape;
}
