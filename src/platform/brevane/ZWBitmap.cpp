/*
 * Holds a zero-filled frame buffer sized from a four-character pixel format and two platform
 * limits, and converts such codes to bytes per pixel and to printable text. When any check fails,
 * the constructor leaves every field at its default, so isValid() alone tells whether the buffer
 * was allocated.
 */
#include "ZWBitmap.h"

#include "KMPlatform.h"
#include "ZWStringFormat.h"

ZW_DEFINE_CLASS(ZWBitmap, ZWObject)

static constexpr uint32_t ZWFourCC(char a, char b, char c, char d)
{
    // Packs the characters big-endian, the first into the top byte, which is the order
    // NSStringFromQTPixelFormat reads them back in.
    return (uint32_t(uint8_t(a)) << 24) | (uint32_t(uint8_t(b)) << 16) | (uint32_t(uint8_t(c)) << 8) | uint8_t(d);
}

size_t ZWBytesPerPixelForQTPixelFormat(uint32_t format)
{
    switch (format) {
    case ZWFourCC('h', 'f', '6', '4'):
    case ZWFourCC('b', '6', '4', 'a'):
        return 8;
    case ZWFourCC('r', '4', 'f', 'l'):
        return 16;
    case ZWFourCC('r', '4', '0', '8'):
    case ZWFourCC('B', 'G', 'R', 'A'):
    case ZWFourCC('A', 'R', 'G', 'B'):
    case ZWFourCC('R', 'G', 'B', 'A'):
    case 32:
        return 4;
    case ZWFourCC('2', 'v', 'u', 'y'):
        return 2;
    default:
        return 0;
    }
}

QString NSStringFromQTPixelFormat(uint32_t format)
{
    QString text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = char((format >> shift) & 0xff);
        // Any byte outside printable ASCII gives the decimal code instead: 32 has zero bytes above
        // it, so it prints as "32".
        if (c < 0x20 || c > 0x7e)
            return QString::number(format);
        text.append(QLatin1Char(c));
    }
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

ZWBitmap::ZWBitmap(uint32_t width, uint32_t height, uint32_t pixelFormat, size_t rowBytes)
{
    const size_t bytesPerPixel = ZWBytesPerPixelForQTPixelFormat(pixelFormat);
    const KMPlatformSettings settings = KMPlatformGetSettings();
    if (bytesPerPixel == 0 || width == 0 || height == 0 || width > settings.maxImageSide ||
        height > settings.maxImageSide)
        return;
    // Example: width 10 in a 4-byte format needs at least 40 bytes per row; rowBytes 0 uses 40, 48
    // adds padding and 32 is refused. The total is compared in 64 bits before allocating.
    const size_t minimum = size_t(width) * bytesPerPixel;
    const size_t stride = rowBytes ? rowBytes : minimum;
    if (stride < minimum || uint64_t(stride) * height > settings.maxImageBytes)
        return;
    m_frame.assign(stride * height, 0);
    m_width = width;
    m_height = height;
    m_rowBytes = stride;
    m_pixelFormat = pixelFormat;
}

void ZWBitmap::setupDefaults()
{
    m_scale = QSizeF(1, 1);
    m_modificationCount = 0;
}

QString ZWBitmap::description() const
{
    return ZWFormat("<ZWBitmap: %p -- %ld x %ld, %@, %ld bytes per row>", (const void*)this, long(m_width),
                    long(m_height), NSStringFromQTPixelFormat(m_pixelFormat), long(m_rowBytes));
}
