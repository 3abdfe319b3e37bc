#pragma once

#include "KMTypes.h"

#include <QPointF>
#include <QRectF>
#include <cstdint>
#include <optional>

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

// The box a layer control draws, hits and tracks around content of the given box (the layer's own
// coordinates): none when the content is under one pixel wide or high; otherwise grown by 0.5 on every
// side, and by 2.0 more on both ends of an axis still under 5.0 long, so small layers stay graspable.
std::optional<QRectF> VivuLayerUIPaddedBoundingBox(QRectF content);

// The rectangle's corners carried by `transform` (none: unchanged), four doubles each (x, y, z, 1), in
// the order (left, top), (right, top), (right, bottom), (left, bottom).
void VivuLayerUIGetVerticesFromRect(double vertices[16], QRectF rect, KMTransform3DRef transform);
