#pragma once

#include "KMTypes.h"

// Start-up of the application framework, once, before any window: registers the creatable classes
// of every layer with the class registry, lowest layer first, and gives the application's render
// settings the graphics memory of `platform` (the handle KMPlatformInitialize answered).
//
// `options` and `reserved` are kept for the framework's own use and must be 0. Calling it again
// does no harm.
//
// It lives in the application layer because it is the one layer that sees every other.
void BrevaneInitialize(int options, int reserved, KMPlatformRef platform);
