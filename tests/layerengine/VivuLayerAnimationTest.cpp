/*
 * Tests for a layer's animation: which parameters can be keyframed and which node carries each,
 * keyframe lookups through the animator, curves built from keyframes and tween modes, applying
 * values at a frame, visibility, timeline cell kinds, script expressions and transform evaluation
 * through parent layers. AnimatedScene supplies a layer with transform and comp nodes, key() adds
 * a keyframe, apply() sets the nodes for a frame and answers the nodes it changed, and opacityAt()
 * reads the comp opacity after applying. Curves are cached per parameter for one frame rate and
 * expression functions per source text, and the static build and compile counters let tests prove
 * that the caches are hit.
 */
#include "LayerAnimationFixture.h"
#include "ZWFcurve.h"
#include "ZWJSInterpreter.h"
#include "ZWJSValue.h"
#include "ZWLog.h"

#include <chrono>
#include <cmath>
#include <gtest/gtest.h>

namespace {

const QString kOpacity = QStringLiteral("opacity");
const QString kCenterX = QStringLiteral("centerX");
const QString kRotation = QStringLiteral("rotationInDegrees");

// Turns parameter and value pairs into the map that AnimatedScene::key takes.
QVariantMap values(std::initializer_list<std::pair<QString, double>> pairs)
{
    QVariantMap map;
    for (const auto& [key, value] : pairs)
        map.insert(key, value);
    return map;
}

} // namespace

TEST(VivuLayerAnimation, ParametersAndTheirNodes)
{
    AnimatedScene s;
    // The eight keyframeable parameters in this order: six position, scale and anchor ones plus
    // rotation on the transform node, and opacity on the comp node.
    EXPECT_EQ(s.layer->allKeyframeableProperties(),
              QStringList({QStringLiteral("centerX"), QStringLiteral("centerY"), QStringLiteral("scaleX"),
                           QStringLiteral("scaleY"), QStringLiteral("anchorX"), QStringLiteral("anchorY"),
                           QStringLiteral("rotationInDegrees"), QStringLiteral("opacity")}));
    EXPECT_EQ(s.layer->nodeForKeyframeableParameterNamed(kCenterX).get(), &s.trs());
    EXPECT_EQ(s.layer->nodeForKeyframeableParameterNamed(kOpacity).get(), &s.comp());
    EXPECT_FALSE(s.layer->nodeForKeyframeableParameterNamed(QStringLiteral("blurRadius")));

    EXPECT_FALSE(s.layer->hasAnimation());
    // A keyframe with no values does not count as keyframe animation.
    s.key(0, {});
    EXPECT_FALSE(s.layer->hasKeyframeAnimation()) << "a keyframe without values animates nothing";
    // An expression of only whitespace counts as no expression.
    s.layer->setExpression(QStringLiteral("   "), kOpacity);
    EXPECT_FALSE(s.layer->hasExpressionAnimation());
    s.layer->setExpression(QStringLiteral("key"), kOpacity);
    EXPECT_TRUE(s.layer->hasExpressionAnimation());
    EXPECT_TRUE(s.layer->hasAnimation());
}

