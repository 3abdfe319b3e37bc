#pragma once

#include "KMTypes.h"

#include <cstddef>
#include <cstdint>
#include <memory>

class ZWXSurfacePool;

// A node's result while a tree renders: width × height pixels of premultiplied ARGB32 (cairo's
// layout), rows `rowBytes` apart. An image is either a part of a surface (a pool surface, or the
// destination's output rectangle), which it may write, or a read-only view of a texture.
class GlyvexImage {
public:
    // A view of `width` × `height` pixels of `surface` starting at (x, y); writable.
    static std::shared_ptr<GlyvexImage> surfaceRegion(KMSurfaceRef surface, int x, int y, int width, int height);
    // A surface lent by `pool`, given back when the image goes.
    static std::shared_ptr<GlyvexImage> pooled(const std::shared_ptr<ZWXSurfacePool>& pool, int width, int height);
    // A read-only view of a texture's pixels (null when they cannot be read).
    static std::shared_ptr<GlyvexImage> textureView(KMTextureRef texture);
    // A read-only view of `width` × `height` pixels of a texture starting at (x, y); null when the part
    // does not lie inside the texture or the pixels cannot be read.
    static std::shared_ptr<GlyvexImage> textureView(KMTextureRef texture, int x, int y, int width, int height);

    // A view of `width` × `height` pixels at `pixels`, rows `rowBytes` apart, of memory owned by the
    // caller (a cairo image surface, say), which must outlive the view; writable when asked. Null for no
    // pixels or an empty size.
    static std::shared_ptr<GlyvexImage> pixelsView(const uint8_t* pixels, size_t rowBytes, int width, int height,
                                                   bool writable);

    ~GlyvexImage();
    GlyvexImage(const GlyvexImage&) = delete;
    GlyvexImage& operator=(const GlyvexImage&) = delete;

    int width() const { return m_width; }
    int height() const { return m_height; }
    size_t rowBytes() const { return m_rowBytes; }
    const uint32_t* row(int y) const { return reinterpret_cast<const uint32_t*>(m_pixels + size_t(y) * m_rowBytes); }
    // Null for a read-only view.
    uint32_t* mutableRow(int y) const
    {
        return m_writable ? reinterpret_cast<uint32_t*>(const_cast<uint8_t*>(m_pixels) + size_t(y) * m_rowBytes) : nullptr;
    }
    bool isWritable() const { return m_writable; }

    // The surface behind a writable image and the image's origin in it (for drawing with draw
    // contexts); null for a texture view.
    KMSurfaceRef surface() const { return m_surface; }
    int originX() const { return m_x; }
    int originY() const { return m_y; }

    // Sets every pixel to transparent.
    void clear();
    // Copies `source` (same size) into this image.
    void copyFrom(const GlyvexImage& source);

private:
    GlyvexImage() = default;

    KMSurfaceRef m_surface = nullptr;
    std::shared_ptr<ZWXSurfacePool> m_pool;
    const uint8_t* m_pixels = nullptr;
    size_t m_rowBytes = 0;
    int m_x = 0;
    int m_y = 0;
    int m_width = 0;
    int m_height = 0;
    bool m_writable = false;
};

using GlyvexImagePtr = std::shared_ptr<GlyvexImage>;
