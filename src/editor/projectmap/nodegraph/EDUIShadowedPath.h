#pragma once

#include "ZWShadow.h"

#include <QBrush>
#include <QPainterPath>
#include <QPen>

class QPainter;

// Fills and strokes `path` over its shadow: the path's shape in the shadow's colour, moved by the
// shadow's offset (y down, as the painter draws) and blurred over the blur radius. No shadow, or one
// with no colour showing, draws the path alone.
void EDUIDrawPathWithShadow(QPainter& painter, const QPainterPath& path, const QBrush& fill, const QPen& pen,
                            const ZWShadow* shadow);

// How far a shadow reaches beyond what casts it, on each side (offset and blur), for bounding boxes.
double EDUIShadowReach(const ZWShadow* shadow);