TEST(VivuLayerAnimation, KeyframeLookups)
{
    AnimatedScene s;
    const VivuKeyframePtr k10 = s.key(10, values({{kOpacity, 0}}));
    const VivuKeyframePtr k20 = s.key(20, values({{kCenterX, 5}}));
    const VivuKeyframePtr k30 = s.key(30, values({{kOpacity, 1}}), VivuTweenDescriptor::TweenModeNone);
    VivuLayerAnimator a = s.layer->animator();

    struct Row {
        qint64 frame;
        QString parameter;
        VivuKeyframePtr expected;
    };
    // Rows: with a null parameter, any keyframe counts, and before the first keyframe the first
    // one is in effect (frame 3 gives k10); with a parameter, only keyframes holding it count, so
    // at 25 opacity still comes from k10 and at 3 centerX comes from k20; a parameter no keyframe
    // holds gives nullptr.
    for (const Row& row : {Row{3, QString(), k10}, Row{10, QString(), k10}, Row{25, QString(), k20},
                           Row{25, kOpacity, k10}, Row{99, kOpacity, k30}, Row{3, kCenterX, k20},
                           Row{0, QStringLiteral("scaleX"), nullptr}})
        EXPECT_EQ(a._keyframeInEffectAtFrameIndex(row.frame, row.parameter), row.expected)
            << row.frame << " " << row.parameter.toStdString();

    EXPECT_EQ(s.layer->keyframeAtFrame(20), k20);
    EXPECT_FALSE(s.layer->keyframeAtFrame(21));
    // The following keyframe is searched per parameter: k20 lacks opacity, so it is skipped and
    // k30 follows k10.
    EXPECT_EQ(a._keyframeAfterKeyframe(k10, kOpacity), k30);
    EXPECT_EQ(a._keyframeAfterKeyframe(k10, QString()), k20);
    EXPECT_EQ(a._keyframeBeforeKeyframe(k30, kOpacity), k10);
    EXPECT_FALSE(a._keyframeBeforeKeyframe(k10, QString()));
    // A parameter without a stored descriptor tweens; one of mode none does not.
    EXPECT_EQ(a._keyframeTargetedByTweenOfKeyframe(k10, kOpacity), k30);
    EXPECT_EQ(a._keyframeTargetedByTweenOfKeyframe(k20, QStringLiteral("scaleX")), nullptr);
    EXPECT_EQ(a._keyframeTargetedByTweenOfKeyframe(k10, QString()), k20);
    // k30 is the last opacity keyframe, so its tween has no target.
    EXPECT_FALSE(a._keyframeTargetedByTweenOfKeyframe(k30, kOpacity));
}

TEST(VivuLayerAnimation, OneKeyframeHasNoCurveAndHoldsItsValues)
{
    AnimatedScene s;
    s.key(10, values({{kOpacity, 0.25}, {kCenterX, 40}}));
    // One keyframe gives no curve, so the held value comes straight from that keyframe at every
    // frame, including frames before and after it.
    EXPECT_FALSE(s.layer->fcurveForParameterNamed(kOpacity, 24));
    for (qint64 frame : {0, 10, 500}) {
        s.apply(frame);
        EXPECT_EQ(s.comp().opacity(), 0.25f);
        EXPECT_EQ(s.trs().centerX(), 40);
    }
}

TEST(VivuLayerAnimation, TweenedOpacityIsHalfWayAtAnyBuildRate)
{
    for (double rate : {0.0, 12.0, 24.0, 30.0, 60.0}) {
        AnimatedScene s;
        s.key(0, values({{kOpacity, 0}}));
        s.key(10, values({{kOpacity, 1}}));
        // Every rate, including 0, must give 0.5 at frame 5, because the curve is built in seconds
        // at that rate and sampled back at the same rate.
        s.layer->_setCachedParamFPS(rate);
        EXPECT_EQ(s.opacityAt(5), 0.5f) << "rate " << rate;
        EXPECT_EQ(s.opacityAt(0), 0.0f);
        EXPECT_EQ(s.opacityAt(20), 1.0f) << "after the last keyframe the value holds";
    }
    // A rate that is not above 0 builds the curve at 24 frames per second.
    AnimatedScene s;
    s.key(0, values({{kOpacity, 0}}));
    s.key(12, values({{kOpacity, 1}}));
    const ZWFcurvePtr curve = s.layer->fcurveForParameterNamed(kOpacity, 0);
    ASSERT_TRUE(curve);
    EXPECT_EQ(curve->name(), kOpacity);
    // At rate 0 the curve uses 24 frames per second, so the keyframe at frame 12 ends the last
    // segment at 12 / 24 = 0.5 seconds.
    EXPECT_DOUBLE_EQ(ZWSegmentEnd(curve->lastSegment()).x(), 0.5);
}

