// The kernels of GlyvexSimdKernels, written once for every instruction set with the compiler's
// vector extensions and a few intrinsics. Each instruction set has its own source file that defines
// GLYVEX_SIMD_AVX2 (0 or 1) and includes this file last, after every other header, so that nothing
// but the code below is compiled for that instruction set. Everything here has internal linkage.
//
// Pixels are premultiplied ARGB32 (bytes b, g, r, a in memory); while they are worked on, every
// channel has a 16-bit lane. A register holds kPixels pixels.

#if !defined(GLYVEX_SIMD_AVX2)
#error "GLYVEX_SIMD_AVX2 must be defined before this file is included"
#endif

namespace {

#if GLYVEX_SIMD_AVX2
constexpr int kLanes = 16;
#else
constexpr int kLanes = 8;
#endif
constexpr int kPixels = kLanes / 4;

typedef uint16_t Lanes __attribute__((vector_size(kLanes * 2)));
typedef uint8_t LaneBytes __attribute__((vector_size(kLanes)));
typedef uint32_t WideLanes __attribute__((vector_size(kLanes * 4)));

#define GLYVEX_INLINE inline __attribute__((always_inline))

GLYVEX_INLINE Lanes splat(uint16_t v)
{
    return Lanes{} + v;
}

GLYVEX_INLINE Lanes load(const uint16_t* p)
{
    Lanes v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

GLYVEX_INLINE void store(uint16_t* p, Lanes v)
{
    std::memcpy(p, &v, sizeof v);
}

// (a × b) >> 16 per lane.
GLYVEX_INLINE Lanes mulhi(Lanes a, Lanes b)
{
#if GLYVEX_SIMD_AVX2
    return (Lanes)_mm256_mulhi_epu16((__m256i)a, (__m256i)b);
#elif defined(__SSE2__)
    return (Lanes)_mm_mulhi_epu16((__m128i)a, (__m128i)b);
#else
    return __builtin_convertvector((__builtin_convertvector(a, WideLanes) * __builtin_convertvector(b, WideLanes)) >> 16,
                                   Lanes);
#endif
}

// a × b / 255, rounded, for a and b in 0…255: (t + t / 256) / 256 with t = a b + 128, which is
// t × 257 / 65536 for every t below 65536.
GLYVEX_INLINE Lanes mul255(Lanes a, Lanes b)
{
    return mulhi(a * b + splat(128), splat(257));
}

// Minimum and maximum of lanes below 32768 (SSE2 compares 16-bit lanes as signed numbers only).
GLYVEX_INLINE Lanes minSmall(Lanes a, Lanes b)
{
#if GLYVEX_SIMD_AVX2
    return (Lanes)_mm256_min_epu16((__m256i)a, (__m256i)b);
#elif defined(__SSE2__)
    return (Lanes)_mm_min_epi16((__m128i)a, (__m128i)b);
#else
    return a < b ? a : b;
#endif
}

GLYVEX_INLINE Lanes maxSmall(Lanes a, Lanes b)
{
#if GLYVEX_SIMD_AVX2
    return (Lanes)_mm256_max_epu16((__m256i)a, (__m256i)b);
#elif defined(__SSE2__)
    return (Lanes)_mm_max_epi16((__m128i)a, (__m128i)b);
#else
    return a > b ? a : b;
#endif
}

// The alpha of every pixel in all four of its lanes.
GLYVEX_INLINE Lanes alphaOf(Lanes v)
{
#if GLYVEX_SIMD_AVX2
    return (Lanes)_mm256_shufflehi_epi16(_mm256_shufflelo_epi16((__m256i)v, 0xff), 0xff);
#elif defined(__SSE2__)
    return (Lanes)_mm_shufflehi_epi16(_mm_shufflelo_epi16((__m128i)v, 0xff), 0xff);
#else
    Lanes index;
    for (int i = 0; i < kLanes; ++i)
        index[i] = uint16_t(i | 3);
    return __builtin_shuffle(v, index);
#endif
}

GLYVEX_INLINE Lanes alphaLanesMask()
{
    Lanes m;
    for (int i = 0; i < kLanes; ++i)
        m[i] = (i & 3) == 3 ? 0xffff : 0;
    return m;
}

// kPixels pixels, a channel per lane.
GLYVEX_INLINE Lanes loadPixels(const uint32_t* p)
{
    LaneBytes b;
    std::memcpy(&b, p, sizeof b);
    return __builtin_convertvector(b, Lanes);
}

// 2 × kPixels pixels from two registers of lanes below 32768, each lane saturated to 0…255.
GLYVEX_INLINE void storePixels2(uint32_t* p, Lanes a, Lanes b)
{
#if GLYVEX_SIMD_AVX2
    const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi16((__m256i)a, (__m256i)b), 0xd8);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), packed);
#elif defined(__SSE2__)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_packus_epi16((__m128i)a, (__m128i)b));
#else
    const Lanes k255 = splat(255);
    const LaneBytes lo = __builtin_convertvector(a < k255 ? a : k255, LaneBytes);
    const LaneBytes hi = __builtin_convertvector(b < k255 ? b : k255, LaneBytes);
    std::memcpy(p, &lo, sizeof lo);
    std::memcpy(p + kPixels, &hi, sizeof hi);
