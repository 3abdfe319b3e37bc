#pragma once

// A small pool of worker threads for splitting large pixel jobs into bands. Internal.

#include <functional>

// The number of bands worth using for `rows` rows of `pixelsPerRow` pixels: 1 for small jobs.
int KMParallelBandCount(long rows, long pixelsPerRow);
// The threads a parallel job runs on: the workers and the calling thread.
int KMParallelThreadCount();
// Runs body(0) … body(count − 1), spread over the workers and the calling thread; returns when all are
// done. Calls from inside a body run serially.
void KMParallelFor(int count, const std::function<void(int)>& body);