TEST(VivuLayerAnimation, BeforeItsFirstKeyframeAParameterTakesThatKeyframesValue)
{
    AnimatedScene s;
    s.key(10, values({{kOpacity, 0.2}, {kCenterX, 7}}));
    s.key(20, values({{kOpacity, 0.8}, {kCenterX, 9}}));
    s.apply(3);
    EXPECT_EQ(s.comp().opacity(), 0.2f);
    EXPECT_EQ(s.trs().centerX(), 7);
}

TEST(VivuLayerAnimation, CurvesFromTweenModes)
{
    AnimatedScene s;
    // Mode none still draws a straight segment once the layer has curves.
    s.key(0, values({{kOpacity, 0}}), VivuTweenDescriptor::TweenModeNone);
    s.key(10, values({{kOpacity, 1}}), VivuTweenDescriptor::TweenModeNone);
    // Both keyframes use mode none, yet frame 5 reads 0.5, as on a straight line from 0 to 1.
    EXPECT_EQ(s.opacityAt(5), 0.5f);

    // Keyframes away from time 0 start the curve with a zero-length segment; a keyframe at 0 starts it
    // with the first real segment.
    AnimatedScene later;
    later.key(12, values({{kCenterX, 0}}));
    later.key(24, values({{kCenterX, 10}}));
    // Two keyframes at 12 and 24 give one real segment plus the leading zero-length one, hence two
    // segments.
    const ZWFcurvePtr fromLater = later.layer->fcurveForParameterNamed(kCenterX, 24);
    ASSERT_TRUE(fromLater);
    ASSERT_EQ(fromLater->numberOfSegments(), 2);
    EXPECT_TRUE(ZWSamePoint(ZWSegmentStart(fromLater->segmentAtIndex(0)), ZWSegmentEnd(fromLater->segmentAtIndex(0))));
    EXPECT_EQ(s.layer->fcurveForParameterNamed(kOpacity, 24)->numberOfSegments(), 1);

    // A curve tween makes a type-4 segment whose handles are the keyframes' in seconds.
    AnimatedScene curved;
    const VivuKeyframePtr a = curved.key(0, values({{kCenterX, 0}}), VivuTweenDescriptor::TweenModeCurve);
    const VivuKeyframePtr b = curved.key(24, values({{kCenterX, 100}}), VivuTweenDescriptor::TweenModeLinear);
    a->tweenDescriptorForKey(kCenterX)->setControlPoint2(QPointF(20, 0));
    b->tweenDescriptorForKey(kCenterX)->setControlPoint1(QPointF(22, 100));
    const ZWFcurvePtr curve = curved.layer->fcurveForParameterNamed(kCenterX, 24);
    ASSERT_EQ(curve->numberOfSegments(), 1);
    const KMCurveSegment segment = curve->segmentAtIndex(0);
    EXPECT_EQ(segment.type, quint64(ZWCurveList::SegmentHermite));
    // Control points in frames become seconds at 24 frames per second: 20 / 24 and 22 / 24.
    EXPECT_DOUBLE_EQ(ZWSegmentControl1(segment).x(), 20.0 / 24);
    EXPECT_DOUBLE_EQ(ZWSegmentControl2(segment).x(), 22.0 / 24);
    // Ease-in: at half time the curve is well below the straight line's 50.
    curved.apply(12);
    // Linear would give 50 at frame 12; the test asks for under 30.
    EXPECT_LT(curved.trs().centerX(), 30);
}

