/*
 * Tests for VivuKeyframe: per-parameter values held at one frame, per-parameter tween descriptors,
 * interpolation toward a following keyframe, the empty-keyframe kind, frame ordering, copying and
 * archiving through PlinthMemoryCoder. A keyframe interpolates a parameter only when it stores a
 * tween descriptor for it, even though tweenDescriptorForKey answers a linear default otherwise.
 * Old or damaged archives are decoded into keyframes that keep only numeric values and real
 * descriptors, and the log is checked for the lines that report what was dropped. ZWLogCapture
 * collects log lines while it lives, so each capture is created just before the calls whose output
 * is checked.
 */
#include "PlinthMemoryCoder.h"
#include "VivuKeyframe.h"
#include "VivuLayerEngineTypes.h"
#include "VivuScriptParameter.h"
#include "VivuTweenDescriptor.h"
#include "ZWLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace {

const QString kOpacity = QStringLiteral("opacity");

// Builds a keyframe at the given frame holding the listed parameter values; no tween descriptors
// are stored, so the keyframe holds its values until a test adds one.
VivuKeyframePtr keyframe(qint64 frame, std::initializer_list<std::pair<const char*, double>> values)
{
    auto kf = std::make_shared<VivuKeyframe>();
    kf->setFrameIndex(frame);
    for (const auto& [key, value] : values)
        kf->setValue(value, QString::fromUtf8(key));
    return kf;
}

// Wraps a raw tween mode number in a shared descriptor so rows can name modes by number.
VivuTweenDescriptorPtr tween(quint64 mode)
{
    return std::make_shared<VivuTweenDescriptor>(mode);
}

} // namespace

TEST(VivuKeyframe, InterpolatesOnlyWithAStoredTweenAfterItsOwnFrame)
{
    auto next = keyframe(20, {{"opacity", 100}});
    auto sameFrame = keyframe(10, {{"opacity", 100}});
    auto without = keyframe(20, {{"centerX", 100}});

    // Each row uses a start keyframe at frame 10 with opacity 0 and asks for opacity at a frame,
    // given an optional stored mode and an optional next keyframe; every row whose expected value
    // is 0 shows the start value being held.
    const struct {
        const char* name;
        std::optional<quint64> storedMode; // none: no descriptor stored
        const VivuKeyframe* next;
        qint64 frame;
        double expected;
    } rows[] = {
        {"linear, half way", 1, next.get(), 15, 50},
        {"linear, a quarter", 1, next.get(), 12, 20},
        {"curve mode interpolates linearly here", 10, next.get(), 15, 50},
        {"no tween holds", 0, next.get(), 15, 0},
        {"no stored descriptor holds", std::nullopt, next.get(), 15, 0},
        {"own frame", 1, next.get(), 10, 0},
        {"earlier frame", 1, next.get(), 3, 0},
        {"next keyframe lacks the parameter", 1, without.get(), 15, 0},
        {"no next keyframe", 1, nullptr, 15, 0},
        {"next keyframe on the same frame", 1, sameFrame.get(), 15, 0},
    };
    // A fresh keyframe per row keeps a descriptor stored by one row out of the next.
    for (const auto& row : rows) {
        auto kf = keyframe(10, {{"opacity", 0}});
        if (row.storedMode)
            kf->setTweenDescriptor(tween(*row.storedMode), kOpacity);
        // Worked example for the quarter row: 0 + (12 - 10) / (20 - 10) * (100 - 0) = 20.
        EXPECT_DOUBLE_EQ(kf->doubleValueForKey(kOpacity, row.next, row.frame), row.expected) << row.name;
    }

    // A null key answers 0 and logs the nil-key line, even though the keyframe holds a nonzero
    // opacity.
    auto kf = keyframe(10, {{"opacity", 0.25}});
    ZWLogCapture log;
    EXPECT_EQ(kf->doubleValueForKey(QString(), next.get(), 15), 0);
    EXPECT_TRUE(log.contains(QStringLiteral("*** -[VivuKeyframe doubleValueForKey]: nil key")))
        << log.lines().join('\n').toStdString();
    EXPECT_EQ(kf->doubleValueForKey(QStringLiteral("scaleY"), next.get(), 15), 0); // not held: 0
}

