/*
 * Turns numbers into the text written into generated code. VivuCodeNumber first maps values that
 * are not finite to 0 and clamps the rest. Each formatter then picks the fewest decimals that
 * still hold the value within its tolerance.
 */
#include "VivuNumberFormatting.h"

#include <algorithm>
#include <cmath>

namespace {

bool nearWhole(double value, double tolerance)
{
    return std::fabs(value - std::round(value)) < tolerance;
}

// QString::number with 'f' is locale-independent and rounds like printf.
QString fixed(double value, int decimals)
{
    const QString text = QString::number(value, 'f', decimals);
    // A value that rounds to zero at this precision keeps its sign in the text ("-0.00"); drop it.
    if (text.startsWith(QLatin1Char('-')) && text.count(QLatin1Char('0')) == text.size() - 2)
        return text.mid(1);
    return text;
}

} // namespace

double VivuCodeNumber(double value)
{
    if (!std::isfinite(value))
        return 0.0;
    return std::clamp(value, -kVivuCodeNumberLimit, kVivuCodeNumberLimit);
}

QString VivuStringFromKMFloat(double value)
{
    value = VivuCodeNumber(value);
    constexpr double kTolerance = 0.000001;
    if (nearWhole(value, kTolerance))
        return fixed(std::fabs(value) < kTolerance ? 0.0 : value, 1);
    if (nearWhole(value * 10.0, kTolerance))
        return fixed(value, 1);
    // For example, 0.25 is not within the tolerance of a tenth, because 2.5 is not whole, but 250
    // is, so 0.25 is written as "0.250".
    if (nearWhole(value * 1000.0, kTolerance))
        return fixed(value, 3);
    return fixed(value, 9);
}

QString VivuStringFromKMFloatDisplayCoord(double value)
{
    value = VivuCodeNumber(value);
    constexpr double kTolerance = 0.0051;
    if (nearWhole(value, kTolerance))
        return fixed(std::fabs(value) < kTolerance ? 0.0 : value, 1);
    if (nearWhole(value * 10.0, kTolerance))
        return fixed(value, 1);
    return fixed(value, 2);
}
