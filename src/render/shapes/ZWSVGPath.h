#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QStringView>
#include <limits>

// One element of a path in absolute coordinates.
struct ZWSVGPathElement {
    enum Type { MoveTo, LineTo, QuadTo, CubicTo, Close };
    Type type = MoveTo;
    // MoveTo, LineTo: the point; QuadTo: control, end; CubicTo: control 1, control 2, end.
    QPointF points[3];
};

// The path of an SVG shape element as a list of move-to, line-to, quadratic and cubic curve-to and
// close elements in the element's own coordinates. Path data is read with its relative commands,
// shorthand curves and arcs made absolute (arcs become cubic curves); the basic shapes give the
// path SVG defines for them.
class ZWSVGPath {
public:
    const QList<ZWSVGPathElement>& elements() const { return m_elements; }
    bool isEmpty() const { return m_elements.isEmpty(); }

    void moveTo(const QPointF& p);
    void lineTo(const QPointF& p);
    void quadTo(const QPointF& c, const QPointF& p);
    void cubicTo(const QPointF& c1, const QPointF& c2, const QPointF& p);
    // An elliptical arc from `from` to `to` as cubic curves (a line when a radius is 0, or when the
    // numbers are too large to place the arc).
    void arcTo(const QPointF& from, double rx, double ry, double xAxisRotationDegrees, bool largeArc, bool sweep,
               const QPointF& to);
    void close();

    // Every point of the path, control points included; an empty rectangle for an empty path.
    QRectF bounds() const;

    // Path data ("M10 10 h20 v20 z"). Data with an error gives the path up to the error, as SVG
    // renders it; `complete` tells whether the whole text was read. Reading stops once the path
    // holds `maxElements` elements (an arc may add three more).
    static ZWSVGPath fromPathData(QStringView data, bool* complete = nullptr,
                                  qint64 maxElements = std::numeric_limits<qint64>::max());
    // The basic shapes. A rectangle, circle or ellipse with a size of 0 or less has no path.
    static ZWSVGPath fromRect(double x, double y, double width, double height, double rx, double ry);
    static ZWSVGPath fromEllipse(double cx, double cy, double rx, double ry);
    static ZWSVGPath fromLine(const QPointF& from, const QPointF& to);
    // The points of a polyline or polygon (pairs of numbers; an odd last number is ignored).
    static ZWSVGPath fromPoints(const QList<double>& coordinates, bool closed);

private:
    QList<ZWSVGPathElement> m_elements;
};
