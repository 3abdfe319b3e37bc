/*
 * Paints a shallow recess. The fill and the outline of one rounded path, radius 5, are each drawn
 * with a white unblurred shadow one point lower, which shows as a light edge under the box. A
 * thin, faint line then runs just inside the top edge, 2.5 points in from each end.
 */
#include "VivuRecessedBoxView.h"

#include "ZWBezierPathHelpers.h"
#include "ZWWidgetDrawing.h"

#include <QPainter>

VivuRecessedBoxView::VivuRecessedBoxView(QWidget* parent) : QWidget(parent) {}

VivuRecessedBoxView::~VivuRecessedBoxView() = default;

void VivuRecessedBoxView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The bounds inset by 1.5 and moved 1 point up.
    const QRectF box = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5).translated(0, -1);
    const QPainterPath path = ZWBezierPathWithRoundedRect(box, 5);
    const QColor tint = ZWRGBColor(0, 0.08, 0.18, 0.11);
    const ZWDrawingShadow edge{Qt::white, QPointF(0, 1), 0};
    // The box grown by one point on each side is the area handed to each shadow drawing.
    const QRectF reach = box.adjusted(-1, -1, 1, 1);
    ZWDrawWithShadow(painter, edge, reach, [&](QPainter& p) { p.fillPath(path, tint); });
    ZWDrawWithShadow(painter, edge, reach, [&](QPainter& p) { p.strokePath(path, QPen(tint, 1.0)); });

    // The inner top line, half a point inside the top edge.
    const double y = box.top() + 0.5;
    // FlatCap keeps the line's ends exactly 2.5 points in from the box's sides.
    painter.setPen(QPen(ZWRGBColor(0, 0.03, 0.05, 0.03), 0.7, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(QPointF(box.left() + 2.5, y), QPointF(box.right() - 2.5, y));
}
