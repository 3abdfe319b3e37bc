/*
 * Implements surfaces, the textures they expose and texture arrays on plain host memory in cairo's
 * ARGB32 layout. A surface owns one zeroed, 64-byte-aligned buffer and embeds a texture whose
 * owner and source point back at the surface, so the texture is valid only while its owner lives
 * and needs no release of its own. Texture reads go through the owner's KMTextureSource, so
 * surfaces and pixel buffers are copied from alike. Copies into pixel buffers convert row by row
 * with KMConvertRowFromARGB32. A texture array keeps each texture's owner retained until the array
 * is destroyed.
 */
#include "KMSurface.h"

#include "KMObjectsPrivate.h"
#include "KMPlatform.h"
#include "ZWLog.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

// --- surfaces

_KMSurface::~_KMSurface()
{
    // The buffer comes from aligned_alloc, so free is the matching release.
    std::free(data);
}

// Hands out the surface's own buffer without copying and never fails; the pointer stays valid
// until the surface is destroyed or its pixels change.
bool _KMSurface::texturePixels(const uint8_t** pixels, size_t* outRowBytes, uint32_t* outWidth, uint32_t* outHeight,
                               KMError*)
{
    *pixels = data;
    *outRowBytes = rowBytes;
    *outWidth = width;
    *outHeight = height;
    return true;
}

KMSurfaceRef KMSurfaceCreate(uint32_t width, uint32_t height, KMPixelFormat format, KMError* error)
{
    // Only the two formats stored as ARGB32 words are accepted.
    if (format != kKMPixelFormat_RGBA8 && format != kKMPixelFormat_ARGB32) {
        KMFail(error, kKMErrorUnsupportedPixelFormat,
               ZWFormat("KMSurfaceCreate: surfaces hold pixel format 1 or 0x301, not %ld", long(format)));
        return nullptr;
    }
    if (!KMCheckImageSize(width, height, format, "KMSurfaceCreate", error))
        return nullptr;
    uint32_t maxWidth = 0, maxHeight = 0;
    KMPlatformGetHWMaxTextureSize(&maxWidth, &maxHeight);
    // A zero limit means unknown and is not enforced; with the default 16384 limits, a surface
    // 20000 wide is refused here.
    if ((maxWidth && width > maxWidth) || (maxHeight && height > maxHeight)) {
        KMFail(error, kKMErrorSizeOutOfRange,
               ZWFormat("KMSurfaceCreate: %ld x %ld is beyond the maximum texture size %ld x %ld", long(width),
                        long(height), long(maxWidth), long(maxHeight)));
        return nullptr;
    }
    // Rows aligned to 64 bytes for the vector code of pixman.
    const size_t rowBytes = (size_t(width) * 4 + 63) & ~size_t(63);
    auto* data = static_cast<uint8_t*>(std::aligned_alloc(64, rowBytes * height));
    if (!data) {
        KMFail(error, kKMErrorOutOfMemory, QStringLiteral("KMSurfaceCreate: out of memory"));
        return nullptr;
    }
    // All-zero words are transparent black in premultiplied ARGB32.
    std::memset(data, 0, rowBytes * height);
    auto* surface = new _KMSurface;
    surface->width = width;
    surface->height = height;
    surface->rowBytes = rowBytes;
    surface->data = data;
    // The texture lives inside the surface and holds no reference of its own, so it must not be
    // used after the surface is gone.
    surface->texture.owner = surface;
    surface->texture.source = surface;
    return surface;
}

KMSurfaceRef KMSurfaceRetain(KMSurfaceRef surface)
{
    KMObjectRetain(surface);
    return surface;
}

void KMSurfaceRelease(KMSurfaceRef surface)
{
    KMObjectRelease(surface);
}

uint32_t KMSurfaceGetWidth(KMSurfaceRef surface)
{
    return surface ? surface->width : 0;
}

uint32_t KMSurfaceGetHeight(KMSurfaceRef surface)
{
    return surface ? surface->height : 0;
}

KMRect KMSurfaceGetBounds(KMSurfaceRef surface)
{
    return surface ? KMRect{0, 0, double(surface->width), double(surface->height)} : KMZeroRect;
}

KMTextureRef KMSurfaceGetTexture(KMSurfaceRef surface)
{
    return surface ? &surface->texture : nullptr;
}

uint64_t KMSurfaceGetPoolIdentifier(KMSurfaceRef surface)
{
    // The identifier is atomic, so it can be read and set from different threads without the
    // access lock.
    return surface ? surface->poolIdentifier.load() : 0;
}

void KMSurfaceSetPoolIdentifier(KMSurfaceRef surface, uint64_t identifier)
{
    if (surface)
        surface->poolIdentifier.store(identifier);
}

void KMSurfaceClear(KMSurfaceRef surface)
{
    if (surface)
        std::memset(surface->data, 0, surface->rowBytes * surface->height);
}

