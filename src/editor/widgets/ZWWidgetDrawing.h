#pragma once

// Drawing helpers of the widget kit: colours given as grey levels, the conversion from the y-up
// coordinates the kit's drawing rules are written in, shadows cast by what is drawn, and titles.
//
// Sizes are points, which are the widgets' logical pixels.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <functional>
#include <optional>

class QPainter;

// Grey `white` (red = green = blue) with `alpha`, both 0 … 1.
inline QColor ZWGreyColor(double white, double alpha = 1.0)
{
    return QColor::fromRgbF(float(white), float(white), float(white), float(alpha));
}
inline QColor ZWRGBColor(double red, double green, double blue, double alpha = 1.0)
{
    return QColor::fromRgbF(float(red), float(green), float(blue), float(alpha));
}

// A rectangle given with y growing upward from the bottom edge of a view `height` high, in the
// widget's coordinates (y growing downward from the top edge).
inline QRectF ZWRectFromYUp(const QRectF& rect, double height)
{
    return QRectF(rect.x(), height - rect.y() - rect.height(), rect.width(), rect.height());
}
inline QPointF ZWPointFromYUp(const QPointF& point, double height)
{
    return QPointF(point.x(), height - point.y());
}

// A shadow cast by a drawing: `color` takes the drawing's coverage (its alpha), moved by `offset`
// (y growing downward: (0, 1) is one point below) and blurred by a gaussian of standard deviation
// half `blurRadius`.
struct ZWDrawingShadow {
    QColor color;
    QPointF offset;
    double blurRadius = 0;
};

// Draws `draw` through `painter` with `shadow` under it. `bounds` (the painter's coordinates) holds
// everything `draw` paints; the shadow is made from it at the painter's device pixel ratio. `draw`
// is called twice: once into the shadow's picture, once through `painter`.
void ZWDrawWithShadow(QPainter& painter, const ZWDrawingShadow& shadow, const QRectF& bounds,
                      const std::function<void(QPainter&)>& draw);

// The shadow alone that `draw` casts within `bounds`, as a picture of `scale` device pixels a point to
// be drawn at `*origin` (the shadow's offset included); a null image when the shadow shows nothing.
// Drawings that cast the same shadow many times keep the picture.
QImage ZWCastShadow(const ZWDrawingShadow& shadow, const QRectF& bounds, double scale, QPainter::RenderHints hints,
                    const std::function<void(QPainter&)>& draw, QPointF* origin);

// The system font at `points` (logical pixels, fractions kept) and `weight`.
QFont ZWSystemFontOfSize(double points, QFont::Weight weight = QFont::Normal);

// How a title is drawn: font, colour, an optional shadow, and whether a line too long for its
// rectangle ends in an ellipsis (else it is cut by the rectangle's edge).
struct ZWTextStyle {
    QFont font;
    QColor color;
    std::optional<ZWDrawingShadow> shadow;
    bool truncatesTail = false;
};

// The size of `text` drawn in `style` (its lines' box).
QSizeF ZWTextSize(const QString& text, const ZWTextStyle& style);
// Draws `text` in `rect` with `alignment` (a combination of Qt::Alignment flags).
void ZWDrawText(QPainter& painter, const QString& text, const QRectF& rect, int alignment, const ZWTextStyle& style);
