/*
 * Implements pixel buffer handles over their own zeroed memory, over caller memory released by a
 * callback, or over a QImage's memory. Writers of pixels (conversion copies, region writes,
 * scaling, unlocking) call touch(), which advances the generation that texturePixels checks before
 * serving a cached ARGB32 copy for formats other than RGBA8 and ARGB32. Those two formats are
 * treated as one memory layout: they are wrapped by cairo, copied byte for byte, and relabelled
 * freely. Other formats pass through KMConvertRowToARGB32 and KMConvertRowFromARGB32 one row at a
 * time.
 */
#include "KMPixelBuffer.h"

#include "KMObjectsPrivate.h"
#include "KMPlatform.h"
#include "ZWLog.h"

#include <QImage>
#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <cstring>
#include <vector>

const char* const kKMPixelBufferFormatRequestKey_FileFormatID = "kmpixbuf.FileFormatID";
const char* const kKMPixelBufferFormatRequestKey_CompressionQuality = "kmpixbuf.CompressionQuality";
const char* const kKMPixelBufferFormatRequestKey_PreferredBitsPerChannel = "kmpixbuf.PreferredBitsPerChannel";
const char* const kKMPixelBufferFormatRequestKey_AllowYUV = "kmpixbuf.AllowYUV";

// --- the object

_KMPixelBuffer::~_KMPixelBuffer()
{
    // Buffers built over caller memory with no callback leave that memory to the caller.
    if (releaseData)
        releaseData(data, releaseInfo);
}

// Always succeeds and never fills error; the returned pointer is either the buffer's own memory or
// the cache.
bool _KMPixelBuffer::texturePixels(const uint8_t** pixels, size_t* outRowBytes, uint32_t* outWidth,
                                   uint32_t* outHeight, KMError* error)
{
    *outWidth = width;
    *outHeight = height;
    // Cairo's layout on whole words is read in place; anything else through a converted copy.
    if ((format == kKMPixelFormat_RGBA8 || format == kKMPixelFormat_ARGB32) && rowBytes % 4 == 0 &&
        reinterpret_cast<uintptr_t>(data) % 4 == 0) {
        *pixels = data;
        *outRowBytes = rowBytes;
        return true;
    }
    // Concurrent texture reads of one buffer share a single cache, so its rebuild happens under
    // the lock.
    std::lock_guard<std::mutex> lock(cacheMutex);
    const uint64_t current = generation.load(std::memory_order_relaxed);
    // Rebuilds when the pixels were touched since the last copy, or on first use.
    if (cacheGeneration != current || textureCache.empty()) {
        textureCache.resize(size_t(width) * height);
        for (uint32_t y = 0; y < height; ++y)
            KMConvertRowToARGB32(format, row(y), textureCache.data() + size_t(y) * width, width);
        cacheGeneration = current;
    }
    *pixels = reinterpret_cast<const uint8_t*>(textureCache.data());
    *outRowBytes = size_t(width) * 4;
    return true;
}

// Release callback callers can pass when their memory is to be freed with KMMemFree.
void KMPixelBufferReleaseDataWithKMMemFree(void* baseAddress, void*)
{
    KMMemFree(baseAddress);
}

// The callback KMPixelBufferCreate installs for the memory it allocates.
static void KMPixelBufferReleaseOwnData(void* baseAddress, void*)
{
    KMMemFree(baseAddress);
}

static _KMPixelBuffer* KMNewPixelBuffer(uint32_t width, uint32_t height, KMPixelFormat format, uint8_t* data,
                                        size_t rowBytes, KMPixelBufferReleaseDataCallback release, void* info)
{
    auto* buffer = new _KMPixelBuffer;
    buffer->width = width;
    buffer->height = height;
    buffer->format = format;
    buffer->data = data;
    buffer->rowBytes = rowBytes;
    buffer->releaseData = release;
    buffer->releaseInfo = info;
    // The embedded texture points back at this buffer, so texture reads arrive at texturePixels.
    buffer->texture.owner = buffer;
    buffer->texture.source = buffer;
    return buffer;
}

