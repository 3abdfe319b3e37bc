/*
 * Copies a colour source out of a colourable field by field, and compares two sources over the
 * same five fields.
 */
#include "QBTColorSource.h"

#include "QBTColorable.h"

QBTColorSource QBTColorSource::fromColorable(const QBTColorable& colorable)
{
    QBTColorSource source;
    source.clipColorType = colorable.clipColorType();
    source.useCustomColor = colorable.useCustomColor();
    source.customColor = colorable.customColor();
    source.useDataSlotColor = colorable.useDataSlotColor();
    source.colorSourceDataSlot = colorable.colorSourceDataSlot();
    return source;
}

bool QBTColorSource::operator==(const QBTColorSource& other) const
{
    // Every field counts, including the custom colour and the slot while their use flags are off,
    // so two sources that show the same colour can still compare unequal.
    return clipColorType == other.clipColorType && useCustomColor == other.useCustomColor
           && customColor == other.customColor && useDataSlotColor == other.useDataSlotColor
           && colorSourceDataSlot == other.colorSourceDataSlot;
}
