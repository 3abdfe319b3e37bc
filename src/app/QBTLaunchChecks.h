#pragma once

#include "KMPlatform.h"

#include <QString>
#include <optional>

// The checks of the application's launch, as pure decisions. The launch (QBTAppDelegate) logs,
// alerts and ends the process as they decide.

// The operating-system versions with known incompatibilities: 10.12.0, 10.12.1, 10.12.2 and 10.10.5.
bool QBTIsUnsupportedOSVersion(int major, int minor, int patch);

// The rendering library is recent enough: 1.0.86 is the oldest version accepted (any 1.x.y with
// x > 0, and every major version above 1).
bool QBTIsRenderingLibraryVersionAccepted(const KMLibraryVersionInfo& version);

// Checks the static library's identifier ("gorvane::v0.83"): it must start with "gorvane::" and hold
// a "." after that; the major number (the integer value of the text up to the "."; "v0" reads as 0)
// must not be 0 or the minor number (after the ".") must be above 80. Logs as it goes and answers 0
// when accepted, else the status the process ends with (2).
int QBTCheckStaticLibraryID(const QString& identifier);

// Whether the installed Android Zavira (its short version string; none when it is not installed) is
// too old: its leading decimal value is above 0 and below 1.2.
bool QBTAndroidZaviraNeedsUpdate(const std::optional<QString>& shortVersionString);