KMPixelBufferRef KMPixelBufferCreate(KMPlatformRef, uint32_t width, uint32_t height, KMPixelFormat format,
                                     KMError* error)
{
    if (!KMCheckImageSize(width, height, format, "KMPixelBufferCreate", error))
        return nullptr;
    const size_t rowBytes = KMDefaultRowBytes(width, format);
    // calloc gives zeroed rows, so a new buffer starts with every pixel word 0.
    auto* data = static_cast<uint8_t*>(std::calloc(height, rowBytes));
    if (!data) {
        KMFailPixelBuffer(error, kKMErrorOutOfMemory,
                          ZWFormat("KMPixelBufferCreate: out of memory for %ld x %ld", long(width), long(height)));
        return nullptr;
    }
    return KMNewPixelBuffer(width, height, format, data, rowBytes, KMPixelBufferReleaseOwnData, nullptr);
}

KMPixelBufferRef KMPixelBufferCreateForData(uint32_t width, uint32_t height, KMPixelFormat format, void* baseAddress,
                                            size_t rowBytes, KMPixelBufferReleaseDataCallback releaseData,
                                            void* releaseInfo, KMError* error)
{
    if (!KMCheckImageSize(width, height, format, "KMPixelBufferCreateForData", error))
        return nullptr;
    // Caller rows may be padded but never shorter than the packed width; the memory itself is not
    // copied.
    if (!baseAddress || rowBytes < KMMinimumRowBytes(width, format)) {
        KMFailPixelBuffer(error, kKMErrorInvalidArgument,
                          ZWFormat("KMPixelBufferCreateForData: no memory, or rows of %ld bytes are too short",
                                   long(rowBytes)));
        return nullptr;
    }
    return KMNewPixelBuffer(width, height, format, static_cast<uint8_t*>(baseAddress), rowBytes, releaseData,
                            releaseInfo);
}

KMPixelBufferRef KMPixelBufferRetain(KMPixelBufferRef buffer)
{
    // Returns its argument so a retain can be written inline.
    KMObjectRetain(buffer);
    return buffer;
}

void KMPixelBufferRelease(KMPixelBufferRef buffer)
{
    KMObjectRelease(buffer);
}

uint32_t KMPixelBufferGetWidth(KMPixelBufferRef buffer)
{
    // Like the getters below, a null buffer reads as empty (0 or KMZeroSize).
    return buffer ? buffer->width : 0;
}

uint32_t KMPixelBufferGetHeight(KMPixelBufferRef buffer)
{
    return buffer ? buffer->height : 0;
}

KMSize KMPixelBufferGetSize(KMPixelBufferRef buffer)
{
    return buffer ? KMSize{double(buffer->width), double(buffer->height)} : KMZeroSize;
}

KMPixelFormat KMPixelBufferGetPixelFormat(KMPixelBufferRef buffer)
{
    return buffer ? buffer->format : 0;
}

bool KMPixelBufferMatchesSize(KMPixelBufferRef buffer, KMSize size)
{
    // The negated tests also reject NaN sides.
    if (!buffer || !(size.width >= 0) || !(size.height >= 0))
        return false;
    // Sides are truncated first, so 100.9 × 50.2 matches a 100 × 50 buffer.
    return double(buffer->width) == std::trunc(size.width) && double(buffer->height) == std::trunc(size.height);
}

