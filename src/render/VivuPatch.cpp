/*
 * Keeps a composition's layer stack, canvas, timeline settings and timeline control events, and
 * runs node scripts in the patch's interpreter. Layers are held top first: index 0 is the top and
 * the layer below is at index + 1. A layer that is an element with a sub-patch turns the patch
 * into a tree, which the lookups, timing setters and frame conversions walk recursively. Changes
 * to timing and canvas are pushed both to element sub-patches and into the script environment.
 * Control events stay sorted by frame, with a sort level numbering each event within its frame.
 */
#include "VivuPatch.h"

#include "TBNNodeObserver.h"
#include "VivuCanvasElement.h"
#include "VivuElement.h"
#include "VivuLayer.h"
#include "VivuNode.h"
#include "VivuRenderSettings.h"
#include "VivuRenderSupport.h"
#include "VivuSubpatchOwner.h"
#include "VivuTileMemo.h"
#include "VivuTimelineControlEvent.h"
#include "ZWCoder.h"
#include "ZWJSBridgeObject.h"
#include "ZWJSInterpreter.h"
#include "ZWJSTopLevelObjectParser.h"
#include "ZWJSValue.h"
#include "ZWNodeScripting.h"
#include "ZWLog.h"
#include "ZWStringFormat.h"
#include "ZWXSurfacePool.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cmath>

ZW_DEFINE_CLASS_WITH_PROPERTIES(VivuPatch, ZWStreamPatch)

const QString kVivuPatchPublishedInput_BackgroundImage = QStringLiteral("backgroundImage");
const QString kVivuPatchPublishedOutput_CompositedLayers = QStringLiteral("compositedLayers");
const QString kVivuPatchCtxKey_RequestedTileRegion = QStringLiteral("requestedTileRegion");
const QString kVivuPatchCtxKey_SurfaceCleanupStack = QStringLiteral("surfaceCleanupStack");
const QString kVivuPatchCtxKey_Canvas2DRenderDestination = QStringLiteral("canvas2DRenderDestination");
const QString kVivuPatchCtxKey_CanvasContainerOffset = QStringLiteral("canvasContainerOffset");
const QString kVivuPatchCtxKey_IsBelowFold = QStringLiteral("isBelowFold");
const QString kVivuPatchCtxKey_MaxYVisibleInLayout = QStringLiteral("maxYVisibleInLayout");
const QString kVivuPatchCtxKey_OSCDisplayModeForClipsWithVisualTriggers =
    QStringLiteral("oscDisplayModeForClipsWithVisualTriggers");
const QString kVivuPatchCtxKey_RequestedTilePart = QStringLiteral("requestedTilePart");

namespace {
// The canvas height; the width goes under the canvas property's own key.
const QString kViewportHKey = QStringLiteral("Vivu::viewportH");

// Returns the layer as a sub-patch owner (an element), or null for any other kind of layer; the
// const is cast away so callers can reach the element's sub-patch.
VivuSubpatchOwner* elementOf(const VivuLayer* layer)
{
    return dynamic_cast<VivuSubpatchOwner*>(const_cast<VivuLayer*>(layer));
}
} // namespace

// Properties marked decodedInto are read straight into the member, not through their setter, so
// the setter's checks and propagation do not run while decoding.
void VivuPatch::defineProperties(ZWClassInfo& info)
{
    using T = VivuPatch;
    // Decoding writes the timing members; initWithCoder repairs them and publishes the frame rate once
    // the layers (and their sub-patches) are read.
    info.addProperty("layers", &T::layers).archived("Vivu::layers", nullptr, &T::decodeLayers);
    // The control events are copied deeply, so a copied patch gets its own event objects.
    info.addProperty("controlEvents", &T::controlEvents, &T::setControlEvents)
        .archived("Vivu::controlEvents")
        .keptWhenMissing()
        .copied(ZWCopyMode::Deep);
    // The canvas width goes under this key through encodeCanvasSize; decodeCanvasSize reads both
    // sides back and bounds them.
    info.addProperty("canvasSize", &T::canvasSize, &T::setCanvasSize)
        .archived("Vivu::viewportW", &T::encodeCanvasSize, &T::decodeCanvasSize);
    info.addProperty("durationInFrames", &T::durationInFrames, &T::setDurationInFrames)
        .archived("Vivu::durationInFrames")
        .decodedInto(&T::m_durationInFrames);
    info.addProperty("framesPerSecond", &T::framesPerSecond, &T::setFramesPerSecond)
        .archived("Vivu::frameRate")
        .decodedInto(&T::m_fps);
    info.addProperty("rootScript", &T::storedRootScript, &T::setRootScript)
        .archived("Vivu::rootScript", ZWArchiveOption::WhenSet);
    info.addProperty("isAutokeyframingEnabled", &T::isAutokeyframingEnabled, &T::setAutokeyframingEnabled)
        .archived("Vivu::autokeyframe")
        .decodedInto(&T::m_autokeyframe);
    info.addProperty("autokeyframingPropertyMask", &T::autokeyframingPropertyMask, &T::setAutokeyframingPropertyMask)
        .archived("Vivu::autokeyframePropertyMask")
        .decodedInto(&T::m_autokeyframePropMask);
}

// A null surface pool is replaced with a new one. Construction then fixes the render state and
// sets 24 frames per second, which also reaches the script environment. It publishes the
// backgroundImage input at binding index 0 and starts the timeline with one pause event at frame
// 0.
VivuPatch::VivuPatch(std::shared_ptr<ZWXSurfacePool> surfacePool, std::shared_ptr<ZWJSContainer> sharedJSContainer)
    : ZWStreamPatch(surfacePool ? std::move(surfacePool) : std::make_shared<ZWXSurfacePool>(),
                    std::move(sharedJSContainer)),
      m_jsEnvironment(std::make_unique<ZWJSPatchEnvironment>(this)),
      m_renderSettings(VivuRenderSettings::create())
{
    setupFixedRenderState();
    m_layers.reserve(128);
    m_controlEvents.reserve(128);
    setFramesPerSecond(24);
    _updateValuesInJSEnv();
    addInputBindingWithType(0, kVivuPatchPublishedInput_BackgroundImage);
    addControlEvent(makeDefaultControlEvent());
}

VivuPatch::~VivuPatch()
{
    // Only layers whose owner is still this patch are told; a layer already given to another owner
    // is left alone.
    for (const VivuLayerPtr& layer : std::as_const(m_layers)) {
        if (layer->owner() == this)
            layer->_ownerIsGoingAway();
    }
}

