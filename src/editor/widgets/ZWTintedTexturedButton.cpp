/*
 * Paints a rounded grey plate under the stock push-button drawing. The painter is closed in its
 * own scope before QPushButton::paintEvent opens another painter on the same widget.
 */
#include "ZWTintedTexturedButton.h"

#include "ZWBezierPathHelpers.h"
#include "ZWWidgetDrawing.h"

#include <QPainter>

ZWTintedTexturedButton::ZWTintedTexturedButton(QWidget* parent) : QPushButton(parent) {}

ZWTintedTexturedButton::ZWTintedTexturedButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {}

ZWTintedTexturedButton::~ZWTintedTexturedButton() = default;

void ZWTintedTexturedButton::paintEvent(QPaintEvent* event)
{
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Inset 1 across and 1.5 down, moved 1 point up.
        const QRectF plate = QRectF(rect()).adjusted(1, 1.5, -1, -1.5).translated(0, -1);
        // For a 100 by 30 button the plate spans x 1 to 99 and y 0.5 to 27.5, with corners of
        // radius 3.
        painter.fillPath(ZWBezierPathWithRoundedRect(plate, 3), ZWGreyColor(0.43, 0.88));
    }
    QPushButton::paintEvent(event);
}