bool KMPixelBufferHasTransparency(KMPixelBufferRef buffer)
{
    if (!buffer)
        return false;
    const KMPixelFormat format = buffer->format;
    int alphaShift;
    // Pixels are read as little-endian words: these two formats keep alpha in the top byte,
    // AlphaFirst in the low byte, the first one in memory.
    if (format == kKMPixelFormat_RGBA8 || format == kKMPixelFormat_ARGB32) {
        alphaShift = 24;
    } else if (format == kKMPixelFormat_AlphaFirst) {
        alphaShift = 0;
    } else {
        ZWLog("%s: unknown pixel format (%ld), can't check opacity", "KMPixelBufferHasTransparency", long(format));
        // An unknown format is reported as transparent.
        return true;
    }
    size_t rowBytes = 0;
    // The lock is paired with the unlock below, which marks the pixels changed as every unlock
    // does.
    const auto* base = static_cast<const uint8_t*>(KMPixelBufferLockPixels(buffer, &rowBytes, nullptr));
    if (!base)
        return true;
    bool transparent = false;
    for (uint32_t y = 0; y < buffer->height && !transparent; ++y) {
        const uint8_t* row = base + size_t(y) * rowBytes;
        for (uint32_t x = 0; x < buffer->width; ++x) {
            uint32_t word;
            std::memcpy(&word, row + size_t(x) * 4, 4); // little-endian words
            // The first pixel with alpha below 255 ends the scan; the outer loop's condition stops
            // the rows too.
            if (((word >> alphaShift) & 0xff) < 255) {
                transparent = true;
                break;
            }
        }
    }
    KMPixelBufferUnlockPixels(buffer);
    return transparent;
}

void* KMPixelBufferLockPixels(KMPixelBufferRef buffer, size_t* rowBytes, size_t* bytesPerPixel, KMError* error)
{
    if (!buffer) {
        KMFailPixelBuffer(error, kKMErrorInvalidArgument, QStringLiteral("KMPixelBufferLockPixels: no buffer"));
        return nullptr;
    }
    // The count rises even when neither out-pointer is given; the caller must unlock once for each
    // lock.
    buffer->lockCount.fetch_add(1, std::memory_order_relaxed);
    if (rowBytes)
        *rowBytes = buffer->rowBytes;
    if (bytesPerPixel)
        *bytesPerPixel = KMPixelFormatBytesPerPixel(buffer->format);
    return buffer->data;
}

void KMPixelBufferUnlockPixels(KMPixelBufferRef buffer)
{
    if (!buffer)
        return;
    // fetch_sub returns the previous count; at 0 the decrement is undone (-1 back to 0), a warning
    // is logged, and the pixels are not marked changed.
    if (buffer->lockCount.fetch_sub(1, std::memory_order_relaxed) <= 0) {
        buffer->lockCount.fetch_add(1, std::memory_order_relaxed);
        KMWarn("KMPixelBufferUnlockPixels", ZWFormat("buffer %p is not locked", (const void*)buffer));
        return;
    }
    buffer->touch();
}

cairo_surface_t* KMPixelBufferWrapIntoCairoSurface(KMPixelBufferRef buffer, void*)
{
    if (!buffer)
        return nullptr;
    // Only the two formats that share cairo's ARGB32 layout can be wrapped without converting.
    if (buffer->format != kKMPixelFormat_RGBA8 && buffer->format != kKMPixelFormat_ARGB32) {
        KMWarn("KMPixelBufferWrapIntoCairoSurface",
               ZWFormat("pixel format %ld is not cairo's ARGB32", long(buffer->format)));
        return nullptr;
    }
    // cairo uses the buffer's memory as it is, without copying, so the buffer must outlive the
    // surface; the caller destroys it.
    cairo_surface_t* surface = cairo_image_surface_create_for_data(buffer->data, CAIRO_FORMAT_ARGB32,
                                                                   int(buffer->width), int(buffer->height),
                                                                   int(buffer->rowBytes));
    // On bad dimensions or stride cairo returns an error surface rather than null, so it is
    // destroyed here.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    return surface;
}

KMTextureRef KMPixelBufferGetTexture(KMPixelBufferRef buffer, KMError* error)
{
    if (!buffer) {
        KMFailPixelBuffer(error, kKMErrorInvalidArgument, QStringLiteral("KMPixelBufferGetTexture: no buffer"));
        return nullptr;
    }
    uint32_t maxWidth = 0, maxHeight = 0;
    KMPlatformGetHWMaxTextureSize(&maxWidth, &maxHeight);
    // A limit of 0 leaves that side unchecked.
    if ((maxWidth && buffer->width > maxWidth) || (maxHeight && buffer->height > maxHeight)) {
        KMFailPixelBuffer(error, kKMErrorSizeOutOfRange,
                          ZWFormat("KMPixelBufferGetTexture: %ld x %ld is beyond the maximum texture size %ld x %ld",
                                   long(buffer->width), long(buffer->height), long(maxWidth), long(maxHeight)));
        return nullptr;
    }
    // The embedded texture is returned without a retain; it lives as long as the buffer.
    return &buffer->texture;
}

