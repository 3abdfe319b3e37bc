/*
 * Tests a timeline control event. It covers the label built from its type, value and attributes,
 * how its value reads as a number or as truth, attribute editing and key-value coding, copying,
 * and archiving with migration of former attribute keys. The helper event() builds each event from
 * a type, a value, an optional attribute map and a frame, so each table row fits on one line.
 * Archive checks go through PlinthMemoryCoder key maps after the layer-engine classes are
 * registered.
 */
#include "PlinthMemoryCoder.h"
#include "VivuLayerEngineTypes.h"
#include "VivuTimelineControlEvent.h"
#include "ZWLog.h"

#include <gtest/gtest.h>

namespace {

using Event = VivuTimelineControlEvent;

std::shared_ptr<Event> event(quint64 type, const QVariant& value, QVariantMap attributes = {}, qint64 frame = 0)
{
    auto e = std::make_shared<Event>(type, value, frame);
    e->setAttributesDictionary(attributes);
    return e;
}

} // namespace

TEST(VivuTimelineControlEvent, Labels)
{
    const QString property = kVivuEventAttribute_AnimatedPropertyName;
    const QString duration = kVivuEventAttribute_AnimationDuration;
    // The goto rows show that the label counts frames from one: index 0 reads Frame 1 and index 41
    // reads Frame 42.
    const QString target = kVivuEventAttribute_TargetFrameIndex;
    // For type 2 on opacity, whole values print without decimals (1, and 0.9995 after rounding)
    // and others with two (0.50). A duration of 0 keeps the Set label, while a positive duration
    // gives Fade In at 1, Fade Out at 0 and Fade in between. Type 4 gives an empty label.
    const struct {
        quint64 type;
        QVariant value;
        QVariantMap attributes;
        const char* expected;
    } rows[] = {
        {0, QString(), {}, "No Action"},
        {1, "play", {}, "Play"},
        {1, "pause", {}, "Pause"},
        {1, "goto", {{target, 0}}, "Go To Frame 1"},
        {1, "goto", {{target, 41}}, "Go To Frame 42"},
        {2, 0.5, {{property, "opacity"}}, "Set Opacity 0.50"},
        {2, 1, {{property, "opacity"}}, "Set Opacity 1"},
        {2, 0.9995, {{property, "opacity"}}, "Set Opacity 1"},
        {2, 0.25, {{property, "opacity"}, {duration, 0}}, "Set Opacity 0.25"},
        {2, 1, {{property, "opacity"}, {duration, 2}}, "Fade In"},
        {2, 0, {{property, "opacity"}, {duration, 2}}, "Fade Out"},
        {2, 0.5, {{property, "opacity"}, {duration, 2}}, "Fade"},
        {2, 3, {{property, "scaleX"}}, "Animate scaleX"},
        {2, 1, {}, "Animate"},
        {256, QString(), {}, "Run Script"},
        {8192, QVariant(), {}, "Record Visitor"},
        {4, QVariant(), {}, ""},
    };
    for (const auto& row : rows)
        EXPECT_EQ(event(row.type, row.value, row.attributes)->displayLabel(), QString::fromUtf8(row.expected))
            << "type " << row.type << " value " << row.value.toString().toStdString();
}

TEST(VivuTimelineControlEvent, ValuesAsNumbersAndTruth)
{
    // Strings read as numbers from a leading numeric part after spaces (" 1.5s" gives 1.5, "play"
    // gives 0), yet any non-empty string is true; null, invalid, 0 and lists are false, and true
    // reads as 1.
    const struct {
        QVariant value;
        double number;
        bool truth;
    } rows[] = {
        {"play", 0, true},         {QString(), 0, false},  {QVariant(), 0, false}, {0, 0, false},
        {2.5, 2.5, true},          {" 1.5s", 1.5, true},   {true, 1, true},
        {QVariantList{1}, 0, false},
    };
    for (const auto& row : rows) {
        auto e = event(2, row.value);
        EXPECT_EQ(e->doubleValue(), row.number) << row.value.toString().toStdString();
        EXPECT_EQ(e->boolValue(), row.truth) << row.value.toString().toStdString();
    }
    // Of the three types tried here, only 8192 counts as a cloud-exec event.
    EXPECT_TRUE(event(8192, {})->isCloudExecEvent());
    EXPECT_FALSE(event(8191, {})->isCloudExecEvent());
    EXPECT_FALSE(event(256, {})->isCloudExecEvent());
}

