/*
 * Implements a layer in a patch. The layer keeps a map of graph nodes keyed by role (image source,
 * filter, transform, transform parent, comp), adds them to its owning patch, and rewires them as
 * the owner, the clip state and the blend mode change. Keyframe queries and edits are forwarded to
 * VivuLayerAnimator and VivuLayerKeyframeEditor views built on the layer for each call. The layer
 * also holds expressions and their contexts per parameter, event scripts, a scene tag taken from a
 * tag provider, and links to a parent layer and a clipping layer. A class property table drives
 * archiving and copying. newLayerOfSameClass runs initWithName on each layer it makes.
 */
#include "VivuLayer.h"

#include "GlyvexTree.h"
#include "KMTransform3D.h"
#include "KMUtilities.h"
#include "VivuDocumentServices.h"
#include "VivuKeyframe.h"
#include "VivuLayerAnimator.h"
#include "VivuLayerKeyframeEditor.h"
#include "VivuLayerTransformNode.h"
#include "VivuParentTransformOffsetNode.h"
#include "VivuPatch.h"
#include "VivuTorvixCompNode.h"
#include "VivuTorvixFilterNode.h"
#include "ZWCoder.h"
#include "ZWFcurve.h"
#include "ZWJSValue.h"
#include "ZWLog.h"
#include "ZWNotificationCenter.h"
#include "ZWStringFormat.h"

#include <algorithm>

ZW_DEFINE_CLASS_WITH_PROPERTIES(VivuLayer, ZWObject)

const QString kVivuLayerNodeRole_ImageSource = QStringLiteral("imageSrc");
// Role strings are the keys of the owned-node map, which is archived as a whole, so changing them
// stops existing archives from finding their nodes.
const QString kVivuLayerNodeRole_Filter = QStringLiteral("filter");
const QString kVivuLayerNodeRole_Transform = QStringLiteral("trs");
const QString kVivuLayerNodeRole_TransformParent = QStringLiteral("trsParent");
const QString kVivuLayerNodeRole_Comp = QStringLiteral("comp");

namespace {
// Keys of archives written before the layer kept its nodes in one map, with the role each stands for.
const QList<std::pair<QString, QString>> kLegacyNodeKeys = {
    {QStringLiteral("Vivu::imageSourceNode"), kVivuLayerNodeRole_ImageSource},
    {QStringLiteral("Vivu::compNode"), kVivuLayerNodeRole_Comp},
    {QStringLiteral("Vivu::transformNode"), kVivuLayerNodeRole_Transform},
    {QStringLiteral("Vivu::transformParentNode"), kVivuLayerNodeRole_TransformParent},
};

// Upper bound passed to both random draws in assignRandomTagsToNodes; the lower bound is 1, so a
// drawn tag is never 0.
constexpr qint32 kLargestRandomNodeTag = 2147482647;

VivuLayerUIControllerFactory& controllerFactory()
{
    // One factory for the whole process, replaced by setLayerUIControllerFactory. Until it is set,
    // layerUIController returns null.
    static VivuLayerUIControllerFactory factory;
    return factory;
}

VivuNode* renderNode(const VivuLayerOwnedBaseNodePtr& node)
{
    // Null when the node is not a VivuNode; every caller checks for this.
    return dynamic_cast<VivuNode*>(node.get());
}

VivuTorvixBaseNode* effectTreeNode(const VivuLayerOwnedBaseNodePtr& node)
{
    return dynamic_cast<VivuTorvixBaseNode*>(node.get());
}

bool hasConnectedOutputs(const TBNNode& node)
{
    const QList<TBNOutputPtr>& outputs = node.outputs();
    // Null outputs are skipped; a node with no outputs counts as unconnected.
    return std::any_of(outputs.begin(), outputs.end(), [](const TBNOutputPtr& output) {
        return output && output->hasConnectedInputs();
    });
}
} // namespace

