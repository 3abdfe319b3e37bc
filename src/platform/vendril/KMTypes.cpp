/*
 * Provides the shared plumbing of the KM layer: constant values, pixel-format sizes and row
 * strides, the malloc-based allocator, error records, intrusive reference counting and colour
 * packing. KMSetError fills a caller's record with strings from KMMemAlloc, and KMErrorFree frees
 * them again. KMCheckImageSize combines the stride helpers with the platform limits so a size can
 * be checked before pixel memory is sized.
 */
#include "KMTypes.h"

#include "KMPlatform.h"
#include "KMPrivate.h"
#include "ZWLog.h"

#include <QByteArray>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

const KMRect KMZeroRect = {0, 0, 0, 0};
const KMRect KMUnitRect = {0, 0, 1, 1};
const KMPoint KMZeroPoint = {0, 0};
const KMSize KMZeroSize = {0, 0};
const KMRGBA KMZeroRGBA = {0, 0, 0, 0};

const char* const kKMPixelBufferErrorDomain = "KMPixelBufferErrorDomain";
const char* const kKMErrorDomain = "KMErrorDomain";

// Unknown formats answer 0, which KMPixelFormatIsKnown uses as its test.
size_t KMPixelFormatBytesPerPixel(KMPixelFormat format)
{
    switch (format) {
    case kKMPixelFormat_RGBA8:
    case kKMPixelFormat_AlphaFirst:
    case kKMPixelFormat_ARGB32:
        return 4;
    case kKMPixelFormat_YCbCr422:
        return 2;
    default:
        return 0;
    }
}

bool KMPixelFormatIsKnown(KMPixelFormat format)
{
    return KMPixelFormatBytesPerPixel(format) != 0;
}

void* KMMemAlloc(size_t size)
{
    // A zero size asks for one byte, so a successful call always yields a real block that is freed
    // like any other.
    return std::malloc(size ? size : 1);
}

void* KMMemCalloc(size_t count, size_t size)
{
    return std::calloc(count ? count : 1, size ? size : 1);
}

void KMMemFree(void* pointer)
{
    std::free(pointer);
}

void _km_free(void* pointer)
{
    std::free(pointer);
}

void km_free(void* pointer)
{
    std::free(pointer);
}

void KMErrorFree(KMError* error)
{
    if (!error)
        return;
    // Zeroes the record after freeing, so a second call frees only null pointers.
    _km_free(error->domain);
    _km_free(error->message);
    *error = KMError{0, nullptr, nullptr};
}

// --- internals

KMObject::~KMObject() = default;
KMTextureSource::~KMTextureSource() = default;

void KMObjectRetain(KMObject* object)
{
    // A relaxed increment is enough for a retain: the caller already holds a reference, so the
    // object cannot be deleted meanwhile.
    if (object)
        object->refCount.fetch_add(1, std::memory_order_relaxed);
}

void KMObjectRelease(KMObject* object)
{
    if (!object)
        return;
    // acq_rel makes the writes of other releasers visible before delete runs. A previous count of
    // 1 means this was the last reference; 0 or less means an unbalanced release, which is only
    // logged.
    const int32_t previous = object->refCount.fetch_sub(1, std::memory_order_acq_rel);
    if (previous == 1) {
        delete object;
    } else if (previous <= 0) {
        KMWarn("KMObjectRelease", ZWFormat("object %p released more often than retained", (const void*)object));
    }
}

static char* KMCopyCString(const QByteArray& text)
{
    // Copies the bytes as they stand and adds a terminating NUL; an embedded NUL would cut the C
    // string short.
    char* copy = static_cast<char*>(KMMemAlloc(size_t(text.size()) + 1));
    std::memcpy(copy, text.constData(), size_t(text.size()));
    copy[text.size()] = '\0';
    return copy;
}

void KMSetError(KMError* error, int32_t code, const char* domain, const QString& message)
{
    if (!error)
        return;
    error->code = code;
    error->domain = KMCopyCString(QByteArray(domain));
    error->message = KMCopyCString(message.toUtf8());
}

void KMWarn(const char* function, const QString& text)
{
    ZWLog("*** KMAPI warning: %s: %@", function, text);
}

size_t KMMinimumRowBytes(uint32_t width, KMPixelFormat format)
{
    // Counts whole pixel pairs: width 5 needs 3 pairs, so 12 bytes.
    if (format == kKMPixelFormat_YCbCr422)
        return (size_t(width) + 1) / 2 * 4;
    return size_t(width) * KMPixelFormatBytesPerPixel(format);
}

size_t KMDefaultRowBytes(uint32_t width, KMPixelFormat format)
{
    // Rounds up to a multiple of 4; for the known formats the minimum already is one, so the
    // rounding changes nothing for them.
    return (KMMinimumRowBytes(width, format) + 3) & ~size_t(3);
}

bool KMCheckImageSize(uint32_t width, uint32_t height, KMPixelFormat format, const char* what, KMError* error)
{
    // Checks the format first, then emptiness, then the platform limits. The byte count is taken
    // in 64 bits: 1000 × 1000 ARGB32 is 4000 × 1000 = 4,000,000 bytes, compared with
    // maxImageBytes.
    if (!KMPixelFormatIsKnown(format))
        return KMFailPixelBuffer(error, kKMErrorUnsupportedPixelFormat,
                                 ZWFormat("%s: unsupported pixel format %ld", what, long(format)));
    const KMPlatformSettings settings = KMPlatformGetSettings();
    if (width == 0 || height == 0)
        return KMFailPixelBuffer(error, kKMErrorSizeOutOfRange,
                                 ZWFormat("%s: empty size %ld x %ld", what, long(width), long(height)));
    if (width > settings.maxImageSide || height > settings.maxImageSide ||
        uint64_t(KMDefaultRowBytes(width, format)) * height > settings.maxImageBytes)
        return KMFailPixelBuffer(error, kKMErrorSizeOutOfRange,
                                 ZWFormat("%s: size %ld x %ld is beyond the limits", what, long(width), long(height)));
    return true;
}

static inline uint32_t KMUnitTo8(double v)
{
    // NaN and anything not above 0 give 0; 0.5 rounds to 128.
    if (!(v > 0))
        return 0;
    if (v >= 1)
        return 255;
    return uint32_t(std::lround(v * 255.0));
}

uint32_t KMPremultipliedARGB(const KMRGBA& c)
{
    // A NaN alpha becomes 0 before clamping. Example: (1, 0.5, 0, 0.5) premultiplies to (0.5,
    // 0.25, 0, 0.5), which packs to 0x80804000.
    const double a = std::clamp(std::isnan(c.a) ? 0.0 : c.a, 0.0, 1.0);
    return KMARGBFromPremultiplied(KMRGBA{c.r * a, c.g * a, c.b * a, a});
}

uint32_t KMARGBFromPremultiplied(const KMRGBA& c)
{
    const uint32_t a = KMUnitTo8(c.a);
    // Clamping each channel to alpha keeps the word a valid premultiplied pixel even for
    // out-of-range input.
    const uint32_t r = std::min(KMUnitTo8(c.r), a);
    const uint32_t g = std::min(KMUnitTo8(c.g), a);
    const uint32_t b = std::min(KMUnitTo8(c.b), a);
    return (a << 24) | (r << 16) | (g << 8) | b;
}
