/*
 * Maps a clip shadow type to a shadow's colour, offset and blur, with every length multiplied by
 * scale. Type 1 blurs less for text (8 against 32). The custom type copies the given shadow's
 * values only when one is passed. An unknown type, or a custom type with no shadow, leaves the
 * description as constructed.
 */
#include "QBTScaledShadow.h"

#include "QBTShadow.h"

QBTShadowDescription QBTScaledShadowForClipShadowType(quint64 type, const QBTShadow* customShadow, bool text,
                                                      double scale)
{
    QBTShadowDescription shadow;
    switch (type) {
    case QBTClipShadowType1:
        shadow.color = ZWColor::colorWithWhite(0, 0.45);
        shadow.offset = QSizeF(0, 3 * scale);
        shadow.blurRadius = (text ? 8 : 32) * scale;
        break;
    case QBTClipShadowType2:
        shadow.color = ZWColor::colorWithWhite(0, 0.3);
        shadow.offset = QSizeF(0, 0.9 * scale);
        shadow.blurRadius = 2 * scale;
        break;
    case QBTClipShadowType3:
        shadow.color = ZWColor::colorWithWhite(1, 0.75);
        shadow.offset = QSizeF(0, scale);
        shadow.blurRadius = 0;
        break;
    case QBTClipShadowType4:
        shadow.color = ZWColor::colorWithWhite(0, 0.16);
        shadow.offset = QSizeF(0, scale);
        shadow.blurRadius = 12 * scale;
        break;
    case QBTClipShadowTypeCustom:
        if (customShadow) {
            shadow.color = customShadow->color();
            shadow.offset = QSizeF(customShadow->distanceInPoints().x() * scale,
                                   customShadow->distanceInPoints().y() * scale);
            shadow.blurRadius = customShadow->sizeInPoints() * scale;
        }
        break;
    default:
        break;
    }
    // Any case that left the colour invalid, including a custom shadow with an invalid colour,
    // ends with fully transparent black.
    if (!shadow.color.isValid())
        shadow.color = ZWColor::colorWithWhite(0, 0);
    return shadow;
}
