/*
 * Tests how a screen guide turns a position stored for its base format into a position for another
 * format. It scales to the layout box its owner reports, else to the owner's render size, else to
 * the full format size, and an override for a format bypasses that scaling. Further tests cover
 * guide equality, copying and the lazily built editing control, then the column arithmetic of the
 * fragment grid. The owner classes are local test doubles of the layout-area interface, and
 * boxOwner fills in the four box edges.
 */
#include "QBTFragmentGridDescriptor.h"
#include "QBTLayoutAreaProvider.h"
#include "QBTScreenGuide.h"
#include "QBTScrollTriggerGuide.h"

#include <gtest/gtest.h>

namespace {

// A stand-in for a screen: a layout box per format.
class BoxOwner : public ZWObject, public QBTLayoutAreaProvider {
    ZW_OBJECT(BoxOwner, ZWObject)
public:
    double top = 0, bottom = 0, left = 0, right = 0;
    mutable int boxRequests = 0;
    bool getLayoutTop(double* t, double* b, double* l, double* r, QBTMobileScreenFormat) const override
    {
        ++boxRequests;
        *t = top;
        *b = bottom;
        *l = left;
        *r = right;
        return true;
    }
};
ZW_DEFINE_CLASS(BoxOwner, ZWObject)

// An owner that only tells its render size.
class RenderSizeOwner : public ZWObject, public QBTLayoutAreaProvider {
    ZW_OBJECT(RenderSizeOwner, ZWObject)
public:
    std::optional<QSizeF> renderSizeForFormat(QBTMobileScreenFormat) const override { return QSizeF(500, 1000); }
};
ZW_DEFINE_CLASS(RenderSizeOwner, ZWObject)

// An owner that answers neither (like the app root node).
class PlainOwner : public ZWObject {
    ZW_OBJECT(PlainOwner, ZWObject)
};
ZW_DEFINE_CLASS(PlainOwner, ZWObject)

std::shared_ptr<BoxOwner> boxOwner(double top, double bottom, double left, double right)
{
    auto owner = std::make_shared<BoxOwner>();
    owner->top = top;
    owner->bottom = bottom;
    owner->left = left;
    owner->right = right;
    return owner;
}

} // namespace

TEST(QBTScreenGuide, VerticalPositionsScaleToTheLayoutBox)
{
    // base format 6 is 640 x 1136; the box is 750 wide (and offset, which a vertical guide ignores)
    const auto owner = boxOwner(0, 1334, 20, 770);
    // Each row scales by 750/640 and counts from the chosen origin: Start 320 gives 375; Center 0
    // gives 375 + 0; End −40 gives 750 − 46.875 = 703.125; origin 7 falls back to Start, so 64
    // gives 75.
    const struct {
        double basePosition;
        quint64 origin;
        double expected;
    } rows[] = {
        {320, QBTScreenGuideOriginStart, 375},
        {0, QBTScreenGuideOriginCenter, 375},
        {-40, QBTScreenGuideOriginEnd, 703.125},
        {64, 7, 75}, // an unknown origin counts from the start
    };
    for (const auto& r : rows) {
        auto guide = QBTScreenGuide::screenGuideParallelToYAxisAtPosition(r.basePosition, 6);
        guide->setScreenGuideOrigin(r.origin);
        guide->setOwner(owner);
        double span = 0;
        // The out-parameter receives the span used for scaling, here the box width 770 − 20 = 750.
        EXPECT_DOUBLE_EQ(guide->computedPositionForScreenFormat(18, &span), r.expected) << r.basePosition;
        EXPECT_EQ(span, 750);
    }
}

