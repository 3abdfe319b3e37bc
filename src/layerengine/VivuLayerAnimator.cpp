/*
 * Evaluates a layer's animation: it finds the keyframe in effect at a frame, builds F-curves per
 * parameter, runs compiled script expressions and writes the results into the layer's transform
 * and comp nodes. The animator keeps no state of its own; everything it reuses lives in the layer,
 * reached through m_layer: the keyframe list, the F-curve cache with its frame rate, and the
 * compiled expression cache. applyValuesAtFrameIndex is the main path: it picks the keyframe in
 * effect, shows or hides the comp node, then for each keyframeable parameter takes a value from
 * the F-curve, else from the keyframe, passes it through the expression and records the nodes that
 * changed. regionOfDefinitionOverFrameRange steps the transform (and its parents') through frames
 * and puts every value back afterwards.
 */
#include "VivuLayerAnimator.h"

#include "VivuAnimatedNodeValues.h"
#include "VivuKeyframe.h"
#include "VivuLayer.h"
#include "VivuLayerTransformNode.h"
#include "VivuNode.h"
#include "VivuNodeSet.h"
#include "VivuPatch.h"
#include "VivuTorvixCompNode.h"
#include "VivuTweenDescriptor.h"
#include "ZWFcurve.h"
#include "ZWJSInterpreter.h"
#include "ZWJSValue.h"
#include "ZWLog.h"

#include <atomic>
#include <cmath>

namespace {

// Process-wide tallies over every layer, bumped on each F-curve build and each expression compile
// and read by fcurveBuildCount and expressionCompileCount.
std::atomic<quint64> g_fcurveBuilds{0};
std::atomic<quint64> g_expressionCompiles{0};

// Parent chains deeper than this are taken for a loop.
constexpr int kMaximumParentDepth = 1000;

// The name each compiled expression function gets; kReturn is the keyword that beginsWithReturn
// looks for.
const QString kFunctionName = QStringLiteral("_applyKeyframeExpressionFunc");
const QString kReturn = QStringLiteral("return");

bool differs(double a, double b)
{
    // Any NaN on either side counts as a difference, so two NaN values are never taken as equal.
    return std::isnan(a) || std::isnan(b) || a != b;
}

// Whether the text begins with the word "return" (not with a longer name such as "returnValue").
bool beginsWithReturn(const QString& text)
{
    if (!text.startsWith(kReturn))
        return false;
    // The bare word "return" on its own counts.
    if (text.size() == kReturn.size())
        return true;
    const QChar next = text.at(kReturn.size());
    // "return x" and "return(x)" pass; "returnValue", "return_x" and "return$" fail, so
    // _applyJSExpression puts "return " in front of those.
    return !(next.isLetterOrNumber() || next == QLatin1Char('_') || next == QLatin1Char('$'));
}

VivuNode* renderNode(const VivuLayerOwnedBaseNodePtr& node)
{
    // A borrowed pointer, valid only while the shared pointer passed in is held; null for no node
    // or one that is not a VivuNode.
    return dynamic_cast<VivuNode*>(node.get());
}

} // namespace

// --- keyframe lookups

VivuKeyframePtr VivuLayerAnimator::_keyframeExactlyAtFrameIndex(qint64 frame) const
{
    for (const VivuKeyframePtr& keyframe : m_layer.keyframes()) {
        // The first match in list order wins when two keyframes share a frame index.
        if (keyframe->frameIndex() == frame)
            return keyframe;
    }
    return nullptr;
}

// Returns the keyframe exactly at the frame, else the last one in list order that lies before it,
// else the first matching one. Example with keyframes at 10, 20, 30: frame 20 gives 20, frame 25
// gives 20, frame 5 gives 10 (the first holds before any keyframe).
VivuKeyframePtr VivuLayerAnimator::_keyframeInEffectAtFrameIndex(qint64 frame, const QString& parameter) const
{
    VivuKeyframePtr first;
    VivuKeyframePtr lastBefore;
    for (const VivuKeyframePtr& keyframe : m_layer.keyframes()) {
        // A null parameter (QString()) matches every keyframe; any other string keeps only
        // keyframes that contain that key.
        if (!parameter.isNull() && !keyframe->containsKey(parameter))
            continue;
        if (!first)
            first = keyframe;
        if (keyframe->frameIndex() == frame)
            return keyframe;
        if (keyframe->frameIndex() < frame)
            lastBefore = keyframe;
    }
    return lastBefore ? lastBefore : first;
}

