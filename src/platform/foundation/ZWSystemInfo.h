#pragma once

#include <QString>

// Time and machine information.

// Seconds on a monotonic clock (never goes back, unaffected by changes of the wall clock), as a
// double; only differences between two readings mean anything.
double ZWReferenceTimeGetCurrent();

// The machine's model name ("ThinkPad X1 Carbon Gen 9", "Raspberry Pi 4 Model B Rev 1.4"), or a
// null string when the system does not tell.
QString ZWGetSystemModel();

// The operating system's version as "major.minor.patch" ("12.0.0"; missing parts are 0) when the
// system reports it as numbers, otherwise the system's own version text.
QString ZWGetSystemOSVersion();

// The operating system's name without its version: "macOS", "Debian GNU/Linux", "Ubuntu"; the system's
// own product name when it cannot be told apart from the version.
QString ZWGetSystemOSName();
