/*
 * Wraps an RGBA pixel buffer in a cairo image surface and a cairo context that draw straight into
 * its pixels. initWithSize builds the buffer, then the surface, then the context, and undoes all
 * of it if any step fails, so after a successful init the buffer, surface and context all exist
 * together. Drawing goes through lockAndSaveCairoContext and unlockAndRestoreCairoContext, which
 * hold a recursive timed mutex around a cairo_save/cairo_restore pair. Direct pixel edits and
 * readouts (clear, kmTexture, imageWithPointSize) flush cairo first, and edits mark the surface
 * dirty afterwards.
 */
#include "ZWCairoBitmap.h"

#include "KMPixelBuffer.h"
#include "KMPlatform.h"
#include "ZWCoder.h"
#include "ZWLog.h"

#include <QImage>
#include <cairo.h>
#include <chrono>
#include <cmath>
#include <cstring>

ZW_DEFINE_CLASS(ZWCairoBitmap, ZWObject)

ZWCairoBitmap::ZWCairoBitmap() = default;

// Torn down in reverse order of creation: the context uses the surface, and the surface wraps the
// buffer's pixels.
ZWCairoBitmap::~ZWCairoBitmap()
{
    if (m_context)
        cairo_destroy(m_context);
    if (m_surface)
        cairo_surface_destroy(m_surface);
    KMPixelBufferRelease(m_buffer);
}

std::shared_ptr<ZWCairoBitmap> ZWCairoBitmap::create(const QSizeF& size, ZWError* error)
{
    auto bitmap = std::make_shared<ZWCairoBitmap>();
    if (!bitmap->initWithSize(size, error))
        return nullptr;
    return bitmap;
}

bool ZWCairoBitmap::initWithSize(const QSizeF& size, ZWError* error)
{
    // The small epsilon keeps values a hair above a whole number from gaining a pixel:
    // 640.0000000001 gives 640, while 640.5 gives 641.
    const double w = std::ceil(size.width() - 1e-9);
    const double h = std::ceil(size.height() - 1e-9);
    const KMPlatformSettings settings = KMPlatformGetSettings();
    // Written as a negated conjunction so that NaN sides fail the comparisons and are rejected;
    // infinite sides fail the limit test.
    if (!(size.width() >= 1 && size.height() >= 1 && w <= settings.maxImageSide && h <= settings.maxImageSide))
        return ZWError::set(error, QString::fromUtf8(kKMPixelBufferErrorDomain), kKMErrorSizeOutOfRange,
                            ZWFormat("invalid bitmap size %@", ZWStringFromSize(size)));
    KMError kmError = {0, nullptr, nullptr};
    m_buffer = KMPixelBufferCreate(nullptr, uint32_t(w), uint32_t(h), kKMPixelFormat_RGBA8, &kmError);
    if (!m_buffer) {
        ZWError::set(error, QString::fromUtf8(kmError.domain), kmError.code, QString::fromUtf8(kmError.message));
        KMErrorFree(&kmError);
        return false;
    }
    m_surface = KMPixelBufferWrapIntoCairoSurface(m_buffer, nullptr);
    m_context = m_surface ? cairo_create(m_surface) : nullptr;
    // On failure the members are reset to null, so a non-null m_buffer always means the surface
    // and context exist too.
    if (!m_context || cairo_status(m_context) != CAIRO_STATUS_SUCCESS) {
        if (m_context)
            cairo_destroy(m_context);
        if (m_surface)
            cairo_surface_destroy(m_surface);
        m_context = nullptr;
        m_surface = nullptr;
        KMPixelBufferRelease(m_buffer);
        m_buffer = nullptr;
        return ZWError::set(error, QString::fromUtf8(kKMPixelBufferErrorDomain), kKMErrorOutOfMemory,
                            QStringLiteral("could not create a cairo context"));
    }
    m_size = size;
    return true;
}

uint32_t ZWCairoBitmap::pixelsWide() const
{
    return KMPixelBufferGetWidth(m_buffer);
}

uint32_t ZWCairoBitmap::pixelsHigh() const
{
    return KMPixelBufferGetHeight(m_buffer);
}

bool ZWCairoBitmap::matchesSize(const QSizeF& size) const
{
    if (!m_buffer)
        return false;
    return std::ceil(size.width() - 1e-9) == double(pixelsWide()) &&
           std::ceil(size.height() - 1e-9) == double(pixelsHigh());
}

void ZWCairoBitmap::clear()
{
    if (!m_buffer)
        return;
    willModifyFrameBuffer();
    size_t rowBytes = 0;
    void* pixels = KMPixelBufferLockPixels(m_buffer, &rowBytes, nullptr);
    // The fill covers rowBytes per row, row padding included; all-zero premultiplied pixels are
    // transparent black.
    if (pixels)
        std::memset(pixels, 0, rowBytes * pixelsHigh());
    KMPixelBufferUnlockPixels(m_buffer);
    didModifyFrameBuffer();
}

cairo_t* ZWCairoBitmap::lockAndSaveCairoContext()
{
    if (!m_context)
        return nullptr;
    // The mutex is recursive, so the owning thread can lock again without waiting; another thread
    // waits at most two seconds.
    if (!m_lock.try_lock_for(std::chrono::seconds(2))) {
        ZWLog("** %s: bitmap %p is locked by another thread", ZW_METHOD_NAME, (const void*)this);
        return nullptr;
    }
    cairo_save(m_context);
    return m_context;
}

void ZWCairoBitmap::unlockAndRestoreCairoContext()
{
    if (!m_context)
        return;
    // Restores the state saved by the matching lock, then flushes so direct readers of the pixel
    // buffer see the drawing.
    cairo_restore(m_context);
    cairo_surface_flush(m_surface);
    m_lock.unlock();
}

void ZWCairoBitmap::willModifyFrameBuffer()
{
    if (m_surface)
        cairo_surface_flush(m_surface);
}

void ZWCairoBitmap::didModifyFrameBuffer()
{
    if (m_surface)
        cairo_surface_mark_dirty(m_surface);
}

KMTextureRef ZWCairoBitmap::kmTexture()
{
    if (!m_buffer)
        return nullptr;
    // Flushed so the texture shows drawing cairo may still be holding back.
    cairo_surface_flush(m_surface);
    return KMPixelBufferGetTexture(m_buffer);
}

QImage ZWCairoBitmap::imageWithPointSize(const QSizeF& pointSize, KMError* error)
{
    if (m_surface)
        cairo_surface_flush(m_surface);
    QImage image = KMPixelBufferCopyAsNSBitmapImageRep(m_buffer, nullptr, error);
    // The ratio is pixels per point: a 1280-pixel-wide image for a 640-point width gets a ratio of
    // 2.
    if (!image.isNull() && pointSize.width() > 0)
        image.setDevicePixelRatio(double(image.width()) / pointSize.width());
    return image;
}

QString ZWCairoBitmap::description() const
{
    return ZWFormat("<%@: %p -- %ld x %ld px>", className(), (const void*)this, long(pixelsWide()),
                    long(pixelsHigh()));
}
