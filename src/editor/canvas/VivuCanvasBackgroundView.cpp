/*
 * Fills each exposed area with a fixed dark grey, and sets the opaque-paint attribute since
 * nothing beneath it needs drawing.
 */
#include "VivuCanvasBackgroundView.h"

#include "ZWWidgetDrawing.h"

#include <QPaintEvent>
#include <QPainter>

VivuCanvasBackgroundView::VivuCanvasBackgroundView(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

VivuCanvasBackgroundView::~VivuCanvasBackgroundView() = default;

void VivuCanvasBackgroundView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    // Only the exposed rectangle is painted.
    painter.fillRect(event->rect(), ZWGreyColor(0.17));
}
