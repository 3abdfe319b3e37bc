#pragma once

#include <QPainterPath>
#include <QRectF>

// A rectangle with rounded corners: quarter circles of radius `rounding` (at most half the shorter
// side; 0 or less gives square corners). An empty or invalid rectangle gives an empty path.
QPainterPath ZWBezierPathWithRoundedRect(const QRectF& rect, double rounding);
