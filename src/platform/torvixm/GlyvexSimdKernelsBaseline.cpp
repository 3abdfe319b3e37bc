// The kernels for every x86-64 processor (SSE2) and, elsewhere, for the compiler's generic vectors.

#include "GlyvexImage.h"
#include "GlyvexPixelKernels.h"
#include "GlyvexSimdKernels.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#define GLYVEX_SIMD_AVX2 0
#include "GlyvexSimdKernelsImpl.h"

const GlyvexSimdKernels& GlyvexSimdKernelsBaseline()
{
    static const GlyvexSimdKernels kernels{"baseline", blendRows, maskRows, colorizeRows, blurTile};
    return kernels;
}
