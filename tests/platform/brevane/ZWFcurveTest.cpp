#include "ZWBrevaneRegisterTypes.h"
#include "ZWFcurve.h"
#include "ZWLog.h"

#include <gtest/gtest.h>
#include <cmath>

namespace {

KMCurveSegment seg(quint64 type, QPointF start, QPointF end, QPointF c1 = {}, QPointF c2 = {})
{
    return ZWCurveSegmentMake(type, start, end, c1, c2);
}

// Points (t, v) joined by segments of `type`.
ZWFcurvePtr curveThrough(const QList<QPointF>& points, quint64 type = 0)
{
    auto c = std::make_shared<ZWFcurve>(QStringLiteral("opacity"));
    for (int i = 1; i < points.size(); ++i) {
        const KMCurveSegment s = seg(type, points[i - 1], points[i], points[i - 1], points[i]);
        c->insertSegments(&s, 1, c->numberOfSegments());
    }
    return c;
}

QList<QPointF> points(const ZWFcurve& c)
{
    QList<QPointF> out;
    for (qint64 i = 0; i < c.numberOfSegments(); ++i) {
        if (i == 0)
            out.append(ZWSegmentStart(c.curveSegmentsArray()[0]));
        out.append(ZWSegmentEnd(c.curveSegmentsArray()[i]));
    }
    return out;
}

} // namespace

TEST(ZWFcurve, ValuesAlongTheCurve)
{
    // Keys at frames 0 and 10 of 24 fps with values 0 and 1; a hold after a gap from 2 s to 3 s.
    auto c = curveThrough({{0, 0}, {10.0 / 24, 1}});
    const KMCurveSegment later = seg(0, {2, 5}, {3, 5});
    c->insertSegments(&later, 1, 1);
    const struct {
        double x;
        bool has;
        double y;
    } cases[] = {
        {5.0 / 24, true, 0.5}, {0, true, 0}, {10.0 / 24, true, 1}, {2.5, true, 5},
        {-0.1, false, 0},      {1.0, false, 0},  // in the gap
        {3.5, false, 0},       {NAN, false, 0},
    };
    for (const auto& k : cases) {
        double y = -1;
        EXPECT_EQ(c->getYValue(&y, k.x), k.has) << k.x;
        if (k.has) {
            EXPECT_NEAR(y, k.y, 1e-12) << k.x;
        }
    }
    EXPECT_FALSE(ZWFcurve().getYValue(nullptr, 0));

    // A single key is a zero-length segment that has its value at its own time only.
    auto single = std::make_shared<ZWFcurve>();
    const KMCurveSegment key = seg(0, {1, 7}, {1, 7});
    single->insertSegments(&key, 1, 0);
    EXPECT_EQ(single->yValueAtX(1), 7.0);
    EXPECT_FALSE(single->yValueAtX(1.01));
}

TEST(ZWFcurve, CurvedSegmentsAreFunctionsOfTime)
{
    // Handles that reach past the segment in time are held within it: values stay single and smooth.
    auto c = std::make_shared<ZWFcurve>();
    const KMCurveSegment s = seg(4, {0, 0}, {1, 1}, {2, 0}, {-1, 1});
    c->insertSegments(&s, 1, 0);
    double previous = -1;
    for (int i = 0; i <= 20; ++i) {
        const double y = c->yValueAtX(i / 20.0).value();
        EXPECT_GE(y, previous - 1e-12) << i;
        previous = y;
    }
    EXPECT_NEAR(c->yValueAtX(0.5).value(), 0.5, 1e-4); // symmetric handles meet in the middle (x is flat there)
}

TEST(ZWFcurve, FindsPointsAtFrameResolution)
{
    auto c = curveThrough({{0.5, 0}, {1.0, 1}, {2.0, 0}});
    const struct {
        double x, rate;
        qint64 index;
    } cases[] = {{0.5, 24, 0},         {1.0 + 0.4 / 24, 24, 1}, {1.0 + 0.6 / 24, 24, ZWFcurve::NotFound},
                 {2.0, 24, 2},         {2.0, 0, 2},             {1.5, 24, ZWFcurve::NotFound},
                 {NAN, 24, ZWFcurve::NotFound}};
    for (const auto& k : cases)
        EXPECT_EQ(c->indexOfPointAtX(k.x, k.rate), k.index) << k.x;
    EXPECT_EQ(c->indexOfSegmentContainingX(1.5), 1);
    EXPECT_EQ(c->indexOfSegmentContainingX(1.0), 0);
    EXPECT_EQ(c->indexOfSegmentContainingX(2.5), ZWFcurve::NotFound);
}

