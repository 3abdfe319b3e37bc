#pragma once

#include "ZWColor.h"

#include <QString>

class QBTAppRootNodeTraits;
class QBTColorable;

// Colour strings as data slots hold them ("#RRGGBBAA": a number sign and eight hexadecimal digits). The
// exported apps read them with the code of QBTColorConversionCode (src/codegen), exactly as
// colorFromString reads them at design time.
class QBTColorUtils {
public:
    // The colour of "#RRGGBBAA" (sRGB, components divided by 255). The hexadecimal digits after "#" are
    // read as one 32-bit number: at most eight are read, reading stops at the first other character, and
    // nothing readable gives 0 (transparent black). So "#RRGGBB" reads as 00RRGGBB. An invalid colour for
    // an empty text or one that does not start with "#".
    static ZWColor colorFromString(const QString& text);

    // The colour a coloured element shows: its custom colour when it uses one and has one; else, when it
    // uses a data slot's colour and the slot is a text slot (or none is chosen), the colour of the slot's
    // value (invalid when there is no slot or no colour string); else the app's colour for its role.
    static ZWColor styleColorForClip(const QBTColorable& clip);

    // The app's colour of a colour role (0 base text, 1 highlight, 2 primary, 3 secondary text): the
    // value of the role's data slot when it is a text slot holding a colour string, else the root's
    // stored colour (invalid without a root). Black for any other role.
    static ZWColor appColorForRole(const QBTAppRootNodeTraits* root, qint64 colorType);

};
