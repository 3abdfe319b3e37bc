/*
 * Builds and maintains the node chain of a layer that shows content: the source node feeds an
 * optional filter node, then a transform node when the subclass wants one, then a compositing
 * node. outputNode answers the last of these that is present. Alongside runs a list of content
 * poses kept sorted by frame. Applying a frame picks the pose in effect and hands it to the
 * subclass only when its tag differs from the one last applied. UI edits capture the content into
 * a pose, creating one at the frame when autoposing, and undo and redo move the pose object
 * between records. Poses take scene tags from the document's provider, and copies and archives
 * carry the poses and the filter switch.
 */
#include "VivuContentLayer.h"

#include "VivuDocumentServices.h"
#include "VivuDocumentTime.h"
#include "VivuKeyframe.h"
#include "VivuNode.h"
#include "VivuNodeSet.h"
#include "VivuPatch.h"
#include "VivuShapePose.h"
#include "VivuTorvixCompNode.h"
#include "VivuTorvixFilterNode.h"
#include "ZWCoder.h"
#include "ZWLog.h"
#include "ZWNotificationCenter.h"
#include "ZWStringFormat.h"
#include "ZWTagProviding.h"
#include "ZWUndoManager.h"

#include <algorithm>

ZW_DEFINE_CLASS_WITH_PROPERTIES(VivuContentLayer, VivuLayer)

namespace {
// Archives from before the node map kept the filter under a key of its own.
const QString kLegacyFilterNodeKey = QStringLiteral("Vivu::filterNode");
// Archives from before content poses kept shape poses.
const QString kLegacyShapePosesKey = QStringLiteral("Vivu::shapePoses");

const QString kUndoManagerKey = QStringLiteral("undoManager");
const QString kFrameIndexKey = QStringLiteral("frameIndex");
const QString kPoseKey = QStringLiteral("pose");

// Answers null when the node is null or is not a VivuNode.
VivuNode* renderNode(const VivuLayerOwnedBaseNodePtr& node)
{
    return dynamic_cast<VivuNode*>(node.get());
}

TBNOutputPtr primeOutputOf(const VivuLayerOwnedBaseNodePtr& node)
{
    return node ? node->primeOutput() : nullptr;
}

// Answers null when the record holds no manager.
ZWUndoManager* undoManagerOf(const QVariantMap& record)
{
    return record.value(kUndoManagerKey).value<ZWUndoManager*>();
}
} // namespace

void VivuContentLayer::defineProperties(ZWClassInfo& info)
{
    using T = VivuContentLayer;
    // The filter switch rewires the layer's nodes: a decoded layer has its nodes as archived, and a copy
    // takes the switch with its nodes (copyObject, deepCopyWithNodeMapping).
    info.addProperty("torvixFilterEnabled", &T::torvixFilterEnabled, &T::setTorvixFilterEnabled)
        .archived("Vivu::enableTorvixFilter")
        .decodedInto(&T::m_enableTorvixFilter)
        .notCopied();
    // The property has no setter; decoding goes through decodeContentPoses, which also reads older
    // shape poses.
    info.addProperty("contentPoses", &T::contentPoses).archived("Vivu::contentPoses", nullptr, &T::decodeContentPoses);
    info.addProperty("layerContentSourceType", &T::layerContentSourceType, &T::setLayerContentSourceType)
        .archived("Vivu::contentSourceType", ZWArchiveOption::Int32);
    info.addProperty("layerContentSourceTag", &T::layerContentSourceTag, &T::setLayerContentSourceTag)
        .archived("Vivu::contentSourceTag");
    info.addProperty("isDynamic", &T::isDynamic, &T::setDynamic).archived("Vivu::contentIsDynamic");
    // A missing key and a null archived value both decode to an empty name.
    info.addProperty("contentVariableName", &T::contentVariableName, &T::setContentVariableName)
        .archived("Vivu::contentVarName", ZWArchiveOption::NullAsEmpty)
        .whenMissing(QStringLiteral(""));
}

void VivuContentLayer::initWithName(const QString& name)
{
    VivuLayer::initWithName(name);
    // A named layer starts with no poses, not dynamic, and with an empty variable name.
    m_contentPoses.clear();
    m_isDynamic = false;
    m_contentVarName = QStringLiteral("");
}

void VivuContentLayer::setName(const QString& name)
{
    VivuLayer::setName(name);
    // The source node is renamed with the layer, so the two keep the same name.
    if (const VivuLayerOwnedBaseNodePtr source = sourceNode())
        source->setName(name);
}

