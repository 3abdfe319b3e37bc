/*
 * Implements tiled evaluation for render nodes. evaluateOutputAtIndex reads the tile region from
 * the context, makes a tile cache sized by the owning tiled patch on first need, and answers a
 * cached tile, the null marker outside the region of definition, or a fresh render. Pooled surface
 * tiles go to the cache, the context's clean-up list or the patch, after which memory pressure may
 * make upstream nodes release surfaces. The node also keeps a stack of saved tile caches and the
 * script parameter values that subclasses compute.
 */
#include "VivuNode.h"

#include "TBNArrayList.h"
#include "VivuPatch.h"
#include "VivuRenderSettings.h"
#include "VivuScriptParameter.h"
#include "VivuTileStampCache.h"
#include "VivuTiledPatch.h"
#include "ZWCoder.h"
#include "ZWLog.h"
#include "ZWMutableArray.h"
#include "ZWStringFormat.h"
#include "ZWXSurfacePool.h"

ZW_DEFINE_CLASS_WITH_PROPERTIES(VivuNode, VivuLayerOwnedBaseNode)

void VivuNode::defineProperties(ZWClassInfo& info)
{
    // Copies share the parameter objects.
    info.addProperty("scriptParameters", &VivuNode::scriptParameters, &VivuNode::setScriptParameters)
        .archived("Vivu::scriptParams", ZWArchiveOption::WhenSet);
}

VivuNode::~VivuNode() = default;

QString VivuNode::packageIdentifier() const
{
    return QStringLiteral("com.tavrin.inronode.") + className();
}

QString VivuNode::description() const
{
    return ZWFormat(QStringLiteral("<%@: %p, tag %ld -- '%@'>"), className(), static_cast<const void*>(this), tag(),
                    name());
}

TBNArrayListRef VivuNode::evaluateOutputAtIndex(qint64, const QList<TBNArrayListRef>& inputLists,
                                                QVariantMap& context)
{
    // A node that cannot evaluate in this context gives an empty list rather than a null marker.
    if (!canEvalWithContext(context))
        return TBNEmptyArrayList();

    const QVariant regionValue = context.value(kVivuPatchCtxKey_RequestedTileRegion);
    // The region must be stored in the context as a QRectF; any other type, or none, renders
    // nothing.
    if (regionValue.metaType() != QMetaType::fromType<QRectF>()) {
        ZWLog(QStringLiteral("** node '%@': unable to render, no region specified in eval context"), name());
        return TBNEmptyArrayList();
    }
    const QRectF region = regionValue.toRectF();

    auto* tiledOwner = dynamic_cast<VivuTiledPatch*>(owner());
    bool caching = cachesTiles();
    // The cache is made only on the first caching evaluation and only under a tiled patch, which
    // supplies the tile size; otherwise tiles render without a cache.
    if (!m_tileCache && caching) {
        if (tiledOwner) {
            m_tileCache = std::make_shared<JXTTileCache>(tiledOwner->tileSize());
            m_tileCache->setName(name());
        } else {
            ZWLog(QStringLiteral("** %s, %@: can't create tileCache, owner not set"), ZW_METHOD_NAME, this);
        }
    }

    auto cleanupList = ZWObjectFromVariant<ZWMutableArray>(context.value(kVivuPatchCtxKey_SurfaceCleanupStack));
    const bool pooledTiles = usesPatchSourcedSurfacesAsTiles();
    if (pooledTiles) {
        if (m_tileCache) {
            auto* streamOwner = streamPatch();
            // The source pool is set again on every pooled evaluation, following the current
            // stream patch.
            m_tileCache->setSourceSurfacePool(streamOwner ? streamOwner->surfacePool() : nullptr);
        }
        // Without caching and without a clean-up list the surface would have nowhere to go, so
        // caching is forced.
        if (!caching && !cleanupList) {
            ZWLog(QStringLiteral("** %s: no-cache requested for '%@', but no cleanup stack available for surfaces, "
                                 "so will cache"),
                  ZW_METHOD_NAME, name());
            caching = true;
        }
    }

    QVariant result;
    // A cache miss gives an invalid QVariant, which falls through to rendering.
    if (caching && m_tileCache)
        result = m_tileCache->objectForRegion(region);
    if (!result.isValid()) {
        const QRectF rod = regionOfDefinition();
        // A negative width or height skips the test, so an unbounded node always renders; e.g.
        // definition (0,0,100,100) misses tile (200,0,256,256) and gives the null marker without
        // rendering.
        if (rod.width() >= 0 && rod.height() >= 0 && !rod.intersects(region))
            result = ZWNullValue();
        else
            result = renderTileRegion(region, inputLists, context);
        // Only valid results are cached, null markers included, so a render that gave none is
        // tried again next time.
        if (caching && result.isValid()) {
            if (m_tileCache) {
                m_tileCache->setObject(result, region);
            } else if (pooledTiles && !ZWIsNullValue(result)) {
                // No cache to keep the tile and no clean-up list to hand it to: the patch gives it back
                // after the render.
                if (auto* patch = dynamic_cast<VivuPatch*>(owner()))
                    patch->_keepTileSurfaceUntilRenderCleanup(result);
                else
                    ZWLog(QStringLiteral("*** %s: tile of '%@' has no patch to go back to -- will leak"),
                          ZW_METHOD_NAME, name());
            }
        }
    }

    if (pooledTiles) {
        // Uncached pooled tiles go to the caller's clean-up list; null markers are not surfaces
        // and are left out.
        if (!caching && cleanupList && result.isValid() && !ZWIsNullValue(result))
            cleanupList->addObject(result);
        // The pressure check runs after every pooled evaluation, whether the tile was cached or
        // not.
        _doTileCleanupIfSurfaceMemoryPressure();
    }
    return result.isValid() ? TBNArrayListCreateWithObject(result) : TBNEmptyArrayList();
}