void VivuLayer::defineProperties(ZWClassInfo& info)
{
    using T = VivuLayer;
    const auto both = ZWArchiveOption::Conditional | ZWArchiveOption::WhenSet;
    // Decoding writes the members: the setters reach the comp node and the owner, which an object being
    // read does not have yet. The name and the tag come with a copy's making, not from the table.
    info.addProperty("name", &T::name, &T::setName)
        .archived("Vivu::name", ZWArchiveOption::NullAsEmpty)
        .decodedInto(&T::m_name)
        .notCopied();
    info.addProperty("tag", &T::tag, &T::setTag).archived("Vivu::tag").notCopied();
    // Decoded by decodeOwnedNodes, which also reads legacy archives and renames the decoded nodes.
    info.addProperty("ownedNodesDict", &T::ownedNodesDict).archived("VivuLayer::ownedNodesDict", nullptr, &T::decodeOwnedNodes);
    // The copy gets its own keyframes, so editing them does not touch the source layer.
    info.addProperty("keyframes", &T::keyframes, &T::_setKeyframes).archived("Vivu::keyframes").copied(ZWCopyMode::Deep);
    info.addProperty("isHidden", &T::isHidden, &T::setIsHidden).archived("VivuLayer::isHidden").decodedInto(&T::m_isHidden);
    info.addProperty("isClipLayer", &T::isClipLayer, &T::setIsClipLayer)
        .archived("VivuLayer::isClip")
        .decodedInto(&T::m_isClip);
    // Only registered in the table; no archive key, so this flag is not written or read.
    info.addProperty("isOutsideContentSpan", &T::isOutsideContentSpan, &T::setOutsideContentSpan);
    info.addProperty("inheritsClip", &T::inheritsClip, &T::setInheritsClip).archived("VivuLayer::inheritsClip");
    info.addProperty("inheritsTransform", &T::inheritsTransform, &T::setInheritsTransform)
        .archived("VivuLayer::inheritsTransform");
    info.addProperty("isHiddenFromEditing", &T::isHiddenFromEditing, &T::setHiddenFromEditing)
        .archived("VivuLayer::isHiddenFromEditing")
        .notCopied();
    info.addProperty("isLocked", &T::isLocked, &T::setLocked).archived("VivuLayer::isLocked");
    // The option names map to the enum values that _applyBlendingToTorvixCompNode switches on.
    info.addProperty("blendMode", &T::blendMode, &T::setBlendMode)
        .archived("VivuLayer::blendMode", ZWArchiveOption::Int32)
        .decodedInto(&T::m_blendMode)
        .options({{QStringLiteral("Normal"), quint64(BlendNormal)},
                  {QStringLiteral("Multiply"), quint64(BlendMultiply)},
                  {QStringLiteral("Screen"), quint64(BlendScreen)},
                  {QStringLiteral("Custom"), quint64(BlendCustomTree)}});
    // Not archived; setCustomBlendTorvix stores a copy of the tree it is given.
    info.addProperty("customBlendTorvix", &T::customBlendTorvix, &T::setCustomBlendTorvix);
    info.addProperty("autosizeMode", &T::autosizeMode, &T::setAutosizeMode)
        .archived("VivuLayer::autosizeMode", ZWArchiveOption::Int32);
    info.addProperty("eventScripts", &T::eventScripts, &T::setEventScripts).archived("VivuLayer::eventScripts");
    info.addProperty("parentLayer", &T::parentLayer, &T::setParentLayer).archived("VivuLayer::parentLayer", both).weak();
    info.addProperty("keyframeExpressions", &T::keyframeExpressions, &T::setKeyframeExpressions)
        .archived("VivuLayer::keyframeExpressions")
        .decodedInto(&T::m_kfExpressions);
    info.addProperty("keyframeExpressionContexts", &T::keyframeExpressionContexts, &T::setKeyframeExpressionContexts)
        .archived("VivuLayer::keyframeExpressionContexts")
        .decodedInto(&T::m_kfExpressionContexts);
}

VivuLayer::VivuLayer() = default;

VivuLayer::~VivuLayer()
{
    // Unregisters from every notification, then clears the protected flag on each cached
    // expression function still held.
    ZWNotificationCenter::defaultCenter().removeObserver(this);
    for (const std::shared_ptr<ZWJSValue>& function : std::as_const(m_cachedExpressionFuncs)) {
        if (function)
            function->setProtected(false);
    }
}

void VivuLayer::initWithName(const QString& name)
{
    m_name = name;
    // Every collection is reset, so calling this on a used layer drops its nodes, keyframes,
    // expressions and scripts. It sets no flag except inheritsTransform.
    m_ownedNodes.clear();
    m_keyframes.clear();
    m_keyframes.reserve(100);
    m_kfExpressions.clear();
    m_kfExpressionContexts.clear();
    m_eventScripts.clear();
    m_inheritsTransform = true;
    setInitialState();
}

void VivuLayer::setInitialState()
{
    // Drops the cached fcurves of the parameters; initWithName and initWithCoder both end here.
    m_cachedParamFcurves.clear();
}

VivuLayerPtr VivuLayer::selfPointer() const
{
    // Null when the layer is not held by a shared_ptr, since weak_from_this then cannot lock. The
    // const_pointer_cast is needed because this method is const.
    return std::static_pointer_cast<VivuLayer>(std::const_pointer_cast<ZWObject>(weak_from_this().lock()));
}

ZWObjectPtr VivuLayer::objectWithSceneTag(qint64 tag) const
{
    // Matches only this layer's own tag; nodes are not searched.
    return tag == m_tag ? std::static_pointer_cast<ZWObject>(selfPointer()) : nullptr;
}

QString VivuLayer::description() const
{
    QStringList items;
    for (auto it = m_ownedNodes.constBegin(); it != m_ownedNodes.constEnd(); ++it)
        items.append(ZWFormat(QStringLiteral("'%@': %p"), it.key(), static_cast<const void*>(it.value().get())));
    return ZWFormat(QStringLiteral("<%@: %p, tag %ld -- '%@', nodes: %@>"), className(), static_cast<const void*>(this),
                    m_tag, m_name, QStringLiteral("{ ") + items.join(QStringLiteral(", ")) + QStringLiteral(" }"));
}

// --- owner and node graph