TEST(VivuTimelineControlEvent, AttributesAndKeyValueCoding)
{
    auto e = event(2, 1.0, {{"target", "Logo"}});
    // setAttribute takes the value first and the key second; this constant stores under
    // targetProperty.
    e->setAttribute(QStringLiteral("opacity"), kVivuEventAttribute_AnimatedPropertyName);
    // Merging overwrites target with Badge and adds duration, keeping the other keys.
    e->addAttributesFromDictionary({{"duration", 2}, {"target", "Badge"}});
    EXPECT_EQ(e->attributesDictionary(),
              (QVariantMap{{"target", "Badge"}, {"duration", 2}, {"targetProperty", "opacity"}}));
    // Setting an invalid value leaves duration reading as invalid.
    e->setAttribute(QVariant(), QStringLiteral("duration"));
    EXPECT_FALSE(e->attributeForKey(QStringLiteral("duration")).isValid());

    ZWObjectPtr object = e;
    // Through key-value coding, attributesDictionary replaces the whole map instead of merging.
    EXPECT_TRUE(object->setValueForKey(QVariantMap{{"targetFrameIndex", 3}}, QStringLiteral("attributesDictionary")));
    EXPECT_EQ(e->attributesDictionary(), (QVariantMap{{"targetFrameIndex", 3}}));
    EXPECT_TRUE(object->setValueForKey(qint64(9), QStringLiteral("frameIndex")));
    EXPECT_TRUE(object->setValueForKey(QStringLiteral("pause"), QStringLiteral("objectValue")));
    EXPECT_EQ(e->frameIndex(), 9);
    EXPECT_EQ(object->valueForKey(QStringLiteral("objectValue")), QVariant(QStringLiteral("pause")));
    // The event type cannot be set by key, and the call reports that by returning false.
    EXPECT_FALSE(object->setValueForKey(1, QStringLiteral("controlEventType")));

    e->setSortLevel(3);
    // The description holds the class name, a hex address, type, frame, a hex value field, and the
    // sort level last.
    EXPECT_TRUE(e->description().contains(QStringLiteral(" -- type 2, frame 9, value 0x")));
    EXPECT_TRUE(e->description().endsWith(QStringLiteral(", sortLevel 3>")));
    EXPECT_TRUE(e->description().startsWith(QStringLiteral("<VivuTimelineControlEvent: 0x")));
}

TEST(VivuTimelineControlEvent, CopiesStartAtSortLevelZero)
{
    auto e = event(1, "goto", {{"targetFrameIndex", 4}}, 12);
    e->setSortLevel(2);
    e->setStrainTag(77);
    e->setTrackedContentType(5);

    // A copy carries type, frame, value, attributes, strain tag and tracked content type, but its
    // sort level starts over at 0.
    auto copy = std::dynamic_pointer_cast<Event>(e->copyObject());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->controlEventType(), 1u);
    EXPECT_EQ(copy->frameIndex(), 12);
    EXPECT_EQ(copy->objectValue(), QVariant(QStringLiteral("goto")));
    EXPECT_EQ(copy->attributesDictionary(), e->attributesDictionary());
    EXPECT_EQ(copy->strainTag(), 77);
    EXPECT_EQ(copy->trackedContentType(), 5u);
    EXPECT_EQ(copy->sortLevel(), 0);

    // Changing the copy's attribute leaves the original at 4, so the two do not share the map.
    copy->setAttribute(9, QStringLiteral("targetFrameIndex"));
    EXPECT_EQ(e->attributeForKey(QStringLiteral("targetFrameIndex")).toInt(), 4);
}

TEST(VivuTimelineControlEvent, ArchivesAndMigratesOlderAttributeKeys)
{
    VivuLayerEngineRegisterTypes();
    auto e = event(2, 0.5, {{"targetProperty", "opacity"}, {"target", "Logo"}, {"duration", 1.5}}, 30);
    e->setSortLevel(1);
    e->setStrainTag(-4);
    e->setTrackedContentType(6);
    // Re-encoding the decoded event must give identical keys, so sort level, strain tag and
    // tracked type all survive.
    const QVariantMap encoded = PlinthMemoryCoder::archive(e);
    auto decoded = std::dynamic_pointer_cast<Event>(PlinthMemoryCoder::unarchive(encoded));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->sortLevel(), 1);
    EXPECT_EQ(decoded->displayLabel(), QStringLiteral("Fade"));
    EXPECT_EQ(PlinthMemoryCoder::archive(decoded), encoded);

    // An event with no value leaves out Vivu::eventValue but still writes its attribute map, even
    // when the map is empty.
    const QVariantMap noValue = PlinthMemoryCoder::archive(event(8192, {}));
    EXPECT_FALSE(noValue.contains(QStringLiteral("Vivu::eventValue")));
    EXPECT_TRUE(noValue.contains(QStringLiteral("Vivu::eventAttributes")));

    ZWLogCapture log;
    // Hand-built archive with a tween descriptor as the event value and attributes under the
    // former key names.
    auto old = std::dynamic_pointer_cast<Event>(PlinthMemoryCoder::unarchive(PlinthMemoryCoder::object(
        QStringLiteral("VivuTimelineControlEvent"),
        {{"Vivu::controlEventType", 2},
         {"Vivu::eventValue", PlinthMemoryCoder::object(QStringLiteral("VivuTweenDescriptor"))},
         {"Vivu::eventAttributes", QVariantMap{{"animatedProperty", "opacity"}, {"animationDuration", 2}}}})));
    ASSERT_TRUE(old);
    EXPECT_EQ(old->attributesDictionary(), (QVariantMap{{"targetProperty", "opacity"}, {"duration", 2}}));
    EXPECT_FALSE(old->objectValue().isValid()); // a value of the wrong kind is dropped
    EXPECT_TRUE(log.contains(QStringLiteral("archive value for 'Vivu::eventValue'")));
    // The dropped value reads as 0, and with the migrated duration of 2 that gives Fade Out.
    EXPECT_EQ(old->displayLabel(), QStringLiteral("Fade Out"));

    // An archive holding only the class name decodes to type 0 with no attributes.
    auto bare = std::dynamic_pointer_cast<Event>(
        PlinthMemoryCoder::unarchive(PlinthMemoryCoder::object(QStringLiteral("VivuTimelineControlEvent"))));
    ASSERT_TRUE(bare);
    EXPECT_TRUE(bare->attributesDictionary().isEmpty());
    EXPECT_EQ(bare->displayLabel(), QStringLiteral("No Action"));
}
