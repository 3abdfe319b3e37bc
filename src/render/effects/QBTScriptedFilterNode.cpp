#include "QBTScriptedFilterNode.h"

#include "KMPixelBuffer.h"
#include "KMSurface.h"
#include "ZWCoder.h"
#include "ZWLog.h"

#include <algorithm>
#include <cmath>

ZW_DEFINE_CLASS_WITH_PROPERTIES(QBTScriptedFilterNode, QBTElementFilterNode)

QBTScriptedFilterNode::QBTScriptedFilterNode(const QString& name) : QBTElementFilterNode(name) {}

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
    KMPixelBufferRef buffer =
        KMPixelBufferCreate(nullptr, KMTextureGetWidth(input), KMTextureGetHeight(input), kKMPixelFormat_RGBA8, &error);
    if (!buffer || !readBackTexture(input, buffer, &error)) {
        ZWLog(QStringLiteral("** %s: could not copy texture to pixbuf: %i / %s"), ZW_METHOD_NAME, int(error.code),
              error.message ? error.message : "");
        KMErrorFree(&error);
        KMPixelBufferRelease(buffer);
        return tileObjectForSurface(output);
    }
    KMPixelBufferRef drawn = m_scriptedImageEffect->renderContentUsingJS(buffer, m_contentFrame, region);
    if (drawn) {
        if (KMTextureRef texture = KMPixelBufferGetTexture(drawn)) {
            const double width = KMTextureGetWidth(texture);
            const double height = KMTextureGetHeight(texture);
            const QRectF frame = m_contentFrame.translated(-region.topLeft());
            // The effect's buffer is the content frame's size; a larger one is read 1:1 from its corner.
            const KMRect part = width > 0 && height > 0
                                    ? KMRectMake(0, 0, std::min(1.0, m_contentFrame.width() / width),
                                                 std::min(1.0, m_contentFrame.height() / height))
                                    : KMUnitRect;
            drawTexture(output, texture, frame, part, 0);
            KMTextureRelease(texture);
        }
    }
    KMPixelBufferRelease(buffer);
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