void VivuLayer::setOwner(VivuPatch* owner)
{
    VivuPatch* oldOwner = m_owner;
    // The new owner is stored before the hook runs, so ownerDidChangeTo sees it through owner().
    // Cleanup and node moves run even when the owner has not changed.
    m_owner = owner;
    if (oldOwner != owner)
        ownerDidChangeTo(owner, oldOwner);
    _cleanupUnusedNodes();
    updateOwnedNodesWithNewOwner(owner);
}

VivuLayerOwnedBaseNodePtr VivuLayer::outputNode() const
{
    // Order of preference: comp, then transform, then image source. A layer with a source and a
    // transform but no comp outputs from its transform.
    if (auto comp = ownedNodeForRole(kVivuLayerNodeRole_Comp))
        return comp;
    if (auto trs = ownedNodeForRole(kVivuLayerNodeRole_Transform))
        return trs;
    return ownedNodeForRole(kVivuLayerNodeRole_ImageSource);
}

QStringList VivuLayer::persistentlyOwnedNodeKeys() const
{
    // The filter role is not listed, so an unconnected filter node is removed by
    // _cleanupUnusedNodes.
    return {kVivuLayerNodeRole_Comp, kVivuLayerNodeRole_Transform, kVivuLayerNodeRole_ImageSource,
            kVivuLayerNodeRole_TransformParent};
}

void VivuLayer::_cleanupUnusedNodes()
{
    const QStringList persistent = persistentlyOwnedNodeKeys();
    QStringList idleRoles;
    for (auto it = m_ownedNodes.constBegin(); it != m_ownedNodes.constEnd(); ++it) {
        // Only nodes in non-persistent roles whose outputs feed nothing are chosen. Roles are
        // collected first so the map is not changed while it is iterated.
        if (!persistent.contains(it.key()) && it.value() && !hasConnectedOutputs(*it.value()))
            idleRoles.append(it.key());
    }
    for (const QString& role : std::as_const(idleRoles)) {
        const VivuLayerOwnedBaseNodePtr node = m_ownedNodes.take(role);
        // A node with no graph owner is only dropped from the map.
        if (TBNMutablePatch* graph = node->owner())
            graph->deleteNode(node);
    }
    if (!idleRoles.isEmpty())
        ZWLog(QStringLiteral("'%@': cleaned up %i extra nodes (unaccounted but lingering), %i left: extra nodes were: %@"),
              m_name, static_cast<qint64>(idleRoles.size()), static_cast<qint64>(m_ownedNodes.size()),
              QVariant(idleRoles));
}

void VivuLayer::updateOwnedNodesWithNewOwner(VivuPatch* owner)
{
    // Works on a copy of the values list, so the map can change while nodes move between graphs.
    const QList<VivuLayerOwnedBaseNodePtr> nodes = m_ownedNodes.values();
    for (const VivuLayerOwnedBaseNodePtr& node : nodes) {
        if (!node)
            continue;
        TBNMutablePatch* nodeOwner = node->owner();
        // A node can name the patch as its owner before the patch lists it (its controlling layer was set
        // first); it joins the graph all the same.
        if (nodeOwner != owner || (owner && !owner->containsNode(node.get()))) {
            if (nodeOwner && nodeOwner != owner)
                nodeOwner->deleteNode(node);
            if (owner)
                owner->addNode(node);
            else
                node->setControllingLayer(nullptr);
        }
        // Only a node with no controlling layer is claimed, so a node already controlled by
        // another layer keeps that layer.
        if (!node->controllingLayer() && owner)
            node->setControllingLayer(this);
    }
}

void VivuLayer::_setOwnedNodesDict(const NodeMap& nodes)
{
    for (const VivuLayerOwnedBaseNodePtr& node : nodes) {
        // Zeroed tags let assignRandomTagsToNodes draw fresh ones, because it skips any node whose
        // tag is nonzero.
        if (node)
            node->setTag(0);
    }
    m_ownedNodes = nodes;
}

void VivuLayer::_setOwnedNode(const VivuLayerOwnedBaseNodePtr& node, const QString& role)
{
    if (node)
        m_ownedNodes.insert(role, node);
    else
        m_ownedNodes.remove(role);
}

void VivuLayer::createTransformNodeAndConnectToOutput(const TBNOutputPtr& output)
{
    // Without an owning patch nothing is created or wired.
    if (!m_owner)
        return;
    VivuLayerOwnedBaseNodePtr trs = transformNode();
    if (!trs) {
        auto node = ZWStreamNode::create<VivuLayerTransformNode>(ZWFormat(QStringLiteral("transform: %@"), m_name));
        if (VivuNode* source = renderNode(sourceNode())) {
            if (const std::optional<QRectF> bounds = source->contentBounds()) {
                // Anchors at the centre of the source content. Example: content 200 × 100 gives
                // anchor (100, 50). A source with no bounds leaves the node's own anchor
                // unchanged.
                const QPointF anchor = defaultAnchorPointFromContentSize(bounds->size());
                node->setAnchorX(anchor.x());
                node->setAnchorY(anchor.y());
            }
        }
        trs = node;
        m_ownedNodes.insert(kVivuLayerNodeRole_Transform, trs);
    }
    if (!m_owner->containsNode(trs.get()))
        m_owner->addNode(trs);
    if (const TBNInputPtr input = trs->primeInput())
        input->connectToOutput(output);
    trs->setControllingLayer(this);

    // The parent offset node feeds the transform's second input, so a transform always gets its
    // parent-offset companion once it is wired.
    VivuLayerOwnedBaseNodePtr parent = ownedNodeForRole(kVivuLayerNodeRole_TransformParent);
    if (!parent) {
        parent = ZWStreamNode::create<VivuParentTransformOffsetNode>(m_name);
        m_ownedNodes.insert(kVivuLayerNodeRole_TransformParent, parent);
    }
    if (!m_owner->containsNode(parent.get()))
        m_owner->addNode(parent);
    parent->setControllingLayer(this);
    if (const TBNInputPtr parentInput = trs->inputAtIndex(1))
        parentInput->connectToOutput(parent->primeOutput());
}

