#pragma once

#include "KMTypes.h"

#include <QList>
#include <QPointF>
#include <QSizeF>
#include <memory>

class QBTSubpatchRenderingElement;
class ZWKMPixelBuffer;

// Renders an image element's sub-patch for asset export: one picture of the element's content size, or a
// row of pictures along the screen's flow, each at most maximumImageDimension long, laid end to end (the
// last one only as long as what remains).
//
// For each piece the element's root transform is set so that the piece's offset in the sub-patch lands at
// the picture's top left, the preview modifiers are switched off and the superpatch's canvas takes the
// piece's size; all of it is put back afterwards. The element is not owned and must outlive the
// renderer.
class QBTSubpatchTiledRenderer {
public:
    static constexpr qint64 kDefaultMaximumImageDimension = 2048;

    explicit QBTSubpatchTiledRenderer(QBTSubpatchRenderingElement* imageClip);

    // The size of the region of definition of the base bitmap layer's source node; 0 × 0 without one.
    QSizeF outputSize() const;
    // One piece of the sub-patch: `size` from `offset`, in a new buffer the caller owns; none for a size
    // that is not positive and finite, or when the element gives no picture.
    KMPixelBufferRef _createPixbufWithSize(const QSizeF& size, const QPointF& offset);
    // The whole output as one picture; none when it cannot be rendered.
    std::shared_ptr<ZWKMPixelBuffer> renderSingleImage();
    // The output in pieces along the flow; empty when it cannot be rendered whole.
    QList<std::shared_ptr<ZWKMPixelBuffer>> renderTilesInFlowDirection();

    qint64 maximumImageDimension() const { return m_maximumImageDimension; }
    void setMaximumImageDimension(qint64 dimension) { m_maximumImageDimension = dimension; }
    bool layoutIsHorizontal() const { return m_layoutIsHorizontal; }
    void setLayoutIsHorizontal(bool horizontal) { m_layoutIsHorizontal = horizontal; }

private:
    QBTSubpatchRenderingElement* m_imageClip;
    bool m_layoutIsHorizontal = false;
    qint64 m_maximumImageDimension = kDefaultMaximumImageDimension;
};
