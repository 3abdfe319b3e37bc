/*
 * Tests for editing a layer's keyframes: inserting in frame order, deleting and rippling, writing
 * a curve back as keyframes, automatic keyframing from node edits with undo and redo, and direct
 * edits that are re-sorted, applied and announced. AutoKeyScene enables auto-keying on the patch
 * and turns off event grouping, so that each edit() is exactly one undo group.
 * PatchModifiedRecorder collects the patch-modified notifications posted while it lives, which
 * lets tests tell notifications from undo apart from ones for direct changes. Curves are given in
 * seconds and frames are derived at 24 frames per second.
 */
#include "LayerAnimationFixture.h"
#include "VivuDocumentServices.h"
#include "ZWFcurve.h"
#include "ZWLog.h"
#include "ZWNotificationCenter.h"
#include "ZWUndoManager.h"

#include <gtest/gtest.h>

namespace {

const QString kOpacity = QStringLiteral("opacity");
const QString kCenterX = QStringLiteral("centerX");

// NaN when no keyframe sits at the frame, so an equality check against any number fails rather
// than passing on a default.
double valueAt(const VivuLayer& layer, qint64 frame, const QString& parameter)
{
    const VivuKeyframePtr keyframe = layer.keyframeAtFrame(frame);
    return keyframe ? keyframe->valueForKey(parameter).toDouble() : qQNaN();
}

// The patch-modified notifications posted while it lives.
struct PatchModifiedRecorder {
    // userInfo of each notification, in the order posted.
    QList<QVariantMap> infos;
    // Identity of each notification's object, compared later with the patch pointer.
    QList<const void*> objects;
    // The token keeps the observation alive for as long as the recorder exists.
    ZWNotificationToken token = ZWNotificationCenter::defaultCenter().observe(
        kQBTDocumentPatchWasModifiedNotification, nullptr, [this](const ZWNotification& n) {
            infos.append(n.userInfo());
            objects.append(n.object().identity());
        });
};

// An animated scene that keys automatically, with an undo manager grouping by hand.
struct AutoKeyScene : AnimatedScene {
    ZWUndoManager undo;
    AutoKeyScene()
    {
        patch->setAutokeyframingEnabled(true);
        // Mask 1 limits keying to the edited node's own parameters; mask 0 keys all of them, as
        // tested below.
        patch->setAutokeyframingPropertyMask(1);
        // Grouping is done by hand in edit(), so each call is exactly one undo step.
        undo.setGroupsByEvent(false);
    }
    // One undo step: the node edited at the frame; answers the out flag.
    bool edit(const VivuNodePtr& node, qint64 frame, const QVariantMap& info = {})
    {
        bool created = false;
        undo.beginUndoGrouping();
        layer->nodeWasEdited(node, frame, info, &undo, &created);
        undo.endUndoGrouping();
        return created;
    }
    VivuNodePtr trsNode() const { return std::dynamic_pointer_cast<VivuNode>(layer->transformNode()); }
    VivuNodePtr compNode() const { return std::dynamic_pointer_cast<VivuNode>(layer->ownedNodeForRole(kVivuLayerNodeRole_Comp)); }
};

// User info that lists one parameter as modified, so that only it gets keyed.
QVariantMap only(const QString& parameter)
{
    return {{QStringLiteral("modifiedProperties"), QStringList{parameter}}};
}

} // namespace

TEST(VivuLayerKeyframeEditing, AddingKeepsFrameOrder)
{
    struct Row {
        qint64 frame;
        int expectedIndex;
    };
    // Rows: frame 5 goes first, 15 between; 10 lands after the existing keyframe at 10 (index 1),
    // so equal frames keep insertion order.
    for (const Row& row : {Row{5, 0}, Row{15, 1}, Row{10, 1}, Row{25, 2}}) {
        AnimatedScene s;
        s.key(10, {{kOpacity, 0.0}});
        s.key(20, {{kOpacity, 1.0}});
        auto added = std::make_shared<VivuKeyframe>();
        added->setFrameIndex(row.frame);
        s.layer->addKeyframe(added);
        EXPECT_EQ(s.layer->keyframes().indexOf(added), row.expectedIndex) << "frame " << row.frame;
    }
    AnimatedScene s;
    // A null keyframe is ignored.
    s.layer->addKeyframe(nullptr);
    EXPECT_TRUE(s.layer->keyframes().isEmpty());
    // Creating answers the keyframe already at the frame.
    const VivuKeyframePtr at10 = s.key(10, {{kOpacity, 0.0}});
    // Creating at an occupied frame answers the existing keyframe; at a free frame it inserts a
    // new one in order.
    EXPECT_EQ(s.layer->keyframeEditor()._createKeyframeAtFrame(10), at10);
    EXPECT_EQ(s.layer->keyframeEditor()._createKeyframeAtFrame(4)->frameIndex(), 4);
    EXPECT_EQ(keyframeFrames(*s.layer), QList<qint64>({4, 10}));
}

