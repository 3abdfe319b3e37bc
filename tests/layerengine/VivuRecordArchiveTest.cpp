/*
 * Checks that layer-engine records encode to their stored golden archives, and that archives using
 * former attribute keys or lacking a keyframe's tween map decode into today's form. The first test
 * builds a keyframe with a curve tween, two script parameters and two timeline control events,
 * then compares each with a golden file under layerengine/. The second test round-trips objects
 * through PlinthArchive and PlinthUnarchiveAs. Both tests call VivuLayerEngineRegisterTypes before
 * archiving anything.
 */
#include "PlinthArchiveTestSupport.h"
#include "VivuKeyframe.h"
#include "VivuLayerEngineTypes.h"
#include "VivuScriptParameter.h"
#include "VivuTimelineControlEvent.h"
#include "VivuTweenDescriptor.h"
#include "ZWCoder.h"
#include "ZWKeyedArchiver.h"

#include <gtest/gtest.h>

namespace {

// A keyframe as archives of older versions wrote it: the values, the frame and the empty flag, but
// no tween map. Archived under the keyframe's class name.
class KeyframeWithoutTweens : public ZWOrderedMap {
    ZW_OBJECT(KeyframeWithoutTweens, ZWOrderedMap)
public:
    qint64 frame = 0;
    // Writes the ordered map's own entries first, then the frame and an isEmpty flag that is
    // always false, so a decoder sees a keyframe with values but no tween key.
    void encodeWithCoder(ZWCoder& coder) const override
    {
        ZWOrderedMap::encodeWithCoder(coder);
        coder.encodeInt64(frame, QStringLiteral("frameIndex"));
        coder.encodeBool(false, QStringLiteral("isEmpty"));
    }
};
ZW_DEFINE_CLASS(KeyframeWithoutTweens, ZWOrderedMap)

} // namespace

TEST(VivuRecordArchive, ArchivesMatchTheirGoldenFiles)
{
    VivuLayerEngineRegisterTypes();

    auto keyframe = std::make_shared<VivuKeyframe>();
    keyframe->setFrameIndex(24);
    keyframe->setValue(0.5, QStringLiteral("opacity"));
    keyframe->setValue(120, QStringLiteral("centerX"));
    keyframe->setValue(-1.25, QStringLiteral("rotationInDegrees"));
    // A curve tween with two control points and a tangent; it is archived inside the keyframe
    // under opacity and also on its own as tween-descriptor.
    auto curve = std::make_shared<VivuTweenDescriptor>(VivuTweenDescriptor::TweenModeCurve);
    curve->setControlPoint1({20, 0.25});
    curve->setControlPoint2({30, 0.75});
    curve->setTangentInfo({1.5, -2});
    keyframe->setTweenDescriptor(curve, QStringLiteral("opacity"));
    keyframe->setTweenDescriptor(std::make_shared<VivuTweenDescriptor>(0), QStringLiteral("centerX"));

    auto parameter = std::make_shared<VivuScriptParameter>();
    parameter->setName(QStringLiteral("radius"));
    parameter->setJavaScriptExpression(QStringLiteral("Math.sin(frame / 10) * 4"));
    parameter->setSliderMin(-4, 4);
    parameter->setDoubleValue(1.5);
    auto unnamed = std::make_shared<VivuScriptParameter>();

    auto animate = std::make_shared<VivuTimelineControlEvent>(2, 0.25, 48);
    animate->setAttributesDictionary({{kVivuEventAttribute_AnimatedPropertyName, "opacity"},
                                      {kVivuEventAttribute_TargetName, "Logo"},
                                      {kVivuEventAttribute_AnimationDuration, 1.5}});
    animate->setSortLevel(2);
    animate->setStrainTag(9001);
    animate->setTrackedContentType(3);
    // Type 8192 with an invalid value covers an event that has no value to write.
    auto visitor = std::make_shared<VivuTimelineControlEvent>(8192, QVariant(), 0);

    const std::pair<const char*, ZWObjectPtr> records[] = {
        {"keyframe", keyframe},
        {"keyframe-empty", VivuKeyframe::emptyKeyframe()},
        {"tween-descriptor", curve},
        {"script-parameter", parameter},
        {"script-parameter-unnamed", unnamed},
        {"control-event-animate", animate},
        {"control-event-without-value", visitor},
    };
    for (const auto& [name, record] : records) {
        // Each golden path is layerengine/ plus the record's name; an empty string back means the
        // archive matched, otherwise it holds the reason, which is printed with the failure.
        const QString failure = PlinthCheckArchiveGolden(QStringLiteral("layerengine/%1").arg(QLatin1String(name)), record);
        EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
    }
}

TEST(VivuRecordArchive, OlderArchivesDecodeWithTodaysKeys)
{
    VivuLayerEngineRegisterTypes();

    // Attributes under their former names.
    auto old = std::make_shared<VivuTimelineControlEvent>(2, 0, 5);
    old->setAttributesDictionary({{"animatedProperty", "opacity"}, {"animationDuration", 2}, {"target", "Logo"}});
    // Decoding maps animatedProperty to targetProperty and animationDuration to duration, while
    // target keeps its name.
    auto event = PlinthUnarchiveAs<VivuTimelineControlEvent>(PlinthArchive(old));
    ASSERT_TRUE(event);
    EXPECT_EQ(event->attributesDictionary(),
              (QVariantMap{{"targetProperty", "opacity"}, {"duration", 2}, {"target", "Logo"}}));
    // The label reads Fade Out from value 0 and the migrated duration of 2, so labels see the
    // renamed keys.
    EXPECT_EQ(event->displayLabel(), QStringLiteral("Fade Out"));

    // Keyframes without a tween map interpolate every parameter linearly.
    auto written = std::make_shared<KeyframeWithoutTweens>();
    written->frame = 10;
    written->setValue(0, QStringLiteral("opacity"));
    written->setValue(40, QStringLiteral("centerX"));
    ZWKeyedArchiver archiver;
    // Writes the KeyframeWithoutTweens object under the name VivuKeyframe, so decoding builds a
    // real VivuKeyframe from data that has no tween map.
    archiver.setClassNameForClass(QStringLiteral("VivuKeyframe"), KeyframeWithoutTweens::staticClassInfo());
    auto keyframe = PlinthUnarchiveAs<VivuKeyframe>(PlinthArchive(written, &archiver));
    ASSERT_TRUE(keyframe);
    auto next = std::make_shared<VivuKeyframe>();
    next->setFrameIndex(20);
    next->setValue(100, QStringLiteral("opacity"));
    next->setValue(80, QStringLiteral("centerX"));
    // Frame 15 is halfway between frames 10 and 20, so opacity going from 0 to 100 gives 50, and
    // centerX going from 40 to 80 gives 60.
    EXPECT_DOUBLE_EQ(keyframe->doubleValueForKey(QStringLiteral("opacity"), next.get(), 15), 50);
    EXPECT_DOUBLE_EQ(keyframe->doubleValueForKey(QStringLiteral("centerX"), next.get(), 15), 60);
    // Decoding fills in a descriptor for each value key, listed in key order.
    EXPECT_EQ(keyframe->tweenDescriptors().keys(), (QStringList{"centerX", "opacity"}));
}
