/*
 * Provides the plumbing shared by element output filters: one input and one output, upstream
 * evaluation, pooled tile surfaces and 1:1 texture placement. Before a tile,
 * willEvaluateWithContext evaluates the connected output through the owning patch and keeps the
 * result list. During the tile, upstreamTexture reads that list, and afterwards
 * didEvaluateWithContext releases it. Subclasses take their surfaces from clearedOutputSurface or
 * the patch's pool, draw through drawTexture and wrap the result with tileObjectForSurface.
 */
#include "QBTElementFilterNode.h"

#include "KMDrawing.h"
#include "KMSurface.h"
#include "TBNInput.h"
#include "TBNOutput.h"
#include "VivuRenderSupport.h"
#include "VivuTiledPatch.h"
#include "ZWKMSurface.h"
#include "ZWLog.h"
#include "ZWSystemInfo.h"
#include "ZWXSurfacePool.h"

#include <cmath>

ZW_DEFINE_CLASS(QBTElementFilterNode, VivuNode)

QBTElementFilterNode::QBTElementFilterNode(const QString& name) : VivuNode(name)
{
    _setInputs({TBNInput::create(QStringLiteral("input image"))});
    _setOutputs({TBNOutput::create(QStringLiteral("filtered image"))});
}

QBTElementFilterNode::~QBTElementFilterNode()
{
    // Releases any list still held if the node is destroyed between evaluations.
    TBNArrayListRelease(m_upstreamList);
}

TBNOutputPtr QBTElementFilterNode::upstreamOutput() const
{
    const TBNInputPtr input = primeInput();
    return input ? input->connectedOutput() : nullptr;
}

TBNNode* QBTElementFilterNode::upstreamNode() const
{
    const TBNOutputPtr output = upstreamOutput();
    return output ? output->owner() : nullptr;
}

QRectF QBTElementFilterNode::ownerCanvasRect() const
{
    // Only a patch owner has a canvas; any other owner gets the zero rectangle.
    if (const auto* patch = dynamic_cast<const VivuPatch*>(owner()))
        return QRectF(QPointF(0, 0), patch->canvasSize());
    return QRectF();
}

QRectF QBTElementFilterNode::regionOfDefinition() const
{
    if (const auto* upstream = dynamic_cast<const VivuNode*>(upstreamNode()))
        return upstream->regionOfDefinition();
    return ownerCanvasRect();
}

void QBTElementFilterNode::evaluateUpstream(QVariantMap& context)
{
    // The previous list is released first, so at most one is held; without a patch or connected
    // output the member keeps whatever value the release leaves it.
    TBNArrayListRelease(m_upstreamList);
    const TBNOutputPtr output = upstreamOutput();
    if (auto* patch = streamPatch(); patch && output)
        m_upstreamList = patch->evaluateOutput(output, context);
}

void QBTElementFilterNode::willEvaluateWithContext(QVariantMap& context)
{
    evaluateUpstream(context);
}

void QBTElementFilterNode::didEvaluateWithContext(QVariantMap&)
{
    // The list lives for one evaluation only; a later upstreamTexture reads from whatever the
    // release leaves behind.
    TBNArrayListRelease(m_upstreamList);
}

KMTextureRef QBTElementFilterNode::upstreamTexture() const
{
    return VivuTextureOfTileObject(TBNArrayListFirstObject(m_upstreamList));
}

std::shared_ptr<ZWXSurfacePool> QBTElementFilterNode::surfacePool() const
{
    auto* patch = streamPatch();
    return patch ? patch->surfacePool() : nullptr;
}

KMSurfaceRef QBTElementFilterNode::clearedOutputSurface(const QRectF& region, bool tileSized, bool clear) const
{
    KMSurfaceRef surface = nullptr;
    const auto* tiled = dynamic_cast<const VivuTiledPatch*>(owner());
    // The owner's tile surface is used only when its tile size covers the region; an oversized
    // region gets a pool surface of its own size.
    if (tileSized && tiled && tiled->tileSize().width() >= region.width() &&
        tiled->tileSize().height() >= region.height()) {
        surface = tiled->tileSurfaceFromPool();
    } else if (const std::shared_ptr<ZWXSurfacePool> pool = surfacePool()) {
        surface = pool->surfaceWithSize(region.size());
    }
    if (!surface) {
        ZWLog(QStringLiteral("** %s ('%@'): no surface for the tile"), ZW_METHOD_NAME, name());
        return nullptr;
    }
    if (clear)
        KMSurfaceClear(surface);
    return surface;
}

QVariant QBTElementFilterNode::tileObjectForSurface(KMSurfaceRef surface)
{
    // The tile object wraps the surface instead of copying its pixels.
    auto tile = ZWKMSurface::createWithKMSurface(surface, false);
    tile->setSampleReferenceTime(ZWReferenceTimeGetCurrent());
    return ZWVariant(tile);
}

void QBTElementFilterNode::drawTexture(KMSurfaceRef surface, KMTextureRef texture, const QRectF& position,
                                       const KMRect& textureRect, uint32_t flags)
{
    KMTextureArrayRef textures = KMTextureArrayCreateWithTexture(texture);
    // Texels that land 1:1 on whole pixels are copied as they are, whatever the rounding of the texture
    // coordinates: a tile then holds the same pixels wherever the tile grid lies.
    const double texelsWide = textureRect.w * KMTextureGetWidth(texture);
    const double texelsHigh = textureRect.h * KMTextureGetHeight(texture);
    // The shift is where texel 0 lands: with position x 10 and texture x 0 it is 10, a whole
    // number.
    const double shiftX = position.x() - textureRect.x * KMTextureGetWidth(texture);
    const double shiftY = position.y() - textureRect.y * KMTextureGetHeight(texture);
    const auto whole = [](double v) { return std::abs(v - std::round(v)) < 1e-6; };
    // Nearest sampling applies only when texels map one-to-one and the shift is whole: 0.5 of a
    // 512-wide texture is 256 texels drawn over 256 pixels. Otherwise default filtering is kept.
    if (std::abs(texelsWide - position.width()) < 1e-6 && std::abs(texelsHigh - position.height()) < 1e-6 &&
        whole(shiftX) && whole(shiftY))
        KMTextureArraySetSamplingAt(textures, 0, kKMSamplingNearest);
    KMDrawContextRef drawContext = KMDrawContextCreate();
    KMDrawContextSetTextureArray(drawContext, textures);
    KMDrawContextSetFlags(drawContext, flags);
    double vertices[16];
    KMSetQuadVerticesXYUV(vertices, KMRectMake(position.x(), position.y(), position.width(), position.height()),
                          textureRect);
    KMSurfaceDrawPrimitive(surface, kKMPrimitive_Quad, vertices, 4, 1, drawContext);
    KMDrawContextRelease(drawContext);
    KMTextureArrayRelease(textures);
}

KMRect QBTElementFilterNode::textureRectForSize(KMTextureRef texture, const QSizeF& size)
{
    const double width = KMTextureGetWidth(texture);
    const double height = KMTextureGetHeight(texture);
    // A texture with no width or height is read as the unit rectangle, avoiding a division by
    // zero; otherwise 100 × 50 of a 256 × 128 texture gives (0, 0, 0.39, 0.39).
    if (width <= 0 || height <= 0)
        return KMUnitRect;
    return KMRectMake(0, 0, size.width() / width, size.height() / height);
}
