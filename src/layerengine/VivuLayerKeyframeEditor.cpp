/*
 * Edits a layer's keyframe list and its per-parameter F-curve cache, keys node edits
 * automatically, and makes those edits undoable. Keyframes are kept in ascending frame order: each
 * one is inserted after the keyframe the animator finds in effect at its frame. A cached curve is
 * dropped whenever a keyframe holding its parameter changes. setFcurve writes a curve back into
 * keyframes, one per point. nodeWasEdited hands the edited parameters to
 * _propagateUpdatedValuesInNode, which either moves curve points (when a nearby keyframe tweens by
 * curve) or sets keyframe values, and records undo steps. Each undo handler applies its
 * QVariantMap record, posts a patch-modified notification and registers its own reverse, so undo
 * and redo alternate.
 */
#include "VivuLayerKeyframeEditor.h"

#include "VivuAnimatedNodeValues.h"
#include "VivuDocumentServices.h"
#include "VivuKeyframe.h"
#include "VivuLayer.h"
#include "VivuLayerAnimator.h"
#include "VivuNode.h"
#include "VivuNodeSet.h"
#include "VivuPatch.h"
#include "VivuTweenDescriptor.h"
#include "ZWCoder.h"
#include "ZWFcurve.h"
#include "ZWLog.h"
#include "ZWNotificationCenter.h"
#include "ZWUndoManager.h"

#include <algorithm>
#include <cmath>

// Keys of the records the undo handlers read, and of the info posted with patch-modified
// notifications.
const QString kVivuKeyframeUndoKey_FrameIndex = QStringLiteral("frameIndex");
const QString kVivuKeyframeUndoKey_UndoManager = QStringLiteral("undoManager");
const QString kVivuKeyframeUndoKey_Keyframe = QStringLiteral("keyframe");
const QString kVivuKeyframeUndoKey_Fcurves = QStringLiteral("fcurvesDict");
const QString kVivuKeyframeUndoKey_FPS = QStringLiteral("fps");
const QString kVivuKeyframeNotificationKey_Sender = QStringLiteral("sender");
const QString kVivuKeyframeNotificationKey_IsAutoKeyframeUndo = QStringLiteral("isAutoKeyframeUndo");

