/*
 * Paints the gradient preview: the gradient fills the area inside a thin near-black frame, and
 * setting a new gradient only schedules a repaint instead of drawing at once.
 */
#include "VivuGradientView.h"

#include <QPainter>
#include <QPen>

VivuGradientView::VivuGradientView(QWidget* parent)
    : QWidget(parent),
      m_grad(ZWGradient::gradientWithBeginningColor(ZWColor::colorWithRGBA_sRGB(0, 0, 0, 1),
                                                    ZWColor::colorWithRGBA_sRGB(1, 1, 1, 1)))
{
}

void VivuGradientView::setGradient(const ZWGradientPtr& gradient)
{
    m_grad = gradient;
    update();
}

void VivuGradientView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The bounds one point shorter at the bottom edge and one at the top.
    const QRectF rect = QRectF(this->rect()).adjusted(0, 1, 0, -1);
    // The fill is inset one more point on each side, so a 40×20 widget gets a 38×16 fill inside
    // the frame.
    if (m_grad)
        m_grad->fillRect(painter, rect.adjusted(1, 1, -1, -1), 0);
    QPen pen(QColor::fromRgbF(0.1f, 0.1f, 0.1f, 0.88f));
    pen.setWidthF(0.66);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect.adjusted(0.5, 0.5, -0.5, -0.5));
}
