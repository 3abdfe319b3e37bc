/*
 * Implements the common element: a layer whose content is a sub-patch of layers. The element
 * observes its sub-patch's modification notifications and reposts them to its owner tagged with
 * itself, maps document frames into the sub-patch through its in-frame and duration window, and
 * computes bounds from its sublayers. Its comp node reads from the transform, else from the
 * enabled effect filter, else from the source, rewired when the filter is toggled or the owner
 * changes. Copies and archives carry the sub-patch, window and filter settings through the
 * declared properties.
 */
#include "VivuElement.h"

#include "TBNMutablePatch.h"
#include "VivuContentLayer.h"
#include "VivuDocumentServices.h"
#include "VivuDocumentTime.h"
#include "VivuElementCompNode.h"
#include "VivuNode.h"
#include "VivuNodeSet.h"
#include "VivuPatch.h"
#include "VivuTiledPatch.h"
#include "VivuTorvixCompNode.h"
#include "VivuTorvixFilterNode.h"
#include "ZWCoder.h"
#include "ZWLog.h"
#include "ZWNotificationCenter.h"
#include "ZWStringFormat.h"

#include <algorithm>

ZW_DEFINE_CLASS_WITH_PROPERTIES(VivuElement, VivuLayer)

namespace {
// Keys of notification userInfo: the element that changed and the element that posted, plus the
// event whose script runs on each applied frame.
const QString kModifiedElementKey = QStringLiteral("modifiedElement");
const QString kSenderKey = QStringLiteral("sender");
const QString kEnterFrameEvent = QStringLiteral("enterframe");

// Regions this small or smaller say nothing about where the content is.
constexpr double kMinimumContentSide = 0.001;

// Null when the owned node is not a render node, so callers skip it.
VivuNode* renderNode(const VivuLayerOwnedBaseNodePtr& node)
{
    return dynamic_cast<VivuNode*>(node.get());
}

TBNOutputPtr primeOutputOf(const VivuLayerOwnedBaseNodePtr& node)
{
    return node ? node->primeOutput() : nullptr;
}
} // namespace

// The sub-patch is written to the archive only when the element has one.
void VivuElement::defineProperties(ZWClassInfo& info)
{
    using T = VivuElement;
    // Copies take these in copyElementValuesTo: the sub-patch first, the filter settings only for
    // elements that publish filters. Decoding writes the values the setters would pass on to the nodes and
    // the sub-patch, which the element places again when it joins a patch.
    info.addProperty("subpatch", &T::subpatch, &T::setSubpatch)
        .archived("VivuElement::subpatch", ZWArchiveOption::WhenSet)
        .notCopied();
    info.addProperty("inFrame", &T::inFrame, &T::setInFrame).archived("Vivu::inFrame").notCopied();
    // A missing duration decodes as -1, which means no own duration: producesOutputAtFrame then
    // has no end, and setDurationInFrames gives the sub-patch the owner's duration.
    info.addProperty("durationInFrames", &T::durationInFrames, &T::setDurationInFrames)
        .archived("Vivu::durationInFrames")
        .whenMissing(qint64(-1))
        .decodedInto(&T::m_duration)
        .notCopied();
    info.addProperty("torvixFilterEnabled", &T::torvixFilterEnabled, &T::setTorvixFilterEnabled)
        .archived("Vivu::enableTorvixFilter")
        .decodedInto(&T::m_enableTorvixFilter)
        .notCopied();
    info.addProperty("canProceedIfTorvixFilterUnsupported", &T::canProceedIfTorvixFilterUnsupported,
                     &T::setCanProceedIfTorvixFilterUnsupported)
        .archived("Vivu::canProceedIfTorvixFilterUnsupportedInBrowser")
        .notCopied();
    info.addProperty("warningTextIfTorvixFilterUnsupported", &T::warningTextIfTorvixFilterUnsupported,
                     &T::setWarningTextIfTorvixFilterUnsupported)
        .archived("Vivu::warningTextIfTorvixFilterUnsupportedInBrowser", ZWArchiveOption::WhenSet)
        .notCopied();
}

VivuElement::~VivuElement()
{
    // Detaches a tiled sub-patch from its superpatch, then removes this element's notification
    // registrations and its node observer so no callback reaches the destroyed element.
    invalidateCachesAndSuperpatchReferences();
    ZWNotificationCenter::defaultCenter().removeObserver(this);
    if (m_subpatch)
        m_subpatch->removeNodeObserver(this);
    m_subpatch.reset();
}