void VivuLayer::createCompNodeIfNeededAndConnect()
{
    if (!m_owner)
        return;
    VivuLayerOwnedBaseNodePtr comp = ownedNodeForRole(kVivuLayerNodeRole_Comp);
    if (!comp) {
        comp = ZWStreamNode::create<VivuTorvixCompNode>(ZWFormat(QStringLiteral("layer comper: %@"), m_name));
        m_ownedNodes.insert(kVivuLayerNodeRole_Comp, comp);
    }
    if (!m_owner->containsNode(comp.get()))
        m_owner->addNode(comp);
    comp->setControllingLayer(this);
    // Runs after the comp is in the patch, so the connection is made inside the graph.
    _connectCompNode();
}

VivuNodePtr VivuLayer::filterNode() const
{
    return std::dynamic_pointer_cast<VivuNode>(ownedNodeForRole(kVivuLayerNodeRole_Filter));
}

void VivuLayer::createTorvixFilterNodeAndConnectToOutput(const TBNOutputPtr& output)
{
    // Same pattern as the transform and comp nodes: create if missing, add to the patch, connect,
    // then claim control.
    VivuPatch* patch = owner();
    if (!patch)
        return;
    VivuLayerOwnedBaseNodePtr filter = ownedNodeForRole(kVivuLayerNodeRole_Filter);
    if (!filter) {
        filter = ZWStreamNode::create<VivuTorvixFilterNode>(ZWFormat(QStringLiteral("torvix filter: %@"), name()));
        _setOwnedNode(filter, kVivuLayerNodeRole_Filter);
    }
    if (!patch->containsNode(filter.get()))
        patch->addNode(filter);
    // A null output leaves the filter in the patch with its input unconnected.
    if (output) {
        if (const TBNInputPtr input = filter->primeInput())
            input->connectToOutput(output);
    }
    filter->setControllingLayer(this);
}

void VivuLayer::_connectCompNode()
{
    const VivuLayerOwnedBaseNodePtr comp = ownedNodeForRole(kVivuLayerNodeRole_Comp);
    const TBNInputPtr input = comp ? comp->primeInput() : nullptr;
    if (!input)
        return;
    // The transform is preferred, so the comp reads the source directly only when there is no
    // transform node.
    VivuLayerOwnedBaseNodePtr upstream = transformNode();
    if (!upstream)
        upstream = sourceNode();
    input->connectToOutput(upstream ? upstream->primeOutput() : nullptr);
}

void VivuLayer::setLayerCompNeedsRender()
{
    if (VivuNode* comp = renderNode(ownedNodeForRole(kVivuLayerNodeRole_Comp)))
        comp->setNeedsRender();
}

void VivuLayer::ownedNodeWasModified(const std::shared_ptr<TBNNode>& node)
{
    // Forwarded with this layer as the source of the change; ignored without an owner.
    if (m_owner)
        m_owner->nodeWasModified(node, this);
}

// --- scene tags

void VivuLayer::acquireSceneTagsWithTagProvider(ZWTagProviding* provider)
{
    // A tag is drawn only when the layer has none, so repeated calls keep the first tag.
    if (m_tag == 0 && provider)
        m_tag = provider->retainAvailableTag();
    assignRandomTagsToNodes(provider);
}

void VivuLayer::assignRandomTagsToNodes(ZWTagProviding* provider)
{
    // Random tags come from the provider when it is also the document, otherwise from the owner's
    // document, and only as a last resort from KMRdUniform_i32.
    VivuDocumentServices* document = dynamic_cast<VivuDocumentServices*>(provider);
    if (!document && m_owner)
        document = m_owner->documentServices();
    for (const VivuLayerOwnedBaseNodePtr& node : std::as_const(m_ownedNodes)) {
        if (!node || node->tag() != 0)
            continue;
        node->setTag(document ? document->drawRandomInteger(1, kLargestRandomNodeTag)
                              : KMRdUniform_i32(1, kLargestRandomNodeTag));
    }
}

void VivuLayer::releaseSceneTagsWithTagProvider(ZWTagProviding* provider)
{
    // The tag is reset to 0 even without a provider, so a later acquire draws a new tag.
    if (provider)
        provider->releaseTag(m_tag);
    m_tag = 0;
}

// --- flags