// --- conversions

bool KMPixelBufferCopyPixelBufferWithPixelFormatConversion(KMPixelBufferRef source, KMPixelBufferRef destination,
                                                           KMError* error)
{
    if (!source || !destination)
        return KMFailPixelBuffer(error, kKMErrorInvalidArgument,
                                 QStringLiteral("KMPixelBufferCopyPixelBufferWithPixelFormatConversion: no buffer"));
    if (source->width != destination->width || source->height != destination->height)
        return KMFailPixelBuffer(error, kKMErrorSizeMismatch,
                                 ZWFormat("KMPixelBufferCopyPixelBufferWithPixelFormatConversion: sizes differ "
                                          "(%ld x %ld, %ld x %ld)",
                                          long(source->width), long(source->height), long(destination->width),
                                          long(destination->height)));
    // Copying a buffer onto itself does nothing and does not mark it changed.
    if (source == destination)
        return true;
    const uint32_t width = source->width;
    // Only the packed pixel bytes of each row are copied: strides may differ and padding is left
    // alone.
    const size_t packed = KMMinimumRowBytes(width, source->format);
    // The same format, or any pair of RGBA8 and ARGB32, is copied byte for byte; all other pairs
    // go through ARGB32.
    const bool sameLayout = source->format == destination->format ||
                            (KMPixelFormatBytesPerPixel(source->format) == 4 &&
                             (source->format == kKMPixelFormat_RGBA8 || source->format == kKMPixelFormat_ARGB32) &&
                             (destination->format == kKMPixelFormat_RGBA8 ||
                              destination->format == kKMPixelFormat_ARGB32));
    // The conversion row is allocated only when a conversion is needed.
    std::vector<uint32_t> line(sameLayout ? 0 : width);
    for (uint32_t y = 0; y < source->height; ++y) {
        if (sameLayout) {
            std::memcpy(destination->row(y), source->row(y), packed);
        } else {
            KMConvertRowToARGB32(source->format, source->row(y), line.data(), width);
            KMConvertRowFromARGB32(destination->format, line.data(), destination->row(y), width);
        }
    }
    // Advances the destination's generation so its cached texture is rebuilt.
    destination->touch();
    return true;
}

namespace {

// Region rounding: origin and size to whole pixels, half away from zero.
bool roundRegion(const KMRect& region, long* x, long* y, long* w, long* h)
{
    // Rejects infinities, NaN and huge values before lround so the results fit a long; negative
    // sizes pass here but fail the final test.
    if (!std::isfinite(region.x) || !std::isfinite(region.y) || !std::isfinite(region.w) ||
        !std::isfinite(region.h) || std::fabs(region.x) > 1e9 || std::fabs(region.y) > 1e9 || region.w > 1e9 ||
        region.h > 1e9)
        return false;
    *x = std::lround(region.x);
    *y = std::lround(region.y);
    *w = std::lround(region.w);
    *h = std::lround(region.h);
    // Example: (-0.5, 2.5, 3.4, 0.4) rounds to x -1, y 3, w 3, h 0, and is rejected for its empty
    // height.
    return *w > 0 && *h > 0;
}

} // namespace

