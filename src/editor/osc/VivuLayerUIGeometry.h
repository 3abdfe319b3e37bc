#pragma once

#include <QPointF>
#include <cstdint>

// Plane geometry of the layer control's drags: direction snapping for Shift-drags and the inside test
// of a layer's (possibly turned) box.

// The offset projected onto the nearest of the eight directions at multiples of 45 degrees that points
// the same way; the zero offset comes back unchanged.
QPointF VivuSnapOffsetToStraightLines(QPointF offset);
// The same over the four diagonal directions only (45, 135, 225 and 315 degrees).
QPointF VivuSnapOffsetToDiagonalLines(QPointF offset);

// The distance of `point` from the line through `a` and `b`; `t`, when given, receives the projection
// parameter of the foot point (0 when a equals b).
double VivuDistanceOfPointToLine(double* t, QPointF point, QPointF a, QPointF b);

// Whether `point` lies inside the convex polygon of `count` vertices, each four doubles of which x and
// y are used. A point on an edge counts as inside.
bool ZWIsPointInsideConvexPolygon2D(const double* vertices, int64_t count, QPointF point);
