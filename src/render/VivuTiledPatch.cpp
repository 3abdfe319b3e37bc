/*
 * Builds and maintains the tiled patch of a screen or element. The constructor sets the canvas
 * size, timing and tile size directly. createWithSuperpatch and setSuperpatch tie a sub-patch to
 * its superpatch's pool, render settings and values. Every change to the layer stack or the output
 * filters passes through layerCompositingOrderWasModifiedAtIndex into reconnectNodesForLayerStack,
 * which rewires the layers' output nodes from bottom to top. Expanded layers are stored as raw
 * pointers with weak references, and render-group indexes are rebuilt each time they are needed.
 * After a render, the patch purges the tile caches that draw from its pool, then asks each element
 * sub-patch to clean up.
 */
#include "VivuTiledPatch.h"

#include "VivuElementCompNode.h"
#include "VivuLayer.h"
#include "VivuNode.h"
#include "VivuRenderSettings.h"
#include "VivuSubpatchOwner.h"
#include "VivuTileRecords.h"
#include "ZWCoder.h"
#include "ZWLog.h"
#include "ZWStringFormat.h"
#include "ZWXSurfacePool.h"

#include <algorithm>

ZW_DEFINE_CLASS_WITH_PROPERTIES(VivuTiledPatch, VivuPatch)

namespace {
const QString kOutputFilterNodesKey = QStringLiteral("Vivu::outputFilterNodes");

VivuSubpatchOwner* elementOf(const VivuLayer* layer)
{
    // dynamic_cast cannot add constness, so the layer is cast to non-const first. A layer that is
    // not a VivuSubpatchOwner gives null, which callers treat as not an element.
    return dynamic_cast<VivuSubpatchOwner*>(const_cast<VivuLayer*>(layer));
}

TBNOutputPtr primeOutputOfOutputNode(const VivuLayer* layer)
{
    // Null for a null layer or for a layer without an output node.
    const VivuLayerOwnedBaseNodePtr node = layer ? layer->outputNode() : nullptr;
    return node ? node->primeOutput() : nullptr;
}
} // namespace

void VivuTiledPatch::defineProperties(ZWClassInfo& info)
{
    using T = VivuTiledPatch;
    // A decoded reference only: the superpatch's pool and values are taken when an element places the
    // patch again. Copies keep the reference and name their export apart (deepCopyWithAppliedMappingPtr).
    info.addProperty("superpatch", &T::superpatch, &T::setSuperpatch)
        .archived("Vivu::superPatch", ZWArchiveOption::Conditional | ZWArchiveOption::WhenSet)
        .decodedInto(&T::m_superpatch)
        .weak()
        .notCopied();
    info.addProperty("exportName", &T::exportName, &T::setExportName).archived("Vivu::exportName").notCopied();
}

VivuTiledPatch::VivuTiledPatch(std::shared_ptr<ZWXSurfacePool> surfacePool,
                               std::shared_ptr<ZWJSContainer> sharedJSContainer)
    : VivuPatch(std::move(surfacePool), std::move(sharedJSContainer)), m_tileRecords(std::make_shared<VivuTileRecords>())
{
    // The canvas size and timing of a new tiled patch are set directly: a sub-patch made with its
    // superpatch's pool must not purge it.
    _storeCanvasSize(defaultCanvasSize());
    // Starts at 100 frames and 24 frames per second. createWithSuperpatch overwrites this with the
    // superpatch's timing.
    _storeTiming(100, 24);
    // The canvas was just set to 640 × 360, which fits within 8000 on both sides, so a new patch
    // renders as a single 640 × 360 tile.
    applyTileSizeRule();
}

VivuTiledPatch::~VivuTiledPatch() = default;