#endif
}

// Runs step(pointers…) over a row of `width` pixels, 2 × kPixels pixels a step; the last few pixels
// go through zero-padded copies. `Pointers` are the rows read (null: no row), `out` the row written.
constexpr int kStepPixels = 2 * kPixels;

template <class Step>
GLYVEX_INLINE void forEachStep(int width, const uint32_t* a, const uint32_t* b, const uint32_t* c, uint32_t* out,
                               Step&& step)
{
    int x = 0;
    for (; x + kStepPixels <= width; x += kStepPixels)
        step(a ? a + x : nullptr, b ? b + x : nullptr, c ? c + x : nullptr, out + x);
    if (x < width) {
        const int n = width - x;
        uint32_t ta[kStepPixels] = {}, tb[kStepPixels] = {}, tc[kStepPixels] = {}, to[kStepPixels];
        if (a)
            std::memcpy(ta, a + x, size_t(n) * 4);
        if (b)
            std::memcpy(tb, b + x, size_t(n) * 4);
        if (c)
            std::memcpy(tc, c + x, size_t(n) * 4);
        step(a ? ta : nullptr, b ? tb : nullptr, c ? tc : nullptr, to);
        std::memcpy(out + x, to, size_t(n) * 4);
    }
}

// --- blending

template <GlyvexBlendMode Mode> GLYVEX_INLINE Lanes blend(Lanes s, Lanes d)
{
    const Lanes sa = alphaOf(s);
    const Lanes da = alphaOf(d);
    const Lanes k255 = splat(255);
    if constexpr (Mode == GlyvexBlendMode::Normal) {
        return s + mul255(d, k255 - sa);
    } else if constexpr (Mode == GlyvexBlendMode::Multiply) {
        return mul255(s, k255 - da) + mul255(d, k255 - sa) + mul255(s, d);
    } else if constexpr (Mode == GlyvexBlendMode::Screen) {
        return s + d - mul255(s, d);
    } else if constexpr (Mode == GlyvexBlendMode::Darken) {
        return s + d - maxSmall(mul255(s, da), mul255(d, sa));
    } else if constexpr (Mode == GlyvexBlendMode::Lighten) {
        return s + d - minSmall(mul255(s, da), mul255(d, sa));
    } else if constexpr (Mode == GlyvexBlendMode::Add) {
        return minSmall(s + d, k255);
    } else {
        // Difference: |s·da − d·sa| for the colour, the union of the two for the alpha.
        const Lanes colour = s + d - splat(2) * minSmall(mul255(s, da), mul255(d, sa));
        const Lanes alpha = sa + da - mul255(sa, da);
        const Lanes alphaLanes = alphaLanesMask();
        return (colour & ~alphaLanes) | (alpha & alphaLanes);
    }
}

#if GLYVEX_SIMD_AVX2 || defined(__SSE2__)
// "Over" at full opacity, the commonest blend (every picture drawn on a canvas), kStepPixels pixels
// at a time with the channels kept as bytes where they can be: o = s + d × (255 − alpha of s) / 255,
// the product rounded as mul255 rounds it and the sum saturated, as the general path gives it. A run
// of clear pixels leaves the background as it is (and is not written when the blend is in place).
GLYVEX_INLINE void overStep(const uint32_t* f, const uint32_t* b, uint32_t* o)
{
#if GLYVEX_SIMD_AVX2
    typedef __m256i Bytes;
    const Bytes s = _mm256_loadu_si256(reinterpret_cast<const Bytes*>(f));
    if (_mm256_testz_si256(s, s)) {
        if (o != b)
            std::memcpy(o, b, sizeof(Bytes));
        return;
    }
    const Bytes d = _mm256_loadu_si256(reinterpret_cast<const Bytes*>(b));
    const Bytes zero = _mm256_setzero_si256();
    // 255 − alpha of each pixel in the four 16-bit lanes of its channels (bytes 3, 7 for the low
    // half of each 128-bit lane, 11, 15 for the high half).
    const Bytes inverse = _mm256_xor_si256(s, _mm256_set1_epi8(-1));
    const Bytes lowAlpha = _mm256_shuffle_epi8(
        inverse, _mm256_setr_epi8(3, -128, 3, -128, 3, -128, 3, -128, 7, -128, 7, -128, 7, -128, 7, -128, 3, -128, 3,
                                  -128, 3, -128, 3, -128, 7, -128, 7, -128, 7, -128, 7, -128));
    const Bytes highAlpha = _mm256_shuffle_epi8(
        inverse, _mm256_setr_epi8(11, -128, 11, -128, 11, -128, 11, -128, 15, -128, 15, -128, 15, -128, 15, -128, 11,
                                  -128, 11, -128, 11, -128, 11, -128, 15, -128, 15, -128, 15, -128, 15, -128));
    const Bytes k128 = _mm256_set1_epi16(128), k257 = _mm256_set1_epi16(257);
    const Bytes low = _mm256_mulhi_epu16(
        _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(d, zero), lowAlpha), k128), k257);
    const Bytes high = _mm256_mulhi_epu16(
        _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(d, zero), highAlpha), k128), k257);
    _mm256_storeu_si256(reinterpret_cast<Bytes*>(o), _mm256_adds_epu8(s, _mm256_packus_epi16(low, high)));