namespace {

// Key in nodeWasEdited's info that holds the names of the edited parameters.
const QString kModifiedPropertiesKey = QStringLiteral("modifiedProperties");

// Seconds to the nearest whole frame, halves away from zero.
qint64 frameOf(double seconds, double rate)
{
    // At 24 fps, 1.0625 s is 25.5 frames, which becomes frame 26.
    return std::llround(seconds * rate);
}

double rateOrDefault(double rate)
{
    // Zero, negative and NaN rates all give 24, since NaN > 0 is false.
    return rate > 0 ? rate : 24.0;
}

bool nearFrame(double seconds, qint64 frame, double rate)
{
    // The tolerance is 0.6 of a frame, wider than frameOf's rounding error of at most half a
    // frame. So a point that frameOf rounds to a frame always counts as near it, and a point at
    // 24.5 frames counts as near both 24 and 25.
    return std::fabs(seconds - double(frame) / rate) < 0.6 / rate;
}

// Whether some point of the curve lies on the frame (within the tolerance the points are moved with).
bool curveHasPointAtFrame(const ZWFcurve& curve, qint64 frame, double rate)
{
    // Both ends of each segment are tested. A curve without segments has no points, so the answer
    // is false.
    const KMCurveSegment* segments = curve.curveSegmentsArray();
    for (qint64 i = 0; i < curve.numberOfSegments(); ++i) {
        if (nearFrame(ZWSegmentStart(segments[i]).x(), frame, rate) || nearFrame(ZWSegmentEnd(segments[i]).x(), frame, rate))
            return true;
    }
    return false;
}

// Gives the curve's points at the frame the value.
void moveCurvePointsAtFrame(ZWFcurve& curve, qint64 frame, double value, double rate)
{
    for (qint64 i = 0; i < curve.numberOfSegments(); ++i) {
        // A segment is read by value, changed, then written back. Only y changes; x stays, so the
        // point keeps its time.
        KMCurveSegment segment = curve.segmentAtIndex(i);
        if (nearFrame(ZWSegmentEnd(segment).x(), frame, rate))
            ZWSetSegmentEnd(segment, QPointF(ZWSegmentEnd(segment).x(), value));
        if (nearFrame(ZWSegmentStart(segment).x(), frame, rate))
            ZWSetSegmentStart(segment, QPointF(ZWSegmentStart(segment).x(), value));
        // Written back for every segment, moved or not.
        curve.setSegment(segment, i);
    }
}

// Makes the parameter's stored descriptor linear, or stores a new linear one.
void setLinearTween(VivuKeyframe& keyframe, const QString& parameter)
{
    // An existing descriptor is changed in place. Otherwise a new linear one is stored for the
    // parameter.
    if (const VivuTweenDescriptorPtr stored = keyframe.tweenDescriptors().value(parameter))
        stored->setTweenMode(VivuTweenDescriptor::TweenModeLinear);
    else
        keyframe.setTweenDescriptor(std::make_shared<VivuTweenDescriptor>(VivuTweenDescriptor::TweenModeLinear), parameter);
}

VivuKeyframePtr copyOf(const VivuKeyframePtr& keyframe)
{
    // A null input gives null, and so does a copy that is not a VivuKeyframe.
    return keyframe ? std::dynamic_pointer_cast<VivuKeyframe>(keyframe->copyObject()) : nullptr;
}

ZWUndoManager* undoManagerOf(const QVariantMap& record)
{
    // Null when the record holds no undo manager. registerUndo then registers nothing, which ends
    // the undo chain.
    return record.value(kVivuKeyframeUndoKey_UndoManager).value<ZWUndoManager*>();
}

qint64 frameOf(const QVariantMap& record)
{
    // A record without a frame reads as frame 0.
    return record.value(kVivuKeyframeUndoKey_FrameIndex).toLongLong();
}

} // namespace

// --- the keyframe list

void VivuLayerKeyframeEditor::addKeyframe(const VivuKeyframePtr& keyframe)
{
    if (!keyframe)
        return;
    QList<VivuKeyframePtr>& keyframes = m_layer._mutableKeyframes();
    // A keyframe before the first one goes to the front. Otherwise it goes right after the
    // keyframe in effect at its frame. With frames 0, 10 and 20, a keyframe at 15 finds 10 at
    // index 1 and is inserted at 2. An empty list gives index -1, so the keyframe lands at 0. A
    // keyframe at an occupied frame goes after the one already there, which exact-frame lookups
    // keep finding first.
    if (!keyframes.isEmpty() && keyframe->frameIndex() < keyframes.first()->frameIndex()) {
        keyframes.prepend(keyframe);
    } else {
        const VivuKeyframePtr inEffect = m_layer.animator()._keyframeInEffectAtFrameIndex(keyframe->frameIndex(), QString());
        const qsizetype index = inEffect ? keyframes.indexOf(inEffect) : -1;
        keyframes.insert(index + 1, keyframe);
    }
    // Only curves of parameters the keyframe already holds are dropped; an empty keyframe drops
    // none.
    forgetCurvesOf(*keyframe);
}

VivuKeyframePtr VivuLayerKeyframeEditor::_createKeyframeAtFrame(qint64 frame)
{
    const VivuKeyframePtr inEffect = m_layer.animator()._keyframeInEffectAtFrameIndex(frame, QString());
    // The keyframe already at the frame is reused, so this creates at most one keyframe per frame.
    if (inEffect && inEffect->frameIndex() == frame)
        return inEffect;
    auto keyframe = std::make_shared<VivuKeyframe>();
    keyframe->setFrameIndex(frame);
    addKeyframe(keyframe);
    return keyframe;
}

