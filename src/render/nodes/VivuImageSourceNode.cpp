/*
 * Holds one still picture for a node, draws it through a cairo copy, and stores it into or reads
 * it from an archive. setKMPixelBuffer is how a new picture arrives: it updates size, texture flag
 * and description, and drops both caches (the cairo copy and the kept JPEG bytes), which later
 * renders, encodings and reads refill. Encoding picks the bytes first (kept JPEG, a fresh JPEG for
 * large opaque pictures, or deflated exact pixels), then names the side file, which may set the
 * node's tag, and only then writes the base node's keys. Decoding reads either the inline data or
 * the side file a descriptor names, with a size limit taken from that file's first bytes.
 */
#include "VivuImageSourceNode.h"

#include "KMPatterns.h"
#include "KMPixelBuffer.h"
#include "KMUtilities.h"
#include "TBNOutput.h"
#include "VivuDocumentServices.h"
#include "VivuKeyedArchiver.h"
#include "VivuKeyedUnarchiver.h"
#include "VivuLayer.h"
#include "VivuPatch.h"
#include "ZWCoder.h"
#include "ZWLog.h"
#include "ZWStringFormat.h"

#include <QBuffer>
#include <algorithm>
#include <QImage>
#include <QImageWriter>

ZW_DEFINE_CLASS_WITH_PROPERTIES(VivuImageSourceNode, VivuBitmapBaseNode)

std::atomic<quint64> VivuImageSourceNode::s_jpegEncodeCount{0};

namespace {
// These keys and MIME types are part of the saved format: renaming one leaves pictures in existing
// archives unread.
const QString kPixbufDataKey = QStringLiteral("Vivu::imageSourcePixbufData");
const QString kPixbufDescriptorKey = QStringLiteral("Vivu::imageSourcePixbufProjectFileDescriptor");
const QString kFileMIMETypeKey = QStringLiteral("fileMIMEType");
const QString kJPEGMIMEType = QStringLiteral("image/jpeg");
const QString kPixbufMIMEType = QStringLiteral("image/vnd.kmpix");

// Attempts at a tag whose file name no other picture of the save has taken.
constexpr int kMaximumTagDraws = 10000;

// Only the first three bytes are checked, and anything shorter than three bytes fails. It gates
// both the side-file size limit and the decoder, so data labelled JPEG that does not start like
// one is never decoded.
bool looksLikeJPEG(const QByteArray& bytes)
{
    return bytes.size() >= 3 && uchar(bytes[0]) == 0xff && uchar(bytes[1]) == 0xd8 && uchar(bytes[2]) == 0xff;
}
} // namespace

void VivuImageSourceNode::defineProperties(ZWClassInfo& info)
{
    info.addProperty("imageIsDynamicallyUpdatedInProject", &VivuImageSourceNode::imageIsDynamicallyUpdatedInProject,
                     &VivuImageSourceNode::setImageIsDynamicallyUpdatedInProject)
        .notCopied();
}

// A new node starts on the shared placeholder, so it has a size and a description from the start;
// initWithCoder replaces this with what the archive holds, possibly nothing.
VivuImageSourceNode::VivuImageSourceNode(const QString& name) : VivuBitmapBaseNode(name)
{
    _setOutputs({TBNOutput::create(QStringLiteral("image"))});
    setKMPixelBuffer(_defaultPatternImage());
}

VivuImageSourceNode::~VivuImageSourceNode() = default;

KMPixelBufferRef VivuImageSourceNode::_defaultPatternImage()
{
    // A function-local static, built on the first call; every later call returns the same buffer.
    static const KMPixelBufferRef placeholder = KMPatternCreateGradientColorBars();
    return placeholder;
}