std::shared_ptr<VivuTiledPatch> VivuTiledPatch::createWithSuperpatch(const std::shared_ptr<VivuTiledPatch>& superpatch)
{
    if (!superpatch) {
        ZWLog(QStringLiteral("*** %s: tried to init with nil superpatch"), ZW_METHOD_NAME);
        return nullptr;
    }
    std::shared_ptr<ZWJSContainer> container = superpatch->jsContainer();
    // A missing container is only logged; the sub-patch is still made, with a null container.
    if (!container)
        ZWLog(QStringLiteral("** %s: superpatch doesn't have js container (%@)"), ZW_METHOD_NAME, superpatch);
    auto patch = std::make_shared<VivuTiledPatch>(superpatch->surfacePool(), container);
    // A new sub-patch starts as long as its superpatch; a placed or decoded one keeps its own length.
    patch->_storeTiming(superpatch->durationInFrames(), superpatch->framesPerSecond());
    // This runs after the timing is stored, so takeValuesFromSuperpatch keeps the duration just
    // set and takes only the frame rate and canvas size.
    patch->setSuperpatch(superpatch);
    return patch;
}

QString VivuTiledPatch::description() const
{
    const auto super = superpatch();
    return ZWFormat(QStringLiteral("<%@: %p -- '%@', %i nodes, interface in/out %i/%i%@>"), className(),
                    static_cast<const void*>(this), name(), static_cast<qint64>(allNodes().size()),
                    static_cast<qint64>(inputBindingKeys().size()), static_cast<qint64>(outputBindingKeys().size()),
                    super ? ZWFormat(QStringLiteral(", subpatch of %p"), static_cast<const void*>(super.get()))
                          : QString());
}

// --- superpatch and document

void VivuTiledPatch::setSuperpatch(const std::shared_ptr<VivuTiledPatch>& superpatch)
{
    // The pool is replaced only when the superpatch has one and it differs from this patch's.
    // invalidateCaches runs while the old pool is still in place.
    if (superpatch && superpatch->surfacePool() && superpatch->surfacePool() != surfacePool()) {
        invalidateCaches();
        setSurfacePool(superpatch->surfacePool());
    }
    if (superpatch)
        setRenderSettings(superpatch->renderSettings());
    // m_superpatch is set before the values are taken. A null superpatch only clears the weak
    // reference and leaves the pool, settings and values as they were.
    m_superpatch = superpatch;
    if (superpatch)
        takeValuesFromSuperpatch(*superpatch);
}

std::shared_ptr<VivuTileRecords> VivuTiledPatch::tileRecords() const
{
    const std::shared_ptr<VivuTiledPatch> super = superpatch();
    // Recursing up the chain means every sub-patch under one root answers the root's records. This
    // patch's own records are answered only when no superpatch is alive.
    return super ? super->tileRecords() : m_tileRecords;
}

void VivuTiledPatch::takeValuesFromSuperpatch(const VivuTiledPatch& superpatch)
{
    // Keeps this patch's own duration; only the frame rate comes from the superpatch.
    _storeTiming(durationInFrames(), superpatch.framesPerSecond());
    _internalSetCanvasSize(superpatch.canvasSize());
    _updateValuesInJSEnv();
}

void VivuTiledPatch::setDocument(VivuDocumentServices* document)
{
    m_document = document;
    // Render groups are dropped for any document, null included.
    m_layerRenderGroups.clear();
    if (!document)
        return;
    const QList<VivuLayerPtr> stack = layers();
    for (const VivuLayerPtr& layer : stack) {
        layer->setOwner(this);
        layer->setLayerCompNeedsRender();
    }
    // Passing the top index marks every layer for render: with 5 layers, index 4 gives end =
    // min(5, 6) = 5.
    if (!stack.isEmpty())
        layerCompositingOrderWasModifiedAtIndex(layerCount() - 1);
}

VivuDocumentServices* VivuTiledPatch::documentServices() const
{
    if (m_document)
        return m_document;
    const auto super = superpatch();
    return super ? super->documentServices() : nullptr;
}

// --- tiles

