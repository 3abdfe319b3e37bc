#pragma once

#include "VivuContentPose.h"
#include "VivuLayer.h"

class ZWUndoManager;

// The base of every layer that shows content made by a content node (pictures, movies, shapes, text,
// canvas scripts). It adds to the layer:
//   - the node chain content ("imageSrc", made by the subclass) → effect filter ("filter", only while
//     switched on) → transform ("trs") → compositing ("comp"), wired when the layer enters a patch;
//   - content poses: snapshots of the content at frames, applied as the time moves (the pose in effect
//     governs from its frame to the next pose's, the first also every frame before it), made by hand or
//     by auto-posing after a content edit;
//   - the content source: the layer's own content or a project asset named by its scene tag, and the
//     name of a run-time variable for dynamic content;
//   - the "click" script event for layers shown through a canvas patch.
//
// The filter node exists as soon as the layer has an owner, even while it is off (its input then stays
// unconnected and the transform node reads the content node).
class VivuContentLayer : public VivuLayer {
    ZW_OBJECT(VivuContentLayer, VivuLayer)
public:
    static constexpr quint64 kPoseCellFlag = 0x800;

    VivuContentLayer() = default;
    // Key-value properties: "torvixFilterEnabled", "contentPoses" (read-only), "layerContentSourceType",
    // "layerContentSourceTag", "isDynamic" and "contentVariableName".
    static void defineProperties(ZWClassInfo& info);

    void initWithName(const QString& name) override;
    void setName(const QString& name) override;
    QStringList persistentlyOwnedNodeKeys() const override;
    // The layer's owner assignment, then the chain is made and wired (nothing without an owner).
    void setOwner(VivuPatch* owner) override;
    // The owner hears of it; a modified transform node also marks the filter for render.
    void ownedNodeWasModified(const std::shared_ptr<TBNNode>& node) override;
    // comp, else trs, else filter, else imageSrc.
    VivuLayerOwnedBaseNodePtr outputNode() const override;

    // --- animation
    bool hasAnimation() const override;
    bool _shouldHideLayerInCompBecauseOfEmptyKeyframe(const VivuKeyframePtr& keyframe) const override;
    void keyframesWereModifiedAroundVisibleFrameIndex(qint64 frame) override;
    quint64 contentTypeAtFrame(qint64 frame) const override;
    // Applies the pose in effect when its tag differs from the one applied last.
    void _didApplyValuesAtFrameIndex(qint64 frame, VivuNodeSet& modifiedNodes) override;
    // A negative offset removes the poses in [frame, frame − offset); every other pose at or after the
    // frame moves by the offset.
    void rippleKeyframesAtFrame(qint64 frame, qint64 offset) override;
    VivuNodePtr nodeForKeyframeableParameterNamed(const QString& parameter) const override;
    QStringList allKeyframeableProperties() const override;

    // --- scene tags
    void releaseSceneTagsWithTagProvider(ZWTagProviding* provider) override;
    void acquireSceneTagsWithTagProvider(ZWTagProviding* provider) override;

    // --- scripts
    QStringList scriptableEventNames() const override { return {QStringLiteral("click")}; }
    // Any event is available when one of the parents is a canvas patch.
    bool scriptableEventNameIsAvailableWithParents(const QString& event, const QList<ZWObject*>& parents) const;
    virtual bool canRenderCorrectlyWithParents(const QList<ZWObject*>& parents) const { return true; }

    // --- node chain
    virtual bool wantsTransformNode() const { return true; }
    virtual bool allowsRotation() const { return true; }
    bool torvixFilterEnabled() const { return m_enableTorvixFilter; }
    void setTorvixFilterEnabled(bool enabled);

