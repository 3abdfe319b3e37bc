#include "EDUIShadowedPath.h"

#include "ZWWidgetDrawing.h"

#include <QPainter>
#include <algorithm>
#include <array>
#include <cmath>

double EDUIShadowReach(const ZWShadow* shadow)
{
    if (!shadow)
        return 0;
    const QSizeF offset = shadow->shadowOffset();
    return std::ceil(shadow->shadowBlurRadius() + std::max(std::abs(offset.width()), std::abs(offset.height())));
}

void EDUIDrawPathWithShadow(QPainter& painter, const QPainterPath& path, const QBrush& fill, const QPen& pen,
                            const ZWShadow* shadow)
{
    const auto draw = [&](QPainter& on) {
        on.setRenderHint(QPainter::Antialiasing);
        on.fillPath(path, fill);
        if (pen.style() != Qt::NoPen)
            on.strokePath(path, pen);
    };
    const std::array<double, 4> rgba = shadow ? shadow->shadowColor().rgba() : std::array<double, 4>{};
    if (!shadow || !(rgba[3] > 0)) {
        draw(painter);
        return;
    }
    const ZWDrawingShadow cast{QColor::fromRgbF(float(rgba[0]), float(rgba[1]), float(rgba[2]), float(rgba[3])),
                               QPointF(shadow->shadowOffset().width(), shadow->shadowOffset().height()),
                               shadow->shadowBlurRadius()};
    const double stroke = pen.style() != Qt::NoPen ? pen.widthF() : 0;
    ZWDrawWithShadow(painter, cast, path.boundingRect().adjusted(-stroke, -stroke, stroke, stroke), draw);
}
