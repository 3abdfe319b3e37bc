/*
 * Lets callers draw into the bitmap's pixel buffer with a QPainter. lockFocus and unlockFocus nest
 * by a depth counter: only the outermost lock saves the cairo context, locks the pixels and wraps
 * them in a QImage. Only the matching outermost unlock tears these down again, in reverse order.
 */
#include "ZWCGBitmap.h"

#include "KMPixelBuffer.h"
#include "ZWLog.h"

#include <QImage>
#include <QPainter>

ZW_DEFINE_CLASS(ZWCGBitmap, ZWCairoBitmap)

ZWCGBitmap::ZWCGBitmap() = default;

ZWCGBitmap::~ZWCGBitmap()
{
    if (m_painter) {
        m_painter->end();
        delete m_painter;
    }
    delete m_image;
}

std::shared_ptr<ZWCGBitmap> ZWCGBitmap::create(const QSizeF& size, ZWError* error)
{
    auto bitmap = std::make_shared<ZWCGBitmap>();
    if (!bitmap->initWithSize(size, error))
        return nullptr;
    return bitmap;
}

QPainter* ZWCGBitmap::lockFocus()
{
    if (m_focusDepth > 0) {
        ++m_focusDepth;
        return m_painter;
    }
    if (!lockAndSaveCairoContext())
        return nullptr;
    willModifyFrameBuffer();
    size_t rowBytes = 0;
    auto* pixels = static_cast<uchar*>(KMPixelBufferLockPixels(kmPixelBuffer(), &rowBytes, nullptr));
    // If the pixels cannot be locked, the cairo context lock taken just before is undone, so the
    // depth stays 0.
    if (!pixels) {
        unlockAndRestoreCairoContext();
        return nullptr;
    }
    m_image = new QImage(pixels, int(pixelsWide()), int(pixelsHigh()), qsizetype(rowBytes),
                         QImage::Format_ARGB32_Premultiplied);
    m_painter = new QPainter(m_image);
    m_painter->setRenderHint(QPainter::Antialiasing);
    m_focusDepth = 1;
    return m_painter;
}

void ZWCGBitmap::unlockFocus()
{
    if (m_focusDepth == 0) {
        ZWLog("** %s: bitmap %p has no focus", ZW_METHOD_NAME, (const void*)this);
        return;
    }
    if (--m_focusDepth > 0)
        return;
    // The painter ends before the image it draws into is deleted, and the image goes before the
    // pixels it points into are unlocked.
    m_painter->end();
    delete m_painter;
    m_painter = nullptr;
    delete m_image;
    m_image = nullptr;
    KMPixelBufferUnlockPixels(kmPixelBuffer());
    didModifyFrameBuffer();
    unlockAndRestoreCairoContext();
}
