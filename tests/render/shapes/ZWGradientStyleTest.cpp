/*
 * Checks ZWGradientStyle: its default gradient, whether a gradient it is given is shared or
 * copied, deep copies, and round trips through the memory archive and the property-list form.
 * expectDefaultGradient states the fallback several tests expect: a linear gradient from white 0.9
 * at position 0 to white 0.3 at position 1.
 */
#include "PlinthMemoryCoder.h"
#include "VivuShapesTypes.h"
#include "ZWGradientStyle.h"

#include <gtest/gtest.h>

namespace {

const ZWColor kRed = ZWColor::colorWithRGBA_sRGB(1, 0, 0, 1);
const ZWColor kBlue = ZWColor::colorWithRGBA_sRGB(0, 0, 1, 1);

// The ASSERTs here only leave this helper, so a missing gradient skips its later checks without
// ending the calling test.
void expectDefaultGradient(const ZWGradientPtr& g)
{
    ASSERT_TRUE(g);
    EXPECT_EQ(g->gradientType(), ZWGradient::Linear);
    ASSERT_EQ(g->numberOfColorStops(), 2);
    EXPECT_EQ(g->colorStopAtIndex(0), ZWColor::colorWithWhite(0.9, 1.0));
    EXPECT_EQ(g->colorStopAtIndex(1), ZWColor::colorWithWhite(0.3, 1.0));
    EXPECT_EQ(g->positionOfColorStopAtIndex(0), 0.0);
    EXPECT_EQ(g->positionOfColorStopAtIndex(1), 1.0);
}

} // namespace

TEST(ZWGradientStyle, DefaultsAndTheTwoWaysOfTakingAGradient)
{
    // Both the default constructor and gradientStyleWithGradient(nullptr) end with the default
    // gradient and both points at (0, 0). Only the constructor given an empty pointer, further
    // down, keeps no gradient.
    for (const ZWGradientStylePtr& style :
         {std::make_shared<ZWGradientStyle>(), ZWGradientStyle::gradientStyleWithGradient(nullptr)}) {
        expectDefaultGradient(style->gradient());
        EXPECT_EQ(style->originPoint(), QPointF());
        EXPECT_EQ(style->endPoint(), QPointF());
    }

    // Made with a gradient: the very object, shared with the caller.
    const ZWGradientPtr shared = ZWGradient::gradientWithBeginningColor(kRed, kBlue);
    const ZWGradientStylePtr style = ZWGradientStyle::gradientStyleWithGradient(shared);
    EXPECT_EQ(style->gradient(), shared);
    // Changing the caller's gradient afterwards shows through the style, which proves the pointer
    // is shared.
    shared->setGradientType(ZWGradient::Radial);
    EXPECT_EQ(style->gradient()->gradientType(), ZWGradient::Radial);

    // setGradient keeps a copy; none keeps the current gradient.
    const ZWGradientPtr other = ZWGradient::gradientWithBeginningColor(kBlue, kRed);
    style->setGradient(other);
    EXPECT_NE(style->gradient(), other);
    EXPECT_TRUE(style->gradient()->isEqual(*other));
    // The kept copy is detached: changing other's type leaves the style's gradient linear.
    other->setGradientType(ZWGradient::Radial);
    EXPECT_EQ(style->gradient()->gradientType(), ZWGradient::Linear);
    const ZWGradientPtr before = style->gradient();
    style->setGradient(nullptr);
    EXPECT_EQ(style->gradient(), before);

    // A style made with none has none.
    EXPECT_FALSE(std::make_shared<ZWGradientStyle>(ZWGradientPtr())->gradient());
}

TEST(ZWGradientStyle, CopiesOwnTheirGradient)
{
    auto style = ZWGradientStyle::gradientStyleWithGradient(ZWGradient::gradientWithBeginningColor(kRed, kBlue));
    style->setOriginPoint({1, 2});
    style->setEndPoint({3, 4});
    // copyObject answers the base type, hence the dynamic cast.
    auto copy = std::dynamic_pointer_cast<ZWGradientStyle>(style->copyObject());
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->isEqual(*style));
    EXPECT_NE(copy->gradient(), style->gradient());
    // A change to the copy's gradient must not reach the original.
    copy->gradient()->setGradientType(ZWGradient::Radial);
    EXPECT_EQ(style->gradient()->gradientType(), ZWGradient::Linear);

    // Without a gradient the copy has the default one.
    auto empty = std::make_shared<ZWGradientStyle>(ZWGradientPtr());
    expectDefaultGradient(std::static_pointer_cast<ZWGradientStyle>(empty->copyObject())->gradient());
}

TEST(ZWGradientStyle, ArchiveRoundTrips)
{
    // Called before the archive round trip; the other tests in this file do not call it.
    VivuShapesRegisterTypes();
    auto style = ZWGradientStyle::gradientStyleWithGradient(
        ZWGradient::gradientWithBeginningColor(kRed, kBlue)->gradientByAddingColorStop(kRed, 0.25));
    style->setOriginPoint({-5, 2.5});
    style->setEndPoint({40, 80});
    auto read = std::dynamic_pointer_cast<ZWGradientStyle>(
        PlinthMemoryCoder::unarchive(PlinthMemoryCoder::archive(style)));
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->isEqual(*style));

    // A style without a gradient writes only its points and reads back with the default gradient.
    auto empty = std::make_shared<ZWGradientStyle>(ZWGradientPtr());
    empty->setEndPoint({7, 8});
    const QVariantMap encoded = PlinthMemoryCoder::archive(empty);
    // Keys carry the "gradStyle::" prefix. An absent gradient leaves its key out rather than
    // writing an empty value.
    EXPECT_FALSE(encoded.contains(QStringLiteral("gradStyle::gradient")));
    EXPECT_TRUE(encoded.contains(QStringLiteral("gradStyle::originPoint")));
    auto readEmpty = std::dynamic_pointer_cast<ZWGradientStyle>(PlinthMemoryCoder::unarchive(encoded));
    ASSERT_TRUE(readEmpty);
    expectDefaultGradient(readEmpty->gradient());
    EXPECT_EQ(readEmpty->endPoint(), QPointF(7, 8));
}

TEST(ZWGradientStyle, PropertyListForm)
{
    auto style = ZWGradientStyle::gradientStyleWithGradient(
        ZWGradient::gradientWithBeginningColor(kRed, kBlue.colorWithAlpha(0.5))->gradientByAddingColorStop(kBlue, 0.3));
    style->gradient()->setGradientType(ZWGradient::Radial);
    style->setOriginPoint({10, 20});
    style->setEndPoint({30, 40});
    const ZWGradientStylePtr read = ZWGradientStyle::gradientStyleWithPlist(style->plistRepresentation());
    EXPECT_TRUE(read->isEqual(*style)) << read->description().toStdString();

    // Unreadable stops are left out; with none left the default gradient stands.
    const ZWGradientStylePtr bad = ZWGradientStyle::gradientStyleWithPlist(
        {{QStringLiteral("colorStops"), QVariantList{QVariantMap{{QStringLiteral("color"), QStringLiteral("blue?")}}}},
         {QStringLiteral("endPoint"), QStringLiteral("{3, 4}")}});
    expectDefaultGradient(bad->gradient());
    EXPECT_EQ(bad->endPoint(), QPointF(3, 4));
}
