#include "QBTClipElementCompNode.h"

#include "KMDrawing.h"
#include "KMPool.h"
#include "KMSurface.h"
#include "TBNArrayListDictionary.h"
#include "VivuClipElementTraits.h"
#include "VivuLayer.h"
#include "VivuPatch.h"
#include "VivuRenderSupport.h"
#include "VivuTileMemo.h"
#include "VivuTileStampCache.h"
#include "VivuTiledPatch.h"
#include "ZWCoder.h"
#include "ZWKMSurface.h"
#include "ZWLog.h"
#include "ZWMutableArray.h"
#include "ZWStringFormat.h"
#include "ZWXSurfacePool.h"

ZW_DEFINE_CLASS(QBTClipElementCompNode, VivuElementCompNode)

namespace {
// The display mode that shows the background in place of elements with visual triggers.
constexpr qint64 kDisplayModeHideVisualTriggers = 2;

// Draws one quad over `bounds` showing the textures' rows 0 … bounds height (of a texture as high as the
// surface); two textures are composited premultiplied "over", the first at the bottom.
void drawTextures(KMSurfaceRef surface, const QList<KMTextureRef>& textures, const KMRect& bounds)
{
    const uint32_t surfaceHeight = KMSurfaceGetHeight(surface);
    const double v = surfaceHeight > 0 ? bounds.h / double(surfaceHeight) : 1.0;
    double vertices[16];
    KMSetQuadVerticesXYUV(vertices, bounds, KMRectMake(0, 0, 1, v));
    KMDrawContextRef drawContext = nullptr;
    KMShaderRef shader = nullptr;
    if (textures.size() == 1) {
        drawContext = KMDrawContextWithTexture(textures.first());
    } else {
        drawContext = KMDrawContextWithTexturesAndCount(textures.data(), uint32_t(textures.size()));
        shader = KMCreateCompositeShader_OverOp_Premult();
        KMDrawContextSetShader(drawContext, shader);
        if (KMPoolRef pool = KMPoolCurrentForThread())
            KMPoolAutorelease(pool, shader);
        else
            KMShaderRelease(shader); // the context keeps its own reference
    }
    KMSurfaceDrawPrimitive(surface, kKMPrimitive_Quad, vertices, 4, 1, drawContext);
}
} // namespace

QBTClipElementCompNode::QBTClipElementCompNode(const QString& name) : VivuElementCompNode(name) {}

QBTClipElementCompNode::~QBTClipElementCompNode() = default;

VivuClipElementTraits* QBTClipElementCompNode::traits() const
{
    return dynamic_cast<VivuClipElementTraits*>(element().get());
}

QBTClipElementCompNode::Plan QBTClipElementCompNode::planForContext(const QVariantMap& context) const
{
    Plan plan;
    VivuClipElementTraits* elementTraits = traits();
    if (elementTraits && elementTraits->hasVisualTriggers()) {
        const QVariant mode = context.value(kVivuPatchCtxKey_OSCDisplayModeForClipsWithVisualTriggers);
        if (mode.isValid())
            plan.displayMode = mode.toLongLong();
    }
    plan.belowFold = context.value(kVivuPatchCtxKey_IsBelowFold).toBool();
    if (plan.belowFold)
        plan.maxYVisible = context.value(kVivuPatchCtxKey_MaxYVisibleInLayout).toDouble();
    const std::shared_ptr<VivuPatch> subpatch = elementSubpatch();
    const auto* tiledSubpatch = dynamic_cast<const VivuTiledPatch*>(subpatch.get());
    plan.hasOutputFilters = tiledSubpatch && !tiledSubpatch->outputFilterNodes().isEmpty();
    plan.evaluates = subpatch && plan.displayMode != kDisplayModeHideVisualTriggers
                     && !(plan.belowFold && !(elementTraits && elementTraits->canOverflowScreenInLayout()));
    return plan;
}

// --- remembered tiles

void QBTClipElementCompNode::setOwner(TBNMutablePatch* newOwner)
{
    if (newOwner != owner())
        m_memo.reset();
    VivuElementCompNode::setOwner(newOwner);
}

void QBTClipElementCompNode::setNeedsRender()
{
    VivuElementCompNode::setNeedsRender();
    dropMemo();
}

void QBTClipElementCompNode::invalidateCaches()
{
    VivuElementCompNode::invalidateCaches();
    dropMemo();
}

void QBTClipElementCompNode::dropMemo()
{
    if (m_memo)
        m_memo->purge();
}

qint64 QBTClipElementCompNode::rememberedTileCount() const
{
    return m_memo ? m_memo->count() : 0;
}

VivuTileMemo* QBTClipElementCompNode::memoForOwner()
{
    VivuTiledPatch* patch = tiledOwner();
    const auto pool = patch ? patch->surfacePool() : nullptr;
    if (!pool || !VivuTileMemo::isEnabled()) {
        m_memo.reset();
        return nullptr;
    }
    const QSizeF tileSize = patch->tileSize();
    if (!m_memo || !m_memo->fits(tileSize, pool))
        m_memo = std::make_unique<VivuTileMemo>(tileSize, pool);
    return m_memo.get();
}

