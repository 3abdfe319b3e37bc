#pragma once

#include "GlyvexImage.h"
#include "KMTypes.h"

#include <cstdint>
#include <memory>
#include <vector>

class ZWXRenderContext;
class ZWXSurfacePool;

// What a node sees while a tree renders: the size of every image of the pass, the render context
// (input textures, published parameter values), and images to work in.
class GlyvexRenderPass {
public:
    GlyvexRenderPass(int width, int height, const ZWXRenderContext* context, std::shared_ptr<ZWXSurfacePool> pool,
                     std::vector<uint16_t>& scratch);

    int width() const { return m_width; }
    int height() const { return m_height; }
    const ZWXRenderContext* context() const { return m_context; }

    // The context's texture at `index`, or null.
    KMTextureRef textureAtIndex(int index) const;
    // A new working image of the pass's size (its pixels are not cleared); null when no memory is left.
    GlyvexImagePtr newImage() const;
    // A transparent image of the pass's size, shared by the whole pass.
    GlyvexImagePtr clearImage();
    // Reusable scratch memory (the blur's intermediate rows).
    std::vector<uint16_t>& scratch() { return m_scratch; }

private:
    int m_width;
    int m_height;
    const ZWXRenderContext* m_context;
    std::shared_ptr<ZWXSurfacePool> m_pool;
    std::vector<uint16_t>& m_scratch;
    GlyvexImagePtr m_clear;
};
