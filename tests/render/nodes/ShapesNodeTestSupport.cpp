/*
 * Helpers for shapes-node tests: they build RGBA8 pixel buffers from word lists and read pixels
 * back as premultiplied fractions, make filled rectangles, and draw a node either through a
 * one-layer screen patch or straight into a cairo bitmap. The test fill pattern owns the buffer
 * reference it is given and releases it when destroyed.
 */
#include "ShapesNodeTestSupport.h"

#include "KMPixelBuffer.h"
#include "VivuLayer.h"
#include "VivuRenderRequest.h"
#include "ZWCairoBitmap.h"
#include "ZWKMPixelBuffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

ZW_DEFINE_CLASS(ShapesNodeTestPattern, ZWObject)

ShapesNodeTestPattern::ShapesNodeTestPattern(KMPixelBufferRef buffer, QPointF offset, quint64 extend)
    : m_buffer(buffer), m_offset(offset), m_extend(extend)
{
}

ShapesNodeTestPattern::~ShapesNodeTestPattern()
{
    // Releases the reference taken over in the constructor; a default-built pattern holds null
    // here.
    KMPixelBufferRelease(m_buffer);
}

KMPixelBufferRef ShapesNodeMakePixelBuffer(int width, int height, const QList<uint32_t>& pixels)
{
    KMPixelBufferRef buffer = KMPixelBufferCreate(nullptr, uint32_t(width), uint32_t(height), kKMPixelFormat_RGBA8, nullptr);
    size_t rowBytes = 0, bytesPerPixel = 0;
    auto* base = static_cast<uint8_t*>(KMPixelBufferLockPixels(buffer, &rowBytes, &bytesPerPixel));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // QList::value gives 0 past the end, so a short list pads the rest with transparent
            // pixels; 2 × 2 with three words leaves (1, 1) at 0.
            const uint32_t word = pixels.value(y * width + x);
            // Copies the word in host byte order; the 4-byte stride assumes the 4-byte pixels of
            // this format.
            std::memcpy(base + size_t(y) * rowBytes + size_t(x) * 4, &word, 4);
        }
    KMPixelBufferUnlockPixels(buffer);
    return buffer;
}

ZWStyledRectPtr ShapesNodeRect(double x, double y, double w, double h, const ZWColor& fill)
{
    auto rect = std::make_shared<ZWStyledRect>();
    rect->setKMRect(KMRect{x, y, w, h});
    rect->setFillColor(fill);
    return rect;
}

std::array<double, 4> ShapesNodePixel(KMPixelBufferRef buffer, int x, int y)
{
    size_t rowBytes = 0, bytesPerPixel = 0;
    const auto* base = static_cast<const uint8_t*>(KMPixelBufferLockPixels(buffer, &rowBytes, &bytesPerPixel));
    uint32_t word = 0;
    std::memcpy(&word, base + size_t(y) * rowBytes + size_t(x) * 4, 4);
    KMPixelBufferUnlockPixels(buffer);
    // The word's bits 16, 8, 0 and 24 become red, green, blue and alpha; 0x80804000 gives about
    // (0.502, 0.251, 0, 0.502).
    return {((word >> 16) & 0xff) / 255.0, ((word >> 8) & 0xff) / 255.0, (word & 0xff) / 255.0,
            ((word >> 24) & 0xff) / 255.0};
}

bool ShapesNodePixelNear(const std::array<double, 4>& actual, const std::array<double, 4>& expected, double tolerance)
{
    for (int i = 0; i < 4; ++i)
        if (std::fabs(actual[size_t(i)] - expected[size_t(i)]) > tolerance)
            return false;
    return true;
}

ShapesNodeScreen::ShapesNodeScreen(const VivuShapesNodePtr& shapesNode, const QSizeF& canvas)
    : patch(std::make_shared<VivuTiledPatch>()), node(shapesNode)
{
    patch->setCanvasSize(canvas);
    auto layer = VivuLayer::create<VivuLayer>(QStringLiteral("shapes"));
    // The node becomes the layer's image source, so rendering the patch draws it.
    layer->_setOwnedNode(node, kVivuLayerNodeRole_ImageSource);
    patch->addLayer(layer);
}

std::shared_ptr<ZWKMPixelBuffer> ShapesNodeScreen::render()
{
    ZWError error;
    auto buffer = VivuRenderPatchRegionToPixelBuffer(*patch, QRectF(QPointF(), patch->canvasSize()), QVariant(),
                                                     nullptr, &error);
    // A failed render fails the calling test with the error text and returns the null buffer.
    EXPECT_TRUE(buffer) << error.description.toStdString();
    return buffer;
}

std::shared_ptr<ZWCairoBitmap> ShapesNodeDraw(VivuShapesNode& node, const QSizeF& size, const QPointF& origin)
{
    auto bitmap = ZWCairoBitmap::create(size);
    // The origin and size are set on the node itself before drawing and stay set afterwards.
    node.setCanvasOrigin(origin);
    node.setCanvasSize(size);
    EXPECT_TRUE(node.renderInCairoBitmap(*bitmap));
    return bitmap;
}
