#pragma once

#include "KMPixelBuffer.h"
#include "KMSurface.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

// Small helpers shared by the rendering tests. Pixels are ARGB32 premultiplied words 0xAARRGGBB.

// A buffer of format 1 holding `words` row by row.
inline KMPixelBufferRef makeBuffer(uint32_t width, uint32_t height, const std::vector<uint32_t>& words,
                                   KMPixelFormat format = kKMPixelFormat_RGBA8)
{
    KMPixelBufferRef argb = KMPixelBufferCreate(nullptr, width, height, kKMPixelFormat_RGBA8, nullptr);
    size_t rowBytes = 0;
    auto* base = static_cast<uint8_t*>(KMPixelBufferLockPixels(argb, &rowBytes, nullptr));
    for (uint32_t y = 0; y < height; ++y)
        std::memcpy(base + y * rowBytes, words.data() + size_t(y) * width, size_t(width) * 4);
    KMPixelBufferUnlockPixels(argb);
    if (format == kKMPixelFormat_RGBA8)
        return argb;
    KMPixelBufferRef converted = KMPixelBufferCreate(nullptr, width, height, format, nullptr);
    KMPixelBufferCopyPixelBufferWithPixelFormatConversion(argb, converted, nullptr);
    KMPixelBufferRelease(argb);
    return converted;
}

// The buffer's pixels as ARGB32 words, row by row.
inline std::vector<uint32_t> wordsOf(KMPixelBufferRef buffer)
{
    const uint32_t w = KMPixelBufferGetWidth(buffer), h = KMPixelBufferGetHeight(buffer);
    std::vector<uint32_t> out(size_t(w) * h);
    KMPixelBufferGetRegionWithPixelFormatConversion(buffer, KMRect{0, 0, double(w), double(h)}, out.data(),
                                                    size_t(w) * 4, kKMPixelFormat_ARGB32, nullptr);
    return out;
}

inline uint32_t pixelOf(KMSurfaceRef surface, uint32_t x, uint32_t y)
{
    size_t rowBytes = 0;
    const uint8_t* pixels = KMSurfaceGetPixels(surface, &rowBytes);
    uint32_t word;
    std::memcpy(&word, pixels + y * rowBytes + x * 4, 4);
    return word;
}

inline int channel(uint32_t word, int shift)
{
    return int((word >> shift) & 0xff);
}

// Whether two words differ by at most `tolerance` in every channel.
inline bool closeTo(uint32_t a, uint32_t b, int tolerance)
{
    for (int shift = 0; shift < 32; shift += 8)
        if (std::abs(channel(a, shift) - channel(b, shift)) > tolerance)
            return false;
    return true;
}
