#pragma once

#include "ZWColor.h"
#include "ZWObject.h"

// The colour choice of coloured elements (multipart button, progress indicator), which
// QBTColorUtils::styleColorForClip resolves: a custom colour, the colour a data slot holds, or the app's
// colour for the element's colour role.
class QBTColorable {
public:
    virtual ~QBTColorable() = default;

    // The element's colour role (QBTClipColorType: 0 base text, 1 highlight, 2 primary, 3 secondary text).
    virtual qint64 clipColorType() const = 0;
    virtual bool useCustomColor() const = 0;
    // The custom colour; an invalid colour when none is set.
    virtual ZWColor customColor() const = 0;
    virtual bool useDataSlotColor() const = 0;
    // The data slot node whose value gives the colour (it implements QBTDataSlotValue), or none.
    virtual ZWObjectPtr colorSourceDataSlot() const = 0;
    // The project's colour for a colour role; elements answer it with the base element's
    // appColorForClipColorType. An invalid colour when there is none.
    virtual ZWColor appColorForClipColorType(qint64 colorType) const = 0;
};
