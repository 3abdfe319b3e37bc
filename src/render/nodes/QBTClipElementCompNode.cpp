/*
 * Renders a clip element's tile: the element's sub-patch is evaluated over the background that
 * reaches the node's prime input, and its composited layers are drawn onto a surface taken from
 * the owner's pool. A Plan is worked out from the evaluation context on each call, and it decides
 * whether the sub-patch runs, how much of the tile is drawn and what goes into the tile's stamp.
 * evaluateOutputAtIndex tries three things in turn. It returns a remembered tile whose stamp
 * matches, then it updates a remembered tile in place by copying only its damaged part, and only
 * then does it render the tile in full and remember it. SubpatchEvaluation scopes each evaluation,
 * so the sub-patch's surfaces go back to the pool only after the tile is drawn.
 */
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
#include "VivuTileRecords.h"
#include "VivuTileStampCache.h"
#include "VivuTiledPatch.h"
#include "ZWCoder.h"
#include "ZWKMSurface.h"
#include "ZWLog.h"
#include "ZWMutableArray.h"
#include "ZWStringFormat.h"
#include "ZWXSurfacePool.h"

#include <optional>

ZW_DEFINE_CLASS(QBTClipElementCompNode, VivuElementCompNode)

namespace {
// The display mode that shows the background in place of elements with visual triggers.
constexpr qint64 kDisplayModeHideVisualTriggers = 2;

// Draws one quad over `bounds` showing the textures' rows 0 … bounds height (of a texture as high as the
// surface); two textures are composited premultiplied "over", the first at the bottom.
void drawTextures(KMSurfaceRef surface, const QList<KMTextureRef>& textures, const KMRect& bounds)
{
    // The quad shows rows 0 to bounds height of the texture. For example, bounds 100 high on a
    // 256-high surface give v = 100 / 256 ≈ 0.39, and a surface of height 0 shows the whole
    // texture (v = 1).
    const uint32_t surfaceHeight = KMSurfaceGetHeight(surface);
    const double v = surfaceHeight > 0 ? bounds.h / double(surfaceHeight) : 1.0;
    double vertices[16];
    KMSetQuadVerticesXYUV(vertices, bounds, KMRectMake(0, 0, 1, v));
    KMDrawContextRef drawContext = nullptr;
    KMShaderRef shader = nullptr;
    // One texture is drawn as it is; any other count gets the premultiplied "over" composite
    // shader, which expects exactly the two textures drawTextures is given.
    if (textures.size() == 1) {
        drawContext = KMDrawContextWithTexture(textures.first());
    } else {
        drawContext = KMDrawContextWithTexturesAndCount(textures.data(), uint32_t(textures.size()));
        shader = KMCreateCompositeShader_OverOp_Premult();
        KMDrawContextSetShader(drawContext, shader);
        // With a pool the shader lives until the pool drains; without one, the reference made here
        // is dropped at once.
        if (KMPoolRef pool = KMPoolCurrentForThread())
            KMPoolAutorelease(pool, shader);
        else
            KMShaderRelease(shader); // the context keeps its own reference
    }
    // The four vertices of the single quad filled in above.
    KMSurfaceDrawPrimitive(surface, kKMPrimitive_Quad, vertices, 4, 1, drawContext);
}

// One evaluation of an element's sub-patch for a tile of its owner: the sub-patch's output over
// `background` (over the transparent stand-in when `background` is none or the null marker). The
// sub-patch's surfaces go into a clean-up list of its own, given back to the pool when the evaluation
// ends (after the tile is drawn); the caller's list is left alone.
class SubpatchEvaluation {
public:
    // The evaluation runs in the constructor. The destructor then releases its result and the
    // sub-patch's render state, and gives back its surfaces, so the object's lifetime sets how
    // long the output stays drawable.
    SubpatchEvaluation(VivuTiledPatch* patch, const std::shared_ptr<VivuPatch>& subpatch, const QVariant& background,
                       const QVariant& standIn, const QVariantMap& context, bool keepLayerCaches)
        : m_patch(patch), m_subpatch(subpatch), m_keepLayerCaches(keepLayerCaches), m_cleanup(ZWMutableArray::create())
    {
        auto inputs = std::make_shared<TBNArrayListDictionary>();
        const bool usable = background.isValid() && !ZWIsNullValue(background);
        inputs->setArrayListWithObject(usable ? background : standIn, kVivuPatchPublishedInput_BackgroundImage);
        QVariantMap inner = patch->innerContextFromEvalContext(context);
        inner.insert(kTBNCtxKey_ExternalInputValues, ZWVariant(inputs));
        // The sub-patch pushes its surfaces onto this list of its own, not onto the caller's
        // cleanup stack.
        inner.insert(kVivuPatchCtxKey_SurfaceCleanupStack, ZWVariant(m_cleanup));
        // The snapshot taken before evaluating is handed back to _didEvalSubpatch in the
        // destructor.
        m_preEval = patch->_willEvalSubpatch(subpatch.get());
        m_result = subpatch->evaluateOutput(subpatch->nodeOutputForOutputBinding(kVivuPatchPublishedOutput_CompositedLayers),
                                            inner);
    }
    ~SubpatchEvaluation()
    {
        if (m_result)
            TBNArrayListRelease(m_result);
        // The result is released first, then the sub-patch cleans up and the owner is told the
        // evaluation ended, and only after that are the surfaces returned.
        m_subpatch->cleanupAfterEvalRender();
        m_patch->_didEvalSubpatch(m_subpatch.get(), m_preEval);
        // Remembered tiles are told apart by what the element's layers hold, so the layers keep it.
        if (!m_keepLayerCaches)
            m_subpatch->invalidateLayerCaches();
        // The pool is looked up when the evaluation ends. Every entry is taken off the list, but
        // surfaces are given back only when the patch has a pool.
        const std::shared_ptr<ZWXSurfacePool> pool = m_patch->surfacePool();
        for (const QVariant& object : m_cleanup->takeAllObjects()) {
            KMSurfaceRef borrowed = VivuSurfaceOfTileObject(object);
            // Entries that yield no surface are logged and skipped; the rest are still handled.
            if (!borrowed) {
                ZWLog(QStringLiteral("** surface cleanup stack: no surface object for: %@"), object);
                continue;
            }
            if (pool)
                pool->returnSurfaceToPool(borrowed);
        }
    }
    // Not copyable: each evaluation's result and surfaces must be released exactly once.
    SubpatchEvaluation(const SubpatchEvaluation&) = delete;
    SubpatchEvaluation& operator=(const SubpatchEvaluation&) = delete;

