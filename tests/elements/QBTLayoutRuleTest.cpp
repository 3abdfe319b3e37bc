/*
 * Checks QBTLayoutRule: how pixelOffset turns a point offset, a screen fraction and grid units
 * into pixels, how a per-format override of the point offset takes part, how rules, edges and
 * constrainers are described as text, and what a copy shares with its source. The offset cases are
 * table rows, each run through a freshly made rule so that no setting carries over from one row to
 * the next.
 */
#include "QBTLayoutRule.h"
#include "QBTScreenGuide.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// The description without the object's address.
QString withoutAddress(const QString& text)
{
    // The parameter is const, so the replacement works on a copy; any lowercase hex run starting
    // with 0x becomes ADDR, so descriptions compare equal whatever the object's address.
    QString s = text;
    return s.replace(QRegularExpression(QStringLiteral("0x[0-9a-f]+")), QStringLiteral("ADDR"));
}

} // namespace

// Traced on the first row: 10 pt × 2 px/pt = 20, plus 0.1 × 1334 (the height, because the
// constraining edge is the top) = 133.4 → 133, giving 153; grid units divide the width by the grid
// count, so 1.5 × 750 / 8 = 140.625 → 141.
TEST(QBTLayoutRule, OffsetsAddThreeSeparatelyRoundedTerms)
{
    const struct {
        const char* what;
        quint64 constrainingEdge;
        double points, fraction, gridUnits;
        // A point offset set for format 18 only; rows without it leave the base point offset in
        // force.
        std::optional<double> override18;
        QSizeF area;
        double ppp;
        qint64 grid;
        double expected;
    } rows[] = {
        {"points and fraction of the height", QBTLayoutEdgeTop, 10, 0.1, 0, {}, {750, 1334}, 2.0, 8, 153},
        {"fraction of the height from the top", QBTLayoutEdgeTop, 0, 0.5, 0, {}, {1000, 2000}, 2.0, 8, 1000},
        {"fraction of the height from the bottom", QBTLayoutEdgeBottom, 0, 0.5, 0, {}, {1000, 2000}, 2.0, 8, 1000},
        {"fraction of the width from the left", QBTLayoutEdgeLeft, 0, 0.5, 0, {}, {1000, 2000}, 2.0, 8, 500},
        {"fraction of the width without an edge", QBTLayoutEdgeNone, 0, 0.5, 0, {}, {1000, 2000}, 2.0, 8, 500},
        {"grid units always divide the width", QBTLayoutEdgeTop, 0, 0, 1.5, {}, {750, 1334}, 2.0, 8, 141},
        {"halves round away from zero", QBTLayoutEdgeLeft, 1.25, 0, 0, {}, {750, 1334}, 2.0, 8, 3},
        {"negative halves too", QBTLayoutEdgeLeft, -1.25, 0, 0, {}, {750, 1334}, 2.0, 8, -3},
        {"each term rounded on its own", QBTLayoutEdgeLeft, 0.25, 0.0006, 0, {}, {1000, 1000}, 2.0, 8, 2},
        {"an override replaces the point term", QBTLayoutEdgeTop, 10, 0.1, 0, 4.0, {750, 1334}, 2.0, 8, 141},
        {"an override of 0 removes it", QBTLayoutEdgeTop, 10, 0, 0, 0.0, {750, 1334}, 2.0, 8, 0},
        {"a bad grid count leaves the grid term out", QBTLayoutEdgeTop, 0, 0, 3, {}, {750, 1334}, 2.0, 0, 0},
    };
    for (const auto& r : rows) {
        // Every row's rule has top as its own edge; only the constraining edge set next decides
        // whether the fraction scales the height (top, bottom) or the width (left, none).
        auto rule = QBTLayoutRule::layoutRuleForEdge(QBTLayoutEdgeTop);
        rule->setConstrainingEdge(r.constrainingEdge);
        rule->setPointOffsetFromConstrainer(r.points);
        rule->setScreenProportionalOffsetFromConstrainer(r.fraction);
        rule->setGridProportionalOffsetFromConstrainer(r.gridUnits);
        if (r.override18)
            rule->pointOffsetFromConstrainerOverride()->setDouble(*r.override18, 18);
        // Each term is rounded before the sum: 0.25 × 2 = 0.5 → 1 and 0.0006 × 1000 = 0.6 → 1 give
        // 2, where rounding the sum 1.1 would give 1; with an override of 4 the first row becomes
        // 8 + 133 = 141.
        EXPECT_EQ(rule->pixelOffset(18, r.area, r.ppp, r.grid), r.expected) << r.what;
    }
}

