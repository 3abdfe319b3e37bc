#pragma once

// Value types, handles, error records and the allocator of the KM rendering interface.
//
// The KM interface is a C-style API (C++ linkage) implemented on the CPU with cairo and pixman. Every
// object is an opaque, reference-counted handle; functions named …Create… or …Copy… answer a handle
// the caller owns (released with the matching …Release), functions named …Get… answer a borrowed
// handle, and the …With… conveniences answer a handle autoreleased into the thread's current pool.
// Releasing a null handle is always allowed.

#include <cstddef>
#include <cstdint>

// --- handles
typedef struct _KMPlatform* KMPlatformRef;
typedef struct _KMPixelBuffer* KMPixelBufferRef;
typedef struct _KMSurface* KMSurfaceRef;
typedef struct _KMTexture* KMTextureRef;
typedef struct _KMTextureArray* KMTextureArrayRef;
typedef struct _KMDrawContext* KMDrawContextRef;
typedef struct _KMShader* KMShaderRef;
typedef struct _KMTransform3D* KMTransform3DRef;
typedef struct _KMPool* KMPoolRef;
typedef struct _KMMap* KMMapRef;
typedef struct _KMRdState* KMRdStateRef;

// --- geometry and colour (doubles throughout)
struct KMPoint {
    double x;
    double y;
};

struct KMSize {
    double width;
    double height;
};

struct _KMRect {
    double x;
    double y;
    double w;
    double h;
};
typedef struct _KMRect KMRect;

// Red, green, blue and alpha, each 0…1. Unless a function says otherwise the colour is not
// premultiplied.
struct KMRGBA {
    double r;
    double g;
    double b;
    double a;
};

inline KMRect KMRectMake(double x, double y, double w, double h) { return KMRect{x, y, w, h}; }
inline KMPoint KMPointMake(double x, double y) { return KMPoint{x, y}; }
inline KMSize KMSizeMake(double w, double h) { return KMSize{w, h}; }
inline KMRGBA KMRGBAMake(double r, double g, double b, double a) { return KMRGBA{r, g, b, a}; }

extern const KMRect KMZeroRect;
extern const KMRect KMUnitRect; // (0, 0, 1, 1): a whole texture
extern const KMPoint KMZeroPoint;
extern const KMSize KMZeroSize;
extern const KMRGBA KMZeroRGBA; // transparent black

// --- pixel formats
//
// 1 and 0x301: 32-bit little-endian words 0xAARRGGBB, premultiplied alpha in the high byte — the memory
//              layout of cairo's ARGB32 and of QImage::Format_ARGB32_Premultiplied on this platform.
// 0x300:       4 bytes per pixel A, R, G, B in memory (alpha in the low byte of the word), premultiplied.
// 512:         8-bit Y′CbCr 4:2:2, bytes Cb Y0 Cr Y1 per pixel pair (BT.601, video range), opaque.
typedef uint32_t KMPixelFormat;
enum : KMPixelFormat {
    kKMPixelFormat_RGBA8 = 1,
    kKMPixelFormat_YCbCr422 = 512,
    kKMPixelFormat_AlphaFirst = 0x300,
    kKMPixelFormat_ARGB32 = 0x301,
};
// Bytes per pixel of a known format; 0 for an unknown one (for 512, 2: one pixel of a pair).
size_t KMPixelFormatBytesPerPixel(KMPixelFormat format);
bool KMPixelFormatIsKnown(KMPixelFormat format);

// --- error records
//
// A failing call that takes a KMError* fills it with a code and two strings allocated by the layer:
// the domain and the message. The caller zeroes the record before the call and frees the strings with
// _km_free (or KMErrorFree) after reading them. A null record pointer is allowed everywhere.
struct KMError {
    int32_t code;
    char* domain;
    char* message;
};

enum : int32_t {
    kKMErrorInvalidArgument = 1,
    kKMErrorUnsupportedPixelFormat = 2,
    kKMErrorSizeOutOfRange = 3,
    kKMErrorOutOfMemory = 4,
    kKMErrorFileIO = 5,
    kKMErrorDecodeFailed = 6,
    kKMErrorEncodeFailed = 7,
    kKMErrorDamagedData = 8,
    kKMErrorSizeMismatch = 9,
    kKMErrorUnsupportedProgram = 10,
    kKMErrorLockFailed = 11,
};

extern const char* const kKMPixelBufferErrorDomain; // "KMPixelBufferErrorDomain"
extern const char* const kKMErrorDomain;            // "KMErrorDomain" (surfaces, shaders, everything else)

// Frees both strings of a record and zeroes it.
void KMErrorFree(KMError* error);

// --- the allocator
// Memory that crosses the interface (error strings, arc segments, UTF-16 paths, rows handed to
// KMPixelBufferCreateForData) comes from and goes back to these.
void* KMMemAlloc(size_t size);
void* KMMemCalloc(size_t count, size_t size);
void KMMemFree(void* pointer);
void _km_free(void* pointer);
void km_free(void* pointer);