    // The first object of the composited-layers result, valid only while this evaluation lives.
    QVariant output() const { return TBNArrayListFirstObject(m_result); }

private:
    // Not owned; the owning patch must outlive the evaluation.
    VivuTiledPatch* m_patch;
    std::shared_ptr<VivuPatch> m_subpatch;
    bool m_keepLayerCaches;
    std::shared_ptr<ZWMutableArray> m_cleanup;
    ZWJSSceneSnapshot m_preEval;
    TBNArrayListRef m_result = nullptr;
};
} // namespace

QBTClipElementCompNode::QBTClipElementCompNode(const QString& name) : VivuElementCompNode(name) {}

QBTClipElementCompNode::~QBTClipElementCompNode() = default;

VivuClipElementTraits* QBTClipElementCompNode::traits() const
{
    // None when the element is not a VivuClipElementTraits; callers then treat it as having no
    // visual triggers and unable to overflow the screen.
    return dynamic_cast<VivuClipElementTraits*>(element().get());
}

QBTClipElementCompNode::Plan QBTClipElementCompNode::planForContext(const QVariantMap& context) const
{
    Plan plan;
    VivuClipElementTraits* elementTraits = traits();
    // The display mode is read only for elements with visual triggers, and only when the context
    // holds one.
    if (elementTraits && elementTraits->hasVisualTriggers()) {
        const QVariant mode = context.value(kVivuPatchCtxKey_OSCDisplayModeForClipsWithVisualTriggers);
        if (mode.isValid())
            plan.displayMode = mode.toLongLong();
    }
    plan.belowFold = context.value(kVivuPatchCtxKey_IsBelowFold).toBool();
    // maxYVisible is read from the context only below the fold.
    if (plan.belowFold)
        plan.maxYVisible = context.value(kVivuPatchCtxKey_MaxYVisibleInLayout).toDouble();
    const std::shared_ptr<VivuPatch> subpatch = elementSubpatch();
    const auto* tiledSubpatch = dynamic_cast<const VivuTiledPatch*>(subpatch.get());
    // Only a tiled sub-patch is asked for output filters; any other sub-patch counts as having
    // none.
    plan.hasOutputFilters = tiledSubpatch && !tiledSubpatch->outputFilterNodes().isEmpty();
    // The sub-patch runs unless it is missing, hides visual triggers (mode 2), or lies below the
    // fold without being able to overflow the screen. For example, below the fold with no traits,
    // it does not run.
    plan.evaluates = subpatch && plan.displayMode != kDisplayModeHideVisualTriggers
                     && !(plan.belowFold && !(elementTraits && elementTraits->canOverflowScreenInLayout()));
    return plan;
}

