#pragma once

// Pixel buffers: pictures in memory in one of the formats of KMTypes.h.
//
// Formats 1 and 0x301 share cairo's ARGB32 premultiplied layout, so cairo draws into them directly
// (KMPixelBufferWrapIntoCairoSurface) and their texture reads their memory without a copy. Size
// arguments are checked against KMPlatformSettings before anything is allocated.

#include "KMTypes.h"

class QByteArray;
class QImage;
typedef struct _cairo_surface cairo_surface_t;

// Request keys for KMPixelBufferWriteAsFileToPath (a KMMap of KMUtilities.h).
extern const char* const kKMPixelBufferFormatRequestKey_FileFormatID;       // "public.png" / "public.jpeg"
extern const char* const kKMPixelBufferFormatRequestKey_CompressionQuality; // double 0…1 (JPEG quality)
extern const char* const kKMPixelBufferFormatRequestKey_PreferredBitsPerChannel; // integer, default 0
extern const char* const kKMPixelBufferFormatRequestKey_AllowYUV;                // boolean, default true

// --- creation (each answers a buffer the caller owns, or null with the error filled)

// A new buffer of the size and format, cleared to zero (transparent). `platform` may be null.
KMPixelBufferRef KMPixelBufferCreate(KMPlatformRef platform, uint32_t width, uint32_t height, KMPixelFormat format,
                                     KMError* error);

// Called when a buffer made over caller memory goes away, with the base address and `info`.
typedef void (*KMPixelBufferReleaseDataCallback)(void* baseAddress, void* info);

// A buffer over caller rows (`rowBytes` apart, at least width × bytes per pixel). The rows must live as
// long as the buffer; `releaseData` (may be null) is called when the buffer is destroyed — pass
// KMPixelBufferReleaseDataWithKMMemFree for rows from KMMemAlloc.
KMPixelBufferRef KMPixelBufferCreateForData(uint32_t width, uint32_t height, KMPixelFormat format, void* baseAddress,
                                            size_t rowBytes, KMPixelBufferReleaseDataCallback releaseData,
                                            void* releaseInfo, KMError* error);
void KMPixelBufferReleaseDataWithKMMemFree(void* baseAddress, void* info);

// A resampled copy of `source` (same format) of the given size; the source is left alone. Smooth
// filtering in both directions (area averaging when reducing).
KMPixelBufferRef KMPixelBufferCreateScaled(KMPixelBufferRef source, uint32_t width, uint32_t height,
                                           KMError* error = nullptr);

// Reads an image file (PNG, JPEG, TIFF, GIF, BMP, WebP or the layer's own serialised form) into a buffer
// of format 1. The path is UTF-16 (KMStrCopyUTF16FromNSString); `options` may be null.
KMPixelBufferRef KMPixelBufferCreateFromFileAtPath(const char16_t* path, size_t pathLength, KMMapRef options,
                                                   KMError* error);
// The same from bytes in memory; `typeHint` ("public.tiff", "public.png" …, may be null) is advisory.
KMPixelBufferRef KMPixelBufferCreateFromFileInMemory(const void* bytes, size_t length, const char* typeHint,
                                                     KMError* error);

// From a platform bitmap (any QImage format) into a buffer of format 1 (premultiplied). The buffer
// keeps the image's memory (converted in place where the depth allows) when the caller hands the
// image over (std::move) and nothing else shares it; otherwise it gets a copy.
KMPixelBufferRef KMPixelBufferCreateFromNSBitmapImageRep(QImage image, KMError* error);
// A new platform bitmap (QImage::Format_ARGB32_Premultiplied, deep copy); a null QImage on failure.
// `options` is not used and may be null.
QImage KMPixelBufferCopyAsNSBitmapImageRep(KMPixelBufferRef buffer, KMMapRef options, KMError* error = nullptr);

