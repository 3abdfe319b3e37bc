/*
 * Private structs behind the KM handles, each tagged with its KMObject kind. Pixel buffers and
 * surfaces also act as texture sources: each holds an embedded _KMTexture that is wired back to
 * the object so texture reads reach its texturePixels. A pixel buffer keeps a generation counter
 * that touch() advances after its pixels change; texturePixels compares it with cacheGeneration
 * under cacheMutex to decide whether the ARGB32 copy must be rebuilt. Draw contexts and transforms
 * start from the identity matrix.
 */
#pragma once

// The structures behind the KM handles. Internal to the implementation.

#include "KMPixelBuffer.h"
#include "KMSurface.h"
#include "KMPrivate.h"
#include "KMTransform3D.h"

#include <atomic>
#include <mutex>
#include <vector>

struct _KMPixelBuffer final : KMObject, KMTextureSource {
    _KMPixelBuffer() : KMObject(Kind::PixelBuffer) {}
    ~_KMPixelBuffer() override;

    bool texturePixels(const uint8_t** pixels, size_t* rowBytes, uint32_t* width, uint32_t* height,
                       KMError* error) override;
    // Marks the pixels as changed (the texture of a converted format is rebuilt on next use).
    void touch() { generation.fetch_add(1, std::memory_order_relaxed); }
    // Multiplies in size_t so large images don't wrap: y = 70000 with rowBytes = 70000 gives
    // 4.9e9, beyond 32 bits.
    uint8_t* row(uint32_t y) const { return data + size_t(y) * rowBytes; }

    uint32_t width = 0;
    uint32_t height = 0;
    KMPixelFormat format = 0;
    size_t rowBytes = 0;
    uint8_t* data = nullptr;
    // Run by the destructor with data and releaseInfo when set; with no callback the memory is not
    // freed by the buffer.
    KMPixelBufferReleaseDataCallback releaseData = nullptr;
    void* releaseInfo = nullptr;
    std::atomic<uint64_t> generation{0};
    // Counts pairs of KMPixelBufferLockPixels and KMPixelBufferUnlockPixels; locking does not
    // block other users.
    std::atomic<int> lockCount{0};
    _KMTexture texture;

    // ARGB32 copy for the texture of formats that are not cairo's.
    std::mutex cacheMutex;
    std::vector<uint32_t> textureCache;
    // All ones, so the first converted read rebuilds the cache whatever the generation.
    uint64_t cacheGeneration = ~uint64_t(0);
};

struct _KMSurface final : KMObject, KMTextureSource {
    _KMSurface() : KMObject(Kind::Surface) {}
    ~_KMSurface() override;

    bool texturePixels(const uint8_t** pixels, size_t* rowBytes, uint32_t* width, uint32_t* height,
                       KMError* error) override;
    uint8_t* row(uint32_t y) const { return data + size_t(y) * rowBytes; }

    uint32_t width = 0;
    uint32_t height = 0;
    size_t rowBytes = 0;
    uint8_t* data = nullptr;
    _KMTexture texture;
    // The surface pool that lent it out (0: none); kept by ZWXSurfacePool.
    std::atomic<uint64_t> poolIdentifier{0};
};

struct _KMTextureArray final : KMObject {
    struct Entry {
        KMTextureRef texture;
        uint32_t sampling;
    };
    _KMTextureArray() : KMObject(Kind::TextureArray) {}
    ~_KMTextureArray() override;
    void add(KMTextureRef texture);

    std::vector<Entry> entries;
};

struct _KMShader final : KMObject {
    enum class Program { SolidColor, CompositeOver, Mask };
    explicit _KMShader(Program program) : KMObject(Kind::Shader), program(program) {}

    Program program;
    KMRGBA color = {0, 0, 0, 0};
};

struct _KMDrawContext final : KMObject {
    _KMDrawContext() : KMObject(Kind::DrawContext), modelView(KMIdentity4x4Matrix) {}
    ~_KMDrawContext() override;

    KM4x4Matrix modelView;
    KMShaderRef shader = nullptr;
    KMTextureArrayRef textures = nullptr;
    uint32_t flags = 0;
};

struct _KMTransform3D final : KMObject {
    _KMTransform3D() : KMObject(Kind::Transform), matrix(KMIdentity4x4Matrix) {}
    KM4x4Matrix matrix;
};