TEST(VivuLayerAnimation, CurvesAreBuiltOncePerParameterAndRate)
{
    AnimatedScene s;
    s.key(0, values({{kOpacity, 0}, {kCenterX, 0}}));
    s.key(10, values({{kOpacity, 1}, {kCenterX, 10}}));
    // The counter is static and shared by every layer, so only the difference from this reading is
    // checked.
    const quint64 before = VivuLayerAnimator::fcurveBuildCount();
    for (qint64 frame = 0; frame < 30; ++frame)
        s.apply(frame);
    // Two of the eight parameters have keyframes.
    EXPECT_EQ(VivuLayerAnimator::fcurveBuildCount() - before, 2u);

    // Another rate empties the cache; an edit drops its parameters' curves.
    s.layer->fcurveForParameterNamed(kOpacity, 30);
    EXPECT_TRUE(s.layer->_cachedParamFcurves().isEmpty());
    s.apply(3);
    // 2 builds at rate 24, 1 for opacity at rate 30, then 2 more at rate 24 after the cache was
    // emptied: 5 in total.
    EXPECT_EQ(VivuLayerAnimator::fcurveBuildCount() - before, 5u);
    // Adding an opacity keyframe drops only opacity's cached curve; centerX's stays.
    s.key(20, values({{kOpacity, 0}}));
    EXPECT_FALSE(s.layer->_cachedParamFcurves().contains(kOpacity));
    EXPECT_TRUE(s.layer->_cachedParamFcurves().contains(kCenterX));
}

TEST(VivuLayerAnimation, ApplyingReportsOnlyWhatChanged)
{
    AnimatedScene s;
    s.key(0, values({{kOpacity, 0}, {kCenterX, 0}}));
    s.key(10, values({{kOpacity, 1}, {kCenterX, 100}}));
    // Both the comp node (opacity) and the transform node (centerX) change at frame 3, so both are
    // reported.
    EXPECT_EQ(s.apply(3).size(), 2);
    // Opacity 0.3 is stored in less precision than it is computed in: that is not a change either.
    EXPECT_TRUE(s.apply(3).isEmpty());

    // An expression-only parameter's node is set and reported on every call.
    s.layer->setExpression(QStringLiteral("frame * 2"), kRotation);
    // Asked at the same frame twice, the node with an expression-only parameter is still reported
    // both times; 1 * 2 gives rotation 2.
    EXPECT_TRUE(s.apply(1).contains(&s.trs()));
    EXPECT_TRUE(s.apply(1).contains(&s.trs()));
    EXPECT_EQ(s.trs().rotationInDegrees(), 2);

    // A layer without animation is left alone: no hook, no report.
    AnimatedScene still;
    still.trs().setCenterX(12);
    // With no animation the manually set centerX of 12 is left as it was.
    EXPECT_TRUE(still.apply(5).isEmpty());
    EXPECT_EQ(still.trs().centerX(), 12);
}

TEST(VivuLayerAnimation, VisibilityFollowsHiddenFlagAndEmptyKeyframes)
{
    AnimatedScene s;
    s.key(0, values({{kOpacity, 1}}));
    // The empty keyframe is added directly because key() builds keyframes that hold values.
    s.layer->addKeyframe([] {
        VivuKeyframePtr empty = VivuKeyframe::emptyKeyframe();
        empty->setFrameIndex(10);
        return empty;
    }());

    // Frame 12 falls under the empty keyframe at 10, so the comp node is hidden; returning to
    // frame 2 shows it again, and each change is reported.
    VivuNodeSet atEmpty = s.apply(12);
    EXPECT_FALSE(s.comp().isVisible());
    EXPECT_TRUE(atEmpty.contains(&s.comp()));
    VivuNodeSet back = s.apply(2);
    EXPECT_TRUE(s.comp().isVisible());
    EXPECT_TRUE(back.contains(&s.comp()));

    // A hidden animated layer whose comp node shows is hidden and reported.
    s.layer->setHidden(true);
    // The comp node is made visible by hand so that applying has something to hide.
    s.comp().setVisible(true);
    EXPECT_TRUE(s.apply(2).contains(&s.comp()));
    EXPECT_FALSE(s.comp().isVisible());
}