bool KMPixelBufferGetRegionWithPixelFormatConversion(KMPixelBufferRef buffer, KMRect region, void* destination,
                                                     size_t destinationRowBytes, KMPixelFormat format, KMError* error)
{
    long x0, y0, w, h;
    if (!buffer || !destination)
        return KMFailPixelBuffer(error, kKMErrorInvalidArgument,
                                 QStringLiteral("KMPixelBufferGetRegionWithPixelFormatConversion: no buffer"));
    if (!KMPixelFormatIsKnown(format))
        return KMFailPixelBuffer(error, kKMErrorUnsupportedPixelFormat,
                                 ZWFormat("KMPixelBufferGetRegionWithPixelFormatConversion: pixel format %ld",
                                          long(format)));
    // Each side must also be within the platform's maximum image side.
    if (!roundRegion(region, &x0, &y0, &w, &h) || uint64_t(w) > KMPlatformGetSettings().maxImageSide ||
        uint64_t(h) > KMPlatformGetSettings().maxImageSide)
        return KMFailPixelBuffer(error, kKMErrorInvalidArgument,
                                 ZWFormat("KMPixelBufferGetRegionWithPixelFormatConversion: invalid region "
                                          "(%g, %g, %g, %g)",
                                          region.x, region.y, region.w, region.h));
    // The destination rows are measured in the requested format, for w pixels.
    if (destinationRowBytes < KMMinimumRowBytes(uint32_t(w), format))
        return KMFailPixelBuffer(error, kKMErrorInvalidArgument,
                                 QStringLiteral("KMPixelBufferGetRegionWithPixelFormatConversion: rows too short"));
    std::vector<uint32_t> line{};
    line.resize(size_t(w));
    std::vector<uint32_t> sourceLine(buffer->width);
    auto* out = static_cast<uint8_t*>(destination);
    for (long j = 0; j < h; ++j) {
        // Pixels of the region outside the buffer come out as the word 0.
        std::fill(line.begin(), line.end(), 0u);
        const long sy = y0 + j;
        if (sy >= 0 && sy < long(buffer->height)) {
            const long from = std::max(0L, x0);
            // Horizontal clipping: a buffer 100 wide with x0 = -10 and w = 30 gives from 0 and to
            // 20, so 20 pixels land at offset 10 and the first 10 stay 0.
            const long to = std::min(long(buffer->width), x0 + w);
            if (from < to) {
                // The whole source row is converted, then only the clipped span is copied.
                KMConvertRowToARGB32(buffer->format, buffer->row(uint32_t(sy)), sourceLine.data(), buffer->width);
                std::memcpy(line.data() + (from - x0), sourceLine.data() + from, size_t(to - from) * 4);
            }
        }
        KMConvertRowFromARGB32(format, line.data(), out + size_t(j) * destinationRowBytes, uint32_t(w));
    }
    return true;
}

bool KMPixelBufferWriteRegionWithPixelFormatConversion(KMPixelBufferRef buffer, KMRect region, const void* source,
                                                       size_t sourceRowBytes, KMPixelFormat format, KMError* error)
{
    long x0, y0, w, h;
    if (!buffer || !source)
        return KMFailPixelBuffer(error, kKMErrorInvalidArgument,
                                 QStringLiteral("KMPixelBufferWriteRegionWithPixelFormatConversion: no buffer"));
    if (!KMPixelFormatIsKnown(format))
        return KMFailPixelBuffer(error, kKMErrorUnsupportedPixelFormat,
                                 ZWFormat("KMPixelBufferWriteRegionWithPixelFormatConversion: pixel format %ld",
                                          long(format)));
    if (!roundRegion(region, &x0, &y0, &w, &h) || uint64_t(w) > KMPlatformGetSettings().maxImageSide ||
        uint64_t(h) > KMPlatformGetSettings().maxImageSide)
        return KMFailPixelBuffer(error, kKMErrorInvalidArgument,
                                 ZWFormat("KMPixelBufferWriteRegionWithPixelFormatConversion: invalid region "
                                          "(%g, %g, %g, %g)",
                                          region.x, region.y, region.w, region.h));
    if (sourceRowBytes < KMMinimumRowBytes(uint32_t(w), format))
        return KMFailPixelBuffer(error, kKMErrorInvalidArgument,
                                 QStringLiteral("KMPixelBufferWriteRegionWithPixelFormatConversion: rows too short"));
    // The clipped span is the same for every row; a region wholly left or right of the buffer
    // writes nothing yet still succeeds and touches the buffer.
    const long from = std::max(0L, x0);
    const long to = std::min(long(buffer->width), x0 + w);
    if (from < to) {
        std::vector<uint32_t> line{};
    line.resize(size_t(w));
        std::vector<uint32_t> target(buffer->width);
        const auto* in = static_cast<const uint8_t*>(source);
        for (long j = 0; j < h; ++j) {
            const long dy = y0 + j;
            // Rows outside the buffer are skipped, but j still counts them, so source rows stay
            // aligned with buffer rows.
            if (dy < 0 || dy >= long(buffer->height))
                continue;
            // The incoming row is converted for all w pixels, including those that fall outside
            // the buffer.
            KMConvertRowToARGB32(format, in + size_t(j) * sourceRowBytes, line.data(), uint32_t(w));
            uint8_t* row = buffer->row(uint32_t(dy));
            // Cairo-layout rows take the span directly; other formats are read, patched and
            // written back whole, so pixels outside the span keep their values.
            if (buffer->format == kKMPixelFormat_RGBA8 || buffer->format == kKMPixelFormat_ARGB32) {
                std::memcpy(row + size_t(from) * 4, line.data() + (from - x0), size_t(to - from) * 4);
            } else {
                KMConvertRowToARGB32(buffer->format, row, target.data(), buffer->width);
                std::memcpy(target.data() + from, line.data() + (from - x0), size_t(to - from) * 4);
                KMConvertRowFromARGB32(buffer->format, target.data(), row, buffer->width);
            }
        }
    }
    // Marks the pixels changed whether or not anything was written.
    buffer->touch();
    return true;
}