bool VivuLayerKeyframeEditor::deleteKeyframeAtFrame(qint64 frame)
{
    // Returns false when no keyframe lies at the frame. Only the first keyframe at the frame is
    // removed.
    const VivuKeyframePtr keyframe = m_layer.animator()._keyframeExactlyAtFrameIndex(frame);
    if (!keyframe)
        return false;
    m_layer._mutableKeyframes().removeOne(keyframe);
    forgetCurvesOf(*keyframe);
    return true;
}

void VivuLayerKeyframeEditor::rippleKeyframesAtFrame(qint64 frame, qint64 offset)
{
    // A zero offset changes nothing and leaves the curve cache as it is.
    if (offset == 0)
        return;
    QList<VivuKeyframePtr>& keyframes = m_layer._mutableKeyframes();
    QList<VivuKeyframePtr> kept;
    kept.reserve(keyframes.size());
    for (const VivuKeyframePtr& keyframe : std::as_const(keyframes)) {
        const qint64 k = keyframe->frameIndex();
        // A negative offset deletes the keyframes in the span it closes. With frame 10 and offset
        // -5, keyframes at 10 to 14 go, 15 moves to 10 and 20 moves to 15. A positive offset only
        // shifts the keyframes at or after the frame.
        if (offset < 0 && k >= frame && k < frame - offset)
            continue;
        if (k >= frame)
            keyframe->setFrameIndex(k + offset);
        kept.append(keyframe);
    }
    // Every shifted keyframe moves by the same amount, so the order holds. All curves are dropped
    // because their points are now at other frames.
    keyframes = kept;
    invalidateKeyframeCaches();
}

void VivuLayerKeyframeEditor::setFcurve(const ZWFcurvePtr& curve, const QString& parameter, double frameRate)
{
    // Ignored for a null curve, or for a parameter that no node lists.
    if (!curve || !m_layer.nodeForKeyframeableParameterNamed(parameter))
        return;
    const double rate = rateOrDefault(frameRate);
    // Cached curves are all read at the cached rate: curves of another rate cannot stay.
    if (rate != m_layer._cachedParamFPS())
        m_layer._cachedParamFcurves().clear();
    auto stored = std::dynamic_pointer_cast<ZWFcurve>(curve->copyObject());
    m_layer._cachedParamFcurves().insert(parameter, stored);
    m_layer._setCachedParamFPS(rate);

    // The frames of the curve's points are the first segment's start plus each segment's end,
    // rounded to whole frames with no duplicates. At 24 fps, segments over 0–0.5 s and 0.5–1 s
    // give frames 0, 12 and 24.
    QList<qint64> frames;
    const KMCurveSegment* segments = stored->curveSegmentsArray();
    for (qint64 i = 0; i < stored->numberOfSegments(); ++i) {
        if (i == 0)
            frames.append(frameOf(ZWSegmentStart(segments[0]).x(), rate));
        const qint64 end = frameOf(ZWSegmentEnd(segments[i]).x(), rate);
        if (!frames.contains(end))
            frames.append(end);
    }

    // The loop runs over a local copy of the list, because empty keyframes are removed from the
    // layer's list as it goes.
    const QList<VivuKeyframePtr> keyframes = m_layer.keyframes();
    for (const VivuKeyframePtr& keyframe : keyframes) {
        if (!keyframe->containsKey(parameter))
            continue;
        // removeOne marks the frame as served. A keyframe at a frame the curve has a point on
        // takes the curve's value there. Any other keyframe holding the parameter, including a
        // second one at an already served frame, loses the parameter and is removed once it holds
        // nothing.
        if (frames.removeOne(keyframe->frameIndex())) {
            setKeyframeFromCurve(*keyframe, parameter, *stored, keyframe->frameIndex(), rate);
        } else {
            keyframe->setValue(QVariant(), parameter);
            keyframe->setTweenDescriptor(nullptr, parameter);
            if (keyframe->count() == 0)
                m_layer._mutableKeyframes().removeOne(keyframe);
        }
    }
    // Leftover curve frames get the keyframe already there, or a new one.
    for (qint64 frame : std::as_const(frames)) {
        VivuKeyframePtr keyframe = m_layer.animator()._keyframeExactlyAtFrameIndex(frame);
        if (!keyframe)
            keyframe = _createKeyframeAtFrame(frame);
        setKeyframeFromCurve(*keyframe, parameter, *stored, frame, rate);
    }
}

