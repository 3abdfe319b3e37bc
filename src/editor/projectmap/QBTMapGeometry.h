#pragma once

#include "ZWWidgetDrawing.h"

#include <QPointF>
#include <QRectF>

// The project map keeps its blocks' centre points with y growing upwards (a block "below y = 100" has a
// smaller y); the map's scene shows the point (x, y) at (x, −y). Inside a block, drawings are given as
// rectangles measured from the block's bottom left corner, y up; a block `blockHeight` high draws the
// rectangle (x, y, w, h) at (x, blockHeight − y − h) from its top left corner.
inline QRectF QBTMapRectFromYUp(const QRectF& rect, double blockHeight)
{
    return ZWRectFromYUp(rect, blockHeight);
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
