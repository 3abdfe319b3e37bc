/*
 * Supplies a render pass's nodes with working images of the pass's size from the shared pool, and
 * with the context's input textures, which are null when the pass has no context.
 */
#include "GlyvexRenderPass.h"

#include "ZWXRenderContext.h"
#include "ZWXSurfacePool.h"

GlyvexRenderPass::GlyvexRenderPass(int width, int height, const ZWXRenderContext* context,
                                   std::shared_ptr<ZWXSurfacePool> pool, std::vector<uint16_t>& scratch)
    : m_width(width), m_height(height), m_context(context), m_pool(std::move(pool)), m_scratch(scratch)
{
}

KMTextureRef GlyvexRenderPass::textureAtIndex(int index) const
{
    if (!m_context)
        return nullptr;
    return m_context->kmTextureAtIndex(index);
}

GlyvexImagePtr GlyvexRenderPass::newImage() const
{
    return GlyvexImage::pooled(m_pool, m_width, m_height);
}

GlyvexImagePtr GlyvexRenderPass::clearImage()
{
    // Made and cleared on the first call, then shared by later calls; if the pool gives no image,
    // the next call tries again.
    if (!m_clear) {
        m_clear = newImage();
        if (m_clear)
            m_clear->clear();
    }
    return m_clear;
}