TEST(QBTScreenGuide, HorizontalGuidesAddTheBoxTopOnlyWithoutOverride)
{
    // box from -50 to 1284: span 1334
    const auto owner = boxOwner(-50, 1284, 0, 750);
    auto guide = QBTScreenGuide::screenGuideParallelToXAxisAtPosition(1136 / 2.0, 6);
    guide->setOwner(owner);
    double span = 0;
    // 568 is half of 1136; half of the box height 1284 − (−50) = 1334 is 667, then the box top −50
    // is added to give 617.
    EXPECT_DOUBLE_EQ(guide->computedPositionForScreenFormat(18, &span), 0.5 * 1334 - 50);
    EXPECT_EQ(span, 1334);

    // an override is a position in pixels of the format itself: scaled by its own height, not shifted
    guide->setOverridePosition(667, 18);
    // With the override set, the box is ignored: 667 comes back rather than the 617 computed
    // above.
    EXPECT_DOUBLE_EQ(guide->computedPositionForScreenFormat(18), 667);
    EXPECT_EQ(guide->overriddenScreenFormats(), QList<QBTMobileScreenFormat>{18});
    guide->clearOverridePositionForScreenFormat(18);
    EXPECT_FALSE(guide->getOverridePosition(nullptr, 18));
}

TEST(QBTScreenGuide, OwnersWithoutABoxUseTheRenderSizeOrTheFullFormat)
{
    auto guide = QBTScreenGuide::screenGuideParallelToXAxisAtPosition(284, 6); // a quarter of 1136
    double span = 0;
    // Without an owner the full height of format 18 is used: 284/1136 × 1334 = 333.5, with 1334 as
    // span.
    EXPECT_DOUBLE_EQ(guide->computedPositionForScreenFormat(18, &span), 1334 / 4.0) << "no owner";
    EXPECT_EQ(span, 1334);

    auto master = std::make_shared<PlainOwner>();
    guide->setOwner(master);
    EXPECT_DOUBLE_EQ(guide->computedPositionForScreenFormat(18), 1334 / 4.0) << "app root node";

    auto rendered = std::make_shared<RenderSizeOwner>();
    guide->setOwner(rendered);
    // The render size 500 × 1000 takes the place of the format: 284/1136 × 1000 = 250, with the
    // render height as span.
    EXPECT_DOUBLE_EQ(guide->computedPositionForScreenFormat(18, &span), 250);
    EXPECT_EQ(span, 1000);

    guide->setOwner(nullptr);
    {
        auto gone = boxOwner(-50, 1284, 0, 750);
        guide->setOwner(gone);
    }
    // The guide does not keep the owner alive, so once the last shared pointer leaves scope the
    // position falls back to the full format again.
    EXPECT_FALSE(guide->owner()) << "the owner is not retained";
    EXPECT_DOUBLE_EQ(guide->computedPositionForScreenFormat(18), 1334 / 4.0);
}

TEST(QBTScreenGuide, BaseFormatWithoutSizeKeepsThePositionFinite)
{
    // Base format 0 has no size, so the stored 100 is used unscaled and added to the centre of the
    // 750-wide format 18, 375.
    auto guide = QBTScreenGuide::screenGuideParallelToYAxisAtPosition(100, 0);
    guide->setScreenGuideOrigin(QBTScreenGuideOriginCenter);
    const double position = guide->computedPositionForScreenFormat(18);
    EXPECT_TRUE(std::isfinite(position));
    EXPECT_DOUBLE_EQ(position, 100 + 375) << "the stored position is taken as pixels of the box";
}

TEST(QBTScreenGuide, EqualityComparesNameAxisFormatPositionAndOrigin)
{
    auto a = QBTScreenGuide::screenGuideParallelToXAxisAtPosition(100.0, 18);
    a->setName(QStringLiteral("Keyline 1"));
    // A position 1e-7 away still compares equal, while the first change below, 1e-6 away, does
    // not.
    auto b = QBTScrollTriggerGuide::screenGuideParallelToXAxisAtPosition(100.0000001, 18);
    b->setName(QStringLiteral("Keyline 1"));
    b->setTag(99);
    b->setOverridePosition(3, 17);
    EXPECT_TRUE(a->isEqual(*b)) << "class, tag and overrides are not compared";
    EXPECT_TRUE(b->isEqual(*a));

    // Each change is applied to a fresh copy of a, so each one alone must break equality.
    const std::function<void(QBTScreenGuide&)> changes[] = {
        [](QBTScreenGuide& g) { g.setBasePosition(100.000001); },
        [](QBTScreenGuide& g) { g.setName(QStringLiteral("Keyline 2")); },
        [](QBTScreenGuide& g) { g.setIsParallelToXAxis(false); },
        [](QBTScreenGuide& g) { g.setBaseFormat(17); },
        [](QBTScreenGuide& g) { g.setScreenGuideOrigin(QBTScreenGuideOriginEnd); },
    };
    for (const auto& change : changes) {
        auto c = std::static_pointer_cast<QBTScreenGuide>(a->copyObject());
        change(*c);
        EXPECT_FALSE(a->isEqual(*c));
    }
    PlainOwner other;
    EXPECT_FALSE(a->isEqual(other));
}