// --- scaling

KMPixelBufferRef KMPixelBufferCreateScaled(KMPixelBufferRef source, uint32_t width, uint32_t height, KMError* error)
{
    if (!source) {
        KMFailPixelBuffer(error, kKMErrorInvalidArgument, QStringLiteral("KMPixelBufferCreateScaled: no buffer"));
        return nullptr;
    }
    if (!KMCheckImageSize(width, height, source->format, "KMPixelBufferCreateScaled", error))
        return nullptr;

    // Work in cairo's layout: the source itself when it has it, else a converted copy.
    KMPixelBufferRef argbSource = source;
    // Scaling is done by cairo, so other formats are first copied into an ARGB32 buffer.
    if (source->format != kKMPixelFormat_RGBA8 && source->format != kKMPixelFormat_ARGB32) {
        argbSource = KMPixelBufferCreate(nullptr, source->width, source->height, kKMPixelFormat_ARGB32, error);
        if (!argbSource || !KMPixelBufferCopyPixelBufferWithPixelFormatConversion(source, argbSource, error)) {
            KMPixelBufferRelease(argbSource);
            return nullptr;
        }
    } else {
        // Retained so the single release after drawing balances both branches.
        KMPixelBufferRetain(argbSource);
    }
    KMPixelBufferRef scaled = KMPixelBufferCreate(nullptr, width, height, kKMPixelFormat_ARGB32, error);
    if (!scaled) {
        KMPixelBufferRelease(argbSource);
        return nullptr;
    }
    cairo_surface_t* from = KMPixelBufferWrapIntoCairoSurface(argbSource, nullptr);
    cairo_surface_t* to = KMPixelBufferWrapIntoCairoSurface(scaled, nullptr);
    bool ok = from && to;
    if (ok) {
        cairo_t* cr = cairo_create(to);
        // Maps source units to destination pixels: 200 × 100 scaled to 100 × 100 gives factors 0.5
        // and 1.0.
        cairo_scale(cr, double(width) / source->width, double(height) / source->height);
        cairo_set_source_surface(cr, from, 0, 0);
        cairo_pattern_t* pattern = cairo_get_source(cr);
        // Padding repeats edge pixels, so filtering near the border samples no transparency from
        // outside the image.
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
        cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
        // SOURCE replaces the destination pixels instead of blending over them.
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        // The rectangle is in source units, so after the scale it covers the whole destination.
        cairo_rectangle(cr, 0, 0, source->width, source->height);
        cairo_fill(cr);
        ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
        cairo_destroy(cr);
        // Flushes cairo's drawing into the buffer memory before the buffer is used again.
        cairo_surface_flush(to);
    }
    if (from)
        cairo_surface_destroy(from);
    if (to)
        cairo_surface_destroy(to);
    KMPixelBufferRelease(argbSource);
    if (!ok) {
        KMPixelBufferRelease(scaled);
        KMFailPixelBuffer(error, kKMErrorEncodeFailed, QStringLiteral("KMPixelBufferCreateScaled: scaling failed"));
        return nullptr;
    }
    // The pixels were written through cairo, so the generation must advance here.
    scaled->touch();
    if (source->format == kKMPixelFormat_ARGB32)
        return scaled;
    // RGBA8 shares the ARGB32 layout, so relabelling the buffer is enough.
    if (source->format == kKMPixelFormat_RGBA8) {
        scaled->format = kKMPixelFormat_RGBA8;
        return scaled;
    }
    // Other formats get the scaled ARGB32 pixels converted back; on failure the result is null
    // with the error from creation or conversion.
    KMPixelBufferRef converted = KMPixelBufferCreate(nullptr, width, height, source->format, error);
    if (!converted || !KMPixelBufferCopyPixelBufferWithPixelFormatConversion(scaled, converted, error)) {
        KMPixelBufferRelease(converted);
        converted = nullptr;
    }
    KMPixelBufferRelease(scaled);
    return converted;
}

