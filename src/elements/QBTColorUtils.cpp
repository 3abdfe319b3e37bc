/*
 * Turns number-sign hexadecimal strings into colours and resolves the colour an element shows.
 * styleColorForClip tries the custom colour, then a text data slot, and last asks the element for
 * its role colour. appColorForRole prefers a text data slot's colour string over the root's stored
 * colour. Both read slot strings with colorFromString.
 */
#include "QBTColorUtils.h"

#include "QBTAppRootNodeTraits.h"
#include "QBTClipBaseElement.h"
#include "QBTColorable.h"
#include "QBTDataSlotValue.h"

namespace {

// The value of an ASCII hexadecimal digit, -1 for any other character.
int hexDigitValue(QChar character)
{
    // Only the ASCII digits and the letters a to f in either case count; any other character gives
    // -1.
    const char16_t c = character.unicode();
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

ZWColor QBTColorUtils::colorFromString(const QString& text)
{
    if (text.isEmpty() || text.front() != QLatin1Char('#'))
        return {};
    quint32 rgba = 0;
    // Index 1 skips the sign, and i <= 8 stops after eight digits, so extra digits are ignored.
    // '#FF000080' gives 0xFF000080: red 1, green 0, blue 0, alpha 128/255. '#FFFFFF' gives
    // 0x00FFFFFF: red 0, green 1, blue 1, alpha 1.
    for (qsizetype i = 1; i < text.size() && i <= 8; ++i) {
        const int digit = hexDigitValue(text[i]);
        if (digit < 0)
            break;
        rgba = (rgba << 4) | quint32(digit);
    }
    return ZWColor::colorWithRGBA_sRGB(double((rgba >> 24) & 0xff) / 255.0, double((rgba >> 16) & 0xff) / 255.0,
                                       double((rgba >> 8) & 0xff) / 255.0, double(rgba & 0xff) / 255.0);
}

ZWColor QBTColorUtils::styleColorForClip(const QBTColorable& clip)
{
    if (clip.useCustomColor() && clip.customColor().isValid())
        return clip.customColor();
    if (clip.useDataSlotColor()) {
        const ZWObjectPtr slotObject = clip.colorSourceDataSlot();
        const auto* slot = dynamic_cast<const QBTDataSlotValue*>(slotObject.get());
        // A missing slot object gives an invalid colour and does not fall back to the role colour;
        // a slot that is not a text slot does fall back.
        if (!slotObject)
            return {};
        if (slot && slot->slotType() == QBTDataSlotValue::kQBTDataSlotTypeText)
            return colorFromString(slot->objectValue().toString());
    }
    return clip.appColorForClipColorType(clip.clipColorType());
}

ZWColor QBTColorUtils::appColorForRole(const QBTAppRootNodeTraits* root, qint64 colorType)
{
    ZWColor color;
    ZWObjectPtr slot;
    switch (colorType) {
    case QBTClipColorTypeBaseText:
        color = root ? root->baseTextColor() : ZWColor();
        slot = root ? root->baseTextColorDataSlot() : nullptr;
        break;
    case QBTClipColorTypeHighlight:
        color = root ? root->highlightColor() : ZWColor();
        slot = root ? root->hightlightColorDataSlot() : nullptr;
        break;
    case QBTClipColorTypePrimary:
        color = root ? root->primaryColor() : ZWColor();
        slot = root ? root->primaryColorDataSlot() : nullptr;
        break;
    case QBTClipColorTypeSecondaryText:
        color = root ? root->secondaryTextColor() : ZWColor();
        slot = root ? root->secondaryTextColorDataSlot() : nullptr;
        break;
    // Roles other than the four handled here return black at once, without looking at the root.
    default:
        return ZWColor::black();
    }
    // The slot wins only when its string parses to a valid colour; an empty string or one not
    // starting with '#' leaves the root's stored colour.
    if (const auto* value = dynamic_cast<const QBTDataSlotValue*>(slot.get());
        value && value->slotType() == QBTDataSlotValue::kQBTDataSlotTypeText) {
        const ZWColor fromSlot = colorFromString(value->objectValue().toString());
        if (fromSlot.isValid())
            return fromSlot;
    }
    return color;
}
