#pragma once

#include "ZWColor.h"
#include "ZWShadow.h"

#include <QSizeF>

class QBTShadow;

// Shadow presets of elements and text styles.
enum QBTClipShadowType : quint64 {
    QBTClipShadowTypeNone = 0, // and every value not listed here
    QBTClipShadowType1 = 1,
    QBTClipShadowType2 = 2,
    QBTClipShadowType3 = 3,
    QBTClipShadowType4 = 4,
    QBTClipShadowTypeCustom = 4096, // the values of a QBTShadow
};

// A concrete shadow in pixels, as it is drawn or written into generated code.
struct QBTShadowDescription {
    ZWColor color;
    QSizeF offset{0, 0};
    double blurRadius = 0;

    // The same shadow as a shadow object (text nodes and shapes draw with those).
    ZWShadowPtr toShadow() const { return ZWShadow::create(color, offset, blurRadius); }
};

// The shadow of a preset at a scale (the pixels per point of the format drawn; 1 gives points). `text`
// is true for shadows behind text. The result always has a colour: fully transparent when the preset
// gives none.
QBTShadowDescription QBTScaledShadowForClipShadowType(quint64 type, const QBTShadow* customShadow, bool text,
                                                      double scale);