QRectF VivuNode::regionOfDefinitionDuringEvaluation(VivuTileStampCache& cache) const
{
    // The first request in an evaluation computes and stores the region; later requests for this
    // node read the stored value.
    if (const std::optional<QRectF> known = cache.regionOfDefinitionOf(this))
        return *known;
    const QRectF region = regionOfDefinitionUsingCache(&cache);
    cache.setRegionOfDefinition(region, this);
    return region;
}

void VivuNode::setNeedsRender()
{
    // Purging keeps the cache object, whereas invalidateCaches drops it.
    if (m_tileCache)
        m_tileCache->purge();
}

void VivuNode::invalidateCaches()
{
    // Releasing the cache purges it.
    m_tileCache.reset();
    m_computedScriptParameterValues.clear();
}

QVariant VivuNode::renderTileRegion(const QRectF&, const QList<TBNArrayListRef>&, QVariantMap&)
{
    return QVariant();
}

void VivuNode::saveTileCache()
{
    if (!m_hasTileCacheStack) {
        m_tileCacheStack.reserve(4);
        m_hasTileCacheStack = true;
    }
    // A null cache is pushed as it is and stands for none.
    m_tileCacheStack.append(m_tileCache);
}

void VivuNode::restoreTileCache()
{
    // Popping an empty stack is logged and keeps the current cache.
    if (m_tileCacheStack.isEmpty()) {
        ZWLog(QStringLiteral("** %s: no stack"), ZW_METHOD_NAME);
        return;
    }
    m_tileCache = m_tileCacheStack.takeLast();
}

ZWObjectPtr VivuNode::renderInCairoBitmap(const ZWObjectPtr& destination, const QList<TBNArrayListRef>&,
                                         QVariantMap& context)
{
    // Only input 0 is followed; its upstream owner must be a stream node, and that node gets no
    // input lists.
    const TBNInputPtr input = primeInput();
    if (!input)
        return nullptr;
    const TBNOutputPtr upstreamOutput = input->connectedOutput();
    auto* upstream = upstreamOutput ? dynamic_cast<ZWStreamNode*>(upstreamOutput->owner()) : nullptr;
    if (!upstream)
        return nullptr;
    return upstream->renderInCairoBitmap(destination, {}, context);
}

void VivuNode::_doTileCleanupIfSurfaceMemoryPressure()
{
    auto* patch = dynamic_cast<VivuTiledPatch*>(owner());
    if (!patch)
        return;
    const std::shared_ptr<ZWXSurfacePool> pool = patch->surfacePool();
    if (!pool)
        return;
    const VivuRenderSettingsPtr settings = patch->renderSettings();
    const double tileCost = VivuRenderSettings::tileSurfaceCostInMB(patch->tileSize());
    // Without render settings on the patch, the limit of default settings is used.
    const double limit = settings ? settings->surfaceMemoryLimitInMB() : VivuRenderSettings().surfaceMemoryLimitInMB();
    // Use is estimated as surface count times one tile's cost and recomputed after each release;
    // e.g. 300 surfaces at 0.25 MB is 75 MB.
    const auto memoryInUse = [&] { return double(pool->surfaceCount()) * tileCost; };
    if (!(memoryInUse() > limit))
        return;

    const QString before = pool->description();
    for (const TBNInputPtr& input : inputs()) {
        const TBNOutputPtr upstreamOutput = input->connectedOutput();
        auto* upstream = upstreamOutput ? dynamic_cast<VivuNode*>(upstreamOutput->owner()) : nullptr;
        if (!upstream)
            continue;
        upstream->releaseCachedSurfacesRecursively();
        // Releasing stops once use falls below 90% of the limit; e.g. with a 100 MB limit it stops
        // below 90 MB.
        if (memoryInUse() < limit * 0.9)
            break;
    }
    // Once over the limit, the pool is purged whether or not the releases got use below the
    // target.
    pool->purgePool();
    const QString after = pool->description();
    // A line is logged only when purging changed the pool's description.
    if (after != before)
        ZWLog(QStringLiteral("%s '%@' finished, did clean, now:\n%@\n--- was:\n%@"), ZW_METHOD_NAME, name(), after,
              before);
}

void VivuNode::setScriptParameters(const QList<VivuScriptParameterPtr>& parameters)
{
    m_scriptParameters = parameters;
    // New parameters drop the values computed for the old ones.
    m_computedScriptParameterValues.clear();
}

QVariant VivuNode::computedValueForScriptParameterNamed(const QString& name) const
{
    // A null name gives none.
    if (name.isNull())
        return QVariant();
    return m_computedScriptParameterValues.value(name);
}

void VivuNode::_setComputedValueForScriptParameterNamed(const QVariant& value, const QString& name)
{
    if (name.isNull())
        return;
    // An invalid value removes the entry, so the map holds only valid values.
    if (value.isValid())
        m_computedScriptParameterValues.insert(name, value);
    else
        m_computedScriptParameterValues.remove(name);
}

void VivuNode::encodeWithCoder(ZWCoder& coder) const
{
    VivuLayerOwnedBaseNode::encodeWithCoder(coder);
    encodeProperties(coder, staticClassInfo());
}

bool VivuNode::initWithCoder(ZWCoder& coder)
{
    // VivuNode's properties are decoded only after the base class succeeded.
    return VivuLayerOwnedBaseNode::initWithCoder(coder) && decodeProperties(coder, staticClassInfo());
}