void VivuElement::initWithName(const QString& name)
{
    VivuLayer::initWithName(name);
    // In-frame 0 and duration -1: the element starts with its owner and has no end of its own.
    m_inFrame = 0;
    m_duration = -1;
}

// --- sub-patch and sublayers

void VivuElement::stopObservingSubpatch()
{
    if (m_subpatch)
        ZWNotificationCenter::defaultCenter().removeObserver(this, kQBTDocumentPatchWasModifiedNotification,
                                                             m_subpatch.get());
}

void VivuElement::setSubpatch(const std::shared_ptr<VivuPatch>& subpatch)
{
    // A local copy keeps the new sub-patch alive while the old one is invalidated and released,
    // even when the argument refers to m_subpatch itself.
    const std::shared_ptr<VivuPatch> keep = subpatch;
    if (m_subpatch) {
        // The old sub-patch stops reporting to this element and drops its caches before it is
        // replaced.
        stopObservingSubpatch();
        m_subpatch->invalidateCaches();
    }
    m_subpatch = keep;
    if (!m_subpatch)
        return;
    // The new sub-patch takes the owner's flags and starts with empty caches; its modification
    // notifications then reach subpatchWasModified.
    m_subpatch->propagateFlagsFromPatch(owner());
    m_subpatch->invalidateCaches();
    ZWNotificationCenter::defaultCenter().addObserver(this, kQBTDocumentPatchWasModifiedNotification,
                                                      m_subpatch.get(),
                                                      [this](const ZWNotification& n) { subpatchWasModified(n); });
}

QList<VivuLayerPtr> VivuElement::sublayers() const
{
    return m_subpatch ? m_subpatch->layers() : QList<VivuLayerPtr>();
}

QList<VivuLayerPtr> VivuElement::sublayersVisibleInEditing() const
{
    return m_subpatch ? m_subpatch->layersVisibleInEditing() : QList<VivuLayerPtr>();
}

VivuLayerPtr VivuElement::sublayerNamed(const QString& name) const
{
    // A null name finds nothing; otherwise the first layer in sublayers() order with that name
    // wins, and later duplicates are not reached.
    if (name.isNull())
        return nullptr;
    for (const VivuLayerPtr& layer : sublayers()) {
        if (layer->name() == name)
            return layer;
    }
    return nullptr;
}

void VivuElement::moveContentLayersIntoPatch(VivuPatch& patch, const QList<ZWObjectPtr>& objects, qint64 index)
{
    QList<VivuLayerPtr> layers;
    for (const ZWObjectPtr& object : objects) {
        auto layer = std::dynamic_pointer_cast<VivuLayer>(object);
        // Null and non-layer entries are logged and skipped; the remaining layers still move.
        if (!layer) {
            ZWLog(QStringLiteral("** %s (%@): warning -- object in array is not valid (%@)"), ZW_METHOD_NAME, this,
                  object ? object->className() : QStringLiteral("(null)"));
            continue;
        }
        // A layer from another patch is removed there first; one already in the target patch stays
        // and is only reordered.
        if (VivuPatch* from = layer->owner(); from && from != &patch)
            from->removeLayer(layer);
        _willAddContentLayer(layer);
        layers.append(layer);
    }
    // The patch moves only layers it holds: the ones that come from elsewhere join at the bottom first,
    // so that they arrive at the index with the others instead of being lost on the way.
    for (const VivuLayerPtr& layer : std::as_const(layers)) {
        if (patch.indexOfLayer(layer.get()) == VivuNotFound)
            patch.insertLayer(layer, patch.layerCount());
    }
    patch.moveLayers(layers, index);
}

void VivuElement::addContentLayers(const QList<ZWObjectPtr>& objects, qint64 index)
{
    if (!m_subpatch)
        return;
    moveContentLayersIntoPatch(*m_subpatch, objects, index);
    // After the move the element republishes its composite, then brings the sublayers to the
    // document's current frame and lets content layers take content from the document's assets;
    // without a document services object that gives time, frame 0 and no assets are used.
    sublayersWereUpdated();
    VivuPatch* patch = owner();
    applyCurrentTimeToSublayersFromDocument(
        patch ? dynamic_cast<VivuDocumentTime*>(patch->documentServices()) : nullptr);
}

