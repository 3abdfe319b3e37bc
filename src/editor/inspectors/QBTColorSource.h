#pragma once

#include "ZWColor.h"
#include "ZWObject.h"

class QBTColorable;

// Where a colour comes from, as the colour panel shows and edits it: one of the app's theme colours (a
// colour role), a custom colour, or the value of a data slot. Elements keep it through QBTColorable; a
// screen keeps its tab bar's colour the same way.
struct QBTColorSource {
    // The colour role (QBTClipColorType: 0 base text, 1 highlight, 2 primary, 3 secondary text).
    qint64 clipColorType = 0;
    bool useCustomColor = false;
    ZWColor customColor; // invalid: none
    bool useDataSlotColor = false;
    ZWObjectPtr colorSourceDataSlot;

    static QBTColorSource fromColorable(const QBTColorable& colorable);
    bool operator==(const QBTColorSource& other) const;
};