QStringList VivuContentLayer::persistentlyOwnedNodeKeys() const
{
    // These five roles are kept by the layer.
    return {kVivuLayerNodeRole_Comp, kVivuLayerNodeRole_Transform, kVivuLayerNodeRole_ImageSource,
            kVivuLayerNodeRole_TransformParent, kVivuLayerNodeRole_Filter};
}

void VivuContentLayer::setOwner(VivuPatch* owner)
{
    VivuLayer::setOwner(owner);
    // A null owner (the layer leaving its patch) builds no nodes.
    if (!owner)
        return;
    const TBNOutputPtr contentOutput = primeOutputOf(sourceNode());
    // With the filter switched off, the filter step is given null instead of the content output.
    createTorvixFilterNodeAndConnectToOutput(m_enableTorvixFilter ? contentOutput : nullptr);
    if (wantsTransformNode()) {
        const VivuNodePtr filter = filterNode();
        // The transform reads from the filter only when the switch is on and a filter node exists.
        // Otherwise, as when the switch is on but no filter was made, it reads the content
        // directly.
        createTransformNodeAndConnectToOutput(m_enableTorvixFilter && filter ? filter->primeOutput() : contentOutput);
    }
    // The compositing node comes last, after the nodes it reads from are in place.
    createCompNodeIfNeededAndConnect();
}

void VivuContentLayer::ownedNodeWasModified(const std::shared_ptr<TBNNode>& node)
{
    VivuLayer::ownedNodeWasModified(node);
    const VivuLayerOwnedBaseNodePtr trs = transformNode();
    // Only a change of the transform node also marks the filter for rendering; nodes are compared
    // by address.
    if (node && trs && node.get() == trs.get()) {
        if (const VivuNodePtr filter = filterNode())
            filter->setNeedsRender();
    }
}

VivuLayerOwnedBaseNodePtr VivuContentLayer::outputNode() const
{
    // The order is compositing, then transform, then filter. A canvas-script layer without a
    // transform therefore answers its compositing node when it has one.
    for (const QString& role : {kVivuLayerNodeRole_Comp, kVivuLayerNodeRole_Transform, kVivuLayerNodeRole_Filter}) {
        if (VivuLayerOwnedBaseNodePtr node = ownedNodeForRole(role))
            return node;
    }
    // A layer that owns none of the three answers its source node.
    return sourceNode();
}

// --- animation

bool VivuContentLayer::hasAnimation() const
{
    return VivuLayer::hasAnimation() || !m_contentPoses.isEmpty();
}

bool VivuContentLayer::_shouldHideLayerInCompBecauseOfEmptyKeyframe(const VivuKeyframePtr&) const
{
    // With any pose the layer is never hidden. Without one, the compositing node is hidden as a
    // side effect and the answer is true.
    if (!m_contentPoses.isEmpty())
        return false;
    if (auto* comp = dynamic_cast<VivuTorvixCompNode*>(ownedNodeForRole(kVivuLayerNodeRole_Comp).get()))
        comp->setVisible(false);
    return true;
}

void VivuContentLayer::keyframesWereModifiedAroundVisibleFrameIndex(qint64 frame)
{
    // Poses are re-sorted before the base reacts, because keyframe edits can move a pose's frame
    // and the lookups here need ascending frames.
    sortPoses();
    VivuLayer::keyframesWereModifiedAroundVisibleFrameIndex(frame);
}

void VivuContentLayer::sortPoses()
{
    // A stable sort keeps poses at the same frame in their list order, which addContentPose sets
    // by placing newcomers after existing ones.
    std::stable_sort(m_contentPoses.begin(), m_contentPoses.end(),
                     [](const VivuContentPosePtr& a, const VivuContentPosePtr& b) {
                         return a->compareFrameIndexTo(*b) < 0;
                     });
}

quint64 VivuContentLayer::contentTypeAtFrame(qint64 frame) const
{
    quint64 kind = VivuLayer::contentTypeAtFrame(frame);
    // The pose flag is added only for a pose exactly at the frame, not for one merely in effect
    // there.
    if (contentPoseAtFrame(frame))
        kind |= kPoseCellFlag;
    return kind;
}