std::optional<VivuTileStamp> QBTClipElementCompNode::tileStampForRegion(const QRectF& region,
                                                                       const QVariantMap& context,
                                                                       VivuTileStampCache& cache)
{
    VivuTileStamp stamp;
    stamp.addObject(shared_from_this());
    if (!canEvalWithContext(context)) {
        stamp.addInteger(0);
        return stamp;
    }
    const QRectF rod = regionOfDefinition();
    if (rod.width() >= 0 && rod.height() >= 0 && !rod.intersects(region)) {
        stamp.addInteger(1); // the null marker
        return stamp;
    }
    VivuTiledPatch* patch = tiledOwner();
    if (!patch)
        return std::nullopt;
    const Plan plan = planForContext(context);
    stamp.addInteger(2);
    stamp.addRect(region);
    stamp.addRect(QRectF(QPointF(), patch->tileSize()));
    stamp.addInteger(plan.displayMode);
    stamp.addInteger(plan.belowFold);
    stamp.addNumber(plan.maxYVisible);
    stamp.addInteger(plan.hasOutputFilters);
    stamp.addInteger(plan.evaluates);
    const TBNInputPtr input = primeInput();
    const std::optional<VivuTileStamp> below =
        VivuTileStampOfOutput(patch, input ? input->connectedOutput() : nullptr, region, context, cache);
    if (!below)
        return std::nullopt;
    stamp.addStamp(*below);
    const std::shared_ptr<VivuPatch> subpatch = elementSubpatch();
    stamp.addObject(subpatch);
    if (!plan.evaluates)
        return stamp;
    // The background's part is in the stamp already: the sub-patch is stamped over a stand-in of it.
    auto inputs = std::make_shared<TBNArrayListDictionary>();
    inputs->setArrayListWithObject(transparentBackground(), kVivuPatchPublishedInput_BackgroundImage);
    QVariantMap inner = patch->innerContextFromEvalContext(context);
    inner.insert(kTBNCtxKey_ExternalInputValues, ZWVariant(inputs));
    // Stamps over the stand-in describe another evaluation than the real one (over the real
    // background): they are kept apart, or the sub-patch's nodes would take them for their own.
    VivuTileStampCache::removeFromContext(inner);
    VivuTileStampCache standInStamps;
    const std::optional<VivuTileStamp> content = VivuTileStampOfOutput(
        subpatch.get(), subpatch->nodeOutputForOutputBinding(kVivuPatchPublishedOutput_CompositedLayers), region, inner,
        standInStamps);
    if (!content)
        return std::nullopt;
    stamp.addStamp(*content);
    return stamp;
}

TBNArrayListRef QBTClipElementCompNode::evaluateOutputAtIndex(qint64 index, const QList<TBNArrayListRef>& inputLists,
                                                             QVariantMap& context)
{
    VivuTileMemo* memo = memoForOwner();
    const QVariant regionValue = context.value(kVivuPatchCtxKey_RequestedTileRegion);
    if (!memo || !canEvalWithContext(context) || regionValue.metaType() != QMetaType::fromType<QRectF>())
        return VivuElementCompNode::evaluateOutputAtIndex(index, inputLists, context);
    const QRectF region = regionValue.toRectF();
    const QRectF rod = regionOfDefinition();
    if (rod.width() >= 0 && rod.height() >= 0 && !rod.intersects(region))
        return TBNArrayListCreateWithObject(ZWNullValue());

    std::optional<VivuTileStamp> stamp =
        VivuTileStampOfOutput(streamPatch(), primeOutput(), region, context, VivuTileStampCache::inContext(context));
    if (stamp) {
        const QVariant remembered = memo->tileForRegion(region, *stamp);
        if (remembered.isValid())
            return TBNArrayListCreateWithObject(remembered);
    }
    const QVariant tile = renderTileRegion(region, inputLists, context);
    if (!tile.isValid())
        return TBNEmptyArrayList();
    if (!stamp)
        stamp = VivuTileStampOfOutput(streamPatch(), primeOutput(), region, context, VivuTileStampCache::inContext(context));
    if (stamp && VivuSurfaceOfTileObject(tile)) {
        memo->setTile(tile, region, *stamp);
    } else if (auto cleanupList = ZWObjectFromVariant<ZWMutableArray>(context.value(kVivuPatchCtxKey_SurfaceCleanupStack))) {
        cleanupList->addObject(tile);
    } else if (auto* renderPatch = dynamic_cast<VivuPatch*>(owner())) {
        renderPatch->_keepTileSurfaceUntilRenderCleanup(tile);
    }
    _doTileCleanupIfSurfaceMemoryPressure();
    return TBNArrayListCreateWithObject(tile);
}

// --- rendering