// --- remembered tiles

void QBTClipElementCompNode::setOwner(TBNMutablePatch* newOwner)
{
    // Only a change of owner resets the remembered tiles; setting the same owner again keeps them.
    if (newOwner != owner())
        m_remembered.reset();
    VivuElementCompNode::setOwner(newOwner);
}

void QBTClipElementCompNode::setNeedsRender()
{
    VivuElementCompNode::setNeedsRender();
    // The base class is told first, then the remembered tiles are dropped, since their pixels no
    // longer match.
    m_remembered.drop();
}

void QBTClipElementCompNode::invalidateCaches()
{
    VivuElementCompNode::invalidateCaches();
    m_remembered.drop();
}

qint64 QBTClipElementCompNode::rememberedTileCount() const
{
    return m_remembered.count();
}

VivuTileMemo* QBTClipElementCompNode::memoForOwner()
{
    // The memo belongs to the current tiled owner.
    return m_remembered.memoFor(tiledOwner());
}

std::optional<QBTClipElementCompNode::StampParts> QBTClipElementCompNode::stampParts(
    const QRectF& region, const QVariantMap& context, VivuTileStampCache& cache, std::optional<VivuTileStamp>* simple)
{
    *simple = std::nullopt;
    // Worked out already with this cache: the same evaluation, whose stamps hold while it lasts.
    if (m_partsLearnt && m_partsLearnt->cacheSerial == cache.serial() && ZWSameRect(m_partsLearnt->region, region))
        return m_partsLearnt->parts;
    *simple = VivuTileStampOfNodeAlone(*this, region, context, cache);
    // A stamp of the node alone makes no parts, and the caller uses it as the whole stamp.
    if (*simple)
        return std::nullopt;
    VivuTiledPatch* patch = tiledOwner();
    if (!patch)
        return std::nullopt;
    const Plan plan = planForContext(context);
    StampParts parts;
    parts.own.addRect(region);
    // The tile size enters as a rect at the origin, so tiles of another size never share a stamp.
    parts.own.addRect(QRectF(QPointF(), patch->tileSize()));
    parts.own.addInteger(plan.displayMode);
    parts.own.addInteger(plan.belowFold);
    // maxYVisible enters even above the fold, where it stays at the Plan's default.
    parts.own.addNumber(plan.maxYVisible);
    parts.own.addInteger(plan.hasOutputFilters);
    parts.own.addInteger(plan.evaluates);
    const std::shared_ptr<VivuPatch> subpatch = elementSubpatch();
    parts.own.addObject(subpatch);
    const TBNInputPtr input = primeInput();
    // The background's stamp; when it is unknown, no parts can be made and nothing is learnt.
    const std::optional<VivuTileStamp> below =
        VivuTileStampOfOutput(patch, input ? input->connectedOutput() : nullptr, region, context, cache);
    if (!below)
        return std::nullopt;
    parts.below = *below;
    // Without evaluation the parts have no content stamp, and these are learnt for the same cache
    // serial and region.
    if (!plan.evaluates) {
        m_partsLearnt = PartsLearnt{cache.serial(), region, parts};
        return parts;
    }
    // The background's part is in the stamp already: the sub-patch is stamped over a stand-in of it.
    auto inputs = std::make_shared<TBNArrayListDictionary>();
    inputs->setArrayListWithObject(transparentBackground(), kVivuPatchPublishedInput_BackgroundImage);
    QVariantMap inner = patch->innerContextFromEvalContext(context);
    inner.insert(kTBNCtxKey_ExternalInputValues, ZWVariant(inputs));
    // Stamps over the stand-in describe another evaluation than the real one (over the real
    // background): they are kept apart, or the sub-patch's nodes would take them for their own.
    VivuTileStampCache::removeFromContext(inner);
    VivuTileStampCache standInStamps;
    parts.content = VivuTileStampOfOutput(
        subpatch.get(), subpatch->nodeOutputForOutputBinding(kVivuPatchPublishedOutput_CompositedLayers), region, inner,
        standInStamps);
    if (!parts.content)
        return std::nullopt;
    // Parts are learnt only when every stamp is known; each failed path leaves m_partsLearnt as it
    // was.
    m_partsLearnt = PartsLearnt{cache.serial(), region, parts};
    return parts;
}