void VivuLayer::setHidden(bool hidden)
{
    // An unchanged flag skips the cache invalidation too.
    if (hidden == m_isHidden)
        return;
    m_isHidden = hidden;
    invalidateCaches();
    if (auto* comp = dynamic_cast<VivuTorvixCompNode*>(ownedNodeForRole(kVivuLayerNodeRole_Comp).get()))
        comp->setVisible(!hidden);
}

bool VivuLayer::isVisibleInRender() const
{
    // A clip layer never renders as a layer of its own; its output reaches the image only as the
    // mask of the layer below.
    return !isHidden() && !m_isClip;
}

bool VivuLayer::appliesBlendingInRender() const
{
    // Neither a clip layer nor a layer that has a clipping layer uses the blend trees.
    return !clippingLayer() && !m_isClip;
}

// --- clip layers and blending

void VivuLayer::setIsClipLayer(bool isClip)
{
    if (isClip == m_isClip)
        return;
    m_isClip = isClip;
    if (!m_owner)
        return;
    // Rewires this layer against the layer directly below it in the owner.
    _updateClipAboveLayer(m_owner->layerBelowLayer(this));
    const qint64 index = m_owner->indexOfLayer(this);
    // The notice starts one slot above this layer. Example: a layer at index 3 reports index 4; a
    // layer not listed reports VivuNotFound.
    m_owner->layerCompositingOrderWasModifiedAtIndex(index == VivuNotFound ? VivuNotFound : index + 1);
}

void VivuLayer::_updateClipAboveLayer(const VivuLayerPtr& lowerLayer)
{
    const VivuLayerOwnedBaseNodePtr mine = outputNode();
    const VivuLayerOwnedBaseNodePtr lower = lowerLayer ? lowerLayer->outputNode() : nullptr;
    if (!lower)
        return;
    // Input 2 of the lower layer's output node is its mask input, so that node needs at least
    // three inputs.
    if (lower->inputs().size() <= 2) {
        ZWLog(QStringLiteral("** %s: can't connect to layer '%@', does not have mask input on comp node"), ZW_METHOD_NAME,
              lowerLayer->name());
        return;
    }
    const TBNInputPtr maskInput = lower->inputAtIndex(2);
    // Turning clip on: this node passes its foreground through, drops input 1, detaches every
    // consumer of its output, feeds its output into the lower mask, and records itself as the
    // lower layer's clipping layer.
    if (m_isClip) {
        if (VivuTorvixBaseNode* node = effectTreeNode(mine))
            node->setIsForegroundPassthru(true);
        if (mine && mine->inputs().size() > 1)
            mine->inputAtIndex(1)->disconnect();
        else
            ZWLog(QStringLiteral("** %s: layer's comp node doesn't have enough inputs (%@)"), ZW_METHOD_NAME, mine);
        const TBNOutputPtr output = mine ? mine->primeOutput() : nullptr;
        if (output)
            output->disconnectAllInputs();
        maskInput->connectToOutput(output);
        lowerLayer->_setClippingLayer(selfPointer());
    } else {
        if (VivuTorvixBaseNode* node = effectTreeNode(mine))
            node->setIsForegroundPassthru(false);
        lowerLayer->_setClippingLayer(nullptr);
        maskInput->disconnect();
    }
    // Both nodes are marked for render, since both the mask and the composite change.
    if (VivuNode* node = renderNode(mine))
        node->setNeedsRender();
    if (VivuNode* node = renderNode(lower))
        node->setNeedsRender();
}

void VivuLayer::_setClippingLayer(const VivuLayerPtr& clipLayer)
{
    const VivuLayerPtr current = clippingLayer();
    // Acts only on a change: gaining a clipping layer switches to the masked tree, and losing one
    // reapplies the blend mode. The link is stored last because clippingLayer() must still give
    // the old value here.
    if (clipLayer && !current) {
        if (VivuTorvixBaseNode* node = effectTreeNode(outputNode()))
            node->setRenderTree(VivuTorvixCompNode::maskedCompTree());
    } else if (!clipLayer && current) {
        _applyBlendingToTorvixCompNode();
    }
    m_clippingLayer = clipLayer;
}

void VivuLayer::wasPlacedAboveLayer(const VivuLayerPtr& lowerLayer, const TBNOutputPtr&)
{
    if (VivuNode* comp = renderNode(ownedNodeForRole(kVivuLayerNodeRole_Comp)))
        comp->setNeedsRender();
    // This layer's old clipping link goes, because the layer that clipped it may no longer be
    // above it.
    if (clippingLayer())
        _setClippingLayer(nullptr);
    // A clip layer reattaches as the mask of its new lower layer.
    if (m_isClip)
        _updateClipAboveLayer(lowerLayer);
}

void VivuLayer::setBlendMode(quint64 mode)
{
    if (mode == m_blendMode)
        return;
    m_blendMode = mode;
    // The mode is stored even when it is not applied; _setClippingLayer applies it once the clip
    // link goes.
    if (appliesBlendingInRender())
        _applyBlendingToTorvixCompNode();
}

