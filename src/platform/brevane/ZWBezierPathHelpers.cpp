/*
 * Builds a rounded-rectangle path, clamping the corner radius: for a 100×40 rectangle a rounding
 * of 30 becomes 20, and NaN or negative rounding gives square corners.
 */
#include "ZWBezierPathHelpers.h"

#include <algorithm>
#include <cmath>

QPainterPath ZWBezierPathWithRoundedRect(const QRectF& rect, double rounding)
{
    QPainterPath path;
    if (rect.isEmpty() || !std::isfinite(rect.width()) || !std::isfinite(rect.height()))
        return path;
    const double half = std::min(rect.width(), rect.height()) / 2;
    const double radius = std::isfinite(rounding) ? std::clamp(rounding, 0.0, half) : 0.0;
    if (radius <= 0)
        path.addRect(rect);
    else
        path.addRoundedRect(rect, radius, radius);
    return path;
}
