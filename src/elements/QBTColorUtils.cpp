#include "QBTColorUtils.h"

#include "QBTColorable.h"
#include "QBTDataSlotValue.h"

namespace {

// The value of an ASCII hexadecimal digit, -1 for any other character.
int hexDigitValue(QChar character)
{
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
        if (!slotObject)
            return {};
        if (slot && slot->slotType() == QBTDataSlotValue::kQBTDataSlotTypeText)
            return colorFromString(slot->objectValue().toString());
    }
    return clip.appColorForClipColorType(clip.clipColorType());
}
