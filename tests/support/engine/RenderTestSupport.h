#pragma once

#include "PixelTestSupport.h"
#include "ZWStyledShape.h"

#include <QList>
#include <QPointF>

// Shapes the render tests draw with (the pixel helpers come with PixelTestSupport.h).

// A shape made of straight segments through `points` (open unless `closed`).
ZWStyledShapePtr RenderTestPolyline(const QList<QPointF>& points, bool closed = false);
