#pragma once

// Internals shared by the KM implementation files. Not for callers of the interface.

#include "KMTypes.h"

#include "ZWStringFormat.h"

#include <QString>
#include <atomic>
#include <cstdint>

// The base of every handle: an atomic reference count and a kind tag checked on release.
struct KMObject {
    enum class Kind : uint32_t {
        PixelBuffer = 0x4b4d5042,
        Surface = 0x4b4d5346,
        TextureArray = 0x4b4d5441,
        DrawContext = 0x4b4d4443,
        Shader = 0x4b4d5348,
        Transform = 0x4b4d5452,
    };

    explicit KMObject(Kind kind) : kind(kind) {}
    KMObject(const KMObject&) = delete;
    KMObject& operator=(const KMObject&) = delete;
    virtual ~KMObject();

    std::atomic<int32_t> refCount{1};
    Kind kind;
};

void KMObjectRetain(KMObject* object);
void KMObjectRelease(KMObject* object);

// Where a texture reads its pixels: cairo's ARGB32 premultiplied layout, valid until the source
// changes. Surfaces and pixel buffers implement it.
struct KMTextureSource {
    virtual ~KMTextureSource();
    virtual bool texturePixels(const uint8_t** pixels, size_t* rowBytes, uint32_t* width, uint32_t* height,
                               KMError* error) = 0;
};

// A texture is a view of its owner (a surface or a pixel buffer) and lives inside it.
struct _KMTexture {
    KMObject* owner = nullptr;
    KMTextureSource* source = nullptr;
};

// Fills `error` (when given) with the code, domain and message.
void KMSetError(KMError* error, int32_t code, const char* domain, const QString& message);
inline bool KMFail(KMError* error, int32_t code, const QString& message)
{
    KMSetError(error, code, kKMErrorDomain, message);
    return false;
}
inline bool KMFailPixelBuffer(KMError* error, int32_t code, const QString& message)
{
    KMSetError(error, code, kKMPixelBufferErrorDomain, message);
    return false;
}

// A misuse of a call without an error record: one log line "*** KMAPI warning: <function>: <text>".
void KMWarn(const char* function, const QString& text);

// The bytes one row of `width` pixels needs (whole pixel pairs for 4:2:2), and the stride of a freshly
// allocated buffer or surface: that rounded up to 4 bytes.
size_t KMMinimumRowBytes(uint32_t width, KMPixelFormat format);
size_t KMDefaultRowBytes(uint32_t width, KMPixelFormat format);

// Checks a width and height against the platform settings (pixel count and side limits).
bool KMCheckImageSize(uint32_t width, uint32_t height, KMPixelFormat format, const char* what, KMError* error);

// Premultiplied 8-bit ARGB word from a straight colour.
uint32_t KMPremultipliedARGB(const KMRGBA& color);
// Premultiplied 8-bit ARGB word from a colour already premultiplied (components clamped to alpha).
uint32_t KMARGBFromPremultiplied(const KMRGBA& color);

// Converts one row between a known format and cairo's ARGB32 premultiplied words.
void KMConvertRowToARGB32(KMPixelFormat format, const uint8_t* source, uint32_t* destination, uint32_t width);
void KMConvertRowFromARGB32(KMPixelFormat format, const uint32_t* source, uint8_t* destination, uint32_t width);