// Finds the first segment with a point that rounds to the frame: the start counts on the first
// segment only, every segment's end counts, and within one segment an end match overrides a start
// match. The keyframe takes that point's value and a matching descriptor. When no point matches,
// nothing is set.
void VivuLayerKeyframeEditor::setKeyframeFromCurve(VivuKeyframe& keyframe, const QString& parameter,
                                                   const ZWFcurve& curve, qint64 frame, double rate) const
{
    const KMCurveSegment* segments = curve.curveSegmentsArray();
    const qint64 count = curve.numberOfSegments();
    for (qint64 i = 0; i < count; ++i) {
        const KMCurveSegment& segment = segments[i];
        std::optional<double> value;
        bool isCurveStart = false;
        if (i == 0 && frameOf(ZWSegmentStart(segment).x(), rate) == frame) {
            value = ZWSegmentStart(segment).y();
            isCurveStart = true;
        }
        if (frameOf(ZWSegmentEnd(segment).x(), rate) == frame) {
            value = ZWSegmentEnd(segment).y();
            isCurveStart = false;
        }
        if (!value)
            continue;

        const bool isLast = i == count - 1;
        auto descriptor = std::make_shared<VivuTweenDescriptor>(VivuTweenDescriptor::TweenModeLinear);
        // Curve mode is used when the segment is Hermite and the point is the curve's start or
        // last end, or the next segment is also Hermite. isLast is tested before segments[i + 1]
        // is read, so the last segment never reads past the array.
        if (segment.type == ZWCurveList::SegmentHermite
            && (isCurveStart || isLast || segments[i + 1].type == ZWCurveList::SegmentHermite)) {
            descriptor->setTweenMode(VivuTweenDescriptor::TweenModeCurve);
            // Control point 1 is the incoming handle: the point itself at the curve start, else
            // the segment's second control. Control point 2 is the outgoing handle: the first
            // control at the start, the end point itself on the last segment, else the next
            // segment's first control.
            QPointF in = isCurveStart ? ZWSegmentStart(segment) : ZWSegmentControl2(segment);
            QPointF out = isCurveStart ? ZWSegmentControl1(segment)
                          : isLast     ? ZWSegmentEnd(segment)
                                       : ZWSegmentControl1(segments[i + 1]);
            // Handle x is converted from seconds to frames, while y stays a value: 0.25 s at 24
            // fps becomes 6.
            in.setX(in.x() * rate);
            out.setX(out.x() * rate);
            descriptor->setControlPoint1(in);
            descriptor->setControlPoint2(out);
        }
        keyframe.setValue(*value, parameter);
        keyframe.setTweenDescriptor(descriptor, parameter);
        return;
    }
}

