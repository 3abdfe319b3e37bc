/*
 * Gives the effect-tree tests surfaces set to one pixel value, writable references to single
 * pixels, a scope-bound surface owner and template trees loaded with a failure message.
 * makeSurface and pixelAt address rows through the stride that KMSurfaceGetPixels reports, not
 * through width times four. TorvixTest registers the types before each test.
 */
#pragma once

#include "GlyvexTree.h"
#include "KMSurface.h"
#include "ZWTorvixRegisterTypes.h"

#include <QString>
#include <array>
#include <cstdint>
#include <gtest/gtest.h>

// Surfaces filled with known pixels and pixel reads for the effect-tree tests.
namespace torvixtest {

// Premultiplied ARGB32 from straight components 0…255.
inline uint32_t argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b)
{
    // Example: argb(0x80, 0x80, 0, 0) packs to 0x80800000.
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// Channels of a pixel as {a, r, g, b}.
inline std::array<int, 4> channels(uint32_t p)
{
    // Undoes argb: channels(0x80800000) gives {128, 128, 0, 0}.
    return {int(p >> 24), int((p >> 16) & 0xff), int((p >> 8) & 0xff), int(p & 0xff)};
}

inline KMSurfaceRef makeSurface(uint32_t width, uint32_t height, uint32_t pixel = 0)
{
    KMSurfaceRef surface = KMSurfaceCreate(width, height, kKMPixelFormat_RGBA8);
    size_t rowBytes = 0;
    uint8_t* pixels = KMSurfaceGetPixels(surface, &rowBytes);
    // Each row starts rowBytes after the previous one, which can exceed width × 4, so padding
    // bytes are never written.
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            reinterpret_cast<uint32_t*>(pixels + y * rowBytes)[x] = pixel;
    return surface;
}

inline uint32_t& pixelAt(KMSurfaceRef surface, uint32_t x, uint32_t y)
{
    size_t rowBytes = 0;
    uint8_t* pixels = KMSurfaceGetPixels(surface, &rowBytes);
    // Returns a reference, so tests can write a pixel as well as read it.
    return reinterpret_cast<uint32_t*>(pixels + y * rowBytes)[x];
}

// A surface released at the end of the scope.
struct Surface {
    KMSurfaceRef ref;
    Surface(uint32_t w, uint32_t h, uint32_t pixel = 0) : ref(makeSurface(w, h, pixel)) {}
    ~Surface() { KMSurfaceRelease(ref); }
    // Copying is deleted because the destructor releases ref, and two copies would release it
    // twice.
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;
    uint32_t& at(uint32_t x, uint32_t y) const { return pixelAt(ref, x, y); }
    KMTextureRef texture() const { return KMSurfaceGetTexture(ref); }
};

inline std::shared_ptr<GlyvexTree> templateTree(const QString& name)
{
    ZWError error;
    auto tree = GlyvexTree::treeFromTemplateResource(name, &error);
    // EXPECT rather than ASSERT lets the helper return a null tree; callers then ASSERT on it
    // themselves.
    EXPECT_TRUE(tree) << name.toStdString() << ": " << error.description.toStdString();
    return tree;
}

class TorvixTest : public ::testing::Test {
protected:
    void SetUp() override { ZWTorvixRegisterTypes(); }
};

} // namespace torvixtest