VivuTileStamp QBTClipElementCompNode::stampFromParts(const StampParts& parts)
{
    VivuTileStamp stamp;
    // The node itself, then the fixed integer 2, then own, below and (only when the sub-patch
    // evaluates) content, in that order; reordering changes every stamp and so misses every
    // remembered tile.
    stamp.addObject(shared_from_this());
    stamp.addInteger(2);
    stamp.addStamp(parts.own);
    stamp.addStamp(parts.below);
    if (parts.content)
        stamp.addStamp(*parts.content);
    return stamp;
}

std::optional<VivuTileStamp> QBTClipElementCompNode::tileStampForRegion(const QRectF& region,
                                                                       const QVariantMap& context,
                                                                       VivuTileStampCache& cache)
{
    std::optional<VivuTileStamp> simple;
    // Parts win; otherwise the node-alone stamp, which may also be none.
    const std::optional<StampParts> parts = stampParts(region, context, cache, &simple);
    if (parts)
        return stampFromParts(*parts);
    return simple;
}

// Returns an invalid value whenever the remembered tile cannot be brought up to date by copying
// only its damaged part, and the caller then renders in full.
QVariant QBTClipElementCompNode::updateRememberedTile(const QRectF& region, const StampParts& parts,
                                                     const VivuTileStamp& stamp, const QVariant& background,
                                                     QVariantMap& context)
{
    VivuTiledPatch* patch = tiledOwner();
    // A copy: evaluating the sub-patch may purge the memo.
    const std::optional<TileMaking> making = m_remembered.makingOf(region);
    if (!making || !patch || !m_remembered.memo())
        return QVariant();
    // Any change in the node's own part means different pixels everywhere, so the tile is not
    // patched.
    if (making->parts.own != parts.own)
        return QVariant();
    // Composites over the background and tiles cut at the fold are drawn, not copied: rendered in full.
    const Plan plan = planForContext(context);
    const std::shared_ptr<VivuPatch> subpatch = elementSubpatch();
    const VivuTileMemo& memo = *m_remembered.memo();
    // The memo must still hold a surface for this region that can be written in place.
    if (plan.belowFold || plan.hasOutputFilters || !subpatch || !memo.surfaceToUpdateInPlace(region))
        return QVariant();
    // The patch's tile records outlive a purge of the memo while the sub-patch is evaluated.
    const std::shared_ptr<VivuTileRecords> records = patch->tileRecords();

    QRectF damage;
    // When the background's stamp has changed, the background's damage since the recorded serial
    // is needed; when it has not, the damage starts empty.
    if (making->parts.below != parts.below && !records->tileDamageSince(background, making->backgroundSerial, &damage))
        return QVariant();
    const KMTextureRef backgroundTexture = VivuTextureOfTileObject(background);
    KMTextureRef texture = backgroundTexture;
    Shows shows = backgroundTexture ? Shows::Background : Shows::Nothing;
    quint64 contentSerial = 0;
    // The evaluation lives to the end of the function, so its surfaces stay valid while the
    // content texture is copied.
    std::optional<SubpatchEvaluation> evaluation;
    if (plan.evaluates) {
        // Layer caches are kept, because the stamps of remembered tiles depend on what those
        // layers hold.
        evaluation.emplace(patch, subpatch, background, transparentBackground(), context, true);
        const QVariant content = evaluation->output();
        QRectF contentDamage;
        if (!records->tileDamageSince(content, making->contentSerial, &contentDamage))
            return QVariant();
        damage = VivuTileMemo::unitedDamage(damage, contentDamage);
        // Stays 0 when the sub-patch does not evaluate, just as in renderTile.
        contentSerial = records->serialOfTile(content);
        if (KMTextureRef contentTexture = VivuTextureOfTileObject(content)) {
            texture = contentTexture;
            shows = Shows::Content;
        }
    }
    // The tile must show the same kind of thing as when it was remembered; otherwise a part copy
    // would mix sources.
    if (shows != making->shows)
        return QVariant();
    // Looked up again because the evaluation may have purged the memo, leaving the reference taken
    // before it stale.
    KMSurfaceRef surface = m_remembered.memo() ? m_remembered.memo()->surfaceToUpdateInPlace(region) : nullptr;
    if (!surface || !m_remembered.makingOf(region))
        return QVariant();
    // An empty part means nothing changed, and the tile is kept as it is without copying or
    // flushing.
    const QRectF part = VivuTileMemo::surfacePartOfDamage(damage, region, surface);
    if (!part.isEmpty()) {
        if (!VivuTileMemo::copyTexturePart(surface, texture, part))
            return QVariant();
        KMSurfaceFlush(surface);
    }

    // The tile object gets its own reference to the memo's surface.
    const QVariant tile = tileObjectWithSurface(KMSurfaceRetain(surface));
    TileMaking updated = *making;
    updated.parts = parts;
    updated.backgroundSerial = records->serialOfTile(background);
    updated.contentSerial = contentSerial;
    // The copied part is moved from region-relative to layout coordinates. For example, a part at
    // (10, 20) in a region at (256, 512) is recorded at (266, 532).
    m_remembered.keepUpdated(tile, region, stamp, part.isEmpty() ? QRectF() : part.translated(region.topLeft()),
                             updated);
    return tile;
}