void VivuPatch::setupFixedRenderState()
{
    // Calls the base class directly because this class's own setStreamSyncMode override only logs;
    // the mode is fixed at 1 here and again after decoding.
    ZWStreamPatch::setStreamSyncMode(1);
    setPrefersRenderSpeedToPrecision(true);
}

void VivuPatch::setStreamSyncMode(qint64)
{
    ZWLog(QStringLiteral("*** %s: should not be called"), ZW_METHOD_NAME);
}

bool VivuPatch::isCompatibleWithPatch(const ZWObject* other) const
{
    const auto* patch = dynamic_cast<const ZWStreamPatch*>(other);
    // Two patches are compatible only when the other is a stream patch that draws from the same
    // surface pool object.
    return patch && patch->surfacePool() == surfacePool();
}

VivuTimelineControlEventPtr VivuPatch::makeDefaultControlEvent()
{
    // The default event is a playback pause at frame 0.
    return std::make_shared<VivuTimelineControlEvent>(VivuTimelineControlEvent::TypePlayback,
                                                      QStringLiteral("pause"), 0);
}

// --- the layer stack

qint64 VivuPatch::indexOfLayer(const VivuLayer* layer) const
{
    // Looks the layer up by pointer identity, in time linear in the stack size; a null or absent
    // layer gives VivuNotFound.
    if (!layer)
        return VivuNotFound;
    for (qint64 i = 0; i < m_layers.size(); ++i) {
        if (m_layers.at(i).get() == layer)
            return i;
    }
    return VivuNotFound;
}

void VivuPatch::_setLayers(const QList<VivuLayerPtr>& layers)
{
    // Stores the list as it is: no owner is set and no change is announced; updateOwnedLayers can
    // set the owners of such a list.
    m_layers = layers;
}

void VivuPatch::updateOwnedLayers()
{
    // Iterates over a copy, so a setOwner call that touches the stack does not disturb the loop.
    const QList<VivuLayerPtr> layers = m_layers;
    for (const VivuLayerPtr& layer : layers)
        layer->setOwner(this);
}

void VivuPatch::addLayer(const VivuLayerPtr& layer)
{
    // New layers go on top of the stack.
    insertLayer(layer, 0);
}

void VivuPatch::insertLayer(const VivuLayerPtr& layer, qint64 index)
{
    // A null layer, or one already in the stack, is ignored, so a layer appears at most once. The
    // index is clamped: with 3 layers, index 7 appends at 3 and index -2 inserts at 0.
    if (!layer || indexOfLayer(layer.get()) != VivuNotFound)
        return;
    const VivuLayerPtr keep = layer;
    index = std::clamp<qint64>(index, 0, m_layers.size());
    m_layers.insert(index, keep);
    keep->setOwner(this);
    // Only an element layer refreshes the values in the script environment.
    if (elementOf(keep.get()))
        _updateValuesInJSEnv();
    layerCompositingOrderWasModifiedAtIndex(index);
}

void VivuPatch::removeLayer(const VivuLayerPtr& layer)
{
    const VivuLayerPtr keep = layer; // the argument may be an element of the list
    const qint64 index = indexOfLayer(keep.get());
    if (index == VivuNotFound)
        return;
    // Layers parented to the removed layer lose that parent before the layer leaves the stack.
    for (const VivuLayerPtr& other : std::as_const(m_layers)) {
        if (other->parentLayer().get() == keep.get())
            other->setParentLayer(nullptr);
    }
    keep->setOwner(nullptr);
    // The position is looked up again after setOwner returns instead of reusing index, and nothing
    // is removed if the layer is no longer in the list by then.
    const qint64 at = indexOfLayer(keep.get());
    if (at != VivuNotFound)
        m_layers.removeAt(at);
    layerCompositingOrderWasModifiedAtIndex(index);
}

void VivuPatch::removeAllLayers()
{
    const QList<VivuLayerPtr> layers = m_layers;
    for (const VivuLayerPtr& layer : layers)
        layer->setOwner(nullptr);
    m_layers.clear();
    layerCompositingOrderWasModifiedAtIndex(0);
}

void VivuPatch::replaceLayersWith(const QList<VivuLayerPtr>& layers)
{
    const QList<VivuLayerPtr> newLayers = layers;
    // The stack is emptied first, so every new layer, including one that was already there, passes
    // insertLayer's duplicate check. Old layers not in the new list are released; layers that stay
    // keep this patch as owner through addLayer.
    const QList<VivuLayerPtr> oldLayers = std::exchange(m_layers, {});
    for (const VivuLayerPtr& layer : oldLayers) {
        if (!newLayers.contains(layer))
            layer->setOwner(nullptr);
    }
    for (const VivuLayerPtr& layer : newLayers)
        addLayer(layer);
    layerCompositingOrderWasModifiedAtIndex(m_layers.size() - 1);
}

void VivuPatch::moveLayers(const QList<VivuLayerPtr>& layers, qint64 index)
{
    // Collects the distinct, non-null layers that are in this stack, in the order given.
    QList<VivuLayerPtr> moving;
    for (const VivuLayerPtr& layer : layers) {
        if (layer && !moving.contains(layer) && indexOfLayer(layer.get()) != VivuNotFound)
            moving.append(layer);
    }
    if (moving.isEmpty())
        return;
    // Only the first moving layer's position is compared: if it lies above the target, the target
    // shifts up by the number of layers removed. For example, with A,B,C,D, moving A to 3 gives
    // index 2 and the stack B,C,D, then B,C,A,D.
    if (indexOfLayer(moving.first().get()) < index)
        index -= moving.size();
    for (const VivuLayerPtr& layer : std::as_const(moving))
        m_layers.removeAt(indexOfLayer(layer.get()));
    index = std::clamp<qint64>(index, 0, m_layers.size());
    // The moved layers are put back next to each other, in the order they were listed.
    for (qint64 i = 0; i < moving.size(); ++i)
        m_layers.insert(index + i, moving.at(i));
    for (const VivuLayerPtr& layer : std::as_const(moving)) {
        layer->setOwner(this);
        layer->setLayerCompNeedsRender();
    }
    layerCompositingOrderWasModifiedAtIndex(m_layers.size() - 1);
}

void VivuPatch::layerCompositingOrderWasModifiedAtIndex(qint64)
{
}