TEST(QBTLayoutRule, OffsetForAFormatUsesItsPixelsPerPointAndGrid)
{
    // 10 × 4.5228 = 45.228 rounds to 45, and one grid unit, 750 / 8 = 93.75, rounds to 94.
    auto rule = QBTLayoutRule::layoutRuleForScreenEdge(QBTLayoutEdgeLeft);
    rule->setPointOffsetFromConstrainer(10);
    rule->setGridProportionalOffsetFromConstrainer(1);
    // format 18: 4.5228 px/pt, 8 grid units across 750 px
    EXPECT_EQ(rule->pixelOffsetForScreenFormat(18, QSizeF(750, 1334)), 45 + 94);
    // the override belongs to format 18 only: the landscape format keeps the base value
    rule->pointOffsetFromConstrainerOverride()->setDouble(20, 18);
    // The override is used for the format it was set for; any other format falls back to the base
    // point offset.
    EXPECT_EQ(rule->pointOffsetForScreenFormat(18), 20);
    EXPECT_EQ(rule->pointOffsetForScreenFormat(17), 10);
}

TEST(QBTLayoutRule, FactoriesAndDescriptions)
{
    auto top = QBTLayoutRule::layoutRuleForEdge(3);
    // A rule from layoutRuleForEdge has no constraining edge and the screen as constrainer, with
    // all three offsets zero.
    EXPECT_EQ(withoutAddress(top->description()),
              QStringLiteral("<QBTLayoutRule: ADDR -- edge top, constraining edge (none), constrainer screen "
                             "[offsets: 0.00 pt, 0.0 screen%, 0.00 grid%]>"));
    // The override object is keyed by the name of the property it overrides.
    EXPECT_EQ(top->pointOffsetFromConstrainerOverride()->propertyName(), QStringLiteral("pointOffsetFromConstrainer"));

    // layoutRuleForScreenEdge also makes the given edge the constraining edge.
    auto bottom = QBTLayoutRule::layoutRuleForScreenEdge(QBTLayoutEdgeBottom);
    bottom->setConstrainer(QBTLayoutConstrainerLayoutFlow);
    bottom->setPointOffsetFromConstrainer(12.5);
    bottom->setScreenProportionalOffsetFromConstrainer(0.25);
    bottom->setGridProportionalOffsetFromConstrainer(1.5);
    // The screen fraction is shown as a percentage with one decimal (0.25 → 25.0), the grid offset
    // as its raw value with two (1.5 → 1.50).
    EXPECT_EQ(withoutAddress(bottom->description()),
              QStringLiteral("<QBTLayoutRule: ADDR -- edge bottom, constraining edge bottom, constrainer layout flow "
                             "[offsets: 12.50 pt, 25.0 screen%, 1.50 grid%]>"));

    const struct {
        quint64 value;
        const char* edge;
    } edges[] = {{0, "(none)"}, {1, "left"}, {2, "right"}, {3, "top"}, {4, "bottom"}, {5, "(invalid value)"}};
    // Codes 1 to 4 name the edges, 0 is none, and 5, past the last edge, is reported as invalid.
    for (const auto& e : edges)
        EXPECT_EQ(QBTLayoutRule::stringForEdge(e.value), QString::fromUtf8(e.edge));

    auto guide = QBTScreenGuide::screenGuideParallelToXAxisAtPosition(0, 18);
    // 4096 is the custom constrainer, whose text wraps the guide's own description, or (null)
    // without a guide; 7 matches no constrainer and is echoed in the message.
    EXPECT_EQ(QBTLayoutRule::stringForConstrainer(4096, guide), QStringLiteral("custom:[") + guide->description() + "]");
    EXPECT_EQ(QBTLayoutRule::stringForConstrainer(4096, nullptr), QStringLiteral("custom:[(null)]"));
    EXPECT_EQ(QBTLayoutRule::stringForConstrainer(7, nullptr), QStringLiteral("(invalid value: 7)"));
}

TEST(QBTLayoutRule, CopyKeepsTheGuideOnlyForACustomConstrainer)
{
    auto guide = QBTScreenGuide::screenGuideParallelToXAxisAtPosition(0, 18);
    auto rule = QBTLayoutRule::layoutRuleForEdge(QBTLayoutEdgeTop);
    rule->setConstrainer(QBTLayoutConstrainerCustom);
    rule->setCustomConstrainer(guide);
    rule->setPointOffsetFromConstrainer(3);
    rule->pointOffsetFromConstrainerOverride()->setDouble(5, 18);

    // The copy points at the very same guide, but its override is its own: setting 9 on the copy
    // leaves the source's format-18 value at 5.
    auto copy = std::static_pointer_cast<QBTLayoutRule>(rule->copyObject());
    EXPECT_EQ(copy->customConstrainer(), guide) << "the very same guide";
    EXPECT_EQ(copy->pointOffsetFromConstrainer(), 3);
    copy->pointOffsetFromConstrainerOverride()->setDouble(9, 18);
    EXPECT_EQ(rule->pointOffsetForScreenFormat(18), 5);
    EXPECT_FALSE(rule->isEqual(*copy)) << "rules compare by identity";

    rule->setConstrainer(QBTLayoutConstrainerLayoutFlow);
    // Once the constrainer is no longer custom, a copy carries no guide.
    EXPECT_FALSE(std::static_pointer_cast<QBTLayoutRule>(rule->copyObject())->customConstrainer());
}
