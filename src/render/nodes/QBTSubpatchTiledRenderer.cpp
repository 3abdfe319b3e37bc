/*
 * Renders an image element's sub-patch into pixel buffers for export, either whole or in pieces
 * along the layout's flow. Both entry points first take surface access, then call
 * _createPixbufWithSize for each piece. That method temporarily moves the element's root
 * transform, switches off the preview modifiers and resizes the superpatch canvas; it then renders
 * and puts everything back in reverse order. outputSize reads the size from the base bitmap
 * layer's source node.
 */
#include "QBTSubpatchTiledRenderer.h"

#include "KMPixelBuffer.h"
#include "KMSurfaceAccessScope.h"
#include "QBTSubpatchRenderingElement.h"
#include "VivuLayer.h"
#include "VivuLayerTransformNode.h"
#include "VivuNode.h"
#include "VivuTiledPatch.h"
#include "ZWKMPixelBuffer.h"
#include "ZWLog.h"

#include <cmath>

namespace {
// Only owned nodes that are VivuNodes can be marked; others are skipped.
void setNeedsRender(const VivuLayerOwnedBaseNodePtr& node)
{
    if (auto* renderNode = dynamic_cast<VivuNode*>(node.get()))
        renderNode->setNeedsRender();
}

// None when the layer, its source node or the source's bounds are missing.
std::optional<QRectF> contentBoundsOfLayer(const VivuLayerPtr& layer)
{
    auto* source = layer ? dynamic_cast<VivuNode*>(layer->sourceNode().get()) : nullptr;
    return source ? source->contentBounds() : std::nullopt;
}
} // namespace

QBTSubpatchTiledRenderer::QBTSubpatchTiledRenderer(QBTSubpatchRenderingElement* imageClip) : m_imageClip(imageClip) {}

QSizeF QBTSubpatchTiledRenderer::outputSize() const
{
    const VivuLayerPtr base = m_imageClip ? m_imageClip->baseBitmapLayer() : nullptr;
    auto* source = base ? dynamic_cast<VivuNode*>(base->sourceNode().get()) : nullptr;
    return source ? source->regionOfDefinition().size() : QSizeF(0, 0);
}

KMPixelBufferRef QBTSubpatchTiledRenderer::_createPixbufWithSize(const QSizeF& size, const QPointF& offset)
{
    // NaN or infinite sizes fail these tests, as do zero and negative ones.
    if (!(size.width() > 0 && size.height() > 0 && std::isfinite(size.width()) && std::isfinite(size.height())) ||
        !m_imageClip)
        return nullptr;
    const VivuLayerPtr base = m_imageClip->baseBitmapLayer();
    const VivuLayerPtr root = m_imageClip->rootNullLayer();
    auto* rootTransform = root ? dynamic_cast<VivuLayerTransformNode*>(root->transformNode().get()) : nullptr;
    const auto subpatch = std::dynamic_pointer_cast<VivuTiledPatch>(m_imageClip->subpatch());
    const std::shared_ptr<VivuTiledPatch> superpatch = subpatch ? subpatch->superpatch() : nullptr;
    // Without either of these nothing can be moved or resized, so the render is refused before any
    // state is touched.
    if (!rootTransform || !superpatch) {
        ZWLog(QStringLiteral("** %s: the element has no root transform or no superpatch"), ZW_METHOD_NAME);
        return nullptr;
    }

    // Saved so that these four values can be restored after the render.
    const QPointF savedAnchor = rootTransform->anchorPoint();
    const QPointF savedCenter = rootTransform->centerPoint();
    const double savedScaleX = rootTransform->scaleX();
    const double savedScaleY = rootTransform->scaleY();
    // The content's middle is the anchor, placed so that the offset lands at the picture's top left.
    const QRectF bounds = contentBoundsOfLayer(base).value_or(QRectF());
    const QPointF middle = bounds.center();
    // Example: for bounds (0, 0, 400 × 3000) the middle is (200, 1500); with offset (0, 2048) the
    // centre point becomes (200, −548), moving the content up by 2048 so that row 2048 lands at
    // the picture's top.
    rootTransform->setAnchorPoint(middle);
    rootTransform->setCenterPoint(middle - offset);
    // Scale is forced to 1 so the picture has the content's own pixel size.
    rootTransform->setScaleX(1);
    rootTransform->setScaleY(1);
    // The base layer's transform and output nodes are marked for rendering after the transform
    // change.
    if (base) {
        setNeedsRender(base->transformNode());
        setNeedsRender(base->outputNode());
    }
    m_imageClip->_disablePreviewModifiers();
    const QSizeF savedCanvasSize = superpatch->canvasSize();
    // The canvas takes the piece's size so that the region (0, 0, size) covers exactly the piece.
    superpatch->setCanvasSize(size);

    KMPixelBufferRef picture = m_imageClip->_createPixelBufferFromSubpatchWithRegion(QRectF(QPointF(0, 0), size));

    // Restored in the reverse order of the changes, with no return in between, so every render
    // that started also restores.
    superpatch->setCanvasSize(savedCanvasSize);
    m_imageClip->_reenablePreviewModifiers();
    rootTransform->setAnchorPoint(savedAnchor);
    rootTransform->setCenterPoint(savedCenter);
    rootTransform->setScaleX(savedScaleX);
    rootTransform->setScaleY(savedScaleY);
    return picture;
}