TEST(QBTScreenGuide, CopyKeepsTheClassButNotTagOwnerOrOverrideTable)
{
    auto owner = boxOwner(0, 1334, 0, 750);
    auto grid = std::make_shared<QBTFragmentGridDescriptor>();
    auto source = QBTScrollTriggerGuide::screenGuideParallelToXAxisAtPosition(40, 18);
    source->setName(QStringLiteral("Scroll trigger 1"));
    source->setTag(8200);
    source->setOwner(owner);
    source->setAssociatedObject(grid);
    source->setOverridePosition(10, 17);

    auto copy = std::dynamic_pointer_cast<QBTScrollTriggerGuide>(source->copyObject());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->tag(), 0);
    EXPECT_FALSE(copy->owner());
    EXPECT_EQ(copy->associatedObject(), grid) << "shared, not copied";
    EXPECT_TRUE(copy->isEqual(*source));
    EXPECT_EQ(copy->positionOverride()->propertyName(), QStringLiteral("position"));
    // Writing to the copy's table leaves the source's entry at 10, so the two tables are separate.
    copy->setOverridePosition(99, 17);
    double p = 0;
    ASSERT_TRUE(source->getOverridePosition(&p, 17));
    EXPECT_EQ(p, 10);
}

TEST(QBTScreenGuide, EditingControlIsMadeOnceByTheInstalledFactory)
{
    auto guide = QBTScreenGuide::screenGuideParallelToYAxisAtPosition(0, 18);
    EXPECT_FALSE(guide->canvasEditingUIController()) << "no factory installed";

    int made = 0;
    QBTScreenGuide* represented = nullptr;
    // The factory is static, so it is cleared at the end of the test; it receives the guide being
    // represented.
    QBTScreenGuide::setCanvasEditingUIControllerFactory([&](QBTScreenGuide& g) {
        ++made;
        represented = &g;
        return std::make_shared<PlainOwner>();
    });
    const ZWObjectPtr control = guide->canvasEditingUIController();
    EXPECT_TRUE(control);
    // A second request returns the cached control without calling the factory again.
    EXPECT_EQ(guide->canvasEditingUIController(), control);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(represented, guide.get());
    QBTScreenGuide::setCanvasEditingUIControllerFactory({});
}

TEST(QBTFragmentGridDescriptor, ColumnsOfTheDefaultGrid)
{
    // Width is (1080 − 2×40 − 4×20)/5 = 184; column i starts at 40 + i×204, and index −1 answers
    // like column 0.
    QBTFragmentGridDescriptor grid; // 5 columns, gutter 20, margin 40; format 12 is 1080 wide
    EXPECT_DOUBLE_EQ(grid.columnWidthForScreenFormat(12), 184);
    const struct {
        qint64 index;
        double left;
    } rows[] = {{-1, 40}, {0, 40}, {1, 244}, {2, 448}, {4, 856}};
    for (const auto& r : rows)
        EXPECT_DOUBLE_EQ(grid.positionOfColumnAtIndex(r.index, 12), r.left) << r.index;
}

TEST(QBTFragmentGridDescriptor, GridWithoutColumnsAnswersFiniteValues)
{
    // Zero and negative counts give width 0 and place any column at the left margin, 40.
    for (qint64 columns : {0, -3}) {
        QBTFragmentGridDescriptor grid;
        grid.setNumberOfColumns(columns);
        EXPECT_EQ(grid.columnWidthForScreenFormat(12), 0) << columns;
        EXPECT_EQ(grid.positionOfColumnAtIndex(3, 12), 40) << columns;
    }
    QBTFragmentGridDescriptor one;
    one.setNumberOfColumns(1);
    // One column spans the width less both margins: 1080 − 80 = 1000.
    EXPECT_DOUBLE_EQ(one.columnWidthForScreenFormat(12), 1000);
}