namespace {

// Whether the layer's tiles are composited only by nodes that answer remembered tiles by what they are
// made of, the stamp of what lies below them included, and keep no tile cache: a change below the layer
// then shows in its stamps (its remembered tiles are brought up to date in place from the damage
// below), so it need not be marked for render.
bool compositingFollowsChangesBelow(const VivuLayer& layer)
{
    // The answer is always false while tile memos are off, and for canvas elements.
    if (!VivuTileMemo::isEnabled() || dynamic_cast<const VivuCanvasElement*>(&layer))
        return false;
    // A missing node, or one that is not a VivuNode, counts as following; a VivuNode must remember
    // tiles by stamp and have no tile cache.
    const auto remembersByStamp = [](const TBNNode* node) {
        const auto* renderNode = dynamic_cast<const VivuNode*>(node);
        return !renderNode || (renderNode->remembersTilesByStamp() && !renderNode->tileCache());
    };
    const VivuLayerOwnedBaseNodePtr comp = layer.ownedNodeForRole(kVivuLayerNodeRole_Comp);
    if (!remembersByStamp(comp.get()))
        return false;
    const auto* element = dynamic_cast<const VivuElement*>(&layer);
    if (!element)
        return true;
    // An element marks its source node and the node its sub-patch composites with (output filters keep
    // tile caches); a filter between its source and its comp node is marked as before.
    const TBNInputPtr compInput = comp ? comp->primeInput() : nullptr;
    const TBNOutputPtr foreground = compInput ? compInput->connectedOutput() : nullptr;
    if (comp && foreground && foreground->owner() != layer.sourceNode().get())
        return false;
    const VivuPatchPtr subpatch = element->subpatch();
    const TBNOutputPtr composited =
        subpatch ? subpatch->nodeOutputForOutputBinding(kVivuPatchPublishedOutput_CompositedLayers) : nullptr;
    // Both the source node and the node owning the sub-patch's compositedLayers output must
    // follow; an element without a sub-patch needs only its source node to.
    return remembersByStamp(layer.sourceNode().get()) && remembersByStamp(composited ? composited->owner() : nullptr);
}

} // namespace

void VivuPatch::layerCompositingWasModified(const VivuLayer* layer)
{
    const qint64 index = indexOfLayer(layer);
    if (index == VivuNotFound)
        return;
    // Walks from the changed layer up to the top (index 0), since a change shows through in every
    // layer above it; the changed layer itself is marked too unless it follows changes below.
    for (qint64 i = index; i >= 0; --i) {
        if (!compositingFollowsChangesBelow(*m_layers.at(i)))
            m_layers.at(i)->setLayerCompNeedsRender();
    }
}

VivuLayerPtr VivuPatch::layerBelowLayer(const VivuLayer* layer) const
{
    const qint64 index = indexOfLayer(layer);
    // The bottom layer and an absent layer have nothing below them.
    if (index == VivuNotFound || index + 1 >= m_layers.size())
        return nullptr;
    return m_layers.at(index + 1);
}

VivuLayerPtr VivuPatch::layerWithRenderVisibilityBelowLayer(const VivuLayer* layer) const
{
    // With a null layer the search starts at the top, giving the topmost layer visible in render.
    qint64 start = 0;
    if (layer) {
        const qint64 index = indexOfLayer(layer);
        if (index == VivuNotFound)
            return nullptr;
        start = index + 1;
    }
    for (qint64 i = start; i < m_layers.size(); ++i) {
        if (m_layers.at(i)->isVisibleInRender())
            return m_layers.at(i);
    }
    return nullptr;
}

QList<VivuLayerPtr> VivuPatch::layersVisibleInEditing() const
{
    QList<VivuLayerPtr> result;
    for (const VivuLayerPtr& layer : m_layers) {
        if (!layer->isHiddenFromEditing())
            result.append(layer);
    }
    return result;
}

QList<VivuLayerPtr> VivuPatch::layersIncludingExpandedElementSublayers() const
{
    // Returns the same list as layersVisibleInEditing; element sublayers are not added.
    return layersVisibleInEditing();
}

QList<VivuLayerPtr> VivuPatch::layersIncludingSublayersThatOwnNodeOfClass(const ZWClassInfo& nodeClass) const
{
    QList<VivuLayerPtr> result;
    for (const VivuLayerPtr& layer : m_layers) {
        const QList<VivuLayerOwnedBaseNodePtr> nodes = layer->ownedNodes();
        // A layer that owns a matching node comes before any matches from its own sub-patch, which
        // is searched depth first.
        if (std::any_of(nodes.begin(), nodes.end(), [&](const auto& node) { return node->isKindOfClass(nodeClass); }))
            result.append(layer);
        if (VivuSubpatchOwner* element = elementOf(layer.get())) {
            if (const VivuPatchPtr subpatch = element->subpatch())
                result.append(subpatch->layersIncludingSublayersThatOwnNodeOfClass(nodeClass));
        }
    }
    return result;
}

VivuLayerPtr VivuPatch::layerOrSublayerWithSceneTag(qint64 tag) const
{
    // Searches depth first in stack order; the first layer whose tag matches wins, and an element
    // is checked before its own sublayers.
    for (const VivuLayerPtr& layer : m_layers) {
        if (layer->tag() == tag)
            return layer;
        if (VivuSubpatchOwner* element = elementOf(layer.get())) {
            if (const VivuPatchPtr subpatch = element->subpatch()) {
                if (VivuLayerPtr found = subpatch->layerOrSublayerWithSceneTag(tag))
                    return found;
            }
        }
    }
    return nullptr;
}

bool VivuPatch::containsNodeIncludingElementSublayers(const TBNNode* node) const
{
    if (!node)
        return false;
    // containsNode covers this patch's own nodes; element sub-patches are then searched
    // recursively.
    if (containsNode(node))
        return true;
    for (const VivuPatchPtr& subpatch : elementSubpatches()) {
        if (subpatch->containsNodeIncludingElementSublayers(node))
            return true;
    }
    return false;
}