#else
    typedef __m128i Bytes;
    const Bytes s = _mm_loadu_si128(reinterpret_cast<const Bytes*>(f));
    const Bytes zero = _mm_setzero_si128();
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(s, zero)) == 0xffff) {
        if (o != b)
            std::memcpy(o, b, sizeof(Bytes));
        return;
    }
    const Bytes d = _mm_loadu_si128(reinterpret_cast<const Bytes*>(b));
    const Bytes inverse = _mm_xor_si128(s, _mm_set1_epi8(-1));
    const auto alphas = [](Bytes v) { return _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, 0xff), 0xff); };
    const Bytes lowAlpha = alphas(_mm_unpacklo_epi8(inverse, zero));
    const Bytes highAlpha = alphas(_mm_unpackhi_epi8(inverse, zero));
    const Bytes k128 = _mm_set1_epi16(128), k257 = _mm_set1_epi16(257);
    const Bytes low = _mm_mulhi_epu16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), lowAlpha), k128), k257);
    const Bytes high = _mm_mulhi_epu16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), highAlpha), k128), k257);
    _mm_storeu_si128(reinterpret_cast<Bytes*>(o), _mm_adds_epu8(s, _mm_packus_epi16(low, high)));
#endif
}
static_assert(kStepPixels * 4 == GLYVEX_SIMD_AVX2 * 16 + 16, "one register of bytes per step");
#endif

// Both layers, no mask: the common case, with the opacity known at compile time to be whole or not.
template <GlyvexBlendMode Mode, bool Scale>
void blendRowsBoth(int y0, int y1, int width, uint16_t opacity255, const GlyvexImage& fg, const GlyvexImage& bg,
                   GlyvexImage& out)
{
#if GLYVEX_SIMD_AVX2 || defined(__SSE2__)
    if constexpr (Mode == GlyvexBlendMode::Normal && !Scale) {
        for (int y = y0; y < y1; ++y)
            forEachStep(width, fg.row(y), bg.row(y), nullptr, out.mutableRow(y),
                        [](const uint32_t* f, const uint32_t* b, const uint32_t*, uint32_t* o) { overStep(f, b, o); });
        return;
    }
#endif
    const Lanes opacity = splat(opacity255);
    const auto step = [=](const uint32_t* f, const uint32_t* b, const uint32_t*, uint32_t* o) {
        Lanes s0 = loadPixels(f), s1 = loadPixels(f + kPixels);
        if constexpr (Scale) {
            s0 = mul255(s0, opacity);
            s1 = mul255(s1, opacity);
        }
        storePixels2(o, blend<Mode>(s0, loadPixels(b)), blend<Mode>(s1, loadPixels(b + kPixels)));
    };
    for (int y = y0; y < y1; ++y)
        forEachStep(width, fg.row(y), bg.row(y), nullptr, out.mutableRow(y), step);
}

template <GlyvexBlendMode Mode>
void blendRowsOf(int y0, int y1, uint16_t opacity255, const GlyvexImage* fg, const GlyvexImage* bg,
                 const GlyvexImage* mask, GlyvexImage& out)
{
    const int width = out.width();
    if (fg && bg && !mask) {
        if (opacity255 < 255)
            blendRowsBoth<Mode, true>(y0, y1, width, opacity255, *fg, *bg, out);
        else
            blendRowsBoth<Mode, false>(y0, y1, width, opacity255, *fg, *bg, out);
        return;
    }
    const Lanes opacity = splat(opacity255);
    const bool scale = opacity255 < 255;
    const auto half = [&](const uint32_t* f, const uint32_t* b, const uint32_t* m) {
        Lanes s = f ? loadPixels(f) : Lanes{};
        if (scale)
            s = mul255(s, opacity);
        if (m)
            s = mul255(s, alphaOf(loadPixels(m)));
        return blend<Mode>(s, b ? loadPixels(b) : Lanes{});
    };
    const auto step = [&](const uint32_t* f, const uint32_t* b, const uint32_t* m, uint32_t* o) {
        const auto next = [](const uint32_t* p) { return p ? p + kPixels : nullptr; };
        storePixels2(o, half(f, b, m), half(next(f), next(b), next(m)));
    };
    for (int y = y0; y < y1; ++y)
        forEachStep(width, fg ? fg->row(y) : nullptr, bg ? bg->row(y) : nullptr, mask ? mask->row(y) : nullptr,
                    out.mutableRow(y), step);
}

