#pragma once

#include <QPointF>
#include <QtGlobal>

// One segment of a curve list: its type followed by five points, end point first. Types: 0 straight
// (only start and end count), 3 cubic Bézier through the two control points, 4 and 6 the automatic
// (Hermite) kinds whose control points the curve list computes; any other non-zero type is drawn as a
// Bézier. The fourth point is carried along unused.
struct KMCurveSegment {
    quint64 type = 0;
    QPointF endPoint;
    QPointF controlPoint1; // the handle leaving the start
    QPointF controlPoint2; // the handle arriving at the end
    QPointF reservedPoint;
    QPointF startPoint;

    // Points compare exactly (QPointF's own == is fuzzy).
    static bool samePoint(const QPointF& a, const QPointF& b) { return a.x() == b.x() && a.y() == b.y(); }
    bool operator==(const KMCurveSegment& o) const
    {
        return type == o.type && samePoint(endPoint, o.endPoint) && samePoint(controlPoint1, o.controlPoint1) &&
               samePoint(controlPoint2, o.controlPoint2) && samePoint(reservedPoint, o.reservedPoint) &&
               samePoint(startPoint, o.startPoint);
    }
    bool operator!=(const KMCurveSegment& o) const { return !(*this == o); }
};
