#pragma once

#include <cstddef>

// The bytes of stack left to the calling thread below the caller's frame: readers that recurse once
// per level of their input stop with an error while enough is left, whatever the thread's stack
// size (the main thread's, a worker's, a fuzzer's). The thread's stack bounds are looked up once
// per thread. Answers a very large number where the bounds cannot be known.
std::size_t ZWStackSpaceRemaining();

// Stack a reader keeps in reserve for the work it does at its deepest level (a decoder, the
// conversions and logging it calls).
constexpr std::size_t kZWStackReserve = 256 * 1024;
