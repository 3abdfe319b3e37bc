/*
 * Reads the "#RRGGBBAA" colour strings of data slots into sRGB colours at design time. The
 * exported apps repeat the same reading through QBTColorConversionCode.
 */
#include "QBTColorUtils.h"

namespace {

// Only ASCII hexadecimal digits count. Any other character, full-width digits included, gives -1,
// which ends the read.
int hexDigitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

} // namespace

ZWColor QBTColorUtils::colorFromString(const QString& text)
{
    if (text.isEmpty() || text.at(0) != QLatin1Char('#'))
        return ZWColor();
    quint32 value = 0;
    for (qsizetype i = 1; i < text.size() && i <= 8; ++i) {
        const int digit = hexDigitValue(text.at(i));
        if (digit < 0)
            break;
        // Eight digits fill the 32 bits exactly, so nothing is shifted out.
        value = (value << 4) | quint32(digit);
    }
    return ZWColor::colorWithRGBA_sRGB(((value >> 24) & 0xff) / 255.0, ((value >> 16) & 0xff) / 255.0,
                                       ((value >> 8) & 0xff) / 255.0, (value & 0xff) / 255.0);
}
