#pragma once

#include "ZWObject.h"

#include <QSizeF>
#include <cstdint>
#include <vector>

// The framework's plain bitmap: a frame buffer of width × height pixels, `rowBytes` apart, in a pixel
// format named by a four-character code ('hf64', '2vuy', …). Movie decoders fill it.
class ZWBitmap : public ZWObject {
    ZW_OBJECT(ZWBitmap, ZWObject)
public:
    ZWBitmap() = default;
    // A zeroed frame buffer; `rowBytes` 0 means width × the format's bytes per pixel. An unknown format
    // or an impossible size gives an empty bitmap (isValid() false).
    ZWBitmap(uint32_t width, uint32_t height, uint32_t pixelFormat, size_t rowBytes = 0);

    bool isValid() const { return !m_frame.empty(); }
    uint32_t width() const { return m_width; }
    uint32_t height() const { return m_height; }
    size_t rowBytes() const { return m_rowBytes; }
    uint32_t pixelFormat() const { return m_pixelFormat; }
    uint8_t* frameBuffer() { return m_frame.empty() ? nullptr : m_frame.data(); }
    const uint8_t* frameBuffer() const { return m_frame.empty() ? nullptr : m_frame.data(); }
    QSizeF scale() const { return m_scale; }
    void setScale(const QSizeF& scale) { m_scale = scale; }

    // Called before every write into the frame buffer; counts the modifications.
    void willModifyFrameBuffer() { ++m_modificationCount; }
    uint64_t modificationCount() const { return m_modificationCount; }
    // Resets the bookkeeping after creation: scale 1 × 1, no modifications.
    void setupDefaults();

    QString description() const override;

private:
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    size_t m_rowBytes = 0;
    uint32_t m_pixelFormat = 0;
    std::vector<uint8_t> m_frame;
    QSizeF m_scale = QSizeF(1, 1);
    uint64_t m_modificationCount = 0;
};

// Bytes per pixel of a four-character pixel format ('hf64' 8, 'b64a' 8, 'r4fl' 16, 'r408' 4, '2vuy' 2,
// 'BGRA'/'ARGB'/'RGBA' 4, 32 (ARGB) 4); 0 for an unknown one.
size_t ZWBytesPerPixelForQTPixelFormat(uint32_t pixelFormat);
// The code as its four characters ("'hf64'"), or as a number when it is not printable.
QString NSStringFromQTPixelFormat(uint32_t pixelFormat);
