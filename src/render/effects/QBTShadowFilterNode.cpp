/*
 * Renders a drop shadow tile by tile. The input is framed in a clear margin as wide as the blur,
 * the tree effect colours and blurs that framed copy into a second pooled surface, and the result
 * is drawn at the shadow offset under the input. blurredShadow keeps both surfaces with the tile
 * size, blur and colour they were made from, and reuses them when the input's pixels under the
 * tile compare equal row by row. When tile, output and offset all fall on whole pixels, framing
 * and compositing run as single-pass pixel kernels; otherwise drawTexture does the same work.
 * dropBlurredShadow hands the kept surfaces back to their pool.
 */
#include "QBTShadowFilterNode.h"

#include "GlyvexImage.h"
#include "GlyvexPixelKernels.h"
#include "KMSurface.h"
#include "ZWXRenderContext.h"
#include "ZWXSurfacePool.h"

#include <algorithm>
#include <cmath>
#include <cstring>

ZW_DEFINE_CLASS(QBTShadowFilterNode, QBTTreeFilterNode)

namespace {
// Colours this transparent cast no shadow worth a render.
constexpr double kInvisibleAlpha = 0.001;

// True when v is within 1e-6 of an integer, so 3.0000004 counts as 3 while 3.01 does not.
bool wholePixels(double v)
{
    return std::abs(v - std::round(v)) < 1e-6;
}

// The input drawn over the shadow into the output in one pass, when everything lies on whole pixels:
// the output is the tile, the shadow covers it from `shadowOrigin` (output coordinates) and the input
// holds the whole tile. False when the pixels do not line up that way (the caller then draws).
bool composeInputOverShadow(KMSurfaceRef output, KMTextureRef input, KMSurfaceRef blurred, const QSizeF& tile,
                            const QPointF& shadowOrigin)
{
    // The tile must be a whole number of pixels and exactly the output's size; a tile 100.5 wide
    // fails the check below.
    const int width = int(tile.width()), height = int(tile.height());
    if (width != tile.width() || height != tile.height() || int(KMSurfaceGetWidth(output)) != width ||
        int(KMSurfaceGetHeight(output)) != height || !wholePixels(shadowOrigin.x()) || !wholePixels(shadowOrigin.y()))
        return false;
    // The background view starts at minus the origin, so output pixel (0, 0) meets the blurred
    // pixel under it: a shadow origin of (-8, -8) reads the blurred surface from (8, 8).
    const int x = -int(std::round(shadowOrigin.x())), y = -int(std::round(shadowOrigin.y()));
    const auto foreground = GlyvexImage::textureView(input, 0, 0, width, height);
    const auto background = GlyvexImage::textureView(KMSurfaceGetTexture(blurred), x, y, width, height);
    const auto out = GlyvexImage::surfaceRegion(output, 0, 0, width, height);
    // Any view that cannot be made sends the caller back to its drawing path.
    if (!foreground || !background || !out)
        return false;
    // A normal blend at full opacity puts the input over the shadow across the whole output
    // region, which is why the caller skips clearing.
    GlyvexBlendImages(GlyvexBlendMode::Normal, 1.0f, foreground.get(), background.get(), nullptr, *out);
    return true;
}
// The input framed by `blur` clear pixels on every side, written row by row in one pass, when the tile
// lies on whole pixels inside the input. False otherwise (the caller then clears and draws).
bool frameInput(KMSurfaceRef framed, KMTextureRef input, const QSizeF& tile, double blur, const QSizeF& padded)
{
    // b is the blur in pixels; the check below rejects a fractional blur or a tile that is not
    // whole pixels.
    const int width = int(tile.width()), height = int(tile.height()), b = int(blur);
    const int paddedWidth = int(padded.width()), paddedHeight = int(padded.height());
    // The padded size must be exactly the tile plus b on each side: a 100x60 tile with blur 8
    // needs 116x76.
    if (width != tile.width() || height != tile.height() || b != blur || paddedWidth != width + 2 * b ||
        paddedHeight != height + 2 * b)
        return false;
    const auto from = GlyvexImage::textureView(input, 0, 0, width, height);
    const auto to = GlyvexImage::surfaceRegion(framed, 0, 0, paddedWidth, paddedHeight);
    if (!from || !to)
        return false;
    // Row ranges are processed in parallel, and every row is written in full, so no earlier
    // content of the pooled surface survives.
    GlyvexParallelRows(paddedHeight, paddedWidth, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            uint32_t* row = to->mutableRow(y);
            // Rows above and below the input lie in the margin and are zeroed whole.
            if (y < b || y >= b + height) {
                std::memset(row, 0, size_t(paddedWidth) * 4);
                continue;
            }
            // Middle rows get b clear pixels, the input row copied at 4 bytes per pixel, then b
            // clear pixels.
            std::memset(row, 0, size_t(b) * 4);
            std::memcpy(row + b, from->row(y - b), size_t(width) * 4);
            std::memset(row + b + width, 0, size_t(b) * 4);
        }
    });
    return true;
}
} // namespace