void VivuContentLayer::_didApplyValuesAtFrameIndex(qint64 frame, VivuNodeSet& modifiedNodes)
{
    VivuLayer::_didApplyValuesAtFrameIndex(frame, modifiedNodes);
    // With one pose at frame 5 and the next at 20, stepping through frames 5 to 19 applies the
    // pose at 5 once, because its tag then matches the last applied one.
    const VivuContentPosePtr pose = contentPoseInEffectAtFrameIndex(frame);
    // An alias answers its original's tag, so moving onto an alias of the pose shown applies nothing.
    if (!pose || pose->tag() == m_latestAppliedContentPoseTag)
        return;
    m_latestAppliedContentPoseTag = pose->tag();
    // The node the subclass answers counts as modified; a null answer adds nothing.
    if (const VivuNodePtr changed = applyContentPose(pose, frame))
        modifiedNodes.insert(changed);
}

void VivuContentLayer::rippleKeyframesAtFrame(qint64 frame, qint64 offset)
{
    VivuLayer::rippleKeyframesAtFrame(frame, offset);
    // A zero offset moves no pose.
    if (offset == 0)
        return;
    QList<VivuContentPosePtr> kept;
    kept.reserve(m_contentPoses.size());
    for (const VivuContentPosePtr& pose : std::as_const(m_contentPoses)) {
        const qint64 at = pose->frameIndex();
        // Example: frame 10 and offset −3 drop the poses at 10, 11 and 12 (their owner cleared)
        // and move a pose at 13 to 10.
        if (offset < 0 && at >= frame && at < frame - offset) {
            pose->setOwner(nullptr);
            continue;
        }
        // Poses before the frame stay. With a positive offset every later pose moves, so +5 takes
        // a pose at 10 to 15.
        if (at >= frame)
            pose->setFrameIndex(at + offset);
        kept.append(pose);
    }
    // All moved poses shift by the same amount and the dropped range closes the gap, so the list
    // stays sorted.
    m_contentPoses = kept;
}

VivuNodePtr VivuContentLayer::nodeForKeyframeableParameterNamed(const QString& parameter) const
{
    // The filter is asked first, so a name that both the filter and the base know goes to the
    // filter.
    const VivuNodePtr filter = filterNode();
    if (filter && filter->keyframeableProperties().contains(parameter))
        return filter;
    return VivuLayer::nodeForKeyframeableParameterNamed(parameter);
}

QStringList VivuContentLayer::allKeyframeableProperties() const
{
    QStringList properties = VivuLayer::allKeyframeableProperties();
    // The filter's names follow the base's; there are none when there is no filter.
    if (const VivuNodePtr filter = filterNode())
        properties.append(filter->keyframeableProperties());
    return properties;
}

// --- scene tags

void VivuContentLayer::releaseSceneTagsWithTagProvider(ZWTagProviding* provider)
{
    VivuLayer::releaseSceneTagsWithTagProvider(provider);
    for (const VivuContentPosePtr& pose : std::as_const(m_contentPoses)) {
        if (pose->isAlias())
            continue; // the original gives its tag back
        if (provider)
            provider->releaseTag(pose->tag());
        // Every non-alias pose goes back to tag 0, even without a provider.
        pose->setTag(0);
    }
}

void VivuContentLayer::acquireSceneTagsWithTagProvider(ZWTagProviding* provider)
{
    VivuLayer::acquireSceneTagsWithTagProvider(provider);
    // Only non-alias poses at tag 0 take a tag, so acquiring twice takes none again.
    if (!provider)
        return;
    for (const VivuContentPosePtr& pose : std::as_const(m_contentPoses)) {
        if (!pose->isAlias() && pose->tag() == 0)
            pose->setTag(provider->retainAvailableTag());
    }
}

// --- scripts

bool VivuContentLayer::scriptableEventNameIsAvailableWithParents(const QString&, const QList<ZWObject*>& parents) const
{
    // The event name is ignored; an empty parent list answers false.
    return std::any_of(parents.begin(), parents.end(), [](const ZWObject* parent) {
        return parent && parent->classInfo().isSubclassOf(QStringLiteral("VivuCanvasPatch"));
    });
}

// --- node chain

