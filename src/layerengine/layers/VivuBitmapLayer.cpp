/*
 * Turns pictures from files, in-memory images and asset objects into pixel buffers for the layer's
 * image source node. On the way in, each picture is shrunk to fit the graphics hardware or
 * stretched to the fixed size. Each loading path passes its retained buffer through one of the two
 * sizing helpers, which either return it as it is or release it in favour of a scaled copy. The
 * result then goes to the node and the loader drops its own reference. Content poses record the
 * node's picture and path, or the asset tag, depending on the layer's content source type;
 * applying a pose puts those back into the node.
 */
#include "VivuBitmapLayer.h"

#include "KMPixelBuffer.h"
#include "KMPlatform.h"
#include "KMUtilities.h"
#include "VivuImageSourceNode.h"
#include "VivuPictureLayerSupport.h"
#include "ZWCairoBitmap.h"
#include "ZWCoder.h"
#include "ZWKMPixelBuffer.h"
#include "ZWLog.h"

#include <QImage>
#include <algorithm>
#include <cmath>

ZW_DEFINE_CLASS_WITH_PROPERTIES(VivuBitmapLayer, VivuContentLayer)

namespace {
// These are the keys of the one content element a pose holds: the pixel and path keys are written
// only for source type 0, the tag key only for type 1.
const QString kContentSourceTypeKey = QStringLiteral("contentSourceType");
const QString kPixelBufferKey = QStringLiteral("pixelBuffer");
const QString kOriginalPathKey = QStringLiteral("originalPath");
const QString kContentSourceTagKey = QStringLiteral("contentSourceTag");

// The pixels of an object that has any (pixel-buffer objects and bitmaps), borrowed.
KMPixelBufferRef pixelsOfObject(const ZWObjectPtr& object)
{
    // No reference is taken here, so a caller that keeps the buffer retains it itself, as
    // takeContentFromAssetObject does; any other kind of object gives null.
    if (auto* buffer = dynamic_cast<ZWKMPixelBuffer*>(object.get()))
        return buffer->kmPixelBuffer();
    if (auto* bitmap = dynamic_cast<ZWCairoBitmap*>(object.get()))
        return bitmap->kmPixelBuffer();
    return nullptr;
}

// Replaces `buffer` by `scaled` when there is one; logs through `logFailure` otherwise.
template <class Log> KMPixelBufferRef replacedWhenScaled(KMPixelBufferRef buffer, uint32_t width, uint32_t height,
                                                         Log logFailure)
{
    KMError error{};
    KMPixelBufferRef scaled = KMPixelBufferCreateScaled(buffer, width, height, &error);
    // On failure the original comes back unreleased, so either way the caller ends up holding
    // exactly one reference, to whichever buffer is answered.
    if (!scaled) {
        logFailure(error);
        KMErrorFree(&error);
        return buffer;
    }
    KMPixelBufferRelease(buffer);
    return scaled;
}
} // namespace

void VivuBitmapLayer::defineProperties(ZWClassInfo& info)
{
    using T = VivuBitmapLayer;
    info.addProperty("scalesContentToFixedSize", &T::scalesContentToFixedSize, &T::setScalesContentToFixedSize)
        .notCopied();
    info.addProperty("fixedContentSize", &T::fixedContentSize, &T::setFixedContentSize).notCopied();
}

void VivuBitmapLayer::initWithName(const QString& name)
{
    VivuContentLayer::initWithName(name);
    _setOwnedNode(ZWStreamNode::create<VivuImageSourceNode>(name), kVivuLayerNodeRole_ImageSource);
}

void VivuBitmapLayer::setOwner(VivuPatch* owner)
{
    VivuContentLayer::setOwner(owner);
    VivuPictureLayerRenderFullTransform(*this);
}

QList<VivuLayerPtr> VivuBitmapLayer::layersIntersectingCanvasRect(const QRectF& rect)
{
    return VivuPictureLayerHitByRect(*this, rect);
}

QString VivuBitmapLayer::layerUIControllerClassName() const
{
    return kVivuPictureLayerUIControllerClassName;
}

std::shared_ptr<VivuImageSourceNode> VivuBitmapLayer::imageSourceNode() const
{
    return std::dynamic_pointer_cast<VivuImageSourceNode>(sourceNode());
}

// --- sizes

