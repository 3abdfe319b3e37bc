#pragma once

// Copies for large pixel jobs. Internal.

#include <cstddef>

// Copies `bytes` bytes (a multiple of 4) with stores that go past the caches where the processor has
// them: for large copies whose target is not read again soon, which would otherwise push other data out
// of the caches and read every target line before writing it. Call KMStreamingCopyDone on the same
// thread before other threads read the target.
void KMStreamingCopy(void* to, const void* from, size_t bytes);
void KMStreamingCopyDone();