void VivuContentLayer::setTorvixFilterEnabled(bool enabled)
{
    // Both nodes are read before any rewiring, so filterAtStart is the filter that existed when
    // the call began.
    const VivuLayerOwnedBaseNodePtr trs = transformNode();
    const VivuNodePtr filterAtStart = filterNode();
    ZWLog(QStringLiteral("%s, %i, filter %@, was enabled %i"), ZW_METHOD_NAME, enabled, filterAtStart,
          m_enableTorvixFilter);
    const TBNOutputPtr contentOutput = primeOutputOf(sourceNode());
    // Switching on while already on, or off while already off, does nothing but log.
    if (enabled && !m_enableTorvixFilter) {
        m_enableTorvixFilter = true;
        createTorvixFilterNodeAndConnectToOutput(contentOutput);
        // The transform is moved behind the filter only when both a transform and a filter existed
        // at the start.
        if (trs && filterAtStart) {
            if (const TBNInputPtr input = trs->primeInput())
                input->connectToOutput(filterAtStart->primeOutput());
        }
        if (VivuNode* node = renderNode(trs))
            node->setNeedsRender();
        if (filterAtStart)
            filterAtStart->setNeedsRender();
    } else if (!enabled && m_enableTorvixFilter) {
        // The filter node stays owned but loses its input, and the transform reads the content
        // directly again.
        m_enableTorvixFilter = false;
        if (filterAtStart) {
            if (const TBNInputPtr input = filterAtStart->primeInput())
                input->disconnect();
        }
        if (trs) {
            if (const TBNInputPtr input = trs->primeInput())
                input->connectToOutput(contentOutput);
        }
        if (VivuNode* node = renderNode(trs))
            node->setNeedsRender();
    }
}

// --- poses

VivuContentPosePtr VivuContentLayer::contentPoseAtFrame(qint64 frame) const
{
    // The search is linear and answers the first pose whose frame matches exactly.
    for (const VivuContentPosePtr& pose : m_contentPoses) {
        if (pose->frameIndex() == frame)
            return pose;
    }
    return nullptr;
}

VivuContentPosePtr VivuContentLayer::contentPoseInEffectAtFrameIndex(qint64 frame) const
{
    // The search relies on ascending frames. With poses at 5 and 20: frame 3 answers 5 (the first
    // pose stands for frames before it), frame 10 answers 5, frames 20 and 30 answer 20, and an
    // empty list answers null.
    VivuContentPosePtr previous;
    for (const VivuContentPosePtr& pose : m_contentPoses) {
        if (pose->frameIndex() == frame)
            return pose;
        if (pose->frameIndex() > frame)
            return previous ? previous : pose;
        previous = pose;
    }
    return previous;
}

void VivuContentLayer::addContentPose(const VivuContentPosePtr& pose)
{
    if (!pose)
        return;
    pose->setOwner(this);
    const qint64 frame = pose->frameIndex();
    // A pose before the first one, or into an empty list, goes to the front.
    if (m_contentPoses.isEmpty() || frame < m_contentPoses.first()->frameIndex()) {
        m_contentPoses.insert(0, pose);
        return;
    }
    // Otherwise the pose goes right after the pose in effect at its frame. With poses at 5 and 20,
    // a pose at 12 lands between them, and a second pose at 20 lands after the first one.
    const VivuContentPosePtr inEffect = contentPoseInEffectAtFrameIndex(frame);
    const qint64 index = m_contentPoses.indexOf(inEffect);
    m_contentPoses.insert(index < 0 ? m_contentPoses.size() : index + 1, pose);
}

bool VivuContentLayer::deleteContentPoseAtFrame(qint64 frame)
{
    // Only the first pose at the frame is removed.
    for (qint64 i = 0; i < m_contentPoses.size(); ++i) {
        const VivuContentPosePtr pose = m_contentPoses.at(i);
        if (pose->frameIndex() != frame)
            continue;
        m_contentPoses.removeAt(i);
        // The tag goes back to the document, so a pose put back (redo) takes a fresh one and never
        // shares 0 with another pose put back.
        if (!pose->isAlias() && pose->tag() != 0) {
            if (VivuDocumentServices* document = owner() ? owner()->documentServices() : nullptr)
                document->releaseTag(pose->tag());
        }
        // The content shown came from a pose that is gone: the next pose in effect applies again, even
        // one that takes the released tag.
        if (pose->tag() == m_latestAppliedContentPoseTag && !pose->isAlias())
            m_latestAppliedContentPoseTag = 0;
        // The tag is read above before it is cleared here. An alias's tag is cleared too, but
        // never released.
        pose->setTag(0);
        pose->setOwner(nullptr);
        return true;
    }
    return false;
}

