/*
 * Finds where map segments cross and where a line leaving a block meets the block's edge.
 * QBTMapBorderPoint walks the four edges of an exit rectangle and asks lineSegmentIntersects about
 * each one. That function turns away zero-length segments and shared end points, then hands the
 * pair to get_line_intersection, which solves both segments as parametric lines and keeps only a
 * crossing that lies on both.
 */
#include "QBTMapGeometry.h"

#include <array>
#include <cmath>

bool get_line_intersection(double* outX, double* outY, const QPointF& p0, const QPointF& p1, const QPointF& p2,
                           const QPointF& p3)
{
    const QPointF s1 = p1 - p0;
    const QPointF s2 = p3 - p2;
    // The cross product of the two directions; it is zero when they are parallel or collinear.
    const double den = -s2.x() * s1.y() + s1.x() * s2.y();
    // Parallel or degenerate segments: no single crossing, and nothing to divide by.
    if (den == 0 || !std::isfinite(den))
        return false;
    const double s = (-s1.y() * (p0.x() - p2.x()) + s1.x() * (p0.y() - p2.y())) / den;
    const double t = (s2.x() * (p0.y() - p2.y()) - s2.y() * (p0.x() - p2.x())) / den;
    if (!std::isfinite(s) || !std::isfinite(t))
        return false;
    // t is the position along p0–p1 and s the position along p2–p3, each 0 at the start and 1 at
    // the end. Example: (0,0)–(2,2) against (0,2)–(2,0) gives den −8, s = t = 0.5 and the point
    // (1,1).
    if (s < 0 || s > 1 || t < 0 || t > 1)
        return false;
    if (outX)
        *outX = p0.x() + t * s1.x();
    if (outY)
        *outY = p0.y() + t * s1.y();
    return true;
}

bool lineSegmentIntersects(QPointF* out, const QPointF& a, const QPointF& b, const QPointF& c, const QPointF& d)
{
    if (a == b || c == d || a == c || b == c || a == d || b == d)
        return false;
    double x = 0;
    double y = 0;
    if (!get_line_intersection(&x, &y, a, b, c, d))
        return false;
    if (out)
        *out = QPointF(x, y);
    return true;
}

QRectF QBTMapExitRect(const QRectF& blockRect)
{
    // Example: a block (0, 0, 100, 60) gives (4, 7, 92, 36).
    return QRectF(blockRect.x() + 4, blockRect.y() + 7, blockRect.width() - 8, blockRect.height() - 24);
}

std::optional<QPointF> QBTMapBorderPoint(const QRectF& exitRect, const QPointF& farPoint)
{
    const QPointF middle = exitRect.center();
    const double x = exitRect.x();
    const double y = exitRect.y();
    const double w = exitRect.width();
    const double h = exitRect.height();
    const std::array<QPointF, 4> corners = {QPointF(x, y), QPointF(x + w, y), QPointF(x + w, y + h), QPointF(x, y + h)};
    for (size_t i = 0; i < corners.size(); ++i) {
        QPointF crossing;
        // Edges run from corner i to corner i + 1, and the last wraps back to the first; the first
        // edge crossed wins.
        if (lineSegmentIntersects(&crossing, middle, farPoint, corners[i], corners[(i + 1) % corners.size()]))
            return crossing;
    }
    return std::nullopt;
}
