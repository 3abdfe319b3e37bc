#pragma once

#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <memory>

class VivuKeyframe;
class VivuLayer;
class VivuNode;
class VivuNodeSet;
class ZWFcurve;
using VivuKeyframePtr = std::shared_ptr<VivuKeyframe>;
using VivuNodePtr = std::shared_ptr<VivuNode>;
using ZWFcurvePtr = std::shared_ptr<ZWFcurve>;

// Timeline cell kinds (contentTypeAtFrame): a base kind and flags.
enum VivuTimelineCellKind : quint64 {
    VivuTimelineCellNothing = 0,       // no keyframe in effect, or an empty one
    VivuTimelineCellKeyframe = 1,      // a keyframe lies exactly at the frame
    VivuTimelineCellHeld = 2,          // held from an earlier keyframe, or content without keyframes
    VivuTimelineCellTweened = 0x400,   // the keyframe in effect tweens toward a following keyframe
    VivuTimelineCellPose = 0x800,      // a content pose lies at the frame
    VivuTimelineCellBeyondMedia = 0x10000, // beyond the end of the layer's movie or audio
};

// How a layer turns its keyframes, the F-curves built from them and the script expressions of its
// parameters into values on its render nodes at a frame, and what the timeline and the editors ask
// about that animation.
//
// An animator is a view of one layer: it keeps nothing itself. The keyframes, the expressions, the
// F-curve cache (by parameter, built at one frame rate) and the compiled expression functions (by
// expression text; a null entry marks an expression that failed, which is not tried again until its
// text or context is set anew) all live in the layer. Get one with VivuLayer::animator(); the layer's
// overridable animation operations (applyValuesAtFrameIndex, contentTypeAtFrame, …) answer what the
// animator's base forms answer.
//
// Expressions run in the owner patch's interpreter, where the patch's "env" and "scene" objects are
// visible, under the interpreter's time limit: an expression that runs too long fails like one that
// throws.
//
// Main thread only.
class VivuLayerAnimator {
public:
    explicit VivuLayerAnimator(VivuLayer& layer) : m_layer(layer) {}

    // --- keyframe lookups (the list is in ascending frame order; a null parameter means any)
    // The first keyframe exactly at the frame, or none.
    VivuKeyframePtr _keyframeExactlyAtFrameIndex(qint64 frame) const;
    // Among the keyframes that hold the parameter: the one exactly at the frame, else the last one
    // before it, else the first one (which lies after the frame); none when no keyframe holds it.
    VivuKeyframePtr _keyframeInEffectAtFrameIndex(qint64 frame, const QString& parameter) const;
    // The nearest earlier (later) keyframe that holds the parameter; none at the ends of the list or
    // for a keyframe not in the list.
    VivuKeyframePtr _keyframeBeforeKeyframe(const VivuKeyframePtr& keyframe, const QString& parameter) const;
    VivuKeyframePtr _keyframeAfterKeyframe(const VivuKeyframePtr& keyframe, const QString& parameter) const;
    // The keyframe after it for the parameter when the keyframe tweens the parameter (any mode but
    // none; a parameter without a stored descriptor tweens linearly); else none.
    VivuKeyframePtr _keyframeTargetedByTweenOfKeyframe(const VivuKeyframePtr& keyframe, const QString& parameter) const;

    // --- queries
    // Some keyframe holds at least one value.
    bool hasKeyframeAnimation() const;
    // Some parameter has a non-empty expression.
    bool hasExpressionAnimation() const;
    // The base forms of the layer's overridable queries.
    // The "trs" node's keyframeable parameters, then the "comp" node's.
    QStringList allKeyframeableProperties() const;
    // The "trs" node when it lists the parameter, else the "comp" node when it does, else none.
    VivuNodePtr nodeForKeyframeableParameterNamed(const QString& parameter) const;
    // A VivuTimelineCellKind.
    quint64 contentTypeAtFrame(qint64 frame) const;

    // --- F-curves
    // The parameter's F-curve at a frame rate (not above 0: 24): the cached one when it was built at
    // that rate; a rate other than the cached one empties the cache first. None when no node lists the
    // parameter or the layer holds fewer than two keyframes. Neither the curve nor the rate is stored
    // here: callers store them.
    ZWFcurvePtr fcurveForParameterNamed(const QString& parameter, double frameRate);

    // --- applying a frame
    // The base form of VivuLayer::applyValuesAtFrameIndex: applies the keyframes, curves and
    // expressions at the frame, shows or hides the comp node, adds every node whose value or visibility
    // changed to the set, then tells the layer (_didApplyValuesAtFrameIndex). Nothing at all for a layer
    // without animation.
    void applyValuesAtFrameIndex(qint64 frame, VivuNodeSet& modifiedNodes);
    // Applies one parameter from its F-curve (built and cached on demand), else from the keyframe's own
    // interpolation toward `next`, then through the expression; answers YES when the node's value
    // changed (a NaN on either side counts as a change).
    bool _applyProperty(const QString& parameter, VivuNode& node, const VivuKeyframePtr& keyframe,
                        const VivuKeyframePtr& next, qint64 frame, const QString& expression);
    // The expression's result for the value at the frame, with the context's values as extra named
    // arguments; the value unchanged for an empty expression, without an interpreter, for an expression
    // that failed once, and for a result that is not a number.
    double _applyJSExpression(const QString& expression, double value, qint64 frame, const QVariantMap& context);
    // Applies the transform parameters only, after the parent layers have applied theirs.
    void _applyTransformValuesIncludingParentAtFrameIndex(qint64 frame);
    // The rectangle the layer covers over `length` frames from `first`. An animated transform is
    // stepped through the frames and left as it was.
    QRectF regionOfDefinitionOverFrameRange(qint64 first, qint64 length);

    // --- counters for tests and benchmarks (process-wide, never reset)
    // F-curves built from keyframes.
    static quint64 fcurveBuildCount();
    // Expression texts handed to the interpreter for compiling.
    static quint64 expressionCompileCount();

private:
    void applyTransformValues(qint64 frame, int depth);

    VivuLayer& m_layer;
};