void blendRows(GlyvexBlendMode mode, int y0, int y1, uint16_t opacity255, const GlyvexImage* fg,
               const GlyvexImage* bg, const GlyvexImage* mask, GlyvexImage& out)
{
    switch (mode) {
    case GlyvexBlendMode::Normal:
        return blendRowsOf<GlyvexBlendMode::Normal>(y0, y1, opacity255, fg, bg, mask, out);
    case GlyvexBlendMode::Darken:
        return blendRowsOf<GlyvexBlendMode::Darken>(y0, y1, opacity255, fg, bg, mask, out);
    case GlyvexBlendMode::Lighten:
        return blendRowsOf<GlyvexBlendMode::Lighten>(y0, y1, opacity255, fg, bg, mask, out);
    case GlyvexBlendMode::Add:
        return blendRowsOf<GlyvexBlendMode::Add>(y0, y1, opacity255, fg, bg, mask, out);
    case GlyvexBlendMode::Difference:
        return blendRowsOf<GlyvexBlendMode::Difference>(y0, y1, opacity255, fg, bg, mask, out);
    case GlyvexBlendMode::Screen:
        return blendRowsOf<GlyvexBlendMode::Screen>(y0, y1, opacity255, fg, bg, mask, out);
    case GlyvexBlendMode::Multiply:
        return blendRowsOf<GlyvexBlendMode::Multiply>(y0, y1, opacity255, fg, bg, mask, out);
    }
}

void maskRows(int y0, int y1, const GlyvexImage& image, const GlyvexImage& mask, GlyvexImage& out)
{
    const auto step = [](const uint32_t* s, const uint32_t* m, const uint32_t*, uint32_t* o) {
        storePixels2(o, mul255(loadPixels(s), alphaOf(loadPixels(m))),
                     mul255(loadPixels(s + kPixels), alphaOf(loadPixels(m + kPixels))));
    };
    for (int y = y0; y < y1; ++y)
        forEachStep(out.width(), image.row(y), mask.row(y), nullptr, out.mutableRow(y), step);
}

void colorizeRows(int y0, int y1, const GlyvexImage& image, const uint16_t colour[4], GlyvexImage& out)
{
    Lanes c;
    for (int i = 0; i < kLanes; ++i)
        c[i] = colour[i & 3];
    const auto step = [c](const uint32_t* s, const uint32_t*, const uint32_t*, uint32_t* o) {
        storePixels2(o, mul255(c, alphaOf(loadPixels(s))), mul255(c, alphaOf(loadPixels(s + kPixels))));
    };
    for (int y = y0; y < y1; ++y)
        forEachStep(out.width(), image.row(y), nullptr, nullptr, out.mutableRow(y), step);
}

// --- the blur
//
// Box filters in 16-bit fixed point: channels are scaled by 2^shift so that a box's running sum of
// its width's values fits 16 bits; a box answers (sum × reciprocal) >> 16, the sum starting at half
// the width so that the result is rounded. Both passes stream the values through all the boxes at
// once, each box after the first keeping its last inputs in a ring. Starting a stream with empty
// boxes is the same as having streamed zeros before, so a tile starts its streams `delay` pixels
// before its first pixel (where the boxes' reach begins) and gets exactly the values of a stream
// over the whole image.

constexpr int kGroupLanes = kGlyvexBlurGroupLanes;
constexpr int kGroupRegisters = kGroupLanes / kLanes;

// Columns first … last − 1 of image rows y0 … y0 + rows − 1 into `columns`, scaled: the four channels
// of row j at column first + i go to lanes i × kGroupLanes + 4 j …. The lanes of rows beyond `rows`
// hold copies of other rows (each lane is filtered on its own, and those rows are not written out).
void gatherColumns(const GlyvexBlurPlan& plan, const GlyvexImage& image, int y0, int rows, int first, int last,
                   uint16_t* columns)
{
    const uint32_t* src[kGlyvexBlurGroupRows];
    for (int j = 0; j < kGlyvexBlurGroupRows; ++j)
        src[j] = image.row(y0 + std::min(j, rows - 1));
    int x = first;
#if GLYVEX_SIMD_AVX2 || defined(__SSE2__)
    {
        const __m128i shift = _mm_cvtsi32_si128(plan.shift);
        // Four pixels of each row at a time, transposed in registers into four columns.
        for (; x + 4 <= last; x += 4) {
            uint16_t* dst = columns + size_t(x - first) * kGroupLanes;
#if GLYVEX_SIMD_AVX2
            __m256i r[4];
#pragma GCC unroll 4
            for (int j = 0; j < 4; ++j)
                r[j] = _mm256_inserti128_si256(
                    _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src[j] + x))),
                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(src[j + 4] + x)), 1);
            const __m256i t0 = _mm256_unpacklo_epi32(r[0], r[1]), t1 = _mm256_unpackhi_epi32(r[0], r[1]);
            const __m256i t2 = _mm256_unpacklo_epi32(r[2], r[3]), t3 = _mm256_unpackhi_epi32(r[2], r[3]);
            const __m256i c[4] = {_mm256_unpacklo_epi64(t0, t2), _mm256_unpackhi_epi64(t0, t2),
                                  _mm256_unpacklo_epi64(t1, t3), _mm256_unpackhi_epi64(t1, t3)};
#pragma GCC unroll 4
            for (int i = 0; i < 4; ++i) {
                const __m256i low = _mm256_cvtepu8_epi16(_mm256_castsi256_si128(c[i]));
                const __m256i high = _mm256_cvtepu8_epi16(_mm256_extracti128_si256(c[i], 1));
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i * kGroupLanes), _mm256_sll_epi16(low, shift));
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i * kGroupLanes + 16), _mm256_sll_epi16(high, shift));
            }