void VivuImageSourceNode::setKMPixelBuffer(KMPixelBufferRef buffer)
{
    // Compared by identity: setting the same buffer again keeps the caches, and the kept JPEG
    // stays valid; a different buffer with equal pixels still drops them.
    if (buffer == storedPixbuf())
        return;
    // A null buffer clears the picture as 0 × 0, described "0 x 0 px".
    const uint32_t width = buffer ? KMPixelBufferGetWidth(buffer) : 0;
    const uint32_t height = buffer ? KMPixelBufferGetHeight(buffer) : 0;
    _setPixbuf(buffer, QSizeF(width, height), VivuPictureFitsInTexture(width, height));
    setDescriptionOnly(ZWFormat(QStringLiteral("%i x %i px"), int(width), int(height)));
    setNeedsRender();
    // Without this, encodeWithCoder would write the old picture's kept JPEG bytes for the new
    // picture.
    _clearImageCaches();
}

void VivuImageSourceNode::setPath(const QString& path)
{
    // A null QString becomes an empty one, so the stored path is never null.
    setPathOnly(path.isNull() ? QStringLiteral("") : path);
}

void VivuImageSourceNode::_clearImageCaches()
{
    m_cairoPicture.clear();
    m_cachedJPEGData = QByteArray();
}

// --- CPU path

bool VivuImageSourceNode::_createCairoSurfaceForImageIfNeeded()
{
    // The copy is made once per picture and reused until _clearImageCaches. A prepare that fails
    // is tried again on the next call.
    if (!m_cairoPicture.isReady())
        m_cairoPicture.prepare(kmPixelBuffer(), ZW_METHOD_NAME);
    return m_cairoPicture.isReady();
}

ZWObjectPtr VivuImageSourceNode::renderInCairoBitmap(const ZWObjectPtr& destination, const QList<TBNArrayListRef>&,
                                                    QVariantMap& context)
{
    // With no picture or no cairo copy, nothing is drawn and null is returned.
    if (!kmPixelBuffer() || !_createCairoSurfaceForImageIfNeeded())
        return nullptr;
    return VivuDrawCairoPictureInBitmap(destination, m_cairoPicture, context, name());
}

// --- storing the picture

QByteArray VivuImageSourceNode::encodeJPEG(KMPixelBufferRef picture) const
{
    KMError error{};
    QImage image = KMPixelBufferCopyAsNSBitmapImageRep(picture, nullptr, &error);
    if (image.isNull()) {
        ZWLog(QStringLiteral("** %s: could not create NS bitmap rep (%i, %s)"), ZW_METHOD_NAME, int(error.code),
              error.message ? error.message : "");
        KMErrorFree(&error);
        return QByteArray();
    }
    // Only opaque pictures come here: their premultiplied pixels are the plain colours.
    image.reinterpretAsFormat(QImage::Format_RGB32);
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    QImageWriter writer(&out, "jpeg");
    // The quality 0.9 becomes 90 on QImageWriter's 0 to 100 scale.
    writer.setQuality(int(kJPEGQuality * 100));
    // Counted before the write, so encodings that fail are counted too.
    ++s_jpegEncodeCount;
    // Empty output also counts as a failure; the null array returned makes encodeWithCoder fall
    // back to exact pixels.
    if (!writer.write(image) || bytes.isEmpty()) {
        ZWLog(QStringLiteral("** %s: failed to write pixbuf"), ZW_METHOD_NAME);
        return QByteArray();
    }
    return bytes;
}

QString VivuImageSourceNode::sideFileName(ZWCoder& coder, const QString& extension) const
{
    // Only the project archiver knows the document being saved and which file names the save has
    // taken. Other coders leave archiver null, which skips the taken-name loop.
    auto* archiver = dynamic_cast<VivuKeyedArchiver*>(&coder);
    VivuDocumentServices* document =
        archiver ? dynamic_cast<VivuDocumentServices*>(archiver->projectBeingEncoded()) : nullptr;
    // Without a project being encoded, the owning patch's document supplies the draws; with
    // neither, KMRdUniform_i32 does.
    if (!document) {
        if (auto* patch = dynamic_cast<VivuPatch*>(owner()))
            document = patch->documentServices();
    }
    const auto drawTag = [document] {
        return qint64(document ? document->drawRandomInteger(kFirstDrawnTag, kLastDrawnTag)
                               : KMRdUniform_i32(kFirstDrawnTag, kLastDrawnTag));
    };
    const auto fileName = [&extension](qint64 tag) {
        return ZWFormat(QStringLiteral("imageSource_%ld.%@"), tag, extension);
    };

    // Naming the file is what gives the node its tag: encoding changes the node here.
    auto* self = const_cast<VivuImageSourceNode*>(this);
    qint64 tag = this->tag();
    if (tag == 0) {
        ZWLog(QStringLiteral("*** image source node '%@' was missing tag (layer: %@)"), name(), controllingLayer());
        tag = drawTag();
    }
    // At most kMaximumTagDraws draws: after 10,000 taken names, the last tag drawn is used as it
    // is.
    for (int draws = 0; archiver && archiver->isProjectFileNameTaken(fileName(tag)) && draws < kMaximumTagDraws; ++draws)
        tag = drawTag();
    // The tag stays on the node, so the next save finds the same name unless another picture has
    // taken it.
    self->setTag(tag);
    return fileName(tag);
}