std::optional<VivuParentChain> VivuPatch::parentsForLayer(const VivuLayer* layer) const
{
    if (!layer)
        return std::nullopt;
    auto* self = const_cast<VivuPatch*>(this);
    if (indexOfLayer(layer) != VivuNotFound)
        return VivuParentChain{self};
    for (const VivuLayerPtr& candidate : m_layers) {
        VivuSubpatchOwner* element = elementOf(candidate.get());
        const VivuPatchPtr subpatch = element ? element->subpatch() : nullptr;
        if (!subpatch)
            continue;
        if (std::optional<VivuParentChain> below = subpatch->parentsForLayer(layer)) {
            // For a layer in a nested sub-patch, the chain continues with the element layer that
            // owns that sub-patch and then the sub-patch's own chain, so it alternates patch,
            // element, patch down to the layer's patch.
            VivuParentChain chain{self, candidate.get()};
            chain.append(*below);
            return chain;
        }
    }
    return std::nullopt;
}

bool VivuPatch::layerHasChildLayers(const VivuLayer* layer) const
{
    if (!layer)
        return false;
    return std::any_of(m_layers.begin(), m_layers.end(), [&](const VivuLayerPtr& other) {
        // A layer never counts as its own child.
        return other.get() != layer && other->parentLayer().get() == layer;
    });
}

void VivuPatch::clearReferencesToLayer(const VivuLayer* layer)
{
    const QList<VivuLayerPtr> layers = m_layers;
    for (const VivuLayerPtr& other : layers) {
        // The layer itself is skipped, but an element's sub-patch is still cleared even when that
        // element is the layer.
        if (other.get() != layer)
            other->clearReferencesToLayer(layer);
        if (VivuSubpatchOwner* element = elementOf(other.get())) {
            if (const VivuPatchPtr subpatch = element->subpatch())
                subpatch->clearReferencesToLayer(layer);
        }
    }
}

QVariantList VivuPatch::captureReferencesToLayer(const VivuLayer* layer) const
{
    QVariantList records;
    records.reserve(50);
    for (const VivuLayerPtr& other : m_layers) {
        // Mirrors clearReferencesToLayer: records come from layers in stack order, with each
        // element's sub-patch right after the element.
        if (other.get() != layer)
            records.append(other->captureReferencesToLayer(layer));
        if (VivuSubpatchOwner* element = elementOf(other.get())) {
            if (const VivuPatchPtr subpatch = element->subpatch())
                records.append(subpatch->captureReferencesToLayer(layer));
        }
    }
    return records;
}

void VivuPatch::nodeWasModified(const TBNNodePtr& node, VivuLayer* layer)
{
    // Nothing is sent without observers; the observer info carries the layer under the key
    // "layer".
    if (!node || !layer || !hasNodeObservers())
        return;
    notifyNodeObservers({node}, QVariantMap{{QStringLiteral("layer"), ZWVariant(layer->selfPointer())}});
}

QList<VivuPatchPtr> VivuPatch::elementSubpatches() const
{
    QList<VivuPatchPtr> result;
    for (const VivuLayerPtr& layer : m_layers) {
        if (VivuSubpatchOwner* element = elementOf(layer.get())) {
            if (VivuPatchPtr subpatch = element->subpatch())
                result.append(subpatch);
        }
    }
    return result;
}

// --- canvas and layout

void VivuPatch::setCanvasSize(const QSizeF& size)
{
    // Written as a negation so NaN sides are rejected along with zero and negative ones.
    if (!(size.width() > 0 && size.height() > 0))
        return;
    // Sides are compared after truncation to whole pixels: with a stored 100 x 50, a request of
    // 100.7 x 50.2 counts as no change.
    if (static_cast<qint64>(size.width()) == m_canvasW && static_cast<qint64>(size.height()) == m_canvasH)
        return;
    _internalSetCanvasSize(size);
}

// Unlike setCanvasSize, this does not check the size. It truncates both sides, drops all caches
// and tells each layer. It then publishes documentWidth and documentHeight to the script
// environment and calls didSetCanvasSize.
void VivuPatch::_internalSetCanvasSize(const QSizeF& size)
{
    m_canvasW = static_cast<qint64>(size.width());
    m_canvasH = static_cast<qint64>(size.height());
    invalidateCaches();
    const QList<VivuLayerPtr> layers = m_layers;
    for (const VivuLayerPtr& layer : layers)
        layer->patchCanvasSizeDidChange();
    propagateJSEnvValue(double(m_canvasW), QStringLiteral("documentWidth"));
    propagateJSEnvValue(double(m_canvasH), QStringLiteral("documentHeight"));
    didSetCanvasSize();
}

QSizeF VivuPatch::boundedCanvasSizeFromArchive(qint64 width, qint64 height) const
{
    const QSizeF fallback = defaultCanvasSize();
    // Each side is checked on its own: a value of at most 0 gives the default side, and a value
    // above kMaximumCanvasSide gives that maximum; both cases are logged.
    const auto bounded = [&](qint64 side, double defaultSide, const char* which) {
        if (side <= 0) {
            ZWLog(QStringLiteral("** %@ '%@': canvas %s %ld read from the archive is not above 0, using %ld"),
                  className(), name(), which, side, static_cast<qint64>(defaultSide));
            return defaultSide;
        }
        if (side > kMaximumCanvasSide) {
            ZWLog(QStringLiteral("** %@ '%@': canvas %s %ld read from the archive is above %ld, clamped"), className(),
                  name(), which, side, kMaximumCanvasSide);
            return double(kMaximumCanvasSide);
        }
        return double(side);
    };
    return QSizeF(bounded(width, fallback.width(), "width"), bounded(height, fallback.height(), "height"));
}

QRectF VivuPatch::canvasVisibleRect() const
{
    // An all-zero rect means no visible rect was set, and the whole canvas is returned.
    if (m_visibleRect.x() == 0 && m_visibleRect.y() == 0 && m_visibleRect.width() == 0 && m_visibleRect.height() == 0)
        return QRectF(0, 0, double(m_canvasW), double(m_canvasH));
    return m_visibleRect;
}

void VivuPatch::setCanvasVisibleRect(const QRectF& rect)
{
    // A rect with a negative width or height is stored as empty, which reads back as the whole
    // canvas.
    m_visibleRect = (rect.width() < 0 || rect.height() < 0) ? QRectF() : rect;
}

double VivuPatch::maximumLayoutExtent() const
{
    // A stored extent above 0 wins; otherwise the canvas width is used for a horizontal layout and
    // its height for a vertical one.
    if (m_maxLayoutExtent > 0)
        return m_maxLayoutExtent;
    return m_layoutIsHorizontal ? double(m_canvasW) : double(m_canvasH);
}

