/*
 * Converts colours between the model's ZWColor, Qt's QColor and cairo's source colour, always
 * through the sRGB components.
 */
#include "ZWColorHelpers.h"

#include <cairo.h>

QColor ZWQColorFromColor(const ZWColor& color)
{
    const auto c = color.rgba_sRGB();
    // Components are clamped to 0…1 first, so out-of-range sRGB values reach Qt as the nearest
    // in-range value.
    return QColor::fromRgbF(float(qBound(0.0, c[0], 1.0)), float(qBound(0.0, c[1], 1.0)),
                            float(qBound(0.0, c[2], 1.0)), float(qBound(0.0, c[3], 1.0)));
}

ZWColor ZWColorFromQColor(const QColor& color)
{
    if (!color.isValid())
        return ZWColor();
    // toRgb converts colours held in other specs, such as HSV, before their RGB components are
    // read.
    const QColor rgb = color.toRgb();
    return ZWColor::colorWithRGBA_sRGB(rgb.redF(), rgb.greenF(), rgb.blueF(), rgb.alphaF());
}

void ZWCairoSetSourceColor(cairo_t* cr, const ZWColor& color)
{
    if (!cr)
        return;
    const auto c = color.rgba_sRGB();
    cairo_set_source_rgba(cr, c[0], c[1], c[2], c[3]);
}