QSizeF VivuTiledPatch::tileSize() const
{
    // A positive width below 1, such as 0.5, is only logged. The default tile size is used only
    // when a side is not above 0.
    if (m_tileSize.width() < 1)
        ZWLog(QStringLiteral("** %s: invalid tilesize: %@"), ZW_METHOD_NAME, this);
    if (!(m_tileSize.width() > 0 && m_tileSize.height() > 0)) {
        ZWLog(QStringLiteral("*** tile size is zero (should be set when patch is created), patch: '%@'"), name());
        return defaultTileSize();
    }
    return m_tileSize;
}

KMSurfaceRef VivuTiledPatch::tileSurfaceFromPool() const
{
    const auto pool = surfacePool();
    // Null when the patch has no pool.
    return pool ? pool->surfaceWithSize(tileSize()) : nullptr;
}

void VivuTiledPatch::applyTileSizeRule()
{
    const QSizeF canvas = canvasSize();
    // Both sides must fit. A 1920 × 1080 canvas becomes one 1920 × 1080 tile, while a 9000 × 500
    // canvas is cut into 256 × 256 tiles.
    if (canvas.width() <= kMaximumSingleTileSide && canvas.height() <= kMaximumSingleTileSide)
        m_tileSize = canvas;
    else
        m_tileSize = defaultTileSize();
}

void VivuTiledPatch::didSetCanvasSize()
{
    applyTileSizeRule();
    invalidateCaches();
}

void VivuTiledPatch::setCanvasSize(const QSizeF& size)
{
    VivuPatch::setCanvasSize(size);
    if (!superpatch())
        return;
    const QSizeF now = canvasSize();
    // Sizes are truncated to whole pixels before comparing, so asking for 800.7 × 600 and getting
    // 800 × 600 logs nothing.
    if (static_cast<qint64>(size.width()) != static_cast<qint64>(now.width())
        || static_cast<qint64>(size.height()) != static_cast<qint64>(now.height())) {
        ZWLog(QStringLiteral("** %s, %@: warning -- this does not have the expected effect because this patch is a "
                             "subpatch. You should set the size on the superpatch instead. (%@, now %ld*%ld)"),
              ZW_METHOD_NAME, this, ZWStringFromSize(size), static_cast<qint64>(now.width()),
              static_cast<qint64>(now.height()));
    }
}

void VivuTiledPatch::invalidateCaches()
{
    VivuPatch::invalidateCaches();
    const auto super = superpatch();
    // Only a difference in width triggers the resync; a superpatch whose height alone differs is
    // not followed here.
    if (super && super->canvasSize().width() != canvasSize().width())
        takeValuesFromSuperpatch(*super);
}

// --- export name

QString VivuTiledPatch::validateExportName(const QString& name)
{
    // A null name stays null, while an empty name passes through and stays empty.
    if (name.isNull())
        return QString();
    QString valid = name;
    valid.replace(QLatin1Char(' '), QLatin1Char('_'));
    // For example, "My, title" becomes "My,_title" when the space is replaced, then "My_title"
    // when the comma is removed.
    for (const QChar removed : {QLatin1Char(','), QLatin1Char(':'), QLatin1Char(';'), QLatin1Char('\''),
                                QLatin1Char('"'), QLatin1Char('\\')})
        valid.remove(removed);
    return valid;
}

void VivuTiledPatch::setExportName(const QString& name)
{
    // A null name is turned into an empty string first, so m_exportName is never null.
    m_exportName = validateExportName(name.isNull() ? QStringLiteral("") : name);
}

// --- the stack

void VivuTiledPatch::insertLayer(const VivuLayerPtr& layer, qint64 index)
{
    VivuPatch::insertLayer(layer, index);
    // Only an element layer that is in the stack after VivuPatch::insertLayer is recorded as
    // expanded.
    if (layer && elementOf(layer.get()) && indexOfLayer(layer.get()) != VivuNotFound)
        m_expandedLayers.insert(layer.get(), layer);
}

void VivuTiledPatch::removeLayer(const VivuLayerPtr& layer)
{
    // The entry is removed by raw pointer before the base removal.
    if (layer)
        m_expandedLayers.remove(layer.get());
    VivuPatch::removeLayer(layer);
}

