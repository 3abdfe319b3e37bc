/*
 * Blurs an element's whole upstream picture and places the blurred result on each tile.
 * willEvaluateWithContext first records the input's whole region and evaluates the input for it,
 * not for the tile. renderTileRegion then tunes the render tree's first Gaussian blur node from
 * the blur size and the tile's shape. It renders the tree into a pooled surface of the whole
 * region and draws that surface into the tile, offset by the tile's origin.
 */
#include "QBTBlurFilterNode.h"

#include "GlyvexBufNode_GaussianBlur.h"
#include "GlyvexParameter.h"
#include "GlyvexTree.h"
#include "KMSurface.h"
#include "VivuPatch.h"
#include "ZWCoder.h"
#include "ZWXRenderContext.h"
#include "ZWXSurfacePool.h"

#include <algorithm>
#include <cmath>

ZW_DEFINE_CLASS_WITH_PROPERTIES(QBTBlurFilterNode, QBTTreeFilterNode)

namespace {
// Above this size the blur takes the faster approximation.
constexpr double kFastApproximationAbove = 100;
} // namespace

QBTBlurFilterNode::QBTBlurFilterNode(const QString& name) : QBTTreeFilterNode(name) {}

void QBTBlurFilterNode::defineProperties(ZWClassInfo& info)
{
    using T = QBTBlurFilterNode;
    // An archive without the key reads 0, not the constructor's 10.
    info.addProperty("blurSize", &T::blurSize, &T::setBlurSize).archived("QBT::blurSize").whenMissing(0.0);
}

void QBTBlurFilterNode::willEvaluateWithContext(QVariantMap& context)
{
    QRectF region = ownerCanvasRect();
    if (const auto* upstream = dynamic_cast<const VivuNode*>(upstreamNode())) {
        const QRectF upstreamRegion = upstream->regionOfDefinition();
        // A region with a negative side falls back to the owner's canvas; a zero-sized one is
        // still taken.
        if (upstreamRegion.width() >= 0 && upstreamRegion.height() >= 0)
            region = upstreamRegion;
    }
    m_upstreamRegion = region;
    // A copy is made so only the upstream sees the whole region; the caller's context keeps the
    // tile region.
    QVariantMap wholeInput = context;
    wholeInput.insert(kVivuPatchCtxKey_RequestedTileRegion, region);
    evaluateUpstream(wholeInput);
}

QVariant QBTBlurFilterNode::renderTileRegion(const QRectF& region, const QList<TBNArrayListRef>&, QVariantMap&)
{
    KMSurfaceRef output = clearedOutputSurface(region, true);
    if (!output)
        return QVariant();
    KMTextureRef input = upstreamTexture();
    const QRectF whole = m_upstreamRegion;
    if (!input || !(whole.width() >= 1 && whole.height() >= 1) || !rendererMakingItIfNeeded())
        return tileObjectForSurface(output);

    // NaN or infinite sizes become 0, and negative ones are raised to 0.
    const double size = std::isfinite(m_blurSize) ? std::max(m_blurSize, 0.0) : 0.0;
    if (GlyvexTree* tree = renderTree()) {
        // Only the first Gaussian blur node in the tree is adjusted.
        for (const std::shared_ptr<GlyvexNode>& node : tree->allNodes()) {
            if (!dynamic_cast<GlyvexBufNode_GaussianBlur*>(node.get()))
                continue;
            if (GlyvexParameter* fast = node->parameterNamed(QStringLiteral("Fast approximation")))
                fast->setBoolValue(size > kFastApproximationAbove);
            if (GlyvexParameter* aspect = node->parameterNamed(QStringLiteral("Vertical aspect"))) {
                // The aspect is the whole region's ratio over the output surface's ratio: a 400 ×
                // 200 region on a 256 × 256 tile gives 2.
                const double outputAspect = double(KMSurfaceGetWidth(output)) / double(KMSurfaceGetHeight(output));
                aspect->setFloatValue(float((whole.width() / whole.height()) / outputAspect));
            }
            break;
        }
    }

    const std::shared_ptr<ZWXSurfacePool> pool = surfacePool();
    // The size comes from the surface itself for the render, but only the whole region's part is
    // read back through textureRectForSize.
    KMSurfaceRef blurred = pool ? pool->surfaceWithSize(whole.size()) : nullptr;
    if (!blurred)
        return tileObjectForSurface(output);
    const QSizeF blurredSize(KMSurfaceGetWidth(blurred), KMSurfaceGetHeight(blurred));
    ZWXRenderContext renderContext;
    renderContext.setKMTexture(input, 0);
    renderContext.setDoubleValue(size, ZWXStandardParamName(kZWXStandardParamKind_Slider, 0));
    renderTreeInto(blurred, blurredSize, renderContext);
    // Flag 0 replaces the covered tile pixels; the region moved by the tile origin places each
    // tile's part consistently.
    drawTexture(output, KMSurfaceGetTexture(blurred), whole.translated(-region.topLeft()),
                textureRectForSize(KMSurfaceGetTexture(blurred), whole.size()), 0);
    // Returned only after the draw has read its texture.
    pool->returnSurfaceToPool(blurred);
    return tileObjectForSurface(output);
}

void QBTBlurFilterNode::encodeWithCoder(ZWCoder& coder) const
{
    QBTTreeFilterNode::encodeWithCoder(coder);
    encodeProperties(coder, staticClassInfo());
}

bool QBTBlurFilterNode::initWithCoder(ZWCoder& coder)
{
    return QBTTreeFilterNode::initWithCoder(coder) && decodeProperties(coder, staticClassInfo());
}