TBNArrayListRef QBTClipElementCompNode::evaluateOutputAtIndex(qint64 index, const QList<TBNArrayListRef>& inputLists,
                                                             QVariantMap& context)
{
    VivuTileMemo* memo = memoForOwner();
    const QVariant regionValue = context.value(kVivuPatchCtxKey_RequestedTileRegion);
    // Without a memo, an evaluable context or a requested QRectF region, the base class renders as
    // it would without remembered tiles.
    if (!memo || !canEvalWithContext(context) || regionValue.metaType() != QMetaType::fromType<QRectF>())
        return VivuElementCompNode::evaluateOutputAtIndex(index, inputLists, context);
    const QRectF region = regionValue.toRectF();
    VivuTileStampCache& cache = VivuTileStampCache::inContext(context);
    const QRectF rod = regionOfDefinitionDuringEvaluation(cache);
    // A region of definition with a negative side is not tested; one that misses the region yields
    // the null marker and no tile.
    if (rod.width() >= 0 && rod.height() >= 0 && !rod.intersects(region))
        return TBNArrayListCreateWithObject(ZWNullValue());

    // The stamp of the whole stream up to this node's output; a match returns the remembered tile
    // untouched.
    std::optional<VivuTileStamp> stamp = VivuTileStampOfOutput(streamPatch(), primeOutput(), region, context, cache);
    if (stamp) {
        const QVariant remembered = m_remembered.tileForRegion(region, *stamp);
        if (remembered.isValid())
            return TBNArrayListCreateWithObject(remembered);
    }
    // The parts the stamp is made of (none while the stamp is unknown).
    const auto partsOf = [&](const std::optional<VivuTileStamp>& whole) -> std::optional<StampParts> {
        std::optional<VivuTileStamp> simple;
        return whole ? stampParts(region, context, cache, &simple) : std::nullopt;
    };
    std::optional<StampParts> parts = partsOf(stamp);
    // The background is the first object of the prime input's list, invalid when there is no
    // input.
    const QVariant background = inputLists.isEmpty() ? QVariant() : TBNArrayListFirstObject(inputLists.first());
    if (parts) {
        const QVariant updated = updateRememberedTile(region, *parts, *stamp, background, context);
        if (updated.isValid())
            return TBNArrayListCreateWithObject(updated);
    }
    TileMaking making;
    const QVariant tile = renderTile(inputLists, context, &making);
    // A tile that could not be rendered (no pool surface) gives an empty list, and nothing is
    // remembered.
    if (!tile.isValid())
        return TBNEmptyArrayList();
    if (!stamp) {
        // What the tile is made of may be known only now that it is rendered (layers that had dropped
        // their caches).
        stamp = VivuTileStampOfOutput(streamPatch(), primeOutput(), region, context, cache);
        parts = partsOf(stamp);
    }
    if (stamp && VivuSurfaceOfTileObject(tile)) {
        making.parts = parts ? *parts : StampParts();
        // A tile is remembered only when it has a stamp and a surface. Its making is kept only
        // when the parts are known, which later in-place updates need.
        m_remembered.keep(tile, region, *stamp, parts ? std::optional<TileMaking>(making) : std::nullopt);
    } else {
        // A tile that is not remembered is handed to the render cleanup instead.
        VivuTileMemo::giveBackWithRenderCleanup(tile, context, owner());
    }
    _doTileCleanupIfSurfaceMemoryPressure();
    return TBNArrayListCreateWithObject(tile);
}