void VivuLayerKeyframeEditor::keyframesWereModifiedAroundVisibleFrameIndex(qint64 frame)
{
    // Curves are dropped first, so the apply below works from the edited keyframes. The stable
    // sort keeps keyframes at the same frame in their current order.
    invalidateKeyframeCaches();
    std::stable_sort(m_layer._mutableKeyframes().begin(), m_layer._mutableKeyframes().end(),
                     [](const VivuKeyframePtr& a, const VivuKeyframePtr& b) { return a->compareFrameIndexTo(*b) < 0; });
    VivuNodeSet modified;
    m_layer.applyValuesAtFrameIndex(frame, modified);
    const VivuLayerPtr self = m_layer.selfPointer();
    // For each modified node in a patch, that patch is told which layer controls the node (null
    // for a node that is not layer-owned). A notification is then posted per node, with this layer
    // as the sender.
    for (const TBNNodePtr& node : modified) {
        auto* patch = dynamic_cast<VivuPatch*>(node->owner());
        if (!patch)
            continue;
        auto* owned = dynamic_cast<VivuLayerOwnedBaseNode*>(node.get());
        const VivuLayerPtr controller = owned ? owned->controllingLayer() : nullptr;
        patch->layerCompositingWasModified(controller.get());
        ZWNotificationCenter::defaultCenter().post(kQBTDocumentPatchWasModifiedNotification, ZWObjectRef(patch),
                                                   {{kVivuKeyframeNotificationKey_Sender, ZWVariant(self)}});
    }
}

void VivuLayerKeyframeEditor::invalidateKeyframeCaches()
{
    // fcurveForParameterNamed rebuilds the dropped curves on demand.
    m_layer._cachedParamFcurves().clear();
}

void VivuLayerKeyframeEditor::forgetCurvesOf(const VivuKeyframe& keyframe)
{
    QMap<QString, ZWFcurvePtr>& cache = m_layer._cachedParamFcurves();
    for (const QString& parameter : keyframe.allKeys())
        cache.remove(parameter);
}

// --- automatic keyframing

void VivuLayerKeyframeEditor::nodeWasEdited(const VivuNodePtr& node, qint64 frame, const QVariantMap& info,
                                            ZWUndoManager* undoManager, bool* didModifyTime)
{
    // Reports false on every early return.
    if (didModifyTime)
        *didModifyTime = false;
    VivuPatch* owner = m_layer.owner();
    // Nothing is keyed at a negative frame, without an owner patch, or when the patch has
    // autokeyframing off or is not time variant.
    if (frame < 0 || !owner || !owner->isAutokeyframingEnabled() || !owner->isTimeVariant())
        return;
    // A zero mask keys every keyframeable parameter of every node, not just the edited one, so the
    // node may be null here.
    if (owner->autokeyframingPropertyMask() == 0) {
        keyAllPropertiesAtFrameIndex(frame, undoManager, didModifyTime);
        return;
    }
    if (!node)
        return;
    const QStringList keyframeable = node->keyframeableProperties();
    if (keyframeable.isEmpty())
        return;
    // With no modified-properties entry, or a null one, every keyframeable parameter of the node
    // is keyed. Otherwise only the listed keyframeable parameters are keyed, once each, and
    // nothing happens when none qualify.
    std::optional<QStringList> parameters;
    const QVariant modified = info.value(kModifiedPropertiesKey);
    if (modified.isValid() && !ZWIsNullValue(modified)) {
        // Only what the node can animate is keyed.
        QStringList listed;
        for (const QString& parameter : modified.toStringList()) {
            if (keyframeable.contains(parameter) && !listed.contains(parameter))
                listed.append(parameter);
        }
        if (listed.isEmpty())
            return;
        parameters = listed;
    }
    _propagateUpdatedValuesInNode(node, frame, parameters, didModifyTime, undoManager);
}

void VivuLayerKeyframeEditor::keyAllPropertiesAtFrameIndex(qint64 frame, ZWUndoManager* undoManager, bool* didModifyTime)
{
    QList<VivuNodePtr> nodes;
    // Collects each distinct node that owns a keyframeable parameter, in parameter order.
    for (const QString& parameter : m_layer.allKeyframeableProperties()) {
        const VivuNodePtr node = m_layer.nodeForKeyframeableParameterNamed(parameter);
        if (node && !nodes.contains(node))
            nodes.append(node);
    }
    bool created = false;
    // Only the first node can create the keyframe, because later nodes find it already at the
    // frame. created is true when any node created it.
    for (const VivuNodePtr& node : std::as_const(nodes)) {
        bool createdHere = false;
        _propagateUpdatedValuesInNode(node, frame, std::nullopt, &createdHere, undoManager);
        created = created || createdHere;
    }
    if (didModifyTime)
        *didModifyTime = created;
}

