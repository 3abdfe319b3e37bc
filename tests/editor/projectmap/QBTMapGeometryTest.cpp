// Segment crossings and the border point where the map's background lines leave a block. Crossing
// points are checked against Qt's own line intersection.

#include "QBTMapGeometry.h"

#include <QLineF>
#include <gtest/gtest.h>
#include <limits>

namespace {

struct SegmentCase {
    const char* what;
    QPointF p0, p1, p2, p3;
    bool meets;
};

} // namespace

TEST(MapGeometry, SegmentIntersectionsAsATable)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const SegmentCase cases[] = {
        {"crossing diagonals", {0, 0}, {10, 10}, {0, 10}, {10, 0}, true},
        {"crossing off centre", {-3, 1}, {7, 2}, {2, -5}, {2.5, 9}, true},
        {"a T: one ends on the other", {0, 0}, {10, 0}, {4, 0}, {4, 6}, true},
        {"apart", {0, 0}, {1, 1}, {5, 0}, {6, -1}, false},
        {"the lines cross beyond the segments", {0, 0}, {1, 1}, {3, 0}, {2, 1}, false},
        {"parallel", {0, 0}, {10, 0}, {0, 1}, {10, 1}, false},
        {"collinear and overlapping", {0, 0}, {10, 0}, {5, 0}, {15, 0}, false},
        {"a zero-length segment on the other", {0, 0}, {10, 0}, {5, 0}, {5, 0}, false},
        {"both zero length", {1, 1}, {1, 1}, {1, 1}, {1, 1}, false},
        {"a point that is not a number", {0, 0}, {nan, 10}, {0, 10}, {10, 0}, false},
    };
    for (const SegmentCase& c : cases) {
        double x = -1, y = -1;
        EXPECT_EQ(get_line_intersection(&x, &y, c.p0, c.p1, c.p2, c.p3), c.meets) << c.what;
        if (!c.meets) {
            EXPECT_EQ(x, -1) << c.what << ": nothing is written";
            continue;
        }
        QPointF expected;
        ASSERT_EQ(QLineF(c.p0, c.p1).intersects(QLineF(c.p2, c.p3), &expected), QLineF::BoundedIntersection) << c.what;
        EXPECT_NEAR(x, expected.x(), 1e-9) << c.what;
        EXPECT_NEAR(y, expected.y(), 1e-9) << c.what;
        // Without places to write to, the answer is the same.
        EXPECT_TRUE(get_line_intersection(nullptr, nullptr, c.p0, c.p1, c.p2, c.p3)) << c.what;
    }
}

TEST(MapGeometry, SegmentsSharingAnEndPointDoNotCountAsCrossing)
{
    // Each pair shares an end point (a–c, b–c, a–d, b–d) or has one of no length, and crosses there.
    const QPointF a(0, 0), b(10, 10);
    QPointF out(-1, -1);
    EXPECT_FALSE(lineSegmentIntersects(&out, a, b, a, QPointF(10, 0)));
    EXPECT_FALSE(lineSegmentIntersects(&out, a, b, b, QPointF(10, 0)));
    EXPECT_FALSE(lineSegmentIntersects(&out, a, b, QPointF(10, 0), a));
    EXPECT_FALSE(lineSegmentIntersects(&out, a, b, QPointF(10, 0), b));
    EXPECT_FALSE(lineSegmentIntersects(&out, a, a, QPointF(0, 10), QPointF(10, 0)));
    EXPECT_EQ(out, QPointF(-1, -1));
    ASSERT_TRUE(lineSegmentIntersects(&out, a, b, QPointF(0, 10), QPointF(10, 0)));
    EXPECT_EQ(out, QPointF(5, 5));
}

TEST(MapGeometry, ABackgroundLineLeavesTheExitRectangleAtItsBorder)
{
    // A block 100 × 80 at (0, 0), y up: the exit rectangle is (4, 7, 92, 56), its middle (50, 35).
    const QRectF exit = QBTMapExitRect(QRectF(0, 0, 100, 80));
    EXPECT_EQ(exit, QRectF(4, 7, 92, 56));
    const struct {
        const char* what;
        QPointF far;
        std::optional<QPointF> border;
    } cases[] = {
        {"straight up", {50, 200}, QPointF(50, 63)},
        {"straight down", {50, -100}, QPointF(50, 7)},
        {"to the right", {300, 35}, QPointF(96, 35)},
        {"to the left", {-300, 35}, QPointF(4, 35)},
        // Through the corner (96, 63): the bottom edge is not crossed, the right edge is tested first.
        {"through a corner", {142, 91}, QPointF(96, 63)},
        {"inside the rectangle", {60, 40}, std::nullopt},
    };
    for (const auto& c : cases) {
        const std::optional<QPointF> border = QBTMapBorderPoint(exit, c.far);
        ASSERT_EQ(border.has_value(), c.border.has_value()) << c.what;
        if (border) {
            EXPECT_NEAR(border->x(), c.border->x(), 1e-9) << c.what;
            EXPECT_NEAR(border->y(), c.border->y(), 1e-9) << c.what;
        }
    }
}
