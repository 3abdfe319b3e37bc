#include "QBTDevicePreviewDrawing.h"

#include "GlyvexImage.h"
#include "GlyvexPixelKernels.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {

constexpr int kTextFlags = Qt::AlignLeft | Qt::AlignTop;

QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

QColor srgb(double red, double green, double blue, double alpha)
{
    return QColor::fromRgbF(float(red), float(green), float(blue), float(alpha));
}

} // namespace

void QBTDrawBlurredShadow(QPainter& painter, const QRectF& bounds, double blurRadius,
                          const std::function<void(QPainter&)>& paintShape)
{
    const double scale = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const double sigma = blurRadius / 2 * scale;
    const int pad = int(std::ceil(3 * sigma)) + 1;
    const QRectF padded = bounds.adjusted(-pad / scale, -pad / scale, pad / scale, pad / scale);
    const QSize size(int(std::ceil(padded.width() * scale)), int(std::ceil(padded.height() * scale)));
    QImage shape(size, QImage::Format_ARGB32_Premultiplied);
    if (shape.isNull())
        return;
    shape.fill(Qt::transparent);
    {
        QPainter p(&shape);
        p.setRenderHints(painter.renderHints());
        p.scale(scale, scale);
        p.translate(-padded.topLeft());
        paintShape(p);
    }
    if (sigma > 0.01) {
        QImage blurred(size, QImage::Format_ARGB32_Premultiplied);
        const auto in = GlyvexImage::pixelsView(shape.constBits(), size_t(shape.bytesPerLine()), size.width(),
                                                size.height(), false);
        const auto out = GlyvexImage::pixelsView(blurred.bits(), size_t(blurred.bytesPerLine()), size.width(),
                                                 size.height(), true);
        if (!in || !out)
            return;
        std::vector<uint16_t> scratch;
        GlyvexBlurImage(*in, sigma, sigma, 3, *out, scratch);
        shape = blurred;
    }
    shape.setDevicePixelRatio(scale);
    painter.drawImage(padded.topLeft(), shape);
}

QBTDevicePreviewTextStyle QBTDevicePreviewTextStyle::systemFont(double size, bool bold, const QColor& color,
                                                                const QColor& shadowColor, double shadowBlurRadius)
{
    QBTDevicePreviewTextStyle style;
    style.font = QApplication::font();
    style.font.setPixelSize(qMax(1, int(std::lround(size))));
    style.font.setBold(bold);
    style.color = color;
    style.shadowColor = shadowColor;
    style.shadowBlurRadius = shadowBlurRadius;
    return style;
}

QBTDevicePreviewTextStyle QBTDevicePreviewTextStyle::nameStyle(double size)
{
    return systemFont(size, false, withAlpha(Qt::white, 0.62), withAlpha(Qt::black, 0.3), 1);
}

QBTDevicePreviewTextStyle QBTDevicePreviewTextStyle::infoStyle(double size)
{
    return systemFont(size, false, srgb(0.7, 0.9, 1.0, 0.58), withAlpha(Qt::black, 0.3), 1);
}

QBTDevicePreviewTextStyle QBTDevicePreviewTextStyle::baseFormatStyle()
{
    return systemFont(11, true, srgb(0.3, 0.98, 0.93, 0.6), withAlpha(Qt::black, 0.3), 1);
}

QSizeF QBTDevicePreviewTextStyle::measure(const QString& text) const
{
    return QFontMetricsF(font).boundingRect(QRectF(0, 0, 1e6, 1e6), kTextFlags, text).size();
}

void QBTDevicePreviewTextStyle::drawAtPoint(QPainter& painter, const QPointF& point, double boundsHeight,
                                            const QString& text) const
{
    const QSizeF size = measure(text);
    const QRectF rect(QPointF(point.x(), boundsHeight - point.y() - size.height()), size);
    if (shadowColor.alpha() > 0) {
        QBTDrawBlurredShadow(painter, rect, shadowBlurRadius, [&](QPainter& p) {
            p.setFont(font);
            p.setPen(shadowColor);
            p.drawText(rect, kTextFlags, text);
        });
    }
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(rect, kTextFlags, text);
}

void QBTDrawDevicePreviewHint(QPainter& painter, const QPointF& origin, double boundsHeight)
{
    static const QString hint = QStringLiteral("Double-click to edit\nthis screen format");
    const QBTDevicePreviewTextStyle style = QBTDevicePreviewTextStyle::systemFont(10, false, withAlpha(Qt::white, 0.6),
                                                                                  withAlpha(Qt::black, 0.7), 5);
    const QSizeF size = style.measure(hint);
    const QRectF text(QPointF(origin.x(), boundsHeight - origin.y() - size.height()), size);
    QPainterPath bubble;
    bubble.addRoundedRect(text.adjusted(-10, -8, 10, 8), 12, 12);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(bubble, withAlpha(Qt::black, 0.5));
    painter.restore();
    style.drawAtPoint(painter, origin, boundsHeight, hint);
}
