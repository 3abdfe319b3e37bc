// Direction snapping of Shift-drags and the inside test of a layer's box, against values worked out by hand.

#include "VivuLayerUIGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

struct SnapCase {
    QPointF offset;
    QPointF straight;
    QPointF diagonal;
};

void expectNear(QPointF actual, QPointF expected, const char* what, QPointF offset)
{
    EXPECT_NEAR(actual.x(), expected.x(), 1e-9) << what << " of (" << offset.x() << ", " << offset.y() << ")";
    EXPECT_NEAR(actual.y(), expected.y(), 1e-9) << what << " of (" << offset.x() << ", " << offset.y() << ")";
}

} // namespace

TEST(VivuLayerUIGeometry, ShiftSnapsOffsetsToTheNearestLineThatPointsTheSameWay)
{
    const std::vector<SnapCase> cases = {
        // The zero offset stays zero.
        {{0, 0}, {0, 0}, {0, 0}},
        // Nearly horizontal and nearly diagonal drags.
        {{10, 3}, {10, 0}, {6.5, 6.5}},
        {{7, 6}, {6.5, 6.5}, {6.5, 6.5}},
        // Each way round: up is negative y, and the line keeps the drag's direction.
        {{-4, -20}, {0, -20}, {-12, -12}},
        {{-9, 1}, {-9, 0}, {-5, 5}},
        {{3, -3}, {3, -3}, {3, -3}},
    };
    for (const SnapCase& c : cases) {
        expectNear(VivuSnapOffsetToStraightLines(c.offset), c.straight, "straight snap", c.offset);
        expectNear(VivuSnapOffsetToDiagonalLines(c.offset), c.diagonal, "diagonal snap", c.offset);
    }
}

TEST(VivuLayerUIGeometry, DistanceToALineAndItsProjectionParameter)
{
    double t = -1;
    EXPECT_DOUBLE_EQ(VivuDistanceOfPointToLine(&t, {3, 4}, {0, 0}, {10, 0}), 4.0);
    EXPECT_DOUBLE_EQ(t, 0.3);
    // A line of one point: the distance to that point, t = 0.
    EXPECT_DOUBLE_EQ(VivuDistanceOfPointToLine(&t, {3, 4}, {0, 0}, {0, 0}), 5.0);
    EXPECT_DOUBLE_EQ(t, 0.0);
    // The parameter is optional; beyond the segment's ends the line goes on.
    EXPECT_DOUBLE_EQ(VivuDistanceOfPointToLine(nullptr, {-5, 2}, {0, 0}, {1, 0}), 2.0);
}

TEST(VivuLayerUIGeometry, PointInsideATurnedQuadrilateral)
{
    // A square of side 10 turned by 45 degrees about (0, 0): vertices on the axes at distance 5√2,
    // four doubles each (z and w ignored).
    const double r = 5 * std::sqrt(2.0);
    const double quad[] = {r, 0, 7, 1, 0, r, 7, 1, -r, 0, 7, 1, 0, -r, 7, 1};
    struct Case {
        QPointF point;
        bool inside;
    };
    const std::vector<Case> cases = {
        {{0, 0}, true},
        {{3, 3}, true},
        {{-3, 3.5}, true},
        // On an edge of each side and at a vertex: inside.
        {{r / 2, r / 2}, true},
        {{-r / 2, r / 2}, true},
        {{-r / 2, -r / 2}, true},
        {{r / 2, -r / 2}, true},
        {{r, 0}, true},
        // Just beyond each edge, and inside the square's unturned bounding box but outside it.
        {{r / 2 + 0.01, r / 2 + 0.01}, false},
        {{-r / 2 - 0.01, r / 2 + 0.01}, false},
        {{-r / 2 - 0.01, -r / 2 - 0.01}, false},
        {{r / 2 + 0.01, -r / 2 - 0.01}, false},
        {{6.5, 6.5}, false},
        {{100, 0}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZWIsPointInsideConvexPolygon2D(quad, 4, c.point), c.inside)
            << "(" << c.point.x() << ", " << c.point.y() << ")";

    // Vertices wound the other way give the same answers.
    const double reversed[] = {0, -r, 0, 1, -r, 0, 0, 1, 0, r, 0, 1, r, 0, 0, 1};
    for (const Case& c : cases)
        EXPECT_EQ(ZWIsPointInsideConvexPolygon2D(reversed, 4, c.point), c.inside)
            << "reversed (" << c.point.x() << ", " << c.point.y() << ")";

    // Fewer than three vertices enclose nothing.
    EXPECT_FALSE(ZWIsPointInsideConvexPolygon2D(quad, 2, {r / 2, 0}));
    EXPECT_FALSE(ZWIsPointInsideConvexPolygon2D(nullptr, 4, {0, 0}));
}