    // --- poses
    virtual bool allowsContentPoseAnimation() const { return false; }
    bool hasContentPoseAnimation() const { return !m_contentPoses.isEmpty(); }
    const QList<VivuContentPosePtr>& contentPoses() const { return m_contentPoses; }
    // The first pose exactly at the frame, or none.
    VivuContentPosePtr contentPoseAtFrame(qint64 frame) const;
    VivuContentPosePtr contentPoseInEffectAtFrameIndex(qint64 frame) const;
    // Inserts in frame order (after the pose in effect at its frame); none is ignored.
    void addContentPose(const VivuContentPosePtr& pose);
    // Removes the pose exactly at the frame (its tag goes back to the document and becomes 0); answers
    // whether there was one.
    bool deleteContentPoseAtFrame(qint64 frame);
    // Puts the pose's content into the content node; answers the node that changed (none here).
    virtual VivuNodePtr applyContentPose(const VivuContentPosePtr& pose, qint64 frame) { return nullptr; }
    // Stores the content node's content in the pose (nothing here).
    virtual void captureContentIntoPose(const VivuContentPosePtr& pose) {}
    // Whether a content edit may create a pose by itself.
    virtual bool allowAutopose() const { return false; }
    qint64 latestAppliedContentPoseTag() const { return m_latestAppliedContentPoseTag; }
    // After a content edit at the frame: with auto-posing on, a new pose where none lies (undoable);
    // the edited content is captured into the pose applied last. `didModifyTimeline` (may be none)
    // receives whether a pose was created.
    virtual void contentWasUpdatedInUIActionAtFrame(qint64 frame, ZWUndoManager* undoManager, bool* didModifyTimeline);
    // Undo steps; records hold "frameIndex", "undoManager" and, for creation, "pose" (which takes a new
    // tag from the document).
    void createPoseFromUndo(const QVariantMap& record);
    void deletePoseFromUndo(const QVariantMap& record);

    // --- content source
    quint64 layerContentSourceType() const { return m_contentSourceType; }
    void setLayerContentSourceType(quint64 type) { m_contentSourceType = type; }
    qint64 layerContentSourceTag() const { return m_contentSourceTag; }
    void setLayerContentSourceTag(qint64 tag) { m_contentSourceTag = tag; }
    bool isDynamic() const { return m_isDynamic; }
    void setDynamic(bool dynamic) { m_isDynamic = dynamic; }
    QString contentVariableName() const { return m_contentVarName; }
    void setContentVariableName(const QString& name) { m_contentVarName = name; }
    // Takes the asset's content when the source tag is set and differs from the one taken last.
    // `assets` are objects that implement VivuDocumentAsset.
    void takeContentIfNeededFromAssets(const QList<ZWObjectPtr>& assets);
    // Records the tag as taken; the bitmap layer also loads the content.
    virtual void takeContentFromAssetObject(const ZWObjectPtr& assetObject, qint64 tag);
    qint64 lastTakenContentSourceTag() const { return m_latestAppliedContentSourceTag; }

    // --- copying and archiving
    // The layer's copy, the filter switch, copies of the poses with tag 0, the content source.
    ZWObjectPtr copyObject() const override;
    // The same for the layers of a copied patch (the copied graph keeps the chain's connections).
    VivuLayerPtr deepCopyWithNodeMapping(const TBNNodeMapping& mapping) const override;
    void encodeWithCoder(ZWCoder& coder) const override;
    bool initWithCoder(ZWCoder& coder) override;

private:
    void sortPoses();
    void postPatchWasModified();
    // Copies of the poses with tag 0, aliases pointing at the copied originals.
    void copyPosesTo(VivuContentLayer& copy) const;
    void decodeContentPoses(ZWCoder& coder, const QString& key);

    bool m_enableTorvixFilter = false;
    QList<VivuContentPosePtr> m_contentPoses;
    bool m_isDynamic = false;
    QString m_contentVarName = QStringLiteral("");
    quint64 m_contentSourceType = 0;
    qint64 m_contentSourceTag = 0;
    qint64 m_latestAppliedContentPoseTag = 0;
    qint64 m_latestAppliedContentSourceTag = 0;
};

using VivuContentLayerPtr = std::shared_ptr<VivuContentLayer>;
