#include "QBTScriptedFilterNode.h"

#include "KMPixelBuffer.h"
#include "KMSurface.h"
#include "QBTTilePartImageEffect.h"
#include "ZWCoder.h"
#include "ZWLog.h"

#include <algorithm>
#include <cmath>

ZW_DEFINE_CLASS_WITH_PROPERTIES(QBTScriptedFilterNode, QBTElementFilterNode)

QBTScriptedFilterNode::QBTScriptedFilterNode(const QString& name) : QBTElementFilterNode(name) {}

QBTScriptedFilterNode::~QBTScriptedFilterNode()
{
    KMPixelBufferRelease(m_inputBuffer);
}

KMPixelBufferRef QBTScriptedFilterNode::inputBufferOfSize(uint32_t width, uint32_t height, KMError* error)
{
    if (m_inputBuffer && KMPixelBufferGetWidth(m_inputBuffer) == width && KMPixelBufferGetHeight(m_inputBuffer) == height)
        return m_inputBuffer;
    KMPixelBufferRelease(m_inputBuffer);
    m_inputBuffer = KMPixelBufferCreate(nullptr, width, height, kKMPixelFormat_RGBA8, error);
    return m_inputBuffer;
}

void QBTScriptedFilterNode::defineProperties(ZWClassInfo& info)
{
    using T = QBTScriptedFilterNode;
    // Written also when there is no effect: the key's presence is part of the format.
    info.addProperty("scriptedImageEffect", &T::scriptedImageEffect, &T::setScriptedImageEffect)
        .archived("QBT::scriptedImageEffect");
    info.addProperty("contentFrame", &T::contentFrame, &T::setContentFrame);
}

bool QBTScriptedFilterNode::readBackTexture(KMTextureRef texture, KMPixelBufferRef buffer, KMError* error) const
{
    return KMTextureCopyContentsIntoPixelBuffer(texture, buffer, error);
}

QVariant QBTScriptedFilterNode::renderTileRegion(const QRectF& region, const QList<TBNArrayListRef>&, QVariantMap&)
{
    KMSurfaceRef output = clearedOutputSurface(region, true);
    if (!output)
        return QVariant();
    KMTextureRef input = upstreamTexture();
    const QRectF& f = m_contentFrame;
    const bool frameIsFinite =
        std::isfinite(f.x()) && std::isfinite(f.y()) && std::isfinite(f.width()) && std::isfinite(f.height());
    if (!input || !m_scriptedImageEffect || !frameIsFinite)
        return tileObjectForSurface(output);

    KMError error{};
    // The buffer stays with the node (retained, not owned, by what the effect keeps of it).
    KMPixelBufferRef buffer = inputBufferOfSize(KMTextureGetWidth(input), KMTextureGetHeight(input), &error);
    if (!buffer || !readBackTexture(input, buffer, &error)) {
        ZWLog(QStringLiteral("** %s: could not copy texture to pixbuf: %i / %s"), ZW_METHOD_NAME, int(error.code),
              error.message ? error.message : "");
        KMErrorFree(&error);
        KMPixelBufferRelease(m_inputBuffer);
        m_inputBuffer = nullptr;
        return tileObjectForSurface(output);
    }

    // The picture is the content frame's size and lands at the content frame: the tile shows the
    // picture's pixels from the tile's origin less the frame's, as large as the tile (one pixel more on
    // every side for the sampling of a frame off the pixel grid).
    const QRectF shown = QRectF(region.topLeft() - m_contentFrame.topLeft(), region.size())
                             .intersected(QRectF(QPointF(0, 0), m_contentFrame.size()));
    const QRect part = shown.isEmpty() ? QRect() : shown.toAlignedRect().adjusted(-1, -1, 1, 1);
    auto* partial = dynamic_cast<QBTTilePartImageEffect*>(m_scriptedImageEffect.get());
    KMPixelBufferRef drawn = partial ? partial->renderContentPartUsingJS(buffer, m_contentFrame, region, part)
                                     : m_scriptedImageEffect->renderContentUsingJS(buffer, m_contentFrame, region);
    if (drawn) {
        if (KMTextureRef texture = KMPixelBufferGetTexture(drawn)) {
            const double width = KMTextureGetWidth(texture);
            const double height = KMTextureGetHeight(texture);
            const QRectF frame = m_contentFrame.translated(-region.topLeft());
            // The effect's buffer is the content frame's size; a larger one is read 1:1 from its corner.
            const double scaleX = width > 0 ? std::min(1.0, m_contentFrame.width() / width) : 1.0;
            const double scaleY = height > 0 ? std::min(1.0, m_contentFrame.height() / height) : 1.0;
            // Only the shown part of the picture is drawn: the same texels at the same places.
            const QRectF drawnPart = partial ? QRectF(part).intersected(QRectF(0, 0, width * scaleX, height * scaleY))
                                             : QRectF(0, 0, width * scaleX, height * scaleY);
            if (width > 0 && height > 0 && !drawnPart.isEmpty()) {
                const double toFrameX = frame.width() / (width * scaleX);
                const double toFrameY = frame.height() / (height * scaleY);
                const QRectF position(frame.x() + drawnPart.x() * toFrameX, frame.y() + drawnPart.y() * toFrameY,
                                      drawnPart.width() * toFrameX, drawnPart.height() * toFrameY);
                drawTexture(output, texture, position,
                            KMRectMake(drawnPart.x() / width, drawnPart.y() / height, drawnPart.width() / width,
                                       drawnPart.height() / height),
                            0);
            } else if (!partial) {
                drawTexture(output, texture, frame, KMUnitRect, 0);
            }
            KMTextureRelease(texture);
        }
    }
    return tileObjectForSurface(output);
}

void QBTScriptedFilterNode::encodeWithCoder(ZWCoder& coder) const
{
    QBTElementFilterNode::encodeWithCoder(coder);
    encodeProperties(coder, staticClassInfo());
}

bool QBTScriptedFilterNode::initWithCoder(ZWCoder& coder)
{
    return QBTElementFilterNode::initWithCoder(coder) && decodeProperties(coder, staticClassInfo());
}
