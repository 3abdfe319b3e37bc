/*
 * Renders a screen away from the canvas into a fresh pixel buffer, and optionally into a scaled,
 * point-sized image. renderFragment prepares the screen for the format and checks its canvas, then
 * hands a render request to the framework. The request's callbacks build the background lazily,
 * draw the single tile onto a pooled surface, lay a linking tab bar's strip along its bottom and
 * copy the surface into a new RGBA buffer. The background picture lives for one render only and is
 * rebuilt for each screen, and pooled surfaces go back to the pool inside the callbacks.
 */
#include "QBTFragmentPreviewRenderer.h"

#include "KMDrawing.h"
#include "KMPatterns.h"
#include "KMPixelBuffer.h"
#include "KMSurface.h"
#include "QBTAppPatchTraits.h"
#include "QBTAppRootNodeTraits.h"
#include "QBTFragment.h"
#include "QBTFragmentNeighbours.h"
#include "QBTMenuFragment.h"
#include "VivuRenderRequest.h"
#include "VivuRenderSupport.h"
#include "VivuTiledPatch.h"
#include "ZWKMPixelBuffer.h"
#include "ZWKMSurface.h"
#include "ZWLog.h"
#include "ZWXSurfacePool.h"

ZW_DEFINE_CLASS(QBTFragmentPreviewRenderer, ZWObject)

namespace {

// The side of the background picture; with both colours of the checkerboard equal it is a plain field,
// which the patch stretches over the canvas.
constexpr double kBackgroundPictureSide = 4;
constexpr uint32_t kBackgroundSquareSize = 100;

// Draws `texture` over `position` of the surface, its texture coordinates from `textureRect`, replacing
// the pixels it covers.
void drawTexture(KMSurfaceRef surface, KMTextureRef texture, const KMRect& position, const KMRect& textureRect)
{
    // Sixteen values: four corners, each given as x, y, u, v, filled from the position and texture
    // rectangles.
    double vertices[16];
    KMSetQuadVerticesXYUV(vertices, position, textureRect);
    KMSurfaceDrawTexturedQuad(surface, vertices, KMDrawContextWithTexture(texture));
}

// A size's side as whole pixels: truncated; 0 for anything below 1 or beyond 32 bits (and NaN).
uint32_t wholePixels(double side)
{
    // For example, 320.7 gives 320 and 0.9 gives 0. NaN fails both comparisons and also gives 0,
    // so the cast only ever sees values inside the uint32 range.
    return side >= 1 && side < 4294967296.0 ? uint32_t(side) : 0;
}

const char* messageOf(const KMError& error)
{
    // An error may carry no message; the log's %s then receives an empty string rather than null.
    return error.message ? error.message : "";
}

} // namespace

QBTFragmentPreviewRenderer::QBTFragmentPreviewRenderer() = default;

QBTFragmentPreviewRenderer::~QBTFragmentPreviewRenderer() = default;

bool QBTFragmentPreviewRenderer::screenFormatShowsTabBarStrip(QBTMobileScreenFormat format)
{
    // Only formats 3–6, 15–20, 23 and 24 take the strip. For example, format 10 returns false and
    // its renders carry no strip.
    return (format >= 3 && format <= 6) || (format >= 15 && format <= 20) || format == 23 || format == 24;
}

void QBTFragmentPreviewRenderer::_recreateBgColorForFragment(const QBTFragment& fragment)
{
    m_bgColorImage.reset();
    // The screen decides first. Only a light screen asks its project's root node, and a screen
    // without a project graph or root stays light.
    bool dark = fragment.usesDarkBackground();
    if (!dark) {
        const QBTAppPatchTraits* graph = fragment.appPatch();
        const QBTAppRootNodeTraits* root = graph ? graph->rootNode() : nullptr;
        dark = root && root->useWhiteTextInStatusBar();
    }
    // Both checkerboard colours are this one, so the picture is a uniform field in the chosen
    // colour.
    const std::array<double, 4> c = (dark ? m_backgroundColorDark : m_backgroundColor).rgba_sRGB();
    const KMRGBA colour = KMRGBAMake(c[0], c[1], c[2], c[3]);
    KMError error{};
    KMPixelBufferRef picture = KMPatternCreateCheckerboardWithTileSizeAndColors(
        kBackgroundSquareSize, KMSizeMake(kBackgroundPictureSide, kBackgroundPictureSide), colour, colour, &error);
    // The old picture was already dropped at the top, so on failure the render gets an empty
    // variant as its background instead of a stale colour.
    if (!picture) {
        ZWLog(QStringLiteral("** %s: could not create background picture: %i / %s"), ZW_METHOD_NAME, int(error.code),
              messageOf(error));
        KMErrorFree(&error);
        return;
    }
    m_bgColorImage = ZWKMPixelBuffer::createWithKMPixelBuffer(picture, false);
}

