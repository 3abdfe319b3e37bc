#pragma once

#include <QString>

// Numbers read from the start of a text the way the platform's strings read them: leading white
// space is skipped, then an optional sign and as many characters as form a number; whatever follows
// is ignored. Text that does not start with a number reads as 0.
//
//   ZWIntegerValue("v0") == 0, ZWIntegerValue("83abc") == 83, ZWIntegerValue(" -7") == -7
//   ZWDoubleValue("1.1.0") == 1.1, ZWDoubleValue("2.3.1") == 2.3, ZWDoubleValue("abc") == 0
//
// Integers beyond the 64-bit range saturate at its ends.
qint64 ZWIntegerValue(const QString& text);
double ZWDoubleValue(const QString& text);
