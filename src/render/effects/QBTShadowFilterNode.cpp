#include "QBTShadowFilterNode.h"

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
} // namespace

QBTShadowFilterNode::QBTShadowFilterNode(const QString& name) : QBTTreeFilterNode(name) {}

QBTShadowFilterNode::~QBTShadowFilterNode()
{
    dropBlurredShadow();
}

void QBTShadowFilterNode::dropBlurredShadow()
{
    KMSurfaceRelease(m_blurred.surface);
    m_blurred = BlurredShadow();
}

KMSurfaceRef QBTShadowFilterNode::blurredShadow(KMTextureRef input, const QSizeF& tile, double blur,
                                                const std::array<double, 4>& colour, const QSizeF& padded)
{
    // The input's pixels under the tile, row by row.
    QByteArray pixels;
    size_t rowBytes = 0;
    const uint8_t* base = KMTextureGetPixels(input, &rowBytes);
    const int width = std::min(int(tile.width()), int(KMTextureGetWidth(input)));
    const int height = std::min(int(tile.height()), int(KMTextureGetHeight(input)));
    if (base && width > 0 && height > 0) {
        pixels.resize(qsizetype(width) * height * 4);
        for (int y = 0; y < height; ++y)
            std::memcpy(pixels.data() + qsizetype(y) * width * 4, base + size_t(y) * rowBytes, size_t(width) * 4);
    }
    if (m_blurred.surface && !pixels.isEmpty() && m_blurred.inputPixels == pixels && m_blurred.tile == tile &&
        m_blurred.blur == blur && m_blurred.colour == colour)
        return m_blurred.surface;

    dropBlurredShadow();
    const std::shared_ptr<ZWXSurfacePool> pool = surfacePool();
    KMSurfaceRef shape = pool ? pool->surfaceWithSize(padded) : nullptr;
    KMSurfaceRef blurred = shape ? KMSurfaceCreate(uint32_t(padded.width()), uint32_t(padded.height()), kKMPixelFormat_RGBA8)
                                 : nullptr;
    if (blurred) {
        // The input replaces the middle; only the margin around it is cleared.
        const double w = padded.width(), h = padded.height();
        for (const KMRect& margin : {KMRectMake(0, 0, w, blur), KMRectMake(0, blur + tile.height(), w, h - blur - tile.height()),
                                     KMRectMake(0, blur, blur, tile.height()),
                                     KMRectMake(blur + tile.width(), blur, w - blur - tile.width(), tile.height())}) {
            if (margin.w > 0 && margin.h > 0)
                KMSurfaceClearRegionWithRGBA(shape, margin, KMZeroRGBA);
        }
        drawTexture(shape, input, QRectF(QPointF(blur, blur), tile), textureRectForSize(input, tile), 0);
        ZWXRenderContext renderContext;
        renderContext.setKMTexture(KMSurfaceGetTexture(shape), 0);
        renderContext.setDoubleValue(blur, ZWXStandardParamName(kZWXStandardParamKind_Slider, 0));
        renderContext.setRGBAValue(colour, ZWXStandardParamName(kZWXStandardParamKind_Color, 0));
        renderTreeInto(blurred, padded, renderContext); // covers the whole surface
        m_blurred = BlurredShadow{pixels, tile, blur, colour, blurred};
    }
    if (shape)
        pool->returnSurfaceToPool(shape);
    return blurred;
}

void QBTShadowFilterNode::setShadow(const ZWShadowPtr& shadow)
{
    m_shadow = shadow ? std::dynamic_pointer_cast<ZWShadow>(shadow->copyObject()) : nullptr;
}

QVariant QBTShadowFilterNode::renderTileRegion(const QRectF& region, const QList<TBNArrayListRef>&, QVariantMap&)
{
    KMSurfaceRef output = clearedOutputSurface(region, false);
    if (!output)
        return QVariant();
    KMTextureRef input = upstreamTexture();
    if (!input)
        return tileObjectForSurface(output);
    rendererMakingItIfNeeded();

    const QSizeF tile = region.size();
    const KMRect inputPart = textureRectForSize(input, tile);
    const double radius = m_shadow ? m_shadow->shadowBlurRadius() : 0;
    const double b = std::isfinite(radius) ? std::ceil(std::clamp(radius, 0.0, 4096.0)) : 0;
    const std::array<double, 4> c =
        m_shadow && m_shadow->shadowColor().isValid() ? m_shadow->shadowColor().rgba_sRGB() : std::array<double, 4>{};
    const std::shared_ptr<ZWXSurfacePool> pool = surfacePool();
    if (c[3] > kInvisibleAlpha && pool) {
        QSizeF offset = m_shadow->shadowOffset();
        if (!std::isfinite(offset.width()) || !std::isfinite(offset.height()))
            offset = QSizeF(0, 0);
        const QRectF shadowRect = QRectF(QPointF(offset.width(), offset.height()), tile).adjusted(-b, -b, b, b);
        const QSizeF padded(std::ceil(shadowRect.width()), std::ceil(shadowRect.height()));
        if (KMSurfaceRef blurred = blurredShadow(input, tile, b, c, padded)) {
            // Over the cleared tile "over" is a copy: a shadow that covers the tile replaces its pixels.
            const bool coversTile = std::abs(offset.width()) <= b && std::abs(offset.height()) <= b;
            drawTexture(output, KMSurfaceGetTexture(blurred), shadowRect,
                        textureRectForSize(KMSurfaceGetTexture(blurred), padded), coversTile ? 0 : 1);
        }
    }
    drawTexture(output, input, QRectF(QPointF(0, 0), tile), inputPart, 1);
    return tileObjectForSurface(output);
}