std::shared_ptr<ZWKMPixelBuffer> QBTSubpatchTiledRenderer::renderSingleImage()
{
    // Surface access is held for the whole render.
    KMSurfaceAccessScope access;
    if (!access.granted()) {
        ZWLog(QStringLiteral("** %s: unable to lock km context for render"), ZW_METHOD_NAME);
        return nullptr;
    }
    KMPixelBufferRef picture = _createPixbufWithSize(outputSize(), QPointF(0, 0));
    return picture ? ZWKMPixelBuffer::createWithKMPixelBuffer(picture, false) : nullptr;
}

QList<std::shared_ptr<ZWKMPixelBuffer>> QBTSubpatchTiledRenderer::renderTilesInFlowDirection()
{
    KMSurfaceAccessScope access;
    if (!access.granted()) {
        ZWLog(QStringLiteral("** %s: unable to lock km context for render"), ZW_METHOD_NAME);
        return {};
    }
    const double maximum = double(m_maximumImageDimension);
    const QSizeF output = outputSize();
    const double length = m_layoutIsHorizontal ? output.width() : output.height();
    // A non-positive maximum, or a length that is non-positive or not finite, yields no pieces.
    if (!(maximum > 0) || !(length > 0) || !std::isfinite(length))
        return {};
    // Example: length 5000 and maximum 2048 give ceil(2.44) = 3 pieces of 2048, 2048 and 904.
    const qint64 count = qint64(std::ceil(length / maximum));
    QList<std::shared_ptr<ZWKMPixelBuffer>> tiles;
    for (qint64 i = 0; i < count; ++i) {
        const double start = double(i) * maximum;
        // Exporters lay the pieces end to end by their sizes: the last one ends where the output ends.
        const double pieceLength = std::min(maximum, length - start);
        const QSizeF size = m_layoutIsHorizontal ? QSizeF(pieceLength, output.height())
                                                 : QSizeF(output.width(), pieceLength);
        const QPointF offset = m_layoutIsHorizontal ? QPointF(start, 0) : QPointF(0, start);
        KMPixelBufferRef picture = _createPixbufWithSize(size, offset);
        // One failed piece throws away the pieces already made: the result is all or nothing.
        if (!picture) {
            ZWLog(QStringLiteral("** %s: piece %ld of %ld could not be rendered"), ZW_METHOD_NAME, i + 1, count);
            return {};
        }
        tiles.append(ZWKMPixelBuffer::createWithKMPixelBuffer(picture, false));
    }
    return tiles;
}
