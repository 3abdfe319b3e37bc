#pragma once

#include "KMTypes.h"
#include "QBTDocumentServices.h"
#include "ZWColor.h"
#include "ZWObject.h"
#include "ZWPointSizedImage.h"

#include <QPointF>
#include <QSizeF>
#include <memory>

class QBTFragment;
class ZWKMPixelBuffer;

// Renders one screen in one screen format away from the editing canvas, into a pixel buffer or an image:
// device previews, project-map thumbnails, screenshots, watch background assets and thumbnails of
// imported artboards. A render lays the screen out for the format, evaluates its patch as one tile over a
// background (a plain colour for the screen's darkness, or a custom texture), lays the strip of a tab bar
// that links to the screen over iPhone and iPad renders, and copies the result into a new buffer.
//
// Renders take the screen's render lock, the rendering framework's access and a pool, in that order (the
// canvas's order), through the render request. A renderer keeps its settings between renders.
//
// Main thread.
class QBTFragmentPreviewRenderer : public ZWObject, public QBTFragmentPreviewRendering {
    ZW_OBJECT(QBTFragmentPreviewRenderer, ZWObject)
public:
    static constexpr double kDefaultPixelBufferMaxSide = 2048;

    QBTFragmentPreviewRenderer();
    ~QBTFragmentPreviewRenderer() override;
    QBTFragmentPreviewRenderer(const QBTFragmentPreviewRenderer&) = delete;
    QBTFragmentPreviewRenderer& operator=(const QBTFragmentPreviewRenderer&) = delete;

    // --- settings
    // Behind screens with a light background (white) and with a dark one (black).
    ZWColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const ZWColor& color) { m_backgroundColor = color; }
    ZWColor backgroundColorDark() const { return m_backgroundColorDark; }
    void setBackgroundColorDark(const ZWColor& color) { m_backgroundColorDark = color; }
    // A picture drawn as the background instead of the colour when it covers the whole canvas; it
    // belongs to the caller, who keeps it alive while it is set.
    KMTextureRef customBackgroundTexture() const { return m_customBackgroundTexture; }
    void setCustomBackgroundTexture(KMTextureRef texture) { m_customBackgroundTexture = texture; }
    // Offset in pixels into the background texture.
    QPointF customBackgroundTextureOffset() const { return m_customBackgroundTextureOffset; }
    void setCustomBackgroundTextureOffset(const QPointF& offset) { m_customBackgroundTextureOffset = offset; }
    // Screens whose canvas is larger in either direction are not rendered (2048 × 2048 by default).
    QSizeF pixelBufferMaxSize() const { return m_pixelBufferMaxSize; }
    void setPixelBufferMaxSize(const QSizeF& size) { m_pixelBufferMaxSize = size; }
    void setPixelBufferMaxSize(QSize size) override { m_pixelBufferMaxSize = QSizeF(size); }

    // --- rendering
    // A new buffer of the patch's tile size (the caller releases it with KMPixelBufferRelease), or null:
    // for an empty or oversized canvas or a screen without a visible layer (silently), when the render
    // lock or the framework's access is not obtained, and when the evaluation gives no picture.
    KMPixelBufferRef renderKMPixelBufferForFragment(QBTFragment* fragment, QBTMobileScreenFormat format) override;
    // The render scaled to `size` (each side truncated to whole pixels; the unscaled render when scaling
    // fails), shown at half the unscaled render's pixel size in points whatever size was asked; null
    // when nothing was rendered or the picture cannot be converted.
    ZWPointSizedImage renderImageForFragment(QBTFragment* fragment, QBTMobileScreenFormat format, const QSizeF& size);
    // Makes the background picture for the screen: a plain field of the dark colour when the screen uses
    // a dark background or its project shows white status-bar text, of the light colour otherwise.
    void _recreateBgColorForFragment(const QBTFragment& fragment);
    // The background picture of the render under way; none between renders.
    const std::shared_ptr<ZWKMPixelBuffer>& _bgColorImage() const { return m_bgColorImage; }

    // Whether renders in the format carry the strip of a tab bar that links to the screen (iPhone and
    // iPad formats).
    static bool screenFormatShowsTabBarStrip(QBTMobileScreenFormat format);

private:
    KMPixelBufferRef renderFragment(QBTFragment& fragment, QBTMobileScreenFormat format, bool drawsTabBarStrip);
    // The first tab bar among the screens that link to `fragment`; none for a tab bar itself.
    static std::shared_ptr<QBTFragment> tabBarForStrip(const QBTFragment& fragment);

    std::shared_ptr<ZWKMPixelBuffer> m_bgColorImage;
    ZWColor m_backgroundColor = ZWColor::colorWithWhite(1.0, 1.0);
    ZWColor m_backgroundColorDark = ZWColor::colorWithWhite(0.0, 1.0);
    KMTextureRef m_customBackgroundTexture = nullptr;
    QSizeF m_pixelBufferMaxSize{kDefaultPixelBufferMaxSide, kDefaultPixelBufferMaxSide};
    QPointF m_customBackgroundTextureOffset;
};