QBTShadowFilterNode::QBTShadowFilterNode(const QString& name) : QBTTreeFilterNode(name) {}

QBTShadowFilterNode::~QBTShadowFilterNode()
{
    // Returns the kept surfaces to their pool before the node goes.
    dropBlurredShadow();
}

void QBTShadowFilterNode::dropBlurredShadow()
{
    // The pool is held weakly; if it is gone the surfaces are only released.
    const std::shared_ptr<ZWXSurfacePool> pool = m_blurred.pool.lock();
    for (KMSurfaceRef surface : {m_blurred.shape, m_blurred.surface}) {
        if (!surface)
            continue;
        if (pool)
            pool->returnSurfaceToPool(surface);
        // Balances the KMSurfaceRetain taken when blurredShadow kept the surface.
        KMSurfaceRelease(surface);
    }
    // Resets every field, so a later blurredShadow call finds nothing to reuse.
    m_blurred = BlurredShadow();
}

bool QBTShadowFilterNode::inputIsKeptInput(KMTextureRef input, int width, int height) const
{
    // With nothing kept, or an empty area to compare, the input never counts as the kept one.
    if (!m_blurred.shape || width <= 0 || height <= 0)
        return false;
    size_t inputRowBytes = 0, keptRowBytes = 0;
    const uint8_t* inputPixels = KMTextureGetPixels(input, &inputRowBytes);
    const uint8_t* kept = KMSurfaceGetPixels(m_blurred.shape, &keptRowBytes);
    const int b = int(m_blurred.blur);
    // The kept shape must hold the compared area at offset (b, b), where the input was placed when
    // the shadow was made.
    if (!inputPixels || !kept || int(KMSurfaceGetWidth(m_blurred.shape)) < b + width ||
        int(KMSurfaceGetHeight(m_blurred.shape)) < b + height)
        return false;
    // Input row y is compared with shape row y + b from column b, 4 bytes per pixel; the first
    // differing row ends the check.
    for (int y = 0; y < height; ++y) {
        if (std::memcmp(inputPixels + size_t(y) * inputRowBytes, kept + size_t(y + b) * keptRowBytes + size_t(b) * 4,
                        size_t(width) * 4) != 0)
            return false;
    }
    return true;
}

KMSurfaceRef QBTShadowFilterNode::blurredShadow(KMTextureRef input, const QSizeF& tile, double blur,
                                                const std::array<double, 4>& colour, const QSizeF& padded)
{
    // Only the part covered by both the tile and the texture is compared.
    const int width = std::min(int(tile.width()), int(KMTextureGetWidth(input)));
    const int height = std::min(int(tile.height()), int(KMTextureGetHeight(input)));
    // Reuse needs the same tile size, blur and colour, all compared exactly, and the same input
    // pixels.
    if (m_blurred.surface && m_blurred.tile == tile && m_blurred.blur == blur && m_blurred.colour == colour &&
        inputIsKeptInput(input, width, height))
        return m_blurred.surface;

    // Anything kept is handed back before two new surfaces are taken.
    dropBlurredShadow();
    const std::shared_ptr<ZWXSurfacePool> pool = surfacePool();
    if (!pool)
        return nullptr;
    KMSurfaceRef shape = pool->surfaceWithSize(padded);
    // The second surface is asked for only when the first was given; if either is missing no
    // shadow is made.
    KMSurfaceRef blurred = shape ? pool->surfaceWithSize(padded) : nullptr;
    if (!blurred) {
        pool->returnSurfaceToPool(shape);
        return nullptr;
    }
    if (!frameInput(shape, input, tile, blur, padded)) {
        // The input replaces the middle; only the margin around it is cleared.
        const double w = padded.width(), h = padded.height();
        // Top and bottom margins span the full width, left and right ones sit beside the input:
        // blur 8, tile 100x60 and padded 116x76 give 116x8, 116x8, 8x60 and 8x60.
        for (const KMRect& margin :
             {KMRectMake(0, 0, w, blur), KMRectMake(0, blur + tile.height(), w, h - blur - tile.height()),
              KMRectMake(0, blur, blur, tile.height()),
              KMRectMake(blur + tile.width(), blur, w - blur - tile.width(), tile.height())}) {
            // A blur of 0 gives empty margins, which are skipped.
            if (margin.w > 0 && margin.h > 0)
                KMSurfaceClearRegionWithRGBA(shape, margin, KMZeroRGBA);
        }
        // The input fills the middle, placed at (blur, blur) at the tile's size.
        drawTexture(shape, input, QRectF(QPointF(blur, blur), tile), textureRectForSize(input, tile), 0);
    }
    ZWXRenderContext renderContext;
    // The framed shape is the effect's texture 0, the blur its first slider and the colour its
    // first colour parameter.
    renderContext.setKMTexture(KMSurfaceGetTexture(shape), 0);
    renderContext.setDoubleValue(blur, ZWXStandardParamName(kZWXStandardParamKind_Slider, 0));
    renderContext.setRGBAValue(colour, ZWXStandardParamName(kZWXStandardParamKind_Color, 0));
    renderTreeInto(blurred, padded, renderContext); // covers the whole surface
    // Both surfaces are retained for keeping, together with the settings they were made of and a
    // weak reference to their pool.
    m_blurred = BlurredShadow{KMSurfaceRetain(shape), tile, blur, colour, KMSurfaceRetain(blurred), pool};
    return blurred;
}

