// The kernels for x86-64 processors with AVX2, chosen at run time. Every header is included before
// the target switch below, so that only the kernels themselves are compiled for AVX2 (gcc switches
// the target for a region; clang gives every function in it the target attribute).

#include "GlyvexImage.h"
#include "GlyvexPixelKernels.h"
#include "GlyvexSimdKernels.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif
#define GLYVEX_SIMD_AVX2 1
#include "GlyvexSimdKernelsImpl.h"
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

const GlyvexSimdKernels* GlyvexSimdKernelsAVX2()
{
    static const GlyvexSimdKernels kernels{"avx2", blendRows, maskRows, colorizeRows, blurTile};
    return &kernels;
}
#else
const GlyvexSimdKernels* GlyvexSimdKernelsAVX2()
{
    return nullptr;
}
#endif