void VivuContentLayer::contentWasUpdatedInUIActionAtFrame(qint64 frame, ZWUndoManager* undoManager,
                                                          bool* didModifyTimeline)
{
    VivuPatch* patch = owner();
    // Autoposing needs both the layer's permission and the owner's switch.
    const bool autoposing = allowAutopose() && patch && patch->isAutoposingEnabled();
    bool created = false;
    // Without autoposing, or when a pose already sits at the frame, the edit goes into the last
    // applied pose. When none has been applied yet, it goes into the first pose.
    if (!autoposing) {
        if (!m_contentPoses.isEmpty() && m_latestAppliedContentPoseTag == 0)
            m_latestAppliedContentPoseTag = m_contentPoses.first()->tag();
    } else if (!contentPoseAtFrame(frame)) {
        auto pose = VivuContentPose::create();
        pose->setFrameIndex(frame);
        // A pose made between scene-tag acquisitions takes one at once when the document is at hand, so
        // that the edit goes into it and not into the pose applied before.
        if (VivuDocumentServices* document = patch->documentServices())
            pose->setTag(document->retainAvailableTag());
        addContentPose(pose);
        // Without a document the new pose keeps tag 0, and the capture below looks for a pose with
        // tag 0.
        m_latestAppliedContentPoseTag = pose->tag();
        // The undo record holds only the manager and the frame; undoing deletes whatever pose is
        // at that frame.
        if (undoManager)
            undoManager->registerUndo(this, &VivuContentLayer::deletePoseFromUndo,
                                      QVariantMap{{kUndoManagerKey, QVariant::fromValue(undoManager)},
                                                  {kFrameIndexKey, frame}});
        created = true;
    }
    // The content goes into the first pose with the last applied tag; when none matches, nothing
    // is captured.
    for (const VivuContentPosePtr& pose : std::as_const(m_contentPoses)) {
        if (pose->tag() == m_latestAppliedContentPoseTag) {
            captureContentIntoPose(pose);
            break;
        }
    }
    // The flag is true only when a pose was made.
    if (didModifyTimeline)
        *didModifyTimeline = created;
}

void VivuContentLayer::createPoseFromUndo(const QVariantMap& record)
{
    const qint64 frame = record.value(kFrameIndexKey).toLongLong();
    const auto pose = ZWObjectFromVariant<VivuContentPose>(record.value(kPoseKey));
    if (!pose) {
        ZWLog(QStringLiteral("** %s: no pose at index %ld"), ZW_METHOD_NAME, frame);
        return;
    }
    QVariantMap redo = record;
    // The redo record drops the pose, so it again holds just the manager and frame that
    // deletePoseFromUndo expects.
    redo.remove(kPoseKey);
    pose->setFrameIndex(frame);
    // Its tag was given back when it was deleted: it takes a new one, as a new pose does.
    if (!pose->isAlias() && pose->tag() == 0) {
        if (VivuDocumentServices* document = owner() ? owner()->documentServices() : nullptr)
            pose->setTag(document->retainAvailableTag());
    }
    addContentPose(pose);
    // Undo and redo alternate: each direction registers the other with the same record.
    if (ZWUndoManager* manager = undoManagerOf(record))
        manager->registerUndo(this, &VivuContentLayer::deletePoseFromUndo, redo);
    postPatchWasModified();
}

void VivuContentLayer::deletePoseFromUndo(const QVariantMap& record)
{
    const qint64 frame = record.value(kFrameIndexKey).toLongLong();
    const VivuContentPosePtr pose = contentPoseAtFrame(frame);
    if (!pose) {
        ZWLog(QStringLiteral("** %s: no pose at index %ld"), ZW_METHOD_NAME, frame);
        return;
    }
    QVariantMap redo = record;
    // The pose itself goes into the record, so undoing the deletion puts the same object back,
    // with a fresh tag.
    redo.insert(kPoseKey, ZWVariant(pose));
    deleteContentPoseAtFrame(frame);
    if (ZWUndoManager* manager = undoManagerOf(record))
        manager->registerUndo(this, &VivuContentLayer::createPoseFromUndo, redo);
    postPatchWasModified();
}

void VivuContentLayer::postPatchWasModified()
{
    // The owner patch is the notification's object, and the layer is passed as "sender".
    ZWNotificationCenter::defaultCenter().post(kQBTDocumentPatchWasModifiedNotification, owner(),
                                               QVariantMap{{QStringLiteral("sender"), ZWVariant(selfPointer())}});
}

// --- content source

void VivuContentLayer::takeContentIfNeededFromAssets(const QList<ZWObjectPtr>& assets)
{
    // Tag 0 means no asset is the source. A tag equal to the last one taken means the content is
    // already there.
    if (m_contentSourceTag == 0 || m_contentSourceTag == m_latestAppliedContentSourceTag)
        return;
    for (const ZWObjectPtr& object : assets) {
        auto* asset = dynamic_cast<VivuDocumentAsset*>(object.get());
        // The first asset with the tag is used; when no asset matches, nothing changes and a later
        // call tries again.
        if (asset && asset->tag() == m_contentSourceTag) {
            takeContentFromAssetObject(asset->assetObject(), m_contentSourceTag);
            return;
        }
    }
}