void VivuLayer::setCustomBlendTorvix(const std::shared_ptr<GlyvexTree>& tree)
{
    // A copy is stored, so later edits to the caller's tree do not reach the layer.
    m_customBlendTorvix = tree ? tree->copy() : nullptr;
    if (m_blendMode == BlendCustomTree && appliesBlendingInRender())
        _applyBlendingToTorvixCompNode();
}

void VivuLayer::_applyBlendingToTorvixCompNode()
{
    VivuTorvixBaseNode* node = effectTreeNode(outputNode());
    if (!node)
        return;
    VivuEffectTreePtr tree;
    switch (m_blendMode) {
    case BlendMultiply:
        tree = VivuTorvixCompNode::unmaskedCompTree_multiplyBlend();
        break;
    case BlendScreen:
        tree = VivuTorvixCompNode::unmaskedCompTree_screenBlend();
        break;
    case BlendCustomTree:
        // Custom mode with no tree set falls back to the normal blend; unknown modes do too.
        tree = m_customBlendTorvix ? m_customBlendTorvix : VivuTorvixCompNode::unmaskedCompTree_normalBlend();
        break;
    default:
        tree = VivuTorvixCompNode::unmaskedCompTree_normalBlend();
        break;
    }
    node->setRenderTree(tree);
}

// --- parent layer

KMTransform3DRef VivuLayer::createTransform3DFromParent() const
{
    // No parent gives null; a parent that is not inherited gives identity; a parent without a
    // transform node gives null; otherwise the parent's transform is copied.
    const VivuLayerPtr parent = parentLayer();
    if (!parent)
        return nullptr;
    if (!m_inheritsTransform)
        return KMTransform3DCreateIdentity();
    auto* trs = dynamic_cast<VivuLayerTransformNode*>(parent->transformNode().get());
    return trs ? KMTransform3DCopy(trs->transform3D()) : nullptr;
}

QVariantList VivuLayer::captureReferencesToLayer(const VivuLayer* layer) const
{
    const VivuLayerPtr parent = parentLayer();
    // Only a parentLayer reference is recorded: one map naming this layer, the referenced layer
    // and the property. Any other layer gives an empty list.
    if (!layer || parent.get() != layer)
        return {};
    return {QVariantMap{{QStringLiteral("layer"), ZWVariant(selfPointer())},
                        {QStringLiteral("value"), ZWVariant(parent)},
                        {QStringLiteral("property"), QStringLiteral("parentLayer")}}};
}

void VivuLayer::clearReferencesToLayer(const VivuLayer* layer)
{
    if (!layer)
        return;
    // Each link is cleared only when it points at the given layer.
    if (parentLayer().get() == layer)
        m_parentLayer.reset();
    if (clippingLayer().get() == layer)
        m_clippingLayer.reset();
}

// --- scripts and expressions

QString VivuLayer::expressionForKeyframeableParameterNamed(const QString& parameter) const
{
    return m_kfExpressions.value(parameter);
}

void VivuLayer::setExpression(const QString& expression, const QString& parameter)
{
    // Any cached function for the old expression text is dropped and unprotected before the
    // expression changes.
    const auto previous = m_kfExpressions.constFind(parameter);
    if (previous != m_kfExpressions.constEnd()) {
        if (const std::shared_ptr<ZWJSValue> function = m_cachedExpressionFuncs.take(previous.value()))
            function->setProtected(false);
    }
    if (expression.isNull())
        m_kfExpressions.remove(parameter);
    else
        m_kfExpressions.insert(parameter, expression.trimmed());
}

QVariantMap VivuLayer::expressionContextForKeyframeableParameterNamed(const QString& parameter) const
{
    return m_kfExpressionContexts.value(parameter);
}

void VivuLayer::setExpressionContext(const QVariant& context, const QString& parameter)
{
    const auto expression = m_kfExpressions.constFind(parameter);
    if (expression != m_kfExpressions.constEnd()) {
        // A context change drops the cached function for the parameter's current expression.
        if (const std::shared_ptr<ZWJSValue> function = m_cachedExpressionFuncs.take(expression.value()))
            function->setProtected(false);
    }
    // Only a QVariantMap is stored; any other value, null included, removes the context.
    if (context.metaType() == QMetaType::fromType<QVariantMap>())
        m_kfExpressionContexts.insert(parameter, context.toMap());
    else
        m_kfExpressionContexts.remove(parameter);
}

void VivuLayer::setKeyframeExpressions(const QMap<QString, QString>& expressions)
{
    // Every existing expression is cleared first, so parameters missing from the new map lose
    // theirs. keys() returns a copy, so removing entries inside the loop is allowed.
    for (const QString& parameter : m_kfExpressions.keys())
        setExpression(QString(), parameter);
    for (auto it = expressions.constBegin(); it != expressions.constEnd(); ++it)
        setExpression(it.value(), it.key());
}

void VivuLayer::setKeyframeExpressionContexts(const QMap<QString, QVariantMap>& contexts)
{
    for (const QString& parameter : m_kfExpressionContexts.keys())
        setExpressionContext(QVariant(), parameter);
    for (auto it = contexts.constBegin(); it != contexts.constEnd(); ++it)
        setExpressionContext(it.value(), it.key());
}