VivuKeyframePtr VivuLayerAnimator::_keyframeBeforeKeyframe(const VivuKeyframePtr& keyframe,
                                                           const QString& parameter) const
{
    const QList<VivuKeyframePtr>& keyframes = m_layer.keyframes();
    // Neighbours are found by position in the list, not by frame index; a keyframe that is not in
    // the list has none.
    const qsizetype index = keyframes.indexOf(keyframe);
    if (index < 0)
        return nullptr;
    for (qsizetype i = index - 1; i >= 0; --i) {
        if (parameter.isNull() || keyframes.at(i)->containsKey(parameter))
            return keyframes.at(i);
    }
    return nullptr;
}

VivuKeyframePtr VivuLayerAnimator::_keyframeAfterKeyframe(const VivuKeyframePtr& keyframe, const QString& parameter) const
{
    const QList<VivuKeyframePtr>& keyframes = m_layer.keyframes();
    const qsizetype index = keyframes.indexOf(keyframe);
    if (index < 0)
        return nullptr;
    for (qsizetype i = index + 1; i < keyframes.size(); ++i) {
        if (parameter.isNull() || keyframes.at(i)->containsKey(parameter))
            return keyframes.at(i);
    }
    return nullptr;
}

VivuKeyframePtr VivuLayerAnimator::_keyframeTargetedByTweenOfKeyframe(const VivuKeyframePtr& keyframe,
                                                                      const QString& parameter) const
{
    // A tween only targets something when the keyframe's mode for the parameter is not
    // TweenModeNone; the target is then the next keyframe in the list that holds the parameter.
    if (!keyframe || keyframe->tweenDescriptorForKey(parameter)->tweenMode() == VivuTweenDescriptor::TweenModeNone)
        return nullptr;
    return _keyframeAfterKeyframe(keyframe, parameter);
}

// --- queries

bool VivuLayerAnimator::hasKeyframeAnimation() const
{
    for (const VivuKeyframePtr& keyframe : m_layer.keyframes()) {
        // Keyframes holding no values do not count as animation.
        if (keyframe->count() > 0)
            return true;
    }
    return false;
}

bool VivuLayerAnimator::hasExpressionAnimation() const
{
    for (const QString& parameter : m_layer.parametersWithExpressions()) {
        // A parameter whose stored expression is empty does not count.
        if (!m_layer.expressionForKeyframeableParameterNamed(parameter).isEmpty())
            return true;
    }
    return false;
}

QStringList VivuLayerAnimator::allKeyframeableProperties() const
{
    QStringList parameters;
    // Transform parameters come first, then comp ones; a name that both nodes carry appears twice.
    if (VivuNode* trs = renderNode(m_layer.transformNode()))
        parameters += trs->keyframeableProperties();
    if (VivuNode* comp = renderNode(m_layer.ownedNodeForRole(kVivuLayerNodeRole_Comp)))
        parameters += comp->keyframeableProperties();
    return parameters;
}

VivuNodePtr VivuLayerAnimator::nodeForKeyframeableParameterNamed(const QString& parameter) const
{
    // When both nodes carry the parameter, the transform node wins.
    for (const QString& role : {kVivuLayerNodeRole_Transform, kVivuLayerNodeRole_Comp}) {
        auto node = std::dynamic_pointer_cast<VivuNode>(m_layer.ownedNodeForRole(role));
        if (node && node->keyframeableProperties().contains(parameter))
            return node;
    }
    return nullptr;
}

quint64 VivuLayerAnimator::contentTypeAtFrame(qint64 frame) const
{
    // A layer with a source node but no keyframe animation shows as held at every frame.
    if (!m_layer.hasKeyframeAnimation() && m_layer.sourceNode())
        return VivuTimelineCellHeld;
    const VivuKeyframePtr keyframe = _keyframeInEffectAtFrameIndex(frame, QString());
    if (!keyframe || keyframe->isEmpty())
        return VivuTimelineCellNothing;
    // Example with a keyframe at 10 tweening to one at 20: frame 10 gives Keyframe|Tweened and
    // frame 15 gives Held|Tweened.
    quint64 kind = keyframe->frameIndex() == frame ? VivuTimelineCellKeyframe : VivuTimelineCellHeld;
    if (_keyframeTargetedByTweenOfKeyframe(keyframe, QString()))
        kind |= VivuTimelineCellTweened;
    return kind;
}

