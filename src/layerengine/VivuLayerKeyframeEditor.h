#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <memory>
#include <optional>

class VivuKeyframe;
class VivuLayer;
class VivuNode;
class ZWFcurve;
class ZWUndoManager;
using VivuKeyframePtr = std::shared_ptr<VivuKeyframe>;
using VivuNodePtr = std::shared_ptr<VivuNode>;
using ZWFcurvePtr = std::shared_ptr<ZWFcurve>;

// Keys of the undo records of keyframe edits.
extern const QString kVivuKeyframeUndoKey_FrameIndex;  // "frameIndex": the frame of the keyframe
extern const QString kVivuKeyframeUndoKey_UndoManager; // "undoManager": the manager the reverse goes to
extern const QString kVivuKeyframeUndoKey_Keyframe;    // "keyframe": a copy taken before the change
extern const QString kVivuKeyframeUndoKey_Fcurves;     // "fcurvesDict": parameter → copy of its F-curve
extern const QString kVivuKeyframeUndoKey_FPS;         // "fps": the frame rate of those curves
// User info of the patch-modified notification the edits post.
extern const QString kVivuKeyframeNotificationKey_Sender;             // "sender": the layer
extern const QString kVivuKeyframeNotificationKey_IsAutoKeyframeUndo; // "isAutoKeyframeUndo": YES from undo and redo

// How a layer's keyframe list changes: adding, creating, deleting and shifting keyframes, writing an
// edited F-curve back into keyframes, and automatic keyframing, which records a value the user changed
// on a node into a keyframe at the current frame.
//
// An editor is a view of one layer (VivuLayer::keyframeEditor()); the keyframes and the F-curve cache
// live in the layer. The plain list operations register no undo; automatic keyframing registers the
// reverse of each change with the undo manager it is given (the document's), with the layer as the
// target. Undo records are dictionaries that carry that manager, so that every undo handler registers
// its own reverse and redo works; the handlers post kQBTDocumentPatchWasModifiedNotification.
//
// Main thread only.
class VivuLayerKeyframeEditor {
public:
    explicit VivuLayerKeyframeEditor(VivuLayer& layer) : m_layer(layer) {}

    // --- the keyframe list
    // Inserts in frame order — before the first keyframe, else right after the keyframe in effect at its
    // frame (after an existing keyframe at the same frame) — and drops the cached F-curves of its
    // parameters. None does nothing.
    void addKeyframe(const VivuKeyframePtr& keyframe);
    // The keyframe at the frame, made (with no values) and added when none lies exactly there.
    VivuKeyframePtr _createKeyframeAtFrame(qint64 frame);
    // Removes the keyframe exactly at the frame and drops the cached F-curves of its parameters;
    // answers NO when there is none.
    bool deleteKeyframeAtFrame(qint64 frame);
    // The base form of VivuLayer::rippleKeyframesAtFrame: every keyframe at or after the frame moves by
    // the offset; a negative offset first deletes the keyframes of the frames it closes up.
    void rippleKeyframesAtFrame(qint64 frame, qint64 offset);
    // Makes the parameter's keyframes agree with the curve at the frame rate (not above 0: 24): a
    // keyframe at each of its points (to the nearest frame), values and tweens from its segments;
    // keyframes elsewhere lose the parameter and go when they hold nothing else. Nothing for a missing
    // curve or a parameter no node lists. The curve becomes the cached one.
    void setFcurve(const ZWFcurvePtr& curve, const QString& parameter, double frameRate);
    // The base form of VivuLayer::keyframesWereModifiedAroundVisibleFrameIndex: after the keyframes were
    // changed directly, sorts them, applies the frame and posts the patch-modified notification for
    // every node that changed.
    void keyframesWereModifiedAroundVisibleFrameIndex(qint64 frame);
    // Empties the F-curve cache.
    void invalidateKeyframeCaches();

    // --- automatic keyframing
    // After the user changed a node: keys the node's parameters (those under "modifiedProperties" in
    // `info`, else all of them) at the frame when the owner patch is time-variant and keyframes
    // automatically — every parameter of the layer when the owner's property mask is 0. Nothing for a
    // negative frame. `didModifyTime` (may be null) reports whether a keyframe was created.
    void nodeWasEdited(const VivuNodePtr& node, qint64 frame, const QVariantMap& info, ZWUndoManager* undoManager,
                       bool* didModifyTime);
    // Keys every node that carries a keyframeable parameter of the layer.
    void keyAllPropertiesAtFrameIndex(qint64 frame, ZWUndoManager* undoManager, bool* didModifyTime);
    // Keys the node's parameters (none: all of its keyframeable ones) at the frame with the node's
    // current values. Where the keyframe or a neighbour shapes a parameter with a curve, the parameter's
    // F-curve is edited and written back; otherwise the keyframe takes the values. Registers the reverse
    // of each change with the undo manager when one is given.
    void _propagateUpdatedValuesInNode(const VivuNodePtr& node, qint64 frame, const std::optional<QStringList>& parameters,
                                       bool* didCreate, ZWUndoManager* undoManager);

    // --- undo handlers (records as described above)
    void createKeyframeFromUndo(const QVariantMap& record);
    void deleteCreatedKeyframeFromUndo(const QVariantMap& record);
    void replaceKeyframeFromUndo(const QVariantMap& record);
    // Puts back the curves of the record at its frame rate.
    void setFcurvesFromUndo(const QVariantMap& record);

private:
    using Handler = void (VivuLayerKeyframeEditor::*)(const QVariantMap&);
    void registerUndo(ZWUndoManager* undoManager, Handler handler, const QVariantMap& record) const;
    void postPatchModified(bool fromUndo) const;
    void setKeyframeFromCurve(VivuKeyframe& keyframe, const QString& parameter, const ZWFcurve& curve, qint64 frame,
                              double rate) const;
    void forgetCurvesOf(const VivuKeyframe& keyframe);

    VivuLayer& m_layer;
};
