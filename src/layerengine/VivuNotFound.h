#pragma once

#include <QtGlobal>
#include <limits>

// Indexes and frames that are not found: the largest signed 64-bit integer.
inline constexpr qint64 VivuNotFound = std::numeric_limits<qint64>::max();