void VivuImageSourceNode::encodeWithCoder(ZWCoder& coder) const
{
    // A dynamically updated picture counts as no picture: the base keys are still written, but
    // nothing of the picture.
    KMPixelBufferRef picture = m_imageIsDynamicallyUpdatedInProject ? nullptr : storedPixbuf();
    const bool sideFiles = coder.supportsFileContexts();
    QByteArray bytes;
    bool jpeg = false;
    KMError error{};
    if (picture) {
        // The kept bytes are reused only with side files. Inline storage always writes the exact
        // pixels.
        if (sideFiles && !m_cachedJPEGData.isNull()) {
            bytes = m_cachedJPEGData;
            jpeg = true;
        } else if (sideFiles &&
                   (KMPixelBufferGetWidth(picture) > kLargestExactPictureSide ||
                    KMPixelBufferGetHeight(picture) > kLargestExactPictureSide) &&
                   !KMPixelBufferHasTransparency(picture)) {
            // Reached only for an opaque picture wider or higher than 200 pixels: 201 × 100
            // qualifies, 200 × 200 does not. A failed encoding leaves jpeg false, and the exact
            // pixels are written instead.
            bytes = encodeJPEG(picture);
            jpeg = !bytes.isNull();
            if (jpeg)
                m_cachedJPEGData = bytes;
        }
        // Exact pixels: the small, the transparent, inline data, and whatever JPEG could not take.
        if (!jpeg)
            bytes = KMPixelBufferSerializeDeflated(picture, &error);
    }
    // The file's name gives the node its tag: it is settled before the node's keys are written.
    const QString fileName = picture && sideFiles && !bytes.isEmpty()
                                 ? sideFileName(coder, jpeg ? QStringLiteral("jpg") : QStringLiteral("kmpix"))
                                 : QString();

    // The base keys are written even when the picture then fails to store.
    VivuBitmapBaseNode::encodeWithCoder(coder);
    if (!picture)
        return;
    // JPEG bytes are never empty here, so this means the exact pixels could not be serialised; the
    // save fails with the serialiser's error.
    if (bytes.isEmpty()) {
        const QString text = ZWFormat(QStringLiteral("the picture of node '%@' could not be stored (%i, %s)"), name(),
                                      int(error.code), error.message ? error.message : "");
        KMErrorFree(&error);
        ZWLog(QStringLiteral("** %s: %@"), ZW_METHOD_NAME, text);
        coder.failWithError(ZWError(kVivuErrorDomain, 1, text));
        return;
    }
    if (!sideFiles) {
        coder.encodeData(bytes, kPixbufDataKey);
        return;
    }
    // An empty descriptor means the coder could not store the file. A failure the coder has
    // already recorded is kept, not replaced.
    QVariantMap descriptor = coder.encodeProjectFileDescriptorForData(bytes, fileName);
    if (descriptor.isEmpty()) {
        ZWLog(QStringLiteral("** %s, %@: could not encode: %@"), ZW_METHOD_NAME, this, fileName);
        if (!coder.hasFailed())
            coder.failWithError(ZWError(kVivuErrorDomain, 1,
                                        ZWFormat(QStringLiteral("the picture file \"%@\" could not be stored"), fileName)));
        return;
    }
    // initWithCoder picks the decoder by this MIME type, so it must agree with the extension
    // chosen above.
    descriptor.insert(kFileMIMETypeKey, jpeg ? kJPEGMIMEType : kPixbufMIMEType);
    coder.encodeValue(descriptor, kPixbufDescriptorKey);
}