QVariant QBTClipElementCompNode::renderTileRegion(const QRectF&, const QList<TBNArrayListRef>& inputLists,
                                                 QVariantMap& context)
{
    const QVariant background = inputLists.isEmpty() ? QVariant() : TBNArrayListFirstObject(inputLists.first());
    const std::shared_ptr<VivuPatch> subpatch = elementSubpatch();
    const Plan plan = planForContext(context);

    VivuTiledPatch* patch = tiledOwner();
    const std::shared_ptr<ZWXSurfacePool> pool = patch ? patch->surfacePool() : nullptr;
    KMSurfaceRef surface = patch ? patch->tileSurfaceFromPool() : nullptr;
    if (!surface) {
        ZWLog(QStringLiteral("*** %s: could not acquire tilesurf, owner is: %@, surfpool %@, surfsize %@"),
              ZW_METHOD_NAME, owner(), pool ? pool->description() : QStringLiteral("(null)"),
              patch ? ZWStringFromSize(patch->tileSize()) : QStringLiteral("(null)"));
        return QVariant();
    }
    // The sub-patch's evaluation may purge the shared pool (see VivuElementCompNode::renderTileRegion): the
    // node holds a reference of its own to its surface until its tile object holds one.
    const auto keepSurface = ZWKMSurface::createWithKMSurface(surface, false);
    if (!subpatch) {
        fillWithBackground(surface, background);
        KMSurfaceFlush(surface);
        return tileObjectWithSurface(surface);
    }

    auto inputs = std::make_shared<TBNArrayListDictionary>();
    inputs->setArrayListWithObject(background, kVivuPatchPublishedInput_BackgroundImage);
    const bool hasOutputFilters = plan.hasOutputFilters;
    if (hasOutputFilters)
        inputs->setArrayListWithObject(transparentBackground(), kVivuPatchPublishedInput_BackgroundImage);

    // The sub-patch's evaluation collects the surfaces it borrows in a list of its own, which this node
    // gives back once the tile is drawn; the caller's list stays with the caller.
    QVariantMap inner = patch->innerContextFromEvalContext(context);
    inner.insert(kTBNCtxKey_ExternalInputValues, ZWVariant(inputs));
    const auto innerCleanup = ZWMutableArray::create();
    inner.insert(kVivuPatchCtxKey_SurfaceCleanupStack, ZWVariant(innerCleanup));
    const TBNOutputPtr binding = subpatch->nodeOutputForOutputBinding(kVivuPatchPublishedOutput_CompositedLayers);

    const KMTextureRef backgroundTexture = VivuTextureOfTileObject(background);
    KMTextureRef mainTexture = nullptr;
    TBNArrayListRef result;
    bool evaluated = false;
    ZWJSSceneSnapshot preEval;
    if (!plan.evaluates) {
        mainTexture = backgroundTexture;
    } else {
        if (!background.isValid() || ZWIsNullValue(background))
            inputs->setArrayListWithObject(transparentBackground(), kVivuPatchPublishedInput_BackgroundImage);
        preEval = patch->_willEvalSubpatch(subpatch.get());
        result = subpatch->evaluateOutput(binding, inner);
        mainTexture = VivuTextureOfTileObject(TBNArrayListFirstObject(result));
        evaluated = true;
    }

    KMRect bounds = KMSurfaceGetBounds(surface);
    if (plan.belowFold) {
        KMSurfaceClear(surface);
        bounds.h = plan.maxYVisible + 1;
    }
    if (mainTexture && hasOutputFilters && backgroundTexture)
        drawTextures(surface, {backgroundTexture, mainTexture}, bounds);
    else if (mainTexture)
        drawTextures(surface, {mainTexture}, bounds);
    else if (backgroundTexture)
        drawTextures(surface, {backgroundTexture}, bounds);
    else
        KMSurfaceClear(surface); // nothing to show: never the pool's old pixels
    KMSurfaceFlush(surface);

    if (evaluated) {
        TBNArrayListRelease(result);
        subpatch->cleanupAfterEvalRender();
        patch->_didEvalSubpatch(subpatch.get(), preEval);
        // Remembered tiles are told apart by what the element's layers hold, so the layers keep it.
        if (!memoForOwner())
            subpatch->invalidateLayerCaches();
    }

    for (const QVariant& object : innerCleanup->takeAllObjects()) {
        KMSurfaceRef borrowed = VivuSurfaceOfTileObject(object);
        if (!borrowed) {
            ZWLog(QStringLiteral("** surface cleanup stack: no surface object for: %@"), object);
            continue;
        }
        if (pool)
            pool->returnSurfaceToPool(borrowed);
    }
    return tileObjectWithSurface(surface);
}

void QBTClipElementCompNode::releaseCachedSurfacesRecursively()
{
    if (VivuNode* node = compositedLayersNode())
        node->releaseCachedSurfacesRecursively();
    VivuElementCompNode::releaseCachedSurfacesRecursively();
}