#else
            const __m128i zero = _mm_setzero_si128();
#pragma GCC unroll 2
            for (int half = 0; half < 2; ++half) {
                __m128i r[4];
#pragma GCC unroll 4
                for (int j = 0; j < 4; ++j)
                    r[j] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src[half * 4 + j] + x));
                const __m128i t0 = _mm_unpacklo_epi32(r[0], r[1]), t1 = _mm_unpackhi_epi32(r[0], r[1]);
                const __m128i t2 = _mm_unpacklo_epi32(r[2], r[3]), t3 = _mm_unpackhi_epi32(r[2], r[3]);
                const __m128i c[4] = {_mm_unpacklo_epi64(t0, t2), _mm_unpackhi_epi64(t0, t2), _mm_unpacklo_epi64(t1, t3),
                                      _mm_unpackhi_epi64(t1, t3)};
#pragma GCC unroll 4
                for (int i = 0; i < 4; ++i) {
                    uint16_t* d = dst + i * kGroupLanes + half * 16;
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_sll_epi16(_mm_unpacklo_epi8(c[i], zero), shift));
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 8), _mm_sll_epi16(_mm_unpackhi_epi8(c[i], zero), shift));
                }
            }
#endif
        }
    }
#endif
    for (; x < last; ++x)
        for (int j = 0; j < kGlyvexBlurGroupRows; ++j)
            for (int c = 0; c < 4; ++c)
                columns[size_t(x - first) * kGroupLanes + size_t(j * 4 + c)] =
                    uint16_t(((src[j][x] >> (8 * c)) & 0xff) << plan.shift);
}

// The horizontal pass writes this many columns at a time back into rows: one register per row.
constexpr int kOutColumns = kPixels;

// Writes columns x … x + kOutColumns − 1 of a group (registers of the four channels of rows 0, 1, …)
// into the rows, transposing them in registers.
GLYVEX_INLINE void storeColumns(uint16_t* const* out, int x, const Lanes (&v)[kOutColumns][kGroupRegisters])
{
#if GLYVEX_SIMD_AVX2
    // Each register holds rows 4h … 4h + 3 of a column, a row per 64 bits.
#pragma GCC unroll 2
    for (int h = 0; h < 2; ++h) {
        const __m256i a0 = (__m256i)v[0][h], a1 = (__m256i)v[1][h], a2 = (__m256i)v[2][h], a3 = (__m256i)v[3][h];
        const __m256i even01 = _mm256_unpacklo_epi64(a0, a1), odd01 = _mm256_unpackhi_epi64(a0, a1);
        const __m256i even23 = _mm256_unpacklo_epi64(a2, a3), odd23 = _mm256_unpackhi_epi64(a2, a3);
        const __m256i rows[4] = {_mm256_permute2x128_si256(even01, even23, 0x20),
                                 _mm256_permute2x128_si256(odd01, odd23, 0x20),
                                 _mm256_permute2x128_si256(even01, even23, 0x31),
                                 _mm256_permute2x128_si256(odd01, odd23, 0x31)};
#pragma GCC unroll 4
        for (int j = 0; j < 4; ++j)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out[4 * h + j] + size_t(x) * 4), rows[j]);
    }
#elif defined(__SSE2__)
    // Each register holds rows 2r and 2r + 1 of a column.
#pragma GCC unroll 4
    for (int r = 0; r < kGroupRegisters; ++r) {
        const __m128i a = (__m128i)v[0][r], b = (__m128i)v[1][r];
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out[2 * r] + size_t(x) * 4), _mm_unpacklo_epi64(a, b));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out[2 * r + 1] + size_t(x) * 4), _mm_unpackhi_epi64(a, b));
    }
#else
    for (int c = 0; c < kOutColumns; ++c) {
        uint16_t values[kGroupLanes];
        std::memcpy(values, v[c], sizeof values);
        for (int j = 0; j < kGlyvexBlurGroupRows; ++j)
            std::memcpy(out[j] + size_t(x + c) * 4, values + j * 4, 8);
    }
#endif
}

// Rows y0 … y0 + rows − 1, pixels x0 … x1 − 1, scaled into out[0 …] (no horizontal blur).
void copyAcross(const GlyvexBlurPlan& plan, const GlyvexImage& image, int y0, int rows, int x0, int x1,
                uint16_t* const* out)
{
    for (int j = 0; j < rows; ++j) {
        const uint32_t* src = image.row(y0 + j);
        int x = x0;
        for (; x + kPixels <= x1; x += kPixels)
            store(out[j] + size_t(x - x0) * 4, loadPixels(src + x) << plan.shift);
        for (; x < x1; ++x)
            for (int c = 0; c < 4; ++c)
                out[j][(x - x0) * 4 + c] = uint16_t(((src[x] >> (8 * c)) & 0xff) << plan.shift);
    }
}