void VivuContentLayer::takeContentFromAssetObject(const ZWObjectPtr&, qint64 tag)
{
    // The base only records the tag; subclasses take the content and then call this.
    m_latestAppliedContentSourceTag = tag;
}

// --- copying and archiving

void VivuContentLayer::copyPosesTo(VivuContentLayer& copy) const
{
    QList<VivuContentPosePtr> poses;
    poses.reserve(m_contentPoses.size());
    QHash<const VivuContentPose*, VivuContentPosePtr> copies;
    for (const VivuContentPosePtr& pose : m_contentPoses) {
        auto duplicate = std::dynamic_pointer_cast<VivuContentPose>(pose->copyObject());
        if (!duplicate)
            continue;
        // Copies start at tag 0 and take tags when the copy acquires scene tags.
        duplicate->setTag(0);
        duplicate->setOwner(&copy);
        copies.insert(pose.get(), duplicate);
        poses.append(duplicate);
    }
    // An alias of a pose of this layer shows the copy of that pose, not the original layer's pose.
    for (const VivuContentPosePtr& duplicate : std::as_const(poses)) {
        // An alias whose original is not among this layer's poses keeps pointing at that original.
        if (const VivuContentPosePtr original = duplicate->aliasedOriginal()) {
            if (const VivuContentPosePtr mapped = copies.value(original.get()))
                duplicate->_setAliasedOriginal(mapped);
        }
    }
    copy.m_contentPoses = poses;
}

ZWObjectPtr VivuContentLayer::copyObject() const
{
    auto copy = std::dynamic_pointer_cast<VivuContentLayer>(VivuLayer::copyObject());
    if (!copy)
        return nullptr;
    // The switch is not copied as a property; setting it through the setter wires the copy's nodes
    // to match.
    copy->setTorvixFilterEnabled(m_enableTorvixFilter);
    copyPosesTo(*copy);
    return copy;
}

VivuLayerPtr VivuContentLayer::deepCopyWithNodeMapping(const TBNNodeMapping& mapping) const
{
    auto copy = std::dynamic_pointer_cast<VivuContentLayer>(VivuLayer::deepCopyWithNodeMapping(mapping));
    if (!copy)
        return nullptr;
    // The copied graph already holds the chain's connections.
    copy->m_enableTorvixFilter = m_enableTorvixFilter;
    copyPosesTo(*copy);
    return copy;
}

void VivuContentLayer::encodeWithCoder(ZWCoder& coder) const
{
    VivuLayer::encodeWithCoder(coder);
    encodeProperties(coder, staticClassInfo());
}

void VivuContentLayer::decodeContentPoses(ZWCoder& coder, const QString& key)
{
    // New archives hold content poses and older ones hold shape poses; with neither key the layer
    // has none.
    if (coder.containsValueForKey(key)) {
        m_contentPoses = coder.decodeListOf<VivuContentPose>(key);
    } else if (coder.containsValueForKey(kLegacyShapePosesKey)) {
        // Shape poses become content poses holding their shapes, so every pose of the layer answers the
        // content the shape layer applies and captures.
        m_contentPoses =
            VivuShapePose::contentPosesFromShapePoses(coder.decodeListOf<VivuShapePose>(kLegacyShapePosesKey));
    } else {
        m_contentPoses.clear();
    }
    // Every decoded pose takes this layer as its owner.
    for (const VivuContentPosePtr& pose : std::as_const(m_contentPoses))
        pose->setOwner(this);
    // Poses are sorted whatever order the archive held them in.
    sortPoses();
}

bool VivuContentLayer::initWithCoder(ZWCoder& coder)
{
    if (!VivuLayer::initWithCoder(coder))
        return false;
    // An older archive's filter node becomes the owned node for the filter role before the
    // properties are decoded.
    if (coder.containsValueForKey(kLegacyFilterNodeKey)) {
        if (auto filter = coder.decodeObjectOfClass<VivuLayerOwnedBaseNode>(kLegacyFilterNodeKey))
            _setOwnedNode(filter, kVivuLayerNodeRole_Filter);
    }
    return decodeProperties(coder, staticClassInfo());
}
