#pragma once

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QSizeF>
#include <QRectF>
#include <QString>
#include <functional>

class QPainter;

// Draws the soft shadow of a shape: `paintShape` paints the shape in the shadow's colour (with the
// painter's coordinates), the result is blurred by a gaussian of standard deviation half `blurRadius` and
// drawn, without offset, through `painter`. `bounds` holds the shape.
void QBTDrawBlurredShadow(QPainter& painter, const QRectF& bounds, double blurRadius,
                          const std::function<void(QPainter&)>& paintShape);

// Fills a rounded rectangle, antialiased, as QPainter::fillPath fills it. Under a painter that only moves and
// scales, the rectangle is drawn once into a kept image for its size and its place within the pixel grid,
// and the kept image is drawn on later repaints. `covered`, a part of the rectangle that the caller paints
// over opaquely afterwards, may be left out.
void QBTFillRoundedRect(QPainter& painter, const QRectF& rect, double radius, const QColor& color,
                        const QRectF& covered = QRectF());

// A text style of the device previews: the system font at a size in points, a colour, and a soft shadow
// right under the text (no offset).
struct QBTDevicePreviewTextStyle {
    QFont font;
    QColor color;
    QColor shadowColor;
    double shadowBlurRadius = 0;

    static QBTDevicePreviewTextStyle systemFont(double size, bool bold, const QColor& color, const QColor& shadowColor,
                                                double shadowBlurRadius);
    // The labels' styles, sharing a shadow of black at alpha 0.3 with blur radius 1: device names in white,
    // sizes and descriptions in light blue, "Base format" in bold green.
    static QBTDevicePreviewTextStyle nameStyle(double size);
    static QBTDevicePreviewTextStyle infoStyle(double size);
    static QBTDevicePreviewTextStyle baseFormatStyle();

    // The size of the text's lines.
    QSizeF measure(const QString& text) const;
    // How far the shadow reaches beyond the text.
    double shadowReach() const;
    // What drawing the text at `point` may touch, its shadow included, in the coordinates of the view (growing
    // downwards): a repaint that does not reach it can leave the text out.
    QRectF boundsAtPoint(const QPointF& point, double boundsHeight, const QString& text) const;
    // Draws the text with the bottom-left corner of its lines at `point`, in coordinates that grow upwards
    // from the bottom of a view `boundsHeight` high.
    void drawAtPoint(QPainter& painter, const QPointF& point, double boundsHeight, const QString& text) const;
};

// The hint of a device that the mouse is over: "Double-click to edit\nthis screen format" with its lines'
// bottom-left corner at `origin` (coordinates growing upwards), on a rounded bubble reaching 10 points
// beyond the text at the sides and 8 above and below.
void QBTDrawDevicePreviewHint(QPainter& painter, const QPointF& origin, double boundsHeight);