// The pixel span [from, to) whose centres lie inside [a, b).
static void KMCoveredSpan(double a, double b, long limit, long* from, long* to)
{
    // Pixel i has its centre at i + 0.5, which lies in [a, b) exactly when ceil(a - 0.5) <= i <
    // ceil(b - 0.5). For example, a = 0.4 and b = 2.6 give pixels 0 to 2, and both ends are then
    // clamped into 0..limit.
    const double lo = std::ceil(a - 0.5);
    const double hi = std::ceil(b - 0.5);
    *from = long(std::clamp(lo, 0.0, double(limit)));
    *to = long(std::clamp(hi, 0.0, double(limit)));
}

void KMSurfaceClearRegionWithRGBA(KMSurfaceRef surface, KMRect region, KMRGBA color)
{
    if (!surface)
        return;
    // Non-finite edges give no usable span, so such a region clears nothing.
    if (!std::isfinite(region.x) || !std::isfinite(region.y) || !std::isfinite(region.w) || !std::isfinite(region.h))
        return;
    long x0, x1, y0, y1;
    KMCoveredSpan(region.x, region.x + region.w, surface->width, &x0, &x1);
    KMCoveredSpan(region.y, region.y + region.h, surface->height, &y0, &y1);
    // The colour is already premultiplied and replaces the covered pixels outright, with no
    // blending against what was there.
    const uint32_t word = KMARGBFromPremultiplied(color);
    for (long y = y0; y < y1; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(surface->row(uint32_t(y)));
        std::fill(row + x0, row + x1, word);
    }
}

void KMSurfaceCopyTexture(KMSurfaceRef surface, KMTextureRef texture, const void*)
{
    if (!surface || !texture)
        return;
    const uint8_t* pixels = nullptr;
    size_t rowBytes = 0;
    uint32_t width = 0, height = 0;
    // No error record is passed, so a failing source simply leaves the surface unchanged.
    if (!texture->source->texturePixels(&pixels, &rowBytes, &width, &height, nullptr))
        return;
    // A surface copied from its own texture has nothing to move.
    if (pixels == surface->data)
        return;
    // Only the overlap of the two sizes is copied; surface pixels outside it keep their contents.
    const uint32_t w = std::min(width, surface->width);
    const uint32_t h = std::min(height, surface->height);
    for (uint32_t y = 0; y < h; ++y)
        std::memcpy(surface->row(y), pixels + size_t(y) * rowBytes, size_t(w) * 4);
}

// Copies ARGB32 rows into a buffer of any known format: the common part, the rest cleared.
static bool KMCopyARGB32IntoPixelBuffer(const uint8_t* pixels, size_t rowBytes, uint32_t width, uint32_t height,
                                        KMPixelBufferRef buffer, KMError* error)
{
    if (!buffer)
        return KMFail(error, kKMErrorInvalidArgument, QStringLiteral("no pixel buffer to copy into"));
    const uint32_t w = std::min(width, buffer->width);
    // This scratch row is the buffer's width and is zeroed before each row. Columns and rows
    // beyond the source therefore reach the conversion as transparent black.
    std::vector<uint32_t> line(buffer->width);
    for (uint32_t y = 0; y < buffer->height; ++y) {
        std::fill(line.begin(), line.end(), 0u);
        if (y < height)
            std::memcpy(line.data(), pixels + size_t(y) * rowBytes, size_t(w) * 4);
        KMConvertRowFromARGB32(buffer->format, line.data(), buffer->row(y), buffer->width);
    }
    buffer->touch();
    return true;
}

bool KMSurfaceCopyContentsIntoPixelBuffer(KMSurfaceRef surface, KMPixelBufferRef buffer, KMError* error)
{
    if (!surface)
        return KMFail(error, kKMErrorInvalidArgument, QStringLiteral("KMSurfaceCopyContentsIntoPixelBuffer: no surface"));
    return KMCopyARGB32IntoPixelBuffer(surface->data, surface->rowBytes, surface->width, surface->height, buffer,
                                       error);
}

void KMSurfaceFlush(KMSurfaceRef)
{
}

uint8_t* KMSurfaceGetPixels(KMSurfaceRef surface, size_t* rowBytes)
{
    if (!surface)
        return nullptr;
    if (rowBytes)
        *rowBytes = surface->rowBytes;
    return surface->data;
}