// --- the ".kmpix" serialisation ("image/vnd.kmpix")
// The pixels, packed and deflated, behind a small header. The same pixels always give the same bytes;
// reading gives back exactly the pixels written. Damaged, truncated or oversized data is refused with
// kKMErrorDamagedData or kKMErrorSizeOutOfRange. An empty array on failure.
QByteArray KMPixelBufferSerializeDeflated(KMPixelBufferRef buffer, KMError* error = nullptr);
KMPixelBufferRef KMPixelBufferCreateFromSerializedData(const void* bytes, size_t length, KMError* error);
// The whole size of the serialised pixel buffer whose first bytes are `bytes` (at least the 28 of its
// header), as its header announces it: 0 when they are no such header, or announce a picture the
// platform does not take or more compressed data than its pixels can need. A reader checks a file's size
// against it before reading the file.
uint64_t KMPixelBufferSerializedSizeFromHeader(const void* bytes, size_t length);

// --- reference counting
KMPixelBufferRef KMPixelBufferRetain(KMPixelBufferRef buffer);
void KMPixelBufferRelease(KMPixelBufferRef buffer);

// --- properties
uint32_t KMPixelBufferGetWidth(KMPixelBufferRef buffer);
uint32_t KMPixelBufferGetHeight(KMPixelBufferRef buffer);
KMSize KMPixelBufferGetSize(KMPixelBufferRef buffer);
KMPixelFormat KMPixelBufferGetPixelFormat(KMPixelBufferRef buffer);
// Whether the buffer's size equals `size` with each side truncated to a whole number.
bool KMPixelBufferMatchesSize(KMPixelBufferRef buffer, KMSize size);

// True when any pixel has alpha below 255, or when the format is none of 1, 0x300, 0x301 (logged as
// "KMPixelBufferHasTransparency: unknown pixel format (%ld), can't check opacity").
bool KMPixelBufferHasTransparency(KMPixelBufferRef buffer);

// --- direct access
// The pixel memory, its row stride and bytes per pixel; null on failure. Locks nest and do not exclude
// other readers; unlocking tells the buffer that its pixels may have changed.
void* KMPixelBufferLockPixels(KMPixelBufferRef buffer, size_t* rowBytes, size_t* bytesPerPixel,
                              KMError* error = nullptr);
void KMPixelBufferUnlockPixels(KMPixelBufferRef buffer);

// A cairo image surface over the buffer's memory (formats 1 and 0x301 only; null otherwise). The caller
// destroys it (cairo_surface_destroy) before the buffer goes away. The second argument is ignored.
cairo_surface_t* KMPixelBufferWrapIntoCairoSurface(KMPixelBufferRef buffer, void* unused);

// The buffer's texture, borrowed: valid as long as the buffer; it always shows the current pixels.
// Null when the buffer is larger than the maximum texture size.
KMTextureRef KMPixelBufferGetTexture(KMPixelBufferRef buffer, KMError* error = nullptr);

// --- copies with format conversion
// Converts all of `source` into `destination` (same size, any two known formats).
bool KMPixelBufferCopyPixelBufferWithPixelFormatConversion(KMPixelBufferRef source, KMPixelBufferRef destination,
                                                           KMError* error);
// Copies the region (origin and size rounded to whole pixels, half away from zero) into caller rows in
// `format`. Parts of the region outside the buffer come out transparent.
bool KMPixelBufferGetRegionWithPixelFormatConversion(KMPixelBufferRef buffer, KMRect region, void* destination,
                                                     size_t destinationRowBytes, KMPixelFormat format, KMError* error);
// Writes caller rows in `format` into the region of the buffer (rounded as above); the parts of the
// region outside the buffer are skipped.
bool KMPixelBufferWriteRegionWithPixelFormatConversion(KMPixelBufferRef buffer, KMRect region, const void* source,
                                                       size_t sourceRowBytes, KMPixelFormat format, KMError* error);

// --- files
// Writes the buffer as an image file, replacing the file atomically (nothing is left half-written).
// The request map chooses the type (kKMPixelBufferFormatRequestKey_FileFormatID: "public.png" or
// "public.jpeg"; without it the path's extension decides, PNG by default) and the JPEG quality
// (kKMPixelBufferFormatRequestKey_CompressionQuality, default 0.8; PNG is lossless and ignores it). The
// encoder settings are fixed, so the same pixels always give the same file.
bool KMPixelBufferWriteAsFileToPath(KMPixelBufferRef buffer, const char16_t* path, size_t pathLength,
                                    KMMapRef request, KMError* error);
