/*
 * Supplies a node with a fixed picture held as a reference-counted pixel buffer: the constructor
 * makes the default checkerboard, _setKMPixelBuffer swaps in another picture by retaining the new
 * buffer and releasing the old, and renderTileRegion and kmTexture read whichever buffer is held.
 * Copies share the buffer.
 */
#include "VivuPatternNode.h"

#include "KMPatterns.h"
#include "KMPixelBuffer.h"
#include "VivuPatch.h"
#include "ZWKMPixelBuffer.h"
#include "ZWLog.h"

ZW_DEFINE_CLASS(VivuPatternNode, VivuNode)

VivuPatternNode::VivuPatternNode(const QString& name) : VivuNode(name)
{
    _setInputs({});
    _setOutputs({TBNOutput::create(QStringLiteral("pattern image"))});
    KMError error{};
    m_pixbuf = KMPatternCreateCheckerboardWithTileSizeAndColors(16, KMSizeMake(512, 512), KMRGBAMake(0.5, 0.5, 0.5, 1.0),
                                                                KMRGBAMake(0.45, 0.45, 0.45, 1.0), &error);
    // On failure m_pixbuf stays null, so kmTexture and renderTileRegion answer none until a buffer
    // is set.
    if (!m_pixbuf) {
        ZWLog(QStringLiteral("** %s: could not create checkerboard (%i, %s)"), ZW_METHOD_NAME, int(error.code),
              error.message ? error.message : "");
        KMErrorFree(&error);
    }
}

VivuPatternNode::~VivuPatternNode()
{
    KMPixelBufferRelease(m_pixbuf);
}

void VivuPatternNode::_setKMPixelBuffer(KMPixelBufferRef buffer)
{
    if (buffer == m_pixbuf)
        return;
    KMPixelBufferRetain(buffer);
    KMPixelBufferRelease(m_pixbuf);
    m_pixbuf = buffer;
}

KMTextureRef VivuPatternNode::kmTexture() const
{
    return m_pixbuf ? KMPixelBufferGetTexture(m_pixbuf) : nullptr;
}

QRectF VivuPatternNode::regionOfDefinition() const
{
    const auto* patch = dynamic_cast<const VivuPatch*>(owner());
    return patch ? QRectF(QPointF(0, 0), patch->canvasSize()) : QRectF();
}

QVariant VivuPatternNode::renderTileRegion(const QRectF&, const QList<TBNArrayListRef>&, QVariantMap&)
{
    if (!m_pixbuf)
        return QVariant();
    return ZWVariant(ZWKMPixelBuffer::createWithKMPixelBuffer(m_pixbuf, true));
}

ZWObjectPtr VivuPatternNode::copyObject() const
{
    // The picture is not carried by the base copy, so it is handed over here: the copy's own
    // checkerboard is released and it retains this node's buffer.
    auto copy = std::dynamic_pointer_cast<VivuPatternNode>(VivuNode::copyObject());
    if (copy)
        copy->_setKMPixelBuffer(m_pixbuf);
    return copy;
}