TEST(VivuLayerKeyframeEditing, DeletingAndRippling)
{
    struct Row {
        qint64 frame;
        qint64 offset;
        QList<qint64> expected;
    };
    // Rippling at a frame moves each keyframe at or after it by the offset. With -5 at 10, the
    // keyframes at 10, 12 and 14 lie in the span that is closed up and go, 15 becomes 10 and 20
    // becomes 15; with +3, 10 becomes 13 and so on, while 9 stays.
    for (const Row& row : {Row{10, -5, {9, 10, 15}}, Row{10, 3, {9, 13, 15, 17, 18, 23}}, Row{10, 0, {9, 10, 12, 14, 15, 20}},
                           Row{0, 100, {109, 110, 112, 114, 115, 120}}}) {
        AnimatedScene s;
        for (qint64 frame : {9, 10, 12, 14, 15, 20})
            s.key(frame, {{kOpacity, double(frame)}});
        // Builds the curve cache first, so the check below shows that a nonzero ripple empties it.
        s.layer->fcurveForParameterNamed(kOpacity, 24);
        s.apply(0);
        s.layer->rippleKeyframesAtFrame(row.frame, row.offset);
        EXPECT_EQ(keyframeFrames(*s.layer), row.expected) << row.frame << " by " << row.offset;
        if (row.offset != 0) {
            EXPECT_TRUE(s.layer->_cachedParamFcurves().isEmpty());
        }
    }
    // Rippling by -5 at 10 moved the keyframe of 15 to 10.
    AnimatedScene s;
    s.key(10, {{kOpacity, 0.1}});
    s.key(15, {{kOpacity, 0.5}});
    s.layer->rippleKeyframesAtFrame(10, -5);
    EXPECT_DOUBLE_EQ(valueAt(*s.layer, 10, kOpacity), 0.5);

    // The second delete finds nothing and answers false.
    EXPECT_TRUE(s.layer->deleteKeyframeAtFrame(10));
    EXPECT_FALSE(s.layer->deleteKeyframeAtFrame(10));
    EXPECT_TRUE(s.layer->keyframes().isEmpty());
}

TEST(VivuLayerKeyframeEditing, WritingACurveBackKeysItsFrames)
{
    AnimatedScene s;
    s.key(0, {{kCenterX, 1.0}, {kOpacity, 0.0}});
    s.key(6, {{kCenterX, 2.0}});
    s.key(12, {{kCenterX, 3.0}});
    auto curve = std::make_shared<ZWFcurve>(kCenterX);
    curve->appendLinearSegmentToPoint(QPointF(0.5, 10));
    curve->appendLinearSegmentToPoint(QPointF(1.0, 20));
    // Segment ends at 0.5 s and 1.0 s become frames 12 and 24 at 24 frames per second; centerX is
    // removed from the old keyframes, so the one at 6, which held only centerX, is gone.
    s.layer->setFcurve(curve, kCenterX, 24);

    EXPECT_EQ(keyframeFrames(*s.layer), QList<qint64>({0, 12, 24}));
    EXPECT_FALSE(s.layer->keyframeAtFrame(0)->containsKey(kCenterX)) << "keeps opacity, loses centerX";
    EXPECT_DOUBLE_EQ(valueAt(*s.layer, 12, kCenterX), 10);
    EXPECT_DOUBLE_EQ(valueAt(*s.layer, 24, kCenterX), 20);
    // Keys written from a linear segment get tween mode 1.
    EXPECT_EQ(s.layer->keyframeAtFrame(24)->tweenDescriptorForKey(kCenterX)->tweenMode(), 1u);
    s.apply(18);
    // Frame 18 lies halfway between 10 at 12 and 20 at 24, which gives 15.
    EXPECT_DOUBLE_EQ(s.trs().centerX(), 15);

    // Nothing for a missing curve or a parameter no node carries.
    s.layer->setFcurve(nullptr, kCenterX, 24);
    s.layer->setFcurve(curve, QStringLiteral("blurRadius"), 24);
    EXPECT_EQ(keyframeFrames(*s.layer), QList<qint64>({0, 12, 24}));
}