TEST(VivuKeyframe, TweenDescriptorsDefaultToLinearWithoutBeingStored)
{
    auto kf = keyframe(10, {{"opacity", 0}});
    // The answered descriptor is a default with mode 1 that is not stored, so tweenDescriptors()
    // stays empty.
    VivuTweenDescriptorPtr answered = kf->tweenDescriptorForKey(kOpacity);
    ASSERT_TRUE(answered);
    EXPECT_EQ(answered->tweenMode(), 1u);
    EXPECT_TRUE(kf->tweenDescriptors().isEmpty());

    kf->setTweenDescriptor(tween(10), QString()); // a null key changes nothing
    EXPECT_TRUE(kf->tweenDescriptors().isEmpty());
    auto stored = tween(0);
    kf->setTweenDescriptor(stored, kOpacity);
    EXPECT_EQ(kf->tweenDescriptorForKey(kOpacity), stored);
    // Storing nullptr removes the entry, so setting a null descriptor is how a stored tween is
    // cleared.
    kf->setTweenDescriptor(nullptr, kOpacity);
    EXPECT_TRUE(kf->tweenDescriptors().isEmpty());
}

TEST(VivuKeyframe, EmptyKeyframesRefuseValues)
{
    // Values are refused both through the keyframe's setValue and through the base-object
    // setValueForKey route, and each refusal logs one line naming its key.
    auto empty = VivuKeyframe::emptyKeyframe();
    EXPECT_TRUE(empty->isEmpty());
    ZWLogCapture log;
    empty->setValue(1.0, kOpacity);
    ZWObjectPtr(empty)->setValueForKey(1.0, QStringLiteral("centerX"));
    EXPECT_EQ(empty->count(), 0);
    EXPECT_EQ(log.count(QStringLiteral("*** attempt to set value on empty keyframe (key 'opacity', keyframe <VivuKeyframe: 0x")), 1)
        << log.lines().join('\n').toStdString();
    EXPECT_EQ(log.count(QStringLiteral("(key 'centerX'")), 1);
}

TEST(VivuKeyframe, SortsByFrameIndex)
{
    QList<VivuKeyframePtr> list{keyframe(30, {}), keyframe(-2, {}), keyframe(10, {}), keyframe(10, {})};
    // stable_sort keeps the two keyframes at frame 10 in insertion order; compareFrameIndexTo
    // answers exactly -1, 0 or 1, as the checks below show.
    std::stable_sort(list.begin(), list.end(),
                     [](const VivuKeyframePtr& a, const VivuKeyframePtr& b) { return a->compareFrameIndexTo(*b) < 0; });
    QList<qint64> frames;
    for (const auto& kf : list)
        frames.append(kf->frameIndex());
    EXPECT_EQ(frames, (QList<qint64>{-2, 10, 10, 30}));
    EXPECT_EQ(list[0]->compareFrameIndexTo(*list[3]), -1);
    EXPECT_EQ(list[1]->compareFrameIndexTo(*list[2]), 0);
    EXPECT_EQ(list[3]->compareFrameIndexTo(*list[0]), 1);
}

TEST(VivuKeyframe, CopiesOwnTheirDescriptorsAndLeaveTheOwner)
{
    auto owner = std::make_shared<VivuScriptParameter>();
    auto kf = keyframe(12, {{"centerX", 4}, {"opacity", 0.5}});
    kf->setTweenDescriptor(tween(1), kOpacity);
    kf->setOwner(owner);

    // The copy keeps frame and values but has no owner, while the original keeps its owner.
    auto copy = std::dynamic_pointer_cast<VivuKeyframe>(kf->copyObject());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->frameIndex(), 12);
    EXPECT_EQ(copy->allKeys(), kf->allKeys());
    EXPECT_EQ(copy->valueForKey(kOpacity).toDouble(), 0.5);
    EXPECT_FALSE(copy->owner());
    EXPECT_EQ(kf->owner(), owner);

    // Changing the copy's descriptor leaves the original at mode 1, so descriptors are copied
    // rather than shared.
    copy->tweenDescriptorForKey(kOpacity)->setTweenMode(0);
    EXPECT_EQ(kf->tweenDescriptorForKey(kOpacity)->tweenMode(), 1u);

    auto emptyCopy = std::dynamic_pointer_cast<VivuKeyframe>(VivuKeyframe::emptyKeyframe()->copyObject());
    ASSERT_TRUE(emptyCopy);
    EXPECT_TRUE(emptyCopy->isEmpty());
}