KMPixelBufferRef VivuBitmapLayer::_checkRetainedPixbufFitsInTexture(KMPixelBufferRef buffer)
{
    uint32_t maxTextureSide = 0;
    KMPlatformGetHWMaxTextureSize(&maxTextureSide, nullptr);
    // A null buffer, or a maximum texture size reported as 0, skips the check entirely.
    if (!buffer || maxTextureSide == 0)
        return buffer;
    // Example: a maximum texture side of 8192 gives trunc(7372.8) = 7372 pixels.
    int64_t limit = int64_t(std::trunc(maxTextureSide * 0.9));
    const uint64_t memoryInMB = KMPlatformGetHWAmountOfMemory() / 1048576;
    // A reported amount of 0 MB adds no cap; otherwise 512 MB, for example, lowers 7372 to 3500.
    if (memoryInMB > 0 && memoryInMB < 300)
        limit = std::min<int64_t>(limit, 2000);
    else if (memoryInMB > 0 && memoryInMB < 768)
        limit = std::min<int64_t>(limit, 3500);

    const int64_t width = KMPixelBufferGetWidth(buffer);
    const int64_t height = KMPixelBufferGetHeight(buffer);
    // A side exactly at the limit still fits, so nothing is scaled.
    if (limit >= width && limit >= height)
        return buffer;
    // Scaled by limit / longer side, worked out so that the longer side comes out exactly at the limit.
    const int64_t longer = std::max(width, height);
    // Example: 5000 × 3000 at limit 3500 gives 3500 × trunc(2100.0) = 2100. A 10000 × 3 strip at
    // limit 2000 would truncate its short side to 0, so it is held at 1.
    const auto scaledSide = [&](int64_t side) {
        return std::max<int64_t>(1, int64_t(std::trunc(double(side) * double(limit) / double(longer))));
    };
    const int64_t newWidth = scaledSide(width);
    const int64_t newHeight = scaledSide(height);
    ZWLog(QStringLiteral("scaling imported image to fit hardware: original %ld * %ld, new %ld * %ld"), width, height,
          newWidth, newHeight);
    return replacedWhenScaled(buffer, uint32_t(newWidth), uint32_t(newHeight), [](const KMError& error) {
        ZWLog(QStringLiteral("** could not scale: %d, %s"), int(error.code), error.message ? error.message : "");
    });
}

KMPixelBufferRef VivuBitmapLayer::_applyFixedSizeIfNeededToRetainedPixbuf(KMPixelBufferRef buffer) const
{
    // The switch off, or either fixed side 0 or less (the default 0 × 0), leaves the picture
    // untouched.
    if (!buffer || !m_scaleToFixedSize || !(m_fixedSize.width() > 0 && m_fixedSize.height() > 0))
        return buffer;
    // Sides are clamped to the 32-bit unsigned range before the cast and truncated, so 640.7 × 480
    // stretches to 640 × 480.
    const double width = std::trunc(std::min(m_fixedSize.width(), 4294967295.0));
    const double height = std::trunc(std::min(m_fixedSize.height(), 4294967295.0));
    return replacedWhenScaled(buffer, uint32_t(width), uint32_t(height), [this](const KMError& error) {
        ZWLog(QStringLiteral("** image source: can't scale to specified fixed size %@ (error %i: %s)"),
              ZWStringFromSize(m_fixedSize), int(error.code), error.message ? error.message : "");
    });
}

KMPixelBufferRef VivuBitmapLayer::prepareLoadedPixbuf(KMPixelBufferRef buffer) const
{
    // With the switch on, the hardware fit is skipped even when the fixed size is larger than the
    // texture limit or unset (0 × 0).
    return m_scaleToFixedSize ? _applyFixedSizeIfNeededToRetainedPixbuf(buffer) : _checkRetainedPixbufFitsInTexture(buffer);
}

void VivuBitmapLayer::restretchCurrentPicture()
{
    const std::shared_ptr<VivuImageSourceNode> node = imageSourceNode();
    KMPixelBufferRef current = node ? node->kmPixelBuffer() : nullptr;
    if (!current)
        return;
    // The helper consumes a reference, hence the retain. When nothing is stretched, the same
    // buffer comes back, and the release below balances the retain.
    KMPixelBufferRef stretched = _applyFixedSizeIfNeededToRetainedPixbuf(KMPixelBufferRetain(current));
    node->setKMPixelBuffer(stretched);
    KMPixelBufferRelease(stretched);
}

void VivuBitmapLayer::setScalesContentToFixedSize(bool scales)
{
    // Only an off-to-on change restretches; turning it off or setting it on again does nothing to
    // the picture.
    const bool switchedOn = scales && !m_scaleToFixedSize;
    m_scaleToFixedSize = scales;
    if (switchedOn)
        restretchCurrentPicture();
}

void VivuBitmapLayer::setFixedContentSize(const QSizeF& size)
{
    // Sides are compared exactly; the same size again leaves the picture as it is.
    if (size.width() == m_fixedSize.width() && size.height() == m_fixedSize.height())
        return;
    m_fixedSize = size;
    if (m_scaleToFixedSize)
        restretchCurrentPicture();
}

// --- loading

bool VivuBitmapLayer::takeLoadedPixbuf(KMPixelBufferRef buffer, KMError& error, const QString& failureLine,
                                       const QString* path)
{
    const std::shared_ptr<VivuImageSourceNode> node = imageSourceNode();
    // Without a node, a buffer that did load is released as well, and the line is logged with the
    // error the caller filled (untouched on success).
    if (!buffer || !node) {
        ZWLog(failureLine, int(error.code), error.message ? error.message : "");
        KMErrorFree(&error);
        KMPixelBufferRelease(buffer);
        return false;
    }
    // The fit happens before the node sees the picture; the path is set first, so the node never
    // has a new picture with an old path.
    buffer = prepareLoadedPixbuf(buffer);
    if (path)
        node->setPath(*path);
    node->setKMPixelBuffer(buffer);
    // The reference handed in ends here, after the node has been given the picture.
    KMPixelBufferRelease(buffer);
    return true;
}