void VivuLayer::setScript(const QString& script, const QString& event)
{
    // A null script removes the event's entry; an empty one is stored.
    if (script.isNull())
        m_eventScripts.remove(event);
    else
        m_eventScripts.insert(event, script);
}

// --- keyframes and animation

VivuLayerAnimator VivuLayer::animator()
{
    // A new animator over this layer is built on each call.
    return VivuLayerAnimator(*this);
}

VivuLayerKeyframeEditor VivuLayer::keyframeEditor()
{
    return VivuLayerKeyframeEditor(*this);
}

// The queries change nothing; the animator is a view of the layer for reading and writing alike.
QStringList VivuLayer::allKeyframeableProperties() const
{
    return VivuLayerAnimator(const_cast<VivuLayer&>(*this)).allKeyframeableProperties();
}

VivuNodePtr VivuLayer::nodeForKeyframeableParameterNamed(const QString& parameter) const
{
    return VivuLayerAnimator(const_cast<VivuLayer&>(*this)).nodeForKeyframeableParameterNamed(parameter);
}

bool VivuLayer::hasKeyframeAnimation() const
{
    return VivuLayerAnimator(const_cast<VivuLayer&>(*this)).hasKeyframeAnimation();
}

bool VivuLayer::hasExpressionAnimation() const
{
    return VivuLayerAnimator(const_cast<VivuLayer&>(*this)).hasExpressionAnimation();
}

bool VivuLayer::hasAnimation() const
{
    return hasKeyframeAnimation() || hasExpressionAnimation();
}

quint64 VivuLayer::contentTypeAtFrame(qint64 frame) const
{
    return VivuLayerAnimator(const_cast<VivuLayer&>(*this)).contentTypeAtFrame(frame);
}

VivuKeyframePtr VivuLayer::keyframeAtFrame(qint64 frame) const
{
    return VivuLayerAnimator(const_cast<VivuLayer&>(*this))._keyframeExactlyAtFrameIndex(frame);
}

std::shared_ptr<ZWFcurve> VivuLayer::fcurveForParameterNamed(const QString& parameter, double frameRate)
{
    return animator().fcurveForParameterNamed(parameter, frameRate);
}

void VivuLayer::applyValuesAtFrameIndex(qint64 frame, VivuNodeSet& modifiedNodes)
{
    animator().applyValuesAtFrameIndex(frame, modifiedNodes);
}

QRectF VivuLayer::regionOfDefinitionOverFrameRange(qint64 first, qint64 length)
{
    return animator().regionOfDefinitionOverFrameRange(first, length);
}

void VivuLayer::addKeyframe(const VivuKeyframePtr& keyframe)
{
    keyframeEditor().addKeyframe(keyframe);
}

bool VivuLayer::deleteKeyframeAtFrame(qint64 frame)
{
    return keyframeEditor().deleteKeyframeAtFrame(frame);
}

void VivuLayer::rippleKeyframesAtFrame(qint64 frame, qint64 offset)
{
    keyframeEditor().rippleKeyframesAtFrame(frame, offset);
}

void VivuLayer::setFcurve(const std::shared_ptr<ZWFcurve>& curve, const QString& parameter, double frameRate)
{
    keyframeEditor().setFcurve(curve, parameter, frameRate);
}

void VivuLayer::nodeWasEdited(const VivuNodePtr& node, qint64 frame, const QVariantMap& info, ZWUndoManager* undoManager,
                              bool* didModifyTime)
{
    keyframeEditor().nodeWasEdited(node, frame, info, undoManager, didModifyTime);
}

void VivuLayer::keyAllPropertiesAtFrameIndex(qint64 frame, ZWUndoManager* undoManager, bool* didModifyTime)
{
    keyframeEditor().keyAllPropertiesAtFrameIndex(frame, undoManager, didModifyTime);
}

void VivuLayer::keyframesWereModifiedAroundVisibleFrameIndex(qint64 frame)
{
    keyframeEditor().keyframesWereModifiedAroundVisibleFrameIndex(frame);
}

void VivuLayer::invalidateKeyframeCaches()
{
    keyframeEditor().invalidateKeyframeCaches();
}

// --- geometry

QPointF VivuLayer::defaultAnchorPointFromContentSize(const QSizeF& size) const
{
    // Example: content 640 × 480 gives (320, 240).
    return QPointF(size.width() / 2, size.height() / 2);
}

VivuLayerPtr VivuLayer::layerAtCanvasPosition(const QPointF& position, const QSizeF& thresholdRegion)
{
    // Each side is at least 0.01, so a zero threshold still probes a tiny square centred on the
    // position. Only the first hit is returned.
    const double width = std::max(thresholdRegion.width(), 0.01);
    const double height = std::max(thresholdRegion.height(), 0.01);
    const QList<VivuLayerPtr> hits =
        layersIntersectingCanvasRect(QRectF(position.x() - width / 2, position.y() - height / 2, width, height));
    return hits.isEmpty() ? nullptr : hits.first();
}

// --- editing controller

