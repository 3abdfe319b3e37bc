/*
 * Keeps one fill colour and paints the widget's whole rectangle with it on every paint; setting
 * the colour schedules a repaint.
 */
#include "ZWSimpleBackgroundView.h"

#include <QPainter>

ZWSimpleBackgroundView::ZWSimpleBackgroundView(QWidget* parent) : QWidget(parent)
{
}

void ZWSimpleBackgroundView::setBackgroundColor(const QColor& color)
{
    m_backgroundColor = color;
    update();
}

void ZWSimpleBackgroundView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_backgroundColor);
}