void VivuPatch::setMaximumLayoutExtent(double extent)
{
    m_maxLayoutExtent = extent;
    // Each element sub-patch receives this patch's orientation and the same extent, and passes
    // them on recursively.
    for (const VivuPatchPtr& subpatch : elementSubpatches()) {
        subpatch->setLayoutIsHorizontal(m_layoutIsHorizontal);
        subpatch->setMaximumLayoutExtent(extent);
    }
}

// --- caches

void VivuPatch::invalidateLayerCaches()
{
    // Caches are dropped only for nodes that are VivuNodes; the layers follow.
    for (const TBNNodePtr& node : nodeEnumerator()) {
        if (auto* renderNode = dynamic_cast<VivuNode*>(node.get()))
            renderNode->invalidateCaches();
    }
    const QList<VivuLayerPtr> layers = m_layers;
    for (const VivuLayerPtr& layer : layers)
        layer->invalidateCaches();
}

void VivuPatch::invalidateCaches()
{
    // Drops node and layer caches first, then purges the shared surface pool.
    invalidateLayerCaches();
    if (const auto pool = surfacePool())
        pool->purgePool();
}

// --- render

void VivuPatch::setRenderSettings(const std::shared_ptr<VivuRenderSettings>& settings)
{
    // A null value is replaced with fresh default settings.
    m_renderSettings = settings ? settings : VivuRenderSettings::create();
}

void VivuPatch::_keepTileSurfaceUntilRenderCleanup(const QVariant& tile)
{
    // Invalid and null tiles are not kept.
    if (tile.isValid() && !ZWIsNullValue(tile))
        m_pendingTileSurfaces.append(tile);
}

void VivuPatch::cleanupAfterEvalRender()
{
    ZWStreamPatch::cleanupAfterEvalRender();
    // The list is emptied before the surfaces are returned; a tile whose surface can't be found,
    // or a missing pool, just drops the tile.
    const QVariantList tiles = std::exchange(m_pendingTileSurfaces, {});
    const auto pool = surfacePool();
    for (const QVariant& tile : tiles) {
        KMSurfaceRef surface = VivuSurfaceOfTileObject(tile);
        if (surface && pool)
            pool->returnSurfaceToPool(surface);
    }
}

// --- timeline

void VivuPatch::setDurationInFrames(qint64 frames)
{
    // Durations below 1 are ignored; a change is pushed to every element sub-patch and to the
    // script environment.
    if (frames < 1 || frames == m_durationInFrames)
        return;
    m_durationInFrames = frames;
    for (const VivuPatchPtr& subpatch : elementSubpatches())
        subpatch->setDurationInFrames(frames);
    propagateJSEnvValue(double(frames), QStringLiteral("durationInFrames"));
}

void VivuPatch::setFramesPerSecond(double fps)
{
    // Rejects zero, negative values and NaN. There is no check for an unchanged rate, so each call
    // republishes it, which initWithCoder relies on; the script environment gets it under both fps
    // and frameRate.
    if (!(fps > 0))
        return;
    m_fps = fps;
    for (const VivuPatchPtr& subpatch : elementSubpatches())
        subpatch->setFramesPerSecond(fps);
    propagateJSEnvValue(fps, QStringLiteral("fps"));
    propagateJSEnvValue(fps, QStringLiteral("frameRate"));
}

void VivuPatch::setIsTimeVariant(bool variant)
{
    // The member stores the inverse, so the script value isTimeInvariant is true when variant is
    // false.
    const bool invariant = !variant;
    if (invariant == m_isTimeInvariant)
        return;
    m_isTimeInvariant = invariant;
    for (const VivuPatchPtr& subpatch : elementSubpatches())
        subpatch->setIsTimeVariant(variant);
    propagateJSEnvValue(invariant, QStringLiteral("isTimeInvariant"));
}

void VivuPatch::setAutokeyframingEnabled(bool enabled)
{
    if (enabled == m_autokeyframe)
        return;
    m_autokeyframe = enabled;
    // Sub-patches copy all three automatic keyframing flags; the recursion stops wherever a setter
    // finds its value unchanged.
    for (const VivuPatchPtr& subpatch : elementSubpatches())
        subpatch->propagateFlagsFromPatch(this);
}

void VivuPatch::setAutoposingEnabled(bool enabled)
{
    if (enabled == m_autopose)
        return;
    m_autopose = enabled;
    for (const VivuPatchPtr& subpatch : elementSubpatches())
        subpatch->propagateFlagsFromPatch(this);
}

void VivuPatch::setAutokeyframingPropertyMask(quint64 mask)
{
    if (mask == m_autokeyframePropMask)
        return;
    m_autokeyframePropMask = mask;
    for (const VivuPatchPtr& subpatch : elementSubpatches())
        subpatch->propagateFlagsFromPatch(this);
}

// Each setter returns early on an unchanged value, so applying the parent's flags reaches only the
// sub-patches that differ.
void VivuPatch::propagateFlagsFromPatch(const VivuPatch* patch)
{
    if (!patch)
        return;
    setAutoposingEnabled(patch->isAutoposingEnabled());
    setAutokeyframingEnabled(patch->isAutokeyframingEnabled());
    setAutokeyframingPropertyMask(patch->autokeyframingPropertyMask());
}

// --- timeline control events

void VivuPatch::setControlEvents(const QList<VivuTimelineControlEventPtr>& events)
{
    // Any order is accepted, because controlEventsWereModified sorts by frame and renumbers the
    // sort levels.
    m_controlEvents = events;
    controlEventsWereModified();
}

QList<QBTTimelineControlEventPtr> VivuPatch::controlEventsAtTimelineFrame(qint64 frame) const
{
    QList<QBTTimelineControlEventPtr> events;
    // Gives an empty list where controlEventsAtFrame has nothing.
    for (const VivuTimelineControlEventPtr& event : controlEventsAtFrame(frame).value_or(QList<VivuTimelineControlEventPtr>()))
        events.append(event);
    return events;
}

std::optional<QList<VivuTimelineControlEventPtr>> VivuPatch::controlEventsAtFrame(qint64 frame) const
{
    QList<VivuTimelineControlEventPtr> events;
    // Relies on the list being sorted by frame, since the walk stops at the first later frame. No
    // event at the frame gives nullopt rather than an empty list.
    for (const VivuTimelineControlEventPtr& event : m_controlEvents) {
        if (event->frameIndex() == frame)
            events.append(event);
        else if (event->frameIndex() > frame)
            break;
    }
    if (events.isEmpty())
        return std::nullopt;
    return events;
}

