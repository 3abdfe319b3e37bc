#pragma once

// Surfaces (render targets), their textures and texture arrays.
//
// A surface holds width × height pixels in cairo's ARGB32 premultiplied layout, origin at the top
// left, y growing downwards; coordinates are pixels, pixel (i, j) covering [i, i+1) × [j, j+1). A
// texture is a borrowed view of a surface's or pixel buffer's pixels: it lives as long as its owner
// and always shows the owner's current pixels. Texture coordinates (u, v) run from (0, 0) at the top
// left to (1, 1) at the bottom right; samples beyond the edge repeat the edge pixels.

#include "KMTypes.h"

typedef struct _cairo_surface cairo_surface_t;

// --- surfaces
// A new surface (format 1 or 0x301), cleared to transparent; null when the size is 0 or beyond the
// maximum texture size.
KMSurfaceRef KMSurfaceCreate(uint32_t width, uint32_t height, KMPixelFormat format, KMError* error = nullptr);
KMSurfaceRef KMSurfaceRetain(KMSurfaceRef surface);
void KMSurfaceRelease(KMSurfaceRef surface);

uint32_t KMSurfaceGetWidth(KMSurfaceRef surface);
uint32_t KMSurfaceGetHeight(KMSurfaceRef surface);
KMRect KMSurfaceGetBounds(KMSurfaceRef surface); // (0, 0, width, height)
KMTextureRef KMSurfaceGetTexture(KMSurfaceRef surface);

// Sets every pixel to transparent.
void KMSurfaceClear(KMSurfaceRef surface);
// Sets the pixels whose centres lie inside `region` to `premultipliedColor` (red, green and blue
// already multiplied by alpha; each is clamped to alpha). The region may extend beyond the surface.
void KMSurfaceClearRegionWithRGBA(KMSurfaceRef surface, KMRect region, KMRGBA premultipliedColor);
// Copies the texture's pixels 1:1 to the surface's origin, replacing what they cover. `options` is not
// used and may be null.
void KMSurfaceCopyTexture(KMSurfaceRef surface, KMTextureRef texture, const void* options = nullptr);
// Reads the surface into a pixel buffer (any known format). Where the sizes differ the common top-left
// part is copied and the rest of the buffer is cleared.
bool KMSurfaceCopyContentsIntoPixelBuffer(KMSurfaceRef surface, KMPixelBufferRef buffer, KMError* error);
// Drawing is immediate; flushing has nothing left to do.
void KMSurfaceFlush(KMSurfaceRef surface);

// CPU access for drawing code of our own (the effect-tree renderer, cairo painters): the pixel memory
// and its stride, and a cairo image surface over it that the caller destroys before the surface goes
// away.
uint8_t* KMSurfaceGetPixels(KMSurfaceRef surface, size_t* rowBytes);
cairo_surface_t* KMSurfaceWrapIntoCairoSurface(KMSurfaceRef surface);

// Lending bookkeeping of surface pools (ZWXSurfacePool): the identifier of the pool a surface belongs
// to, 0 for none.
uint64_t KMSurfaceGetPoolIdentifier(KMSurfaceRef surface);
void KMSurfaceSetPoolIdentifier(KMSurfaceRef surface, uint64_t identifier);

// --- textures
KMSize KMTextureGetSize(KMTextureRef texture);
uint32_t KMTextureGetWidth(KMTextureRef texture);
uint32_t KMTextureGetHeight(KMTextureRef texture);
// Read-only pixels of the texture in ARGB32 premultiplied words; null on failure.
const uint8_t* KMTextureGetPixels(KMTextureRef texture, size_t* rowBytes, KMError* error = nullptr);
// Reads the texture back into a pixel buffer (any known format); where the sizes differ the common
// top-left part is copied and the rest of the buffer is cleared.
bool KMTextureCopyContentsIntoPixelBuffer(KMTextureRef texture, KMPixelBufferRef buffer, KMError* error);
// Textures belong to their surface or pixel buffer; releasing one is accepted and does nothing.
void KMTextureRelease(KMTextureRef texture);

// --- texture arrays: textures with a sampling mode each, for draw contexts
enum : uint32_t {
    kKMSamplingNearest = 0,
    kKMSamplingLinear = 1,
};
// A new array holding `texture` at index 0 with linear sampling. The array keeps the texture's owner
// alive.
KMTextureArrayRef KMTextureArrayCreateWithTexture(KMTextureRef texture);
KMTextureArrayRef KMTextureArrayCreateWithTextures(const KMTextureRef* textures, uint32_t count);
void KMTextureArraySetSamplingAt(KMTextureArrayRef array, uint32_t index, uint32_t sampling);
uint32_t KMTextureArrayGetCount(KMTextureArrayRef array);
KMTextureArrayRef KMTextureArrayRetain(KMTextureArrayRef array);
void KMTextureArrayRelease(KMTextureArrayRef array);
