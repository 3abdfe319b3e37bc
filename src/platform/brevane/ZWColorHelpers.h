#pragma once

#include "ZWColor.h"

#include <QColor>

typedef struct _cairo cairo_t;

// Conversions between the model's colour and the drawing libraries. A missing colour is transparent
// black; components are the colour's sRGB ones.
QColor ZWQColorFromColor(const ZWColor& color);
// An sRGB colour from a Qt colour; an invalid Qt colour gives no colour.
ZWColor ZWColorFromQColor(const QColor& color);
void ZWCairoSetSourceColor(cairo_t* cr, const ZWColor& color);
