#pragma once

#include <QVariant>

// True when `value` holds a number (booleans count, as the platform's number objects do).
bool ZWVariantIsNumber(const QVariant& value);