// --- F-curves

ZWFcurvePtr VivuLayerAnimator::fcurveForParameterNamed(const QString& parameter, double frameRate)
{
    // A zero or negative rate falls back to 24 fps.
    const double rate = frameRate > 0 ? frameRate : 24.0;
    QMap<QString, ZWFcurvePtr>& cache = m_layer._cachedParamFcurves();
    // The cache holds curves for a single rate: asking at another rate empties it. This method
    // only reads the cache; storing the curve and the rate is left to _applyProperty.
    if (rate == m_layer._cachedParamFPS()) {
        if (const ZWFcurvePtr cached = cache.value(parameter))
            return cached;
    } else {
        cache.clear();
    }
    // Only parameters that some node carries get a curve.
    if (!m_layer.nodeForKeyframeableParameterNamed(parameter))
        return nullptr;
    const QList<VivuKeyframePtr>& keyframes = m_layer.keyframes();
    // A curve needs two keyframes (whatever they hold); with fewer, values come from the keyframe.
    if (keyframes.size() < 2)
        return nullptr;

    ++g_fcurveBuilds;
    auto curve = std::make_shared<ZWFcurve>(parameter);
    std::optional<QPointF> pendingStart;
    VivuTweenDescriptorPtr previous;
    for (const VivuKeyframePtr& keyframe : keyframes) {
        if (!keyframe->containsKey(parameter))
            continue;
        // x is time in seconds and y the value; for example frame 48 at 24 fps gives x = 2.0.
        const QPointF point(double(keyframe->frameIndex()) / rate, keyframe->valueForKey(parameter).toDouble());
        const VivuTweenDescriptorPtr descriptor = keyframe->tweenDescriptorForKey(parameter);
        if (!previous) {
            // A first point at about time 0 is held back and becomes the start of the first real
            // segment, with x snapped to exactly 0; any other first point becomes a zero-length
            // straight segment that later points are appended to.
            if (point.x() < 0.001) {
                pendingStart = QPointF(0, point.y());
            } else {
                const KMCurveSegment start = ZWCurveSegmentMake(ZWCurveList::SegmentStraight, point, point);
                curve->insertSegments(&start, 1, 0);
            }
        } else {
            // A segment is Hermite when either end tweens as a curve; its handles are the earlier
            // keyframe's outgoing handle and this keyframe's incoming one.
            const bool curved = descriptor->tweenMode() == VivuTweenDescriptor::TweenModeCurve
                                || previous->tweenMode() == VivuTweenDescriptor::TweenModeCurve;
            const quint64 type = curved ? quint64(ZWCurveList::SegmentHermite) : quint64(ZWCurveList::SegmentStraight);
            QPointF control1 = curved ? previous->controlPoint2() : QPointF();
            QPointF control2 = curved ? descriptor->controlPoint1() : QPointF();
            // Handle x offsets are in frames and are turned into seconds to match the points;
            // straight segments keep zero handles.
            control1.setX(control1.x() / rate);
            control2.setX(control2.x() / rate);
            if (pendingStart) {
                const KMCurveSegment segment = ZWCurveSegmentMake(type, *pendingStart, point, control1, control2);
                curve->insertSegments(&segment, 1, 0);
                pendingStart.reset();
            } else {
                curve->appendCurveSegmentToPoint(point, type, control1, control2);
            }
        }
        previous = descriptor;
    }
    // The only keyframe holding the parameter sat at time 0, so the curve is a single zero-length
    // segment there; with no holder at all the curve has no segments.
    if (pendingStart) {
        const KMCurveSegment start = ZWCurveSegmentMake(ZWCurveList::SegmentStraight, *pendingStart, *pendingStart);
        curve->insertSegments(&start, 1, 0);
    }
    return curve;
}

// --- applying a frame