void VivuElement::deleteContentLayer(const VivuLayerPtr& layer)
{
    if (m_subpatch)
        m_subpatch->removeLayer(layer);
    // Runs even without a sub-patch, so the element refreshes its composite either way.
    sublayersWereUpdated();
}

void VivuElement::subpatchWasModified(const ZWNotification& notification)
{
    sublayersWereUpdated();
    QVariantMap info = notification.userInfo();
    // The owner receives the same user info with this element added under modifiedElement, so
    // observers of the owner learn which element changed.
    info.insert(kModifiedElementKey, ZWVariant(selfPointer()));
    ZWNotificationCenter::defaultCenter().post(kQBTDocumentPatchWasModifiedNotification, owner(), info);
}

void VivuElement::patchCanvasSizeDidChange()
{
    // Only elements that match their superpatch's canvas size copy it; the canvas element returns
    // false and keeps its own size.
    if (matchSubpatchCanvasSizeToSuperpatch() && owner() && m_subpatch)
        m_subpatch->setCanvasSize(owner()->canvasSize());
}

void VivuElement::willBeDeleted()
{
    invalidateCachesAndSuperpatchReferences();
    // Setting no sub-patch also stops observing the old one and invalidates its caches.
    setSubpatch(nullptr);
}

void VivuElement::invalidateCachesAndSuperpatchReferences()
{
    if (!m_subpatch)
        return;
    // Only a tiled sub-patch holds a superpatch reference to clear.
    if (auto* tiled = dynamic_cast<VivuTiledPatch*>(m_subpatch.get()))
        tiled->setSuperpatch(nullptr);
    m_subpatch->invalidateCaches();
}

void VivuElement::invalidateCaches()
{
    VivuLayer::invalidateCaches();
    if (m_subpatch)
        m_subpatch->invalidateCaches();
}

// --- time

void VivuElement::setDurationInFrames(qint64 duration)
{
    // Values below -1 clamp to -1. A set duration is copied to the sub-patch; -1 makes it take the
    // owner's duration, and with no owner the sub-patch keeps what it had. Without a sub-patch
    // only the field changes.
    m_duration = std::max<qint64>(duration, -1);
    if (!m_subpatch)
        return;
    if (m_duration != -1)
        m_subpatch->setDurationInFrames(m_duration);
    else if (owner())
        m_subpatch->setDurationInFrames(owner()->durationInFrames());
}

bool VivuElement::producesOutputAtFrame(qint64 frame) const
{
    // Half-open window: with in-frame 10 and duration 5, frames 10 to 14 produce output and frame
    // 15 does not; duration -1 leaves the end open.
    if (frame < m_inFrame)
        return false;
    return m_duration == -1 || frame < m_inFrame + m_duration;
}

quint64 VivuElement::contentTypeAtFrame(qint64 frame) const
{
    // Depends only on the window: one fixed value inside it, 0 outside.
    return producesOutputAtFrame(frame) ? 2 : 0;
}

void VivuElement::applyCurrentFrameToSublayers(qint64 frame)
{
    // The outside-span flag still holds the previous frame's state, so the redraw and the owner
    // notification happen only when the frame crosses an edge of the window.
    const bool active = producesOutputAtFrame(frame);
    const bool wasActive = !isOutsideContentSpan();
    setOutsideContentSpan(!active);
    // An effect-tree comp node is hidden outside the window rather than disconnected.
    if (auto* comp = dynamic_cast<VivuTorvixCompNode*>(ownedNodeForRole(kVivuLayerNodeRole_Comp).get()))
        comp->setVisible(active);
    auto& center = ZWNotificationCenter::defaultCenter();
    if (active != wasActive) {
        setLayerCompNeedsRender();
        center.post(kQBTDocumentPatchWasModifiedNotification, owner(),
                    QVariantMap{{kModifiedElementKey, ZWVariant(selfPointer())}});
    }

    // Sublayers see element-local time: with in-frame 10, document frame 12 becomes frame 2. An
    // element that is not time-variant pins them to frame 0.
    const qint64 localFrame = isTimeVariant() ? frame - m_inFrame : 0;
    const QList<VivuLayerPtr> layers = sublayers();
    VivuNodeSet modifiedNodes;
    for (const VivuLayerPtr& layer : layers)
        layer->applyValuesAtFrameIndex(localFrame, modifiedNodes);

    // The enterframe script runs in the owner after the sublayers have taken their values, and
    // only when there is an owner.
    const QString script = scriptForEventNamed(kEnterFrameEvent);
    if (!script.isEmpty() && owner())
        owner()->executeScript(script);

    // Each distinct owner of a sublayer is notified once, after every sublayer's compositing was
    // marked modified; the sender key carries this element.
    QList<VivuPatch*> owners;
    for (const VivuLayerPtr& layer : layers) {
        VivuPatch* layerOwner = layer->owner();
        if (!layerOwner)
            continue;
        layerOwner->layerCompositingWasModified(layer.get());
        if (!owners.contains(layerOwner))
            owners.append(layerOwner);
    }
    for (VivuPatch* layerOwner : std::as_const(owners))
        center.post(kQBTDocumentPatchWasModifiedNotification, layerOwner,
                    QVariantMap{{kSenderKey, ZWVariant(selfPointer())}});
}