std::shared_ptr<QBTFragment> QBTFragmentPreviewRenderer::tabBarForStrip(const QBTFragment& fragment)
{
    // A tab bar carries no strip itself: tab bars that link to each other would otherwise render one
    // another inside their own renders.
    const auto* own = dynamic_cast<const QBTMenuFormatting*>(&fragment);
    if (own && own->menuFormat() == QBTMenuFormatTabBar)
        return nullptr;
    // The order comes from fragmentsWithForwardLinksHere. The first screen with the tab-bar menu
    // format wins, and later ones are ignored.
    for (const QBTFragmentPtr& linking : fragment.fragmentsWithForwardLinksHere()) {
        const auto* menu = dynamic_cast<const QBTMenuFormatting*>(linking.get());
        if (menu && menu->menuFormat() == QBTMenuFormatTabBar)
            return linking;
    }
    return nullptr;
}

KMPixelBufferRef QBTFragmentPreviewRenderer::renderKMPixelBufferForFragment(QBTFragment* fragment,
                                                                            QBTMobileScreenFormat format)
{
    // A null screen gives null. This public entry always asks for the strip, while the strip's own
    // render passes false, so a tab bar's render never nests further strips.
    return fragment ? renderFragment(*fragment, format, true) : nullptr;
}

KMPixelBufferRef QBTFragmentPreviewRenderer::renderFragment(QBTFragment& fragment, QBTMobileScreenFormat format,
                                                            bool drawsTabBarStrip)
{
    // A fixed name used by the log line in the tile callback.
    const QString method = QStringLiteral("-[QBTFragmentPreviewRenderer renderKMPixelBufferForFragment]");
    // Clips are applied and the format is set before the patch is read, so the canvas size below
    // is the one for `format`.
    fragment.applyClipsToPatch();
    fragment.applyScreenFormat(format);

    const std::shared_ptr<VivuTiledPatch> patch = fragment.tiledPatch();
    if (!patch)
        return nullptr;
    const QSizeF canvas = patch->canvasSize();
    // The negated form also rejects a NaN side. For example, with the 2048 default a 2048 × 2732
    // canvas returns null before any layout.
    if (!(canvas.width() >= 1 && canvas.height() >= 1) || canvas.width() > m_pixelBufferMaxSize.width()
        || canvas.height() > m_pixelBufferMaxSize.height())
        return nullptr;
    const QSizeF tileSize = patch->tileSize();

    // Layout runs only once the size checks pass, and before the visible output is looked up.
    fragment.performClipLayoutForFormat(format);
    const TBNOutputPtr output = VivuTopmostRenderVisibleOutput(*patch);
    if (!output)
        return nullptr;

    const std::shared_ptr<ZWXSurfacePool> pool = patch->surfacePool();
    KMSurfaceRef textureSurface = nullptr;
    KMPixelBufferRef result = nullptr;

    VivuRenderRequest request;
    request.patch = patch.get();
    request.screenLock = &fragment;
    request.output = output;
    // One tile at the origin, of the patch's tile size, so the result has the tile size and
    // receiveTile is expected once.
    request.tileRegions = {QRectF(QPointF(0, 0), tileSize)};
    request.invalidateCachesAfterRender = true;
    request.logsSkippedRender = false;
    // The framework calls this when it needs a background. The colour picture is built here, for
    // this screen, only if none exists yet.
    request.makeBackgroundImage = [&]() -> QVariant {
        if (!m_bgColorImage)
            _recreateBgColorForFragment(fragment);
        // A texture that leaves part of the canvas uncovered would leave that part undrawn: the colour
        // is used instead.
        KMTextureRef texture = m_customBackgroundTexture;
        // For example, a 1000 × 2000 texture over a 750 × 1334 canvas qualifies. A 700-wide
        // texture does not, and the colour is used instead.
        if (texture && pool && KMTextureGetWidth(texture) >= canvas.width()
            && KMTextureGetHeight(texture) >= canvas.height()) {
            textureSurface = pool->surfaceWithSize(canvas);
            if (textureSurface) {
                const KMSize size = KMTextureGetSize(texture);
                // The texture is drawn at its full pixel size from the origin, and its texture
                // coordinates start at offset divided by size. For example, an offset of (100, 0)
                // into a 1000-wide texture starts at u = 0.1.
                drawTexture(textureSurface, texture, KMRectMake(0, 0, size.width, size.height),
                            KMRectMake(m_customBackgroundTextureOffset.x() / size.width,
                                       m_customBackgroundTextureOffset.y() / size.height, 1, 1));
                // The surface stays in textureSurface so that afterLastTile can return it to the
                // pool once the tiles are drawn.
                return ZWVariant(ZWKMSurface::createWithKMSurface(textureSurface, false));
            }
        }
        return m_bgColorImage ? ZWVariant(m_bgColorImage) : QVariant();
    };
    request.receiveTile = [&](const QRectF&, const QVariant& tile) {
        KMTextureRef texture = VivuTextureOfTileObject(tile);
        // A tile without a texture, or a missing pool, leaves `result` as it was.
        if (!texture || !pool)
            return;
        KMSurfaceRef surface = pool->surfaceWithSize(tileSize);
        if (!surface)
            return;
        drawTexture(surface, texture, KMSurfaceGetBounds(surface), KMUnitRect);

        if (drawsTabBarStrip && screenFormatShowsTabBarStrip(format)) {
            if (const std::shared_ptr<QBTFragment> tabBar = tabBarForStrip(fragment)) {
                // A fresh renderer with default settings (white and black, no custom texture, the
                // 2048 limit), not this renderer's settings.
                QBTFragmentPreviewRenderer stripRenderer;
                if (KMPixelBufferRef strip = stripRenderer.renderFragment(*tabBar, format, false)) {
                    const double width = KMPixelBufferGetWidth(strip);
                    const double height = KMPixelBufferGetHeight(strip);
                    if (KMTextureRef stripTexture = KMPixelBufferGetTexture(strip))
                        drawTexture(surface, stripTexture,
                                    KMRectMake(0, KMSurfaceGetHeight(surface) - height, width, height), KMUnitRect);
                    KMPixelBufferRelease(strip);
                }
            }
        }

        KMTextureRef surfaceTexture = KMSurfaceGetTexture(surface);
        KMError error{};
        // The new buffer matches the surface texture's size. It is what the caller receives and
        // must release.
        KMPixelBufferRef buffer = KMPixelBufferCreate(nullptr, KMTextureGetWidth(surfaceTexture),
                                                      KMTextureGetHeight(surfaceTexture), kKMPixelFormat_RGBA8, &error);
        if (!buffer || !KMTextureCopyContentsIntoPixelBuffer(surfaceTexture, buffer, &error)) {
            ZWLog(QStringLiteral("** %s: could not copy texture to pixbuf: %i / %s"), method, int(error.code),
                  messageOf(error));
            KMErrorFree(&error);
            KMPixelBufferRelease(buffer);
            buffer = nullptr;
        }
        result = buffer;
        // The surface goes back to the pool only after its contents have been copied out.
        pool->returnSurfaceToPool(surface);
    };
    request.afterLastTile = [&] {
        // The background surface is returned once, after all tiles. Resetting it keeps it from
        // being returned twice.
        if (textureSurface && pool)
            pool->returnSurfaceToPool(textureSurface);
        textureSurface = nullptr;
    };

    const VivuRenderOutcome outcome = VivuPerformRenderRequest(request);
    // Dropped after every render, so the next render, perhaps of a screen with another darkness,
    // builds its own picture.
    m_bgColorImage.reset();
    // The outcomes are only logged. The return value is whatever receiveTile stored, and null if
    // it stored nothing.
    switch (outcome) {
    case VivuRenderOutcome::SkippedLockBusy:
        ZWLog(QStringLiteral("** unable to lock patch for render"));
        break;
    case VivuRenderOutcome::SkippedNoSurfaceAccess:
        ZWLog(QStringLiteral("** unable to lock km context for render"));
        break;
    case VivuRenderOutcome::Rendered:
    case VivuRenderOutcome::NoPatch:
        break;
    }
    return result;
}