// The horizontal pass over image rows y0 … y0 + rows − 1 (at most kGlyvexBlurGroupRows), pixels
// x0 … x1 − 1, into out[0 …]. The rows are first gathered, scaled, column by column into `columns`
// (kGroupLanes lanes a column), with zero columns around, so that each step of the boxes is a few
// registers.
template <int Count, bool Dither>
void blurAcross(const GlyvexBlurPlan& plan, const GlyvexImage& image, int y0, int rows, int x0, int x1,
                uint16_t* columns, uint16_t* ringSpace, uint16_t* const* out, bool firstGroup)
{
    const GlyvexBlurBox* boxes = plan.boxesX;
    const int w0 = boxes[0].width;
    const int delay = plan.delayX();
    // Columns n0 … end − 1 enter the boxes; entry i of `columns` is column n0 − w0 + i. The zero
    // columns around the image's stay zero from one group of rows to the next.
    const int n0 = std::max(0, x0 - delay);
    const int end = x1 + delay;
    const int last = std::min(plan.width, end);
    if (firstGroup) {
        std::memset(columns, 0, size_t(w0) * kGroupLanes * 2);
        std::memset(columns + size_t(w0 + last - n0) * kGroupLanes, 0, size_t(end - last) * kGroupLanes * 2);
    }
    gatherColumns(plan, image, y0, rows, n0, last, columns + size_t(w0) * kGroupLanes);

    uint16_t* ring[Count] = {};
    uint16_t* ringBegin[Count] = {};
    uint16_t* ringEnd[Count] = {};
    Lanes sum[Count][kGroupRegisters];
    Lanes reciprocal[Count];
    for (int k = 0; k < Count; ++k) {
        reciprocal[k] = splat(boxes[k].reciprocal);
        // Without dithering every box rounds to the nearest step: the sums start at half the width.
        for (int r = 0; r < kGroupRegisters; ++r)
            sum[k][r] = splat(Dither ? 0 : uint16_t(boxes[k].width / 2));
        if (k > 0) {
            ring[k] = ringBegin[k] = ringSpace;
            ringSpace += size_t(boxes[k].width) * kGroupLanes;
            ringEnd[k] = ringSpace;
            std::memset(ringBegin[k], 0, size_t(boxes[k].width) * kGroupLanes * 2);
        }
    }
    // Column n enters the first box; the boxes answer column n − delay.
    const auto step = [&](int n, Lanes(&v)[kGroupRegisters]) __attribute__((always_inline)) {
        const uint16_t* leaving = columns + size_t(n - n0) * kGroupLanes;
        const uint16_t* entering = leaving + size_t(w0) * kGroupLanes;
        const int column = n & 7;
#pragma GCC unroll 4
        for (int r = 0; r < kGroupRegisters; ++r) {
            sum[0][r] += load(entering + r * kLanes) - load(leaving + r * kLanes);
            v[r] = Dither ? mulhi(sum[0][r] + load(plan.roundingX[0][column] + r * kLanes), reciprocal[0])
                           : mulhi(sum[0][r], reciprocal[0]);
        }
#pragma GCC unroll 2
        for (int k = 1; k < Count; ++k) {
#pragma GCC unroll 4
            for (int r = 0; r < kGroupRegisters; ++r) {
                const Lanes old = load(ring[k] + r * kLanes);
                store(ring[k] + r * kLanes, v[r]);
                sum[k][r] += v[r] - old;
                v[r] = Dither ? mulhi(sum[k][r] + load(plan.roundingX[k][column] + r * kLanes), reciprocal[k])
                               : mulhi(sum[k][r], reciprocal[k]);
            }
            ring[k] += kGroupLanes;
            if (ring[k] == ringEnd[k])
                ring[k] = ringBegin[k];
        }
    };
    Lanes v[kOutColumns][kGroupRegisters];
    for (int n = n0; n < x0 + delay; ++n)
        step(n, v[0]);
    int x = x0;
    for (; x + kOutColumns <= x1; x += kOutColumns) {
#pragma GCC unroll 4
        for (int c = 0; c < kOutColumns; ++c)
            step(x + c + delay, v[c]);
        storeColumns(out, x - x0, v);
    }
    for (; x < x1; ++x) {
        step(x + delay, v[0]);
        uint16_t values[kGroupLanes];
        std::memcpy(values, v[0], sizeof values);
        for (int j = 0; j < kGlyvexBlurGroupRows; ++j)
            std::memcpy(out[j] + size_t(x - x0) * 4, values + j * 4, 8);
    }
}

// Writes lanes `lane` … `lane` + 2 kLanes − 1 of a row (8-bit values, lane 0 being pixel 0 of the
// image) as pixels below x1; writeDithered takes them in fixed point and dithers them down to 8 bits.
GLYVEX_INLINE void writePixels(uint32_t* row, int lane, int x1, Lanes a, Lanes b)
{
    const int x = lane / 4;
    if (x + kStepPixels <= x1) {
        storePixels2(row + x, a, b);
    } else if (x < x1) {
        uint32_t pixels[kStepPixels];
        storePixels2(pixels, a, b);
        std::memcpy(row + x, pixels, size_t(x1 - x) * 4);
    }
}