void VivuTiledPatch::removeAllLayers()
{
    m_expandedLayers.clear();
    VivuPatch::removeAllLayers();
}

void VivuTiledPatch::pruneExpandedLayers()
{
    // Drops entries whose layer has been destroyed. Only setExpanded calls this, so expired
    // entries can stay in the map until then.
    for (auto it = m_expandedLayers.begin(); it != m_expandedLayers.end();) {
        if (it.value().expired())
            it = m_expandedLayers.erase(it);
        else
            ++it;
    }
}

void VivuTiledPatch::setExpanded(bool expanded, const VivuLayerPtr& layer)
{
    if (!layer)
        return;
    pruneExpandedLayers();
    if (expanded)
        m_expandedLayers.insert(layer.get(), layer);
    else
        m_expandedLayers.remove(layer.get());
}

bool VivuTiledPatch::isLayerExpanded(const VivuLayer* layer) const
{
    const auto it = m_expandedLayers.constFind(layer);
    // The locked pointer must equal the key. An entry left by a destroyed layer has expired, so it
    // never matches a new layer that reuses the same address.
    return it != m_expandedLayers.constEnd() && it.value().lock().get() == layer;
}

QList<VivuLayerPtr> VivuTiledPatch::layersIncludingExpandedElementSublayers() const
{
    QList<VivuLayerPtr> result;
    for (const VivuLayerPtr& layer : layers()) {
        // A hidden layer is skipped together with its sub-patch's layers, even when it is
        // expanded.
        if (layer->isHiddenFromEditing())
            continue;
        result.append(layer);
        VivuSubpatchOwner* element = elementOf(layer.get());
        if (!element || !isLayerExpanded(layer.get()))
            continue;
        if (const VivuPatchPtr subpatch = element->subpatch())
            result.append(subpatch->layersIncludingExpandedElementSublayers());
    }
    return result;
}

void VivuTiledPatch::setLayerRenderGroups(const QList<QList<VivuLayerPtr>>& groups)
{
    m_layerRenderGroups = groups;
}

QHash<const VivuLayer*, qint64> VivuTiledPatch::renderGroupIndexes() const
{
    QHash<const VivuLayer*, qint64> indexes;
    for (qint64 g = 0; g < m_layerRenderGroups.size(); ++g) {
        // Each insert overwrites the last, so groups [[A, B], [B, C]] give A → 0, B → 1 and C → 1.
        for (const VivuLayerPtr& layer : m_layerRenderGroups.at(g))
            indexes.insert(layer.get(), g);
    }
    return indexes;
}

VivuLayerPtr VivuTiledPatch::layerWithRenderVisibilityBelowLayer(const VivuLayer* layer) const
{
    VivuLayerPtr answer = VivuPatch::layerWithRenderVisibilityBelowLayer(layer);
    // Without render groups, the base answer stands.
    if (!answer || m_layerRenderGroups.isEmpty())
        return answer;
    const QHash<const VivuLayer*, qint64> groups = renderGroupIndexes();
    const qint64 group = groups.value(layer, -1);
    // A layer in no group (-1) is never restricted. A grouped layer loses an answer that lies in
    // another group or in none: a layer in group 0 above a layer in no group gets null, because -1
    // != 0.
    if (group >= 0 && groups.value(answer.get(), -1) != group)
        return nullptr;
    return answer;
}

void VivuTiledPatch::setOutputFilterNodes(const QList<VivuNodePtr>& nodes)
{
    // QList equality compares the shared pointers element by element, so an equal list skips both
    // the render marks and the rewire.
    if (nodes == m_outputFilterNodes)
        return;
    m_outputFilterNodes = nodes;
    // The filters cover the whole composite, so the top index is passed and every layer is marked.
    layerCompositingOrderWasModifiedAtIndex(layerCount() - 1);
}

