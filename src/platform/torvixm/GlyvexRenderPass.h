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
    // Where the pass reads its input textures: by default each texture is stretched over the pass;
    // with an origin, the pass's pixels are the textures' pixels from (x, y) on, one to one.
    void setTextureOrigin(int x, int y)
    {
        m_hasTextureOrigin = true;
        m_textureOriginX = x;
        m_textureOriginY = y;
    }
    bool hasTextureOrigin() const { return m_hasTextureOrigin; }
    int textureOriginX() const { return m_textureOriginX; }
    int textureOriginY() const { return m_textureOriginY; }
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
    bool m_hasTextureOrigin = false;
    int m_textureOriginX = 0;
    int m_textureOriginY = 0;
};
