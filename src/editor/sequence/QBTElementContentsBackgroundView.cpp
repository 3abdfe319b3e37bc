/*
 * Paints the element-contents backdrop: a horizontal gradient whose stops are placed in points and
 * turned into fractions of the gradient's length, then a thin separator line.
 */
#include "QBTElementContentsBackgroundView.h"

#include "QBTYUpDrawing.h"

#include <QLinearGradient>
#include <QPainter>
#include <algorithm>

QBTElementContentsBackgroundView::QBTElementContentsBackgroundView(QWidget* parent) : QWidget(parent)
{
    // Left unfilled so the parent shows through the translucent shade.
    setAutoFillBackground(false);
}

void QBTElementContentsBackgroundView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    QBTYUpDrawing upward(painter, height());
    const double w = width();
    // The stops are at fixed points; a view narrower than the band shows the band's start.
    const double reach = std::max(w, 114.0);
    QLinearGradient shade(0, 0, reach, 0);
    shade.setColorAt(0.0, ZWGreyColor(0, 0.2));
    shade.setColorAt(97.0 / reach, ZWGreyColor(0, 0.2));
    shade.setColorAt(105.5 / reach, ZWGreyColor(0, 0.24));
    shade.setColorAt(114.0 / reach, ZWGreyColor(0, 0.34));
    shade.setColorAt(1.0, ZWGreyColor(0, 0.34));
    painter.fillRect(QRectF(0, 0, w, height()), shade);
    // Drawn after the gradient so the line sits on top of it.
    painter.fillRect(QRectF(112.8, 0, 0.9, height()), ZWGreyColor(0, 0.13));
}