void VivuLayerAnimator::applyValuesAtFrameIndex(qint64 frame, VivuNodeSet& modifiedNodes)
{
    // Without animation nothing is written, and the _didApplyValuesAtFrameIndex hook is not called
    // either.
    if (!m_layer.hasAnimation())
        return;
    const VivuKeyframePtr keyframe = _keyframeInEffectAtFrameIndex(frame, QString());
    const VivuLayerOwnedBaseNodePtr comp = m_layer.ownedNodeForRole(kVivuLayerNodeRole_Comp);
    auto* showable = dynamic_cast<VivuTorvixCompNode*>(comp.get());

    // Values are applied when the layer is not hidden and either a non-empty keyframe is in effect
    // or any expression exists; otherwise the comp node is hidden, if the subclass's hook agrees.
    if (!m_layer.isHidden() && ((keyframe && !keyframe->isEmpty()) || hasExpressionAnimation())) {
        if (showable && !showable->isVisible()) {
            showable->setVisible(true);
            modifiedNodes.insert(comp);
        }
        auto compNode = std::dynamic_pointer_cast<VivuNode>(comp);
        auto trsNode = std::dynamic_pointer_cast<VivuNode>(m_layer.transformNode());
        const QStringList compParameters = compNode ? compNode->keyframeableProperties() : QStringList();
        const QStringList trsParameters = trsNode ? trsNode->keyframeableProperties() : QStringList();
        // allKeyframeableProperties is virtual, so parameters added by subclasses fall through to
        // nodeForKeyframeableParameterNamed.
        for (const QString& parameter : m_layer.allKeyframeableProperties()) {
            const QString expression = m_layer.expressionForKeyframeableParameterNamed(parameter);
            VivuNodePtr node = compParameters.contains(parameter)  ? compNode
                               : trsParameters.contains(parameter) ? trsNode
                                                                   : m_layer.nodeForKeyframeableParameterNamed(parameter);
            // When the keyframe in effect lacks this parameter, the last keyframe holding it is
            // used, so the parameter keeps its last keyed value.
            const VivuKeyframePtr holder = keyframe && keyframe->containsKey(parameter)
                                               ? keyframe
                                               : _keyframeInEffectAtFrameIndex(frame, parameter);
            if (holder) {
                const VivuKeyframePtr next = _keyframeTargetedByTweenOfKeyframe(holder, parameter);
                if (node && _applyProperty(parameter, *node, holder, next, frame, expression))
                    modifiedNodes.insert(node);
            } else if (!expression.isEmpty()) {
                const double value = _applyJSExpression(
                    expression, 0, frame, m_layer.expressionContextForKeyframeableParameterNamed(parameter));
                if (node) {
                    VivuAnimatedNodeValues::setValueForParameter(*node, parameter, value);
                    modifiedNodes.insert(node);
                }
            }
        }
    } else if (showable && showable->isVisible() && m_layer._shouldHideLayerInCompBecauseOfEmptyKeyframe(keyframe)) {
        showable->setVisible(false);
        modifiedNodes.insert(comp);
    }
    m_layer._didApplyValuesAtFrameIndex(frame, modifiedNodes);
}

bool VivuLayerAnimator::_applyProperty(const QString& parameter, VivuNode& node, const VivuKeyframePtr& keyframe,
                                       const VivuKeyframePtr& next, qint64 frame, const QString& expression)
{
    // A null curve (fewer than two keyframes) is not cached, so each call asks
    // fcurveForParameterNamed again.
    QMap<QString, ZWFcurvePtr>& cache = m_layer._cachedParamFcurves();
    ZWFcurvePtr curve = cache.value(parameter);
    if (!curve) {
        const double rate = m_layer._cachedParamFPS() > 0 ? m_layer._cachedParamFPS() : 24.0;
        curve = fcurveForParameterNamed(parameter, rate);
        if (curve)
            cache.insert(parameter, curve);
        // The rate is stored only after the build, so the first build (stored rate 0) clears the
        // still-empty cache and later calls at the same rate reuse it.
        m_layer._setCachedParamFPS(rate);
    }
    std::optional<double> value;
    if (curve)
        value = curve->yValueAtX(double(frame) / m_layer._cachedParamFPS());
    if (!value && keyframe && keyframe->containsKey(parameter))
        value = keyframe->doubleValueForKey(parameter, next.get(), frame);
    if (!value)
        return false;
    double newValue = *value;
    if (!expression.isEmpty())
        newValue = _applyJSExpression(expression, newValue, frame,
                                      m_layer.expressionContextForKeyframeableParameterNamed(parameter));

    // An unchanged value returns false so that the node stays out of the modified set.
    const std::optional<double> before = VivuAnimatedNodeValues::valueForParameter(node, parameter);
    if (before && !differs(*before, newValue))
        return false;
    if (!VivuAnimatedNodeValues::setValueForParameter(node, parameter, newValue))
        return false;
    // A node may store the value in less precision than a double: it changed only when what it holds
    // now differs from what it held.
    const std::optional<double> after = VivuAnimatedNodeValues::valueForParameter(node, parameter);
    // When the value cannot be read back before or after, the change is taken as real.
    return !before || !after || differs(*before, *after);
}