GLYVEX_INLINE void writeDithered(int shift, uint32_t* row, int lane, int x1, const uint16_t* dither, Lanes a, Lanes b)
{
    a = (a + load(dither + (lane & (kGroupLanes - 1)))) >> shift;
    b = (b + load(dither + ((lane + kLanes) & (kGroupLanes - 1)))) >> shift;
    writePixels(row, lane, x1, a, b);
}

// The vertical pass over `count` successive rows (at most kGlyvexBlurGroupRows): entering[r] enters
// the boxes as leaving[r] leaves the first; the result goes to targets[r] (null: not written),
// pixels x0 … x1 − 1. Two registers of lanes go down all the rows at a time with their running sums
// in registers; ringRows[k][r] is the slot of box k's ring for row r.
template <int Count, bool Dither>
void blurDown(const GlyvexBlurPlan& plan, int x0, int x1, size_t rowLanes, int count, const uint16_t* const* entering,
              const uint16_t* const* leaving, uint32_t* const* targets, const uint16_t* const* dither,
              const uint16_t* const (*rounding)[kGlyvexBlurGroupRows], uint16_t* sums,
              uint16_t* const (*ringRows)[kGlyvexBlurGroupRows])
{
    const GlyvexBlurBox* boxes = plan.boxesY;
    Lanes reciprocal[Count];
    for (int k = 0; k < Count; ++k)
        reciprocal[k] = splat(boxes[k].reciprocal);
    // The last box of a dithering plan answers 8-bit values at once.
    const int lastShift = boxes[Count - 1].reciprocalShift + plan.shift;
    const int lanes = (x1 - x0) * 4;
    for (int i = 0; i < lanes; i += 2 * kLanes) {
        Lanes sum[Count][2];
#pragma GCC unroll 3
        for (int k = 0; k < Count; ++k)
#pragma GCC unroll 2
            for (int h = 0; h < 2; ++h)
                sum[k][h] = load(sums + size_t(k) * rowLanes + size_t(i + h * kLanes));
        for (int r = 0; r < count; ++r) {
            Lanes v[2];
#pragma GCC unroll 2
            for (int h = 0; h < 2; ++h) {
                const int l = i + h * kLanes;
                const int lane = l & (kGroupLanes - 1);
                sum[0][h] += load(entering[r] + l) - load(leaving[r] + l);
                if (!Dither)
                    v[h] = mulhi(sum[0][h], reciprocal[0]);
                else if (Count > 1)
                    v[h] = mulhi(sum[0][h] + load(rounding[0][r] + lane), reciprocal[0]);
                else
                    v[h] = mulhi(sum[0][h] + load(rounding[0][r] + lane), reciprocal[0]) >> lastShift;
#pragma GCC unroll 2
                for (int k = 1; k < Count; ++k) {
                    uint16_t* slot = ringRows[k][r] + l;
                    const Lanes old = load(slot);
                    store(slot, v[h]);
                    sum[k][h] += v[h] - old;
                    if (!Dither)
                        v[h] = mulhi(sum[k][h], reciprocal[k]);
                    else if (k + 1 < Count)
                        v[h] = mulhi(sum[k][h] + load(rounding[k][r] + lane), reciprocal[k]);
                    else
                        v[h] = mulhi(sum[k][h] + load(rounding[k][r] + lane), reciprocal[k]) >> lastShift;
                }
            }
            if (!targets[r])
                continue;
            if (Dither)
                writePixels(targets[r], x0 * 4 + i, x1, v[0], v[1]);
            else
                writeDithered(plan.shift, targets[r], x0 * 4 + i, x1, dither[r], v[0], v[1]);
        }
#pragma GCC unroll 3
        for (int k = 0; k < Count; ++k)
#pragma GCC unroll 2
            for (int h = 0; h < 2; ++h)
                store(sums + size_t(k) * rowLanes + size_t(i + h * kLanes), sum[k][h]);
    }
}

// The horizontal and the vertical pass of `Count` boxes, dithering or not.
template <int Count> constexpr auto horizontal(bool dither)
{
    return dither ? &blurAcross<Count, true> : &blurAcross<Count, false>;
}
template <int Count> constexpr auto down(bool dither)
{
    return dither ? &blurDown<Count, true> : &blurDown<Count, false>;
}

