/*
 * Provides the plane geometry behind layer-control drags. The snapping functions project an offset
 * onto each unit direction and keep the direction whose line lies closest, using only directions
 * that point the same way as the offset. The point-to-line distance they rely on is also used on
 * its own. The convex-polygon test reads vertices four doubles apart, which is the layout that
 * VivuLayerUIGetVerticesFromRect writes when it carries a rectangle's corners through a 3D
 * transform. The padded bounding box sets the size of the area a layer control draws and hits.
 */
#include "VivuLayerUIGeometry.h"

#include "KMTransform3D.h"

#include <cmath>
#include <span>

namespace {

// All directions are of unit length, so t is the length of the offset along each one. Example with
// the straight lines: offset (3, −1) gives t 3 and distance 1 along (1, 0), and t ≈ 2.83 and
// distance ≈ 1.41 along (k, −k), so the result is (3, 0).
QPointF snapToNearestDirection(QPointF offset, std::span<const QPointF> directions)
{
    double bestDistance = 0.0;
    double bestT = 0.0;
    const QPointF* best = nullptr;
    for (const QPointF& direction : directions) {
        double t = 0.0;
        const double distance = VivuDistanceOfPointToLine(&t, offset, QPointF(0, 0), direction);
        // Directions at or beyond 90 degrees from the offset are skipped. For the zero offset
        // every t is 0, so nothing is kept and the offset comes back as it was.
        if (t <= 0.0)
            continue;
        // Because the comparison is strict, a tie keeps the direction listed first.
        if (best == nullptr || distance < bestDistance) {
            best = &direction;
            bestDistance = distance;
            bestT = t;
        }
    }
    return best != nullptr ? *best * bestT : offset;
}

// Half the square root of two makes the diagonal directions unit length, like the axis directions.
constexpr double k = 0.70710678118654752440; // sqrt(2) / 2

} // namespace

QPointF VivuSnapOffsetToStraightLines(QPointF offset)
{
    // The order of the array matters only when two directions tie.
    static constexpr QPointF directions[] = {{0, -1}, {k, -k}, {1, 0},  {k, k},
                                             {0, 1},  {-k, k}, {-1, 0}, {-k, -k}};
    return snapToNearestDirection(offset, directions);
}

QPointF VivuSnapOffsetToDiagonalLines(QPointF offset)
{
    static constexpr QPointF directions[] = {{k, -k}, {k, k}, {-k, k}, {-k, -k}};
    return snapToNearestDirection(offset, directions);
}

// The line is unbounded and t is not clamped, so a foot point beyond a or b still counts. Example:
// point (2, 1) with a (0, 0) and b (4, 0) gives t 0.5, foot (2, 0) and distance 1. When a equals
// b, the result is the distance from a.
double VivuDistanceOfPointToLine(double* t, QPointF point, QPointF a, QPointF b)
{
    const QPointF ab = b - a;
    const double lengthSquared = QPointF::dotProduct(ab, ab);
    double along = 0.0;
    if (lengthSquared > 0.0)
        along = QPointF::dotProduct(point - a, ab) / lengthSquared;
    if (t != nullptr)
        *t = along;
    const QPointF foot = a + ab * along;
    return std::hypot(point.x() - foot.x(), point.y() - foot.y());
}

bool ZWIsPointInsideConvexPolygon2D(const double* vertices, int64_t count, QPointF point)
{
    if (vertices == nullptr || count < 3)
        return false;
    // The point is inside when it lies on the same side of every edge. Edges the point lies on (zero
    // cross product) take no side, so a point on the outline counts as inside wherever it lies.
    int side = 0;
    // The index i % count joins the last vertex back to the first, closing the outline.
    for (int64_t i = 1; i <= count; ++i) {
        const double* p0 = vertices + 4 * (i - 1);
        const double* p1 = vertices + 4 * (i % count);
        const double c = (point.y() - p0[1]) * (p1[0] - p0[0]) - (point.x() - p0[0]) * (p1[1] - p0[1]);
        const int edgeSide = c > 0.0 ? 1 : (c < 0.0 ? -1 : 0);
        if (edgeSide == 0)
            continue;
        // The first edge with a side sets the side for all later edges, so either winding order
        // works.
        if (side != 0 && edgeSide != side)
            return false;
        side = edgeSide;
    }
    return true;
}

// A NaN width or height fails the >= test and so returns none. Example: content 2 by 10 becomes 3
// by 11 after the half-pixel growth, then 7 by 11 because the width is still under 5.
std::optional<QRectF> VivuLayerUIPaddedBoundingBox(QRectF content)
{
    if (!(content.width() >= 1.0) || !(content.height() >= 1.0))
        return std::nullopt;
    QRectF box = content.adjusted(-0.5, -0.5, 0.5, 0.5);
    if (box.width() < 5.0)
        box.adjust(-2.0, 0, 2.0, 0);
    if (box.height() < 5.0)
        box.adjust(0, -2.0, 0, 2.0);
    return box;
}

void VivuLayerUIGetVerticesFromRect(double vertices[16], QRectF rect, KMTransform3DRef transform)
{
    const QPointF corners[4] = {rect.topLeft(), rect.topRight(), rect.bottomRight(), rect.bottomLeft()};
    for (int i = 0; i < 4; ++i) {
        double x = corners[i].x();
        double y = corners[i].y();
        double z = 0.0;
        // The transform changes x, y and z in place; each corner starts with z 0 and is stored
        // with w 1.
        KMTransform3DTransformVector(transform, &x, &y, &z);
        double* vertex = vertices + 4 * i;
        vertex[0] = x;
        vertex[1] = y;
        vertex[2] = z;
        vertex[3] = 1.0;
    }
}