TEST(VivuLayerAnimation, TimelineCellKinds)
{
    AnimatedScene s;
    s.key(10, values({{kOpacity, 0}}));
    s.key(20, values({{kOpacity, 1}}));
    const VivuKeyframePtr empty = VivuKeyframe::emptyKeyframe();
    empty->setFrameIndex(40);
    s.layer->addKeyframe(empty);
    // Frame 30 lies after the keyframe at 20, which the empty keyframe still follows.
    for (const auto& [frame, kind] : std::initializer_list<std::pair<qint64, quint64>>{
             {10, 1025}, {15, 1026}, {20, 1025}, {30, 1026}, {40, 0}, {50, 0}, {5, 1026}})
        EXPECT_EQ(s.layer->contentTypeAtFrame(frame), kind) << "frame " << frame;

    AnimatedScene two;
    two.key(10, values({{kOpacity, 0}}));
    two.key(20, values({{kOpacity, 1}}));
    // With only two keyframes the frame-20 and after-20 kinds differ from the scene above, where
    // an empty keyframe follows.
    EXPECT_EQ(two.layer->contentTypeAtFrame(20), 1u);
    EXPECT_EQ(two.layer->contentTypeAtFrame(25), 2u);

    AnimatedScene content;
    EXPECT_EQ(content.layer->contentTypeAtFrame(7), 2u) << "content without keyframes";
    // A layer created bare has neither keyframes nor content and answers 0.
    auto bare = VivuLayer::create(QStringLiteral("bare"));
    EXPECT_EQ(bare->contentTypeAtFrame(7), 0u);
}

TEST(VivuLayerAnimation, Expressions)
{
    struct Row {
        QString expression;
        double expected;
    };
    // The keyframed opacity is 0.25 at every frame; the patch runs at 30 frames per second.
    for (const Row& row : {Row{QStringLiteral("key * 2"), 0.5}, Row{QStringLiteral("return key * 2"), 0.5},
                           Row{QStringLiteral("return(key + 1)"), 1.25}, Row{QStringLiteral("fps / 100"), 0.3},
                           Row{QStringLiteral("env.fps / 100"), 0.3}, Row{QStringLiteral("'text'"), 0.25},
                           Row{QStringLiteral("frame / 10"), 0.7}}) {
        AnimatedScene s;
        s.patch->setFramesPerSecond(30);
        s.key(0, values({{kOpacity, 0.25}}));
        s.layer->setExpression(row.expression, kOpacity);
        EXPECT_FLOAT_EQ(s.opacityAt(7), float(row.expected)) << row.expression.toStdString();
        // None of these rows may record a patch error; the string result is passed over without
        // one.
        EXPECT_TRUE(s.patch->errors.isEmpty()) << row.expression.toStdString();
    }

    // A parameter that only has an expression is computed from 0.
    AnimatedScene s;
    s.key(0, values({{kOpacity, 1}}));
    s.layer->setExpression(QStringLiteral("key + 45"), kRotation);
    s.apply(3);
    // With no keyframe for rotation, key is 0, so key + 45 gives 45.
    EXPECT_EQ(s.trs().rotationInDegrees(), 45);

    // Without an interpreter values pass through.
    AnimatedScene plain(false);
    plain.key(0, values({{kOpacity, 0.25}}));
    plain.layer->setExpression(QStringLiteral("key * 2"), kOpacity);
    EXPECT_EQ(plain.opacityAt(1), 0.25f);
}

TEST(VivuLayerAnimation, ExpressionContextValuesFollowKeyFrameAndFps)
{
    AnimatedScene s;
    s.patch->setFramesPerSecond(30);
    s.key(0, values({{kCenterX, 1}}));
    s.layer->setExpressionContext(QVariantMap{{QStringLiteral("speed"), 3}}, kCenterX);
    s.layer->setExpression(QStringLiteral("key + frame * 10 + fps * 100 + speed * 10000"), kCenterX);
    s.apply(2);
    // At frame 2: key 1, frame * 10 = 20, fps * 100 = 3000, speed * 10000 = 30000.
    EXPECT_EQ(s.trs().centerX(), 1 + 20 + 3000 + 30000);

    // With several entries, each value goes to its own name.
    s.layer->setExpressionContext(QVariantMap{{QStringLiteral("b"), 7}, {QStringLiteral("a"), 5}}, kCenterX);
    s.layer->setExpression(QStringLiteral("a * 10 + b"), kCenterX);
    s.apply(2);
    // a is 5 and b is 7, so 5 * 10 + 7 = 57; binding by name does not depend on the map's order.
    EXPECT_EQ(s.trs().centerX(), 57);
}