void VivuTiledPatch::layerCompositingOrderWasModifiedAtIndex(qint64 index)
{
    VivuPatch::layerCompositingOrderWasModifiedAtIndex(index);
    // Marks from the top (index 0) down to one below the change: a change at index 2 in a 6-layer
    // stack gives end = min(6, 4) = 4 and marks layers 0 to 3. VivuNotFound skips the marking but
    // still marks the filters and rewires.
    if (index != VivuNotFound) {
        const QList<VivuLayerPtr> stack = layers();
        const qint64 end = std::min<qint64>(stack.size(), index + 2);
        for (qint64 i = 0; i < end; ++i)
            stack.at(i)->setLayerCompNeedsRender();
    }
    // The filters sit over the whole stack, so they are marked whatever the index.
    for (const VivuNodePtr& filter : std::as_const(m_outputFilterNodes))
        filter->setNeedsRender();
    reconnectNodesForLayerStack();
}

void VivuTiledPatch::reconnectNodesForLayerStack()
{
    // Used by the bottom visible layer, and by any grouped layer whose nearest visible layer below
    // lies outside its group.
    const TBNOutputPtr background = outputForInputBinding(kVivuPatchPublishedInput_BackgroundImage);
    TBNOutputPtr top;
    const QList<VivuLayerPtr> stack = layers();
    const QHash<const VivuLayer*, qint64> groups = renderGroupIndexes();

    // Bottom to top. The nearest render-visible layer seen so far is the answer of
    // layerWithRenderVisibilityBelowLayer for the current layer (restricted by render groups the same
    // way), found without searching the stack again for every layer.
    const VivuLayer* nearestVisibleBelow = nullptr;
    // Index 0 is the top of the stack, so the loop walks from the last index upward.
    for (qint64 i = stack.size() - 1; i >= 0; --i) {
        const VivuLayer* layer = stack.at(i).get();
        if (!layer->isVisibleInRender())
            continue;
        const VivuLayerOwnedBaseNodePtr outputNode = layer->outputNode();
        const VivuLayerOwnedBaseNodePtr sourceNode = layer->sourceNode();
        const VivuLayer* belowLayer = nearestVisibleBelow;
        // A layer in no group keeps the nearest visible layer below it; a grouped layer falls back
        // to the background when that layer is outside its group.
        if (belowLayer && !groups.isEmpty()) {
            const qint64 group = groups.value(layer, -1);
            if (group >= 0 && groups.value(belowLayer, -1) != group)
                belowLayer = nullptr;
        }
        const TBNOutputPtr below = belowLayer ? primeOutputOfOutputNode(belowLayer) : background;

        // An element's comp node takes the layer below on its prime input. Otherwise the layer's
        // own output node takes it, on input 1 when the node has two or more inputs and on input 0
        // when it has one.
        if (auto* elementComp = dynamic_cast<VivuElementCompNode*>(sourceNode.get())) {
            if (const TBNInputPtr input = elementComp->primeInput())
                input->connectToOutput(below);
        } else if (outputNode && outputNode->owner() == this && !outputNode->inputs().isEmpty()) {
            const TBNInputPtr input = outputNode->inputs().size() >= 2 ? outputNode->inputAtIndex(1)
                                                                       : outputNode->inputAtIndex(0);
            input->connectToOutput(below);
        }
        // top tracks the last visible layer processed, which ends as the topmost one. A visible
        // layer without an output node sets it to null.
        top = outputNode ? outputNode->primeOutput() : nullptr;
        // Set even when no input was connected, so the next visible layer up still composites over
        // this one.
        nearestVisibleBelow = layer;
    }

    // Every layer hears which layer lies directly below it, whatever its visibility. Bottom to top, so
    // that a clip layer sets up its mask after the layer below it has let go of an earlier one.
    for (qint64 i = stack.size() - 1; i >= 0; --i) {
        // Index i + 1 is the layer directly below. The bottom layer gets null and the background
        // output.
        const VivuLayerPtr belowLayer = i + 1 < stack.size() ? stack.at(i + 1) : nullptr;
        const TBNOutputPtr belowOutput = belowLayer ? primeOutputOfOutputNode(belowLayer.get()) : background;
        stack.at(i)->wasPlacedAboveLayer(belowLayer, belowOutput);
    }

    // Without a top output the filters are not connected, and a null output is published.
    if (top) {
        for (const VivuNodePtr& filter : std::as_const(m_outputFilterNodes)) {
            if (const TBNInputPtr input = filter->primeInput())
                input->connectToOutput(top);
            // Each filter's output feeds the next one. A filter without a prime input is not
            // connected, but its output still becomes the end of the chain.
            top = filter->primeOutput();
        }
    }
    setOutputBinding(top, kVivuPatchPublishedOutput_CompositedLayers);
}

