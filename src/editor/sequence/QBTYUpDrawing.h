#pragma once

// Drawing in a view whose drawing rules are written y-up: origin at the bottom left corner, y growing
// upward. The painter is turned over once, so rectangles, paths, clips and transforms are used as
// written; text and pictures, which would come out upside down, are drawn upright by the calls below.
//
// The calls take the painter they draw with, so they also serve inside ZWDrawWithShadow's drawing,
// whose shadow picture is made in the same (turned) coordinates. Shadow offsets are then y-up too:
// (0, -1) casts the shadow one point down.

#include "ZWWidgetDrawing.h"

class QPainter;
class QPainterPath;
class ZWGradient;

class QBTYUpDrawing {
public:
    // Turns `painter` over for a view `height` points high until this object goes away.
    QBTYUpDrawing(QPainter& painter, double height);
    ~QBTYUpDrawing();
    QBTYUpDrawing(const QBTYUpDrawing&) = delete;
    QBTYUpDrawing& operator=(const QBTYUpDrawing&) = delete;

    // `text` on one line with the bottom left corner of its line box at `origin`.
    static void drawText(QPainter& painter, const QString& text, const QPointF& origin, const ZWTextStyle& style);
    // The advance width of `text` in `style`.
    static double textWidth(const QString& text, const ZWTextStyle& style);
    // The whole of `image`, upright, into `rect`.
    static void drawImage(QPainter& painter, const QRectF& rect, const QImage& image);
    // The whole of `image` at its size in points with its bottom left corner at `origin`.
    static void drawImage(QPainter& painter, const QPointF& origin, const QImage& image);
    // Fills `path` with `gradient` running at `angle` degrees: 0 left to right, 90 bottom to top.
    static void fillPath(QPainter& painter, const QPainterPath& path, const ZWGradient& gradient, double angle);

private:
    QPainter& m_painter;
};