TEST(VivuLayerAnimation, EachExpressionTextCompilesOnce)
{
    AnimatedScene s;
    s.key(0, values({{kCenterX, 1}, {QStringLiteral("centerY"), 2}}));
    s.key(10, values({{kCenterX, 11}, {QStringLiteral("centerY"), 12}}));
    const quint64 before = VivuLayerAnimator::expressionCompileCount();
    s.layer->setExpression(QStringLiteral("key + 1"), kCenterX);
    s.layer->setExpression(QStringLiteral("key + 1"), QStringLiteral("centerY"));
    for (qint64 frame = 0; frame < 20; ++frame)
        s.apply(frame);
    // Functions are cached by expression text, so one compile covers both parameters and all
    // twenty frames.
    EXPECT_EQ(VivuLayerAnimator::expressionCompileCount() - before, 1u) << "the two parameters share one function";
    // The last frame applied is 19, after the keyframe at 10, so centerY holds 12 and adds 1.
    EXPECT_EQ(s.trs().centerY(), 13);

    // Setting the expression (or its context) drops the compiled function.
    s.layer->setExpression(QStringLiteral("key + 1"), kCenterX);
    s.apply(0);
    EXPECT_EQ(VivuLayerAnimator::expressionCompileCount() - before, 2u);
}

TEST(VivuLayerAnimation, FailingExpressionsAreReportedOnceAndKeepTheValue)
{
    struct Row {
        QString expression;
        qint64 type;
        QString logged;
    };
    // Type 1 marks a compile failure and type 3 a run failure; a syntax error, a thrown error and
    // an undefined name are each checked.
    for (const Row& row : {Row{QStringLiteral("key +* 2"), 1, QStringLiteral("failed to compile expression script")},
                           Row{QStringLiteral("(() => { throw new Error('no') })()"), 3,
                               QStringLiteral("failed to execute expression script")},
                           Row{QStringLiteral("undefinedName * key"), 3,
                               QStringLiteral("failed to execute expression script")}}) {
        AnimatedScene s;
        s.key(0, values({{kOpacity, 0}}));
        s.key(10, values({{kOpacity, 1}}));
        s.layer->setExpression(row.expression, kOpacity);
        ZWLogCapture log;
        const quint64 before = VivuLayerAnimator::expressionCompileCount();
        // A failing expression leaves the keyframed value: opacity goes linearly from 0 at frame 0
        // to 1 at frame 10, giving 0.5, 0.6 and 0.7.
        EXPECT_EQ(s.opacityAt(5), 0.5f) << row.expression.toStdString();
        EXPECT_EQ(s.opacityAt(6), 0.6f);
        EXPECT_EQ(s.opacityAt(7), 0.7f);
        ASSERT_EQ(s.patch->errors.size(), 1) << row.expression.toStdString();
        EXPECT_EQ(s.patch->errors.first().first, row.type);
        EXPECT_EQ(log.count(QStringLiteral("** layer 'animated': ") + row.logged), 1);
        EXPECT_EQ(VivuLayerAnimator::expressionCompileCount() - before, 1u);
        const QString text = s.layer->expressionForKeyframeableParameterNamed(kOpacity);
        // The failed text stays cached as nullptr, which is why three frames give one compile, one
        // patch error and one log line.
        EXPECT_TRUE(s.layer->_cachedExpressionFuncs().contains(text));
        EXPECT_EQ(s.layer->_cachedExpressionFuncs().value(text), nullptr);
    }
}