qint64 VivuImageSourceNode::sideFileSizeLimit(const QByteArray& head, bool jpeg)
{
    // A file labelled JPEG that does not start like one gets a limit of 0.
    if (jpeg)
        return looksLikeJPEG(head) ? VivuKeyedUnarchiver::kMaxProjectFileSize : 0;
    // For exact pixels the header announces the size, capped at kMaxProjectFileSize, so a header
    // announcing more cannot raise the limit.
    const uint64_t size = KMPixelBufferSerializedSizeFromHeader(head.constData(), size_t(head.size()));
    return qint64(std::min<uint64_t>(size, uint64_t(VivuKeyedUnarchiver::kMaxProjectFileSize)));
}

QByteArray VivuImageSourceNode::readPictureSideFile(ZWCoder& coder, const QVariantMap& descriptor, bool jpeg)
{
    auto* unarchiver = dynamic_cast<VivuKeyedUnarchiver*>(&coder);
    // Other coders read the side file without a size limit.
    if (!unarchiver)
        return coder.dataForProjectFileDescriptor(descriptor);
    return unarchiver->dataForProjectFileDescriptor(
        descriptor, [jpeg](const QByteArray& head) { return sideFileSizeLimit(head, jpeg); });
}

bool VivuImageSourceNode::initWithCoder(ZWCoder& coder)
{
    if (!VivuBitmapBaseNode::initWithCoder(coder))
        return false;
    // A node read from an archive shows what the archive holds: nothing when it holds no picture.
    _setPixbuf(nullptr, QSizeF(0, 0), false);
    // Called directly because _setPixbuf skips setKMPixelBuffer's clearing, and the previous
    // picture's caches must not survive the read.
    _clearImageCaches();

    QByteArray bytes;
    QString mimeType;
    // Inline data wins when both keys are present. Its MIME type stays empty, so it is always read
    // as exact pixels.
    if (coder.containsValueForKey(kPixbufDataKey)) {
        bytes = coder.decodeData(kPixbufDataKey);
    } else if (coder.containsValueForKey(kPixbufDescriptorKey) && coder.supportsFileContexts()) {
        const QVariantMap descriptor = coder.decodeValue(kPixbufDescriptorKey).toMap();
        mimeType = descriptor.value(kFileMIMETypeKey).toString();
        bytes = readPictureSideFile(coder, descriptor, mimeType == kJPEGMIMEType);
    }
    // An archive without a picture is not an error in itself: the node stays empty, and the result
    // follows the coder's failure state.
    if (bytes.isEmpty())
        return !coder.hasFailed();

    KMError error{};
    KMPixelBufferRef buffer = nullptr;
    const bool jpeg = mimeType == kJPEGMIMEType;
    if (jpeg) {
        // Bytes labelled JPEG that do not start like one are not decoded, and the node stays
        // empty.
        if (looksLikeJPEG(bytes))
            buffer = KMPixelBufferCreateFromFileInMemory(bytes.constData(), size_t(bytes.size()), "public.jpeg", &error);
        if (!buffer)
            ZWLog(QStringLiteral("** could not decode JPEG data"));
    } else {
        buffer = KMPixelBufferCreateFromSerializedData(bytes.constData(), size_t(bytes.size()), &error);
    }
    if (!buffer) {
        ZWLog(QStringLiteral("** error loading embedded image for node '%@': %i / %s"), name(), int(error.code),
              error.message ? error.message : "");
        KMErrorFree(&error);
        // A picture that cannot be decoded leaves the node empty but does not, by itself, fail the
        // read.
        return !coder.hasFailed();
    }
    setKMPixelBuffer(buffer);
    // The reference from the create call is released once the buffer has been handed to the node.
    KMPixelBufferRelease(buffer);
    // Set after setKMPixelBuffer, which drops the caches. Saving the picture unchanged then writes
    // these bytes without encoding again.
    if (jpeg)
        m_cachedJPEGData = bytes;
    return !coder.hasFailed();
}
