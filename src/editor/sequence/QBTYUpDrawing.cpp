#include "QBTYUpDrawing.h"

#include "ZWGradient.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

QBTYUpDrawing::QBTYUpDrawing(QPainter& painter, double height) : m_painter(painter)
{
    m_painter.save();
    m_painter.translate(0, height);
    m_painter.scale(1, -1);
}

QBTYUpDrawing::~QBTYUpDrawing()
{
    m_painter.restore();
}

void QBTYUpDrawing::drawText(QPainter& painter, const QString& text, const QPointF& origin, const ZWTextStyle& style)
{
    const QFontMetricsF metrics(style.font);
    const double lineHeight = metrics.height();
    painter.save();
    // Upright again, with the top of the line box at 0.
    painter.translate(origin.x(), origin.y() + lineHeight);
    painter.scale(1, -1);
    ZWDrawText(painter, text, QRectF(0, 0, metrics.horizontalAdvance(text) + 1, lineHeight),
               int(Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip | Qt::TextSingleLine), style);
    painter.restore();
}

double QBTYUpDrawing::textWidth(const QString& text, const ZWTextStyle& style)
{
    return QFontMetricsF(style.font).horizontalAdvance(text);
}

void QBTYUpDrawing::drawImage(QPainter& painter, const QRectF& rect, const QImage& image)
{
    if (image.isNull() || rect.isEmpty())
        return;
    painter.save();
    painter.translate(rect.x(), rect.y() + rect.height());
    painter.scale(1, -1);
    painter.drawImage(QRectF(0, 0, rect.width(), rect.height()), image);
    painter.restore();
}

void QBTYUpDrawing::drawImage(QPainter& painter, const QPointF& origin, const QImage& image)
{
    drawImage(painter, QRectF(origin, QSizeF(image.size()) / image.devicePixelRatio()), image);
}

void QBTYUpDrawing::fillPath(QPainter& painter, const QPainterPath& path, const ZWGradient& gradient, double angle)
{
    // The gradient takes its angle on a screen whose y grows downward; here y grows upward.
    gradient.fillBezierPath(painter, path, -angle);
}