void VivuElement::applyCurrentTimeToSublayersFromDocument(VivuDocumentTime* document)
{
    applyCurrentFrameToSublayers(document ? document->currentFrame() : 0);
    const QList<ZWObjectPtr> assets = document ? document->documentAssets() : QList<ZWObjectPtr>();
    for (const VivuLayerPtr& layer : sublayers()) {
        if (auto* content = dynamic_cast<VivuContentLayer*>(layer.get()))
            content->takeContentIfNeededFromAssets(assets);
    }
}

// --- geometry

QRectF VivuElement::contentBounds() const
{
    QRectF bounds;
    for (const VivuLayerPtr& layer : sublayers()) {
        QRectF region;
        // A transform node's region comes first; without one, the source's content bounds, or its
        // region of definition when it reports none. A layer with neither node adds nothing, and
        // the first kept region starts the union.
        if (VivuNode* trs = renderNode(layer->transformNode())) {
            region = trs->regionOfDefinition();
        } else if (VivuNode* source = renderNode(layer->sourceNode())) {
            const std::optional<QRectF> content = source->contentBounds();
            region = content ? *content : source->regionOfDefinition();
        }
        if (region.width() > kMinimumContentSide && region.height() > kMinimumContentSide)
            bounds = bounds.isNull() ? region : bounds.united(region);
    }
    return bounds;
}

QRectF VivuElement::contentBoundsOverFrameRange(qint64 first, qint64 length) const
{
    QRectF bounds;
    for (const VivuLayerPtr& layer : sublayers()) {
        // The range includes first and spans length frames: first 10 and length 5 checks frames 10
        // to 14. Unlike contentBounds, no size threshold applies here.
        if (!layer->isVisibleInRenderWithinFrameRange(first, first + length - 1))
            continue;
        const QRectF region = layer->regionOfDefinitionOverFrameRange(first, length);
        bounds = bounds.isNull() ? region : bounds.united(region);
    }
    return bounds;
}

// --- effect filter

void VivuElement::setTorvixFilterEnabled(bool enabled)
{
    const VivuLayerOwnedBaseNodePtr comp = ownedNodeForRole(kVivuLayerNodeRole_Comp);
    // Element types without a comp node log and change nothing, leaving the flag as it was.
    if (!comp) {
        ZWLog(QStringLiteral("*** %s: element doesn't have a comp node, Torvix filter should not be enabled for this "
                             "type: %@"),
              ZW_METHOD_NAME, this);
        return;
    }
    const TBNInputPtr compInput = comp->primeInput();
    if (enabled) {
        const VivuNodePtr current = filterNode();
        const TBNOutputPtr connected = compInput ? compInput->connectedOutput() : nullptr;
        // Already enabled and the comp already reads from the filter: nothing to do.
        if (m_enableTorvixFilter && current && connected && connected->owner() == current.get())
            return;
        m_enableTorvixFilter = true;
        // The source's output is handed to the filter setup, then the comp input moves to the
        // filter's output; comp and filter both render again and the owner recomposites.
        createTorvixFilterNodeAndConnectToOutput(primeOutputOf(sourceNode()));
        const VivuNodePtr filter = filterNode();
        if (compInput && filter)
            compInput->connectToOutput(filter->primeOutput());
        if (VivuNode* node = renderNode(comp))
            node->setNeedsRender();
        if (filter)
            filter->setNeedsRender();
        if (owner())
            owner()->layerCompositingWasModified(this);
    } else if (m_enableTorvixFilter) {
        // Disabling acts only when the filter was on: its input is cut and the comp reads the
        // source directly again, while the filter node itself stays owned.
        m_enableTorvixFilter = false;
        if (const VivuNodePtr filter = filterNode()) {
            if (const TBNInputPtr input = filter->primeInput())
                input->disconnect();
        }
        if (compInput)
            compInput->connectToOutput(primeOutputOf(sourceNode()));
        if (VivuNode* node = renderNode(comp))
            node->setNeedsRender();
        if (owner())
            owner()->layerCompositingWasModified(this);
    }
}