ZWPointSizedImage QBTFragmentPreviewRenderer::renderImageForFragment(QBTFragment* fragment,
                                                                     QBTMobileScreenFormat format, const QSizeF& size)
{
    const QString method = ZW_METHOD_NAME;
    KMPixelBufferRef unscaled = renderKMPixelBufferForFragment(fragment, format);
    // A buffer with no rows counts as nothing rendered.
    if (!unscaled || KMPixelBufferGetHeight(unscaled) == 0) {
        KMPixelBufferRelease(unscaled);
        return {};
    }
    KMError error{};
    KMPixelBufferRef scaled =
        KMPixelBufferCreateScaled(unscaled, wholePixels(size.width()), wholePixels(size.height()), &error);
    if (!scaled) {
        ZWLog(QStringLiteral("** %s: could not scale pixbuf: %i / %s"), method, int(error.code), messageOf(error));
        KMErrorFree(&error);
    }
    KMError convertError{};
    ZWPointSizedImage image;
    image.representation = KMPixelBufferCopyAsNSBitmapImageRep(scaled ? scaled : unscaled, nullptr, &convertError);
    if (image.representation.isNull()) {
        ZWLog(QStringLiteral("** %s: could not convert pixbuf: %i / %s"), method, int(convertError.code),
              messageOf(convertError));
        KMErrorFree(&convertError);
        image = {};
    } else {
        const KMSize pixels = KMPixelBufferGetSize(unscaled);
        // The point size comes from the unscaled render, halved, whatever `size` was asked. For
        // example, an unscaled 750 × 1334 render gives 375 × 667 points.
        image.pointSize = QSizeF(pixels.width / 2, pixels.height / 2);
    }
    // Both buffers are released here, since only the converted representation is kept.
    KMPixelBufferRelease(scaled);
    KMPixelBufferRelease(unscaled);
    return image;
}