TEST(VivuLayerKeyframeEditing, CurvedSegmentsRoundTripThroughKeyframes)
{
    AnimatedScene s;
    auto curve = std::make_shared<ZWFcurve>(kCenterX);
    const KMCurveSegment segments[] = {
        ZWCurveSegmentMake(ZWCurveList::SegmentHermite, QPointF(0, 0), QPointF(0.5, 10), QPointF(0.1, 0), QPointF(0.4, 10)),
        ZWCurveSegmentMake(ZWCurveList::SegmentHermite, QPointF(0.5, 10), QPointF(1, 0), QPointF(0.6, 10), QPointF(0.9, 0)),
    };
    curve->initWithSegmentCount(2, segments);
    s.layer->setFcurve(curve, kCenterX, 24);

    // The keyframe at 12 joins the two segments: the first segment's second handle (0.4 s = 9.6
    // frames) becomes its controlPoint1 and the second segment's first handle (0.6 s = 14.4
    // frames) its controlPoint2.
    const VivuTweenDescriptorPtr middle = s.layer->keyframeAtFrame(12)->tweenDescriptorForKey(kCenterX);
    EXPECT_EQ(middle->tweenMode(), 10u);
    EXPECT_DOUBLE_EQ(middle->controlPoint1().x(), 0.4 * 24);
    EXPECT_DOUBLE_EQ(middle->controlPoint2().x(), 0.6 * 24);
    const VivuTweenDescriptorPtr first = s.layer->keyframeAtFrame(0)->tweenDescriptorForKey(kCenterX);
    EXPECT_EQ(first->controlPoint2(), QPointF(0.1 * 24, 0));

    // Drops the cached curve so that the next call rebuilds it from the keyframes alone.
    s.layer->invalidateKeyframeCaches();
    const ZWFcurvePtr rebuilt = s.layer->fcurveForParameterNamed(kCenterX, 24);
    ASSERT_TRUE(rebuilt);
    ASSERT_EQ(rebuilt->numberOfSegments(), 2);
    for (int i = 0; i < 2; ++i) {
        const KMCurveSegment a = rebuilt->segmentAtIndex(i);
        EXPECT_EQ(a.type, segments[i].type);
        // Points 0, 1, 2 and 4 of each segment are compared within 1e-12 after the conversion to
        // frames and back.
        for (int p : {0, 1, 2, 4}) {
            EXPECT_NEAR(a.pts[p].x, segments[i].pts[p].x, 1e-12) << i << "/" << p;
            EXPECT_NEAR(a.pts[p].y, segments[i].pts[p].y, 1e-12) << i << "/" << p;
        }
    }
}

TEST(VivuLayerKeyframeEditing, AutoKeyframingCreatesUpdatesAndUndoes)
{
    AutoKeyScene s;
    PatchModifiedRecorder posted;
    s.trs().setCenterX(15);
    // The first edit at frame 10 creates the keyframe holding the current centerX 15 with a linear
    // tween.
    EXPECT_TRUE(s.edit(s.trsNode(), 10, only(kCenterX)));
    ASSERT_TRUE(s.layer->keyframeAtFrame(10));
    EXPECT_DOUBLE_EQ(valueAt(*s.layer, 10, kCenterX), 15);
    EXPECT_EQ(s.layer->keyframeAtFrame(10)->tweenDescriptors().value(kCenterX)->tweenMode(), 1u);
    EXPECT_EQ(s.layer->keyframeAtFrame(10)->count(), 1) << "only the listed parameter";

    s.trs().setCenterX(25);
    // A keyframe already at frame 10 is updated in place, so created stays false.
    EXPECT_FALSE(s.edit(s.trsNode(), 10, only(kCenterX)));
    EXPECT_DOUBLE_EQ(valueAt(*s.layer, 10, kCenterX), 25);
    EXPECT_TRUE(posted.infos.isEmpty()) << "keying itself leaves notifying to the caller";

    // Four undo steps were recorded: the first undo restores 15 and the second removes the
    // keyframe; the redos replay both in order.
    ASSERT_TRUE(s.undo.undo());
    EXPECT_DOUBLE_EQ(valueAt(*s.layer, 10, kCenterX), 15);
    ASSERT_TRUE(s.undo.undo());
    EXPECT_TRUE(s.layer->keyframes().isEmpty());
    ASSERT_TRUE(s.undo.redo());
    EXPECT_DOUBLE_EQ(valueAt(*s.layer, 10, kCenterX), 15);
    ASSERT_TRUE(s.undo.redo());
    EXPECT_DOUBLE_EQ(valueAt(*s.layer, 10, kCenterX), 25);

    // One notification per undone or redone record, each from undo, each naming the layer and its patch.
    ASSERT_EQ(posted.infos.size(), 6);
    for (qsizetype i = 0; i < posted.infos.size(); ++i) {
        EXPECT_EQ(posted.infos[i].value(QStringLiteral("isAutoKeyframeUndo")), QVariant(true));
        EXPECT_EQ(ZWObjectFromVariant<VivuLayer>(posted.infos[i].value(QStringLiteral("sender"))), s.layer);
        EXPECT_EQ(posted.objects[i], static_cast<const void*>(s.patch.get()));
    }
}

