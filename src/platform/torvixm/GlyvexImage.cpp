/*
 * Builds image views over three kinds of memory: a region of a surface (retained and writable), a
 * surface borrowed from a pool (handed back by the destructor), and read-only views of texture
 * pixels or caller memory. Each view keeps a pointer to its first pixel and the row stride, so
 * row(y) and mutableRow(y) address the region directly inside the larger buffer. clear and
 * copyFrom split the rows across threads with GlyvexParallelRows and touch only width × 4 bytes of
 * each row.
 */
#include "GlyvexImage.h"

#include "GlyvexPixelKernels.h"
#include "KMSurface.h"
#include "ZWXSurfacePool.h"

#include <QSizeF>
#include <cstring>

std::shared_ptr<GlyvexImage> GlyvexImage::surfaceRegion(KMSurfaceRef surface, int x, int y, int width, int height)
{
    // Rejects empty sizes, negative origins and regions that reach past the surface's width or
    // height.
    if (!surface || width <= 0 || height <= 0 || x < 0 || y < 0 || uint32_t(x + width) > KMSurfaceGetWidth(surface) ||
        uint32_t(y + height) > KMSurfaceGetHeight(surface))
        return nullptr;
    size_t rowBytes = 0;
    uint8_t* pixels = KMSurfaceGetPixels(surface, &rowBytes);
    if (!pixels)
        return nullptr;
    std::shared_ptr<GlyvexImage> image(new GlyvexImage);
    image->m_surface = KMSurfaceRetain(surface);
    // Points at pixel (x, y) at 4 bytes per pixel: for x 3, y 2 and rowBytes 400 the offset is 2 ×
    // 400 + 3 × 4 = 812.
    image->m_pixels = pixels + size_t(y) * rowBytes + size_t(x) * 4;
    image->m_rowBytes = rowBytes;
    image->m_x = x;
    image->m_y = y;
    image->m_width = width;
    image->m_height = height;
    image->m_writable = true;
    return image;
}

std::shared_ptr<GlyvexImage> GlyvexImage::pooled(const std::shared_ptr<ZWXSurfacePool>& pool, int width, int height)
{
    if (!pool || width <= 0 || height <= 0)
        return nullptr;
    KMSurfaceRef surface = pool->surfaceWithSize(QSizeF(width, height));
    if (!surface)
        return nullptr;
    auto image = surfaceRegion(surface, 0, 0, width, height);
    if (!image) {
        // The surface came from the pool but no image holds it yet, so it goes back here rather
        // than through the destructor.
        pool->returnSurfaceToPool(surface);
        return nullptr;
    }
    // Set only once the view exists, so the destructor hands back a surface only for images made
    // here.
    image->m_pool = pool;
    return image;
}

std::shared_ptr<GlyvexImage> GlyvexImage::textureView(KMTextureRef texture)
{
    if (!texture)
        return nullptr;
    return textureView(texture, 0, 0, int(KMTextureGetWidth(texture)), int(KMTextureGetHeight(texture)));
}

std::shared_ptr<GlyvexImage> GlyvexImage::textureView(KMTextureRef texture, int x, int y, int width, int height)
{
    if (!texture || x < 0 || y < 0 || width <= 0 || height <= 0 || int64_t(x) + width > KMTextureGetWidth(texture)
        || int64_t(y) + height > KMTextureGetHeight(texture))
        return nullptr;
    size_t rowBytes = 0;
    const uint8_t* pixels = KMTextureGetPixels(texture, &rowBytes);
    if (!pixels)
        return nullptr;
    std::shared_ptr<GlyvexImage> image(new GlyvexImage);
    // No surface is noted and m_writable stays false, so mutableRow answers null and clear and
    // copyFrom do nothing.
    image->m_pixels = pixels + size_t(y) * rowBytes + size_t(x) * 4;
    image->m_rowBytes = rowBytes;
    image->m_width = width;
    image->m_height = height;
    return image;
}

std::shared_ptr<GlyvexImage> GlyvexImage::pixelsView(const uint8_t* pixels, size_t rowBytes, int width, int height,
                                                     bool writable)
{
    // A stride shorter than one row of 4-byte pixels would make rows overlap, so it is refused.
    if (!pixels || width <= 0 || height <= 0 || rowBytes < size_t(width) * 4)
        return nullptr;
    std::shared_ptr<GlyvexImage> image(new GlyvexImage);
    image->m_pixels = pixels;
    image->m_rowBytes = rowBytes;
    image->m_width = width;
    image->m_height = height;
    image->m_writable = writable;
    return image;
}

GlyvexImage::~GlyvexImage()
{
    // A pooled surface goes back to its pool before the retain taken in surfaceRegion is dropped.
    if (m_pool && m_surface)
        m_pool->returnSurfaceToPool(m_surface);
    KMSurfaceRelease(m_surface);
}

void GlyvexImage::clear()
{
    if (!m_writable)
        return;
    GlyvexParallelRows(m_height, m_width, [this](int y0, int y1) {
        for (int y = y0; y < y1; ++y)
            std::memset(mutableRow(y), 0, size_t(m_width) * 4);
    });
}

void GlyvexImage::copyFrom(const GlyvexImage& source)
{
    // A read-only target or a size mismatch leaves the image as it was, with no error reported.
    if (!m_writable || source.width() != m_width || source.height() != m_height)
        return;
    GlyvexParallelRows(m_height, m_width, [&](int y0, int y1) {
        // Only width × 4 bytes per row are copied, because rowBytes may span pixels outside a
        // region of a larger surface.
        for (int y = y0; y < y1; ++y)
            std::memcpy(mutableRow(y), source.row(y), size_t(m_width) * 4);
    });
}
