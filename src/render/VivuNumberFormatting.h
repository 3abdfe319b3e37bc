#pragma once

#include <QString>

// Numbers written into generated source code. Both are locale-independent (the decimal point is
// always "."), never write a negative zero, and write 0.0 for a number that is not finite, so the
// generated code always compiles.

// Colour components, line widths, gradient positions and end points: "%.1f" for a value within
// 0.000001 of a whole number or of a tenth, "%.3f" within 0.000001 of a thousandth, else "%.9f".
QString VivuStringFromKMFloat(double value);

// Coordinates: "%.1f" for a value within 0.0051 of a whole number (or ten times the value within
// 0.0051 of one), else "%.2f".
QString VivuStringFromKMFloatDisplayCoord(double value);