cairo_surface_t* KMSurfaceWrapIntoCairoSurface(KMSurfaceRef surface)
{
    if (!surface)
        return nullptr;
    // cairo wraps the buffer without copying it, so the surface must outlive the returned cairo
    // surface, which the caller destroys.
    cairo_surface_t* cairoSurface = cairo_image_surface_create_for_data(
        surface->data, CAIRO_FORMAT_ARGB32, int(surface->width), int(surface->height), int(surface->rowBytes));
    // On failure, cairo returns an error object rather than null; it is destroyed here and null is
    // returned instead.
    if (cairo_surface_status(cairoSurface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(cairoSurface);
        return nullptr;
    }
    return cairoSurface;
}

// --- textures

KMSize KMTextureGetSize(KMTextureRef texture)
{
    return KMSize{double(KMTextureGetWidth(texture)), double(KMTextureGetHeight(texture))};
}

uint32_t KMTextureGetWidth(KMTextureRef texture)
{
    if (!texture)
        return 0;
    // The owner's kind tag picks the concrete type; any owner that is not a surface is taken to be
    // a pixel buffer.
    if (texture->owner->kind == KMObject::Kind::Surface)
        return static_cast<_KMSurface*>(texture->owner)->width;
    return static_cast<_KMPixelBuffer*>(texture->owner)->width;
}

uint32_t KMTextureGetHeight(KMTextureRef texture)
{
    if (!texture)
        return 0;
    if (texture->owner->kind == KMObject::Kind::Surface)
        return static_cast<_KMSurface*>(texture->owner)->height;
    return static_cast<_KMPixelBuffer*>(texture->owner)->height;
}

const uint8_t* KMTextureGetPixels(KMTextureRef texture, size_t* rowBytes, KMError* error)
{
    if (!texture) {
        KMFail(error, kKMErrorInvalidArgument, QStringLiteral("KMTextureGetPixels: no texture"));
        return nullptr;
    }
    const uint8_t* pixels = nullptr;
    size_t stride = 0;
    uint32_t width = 0, height = 0;
    if (!texture->source->texturePixels(&pixels, &stride, &width, &height, error))
        return nullptr;
    if (rowBytes)
        *rowBytes = stride;
    return pixels;
}

bool KMTextureCopyContentsIntoPixelBuffer(KMTextureRef texture, KMPixelBufferRef buffer, KMError* error)
{
    if (!texture)
        return KMFail(error, kKMErrorInvalidArgument, QStringLiteral("KMTextureCopyContentsIntoPixelBuffer: no texture"));
    const uint8_t* pixels = nullptr;
    size_t rowBytes = 0;
    uint32_t width = 0, height = 0;
    if (!texture->source->texturePixels(&pixels, &rowBytes, &width, &height, error))
        return false;
    // When the texture already reads the buffer's own pixels, the copy would land on itself, so it
    // succeeds without work.
    if (buffer && pixels == buffer->data)
        return true;
    return KMCopyARGB32IntoPixelBuffer(pixels, rowBytes, width, height, buffer, error);
}

// Textures are views inside their owners, so there is nothing to release.
void KMTextureRelease(KMTextureRef)
{
}

// --- texture arrays

_KMTextureArray::~_KMTextureArray()
{
    // Gives back the owner references taken in add.
    for (const Entry& entry : entries)
        KMObjectRelease(entry.texture->owner);
}

void _KMTextureArray::add(KMTextureRef texture)
{
    // Retaining the owner keeps the surface or pixel buffer, and so the embedded texture, alive
    // while the array holds it.
    KMObjectRetain(texture->owner);
    entries.push_back(Entry{texture, kKMSamplingLinear});
}

KMTextureArrayRef KMTextureArrayCreateWithTexture(KMTextureRef texture)
{
    // A one-element array built from the address of the single argument.
    return KMTextureArrayCreateWithTextures(&texture, 1);
}

KMTextureArrayRef KMTextureArrayCreateWithTextures(const KMTextureRef* textures, uint32_t count)
{
    auto* array = new _KMTextureArray;
    for (uint32_t i = 0; i < count; ++i) {
        // Null entries are skipped with a warning, so the array can hold fewer textures than
        // count, and later indices shift down.
        if (textures && textures[i])
            array->add(textures[i]);
        else
            KMWarn("KMTextureArrayCreateWithTextures", ZWFormat("no texture at index %ld", long(i)));
    }
    return array;
}

void KMTextureArraySetSamplingAt(KMTextureArrayRef array, uint32_t index, uint32_t sampling)
{
    if (!array)
        return;
    if (index >= array->entries.size()) {
        KMWarn("KMTextureArraySetSamplingAt", ZWFormat("index %ld beyond the %ld textures", long(index),
                                                       long(array->entries.size())));
        return;
    }
    // Any value other than nearest sampling is stored as linear.
    array->entries[index].sampling = sampling == kKMSamplingNearest ? kKMSamplingNearest : kKMSamplingLinear;
}

uint32_t KMTextureArrayGetCount(KMTextureArrayRef array)
{
    return array ? uint32_t(array->entries.size()) : 0;
}

KMTextureArrayRef KMTextureArrayRetain(KMTextureArrayRef array)
{
    KMObjectRetain(array);
    return array;
}

void KMTextureArrayRelease(KMTextureArrayRef array)
{
    KMObjectRelease(array);
}