// --- rendering

QVariant QBTClipElementCompNode::renderTileRegion(const QRectF&, const QList<TBNArrayListRef>& inputLists,
                                                 QVariantMap& context)
{
    TileMaking making;
    // The region is not used, and the making record is dropped: this path never feeds the memo.
    return renderTile(inputLists, context, &making);
}

QVariant QBTClipElementCompNode::renderTile(const QList<TBNArrayListRef>& inputLists, QVariantMap& context,
                                           TileMaking* making)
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
    const std::shared_ptr<VivuTileRecords> records = patch ? patch->tileRecords() : nullptr;
    making->backgroundSerial = records ? records->serialOfTile(background) : 0;
    // Other stays unless a single texture or nothing is drawn; an in-place update never matches
    // it.
    making->shows = Shows::Other;
    if (!subpatch) {
        // Without a sub-patch the background fills the tile with no evaluation.
        fillWithBackground(surface, background);
        KMSurfaceFlush(surface);
        return tileObjectWithSurface(surface);
    }

    // With output filters the sub-patch renders over a transparent background, and its output is
    // composited over the real one.
    const bool hasOutputFilters = plan.hasOutputFilters;
    const KMTextureRef backgroundTexture = VivuTextureOfTileObject(background);
    KMTextureRef mainTexture = backgroundTexture;
    std::optional<SubpatchEvaluation> evaluation;
    if (plan.evaluates) {
        // The sub-patch keeps its layer caches only when tiles are remembered, because their
        // stamps rely on them.
        evaluation.emplace(patch, subpatch, hasOutputFilters ? transparentBackground() : background,
                           transparentBackground(), context, memoForOwner() != nullptr);
        const QVariant content = evaluation->output();
        mainTexture = VivuTextureOfTileObject(content);
        making->contentSerial = records ? records->serialOfTile(content) : 0;
    }

    KMRect bounds = KMSurfaceGetBounds(surface);
    if (plan.belowFold) {
        KMSurfaceClear(surface);
        // Below the fold only rows 0 to maxYVisible are drawn on a cleared surface. For example, a
        // maxYVisible of 99 draws 100 rows and leaves the rest transparent.
        bounds.h = plan.maxYVisible + 1;
    }
    // Output filters need the real background composited under the content, because the sub-patch
    // rendered over a transparent one.
    if (mainTexture && hasOutputFilters && backgroundTexture) {
        drawTextures(surface, {backgroundTexture, mainTexture}, bounds);
    } else if (mainTexture) {
        drawTextures(surface, {mainTexture}, bounds);
        // Without evaluation mainTexture is the background's own texture, hence Background.
        making->shows = plan.evaluates ? Shows::Content : Shows::Background;
    } else if (backgroundTexture) {
        drawTextures(surface, {backgroundTexture}, bounds);
        making->shows = Shows::Background;
    } else {
        KMSurfaceClear(surface); // nothing to show: never the pool's old pixels
        making->shows = Shows::Nothing;
    }
    KMSurfaceFlush(surface);
    // The sub-patch's surfaces are given back only now that the tile is drawn and flushed.
    evaluation.reset();
    return tileObjectWithSurface(surface);
}

void QBTClipElementCompNode::releaseCachedSurfacesRecursively()
{
    // The composited layers node releases its surfaces first, then the base class releases its
    // own.
    if (VivuNode* node = compositedLayersNode())
        node->releaseCachedSurfacesRecursively();
    VivuElementCompNode::releaseCachedSurfacesRecursively();
}
