/*
 * Wraps one reference to a pixel buffer, retaining and releasing it as objects are made, copied
 * and destroyed. Buffers come from a caller's reference, from a file the loader reads, or from an
 * archive. Archiving writes the buffer's deflated serialisation under one key, and decoding
 * replaces the current buffer with the one rebuilt from that key.
 */
#include "ZWKMPixelBuffer.h"

#include "KMPixelBuffer.h"
#include "KMSurface.h"
#include "KMUtilities.h"
#include "ZWCoder.h"
#include "ZWLog.h"

#include <QByteArray>

ZW_DEFINE_CLASS(ZWKMPixelBuffer, ZWObject)

static const QString kZWKMPixelBufferDataKey = QStringLiteral("ZWKMPixelBuffer::kmpix");

// Without retain, the object adopts the caller's reference, and the destructor's release balances
// it.
ZWKMPixelBuffer::ZWKMPixelBuffer(KMPixelBufferRef buffer, bool retain)
    : m_buffer(retain ? KMPixelBufferRetain(buffer) : buffer)
{
}

// The copy takes its own reference, so both objects can release theirs independently while sharing
// the buffer.
ZWKMPixelBuffer::ZWKMPixelBuffer(const ZWKMPixelBuffer& other)
    : ZWObject(other), m_buffer(KMPixelBufferRetain(other.m_buffer))
{
}

ZWKMPixelBuffer::~ZWKMPixelBuffer()
{
    KMPixelBufferRelease(m_buffer);
}

std::shared_ptr<ZWKMPixelBuffer> ZWKMPixelBuffer::createWithKMPixelBuffer(KMPixelBufferRef buffer, bool retain)
{
    return std::make_shared<ZWKMPixelBuffer>(buffer, retain);
}

std::shared_ptr<ZWKMPixelBuffer> ZWKMPixelBuffer::createWithContentsOfFile(const QString& path, const QVariantMap&,
                                                                          ZWError* error)
{
    size_t length = 0;
    // The path is passed to the loader as a UTF-16 buffer with its length. The buffer is destroyed
    // right after the call, whether or not loading succeeded.
    char16_t* unipath = KMStrCopyUTF16FromNSString(path, &length);
    KMError kmError = {0, nullptr, nullptr};
    KMPixelBufferRef buffer = KMPixelBufferCreateFromFileAtPath(unipath, length, nullptr, &kmError);
    KMStrUnibufferDestroy(unipath);
    if (!buffer) {
        ZWError::set(error, QString::fromUtf8(kmError.domain ? kmError.domain : kKMPixelBufferErrorDomain),
                     kmError.code, QString::fromUtf8(kmError.message ? kmError.message : "could not read the image"),
                     {{QStringLiteral("path"), path}});
        KMErrorFree(&kmError);
        // KMErrorFree runs only after the strings were copied into ZWError, because
        // QString::fromUtf8 copies them.
        return nullptr;
    }
    // `false` here hands the reference from KMPixelBufferCreateFromFileAtPath to the object, with
    // no extra retain.
    return std::make_shared<ZWKMPixelBuffer>(buffer, false);
}

std::shared_ptr<ZWKMPixelBuffer> ZWKMPixelBuffer::createWithContentsOfFile(const QString& path)
{
    ZWError error;
    auto object = createWithContentsOfFile(path, {}, &error);
    if (!object)
        ZWLog("** %s: could not read '%@' (%ld, %@)", ZW_METHOD_NAME, path, long(error.code), error.description);
    return object;
}

KMTextureRef ZWKMPixelBuffer::kmTexture() const
{
    return m_buffer ? KMPixelBufferGetTexture(m_buffer) : nullptr;
}

QSizeF ZWKMPixelBuffer::size() const
{
    return QSizeF(KMPixelBufferGetWidth(m_buffer), KMPixelBufferGetHeight(m_buffer));
}

bool ZWKMPixelBuffer::matchesSize(const QSizeF& size) const
{
    return m_buffer && KMPixelBufferMatchesSize(m_buffer, KMSize{size.width(), size.height()});
}

void ZWKMPixelBuffer::encodeWithCoder(ZWCoder& coder) const
{
    ZWObject::encodeWithCoder(coder);
    // With no buffer, only the base class's keys are written. initWithCoder then finds no data key
    // and keeps an empty object.
    if (!m_buffer)
        return;
    KMError error = {0, nullptr, nullptr};
    const QByteArray data = KMPixelBufferSerializeDeflated(m_buffer, &error);
    // An empty serialisation counts as a failure, and nothing is written under the data key.
    if (data.isEmpty()) {
        ZWLog("** %s: could not serialise pixel buffer (%ld, %s)", ZW_METHOD_NAME, long(error.code),
              error.message ? error.message : "");
        KMErrorFree(&error);
        return;
    }
    coder.encodeData(data, kZWKMPixelBufferDataKey);
}

bool ZWKMPixelBuffer::initWithCoder(ZWCoder& coder)
{
    if (!ZWObject::initWithCoder(coder))
        return false;
    // A missing key is not an error: the object decodes without a buffer.
    if (!coder.containsValueForKey(kZWKMPixelBufferDataKey))
        return true; // archived without pixels
    const QByteArray data = coder.decodeData(kZWKMPixelBufferDataKey);
    KMError error = {0, nullptr, nullptr};
    KMPixelBufferRef buffer = KMPixelBufferCreateFromSerializedData(data.constData(), size_t(data.size()), &error);
    if (!buffer) {
        ZWLog("** %s: could not read pixel buffer (%ld, %s)", ZW_METHOD_NAME, long(error.code),
              error.message ? error.message : "");
        KMErrorFree(&error);
        return false;
    }
    // The old buffer is released only after the new one was built, so a failed decode leaves the
    // previous buffer in place.
    KMPixelBufferRelease(m_buffer);
    m_buffer = buffer;
    return true;
}

ZWObjectPtr ZWKMPixelBuffer::copyObject() const
{
    // Goes through the copy constructor, which retains, so the copy shares this buffer.
    return std::make_shared<ZWKMPixelBuffer>(*this);
}

QString ZWKMPixelBuffer::description() const
{
    return ZWFormat("<ZWKMPixelBuffer: %p -- %ld x %ld, format %ld>", (const void*)this,
                    long(KMPixelBufferGetWidth(m_buffer)), long(KMPixelBufferGetHeight(m_buffer)),
                    long(KMPixelBufferGetPixelFormat(m_buffer)));
}

QStringList ZWKMPixelBufferSupportedFileTypes()
{
    return {QStringLiteral("png"),  QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("tif"),
            QStringLiteral("tiff"), QStringLiteral("gif"), QStringLiteral("bmp"),  QStringLiteral("webp"),
            QStringLiteral("kmpix"), QStringLiteral("kmp")};
}