double VivuLayerAnimator::_applyJSExpression(const QString& expression, double value, qint64 frame,
                                             const QVariantMap& context)
{
    if (expression.isEmpty())
        return value;
    // Without an owner or an interpreter, the value passes through unchanged.
    VivuPatch* owner = m_layer.owner();
    ZWJSInterpreter* interpreter = owner ? owner->jsInterpreter() : nullptr;
    if (!interpreter)
        return value;

    QHash<QString, ZWJSValuePtr>& cache = m_layer._cachedExpressionFuncs();
    auto entry = cache.find(expression);
    if (entry == cache.end()) {
        // "key * 2" compiles as "return key * 2" in a function of key, frame, fps and then each
        // context key; keys() and values() of the map share its sorted order, so names and
        // arguments line up.
        const QString body = beginsWithReturn(expression) ? expression : QStringLiteral("return ") + expression;
        QStringList parameterNames{QStringLiteral("key"), QStringLiteral("frame"), QStringLiteral("fps")};
        parameterNames += context.keys();
        ++g_expressionCompiles;
        ZWError error;
        ZWJSValuePtr function = interpreter->compileScript(body, kFunctionName, parameterNames, &error);
        // A failed compile is cached as null, so the same text is not compiled again and the value
        // passes through.
        if (!function) {
            ZWLog(QStringLiteral("** layer '%@': failed to compile expression script (%@)"), m_layer.name(),
                  error.description);
            owner->_logJSError(error.description, 1);
        } else {
            // Cached functions are kept protected; a failing call unprotects the function when it
            // drops it from the cache.
            function->setProtected(true);
        }
        entry = cache.insert(expression, function);
    }
    const ZWJSValuePtr function = entry.value();
    if (!function || !function->isFunction())
        return value;

    // The script sees key as the incoming value, frame as the layer frame and fps as the owner
    // patch's rate.
    QVariantList arguments{value, double(frame), owner->framesPerSecond()};
    arguments += context.values();
    ZWError error;
    const ZWJSValuePtr result = function->callWithThis(QVariant(), arguments, &error);
    if (!result) {
        ZWLog(QStringLiteral("** layer '%@': failed to execute expression script (%@)"), m_layer.name(),
              error.description);
        owner->_logJSError(error.description, 3);
        // The layer may have been changed by what the report set off: look the entry up again.
        auto failed = cache.find(expression);
        if (failed != cache.end()) {
            if (failed.value())
                failed.value()->setProtected(false);
            // After a failed call the entry becomes null, so that expression is skipped until the
            // cache entry goes away.
            failed.value() = nullptr;
        }
        return value;
    }
    // A result that is not a number leaves the value unchanged.
    return result->doubleValue().value_or(value);
}

void VivuLayerAnimator::_applyTransformValuesIncludingParentAtFrameIndex(qint64 frame)
{
    applyTransformValues(frame, 0);
}

void VivuLayerAnimator::applyTransformValues(qint64 frame, int depth)
{
    auto trs = std::dynamic_pointer_cast<VivuNode>(m_layer.transformNode());
    if (!trs)
        return;
    // Parents are applied first, up the whole chain. At depth 1000 the chain is taken for a loop:
    // that call logs and returns, and the layers below it still apply their own values.
    if (const VivuLayerPtr parent = m_layer.parentLayer()) {
        if (depth >= kMaximumParentDepth) {
            ZWLog(QStringLiteral("** %s: layer '%@': the parent layers form a loop"), ZW_METHOD_NAME, m_layer.name());
            return;
        }
        VivuLayerAnimator(*parent).applyTransformValues(frame, depth + 1);
    }
    // Unlike applyValuesAtFrameIndex, this sets only transform-node parameters, without
    // expressions of its own, visibility changes or a modified set.
    if (m_layer.keyframes().isEmpty())
        return;
    const VivuKeyframePtr keyframe = _keyframeInEffectAtFrameIndex(frame, QString());
    if (!keyframe || keyframe->isEmpty())
        return;
    for (const QString& parameter : trs->keyframeableProperties()) {
        const VivuKeyframePtr holder =
            keyframe->containsKey(parameter) ? keyframe : _keyframeInEffectAtFrameIndex(frame, parameter);
        if (!holder)
            continue;
        _applyProperty(parameter, *trs, holder, _keyframeTargetedByTweenOfKeyframe(holder, parameter), frame,
                       m_layer.expressionForKeyframeableParameterNamed(parameter));
    }
}