// --- nodes

QStringList VivuElement::persistentlyOwnedNodeKeys() const
{
    return {kVivuLayerNodeRole_Comp, kVivuLayerNodeRole_Transform, kVivuLayerNodeRole_ImageSource,
            kVivuLayerNodeRole_TransformParent, kVivuLayerNodeRole_Filter};
}

// The outermost existing node is the output: comp, then transform, then the filter only while
// enabled, then the source.
VivuLayerOwnedBaseNodePtr VivuElement::outputNode() const
{
    if (VivuLayerOwnedBaseNodePtr comp = ownedNodeForRole(kVivuLayerNodeRole_Comp))
        return comp;
    if (VivuLayerOwnedBaseNodePtr trs = transformNode())
        return trs;
    if (m_enableTorvixFilter) {
        if (VivuLayerOwnedBaseNodePtr filter = ownedNodeForRole(kVivuLayerNodeRole_Filter))
            return filter;
    }
    return sourceNode();
}

void VivuElement::_connectCompNode()
{
    const VivuLayerOwnedBaseNodePtr comp = ownedNodeForRole(kVivuLayerNodeRole_Comp);
    const TBNInputPtr input = comp ? comp->primeInput() : nullptr;
    if (!input)
        return;
    // Same order as outputNode below the comp; with no upstream node at all, null is passed as the
    // output.
    VivuLayerOwnedBaseNodePtr upstream = transformNode();
    if (!upstream && m_enableTorvixFilter)
        upstream = ownedNodeForRole(kVivuLayerNodeRole_Filter);
    if (!upstream)
        upstream = sourceNode();
    input->connectToOutput(primeOutputOf(upstream));
}

void VivuElement::setLayerCompNeedsRender()
{
    VivuLayer::setLayerCompNeedsRender();
    if (VivuNode* source = renderNode(sourceNode()))
        source->setNeedsRender();
}

void VivuElement::nodeWasModifiedNotification(const ZWNotification& notification)
{
    const VivuNodePtr filter = filterNode();
    const VivuLayerOwnedBaseNodePtr comp = ownedNodeForRole(kVivuLayerNodeRole_Comp);
    // Identities are compared as most-derived object addresses, so the comp node matches whichever
    // base type the notification carries; the filter then renders again.
    if (filter && comp && notification.object().identity() == dynamic_cast<const void*>(comp.get()))
        filter->setNeedsRender();
}

void VivuElement::setOwner(VivuPatch* newOwner)
{
    VivuLayer::setOwner(newOwner);
    // Only elements that publish effect filters get the filter and comp nodes; the filter receives
    // the source's output only while enabled, otherwise none.
    if (supportsTorvixFiltersOnPublish()) {
        createTorvixFilterNodeAndConnectToOutput(m_enableTorvixFilter ? primeOutputOf(sourceNode()) : nullptr);
        createCompNodeIfNeededAndConnect();
    }
    // The sub-patch follows the element's time variance and refreshes its owned layers, then its
    // canvas size and flags follow the new owner.
    if (m_subpatch) {
        m_subpatch->setIsTimeVariant(isTimeVariant());
        m_subpatch->updateOwnedLayers();
    }
    patchCanvasSizeDidChange();
    if (m_subpatch)
        m_subpatch->propagateFlagsFromPatch(newOwner);
}

