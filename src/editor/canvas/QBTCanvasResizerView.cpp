/*
 * Paints an antialiased, filled blue disc across the widget's whole rectangle on a cleared,
 * see-through background.
 */
#include "QBTCanvasResizerView.h"

#include <QPainter>

QBTCanvasResizerView::QBTCanvasResizerView(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

QBTCanvasResizerView::~QBTCanvasResizerView() = default;

void QBTCanvasResizerView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Painting with the Clear mode wipes earlier pixels, so the corners outside the disc stay
    // transparent on the translucent window.
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.fillRect(rect(), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 255));
    painter.drawEllipse(QRectF(rect()));
}
