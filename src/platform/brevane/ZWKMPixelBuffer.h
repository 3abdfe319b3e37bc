#pragma once

#include "KMTypes.h"
#include "ZWObject.h"

#include <QSizeF>
#include <QStringList>

// An object around a pixel buffer (KMPixelBufferRef): what passes between the model's classes and is
// archived as an image asset. The object owns one reference to its buffer; copies share the buffer.
//
// Archived as the buffer's ".kmpix" serialisation under "ZWKMPixelBuffer::kmpix".
class ZWKMPixelBuffer : public ZWObject {
    ZW_OBJECT(ZWKMPixelBuffer, ZWObject)
public:
    // An object without a buffer (decoding fills it).
    ZWKMPixelBuffer() = default;
    // initWithKMPixelBuffer:retain: — with `retain` the object takes its own reference; without, it
    // takes over the caller's.
    ZWKMPixelBuffer(KMPixelBufferRef buffer, bool retain);
    ~ZWKMPixelBuffer() override;
    ZWKMPixelBuffer(const ZWKMPixelBuffer& other);
    ZWKMPixelBuffer& operator=(const ZWKMPixelBuffer&) = delete;

    static std::shared_ptr<ZWKMPixelBuffer> createWithKMPixelBuffer(KMPixelBufferRef buffer, bool retain);
    // initWithContentsOfFile:properties:error: — any file the pixel-buffer loader reads
    // (ZWKMPixelBufferSupportedFileTypes); null with the error filled (domain "KMPixelBufferErrorDomain")
    // on failure. `properties` is not used.
    static std::shared_ptr<ZWKMPixelBuffer> createWithContentsOfFile(const QString& path, const QVariantMap& properties,
                                                                     ZWError* error);
    // initWithContentsOfFile: — the same, logging a failure.
    static std::shared_ptr<ZWKMPixelBuffer> createWithContentsOfFile(const QString& path);

    KMPixelBufferRef kmPixelBuffer() const { return m_buffer; }
    // The buffer's texture (not owned); null without a buffer or when it exceeds the texture limit.
    KMTextureRef kmTexture() const;
    QSizeF size() const;
    // Whether the buffer's size equals `size` with each side truncated to a whole number.
    bool matchesSize(const QSizeF& size) const;

    void encodeWithCoder(ZWCoder& coder) const override;
    bool initWithCoder(ZWCoder& coder) override;
    ZWObjectPtr copyObject() const override;
    QString description() const override;

private:
    KMPixelBufferRef m_buffer = nullptr;
};

// The file extensions the pixel-buffer loader reads, lower case, without dots.
QStringList ZWKMPixelBufferSupportedFileTypes();
