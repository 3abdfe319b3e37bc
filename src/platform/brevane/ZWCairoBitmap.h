#pragma once

#include "KMTypes.h"
#include "ZWObject.h"

#include <QSizeF>
#include <mutex>

class QImage;
typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

// An RGBA bitmap with a cairo context: what painters, canvas scripts and the CPU render path draw on.
// The pixels live in a pixel buffer of format 1 (cairo's ARGB32, premultiplied) that cairo draws into
// directly; kmTexture shows them without a copy.
//
//     auto bitmap = ZWCairoBitmap::create(QSizeF(640, 480));
//     if (cairo_t* cr = bitmap->lockAndSaveCairoContext()) {
//         … draw with cr …
//         bitmap->unlockAndRestoreCairoContext();
//     }
class ZWCairoBitmap : public ZWObject {
    ZW_OBJECT(ZWCairoBitmap, ZWObject)
public:
    ZWCairoBitmap();
    ~ZWCairoBitmap() override;
    ZWCairoBitmap(const ZWCairoBitmap&) = delete;
    ZWCairoBitmap& operator=(const ZWCairoBitmap&) = delete;

    // initWithSize: — a cleared bitmap whose pixel size is the size with each side rounded up. Sizes
    // below 1 × 1, not finite, or beyond the platform's image limits give null and fill `error`.
    static std::shared_ptr<ZWCairoBitmap> create(const QSizeF& size, ZWError* error = nullptr);

    bool isValid() const { return m_buffer != nullptr; }
    // The size asked for, and the pixel size.
    QSizeF size() const { return m_size; }
    uint32_t pixelsWide() const;
    uint32_t pixelsHigh() const;
    // Whether the pixel size equals `size` with each side rounded up.
    bool matchesSize(const QSizeF& size) const;

    // Sets every pixel to transparent.
    void clear();

    // The cairo context, its state saved (cairo_save); null when the bitmap is invalid or another thread
    // keeps it locked for more than two seconds. Locks nest on one thread. Every successful lock is
    // paired with unlockAndRestoreCairoContext.
    cairo_t* lockAndSaveCairoContext();
    void unlockAndRestoreCairoContext();

    // Around direct edits of the pixels (through kmPixelBuffer): flushes cairo's pending drawing, and
    // tells cairo the pixels changed.
    void willModifyFrameBuffer();
    void didModifyFrameBuffer();

    // The texture of the current pixels (owned by the bitmap).
    KMTextureRef kmTexture();
    // The pixel buffer behind the bitmap (owned by the bitmap; retain it to keep it).
    KMPixelBufferRef kmPixelBuffer() const { return m_buffer; }
    // A copy of the pixels as a platform image whose device pixel ratio makes it `pointSize` points
    // large; a null image on failure (error filled).
    QImage imageWithPointSize(const QSizeF& pointSize, KMError* error = nullptr);

    QString description() const override;

protected:
    bool initWithSize(const QSizeF& size, ZWError* error);
    cairo_surface_t* cairoSurface() const { return m_surface; }

private:
    QSizeF m_size;
    KMPixelBufferRef m_buffer = nullptr;
    cairo_surface_t* m_surface = nullptr;
    cairo_t* m_context = nullptr;
    std::recursive_timed_mutex m_lock;
};