TEST(VivuLayerKeyframeEditing, AutoKeyframingFollowsTheOwnersFlagsAndMask)
{
    struct Row {
        const char* name;
        qint64 frame;
        bool enabled;
        bool timeVariant;
    };
    for (const Row& row : {Row{"negative frame", -1, true, true}, Row{"off", 5, false, true},
                           Row{"time-invariant", 5, true, false}}) {
        AutoKeyScene s;
        s.patch->setAutokeyframingEnabled(row.enabled);
        s.patch->setIsTimeVariant(row.timeVariant);
        // Starting at true shows that the call itself writes false.
        bool created = true;
        // A negative frame, disabled auto-keying or a time-invariant patch each leave the layer
        // without keyframes.
        s.layer->nodeWasEdited(s.trsNode(), row.frame, {}, &s.undo, &created);
        EXPECT_FALSE(created) << row.name;
        EXPECT_TRUE(s.layer->keyframes().isEmpty()) << row.name;
    }

    // Mask 0 keys every parameter of the layer, whichever node was edited.
    AutoKeyScene all;
    all.patch->setAutokeyframingPropertyMask(0);
    all.comp().setOpacity(0.5);
    EXPECT_TRUE(all.edit(all.compNode(), 3, only(kOpacity)));
    // All eight keyframeable parameters of the layer are keyed, even though only the comp node was
    // edited.
    EXPECT_EQ(all.layer->keyframeAtFrame(3)->allKeys().size(), 8);
    EXPECT_DOUBLE_EQ(valueAt(*all.layer, 3, kOpacity), 0.5);

    // With a mask, the node's own parameters: all of them without a list.
    AutoKeyScene node;
    EXPECT_TRUE(node.edit(node.trsNode(), 3));
    // Without a modifiedProperties list every keyframeable property of the transform node is
    // keyed.
    EXPECT_EQ(node.layer->keyframeAtFrame(3)->allKeys(), node.trs().keyframeableProperties());
}

TEST(VivuLayerKeyframeEditing, CurveEditsGoThroughTheCurveAndUndo)
{
    AutoKeyScene s;
    for (const auto& [frame, value] : std::initializer_list<std::pair<qint64, double>>{{0, 0}, {10, 100}, {20, 0}})
        s.key(frame, {{kCenterX, value}}, VivuTweenDescriptor::TweenModeCurve);
    s.apply(10);
    // Copied so the later comparison uses the curve as it stood before the edit.
    const ZWFcurvePtr original = std::dynamic_pointer_cast<ZWFcurve>(s.layer->fcurveForParameterNamed(kCenterX, 24)->copyObject());

    s.trs().setCenterX(50);
    // With curved neighbours, the edit at an existing keyframe changes its value to 50 and keeps
    // tween mode 10 instead of creating a keyframe.
    EXPECT_FALSE(s.edit(s.trsNode(), 10, only(kCenterX)));
    EXPECT_EQ(keyframeFrames(*s.layer), QList<qint64>({0, 10, 20}));
    EXPECT_DOUBLE_EQ(valueAt(*s.layer, 10, kCenterX), 50);
    EXPECT_EQ(s.layer->keyframeAtFrame(10)->tweenDescriptorForKey(kCenterX)->tweenMode(), 10u);
    s.apply(5);
    // Between 0 at frame 0 and 50 at frame 10, frame 5 must lie strictly between them.
    EXPECT_GT(s.trs().centerX(), 0);
    EXPECT_LT(s.trs().centerX(), 50);

    // Undo puts the curve back, with its keyframes; redo edits it again.
    ASSERT_TRUE(s.undo.undo());
    EXPECT_DOUBLE_EQ(valueAt(*s.layer, 10, kCenterX), 100);
    const ZWFcurvePtr restored = s.layer->fcurveForParameterNamed(kCenterX, 24);
    ASSERT_TRUE(restored);
    // After undo the rebuilt curve must equal the copy taken before the edit.
    EXPECT_TRUE(restored->isEqual(*original));
    ASSERT_TRUE(s.undo.redo());
    EXPECT_DOUBLE_EQ(valueAt(*s.layer, 10, kCenterX), 50);
}

