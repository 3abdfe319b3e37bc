#pragma once

#include "ZWWidgetDrawing.h"

#include <QPointF>
#include <QRectF>
#include <optional>

// The project map keeps its blocks' centre points with y growing upwards (a block "below y = 100" has a
// smaller y); the map's scene shows the point (x, y) at (x, −y). Inside a block, drawings are given as
// rectangles measured from the block's bottom left corner, y up; a block `blockHeight` high draws the
// rectangle (x, y, w, h) at (x, blockHeight − y − h) from its top left corner.
inline QRectF QBTMapRectFromYUp(const QRectF& rect, double blockHeight)
{
    return ZWRectFromYUp(rect, blockHeight);
}

// A point given y up from the bottom left corner of `rect` (a rectangle drawn y down), as a point of
// the same coordinates as `rect`.
inline QPointF QBTMapPointFromYUpInRect(const QPointF& point, const QRectF& rect)
{
    return QPointF(rect.left() + point.x(), rect.bottom() - point.y());
}

// A centre point (y up) as a scene point (y down), and back.
inline QPointF QBTMapScenePointFromCenterPoint(const QPointF& center)
{
    return QPointF(center.x(), -center.y());
}

inline QPointF QBTMapCenterPointFromScenePoint(const QPointF& scene)
{
    return QPointF(scene.x(), -scene.y());
}

// A scene rectangle (y down) in map coordinates (y up, the origin at the bottom left corner), and back.
inline QRectF QBTMapRectFromSceneRect(const QRectF& scene)
{
    return QRectF(scene.left(), -scene.bottom(), scene.width(), scene.height());
}

inline QRectF QBTMapSceneRectFromMapRect(const QRectF& map)
{
    return QRectF(map.left(), -(map.y() + map.height()), map.width(), map.height());
}

// Whether the segments p0–p1 and p2–p3 meet (end points included); where they do, the point goes to
// outX and outY when given. Parallel, collinear and zero-length segments answer false.
bool get_line_intersection(double* outX, double* outY, const QPointF& p0, const QPointF& p1, const QPointF& p2,
                           const QPointF& p3);

// The segments a–b and c–d meet: false at once when a segment has no length or the two share an end
// point, even when they cross there.
bool lineSegmentIntersects(QPointF* out, const QPointF& a, const QPointF& b, const QPointF& c, const QPointF& d);

// Where a line drawn behind the blocks leaves a block (map coordinates, y up): the block's rectangle
// inset by 4 left and right and by 7 top and bottom, then 10 shorter with its origin kept.
QRectF QBTMapExitRect(const QRectF& blockRect);

// The point where the segment from the middle of `exitRect` to `farPoint` crosses the rectangle's edge,
// testing the bottom, right, top and left edges in that order; none when it crosses none (the far point
// lies inside).
std::optional<QPointF> QBTMapBorderPoint(const QRectF& exitRect, const QPointF& farPoint);