void VivuLayerKeyframeEditor::_propagateUpdatedValuesInNode(const VivuNodePtr& node, qint64 frame,
                                                            const std::optional<QStringList>& parameters,
                                                            bool* didCreate, ZWUndoManager* undoManager)
{
    if (didCreate)
        *didCreate = false;
    if (!node)
        return;
    const QStringList keyed = parameters ? *parameters : node->keyframeableProperties();
    const QVariant manager = QVariant::fromValue(undoManager);
    VivuLayerAnimator animator = m_layer.animator();

    VivuKeyframePtr keyframe = animator._keyframeExactlyAtFrameIndex(frame);
    // A new keyframe starts with linear tweens for the keyed parameters. Its undo step deletes it
    // again.
    if (!keyframe) {
        keyframe = _createKeyframeAtFrame(frame);
        if (didCreate)
            *didCreate = true;
        for (const QString& parameter : keyed)
            setLinearTween(*keyframe, parameter);
        if (undoManager)
            registerUndo(undoManager, &VivuLayerKeyframeEditor::deleteCreatedKeyframeFromUndo,
                         {{kVivuKeyframeUndoKey_FrameIndex, frame}, {kVivuKeyframeUndoKey_UndoManager, manager}});
    }

    bool curveEdit = false;
    for (const QString& parameter : keyed) {
        // Curve editing is chosen when, for any keyed parameter, the keyframe or its neighbour
        // before or after tweens that parameter by curve.
        for (const VivuKeyframePtr& neighbour : {keyframe, animator._keyframeBeforeKeyframe(keyframe, parameter),
                                                 animator._keyframeAfterKeyframe(keyframe, parameter)}) {
            if (neighbour && neighbour->tweenDescriptorForKey(parameter)->tweenMode() == VivuTweenDescriptor::TweenModeCurve)
                curveEdit = true;
        }
    }
    // Snapshot taken before any change, for the value undo step.
    const VivuKeyframePtr before = copyOf(keyframe);
    // Curves are dropped so that fcurveForParameterNamed rebuilds them from the current keyframes.
    for (const QString& parameter : keyed)
        m_layer._cachedParamFcurves().remove(parameter);

    // A curve edit moves the curve's point at the frame. Where there is none to move (a keyframe new to
    // the parameter) or no curve at all (fewer than two keyframes), the keyframe takes the value instead.
    QStringList valueParameters;
    if (curveEdit) {
        // Uses the cached curve rate, or 24 when that rate is not positive.
        const double rate = rateOrDefault(m_layer._cachedParamFPS());
        QVariantMap savedCurves;
        QList<std::pair<QString, ZWFcurvePtr>> edited;
        for (const QString& parameter : keyed) {
            const std::optional<double> value = VivuAnimatedNodeValues::valueForParameter(*node, parameter);
            const ZWFcurvePtr curve = value ? animator.fcurveForParameterNamed(parameter, rate) : nullptr;
            // A parameter with no node value, no curve, or no curve point at the frame falls back
            // to value keying.
            if (!curve || !curveHasPointAtFrame(*curve, frame, rate)) {
                valueParameters.append(parameter);
                continue;
            }
            // The old curve is saved for undo. The point at the frame then takes the node's value,
            // and the whole curve is converted to cardinal segments.
            savedCurves.insert(parameter, ZWVariant(curve->copyObject()));
            moveCurvePointsAtFrame(*curve, frame, *value, rate);
            curve->convertToFcurveStyleCardinalSegmentsInRange(0, curve->numberOfSegments());
            edited.append({parameter, curve});
        }
        for (const auto& [parameter, curve] : edited)
            setFcurve(curve, parameter, rate);
        // Undo restores the saved curves at this rate, and registers the curves it replaces.
        if (undoManager && !savedCurves.isEmpty())
            registerUndo(undoManager, &VivuLayerKeyframeEditor::setFcurvesFromUndo,
                         {{kVivuKeyframeUndoKey_Fcurves, savedCurves},
                          {kVivuKeyframeUndoKey_FPS, rate},
                          {kVivuKeyframeUndoKey_UndoManager, manager}});
    } else {
        valueParameters = keyed;
    }
    // When nothing is left to key by value, no value undo step is registered.
    if (valueParameters.isEmpty())
        return;

    // The curve edit may have rewritten the keyframe list; the keyframe at the frame is still there.
    keyframe = _createKeyframeAtFrame(frame);
    for (const QString& parameter : std::as_const(valueParameters)) {
        const std::optional<double> value = VivuAnimatedNodeValues::valueForParameter(*node, parameter);
        if (!value)
            continue;
        // A parameter new to the keyframe gets a linear tween; one already held keeps its tween.
        const bool held = keyframe->containsKey(parameter);
        keyframe->setValue(*value, parameter);
        if (!held)
            setLinearTween(*keyframe, parameter);
        m_layer._cachedParamFcurves().remove(parameter);
    }
    // Undo swaps the snapshot taken before the edit back in.
    if (undoManager)
        registerUndo(undoManager, &VivuLayerKeyframeEditor::replaceKeyframeFromUndo,
                     {{kVivuKeyframeUndoKey_FrameIndex, frame},
                      {kVivuKeyframeUndoKey_Keyframe, ZWVariant(before)},
                      {kVivuKeyframeUndoKey_UndoManager, manager}});
}