bool VivuBitmapLayer::loadImageFromPath(const QString& path)
{
    size_t length = 0;
    // The path goes to the loader as a UTF-16 buffer, destroyed right after the read whatever its
    // outcome.
    char16_t* unipath = KMStrCopyUTF16FromNSString(path, &length);
    KMError error{};
    KMPixelBufferRef buffer = KMPixelBufferCreateFromFileAtPath(unipath, length, nullptr, &error);
    KMStrUnibufferDestroy(unipath);
    // The path becomes part of the line's format: its own "%" are escaped.
    QString escaped = path;
    // Example: "50%.png" becomes "50%%.png", so the logger does not take "%." as a conversion.
    escaped.replace(QLatin1Char('%'), QLatin1String("%%"));
    return takeLoadedPixbuf(buffer, error,
                            QStringLiteral("** image source: can't read file from path ") + escaped +
                                QStringLiteral(" (error %i: %s)"),
                            &path);
}

bool VivuBitmapLayer::loadImage(const QImage& image)
{
    KMError error{};
    // The same failure handling as for files, but with no path, so the node's path stays as it
    // was.
    KMPixelBufferRef buffer = KMPixelBufferCreateFromNSBitmapImageRep(image, &error);
    return takeLoadedPixbuf(buffer, error, QStringLiteral("** image source: can't load image (error %i: %s)"), nullptr);
}

void VivuBitmapLayer::takeContentFromAssetObject(const ZWObjectPtr& assetObject, qint64 tag)
{
    // The pixels are borrowed from the asset object, so they are retained before the sizing helper
    // consumes a reference. Only the fixed size applies here, not the hardware fit.
    KMPixelBufferRef pixels = pixelsOfObject(assetObject);
    const std::shared_ptr<VivuImageSourceNode> node = imageSourceNode();
    if (!pixels || !node)
        return;
    KMPixelBufferRef buffer = _applyFixedSizeIfNeededToRetainedPixbuf(KMPixelBufferRetain(pixels));
    node->setKMPixelBuffer(buffer);
    KMPixelBufferRelease(buffer);
    ownedNodeWasModified(node);
    // The base records the tag only after the node took the pixels. An object without pixels
    // returns early and leaves the tag unrecorded, so takeContentIfNeededFromAssets tries again
    // later.
    VivuContentLayer::takeContentFromAssetObject(assetObject, tag);
}

// --- poses

void VivuBitmapLayer::captureContentIntoPose(const VivuContentPosePtr& pose)
{
    const std::shared_ptr<VivuImageSourceNode> node = imageSourceNode();
    if (!pose || !node)
        return;
    // A node without content bounds gives the pose a null rectangle.
    pose->setContentBoundingBox(node->contentBounds().value_or(QRectF()));
    QVariantMap content;
    const quint64 type = layerContentSourceType();
    content.insert(kContentSourceTypeKey, type);
    // Any other source type stores only the type key.
    if (type == 0) {
        if (KMPixelBufferRef pixels = node->kmPixelBuffer())
            content.insert(kPixelBufferKey, ZWVariant(ZWKMPixelBuffer::createWithKMPixelBuffer(pixels, true)));
        if (!node->path().isEmpty())
            content.insert(kOriginalPathKey, node->path());
    } else if (type == 1) {
        content.insert(kContentSourceTagKey, layerContentSourceTag());
    }
    pose->setContentArray({content});
}

VivuNodePtr VivuBitmapLayer::applyContentPose(const VivuContentPosePtr& pose, qint64)
{
    const std::shared_ptr<VivuImageSourceNode> node = imageSourceNode();
    // A null pose or a pose without content leaves the node as it is, but still answers it.
    const QVariantList content = pose ? pose->contentArray() : QVariantList();
    if (content.isEmpty() || !node)
        return node;
    // Only the last element is read. Keys it lacks leave the matching layer or node value
    // unchanged.
    const QVariantMap values = content.last().toMap();
    if (values.contains(kContentSourceTypeKey))
        setLayerContentSourceType(values.value(kContentSourceTypeKey).toULongLong());
    if (values.contains(kContentSourceTagKey))
        setLayerContentSourceTag(values.value(kContentSourceTagKey).toLongLong());
    if (values.contains(kOriginalPathKey))
        node->setPath(values.value(kOriginalPathKey).toString());
    // Pixels are set only when the stored value really is a pixel-buffer object.
    if (const auto pixels = ZWObjectFromVariant<ZWKMPixelBuffer>(values.value(kPixelBufferKey)))
        node->setKMPixelBuffer(pixels->kmPixelBuffer());
    // The node is answered whenever it exists, so the caller counts it as modified.
    return node;
}