QList<qint64> VivuPatch::frameIndexesWithControlEvents() const
{
    QList<qint64> frames;
    for (const VivuTimelineControlEventPtr& event : m_controlEvents) {
        // Collects distinct frames; the sort makes the result ascending whatever the list's order.
        if (!frames.contains(event->frameIndex()))
            frames.append(event->frameIndex());
    }
    std::sort(frames.begin(), frames.end());
    return frames;
}

void VivuPatch::addControlEvent(const VivuTimelineControlEventPtr& event)
{
    if (!event)
        return;
    qint64 position = m_controlEvents.size();
    qint64 atFrame = 0;
    // Finds the first event at a later frame, counting the events already at the new event's frame
    // on the way. For example, frames 0,3,3,7 and a new event at 3 give position 3 and sort level
    // 2, so the new event goes last in its frame's group.
    for (qint64 i = 0; i < m_controlEvents.size(); ++i) {
        const qint64 frame = m_controlEvents.at(i)->frameIndex();
        if (frame > event->frameIndex()) {
            position = i;
            break;
        }
        if (frame == event->frameIndex())
            ++atFrame;
    }
    event->setSortLevel(atFrame);
    m_controlEvents.insert(position, event);
    controlEventsWereModified();
}

void VivuPatch::replaceControlEvent(const VivuTimelineControlEventPtr& oldEvent,
                                   const VivuTimelineControlEventPtr& newEvent)
{
    if (!oldEvent || !newEvent)
        return;
    const qint64 index = m_controlEvents.indexOf(oldEvent);
    if (index < 0) {
        ZWLog(QStringLiteral("*** %s: event not in array (%@)"), ZW_METHOD_NAME, oldEvent);
        return;
    }
    // The list is not resorted or renumbered: the new event takes the old one's slot and sort
    // level as they are.
    newEvent->setSortLevel(oldEvent->sortLevel());
    m_controlEvents[index] = newEvent;
}

void VivuPatch::moveControlEvent(const VivuTimelineControlEventPtr& event, const VivuTimelineControlEventPtr& after)
{
    const qint64 index = event ? m_controlEvents.indexOf(event) : -1;
    if (index < 0) {
        ZWLog(QStringLiteral("*** %s: event not in array (%@)"), ZW_METHOD_NAME, event);
        return;
    }
    const VivuTimelineControlEventPtr moving = event;
    m_controlEvents.removeAt(index);
    // after decides the place only when it is at the moving event's frame; otherwise the event
    // goes before the first event at or after its frame, which is the start of its frame's group.
    const qint64 afterIndex =
        (after && after->frameIndex() == moving->frameIndex()) ? m_controlEvents.indexOf(after) : -1;
    if (afterIndex >= 0) {
        m_controlEvents.insert(afterIndex + 1, moving);
    } else {
        const auto it = std::find_if(m_controlEvents.begin(), m_controlEvents.end(), [&](const auto& other) {
            return other->frameIndex() >= moving->frameIndex();
        });
        if (it == m_controlEvents.end()) {
            // Nothing at or after its frame: the event stays at the end of the list, the end of its
            // frame's group.
            ZWLog(QStringLiteral("*** %s: can't figure out where to move event %@, frameindex %ld: array doesn't "
                                 "have anything with higher index"),
                  ZW_METHOD_NAME, moving, moving->frameIndex());
            m_controlEvents.append(moving);
        } else {
            m_controlEvents.insert(it - m_controlEvents.begin(), moving);
        }
    }
    // Renumbers the sort levels for the new order.
    controlEventsWereModified();
}

void VivuPatch::deleteControlEvent(const VivuTimelineControlEventPtr& event)
{
    const qint64 index = event ? m_controlEvents.indexOf(event) : -1;
    if (index < 0) {
        ZWLog(QStringLiteral("*** %s: event not in array (%@)"), ZW_METHOD_NAME, event);
        return;
    }
    const VivuTimelineControlEventPtr removed = event;
    m_controlEvents.removeAt(index);
    // Only events at the deleted event's frame with a higher level move down one, which keeps the
    // levels contiguous without a full renumber; no change is announced.
    for (const VivuTimelineControlEventPtr& other : std::as_const(m_controlEvents)) {
        if (other->frameIndex() == removed->frameIndex() && other->sortLevel() > removed->sortLevel())
            other->setSortLevel(other->sortLevel() - 1);
    }
}

void VivuPatch::controlEventsWereModified(const ZWObjectPtr&)
{
    // Group by frame, keeping the order within a frame. A stable sort also keeps the events of a list
    // that is out of order (an archive, an event whose frame was changed), which a walk that stops at
    // the first later frame would drop.
    std::stable_sort(m_controlEvents.begin(), m_controlEvents.end(),
                     [](const auto& a, const auto& b) { return a->frameIndex() < b->frameIndex(); });
    // For example, frames 5,2,5 sort to 2,5,5, with levels 0,0,1.
    qint64 level = 0;
    for (qint64 i = 0; i < m_controlEvents.size(); ++i) {
        const bool sameFrame = i > 0 && m_controlEvents.at(i)->frameIndex() == m_controlEvents.at(i - 1)->frameIndex();
        level = sameFrame ? level + 1 : 0;
        m_controlEvents.at(i)->setSortLevel(level);
    }
}

// --- frame conversion

std::optional<VivuParentChain> VivuPatch::chainForLayer(const VivuLayer* layer,
                                                       std::optional<VivuParentChain>* cache) const
{
    // A cached chain is returned as it is, without checking that it was built for this layer.
    if (cache && cache->has_value())
        return *cache;
    return parentsForLayer(layer);
}

qint64 VivuPatch::convertFrameToLayer(qint64 frame, const VivuLayer* layer,
                                      std::optional<VivuParentChain>* cachedParents) const
{
    const std::optional<VivuParentChain> chain = chainForLayer(layer, cachedParents);
    // A layer found in no patch of this tree keeps its frame.
    if (!chain)
        return frame;
    qint64 converted = frame;
    // Walks from this patch down: at each element the frame must lie in its output range, and then
    // that element's inFrame is subtracted. For example, in-frames 10 and then 5 turn frame 30
    // into 15. If any element produces no output at its frame, VivuNotFound is returned and
    // nothing is cached.
    for (ZWObject* member : *chain) {
        auto* element = dynamic_cast<VivuSubpatchOwner*>(member);
        if (!element)
            continue;
        if (!element->producesOutputAtFrame(converted))
            return VivuNotFound;
        converted -= element->inFrame();
    }
    // Only a completed walk is stored in the cache.
    if (cachedParents)
        *cachedParents = chain;
    return converted;
}