TEST(VivuKeyframe, ArchivesValuesFrameAndTweens)
{
    VivuLayerEngineRegisterTypes();
    auto kf = keyframe(42, {{"scaleY", 2}, {"centerX", -3.5}});
    auto curve = tween(10);
    curve->setControlPoint1({38, 1.5});
    curve->setControlPoint2({45, 2.5});
    curve->setTangentInfo({1, -1});
    kf->setTweenDescriptor(curve, QStringLiteral("scaleY"));

    // The curve descriptor carries both control points and tangent info so the round trip covers
    // every field it was given.
    const QVariantMap encoded = PlinthMemoryCoder::archive(kf);
    auto decoded = std::dynamic_pointer_cast<VivuKeyframe>(PlinthMemoryCoder::unarchive(encoded));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->frameIndex(), 42);
    EXPECT_FALSE(decoded->isEmpty());
    EXPECT_EQ(decoded->allKeys(), (QStringList{"scaleY", "centerX"}));
    EXPECT_EQ(decoded->valueForKey(QStringLiteral("centerX")).toDouble(), -3.5);
    EXPECT_EQ(decoded->tweenDescriptors().keys(), (QStringList{"scaleY"}));
    auto d = decoded->tweenDescriptorForKey(QStringLiteral("scaleY"));
    EXPECT_EQ(d->tweenMode(), 10u);
    EXPECT_EQ(d->controlPoint1(), QPointF(38, 1.5));
    EXPECT_EQ(d->controlPoint2(), QPointF(45, 2.5));
    // Nothing reads the tangent back; it must survive a second archive all the same.
    EXPECT_EQ(PlinthMemoryCoder::archive(decoded), encoded);

    // An empty keyframe keeps its empty kind through archive and unarchive.
    auto empty = std::dynamic_pointer_cast<VivuKeyframe>(
        PlinthMemoryCoder::unarchive(PlinthMemoryCoder::archive(VivuKeyframe::emptyKeyframe())));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->isEmpty());
}

TEST(VivuKeyframe, OlderAndDamagedArchivesDecodeSafely)
{
    VivuLayerEngineRegisterTypes();
    auto next = keyframe(20, {{"opacity", 100}, {"centerX", 10}});
    // Hand-built archive in the older layout: values as parallel key and value lists, no tween
    // map, and one text value that a parameter cannot hold.
    const QVariantMap map{{QStringLiteral("ZWOrderedMap::keys"), QVariantList{"opacity", "centerX", "label"}},
                          {QStringLiteral("ZWOrderedMap::values"), QVariantList{0, 0, QStringLiteral("text")}},
                          {QStringLiteral("frameIndex"), 10}};

    // Without stored tweens every parameter interpolates linearly.
    ZWLogCapture log;
    auto old = std::dynamic_pointer_cast<VivuKeyframe>(
        PlinthMemoryCoder::unarchive(PlinthMemoryCoder::object(QStringLiteral("VivuKeyframe"), map)));
    ASSERT_TRUE(old);
    EXPECT_EQ(old->allKeys(), (QStringList{"opacity", "centerX"})); // parameters hold numbers only
    EXPECT_TRUE(log.contains(QStringLiteral("'label'")));
    // Decoding without a stored tween map gives each kept parameter a descriptor, two here, so
    // both interpolate: opacity 0 to 100 is 50 at frame 15 and centerX 0 to 10 is 5.
    EXPECT_EQ(old->tweenDescriptors().size(), 2);
    EXPECT_DOUBLE_EQ(old->doubleValueForKey(kOpacity, next.get(), 15), 50);
    EXPECT_DOUBLE_EQ(old->doubleValueForKey(QStringLiteral("centerX"), next.get(), 15), 5);

    // A stored tween map holding something else than descriptors drops those entries.
    QVariantMap withWrongKind = map;
    // The opacity entry is a real descriptor; the centerX entry is another class and is dropped
    // with a log line.
    withWrongKind.insert(
        QStringLiteral("Vivu::tweenDescriptors"),
        QVariantMap{{"opacity", PlinthMemoryCoder::object(QStringLiteral("VivuTweenDescriptor"), {{"Vivu::tweenMode", 1}})},
                    {"centerX", PlinthMemoryCoder::object(QStringLiteral("VivuScriptParameter"))}});
    log.clear();
    auto damaged = std::dynamic_pointer_cast<VivuKeyframe>(
        PlinthMemoryCoder::unarchive(PlinthMemoryCoder::object(QStringLiteral("VivuKeyframe"), withWrongKind)));
    ASSERT_TRUE(damaged);
    EXPECT_EQ(damaged->tweenDescriptors().keys(), (QStringList{"opacity"}));
    EXPECT_TRUE(log.contains(QStringLiteral("is a VivuScriptParameter where a VivuTweenDescriptor is expected")))
        << log.lines().join('\n').toStdString();
    // With its entry dropped, centerX has no stored descriptor and holds 0 instead of reaching 5.
    EXPECT_DOUBLE_EQ(damaged->doubleValueForKey(QStringLiteral("centerX"), next.get(), 15), 0);
}