std::shared_ptr<VivuLayerUIControlling> VivuLayer::layerUIController()
{
    // A controller is made once and then reused. A null factory result is not cached, so the next
    // call tries again.
    if (m_layerUICtrl)
        return m_layerUICtrl;
    const QString className = layerUIControllerClassName();
    const VivuLayerUIControllerFactory& factory = controllerFactory();
    if (className.isEmpty() || !factory)
        return nullptr;
    m_layerUICtrl = factory(className);
    if (m_layerUICtrl)
        m_layerUICtrl->setRepresentedObject(selfPointer());
    return m_layerUICtrl;
}

void VivuLayer::setLayerUIControllerFactory(VivuLayerUIControllerFactory factory)
{
    // Layers that already hold a controller keep it.
    controllerFactory() = std::move(factory);
}

// --- copying

VivuLayerPtr VivuLayer::newLayerOfSameClass() const
{
    // Built from the runtime class info, so a subclass copies into its own class.
    auto layer = std::dynamic_pointer_cast<VivuLayer>(classInfo().create());
    if (!layer) {
        ZWLog(QStringLiteral("** %s: cannot make a %@"), ZW_METHOD_NAME, className());
        return nullptr;
    }
    // The copy starts with this layer's name and otherwise fresh state.
    layer->initWithName(m_name);
    return layer;
}

ZWObjectPtr VivuLayer::copyObject() const
{
    VivuLayerPtr copy = newLayerOfSameClass();
    if (!copy)
        return nullptr;
    NodeMap nodes;
    for (auto it = m_ownedNodes.constBegin(); it != m_ownedNodes.constEnd(); ++it) {
        // Each node is copied on its own; a null node, or a copy that is not a
        // VivuLayerOwnedBaseNode, is left out.
        if (auto node = std::dynamic_pointer_cast<VivuLayerOwnedBaseNode>(it.value() ? it.value()->copyObject() : nullptr))
            nodes.insert(it.key(), node);
    }
    // Nodes go in before the properties, and their tags are zeroed so the copy draws its own.
    copy->_setOwnedNodesDict(nodes);
    copy->copyPropertiesFrom(*this);
    return copy;
}

VivuLayerPtr VivuLayer::deepCopyWithNodeMapping(const TBNNodeMapping& mapping) const
{
    VivuLayerPtr copy = newLayerOfSameClass();
    if (!copy)
        return nullptr;
    // Properties come first here; the nodes come from copies already made and listed in the
    // mapping.
    copy->copyPropertiesFrom(*this);
    NodeMap nodes;
    for (auto it = m_ownedNodes.constBegin(); it != m_ownedNodes.constEnd(); ++it) {
        auto node = std::dynamic_pointer_cast<VivuLayerOwnedBaseNode>(mapping.value(it.value().get()));
        if (node)
            nodes.insert(it.key(), node);
        else
            ZWLog(QStringLiteral("** %s (%@): no copy for node %@"), ZW_METHOD_NAME, this, it.value());
    }
    copy->_setOwnedNodesDict(nodes);
    return copy;
}

// --- archiving

void VivuLayer::encodeWithCoder(ZWCoder& coder) const
{
    // Base-class fields first, then every archived table property.
    ZWObject::encodeWithCoder(coder);
    encodeProperties(coder, staticClassInfo());
}

void VivuLayer::decodeOwnedNodes(ZWCoder& coder, const QString& key)
{
    NodeMap nodes;
    if (coder.containsValueForKey(key)) {
        // Current archives hold the whole map under one key.
        nodes = coder.decodeMapOf<VivuLayerOwnedBaseNode>(key);
    } else {
        // Archives written before the node map kept one key per node.
        for (const auto& [legacyKey, role] : kLegacyNodeKeys) {
            if (auto node = coder.decodeObjectOfClass<VivuLayerOwnedBaseNode>(legacyKey))
                nodes.insert(role, node);
        }
    }
    // Assigned directly, not through _setOwnedNodesDict, so decoded node tags are kept.
    m_ownedNodes = nodes;
    // Names are rebuilt from m_name with the same formats used when the nodes are created.
    if (const VivuLayerOwnedBaseNodePtr trs = transformNode())
        trs->setName(ZWFormat(QStringLiteral("transform: %@"), m_name));
    if (const VivuLayerOwnedBaseNodePtr comp = ownedNodeForRole(kVivuLayerNodeRole_Comp))
        comp->setName(ZWFormat(QStringLiteral("layer comper: %@"), m_name));
    // An archive with a transform but no parent offset node gets one. It is only put in the map;
    // createTransformNodeAndConnectToOutput later adds it to the patch and connects it.
    if (transformNode() && !ownedNodeForRole(kVivuLayerNodeRole_TransformParent)) {
        auto parent = ZWStreamNode::create<VivuParentTransformOffsetNode>(m_name);
        parent->setControllingLayer(this);
        m_ownedNodes.insert(kVivuLayerNodeRole_TransformParent, parent);
    }
}

bool VivuLayer::initWithCoder(ZWCoder& coder)
{
    // Fails if the base or any property fails to decode.
    if (!ZWObject::initWithCoder(coder) || !decodeProperties(coder, staticClassInfo()))
        return false;
    setInitialState();
    // Also fails when the coder has recorded an error during decoding.
    return !coder.hasFailed();
}