TEST(ZWFcurve, DeletingPointsKeepsTheCurveJoined)
{
    const QList<QPointF> base{{0, 0}, {1, 10}, {2, 20}, {3, 30}};
    const struct {
        qint64 index;
        QList<QPointF> left;
    } cases[] = {
        {0, {{1, 10}, {2, 20}, {3, 30}}},
        {3, {{0, 0}, {1, 10}, {2, 20}}},
        {1, {{0, 0}, {2, 20}, {3, 30}}},
        {2, {{0, 0}, {1, 10}, {3, 30}}},
    };
    for (const auto& k : cases) {
        auto c = curveThrough(base);
        c->deletePointAtIndex(k.index);
        EXPECT_EQ(points(*c), k.left) << k.index;
    }

    // The last two points: one segment becomes a single key, then nothing.
    auto c = curveThrough({{0, 0}, {1, 10}});
    c->deletePointAtIndex(0);
    EXPECT_EQ(points(*c), (QList<QPointF>{{1, 10}, {1, 10}}));
    c->deletePointAtIndex(1);
    EXPECT_EQ(c->numberOfSegments(), 0);

    ZWLogCapture log;
    c->deletePointAtIndex(0);
    curveThrough(base)->deletePointAtIndex(4);
    EXPECT_EQ(log.count(QStringLiteral("index out of bounds")), 2);
}

TEST(ZWFcurve, CardinalSmoothingFollowsTheKeysWithoutOvershoot)
{
    auto c = curveThrough({{0, 0}, {1, 10}, {2, 4}, {3, 6}}, 3);
    const KMCurveSegment straight = seg(0, {3, 6}, {4, 0});
    c->insertSegments(&straight, 1, 3);
    c->convertToFcurveStyleCardinalSegmentsInRange(0, std::numeric_limits<qint64>::max());
    const KMCurveSegment* s = c->curveSegmentsArray();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(s[i].type, 4u) << i;
    EXPECT_EQ(s[3].type, 0u);
    // At the peak (1, 10) both handles are flat, so no value rises above it.
    EXPECT_EQ(ZWSegmentControl2(s[0]).y(), 10);
    EXPECT_EQ(ZWSegmentControl1(s[1]).y(), 10);
    for (int i = 0; i <= 40; ++i)
        EXPECT_LE(c->yValueAtX(i / 20.0).value(), 10 + 1e-9);
    // Keys are still passed through.
    for (const QPointF& p : points(*c))
        EXPECT_NEAR(c->yValueAtX(p.x()).value(), p.y(), 1e-9);

    // Smoothing around a moved point reshapes the segments next to it.
    KMCurveSegment moved = s[1];
    ZWSetSegmentEnd(moved, {ZWSegmentEnd(moved).x(), 12});
    c->setSegment(moved, 1);
    KMCurveSegment next = c->segmentAtIndex(2);
    ZWSetSegmentStart(next, {ZWSegmentStart(next).x(), 12});
    c->setSegment(next, 2);
    c->updateAutoSmoothForPointSelection({2});
    EXPECT_EQ(ZWSegmentControl2(c->segmentAtIndex(1)).y(), 12); // now a peak: flat
    EXPECT_EQ(ZWSegmentControl1(c->segmentAtIndex(2)).y(), 12);
    EXPECT_NEAR(ZWSegmentControl2(c->segmentAtIndex(0)).y(), 10 - 6.0 / 3, 1e-12); // (1, 10) now rises: slope 6
}

TEST(ZWFcurve, CopiesAreIndependent)
{
    ZWBrevaneRegisterTypes();
    auto c = curveThrough({{0, 0}, {1, 1}});
    auto copy = std::dynamic_pointer_cast<ZWFcurve>(c->copyObject());
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->isEqual(*c));
    EXPECT_EQ(copy->name(), QStringLiteral("opacity"));
    copy->deletePointAtIndex(1);
    EXPECT_EQ(c->numberOfSegments(), 1);
    EXPECT_EQ(points(*c), (QList<QPointF>{{0, 0}, {1, 1}}));
}