qint64 VivuPatch::convertFrameFromLayer(qint64 frame, const VivuLayer* layer,
                                        std::optional<VivuParentChain>* cachedParents) const
{
    const std::optional<VivuParentChain> chain = chainForLayer(layer, cachedParents);
    // Unlike convertFrameToLayer, an unknown layer gives VivuNotFound here.
    if (!chain)
        return VivuNotFound;
    qint64 converted = frame;
    // Adds back every element's inFrame from the innermost out, with no range check: 15 with
    // in-frames 10 and 5 becomes 30.
    for (auto it = chain->crbegin(); it != chain->crend(); ++it) {
        if (auto* element = dynamic_cast<VivuSubpatchOwner*>(*it))
            converted += element->inFrame();
    }
    if (cachedParents)
        *cachedParents = chain;
    return converted;
}

// --- script environment

QString VivuPatch::rootScript() const
{
    const QString script = m_jsEnvironment->rootScript();
    // A null script reads as an empty string here; storedRootScript, which the archived property
    // uses, keeps the null.
    return script.isNull() ? QStringLiteral("") : script;
}

QString VivuPatch::storedRootScript() const
{
    return m_jsEnvironment->rootScript();
}

void VivuPatch::setRootScript(const QString& script)
{
    m_jsEnvironment->setRootScript(script);
}

ZWJSSceneSnapshot VivuPatch::_willEvalSubpatch(const VivuPatch* subpatch) const
{
    // A null sub-patch is passed on as a null environment.
    return m_jsEnvironment->willEvalSubpatch(subpatch ? subpatch->jsEnvironment() : nullptr);
}

void VivuPatch::_didEvalSubpatch(const VivuPatch* subpatch, const ZWJSSceneSnapshot& snapshot)
{
    m_jsEnvironment->didEvalSubpatch(subpatch ? subpatch->jsEnvironment() : nullptr, snapshot);
}

void VivuPatch::_recreateJSSandbox()
{
    // The base sandbox is rebuilt before this patch's environment.
    ZWStreamPatch::_recreateJSSandbox();
    m_jsEnvironment->recreateJSSandbox();
}

void VivuPatch::willEnterJSMethodNamed(const QString& methodName, ZWStreamNode* node)
{
    ZWStreamPatch::willEnterJSMethodNamed(methodName, node);
    m_jsEnvironment->willEnterJSMethodNamed(methodName);
}

namespace {
// Script text that, run at the end of a node script evaluated with a `this`, puts each function the
// script declares at its top level on `this` (where the script did not put one of that name itself),
// so that the patch finds it by name afterwards: the evaluation's own declarations stay local to it.
QString functionCaptureEpilogue(const QString& script)
{
    // A script that fails to parse gets no epilogue, and only its top-level definitions are
    // considered.
    const std::optional<QList<ZWJSTopLevelObject>> definitions =
        ZWJSTopLevelObjectParser::parseObjectBodiesFromString(script, nullptr);
    if (!definitions)
        return QString();
    // Only plain identifiers are accepted, since each one is pasted into the script text; a name
    // declared twice gets one line.
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_$][A-Za-z0-9_$]*$"));
    QString epilogue;
    QSet<QString> seen;
    for (const ZWJSTopLevelObject& definition : *definitions) {
        if (definition.type != QLatin1String("function") || !identifier.match(definition.identifier).hasMatch() ||
            seen.contains(definition.identifier))
            continue;
        seen.insert(definition.identifier);
        // For a function foo, this appends a line that sets this.foo = foo unless this already has
        // its own foo; the leading newline and semicolon keep the line apart from the script's
        // last statement.
        epilogue += QStringLiteral("\n;if (typeof %1 === 'function' && !Object.prototype.hasOwnProperty.call(this, '%1')) "
                                   "this.%1 = %1;")
                        .arg(definition.identifier);
    }
    return epilogue;
}
} // namespace

bool VivuPatch::runMethodNamed(const QString& methodName, ZWStreamNode* node, const QVariantList& parameters,
                               QVariant* result)
{
    // The result is cleared first, so every failure leaves it invalid.
    if (result)
        *result = QVariant();
    auto* scripting = dynamic_cast<ZWNodeScripting*>(node);
    ZWJSInterpreter* interpreter = jsInterpreter();
    if (!scripting || !interpreter) {
        ZWLog(QStringLiteral("** %s: patch '%@' can't run '%@' of node '%@': %@"), ZW_METHOD_NAME, name(), methodName,
              node ? node->name() : QString(),
              !scripting ? QStringLiteral("the node has no script") : QStringLiteral("no script interpreter"));
        return false;
    }
    const QString script = scripting->nodeScript();
    // An empty or blank script fails quietly, without a log.
    if (script.trimmed().isEmpty())
        return false;

    // The script is evaluated once per text (and interpreter), with the node's object as `this`; its
    // functions are then called on that object.
    ZWNodeScriptRunState& state = scripting->nodeScriptRunState();
    const std::shared_ptr<ZWJSContext> context = interpreter->sharedContext();
    // The state is rebuilt when the script text has changed or the interpreter's shared context is
    // not the one the script was evaluated in, including after that context was released.
    if (state.evaluatedScript != script || state.context.lock() != context) {
        state.reset();
        state.evaluatedScript = script;
        state.context = context;
        std::shared_ptr<ZWJSBridgeObject> bridge =
            scripting->wantsJSBridgeInPatchContext() ? scripting->createJSBridgeObject() : nullptr;
        // A node that asks for a bridge in patch context runs with the bridge's script value as
        // this; any other node runs with a fresh protected empty object.
        ZWJSValuePtr thisValue = bridge ? bridge->scriptValue() : interpreter->emptyProtectedJSObject();
        ZWError error;
        if (!thisValue || !thisValue->isObject()) {
            // A failure is remembered in state.failed, so later calls return false at once until
            // the script or the context changes.
            state.failed = true;
            _logJSError(ZWFormat(QStringLiteral("node '%@': no object to run the script on"), node->name()), 3);
            return false;
        }
        // The object is protected because it is kept in the run state between calls.
        thisValue->setProtected(true);
        const QVariant self = bridge ? ZWVariant(bridge) : ZWVariant(thisValue);
        // The epilogue puts the script's top-level functions on this, where the lookup below finds
        // them.
        if (!interpreter->evaluateScript(script + functionCaptureEpilogue(script), self, &error)) {
            state.failed = true;
            _logJSError(ZWFormat(QStringLiteral("node '%@': %@"), node->name(), error.description),
                        ZWJSInterpreter::isCompileError(error) ? 1 : 3);
            return false;
        }
        // The bridge and the object are stored only after a successful evaluation.
        state.bridge = bridge;
        state.thisValue = thisValue;
    }
    if (state.failed || !state.thisValue)
        return false;

    // The method is looked up as a property of the stored object, so the lookup finds a function
    // the epilogue put there or one the script assigned itself.
    const ZWJSValuePtr function = state.thisValue->propertyForKey(methodName);
    if (!function || !function->isFunction()) {
        _logJSError(ZWFormat(QStringLiteral("node '%@': the script has no function '%@'"), node->name(), methodName), 3);
        return false;
    }
    // The patch and its environment are told before the call.
    willEnterJSMethodNamed(methodName, node);
    const QVariant self = state.bridge ? ZWVariant(state.bridge) : ZWVariant(state.thisValue);
    ZWError error;
    // The function is called with the same this the script was evaluated with; a null value means
    // the call failed.
    const ZWJSValuePtr value = function->callWithThis(self, parameters, &error);
    if (!value) {
        _logJSError(ZWFormat(QStringLiteral("node '%@', function '%@': %@"), node->name(), methodName, error.description),
                    3);
        return false;
    }
    if (result)
        *result = value->toVariant();
    return true;
}