QRectF VivuLayerAnimator::regionOfDefinitionOverFrameRange(qint64 first, qint64 length)
{
    const VivuLayerOwnedBaseNodePtr trsNode = m_layer.transformNode();
    // Only a VivuLayerTransformNode is stepped through frames; any other transform node gives its
    // current region.
    if (auto* trs = dynamic_cast<VivuLayerTransformNode*>(trsNode.get())) {
        const QStringList parameters = trs->keyframeableProperties();
        bool animated = false;
        // Animated means some keyframe holds a transform parameter; expressions alone do not
        // count.
        for (const VivuKeyframePtr& keyframe : m_layer.keyframes()) {
            for (const QString& parameter : parameters)
                animated = animated || keyframe->containsKey(parameter);
        }
        if (!animated)
            return trs->regionOfDefinition();

        // Stepping through the frames moves the parent layers' transforms too: all of them are put back.
        struct SavedTransform {
            VivuNodePtr node;
            QList<std::optional<double>> values;
        };
        QList<SavedTransform> saved;
        VivuLayerPtr layer = m_layer.selfPointer();
        // Saves the current values of this layer's transform node and of every ancestor's, up to
        // 1000 levels; at depth 0 the layer's own node is used even without a self pointer.
        for (int depth = 0; depth < kMaximumParentDepth; ++depth) {
            auto node = std::dynamic_pointer_cast<VivuNode>(depth == 0 ? trsNode : (layer ? layer->transformNode() : nullptr));
            if (node) {
                SavedTransform entry{node, {}};
                for (const QString& parameter : node->keyframeableProperties())
                    entry.values.append(VivuAnimatedNodeValues::valueForParameter(*node, parameter));
                saved.append(entry);
            }
            layer = layer ? layer->parentLayer() : nullptr;
            if (!layer)
                break;
        }
        const bool rendersTransform = trs->rendersTransform();
        // rendersTransform is forced on while measuring, so that the region includes the
        // transform, and is put back afterwards.
        trs->setRendersTransform(true);
        QRectF region;
        // Example: first 10 with length 3 unites the regions at frames 10, 11 and 12; a length of
        // 0 or less gives an empty rectangle.
        for (qint64 i = 0; i < length; ++i) {
            _applyTransformValuesIncludingParentAtFrameIndex(first + i);
            region = region.united(trs->regionOfDefinition());
        }
        trs->setRendersTransform(rendersTransform);
        for (const SavedTransform& entry : saved) {
            const QStringList names = entry.node->keyframeableProperties();
            // Values are restored by position in keyframeableProperties; those that could not be
            // read keep what the stepping left.
            for (qsizetype i = 0; i < names.size() && i < entry.values.size(); ++i) {
                if (entry.values.at(i))
                    VivuAnimatedNodeValues::setValueForParameter(*entry.node, names.at(i), *entry.values.at(i));
            }
        }
        return region;
    }
    if (VivuNode* trs = renderNode(trsNode))
        return trs->regionOfDefinition();
    // Without a transform node, the source's content bounds are used, else its region.
    if (VivuNode* source = renderNode(m_layer.sourceNode())) {
        if (const std::optional<QRectF> bounds = source->contentBounds())
            return *bounds;
        return source->regionOfDefinition();
    }
    // With neither node, the region is empty.
    return QRectF();
}

quint64 VivuLayerAnimator::fcurveBuildCount()
{
    return g_fcurveBuilds.load();
}

quint64 VivuLayerAnimator::expressionCompileCount()
{
    return g_expressionCompiles.load();
}