TEST(VivuLayerKeyframeEditing, CurveEditsWithoutAPointToMoveKeyTheValue)
{
    // One keyframe: no curve exists, so the keyframe takes the value.
    AutoKeyScene one;
    // A lone curved keyframe has no curve to move a point on, so the value is written into the
    // keyframe and undo restores 100.
    one.key(10, {{kCenterX, 100.0}}, VivuTweenDescriptor::TweenModeCurve);
    one.trs().setCenterX(50);
    one.edit(one.trsNode(), 10, only(kCenterX));
    EXPECT_DOUBLE_EQ(valueAt(*one.layer, 10, kCenterX), 50);
    ASSERT_TRUE(one.undo.undo());
    EXPECT_DOUBLE_EQ(valueAt(*one.layer, 10, kCenterX), 100);

    // A new keyframe between curved ones gets the value and stays.
    AutoKeyScene between;
    between.key(0, {{kCenterX, 0.0}}, VivuTweenDescriptor::TweenModeCurve);
    between.key(20, {{kCenterX, 100.0}}, VivuTweenDescriptor::TweenModeCurve);
    between.trs().setCenterX(80);
    // Frame 10 between curved keyframes at 0 and 20 gets a new keyframe holding 80.
    EXPECT_TRUE(between.edit(between.trsNode(), 10, only(kCenterX)));
    EXPECT_DOUBLE_EQ(valueAt(*between.layer, 10, kCenterX), 80);
    between.trs().setCenterX(0);
    between.apply(10);
    // Resetting the node to 0 and applying frame 10 reads 80 again, so the value comes from the
    // keyframe.
    EXPECT_DOUBLE_EQ(between.trs().centerX(), 80);
    ASSERT_TRUE(between.undo.undo());
    EXPECT_EQ(keyframeFrames(*between.layer), QList<qint64>({0, 20}));
}

TEST(VivuLayerKeyframeEditing, UndoHandlersThatFindNothingToDo)
{
    AnimatedScene s;
    ZWUndoManager undo;
    const QVariant manager = QVariant::fromValue(&undo);
    ZWLogCapture log;
    // With no keyframe at frame 7 the replace handler only logs.
    s.layer->keyframeEditor().replaceKeyframeFromUndo(
        {{QStringLiteral("frameIndex"), 7}, {QStringLiteral("undoManager"), manager}});
    EXPECT_TRUE(log.contains(QStringLiteral("** can't undo at frame 7, no keyframe")));
    EXPECT_FALSE(undo.canUndo()) << "no reverse is registered";

    const VivuKeyframePtr present = s.key(7, {{kOpacity, 0.3}});
    auto other = std::make_shared<VivuKeyframe>();
    other->setValue(0.9, kOpacity);
    // A keyframe already at frame 7 makes the create handler log and leave the list holding only
    // the existing keyframe.
    s.layer->keyframeEditor().createKeyframeFromUndo({{QStringLiteral("frameIndex"), 7},
                                                      {QStringLiteral("keyframe"), ZWVariant(other)},
                                                      {QStringLiteral("undoManager"), manager}});
    EXPECT_TRUE(log.contains(QStringLiteral("keyframe already exists at frame 7")));
    EXPECT_EQ(s.layer->keyframes(), QList<VivuKeyframePtr>({present}));
}

TEST(VivuLayerKeyframeEditing, DirectChangesAreSortedAppliedAndAnnounced)
{
    AnimatedScene s;
    const VivuKeyframePtr late = s.key(10, {{kOpacity, 1.0}});
    const VivuKeyframePtr early = s.key(20, {{kOpacity, 0.0}});
    // Changing the frame index directly leaves the list out of order until the next call re-sorts
    // it.
    early->setFrameIndex(0);
    PatchModifiedRecorder posted;
    s.layer->keyframesWereModifiedAroundVisibleFrameIndex(5);
    EXPECT_EQ(keyframeFrames(*s.layer), QList<qint64>({0, 10}));
    // After sorting, frame 5 lies halfway between 0.0 at frame 0 and 1.0 at frame 10, which gives
    // 0.5.
    EXPECT_EQ(s.comp().opacity(), 0.5f);
    ASSERT_EQ(posted.infos.size(), 1);
    EXPECT_EQ(ZWObjectFromVariant<VivuLayer>(posted.infos[0].value(QStringLiteral("sender"))), s.layer);
    // Direct changes post one notification naming the layer, without the auto-keyframe undo
    // marker.
    EXPECT_FALSE(posted.infos[0].contains(QStringLiteral("isAutoKeyframeUndo")));
}