QList<ZWJSPatchEnvironment*> VivuPatch::jsEnvironmentSubpatchEnvironments() const
{
    QList<ZWJSPatchEnvironment*> environments;
    // Collects the environments of the direct element sub-patches only.
    for (const VivuPatchPtr& subpatch : elementSubpatches())
        environments.append(subpatch->jsEnvironment());
    return environments;
}

// --- copy and archive

std::shared_ptr<ZWStreamPatch> VivuPatch::deepCopyWithAppliedMappingPtr(TBNNodeMapping* mappingOut) const
{
    // The base copy fills mapping with the copies of the original nodes, and each layer copy uses
    // it to point at the copied nodes.
    TBNNodeMapping mapping;
    std::shared_ptr<ZWStreamPatch> base = ZWStreamPatch::deepCopyWithAppliedMappingPtr(&mapping);
    auto copy = std::dynamic_pointer_cast<VivuPatch>(base);
    if (!copy)
        return base;
    // A duplicated element keeps its timeline and its automatic keyframing settings.
    copy->copyPropertiesFrom(*this);
    QList<VivuLayerPtr> layers;
    layers.reserve(m_layers.size());
    for (const VivuLayerPtr& layer : m_layers) {
        // A layer whose copy fails is left out.
        if (VivuLayerPtr layerCopy = layer->deepCopyWithNodeMapping(mapping))
            layers.append(layerCopy);
    }
    // _setLayers stores the copies without setting their owner.
    copy->_setLayers(layers);
    copy->m_layoutIsHorizontal = m_layoutIsHorizontal;
    // Because maximumLayoutExtent() falls back to a canvas side, the copy stores that value as an
    // explicit extent; the setter also pushes orientation and extent to the copy's element
    // sub-patches.
    copy->setMaximumLayoutExtent(maximumLayoutExtent());
    copy->m_autopose = m_autopose;
    // The copy shares the same render settings object.
    copy->m_renderSettings = m_renderSettings;
    if (mappingOut)
        *mappingOut = mapping;
    return copy;
}

void VivuPatch::encodeWithCoder(ZWCoder& coder) const
{
    ZWStreamPatch::encodeWithCoder(coder);
    encodeProperties(coder, staticClassInfo());
}

// A layer an archive lists twice is kept once.
void VivuPatch::decodeLayers(ZWCoder& coder, const QString& key)
{
    m_layers.clear();
    for (const VivuLayerPtr& layer : coder.decodeListOf<VivuLayer>(key)) {
        // contains compares pointers, so only the same layer object counts as a duplicate.
        if (m_layers.contains(layer)) {
            ZWLog(QStringLiteral("** %@ '%@': layer '%@' is listed twice in the archive; kept once"), className(),
                  name(), layer->name());
            continue;
        }
        m_layers.append(layer);
    }
}

// The canvas is written as its two whole-pixel sides; sides read back out of range are repaired.
void VivuPatch::encodeCanvasSize(ZWCoder& coder, const QString& key) const
{
    // Sides are stored as 32-bit ints, with the height under its own key next to the width.
    coder.encodeInt32(static_cast<qint32>(m_canvasW), key);
    coder.encodeInt32(static_cast<qint32>(m_canvasH), kViewportHKey);
}

void VivuPatch::decodeCanvasSize(ZWCoder& coder, const QString& key)
{
    // Goes through _internalSetCanvasSize, so a decoded size takes effect even when it matches the
    // current one.
    _internalSetCanvasSize(boundedCanvasSizeFromArchive(coder.decodeInt32(key), coder.decodeInt32(kViewportHKey)));
}

bool VivuPatch::initWithCoder(ZWCoder& coder)
{
    if (!ZWStreamPatch::initWithCoder(coder))
        return false;
    // The fixed render state is set again after the base class has read its part of the archive.
    setupFixedRenderState();
    if (!decodeProperties(coder, staticClassInfo()))
        return false;
    // Checked here because decodedInto bypasses the lower bound in setDurationInFrames.
    if (m_durationInFrames < 1) {
        // Playback divides by the duration.
        ZWLog(QStringLiteral("** %@ '%@': duration %ld read from the archive is below 1, using 1"), className(), name(),
              m_durationInFrames);
        m_durationInFrames = 1;
    }
    // Published once the element sub-patches are read.
    const double fps = m_fps;
    // A rate that is not above 0, NaN included, falls back to 24; the setter then pushes the rate
    // to the sub-patches and the script environment.
    setFramesPerSecond(fps > 0 ? fps : 24);
    // A coder that failed at any point fails the whole init.
    return !coder.hasFailed();
}