// --- undo handlers

void VivuLayerKeyframeEditor::createKeyframeFromUndo(const QVariantMap& record)
{
    const qint64 frame = frameOf(record);
    // Redo of a deletion. If a keyframe already lies at the frame, that is only logged. Otherwise
    // a copy of the saved keyframe is added at the frame. Either way a deletion is registered as
    // the next step.
    if (m_layer.animator()._keyframeExactlyAtFrameIndex(frame)) {
        ZWLog(QStringLiteral("** %s: keyframe already exists at frame %ld"), ZW_METHOD_NAME, frame);
    } else if (VivuKeyframePtr keyframe = copyOf(ZWObjectFromVariant<VivuKeyframe>(record.value(kVivuKeyframeUndoKey_Keyframe)))) {
        keyframe->setFrameIndex(frame);
        addKeyframe(keyframe);
    }
    postPatchModified(true);
    QVariantMap reverse = record;
    reverse.remove(kVivuKeyframeUndoKey_Keyframe);
    registerUndo(undoManagerOf(record), &VivuLayerKeyframeEditor::deleteCreatedKeyframeFromUndo, reverse);
}

void VivuLayerKeyframeEditor::deleteCreatedKeyframeFromUndo(const QVariantMap& record)
{
    const qint64 frame = frameOf(record);
    QVariantMap reverse = record;
    // The reverse record keeps a copy of the keyframe being deleted, so re-creating it restores
    // its values. With nothing at the frame, re-creating adds no keyframe.
    if (const VivuKeyframePtr keyframe = copyOf(m_layer.animator()._keyframeExactlyAtFrameIndex(frame)))
        reverse.insert(kVivuKeyframeUndoKey_Keyframe, ZWVariant(keyframe));
    deleteKeyframeAtFrame(frame);
    postPatchModified(true);
    registerUndo(undoManagerOf(record), &VivuLayerKeyframeEditor::createKeyframeFromUndo, reverse);
}