// --- platform bitmaps

KMPixelBufferRef KMPixelBufferCreateFromNSBitmapImageRep(QImage image, KMError* error)
{
    if (image.isNull()) {
        KMFailPixelBuffer(error, kKMErrorInvalidArgument,
                          QStringLiteral("KMPixelBufferCreateFromNSBitmapImageRep: no image"));
        return nullptr;
    }
    // Checks the size before any conversion work.
    if (!KMCheckImageSize(uint32_t(image.width()), uint32_t(image.height()), kKMPixelFormat_RGBA8,
                          "KMPixelBufferCreateFromNSBitmapImageRep", error))
        return nullptr;
    // Format 1 is the image's premultiplied ARGB32 in the same layout, so the buffer keeps the image's
    // own memory: converted in place when the depth allows (a decoded image is never held twice).
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
    // The image moves to the heap so its memory can outlive this call; the release lambda deletes
    // it with the buffer.
    auto* owner = new QImage(std::move(image));
    uchar* pixels = owner->isNull() ? nullptr : owner->bits(); // a shared image is copied here
    if (!pixels) {
        delete owner;
        KMFailPixelBuffer(error, kKMErrorOutOfMemory,
                          QStringLiteral("KMPixelBufferCreateFromNSBitmapImageRep: conversion failed"));
        return nullptr;
    }
    // The buffer's rows use the image's own stride, which may include padding.
    KMPixelBufferRef buffer = KMPixelBufferCreateForData(
        uint32_t(owner->width()), uint32_t(owner->height()), kKMPixelFormat_RGBA8, pixels, size_t(owner->bytesPerLine()),
        [](void*, void* info) { delete static_cast<QImage*>(info); }, owner, error);
    // The release callback is installed only on success, so a failed creation leaves the image to
    // be deleted here.
    if (!buffer)
        delete owner;
    return buffer;
}

// The map argument is not used; the image gets its own memory, independent of the buffer.
QImage KMPixelBufferCopyAsNSBitmapImageRep(KMPixelBufferRef buffer, KMMapRef, KMError* error)
{
    if (!buffer) {
        KMFailPixelBuffer(error, kKMErrorInvalidArgument,
                          QStringLiteral("KMPixelBufferCopyAsNSBitmapImageRep: no buffer"));
        return QImage();
    }
    QImage image(int(buffer->width), int(buffer->height), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) {
        KMFailPixelBuffer(error, kKMErrorOutOfMemory,
                          QStringLiteral("KMPixelBufferCopyAsNSBitmapImageRep: out of memory"));
        return QImage();
    }
    // Each row is converted to ARGB32 straight into the image's scanline, which holds width 4-byte
    // pixels.
    for (uint32_t y = 0; y < buffer->height; ++y)
        KMConvertRowToARGB32(buffer->format, buffer->row(y), reinterpret_cast<uint32_t*>(image.scanLine(int(y))),
                             buffer->width);
    return image;
}