// --- render

void VivuTiledPatch::cleanupAfterEvalRender()
{
    VivuPatch::cleanupAfterEvalRender();
    _cleanupSurfacesUsedByTiles();
    // Each element sub-patch runs its own cleanupAfterEvalRender after this patch's caches are
    // purged.
    for (const VivuPatchPtr& subpatch : elementSubpatches())
        subpatch->cleanupAfterEvalRender();
}

void VivuTiledPatch::_cleanupSurfacesUsedByTiles()
{
    const auto pool = surfacePool();
    for (const TBNNodePtr& node : nodeEnumerator()) {
        auto* renderNode = dynamic_cast<VivuNode*>(node.get());
        // Nodes controlled by a layer are skipped, and below, caches whose source pool is not this
        // patch's pool are left alone.
        if (!renderNode || renderNode->controllingLayer())
            continue;
        const JXTTileCachePtr cache = renderNode->tileCache();
        if (cache && cache->sourceSurfacePool() == pool)
            cache->purge();
    }
}

// --- copy and archive

std::shared_ptr<ZWStreamPatch> VivuTiledPatch::deepCopyWithAppliedMappingPtr(TBNNodeMapping* mapping) const
{
    std::shared_ptr<ZWStreamPatch> base = VivuPatch::deepCopyWithAppliedMappingPtr(mapping);
    auto copy = std::dynamic_pointer_cast<VivuTiledPatch>(base);
    // When the base copy is not a VivuTiledPatch, it is returned without the steps below.
    if (!copy)
        return base;
    // Assigned directly because the property is marked notCopied. setSuperpatch is not called, so
    // the copy takes no pool, settings or values from the superpatch here.
    copy->m_superpatch = m_superpatch;
    // For example, "intro" gives "intro-copy", and copying that copy gives "intro-copy-copy".
    copy->setExportName(ZWFormat(QStringLiteral("%@-copy"), m_exportName));
    QList<VivuNodePtr> filters;
    for (const VivuNodePtr& filter : m_outputFilterNodes) {
        // Filters are matched by name in the copy. A filter with no same-named VivuNode in the
        // copy is left out of the list.
        if (auto node = std::dynamic_pointer_cast<VivuNode>(copy->nodeNamed(filter->name())))
            filters.append(node);
    }
    // Assigned directly, so the copy's stack is not rewired here.
    copy->m_outputFilterNodes = filters;
    return copy;
}

void VivuTiledPatch::encodeWithCoder(ZWCoder& coder) const
{
    VivuPatch::encodeWithCoder(coder);
    encodeProperties(coder, staticClassInfo());
    // Written for the record only: the element that owns the patch places its filters again.
    if (!m_outputFilterNodes.isEmpty())
        coder.encodeValue(ZWClassInfo::toVariant(m_outputFilterNodes), kOutputFilterNodesKey);
}

bool VivuTiledPatch::initWithCoder(ZWCoder& coder)
{
    // Evaluation stops at the first false: a failed base decode, a failed property decode or a
    // coder failure each answers false.
    return VivuPatch::initWithCoder(coder) && decodeProperties(coder, staticClassInfo()) && !coder.hasFailed();
}
