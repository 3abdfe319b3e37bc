/*
 * Tests how a script parameter is archived into PlinthMemoryCoder's key map, and how it is copied.
 * The name and expression are written only when they are non-null, and the slider range is always
 * written. The temporary override flag is neither archived nor copied, and a copy has no owner.
 */
#include "PlinthMemoryCoder.h"
#include "VivuLayerEngineTypes.h"
#include "VivuScriptParameter.h"
#include "ZWLog.h"

#include <gtest/gtest.h>

TEST(VivuScriptParameter, ArchivesNameAndExpressionOnlyWhenSet)
{
    VivuLayerEngineRegisterTypes();
    auto bare = std::make_shared<VivuScriptParameter>();
    bare->setDoubleValue(3);
    const QVariantMap bareKeys = PlinthMemoryCoder::archive(bare);
    // A parameter with no name or expression writes neither key, yet it still writes the slider
    // range.
    EXPECT_FALSE(bareKeys.contains(QStringLiteral("name")));
    EXPECT_FALSE(bareKeys.contains(QStringLiteral("javaScriptExpression")));
    EXPECT_TRUE(bareKeys.contains(QStringLiteral("sliderMin")));
    auto decodedBare = std::dynamic_pointer_cast<VivuScriptParameter>(PlinthMemoryCoder::unarchive(bareKeys));
    ASSERT_TRUE(decodedBare);
    // Absent keys decode to null strings, not empty ones.
    EXPECT_TRUE(decodedBare->name().isNull());
    EXPECT_TRUE(decodedBare->javaScriptExpression().isNull());
    EXPECT_EQ(decodedBare->doubleValue(), 3);

    auto full = std::make_shared<VivuScriptParameter>();
    full->setName(QStringLiteral("radius"));
    // An empty but non-null expression still counts as set and must come back as an empty string.
    full->setJavaScriptExpression(QString(QLatin1String(""))); // set, though empty
    full->setSliderMin(-1, 8);
    full->setDoubleValue(2.5);
    full->setHasTemporaryOverrideValue(true);
    const QVariantMap fullKeys = PlinthMemoryCoder::archive(full);
    EXPECT_EQ(fullKeys.value(QStringLiteral("javaScriptExpression")), QString(QLatin1String("")));
    EXPECT_EQ(fullKeys.value(QStringLiteral("sliderMin")).toDouble(), -1);
    EXPECT_EQ(fullKeys.value(QStringLiteral("sliderMax")).toDouble(), 8);
    auto decoded = std::dynamic_pointer_cast<VivuScriptParameter>(PlinthMemoryCoder::unarchive(fullKeys));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->name(), QStringLiteral("radius"));
    EXPECT_FALSE(decoded->javaScriptExpression().isNull());
    EXPECT_FALSE(decoded->hasTemporaryOverrideValue()); // not archived
    // Re-archiving the decoded object gives the same map, so every archived field round-trips.
    EXPECT_EQ(PlinthMemoryCoder::archive(decoded), fullKeys);

    // Missing range keys give 0 to 0; a name that is not text is dropped with a log line.
    ZWLogCapture log;
    // Built by hand: name holds the number 7, and there are no sliderMin or sliderMax keys.
    auto old = std::dynamic_pointer_cast<VivuScriptParameter>(PlinthMemoryCoder::unarchive(
        PlinthMemoryCoder::object(QStringLiteral("VivuScriptParameter"),
                                  {{QStringLiteral("name"), 7}, {QStringLiteral("doubleValue"), 1.5}})));
    ASSERT_TRUE(old);
    EXPECT_TRUE(old->name().isNull());
    EXPECT_TRUE(log.contains(QStringLiteral("archive value for 'name'")));
    const QVariantMap reencoded = PlinthMemoryCoder::archive(old);
    EXPECT_EQ(reencoded.value(QStringLiteral("sliderMin")).toDouble(), 0);
    EXPECT_EQ(reencoded.value(QStringLiteral("sliderMax")).toDouble(), 0);
    EXPECT_EQ(old->doubleValue(), 1.5);
}

TEST(VivuScriptParameter, CopiesLeaveOwnerAndOverrideBehind)
{
    auto owner = std::make_shared<VivuScriptParameter>();
    auto p = std::make_shared<VivuScriptParameter>();
    p->setName(QStringLiteral("speed"));
    p->setJavaScriptExpression(QStringLiteral("frame / 2"));
    p->setSliderMin(0, 10);
    p->setDoubleValue(4);
    p->setHasTemporaryOverrideValue(true);
    // The owner link and the override flag are the two things the copy must not carry over.
    p->setOwner(owner);

    auto copy = std::dynamic_pointer_cast<VivuScriptParameter>(p->copyObject());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->name(), QStringLiteral("speed"));
    EXPECT_EQ(copy->javaScriptExpression(), QStringLiteral("frame / 2"));
    EXPECT_EQ(copy->doubleValue(), 4);
    EXPECT_FALSE(copy->hasTemporaryOverrideValue());
    EXPECT_FALSE(copy->owner());
    // Equal archives show that the copy also kept the slider range, which this test has no getter
    // for.
    EXPECT_EQ(PlinthMemoryCoder::archive(copy), PlinthMemoryCoder::archive(p)); // same range too
    // Copying leaves the original's flag and owner untouched.
    EXPECT_TRUE(p->hasTemporaryOverrideValue());
    EXPECT_EQ(p->owner(), owner);
}