TEST(VivuLayerAnimation, ScriptsThatRunTooLongFailOnce)
{
    AnimatedScene s;
    // The 100 ms limit stops the endless loop; the first frame records one run error, and the
    // second frame records none because the failure is cached.
    s.container->interpreter()->setExecutionTimeLimit(std::chrono::milliseconds(100));
    s.key(0, values({{kOpacity, 0.5}}));
    s.layer->setExpression(QStringLiteral("(() => { while (true) {} })()"), kOpacity);
    EXPECT_EQ(s.opacityAt(1), 0.5f);
    EXPECT_EQ(s.opacityAt(2), 0.5f);
    ASSERT_EQ(s.patch->errors.size(), 1);
    EXPECT_EQ(s.patch->errors.first().first, 3);
    // The interpreter works on afterwards.
    s.layer->setExpression(QStringLiteral("key / 2"), kOpacity);
    // A new expression after the timeout works: 0.5 / 2 = 0.25.
    EXPECT_EQ(s.opacityAt(3), 0.25f);

    // A root script that never ends fails the same way and answers nothing.
    s.patch->errors.clear();
    // A root script that times out answers false and records a run error, with type 3 as for
    // expressions.
    EXPECT_FALSE(s.patch->executeScriptOnRoot(QStringLiteral("for (;;) {}")));
    ASSERT_EQ(s.patch->errors.size(), 1);
    EXPECT_EQ(s.patch->errors.first().first, 3);
}

TEST(VivuLayerAnimation, TransformValuesFollowTheParentChain)
{
    AnimatedScene s;
    auto child = VivuLayer::create<AnimatedLayer>(QStringLiteral("child"));
    s.patch->addLayer(child);
    child->setParentLayer(s.layer);
    s.key(0, values({{kCenterX, 0}, {kOpacity, 0}}));
    s.key(10, values({{kCenterX, 100}, {kOpacity, 1}}));
    auto key = std::make_shared<VivuKeyframe>();
    key->setValue(50.0, kRotation);
    child->addKeyframe(key);

    // Evaluating the child's transform also evaluates its parent, so the parent's centerX is
    // halfway, 50 at frame 5, while its comp opacity is not touched.
    child->animator()._applyTransformValuesIncludingParentAtFrameIndex(5);
    EXPECT_EQ(s.trs().centerX(), 50);
    EXPECT_EQ(s.comp().opacity(), 1.0f) << "only transform values";
    EXPECT_EQ(std::dynamic_pointer_cast<VivuLayerTransformNode>(child->transformNode())->rotationInDegrees(), 50);

    // A loop of parents ends with a log line instead of recursing for ever.
    s.layer->setParentLayer(child);
    ZWLogCapture log;
    child->animator()._applyTransformValuesIncludingParentAtFrameIndex(6);
    EXPECT_TRUE(log.contains(QStringLiteral("the parent layers form a loop")));
    // Clears the loop made above, so the two layers do not keep pointing at each other after the
    // test.
    s.layer->setParentLayer(nullptr);
}

TEST(VivuLayerAnimation, RegionOverAFrameRangeLeavesTheTransformsAsTheyWere)
{
    AnimatedScene s;
    auto parent = VivuLayer::create<AnimatedLayer>(QStringLiteral("parent"));
    s.patch->addLayer(parent);
    s.layer->setParentLayer(parent);
    auto parentKey = std::make_shared<VivuKeyframe>();
    parentKey->setValue(300.0, kCenterX);
    parent->addKeyframe(parentKey);
    // Set by hand so the test can check that the parent's keyed value of 300 is not left behind.
    auto& parentTrs = *std::dynamic_pointer_cast<VivuLayerTransformNode>(parent->transformNode());
    parentTrs.setCenterX(7);

    s.key(0, values({{kCenterX, 0}, {QStringLiteral("scaleX"), 1}}));
    s.key(10, values({{kCenterX, 100}, {QStringLiteral("scaleX"), 3}}));
    s.trs().setCenterX(42);
    s.trs().setScaleX(2);
    s.trs().setRendersTransform(false);
    // Computing the region evaluates the frames 0 to 11 and must restore every value it changed:
    // centerX 42, scaleX 2, the render flag and the parent's 7.
    s.layer->regionOfDefinitionOverFrameRange(0, 11);
    EXPECT_EQ(s.trs().centerX(), 42);
    EXPECT_EQ(s.trs().scaleX(), 2);
    EXPECT_FALSE(s.trs().rendersTransform());
    EXPECT_EQ(parentTrs.centerX(), 7);
}