void blurTile(const GlyvexBlurPlan& plan, const GlyvexImage& image, GlyvexImage& out, int x0, int y0, int x1, int y1,
              uint16_t* scratch)
{
    const GlyvexBlurTileLayout layout = plan.tileLayout(x1 - x0);
    const size_t rowLanes = layout.rowLanes;
    const size_t usedLanes = size_t(x1 - x0) * 4;
    uint16_t* buffered = scratch + layout.rows;
    for (int r = 0; r < layout.bufferedRows; ++r) // lanes past the tile's last pixel, read but never written out
        std::memset(buffered + size_t(r) * rowLanes + usedLanes, 0, (rowLanes - usedLanes) * 2);
    uint16_t* zero = scratch + layout.zero;
    std::memset(zero, 0, rowLanes * 2);
    uint16_t* discarded = scratch + layout.discarded;

    // The vertical boxes: empty rings, sums starting at half the width when they round to the nearest
    // step, at zero when they dither.
    const GlyvexBlurBox* boxes = plan.boxesY;
    uint16_t* sums = scratch + layout.sums;
    for (int k = 0; k < plan.countY; ++k)
        std::fill_n(sums + size_t(k) * rowLanes, rowLanes, uint16_t(plan.ditherBoxes ? 0 : boxes[k].width / 2));
    uint16_t* rings[kGlyvexMaxBlurBoxes] = {};
    int ringSlot[kGlyvexMaxBlurBoxes] = {};
    uint16_t* next = scratch + layout.rowRings;
    for (int k = 1; k < plan.countY; ++k) {
        rings[k] = next;
        next += size_t(boxes[k].width) * rowLanes;
        std::memset(rings[k], 0, size_t(boxes[k].width) * rowLanes * 2);
    }

    // Rows first … end − 1 enter the vertical boxes (those from `inside` on are beyond the image);
    // the boxes answer row n − delay.
    const int delay = plan.delayY();
    const int w0 = plan.countY > 0 ? boxes[0].width : 0;
    // Groups of rows start at multiples of 8 (where the horizontal boxes' dither starts): a few more
    // rows than the boxes reach may stream through them, which changes no result.
    const int first = std::max(0, y0 - delay) / 8 * 8;
    const int end = y1 + delay;
    const int inside = std::min(plan.height, end);
    const auto bufferedRow = [&](int n) { return buffered + size_t((n - first) % layout.bufferedRows) * rowLanes; };

    bool gathered = false; // whether a group of rows went through the horizontal boxes yet
    for (int group = first; group < end; group += kGlyvexBlurGroupRows) {
        const int count = std::min(kGlyvexBlurGroupRows, end - group);
        const int rows = std::clamp(inside - group, 0, count);
        if (rows > 0) {
            uint16_t* across[kGlyvexBlurGroupRows];
            for (int j = 0; j < kGlyvexBlurGroupRows; ++j)
                across[j] = j < rows ? bufferedRow(group + j) : discarded;
            uint16_t* columns = scratch + layout.columns;
            uint16_t* columnRings = scratch + layout.columnRings;
            switch (plan.countX) {
            case 0:
                copyAcross(plan, image, group, rows, x0, x1, across);
                break;
            case 1:
                horizontal<1>(plan.ditherBoxes)(plan, image, group, rows, x0, x1, columns, columnRings, across, !gathered);
                break;
            case 2:
                horizontal<2>(plan.ditherBoxes)(plan, image, group, rows, x0, x1, columns, columnRings, across, !gathered);
                break;
            default:
                horizontal<3>(plan.ditherBoxes)(plan, image, group, rows, x0, x1, columns, columnRings, across, !gathered);
                break;
            }
            gathered = true;
        }
        const uint16_t* entering[kGlyvexBlurGroupRows];
        const uint16_t* leaving[kGlyvexBlurGroupRows];
        uint32_t* targets[kGlyvexBlurGroupRows];
        const uint16_t* dither[kGlyvexBlurGroupRows];
        const uint16_t* rounding[kGlyvexMaxBlurBoxes][kGlyvexBlurGroupRows] = {};
        uint16_t* ringRows[kGlyvexMaxBlurBoxes][kGlyvexBlurGroupRows] = {};
        for (int r = 0; r < count; ++r) {
            const int n = group + r;
            entering[r] = n < inside ? bufferedRow(n) : zero;
            leaving[r] = n - w0 >= first && n - w0 < inside ? bufferedRow(n - w0) : zero;
            const int y = n - delay;
            targets[r] = y >= y0 ? out.mutableRow(y) : nullptr;
            dither[r] = plan.dither[y & 7];
            for (int k = 0; k < plan.countY; ++k)
                rounding[k][r] = plan.roundingY[k][y & 7];
            for (int k = 1; k < plan.countY; ++k) {
                ringRows[k][r] = rings[k] + size_t(ringSlot[k]) * rowLanes;
                if (++ringSlot[k] == boxes[k].width)
                    ringSlot[k] = 0;
            }
        }
        switch (plan.countY) {
        case 0:
            for (int r = 0; r < count; ++r)
                for (size_t i = 0; i < usedLanes; i += 2 * kLanes)
                    writeDithered(plan.shift, targets[r], x0 * 4 + int(i), x1, dither[r], load(entering[r] + i),
                                  load(entering[r] + i + kLanes));
            break;
        case 1:
            down<1>(plan.ditherBoxes)(plan, x0, x1, rowLanes, count, entering, leaving, targets, dither, rounding, sums,
                                      ringRows);
            break;
        case 2:
            down<2>(plan.ditherBoxes)(plan, x0, x1, rowLanes, count, entering, leaving, targets, dither, rounding, sums,
                                      ringRows);
            break;
        default:
            down<3>(plan.ditherBoxes)(plan, x0, x1, rowLanes, count, entering, leaving, targets, dither, rounding, sums,
                                      ringRows);
            break;
        }
    }
}

#undef GLYVEX_INLINE

} // namespace