void QBTShadowFilterNode::setShadow(const ZWShadowPtr& shadow)
{
    // Stores a copy, so later changes to the caller's shadow do not reach this node; null clears
    // it.
    m_shadow = shadow ? std::dynamic_pointer_cast<ZWShadow>(shadow->copyObject()) : nullptr;
}

QVariant QBTShadowFilterNode::renderTileRegion(const QRectF& region, const QList<TBNArrayListRef>&, QVariantMap&)
{
    // The output is cleared unless a shadow that covers it replaces every pixel.
    KMSurfaceRef output = clearedOutputSurface(region, false, false);
    if (!output)
        return QVariant();
    // Records whether the output is already cleared or about to be wholly replaced, so clearOutput
    // clears at most once.
    bool cleared = false;
    const auto clearOutput = [&] {
        if (!cleared)
            KMSurfaceClear(output);
        cleared = true;
    };
    KMTextureRef input = upstreamTexture();
    if (!input) {
        clearOutput();
        return tileObjectForSurface(output);
    }
    // Makes the renderer and tree before drawing; renderTreeInto asks for them again.
    rendererMakingItIfNeeded();

    const QSizeF tile = region.size();
    const KMRect inputPart = textureRectForSize(input, tile);
    const double radius = m_shadow ? m_shadow->shadowBlurRadius() : 0;
    // The radius is clamped to 0..4096 and rounded up to whole pixels: 5.2 gives 6, and NaN or
    // infinity gives 0.
    const double b = std::isfinite(radius) ? std::ceil(std::clamp(radius, 0.0, 4096.0)) : 0;
    // A missing or invalid colour leaves all four components 0, so the alpha test below skips the
    // shadow.
    const std::array<double, 4> c =
        m_shadow && m_shadow->shadowColor().isValid() ? m_shadow->shadowColor().rgba_sRGB() : std::array<double, 4>{};
    const std::shared_ptr<ZWXSurfacePool> pool = surfacePool();
    // m_shadow is non-null here, because c[3] is 0 without it.
    if (c[3] > kInvisibleAlpha && pool) {
        QSizeF offset = m_shadow->shadowOffset();
        if (!std::isfinite(offset.width()) || !std::isfinite(offset.height()))
            offset = QSizeF(0, 0);
        // The tile moved by the offset and grown by b: tile 100x60, offset (4, 6) and blur 8 give
        // (-4, -2, 116, 76).
        const QRectF shadowRect = QRectF(QPointF(offset.width(), offset.height()), tile).adjusted(-b, -b, b, b);
        const QSizeF padded(std::ceil(shadowRect.width()), std::ceil(shadowRect.height()));
        if (KMSurfaceRef blurred = blurredShadow(input, tile, b, c, padded)) {
            // A shadow over every pixel of the output is copied in, replacing what the surface held;
            // else the output is cleared and the shadow drawn over it.
            const bool coversOutput = shadowRect.contains(
                QRectF(0, 0, KMSurfaceGetWidth(output), KMSurfaceGetHeight(output)));
            // When the pixels line up, the blend has already written the input over the shadow, so
            // nothing else is drawn.
            if (coversOutput && composeInputOverShadow(output, input, blurred, tile, shadowRect.topLeft()))
                return tileObjectForSurface(output);
            // A covering shadow drawn with mode 0 replaces the output's pixels, so no clear is
            // needed; otherwise the output is cleared and the shadow drawn with mode 1.
            if (coversOutput)
                cleared = true;
            else
                clearOutput();
            drawTexture(output, KMSurfaceGetTexture(blurred), shadowRect,
                        textureRectForSize(KMSurfaceGetTexture(blurred), padded), coversOutput ? 0 : 1);
        }
    }
    // Reached after the shadow or without one; clears only if nothing has cleared or replaced the
    // output yet.
    clearOutput();
    // The input is drawn with mode 1 at the tile's origin, over whatever the shadow left.
    drawTexture(output, input, QRectF(QPointF(0, 0), tile), inputPart, 1);
    return tileObjectForSurface(output);
}