bool VivuElement::joinOwnerWithTiledSubpatch(VivuPatch* newOwner, qint64 newSubpatchDuration,
                                             const std::function<VivuLayerOwnedBaseNodePtr()>& makeCompNode)
{
    bool created = false;
    // The owner is looked up again as a shared pointer; an owner that is not a tiled patch cannot
    // host a new sub-patch, which is logged.
    auto tiledOwner = newOwner ? std::dynamic_pointer_cast<VivuTiledPatch>(newOwner->weak_from_this().lock()) : nullptr;
    if (!m_subpatch && newOwner) {
        if (!tiledOwner) {
            ZWLog(QStringLiteral("** %s: element '%@' can't make its subpatch inside %@"), ZW_METHOD_NAME, name(),
                  newOwner);
        } else if (auto subpatch = VivuTiledPatch::createWithSuperpatch(tiledOwner)) {
            // A non-positive duration keeps the new sub-patch's default length.
            if (newSubpatchDuration > 0)
                subpatch->setDurationInFrames(newSubpatchDuration);
            setSubpatch(subpatch);
            created = true;
        }
    } else if (auto* tiled = dynamic_cast<VivuTiledPatch*>(m_subpatch.get())) {
        // An existing tiled sub-patch just moves under the new owner; a null owner clears its
        // superpatch.
        tiled->setSuperpatch(tiledOwner);
    }
    // The comp factory runs only when there is no source yet; setName then names the new node.
    if (!sourceNode()) {
        _setOwnedNode(makeCompNode(), kVivuLayerNodeRole_ImageSource);
        setName(name());
    }
    // Each join points the comp node at this element, including one that came from a copy or an
    // archive.
    if (auto* comp = dynamic_cast<VivuElementCompNode*>(sourceNode().get()))
        comp->setElement(selfPointer());
    if (m_subpatch)
        m_subpatch->addNodeObserver(this);
    // True only when this call made the sub-patch.
    return created;
}

// --- copying and archiving

namespace {
// The node that renders an element's sub-patch belongs to that element: a copied node is pointed at the
// copy, never left rendering the original's sub-patch.
void pointCompNodeAtElement(VivuElement& element)
{
    if (auto* comp = dynamic_cast<VivuElementCompNode*>(element.sourceNode().get()))
        comp->setElement(element.selfPointer());
}
} // namespace

void VivuElement::copyElementValuesTo(VivuElement& copy) const
{
    // The sub-patch is deep-copied only when the copy asks for it; otherwise the copy keeps
    // whatever sub-patch it has.
    if (m_subpatch && copy.needsToCopySubpatch())
        copy.setSubpatch(std::dynamic_pointer_cast<VivuPatch>(m_subpatch->deepCopyWithAppliedMappingPtr(nullptr)));
    // Values go through the setters, so the copy's sub-patch duration and, for filter-publishing
    // types, its comp wiring follow them.
    copy.setDurationInFrames(m_duration);
    copy.setInFrame(m_inFrame);
    if (copy.supportsTorvixFiltersOnPublish()) {
        copy.setTorvixFilterEnabled(m_enableTorvixFilter);
        copy.setCanProceedIfTorvixFilterUnsupported(m_canProceedIfFilterUnsupported);
        copy.setWarningTextIfTorvixFilterUnsupported(m_warningTextIfFilterUnsupported);
    }
}

ZWObjectPtr VivuElement::copyObject() const
{
    auto copy = std::dynamic_pointer_cast<VivuElement>(VivuLayer::copyObject());
    // A base copy that is not an element yields no copy at all.
    if (!copy)
        return nullptr;
    copyElementValuesTo(*copy);
    pointCompNodeAtElement(*copy);
    return copy;
}

VivuLayerPtr VivuElement::deepCopyWithNodeMapping(const TBNNodeMapping& mapping) const
{
    auto copy = std::dynamic_pointer_cast<VivuElement>(VivuLayer::deepCopyWithNodeMapping(mapping));
    if (!copy)
        return nullptr;
    // An element inside a copied patch keeps its own sub-patch, window and filter settings.
    copyElementValuesTo(*copy);
    pointCompNodeAtElement(*copy);
    return copy;
}

void VivuElement::encodeWithCoder(ZWCoder& coder) const
{
    VivuLayer::encodeWithCoder(coder);
    encodeProperties(coder, staticClassInfo());
}

bool VivuElement::initWithCoder(ZWCoder& coder)
{
    // Decoding mirrors encoding: the base layer first, then this class's properties, which are
    // skipped when the base step fails.
    return VivuLayer::initWithCoder(coder) && decodeProperties(coder, staticClassInfo());
}
