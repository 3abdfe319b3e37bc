/*
 * Produces pixel buffers for elements exported as pictures. One function renders a region of an
 * element's sub-patch into a new buffer. The other cuts the element's layout frame out of a
 * picture that was already rendered. Both wrap the resulting KM buffer in a ZWKMPixelBuffer and
 * answer null on failure.
 */
#include "QBTElementRasterising.h"

#include "KMPixelBuffer.h"
#include "VivuPatch.h"
#include "VivuRenderRequest.h"
#include "VivuSubpatchOwner.h"
#include "ZWKMPixelBuffer.h"
#include "ZWLog.h"

#include <cmath>

namespace {

// A side in whole pixels (truncated), 0 for anything that is not a usable size.
uint32_t wholePixels(double side)
{
    const double truncated = std::trunc(side);
    // Truncates toward zero, so 2.9 gives 2 and 0.7 gives 0. NaN fails both comparisons, so it
    // gives 0. Infinities, and sides at or above 2^32 that uint32_t cannot hold, also give 0.
    return truncated >= 1 && truncated < 4294967296.0 ? uint32_t(truncated) : 0;
}

QString kmErrorMessage(const KMError& error)
{
    // A null message becomes an empty string, so the log call always gets a string.
    return QString::fromUtf8(error.message ? error.message : "");
}

} // namespace

std::shared_ptr<ZWKMPixelBuffer> QBTCreatePixelBufferFromSubpatchWithRegion(const VivuSubpatchOwner& element,
                                                                           const QRectF& region)
{
    const std::shared_ptr<VivuPatch> subpatch = element.subpatch();
    if (!subpatch)
        return nullptr;
    KMPixelBufferRef picture = VivuCreatePixelBufferByRenderingPatchRegionAlone(*subpatch, region, ZW_METHOD_NAME);
    // A failed render answers null rather than an empty wrapper.
    return picture ? ZWKMPixelBuffer::createWithKMPixelBuffer(picture, false) : nullptr;
}

std::shared_ptr<ZWKMPixelBuffer> QBTCreateCroppedPixbuf(KMPixelBufferRef source, const QRectF& layoutFrame,
                                                        const QPointF& regionOrigin, bool layoutIsHorizontal)
{
    if (!source)
        return nullptr;
    double left = layoutFrame.x();
    double top = layoutFrame.y();
    double width = layoutFrame.width();
    double height = layoutFrame.height();
    // Along the layout's axis the picture starts at the region's origin; across it the picture starts at
    // the screen's edge, so a frame that begins before that edge loses the part outside.
    if (layoutIsHorizontal) {
        // Example: a frame at x=300 in a region starting at x=280 gives left 20. A frame that
        // starts before the region clamps to 0 instead of pointing before the picture.
        left = std::max(0.0, left - regionOrigin.x());
        if (top < 0) {
            // Example: a frame at y=-10 with height 50 keeps 40 rows, starting at row 0.
            height += top;
            top = 0;
        }
    } else {
        top = std::max(0.0, top - regionOrigin.y());
        if (left < 0) {
            width += left;
            left = 0;
        }
    }
    left = std::round(left);
    top = std::round(top);
    // Rounding keeps finite values finite, so this catches NaN or infinite frame coordinates
    // before they are cast to size_t below.
    if (!std::isfinite(left) || !std::isfinite(top))
        return nullptr;
    const double sourceWidth = KMPixelBufferGetWidth(source);
    const double sourceHeight = KMPixelBufferGetHeight(source);
    // Example: width 100 at left 950 in a 1000-pixel source gives 50. A left beyond the source's
    // edge gives a non-positive width, which wholePixels turns into 0.
    const uint32_t cropWidth = wholePixels(std::min(width, sourceWidth - left));
    const uint32_t cropHeight = wholePixels(std::min(height, sourceHeight - top));

    KMError error = {0, nullptr, nullptr};
    KMPixelBufferRef cropped = KMPixelBufferCreate(nullptr, cropWidth, cropHeight, kKMPixelFormat_RGBA8, &error);
    // Freed straight after the create, so the same KMError can collect the lock and write failures
    // below.
    KMErrorFree(&error);
    if (!cropped)
        return nullptr;
    auto result = ZWKMPixelBuffer::createWithKMPixelBuffer(cropped, false);

    size_t rowBytes = 0;
    size_t bytesPerPixel = 0;
    const auto* pixels = static_cast<const uint8_t*>(KMPixelBufferLockPixels(source, &rowBytes, &bytesPerPixel, &error));
    bool copied = false;
    if (pixels) {
        ZWLog(QStringLiteral(" ... cropping to %i, %i, %i, %i"), qint64(left), qint64(top), qint64(cropWidth),
              qint64(cropHeight));
        // cropWidth ≥ 1 and cropHeight ≥ 1 put left and top inside the source.
        const uint8_t* start = pixels + size_t(top) * rowBytes + size_t(left) * bytesPerPixel;
        // Copies cropHeight rows of rowBytes from the start pixel, converting from the source's
        // format into the RGBA8 crop. The source is unlocked only when the lock succeeded.
        copied = KMPixelBufferWriteRegionWithPixelFormatConversion(cropped, KMRectMake(0, 0, cropWidth, cropHeight), start,
                                                                   rowBytes, KMPixelBufferGetPixelFormat(source), &error);
        KMPixelBufferUnlockPixels(source);
    }
    if (!copied) {
        // A failed lock also lands here, because copied is still false, and it logs whatever error
        // the lock left.
        ZWLog(QStringLiteral("** %s: crop failed: %i / %s"), ZW_METHOD_NAME, error.code, kmErrorMessage(error));
        KMErrorFree(&error);
        return nullptr;
    }
    KMErrorFree(&error);
    return result;
}
