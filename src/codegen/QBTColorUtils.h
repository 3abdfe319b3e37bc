#pragma once

#include "ZWColor.h"

#include <QString>

// Colour strings as data slots hold them ("#RRGGBBAA": a number sign and eight hexadecimal digits).
class QBTColorUtils {
public:
    // The colour of "#RRGGBBAA" (sRGB, components divided by 255). The hexadecimal digits after "#" are
    // read as one 32-bit number: at most eight are read, reading stops at the first other character, and
    // nothing readable gives 0 (transparent black). So "#RRGGBB" reads as 00RRGGBB. An invalid colour for
    // an empty text or one that does not start with "#".
    static ZWColor colorFromString(const QString& text);
};
