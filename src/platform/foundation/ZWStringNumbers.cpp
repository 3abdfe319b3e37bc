#include "ZWStringNumbers.h"

#include <charconv>
#include <limits>

namespace {

// The ASCII run at the start of `text` that may hold a number, after leading white space.
QByteArray leadingNumberText(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    QByteArray run;
    for (; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.unicode() > 0x7f)
            break;
        const char a = static_cast<char>(c.unicode());
        if (!((a >= '0' && a <= '9') || a == '+' || a == '-' || a == '.' || a == 'e' || a == 'E'))
            break;
        run.append(a);
    }
    return run;
}

} // namespace

qint64 ZWIntegerValue(const QString& text)
{
    const QByteArray run = leadingNumberText(text);
    const char* begin = run.constData();
    const char* end = begin + run.size();
    bool negative = false;
    if (begin != end && (*begin == '+' || *begin == '-')) {
        negative = *begin == '-';
        ++begin;
    }
    quint64 magnitude = 0;
    bool overflow = false;
    for (const char* p = begin; p != end && *p >= '0' && *p <= '9'; ++p) {
        const unsigned digit = static_cast<unsigned>(*p - '0');
        if (magnitude > (std::numeric_limits<quint64>::max() - digit) / 10) {
            overflow = true;
            break;
        }
        magnitude = magnitude * 10 + digit;
    }
    const quint64 limit = negative ? quint64(std::numeric_limits<qint64>::max()) + 1
                                   : quint64(std::numeric_limits<qint64>::max());
    if (overflow || magnitude > limit)
        magnitude = limit;
    if (negative)
        return magnitude == limit ? std::numeric_limits<qint64>::min() : -static_cast<qint64>(magnitude);
    return static_cast<qint64>(magnitude);
}

double ZWDoubleValue(const QString& text)
{
    const QByteArray run = leadingNumberText(text);
    const char* begin = run.constData();
    const char* end = begin + run.size();
    const bool plus = begin != end && *begin == '+';
    if (plus)
        ++begin;
    double value = 0;
    // from_chars takes the longest prefix that is a number ("1.1.0" gives 1.1) and leaves `value`
    // alone when there is none. Out of range: a negative exponent underflows to 0, anything else
    // overflows to infinity, as the platform reads them.
    const std::from_chars_result result = std::from_chars(begin, end, value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        const QByteArray number(begin, result.ptr - begin);
        const qsizetype exponent = number.indexOf('e') >= 0 ? number.indexOf('e') : number.indexOf('E');
        const bool negative = number.startsWith('-');
        if (exponent >= 0 && number.mid(exponent + 1).startsWith('-'))
            return negative ? -0.0 : 0.0;
        return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    }
    return result.ec == std::errc() ? value : 0.0;
}
