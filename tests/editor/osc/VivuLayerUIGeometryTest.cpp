// Direction snapping of Shift-drags and the inside test of a layer's box, against values worked out by hand.

#include "KMTransform3D.h"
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

TEST(VivuLayerUIGeometry, PaddedBoxKeepsSmallLayersGraspableAndDropsSubPixelOnes)
{
    struct Case {
        QRectF content;
        std::optional<QRectF> box;
    };
    const std::vector<Case> cases = {
        {{0, 0, 100, 100}, QRectF(-0.5, -0.5, 101, 101)},
        // 3 x 3: 4 x 4 after the half pixel, then 2 more on each end of both axes: 8 x 8.
        {{10, 20, 3, 3}, QRectF(7.5, 17.5, 8, 8)},
        // Only the short axis grows further; 4 + 1 = 5 is long enough.
        {{0, 0, 100, 2}, QRectF(-0.5, -2.5, 101, 7)},
        {{0, 0, 4, 50}, QRectF(-0.5, -0.5, 5, 51)},
        {{0, 0, 1, 1}, QRectF(-2.5, -2.5, 6, 6)},
        // Under one pixel either way, or empty: nothing to draw, hit or track.
        {{0, 0, 0.5, 0.5}, std::nullopt},
        {{0, 0, 100, 0.99}, std::nullopt},
        {{0, 0, 0.99, 100}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VivuLayerUIPaddedBoundingBox(c.content), c.box)
            << c.content.x() << " " << c.content.y() << " " << c.content.width() << " " << c.content.height();
}

TEST(VivuLayerUIGeometry, BoxVerticesFollowTheLayersTransform)
{
    double vertices[16];
    VivuLayerUIGetVerticesFromRect(vertices, QRectF(0, 0, 10, 20), nullptr);
    const double plain[16] = {0, 0, 0, 1, 10, 0, 0, 1, 10, 20, 0, 1, 0, 20, 0, 1};
    for (int i = 0; i < 16; ++i)
        EXPECT_DOUBLE_EQ(vertices[i], plain[i]) << i;

    // Turned a quarter about the origin, then moved by (100, 50): (x, y) -> (100 - y, 50 + x).
    KMTransform3DRef transform = KMTransform3DCreateIdentity();
    KMTransform3DRotate(transform, M_PI / 2, 0, 0, 1);
    KMTransform3DTranslate(transform, 100, 50, 0);
    VivuLayerUIGetVerticesFromRect(vertices, QRectF(0, 0, 10, 20), transform);
    KMTransform3DRelease(transform);
    const double turned[8] = {100, 50, 100, 60, 80, 60, 80, 50};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(vertices[4 * i], turned[2 * i], 1e-9) << "vertex " << i;
        EXPECT_NEAR(vertices[4 * i + 1], turned[2 * i + 1], 1e-9) << "vertex " << i;
    }
}
