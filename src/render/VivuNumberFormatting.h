#pragma once

#include "ZWStringFormat.h"

#include <QString>
#include <QVariant>
#include <type_traits>

// Numbers written into generated source code and resources. Every number a code writer writes passes
// through VivuCodeNumber: a number that is not finite becomes 0, and a finite one is held within the
// range every target's number types take (an int of 32 bits, a float, a CGFloat), so each literal
// compiles and means what it says.
constexpr double kVivuCodeNumberLimit = 2147483647.0;
double VivuCodeNumber(double value);

// ZWFormat for generated code: each floating-point argument (also one held in a QVariant) goes through
// VivuCodeNumber first.
template <class T> auto VivuCodeArgument(const T& value)
{
    if constexpr (std::is_floating_point_v<T>)
        return VivuCodeNumber(double(value));
    else if constexpr (std::is_same_v<T, QVariant>)
        return value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float
                   ? QVariant(VivuCodeNumber(value.toDouble()))
                   : value;
    else
        return ZWFormatArg(value);
}
template <class... A> QString VivuCodeFormat(const QString& format, const A&... args)
{
    return ZWStringWithFormat(format, QList<ZWFormatArg>{ZWFormatArg(VivuCodeArgument(args))...});
}

// Both are locale-independent (the decimal point is always "."), never write a negative zero, and
// take the number through VivuCodeNumber.

// Colour components, line widths, gradient positions and end points: "%.1f" for a value within
// 0.000001 of a whole number or of a tenth, "%.3f" within 0.000001 of a thousandth, else "%.9f".
QString VivuStringFromKMFloat(double value);

// Coordinates: "%.1f" for a value within 0.0051 of a whole number (or ten times the value within
// 0.0051 of one), else "%.2f".
QString VivuStringFromKMFloatDisplayCoord(double value);