void VivuLayerKeyframeEditor::replaceKeyframeFromUndo(const QVariantMap& record)
{
    const qint64 frame = frameOf(record);
    const VivuKeyframePtr present = m_layer.animator()._keyframeExactlyAtFrameIndex(frame);
    const VivuKeyframePtr replacement = copyOf(ZWObjectFromVariant<VivuKeyframe>(record.value(kVivuKeyframeUndoKey_Keyframe)));
    // With no keyframe at the frame, nothing is notified or registered, and the undo chain ends
    // here.
    if (!present) {
        ZWLog(QStringLiteral("** can't undo at frame %ld, no keyframe"), frame);
        return;
    }
    QVariantMap reverse = record;
    reverse.insert(kVivuKeyframeUndoKey_Keyframe, ZWVariant(copyOf(present)));
    if (replacement) {
        replacement->setFrameIndex(frame);
        QList<VivuKeyframePtr>& keyframes = m_layer._mutableKeyframes();
        // The replacement takes the present keyframe's place, so the order in the list holds.
        keyframes.replace(keyframes.indexOf(present), replacement);
        // Curves of parameters either keyframe holds are stale now.
        forgetCurvesOf(*replacement);
        forgetCurvesOf(*present);
    }
    postPatchModified(true);
    registerUndo(undoManagerOf(record), &VivuLayerKeyframeEditor::replaceKeyframeFromUndo, reverse);
}

void VivuLayerKeyframeEditor::setFcurvesFromUndo(const QVariantMap& record)
{
    const QVariantMap curves = record.value(kVivuKeyframeUndoKey_Fcurves).toMap();
    const double rate = rateOrDefault(record.value(kVivuKeyframeUndoKey_FPS).toDouble());
    VivuLayerAnimator animator = m_layer.animator();
    QVariantMap present;
    for (auto it = curves.constBegin(); it != curves.constEnd(); ++it) {
        // The current curve of each parameter is saved first, so the reverse step can restore it.
        // A parameter with no current curve has nothing saved.
        if (const ZWFcurvePtr current = animator.fcurveForParameterNamed(it.key(), rate))
            present.insert(it.key(), ZWVariant(current->copyObject()));
    }
    for (auto it = curves.constBegin(); it != curves.constEnd(); ++it)
        setFcurve(ZWObjectFromVariant<ZWFcurve>(it.value()), it.key(), rate);
    postPatchModified(true);
    QVariantMap reverse = record;
    reverse.insert(kVivuKeyframeUndoKey_Fcurves, present);
    reverse.insert(kVivuKeyframeUndoKey_FPS, rate);
    registerUndo(undoManagerOf(record), &VivuLayerKeyframeEditor::setFcurvesFromUndo, reverse);
}

void VivuLayerKeyframeEditor::registerUndo(ZWUndoManager* undoManager, Handler handler, const QVariantMap& record) const
{
    const VivuLayerPtr layer = m_layer.selfPointer();
    // Nothing is registered without an undo manager, or when the layer has no shared pointer to
    // itself.
    if (!undoManager || !layer)
        return;
    // The closure holds the layer only weakly, so the undo stack does not keep the layer alive.
    // Once the layer is gone, the step does nothing.
    std::weak_ptr<VivuLayer> weakLayer = layer;
    undoManager->registerUndo(
        ZWObjectRef(layer.get()),
        [weakLayer, handler](const QVariant& stored) {
            if (const VivuLayerPtr target = weakLayer.lock()) {
                // The handler runs on an editor taken from the live layer, with the record stored
                // at registration.
                VivuLayerKeyframeEditor editor = target->keyframeEditor();
                (editor.*handler)(stored.toMap());
            }
        },
        record);
}

void VivuLayerKeyframeEditor::postPatchModified(bool fromUndo) const
{
    // The sender is this layer, and the notification is posted on the owner patch. Posts driven by
    // undo also carry the auto-keyframe-undo flag.
    QVariantMap info{{kVivuKeyframeNotificationKey_Sender, ZWVariant(m_layer.selfPointer())}};
    if (fromUndo)
        info.insert(kVivuKeyframeNotificationKey_IsAutoKeyframeUndo, true);
    ZWNotificationCenter::defaultCenter().post(kQBTDocumentPatchWasModifiedNotification, ZWObjectRef(m_layer.owner()), info);
}
