/*
 * Makes test pictures as RGBA8 pixel buffers filled column by column, reads their sizes and layer
 * transforms, and places an image element on a tiled patch of its own. The stage takes over the
 * caller's reference to the picture. After handing it to the element's image source, it releases
 * that reference, so callers must not release it again.
 */
#pragma once

#include "KMPixelBuffer.h"
#include "QBTImageClip.h"
#include "VivuImageSourceNode.h"
#include "VivuLayerTransformNode.h"
#include "VivuTiledPatch.h"

#include <QSizeF>
#include <functional>

// Pictures and a stage for the image element's tests (the element's and its writer's).

inline constexpr uint32_t kRed = 0xffff0000u;
inline constexpr uint32_t kGreen = 0xff00ff00u;
inline constexpr uint32_t kBlue = 0xff0000ffu;

// A picture whose columns take the colour `colourAt(x)`.
inline KMPixelBufferRef columnPicture(uint32_t width, uint32_t height,
                                      const std::function<uint32_t(uint32_t)>& colourAt)
{
    KMPixelBufferRef buffer = KMPixelBufferCreate(nullptr, width, height, kKMPixelFormat_RGBA8, nullptr);
    size_t rowBytes = 0;
    // Rows are addressed through the row stride the lock reports rather than width × 4, since a
    // row may be padded.
    auto* rows = static_cast<uint8_t*>(KMPixelBufferLockPixels(buffer, &rowBytes, nullptr));
    for (uint32_t y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(rows + y * rowBytes);
        for (uint32_t x = 0; x < width; ++x)
            row[x] = colourAt(x);
    }
    KMPixelBufferUnlockPixels(buffer);
    return buffer;
}

inline KMPixelBufferRef plainPicture(uint32_t width, uint32_t height, uint32_t colour = kGreen)
{
    return columnPicture(width, height, [colour](uint32_t) { return colour; });
}

inline QSizeF sizeOf(KMPixelBufferRef buffer)
{
    // A null buffer gives an empty size instead of a query on it.
    return buffer ? QSizeF(KMPixelBufferGetWidth(buffer), KMPixelBufferGetHeight(buffer)) : QSizeF();
}

inline VivuLayerTransformNode* transformOf(const VivuLayerPtr& layer)
{
    return layer ? dynamic_cast<VivuLayerTransformNode*>(layer->transformNode().get()) : nullptr;
}

// An image element on a screen of its own, showing `picture` (the element keeps its own reference).
struct ImageOnScreen {
    std::shared_ptr<VivuTiledPatch> screen = std::make_shared<VivuTiledPatch>();
    QBTImageClipPtr clip;

    explicit ImageOnScreen(KMPixelBufferRef picture = nullptr, const QSizeF& canvas = QSizeF(200, 200))
    {
        screen->setCanvasSize(canvas);
        clip = VivuLayer::create<QBTImageClip>(QStringLiteral("photo"));
        screen->addLayer(clip);
        // A null picture leaves the element without an image, and nothing is released.
        if (picture) {
            clip->imageSourceNode()->setKMPixelBuffer(picture);
            KMPixelBufferRelease(picture);
        }
    }
    double rootScale() const { return transformOf(clip->rootNullLayer())->scaleX(); }
};
