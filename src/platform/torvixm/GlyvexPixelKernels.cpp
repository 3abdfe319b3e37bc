#include "GlyvexPixelKernels.h"

#include "GlyvexImage.h"
#include "KMParallel.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

// The kernels use the compiler's vector extensions: 16-bit lanes hold the channels of two pixels
// while blending, 32-bit float lanes the running sums of the blur.

namespace {

typedef uint8_t u8x8 __attribute__((vector_size(8)));
typedef uint16_t u16x8 __attribute__((vector_size(16)));
typedef int16_t i16x8 __attribute__((vector_size(16)));
typedef float f32x8 __attribute__((vector_size(32)));

inline u16x8 splat16(uint16_t v)
{
    return u16x8{v, v, v, v, v, v, v, v};
}

inline u16x8 load2(const uint32_t* p)
{
    u8x8 b;
    std::memcpy(&b, p, 8);
    return __builtin_convertvector(b, u16x8);
}

inline u16x8 min16(u16x8 a, u16x8 b)
{
    const u16x8 m = (u16x8)(a < b);
    return (a & m) | (b & ~m);
}

inline u16x8 max16(u16x8 a, u16x8 b)
{
    const u16x8 m = (u16x8)(a > b);
    return (a & m) | (b & ~m);
}

inline void store2(uint32_t* p, u16x8 v)
{
    const u8x8 b = __builtin_convertvector(min16(v, splat16(255)), u8x8);
    std::memcpy(p, &b, 8);
}

// The alpha of each of the two pixels in all four of its lanes (bytes B, G, R, A in memory).
inline u16x8 alpha2(u16x8 v)
{
    return __builtin_shuffle(v, u16x8{3, 3, 3, 3, 7, 7, 7, 7});
}

// a × b / 255, rounded, for a and b in 0…255.
inline u16x8 mul255(u16x8 a, u16x8 b)
{
    const u16x8 t = a * b + splat16(128);
    return (t + (t >> 8)) >> 8;
}

const u16x8 kAlphaLanes = u16x8{0, 0, 0, 0xffff, 0, 0, 0, 0xffff};

template <GlyvexBlendMode Mode> inline u16x8 blend2(u16x8 s, u16x8 d)
{
    const u16x8 sa = alpha2(s);
    const u16x8 da = alpha2(d);
    const u16x8 k255 = splat16(255);
    if constexpr (Mode == GlyvexBlendMode::Normal) {
        return s + mul255(d, k255 - sa);
    } else if constexpr (Mode == GlyvexBlendMode::Multiply) {
        return mul255(s, k255 - da) + mul255(d, k255 - sa) + mul255(s, d);
    } else if constexpr (Mode == GlyvexBlendMode::Screen) {
        return s + d - mul255(s, d);
    } else if constexpr (Mode == GlyvexBlendMode::Darken) {
        return s + d - max16(mul255(s, da), mul255(d, sa));
    } else if constexpr (Mode == GlyvexBlendMode::Lighten) {
        return s + d - min16(mul255(s, da), mul255(d, sa));
    } else if constexpr (Mode == GlyvexBlendMode::Add) {
        return min16(s + d, k255);
    } else {
        // Difference: |s·da − d·sa| for the colour, the union of the two for the alpha.
        const u16x8 colour = s + d - splat16(2) * min16(mul255(s, da), mul255(d, sa));
        const u16x8 alpha = sa + da - mul255(sa, da);
        return (colour & ~kAlphaLanes) | (alpha & kAlphaLanes);
    }
}

// Both layers present, no mask: four pixels a step, the opacity known at compile time to be whole or not.
template <GlyvexBlendMode Mode, bool Scale>
void blendRowsFast(int y0, int y1, int width, uint16_t opacity255, const GlyvexImage& fg, const GlyvexImage& bg,
                   GlyvexImage& out)
{
    const u16x8 opacity = splat16(opacity255);
    for (int y = y0; y < y1; ++y) {
        const uint32_t* f = fg.row(y);
        const uint32_t* b = bg.row(y);
        uint32_t* o = out.mutableRow(y);
        int x = 0;
        for (; x + 4 <= width; x += 4) {
            u16x8 s0 = load2(f + x), s1 = load2(f + x + 2);
            if constexpr (Scale) {
                s0 = mul255(s0, opacity);
                s1 = mul255(s1, opacity);
            }
            const u16x8 r0 = blend2<Mode>(s0, load2(b + x));
            const u16x8 r1 = blend2<Mode>(s1, load2(b + x + 2));
            store2(o + x, r0);
            store2(o + x + 2, r1);
        }
        for (; x < width; ++x) {
            const uint32_t fp[2] = {f[x], 0}, bp[2] = {b[x], 0};
            uint32_t op[2];
            u16x8 s0 = load2(fp);
            if constexpr (Scale)
                s0 = mul255(s0, opacity);
            store2(op, blend2<Mode>(s0, load2(bp)));
            o[x] = op[0];
        }
    }
}

template <GlyvexBlendMode Mode>
void blendRows(int y0, int y1, int width, uint16_t opacity255, const GlyvexImage* fg, const GlyvexImage* bg,
               const GlyvexImage* mask, GlyvexImage& out)
{
    if (fg && bg && !mask) {
        if (opacity255 < 255)
            blendRowsFast<Mode, true>(y0, y1, width, opacity255, *fg, *bg, out);
        else
            blendRowsFast<Mode, false>(y0, y1, width, opacity255, *fg, *bg, out);
        return;
    }
    const u16x8 zero = splat16(0);
    const u16x8 opacity = splat16(opacity255);
    const bool scale = opacity255 < 255;
    for (int y = y0; y < y1; ++y) {
        const uint32_t* f = fg ? fg->row(y) : nullptr;
        const uint32_t* b = bg ? bg->row(y) : nullptr;
        const uint32_t* m = mask ? mask->row(y) : nullptr;
        uint32_t* o = out.mutableRow(y);
        auto step = [&](const uint32_t* fp, const uint32_t* bp, const uint32_t* mp, uint32_t* op) {
            u16x8 s = fp ? load2(fp) : zero;
            if (scale)
                s = mul255(s, opacity);
            if (mp)
                s = mul255(s, alpha2(load2(mp)));
            const u16x8 d = bp ? load2(bp) : zero;
            store2(op, blend2<Mode>(s, d));
        };
        int x = 0;
        for (; x + 2 <= width; x += 2)
            step(f ? f + x : nullptr, b ? b + x : nullptr, m ? m + x : nullptr, o + x);
        if (x < width) {
            uint32_t fp[2] = {f ? f[x] : 0, 0}, bp[2] = {b ? b[x] : 0, 0}, mp[2] = {m ? m[x] : 0, 0}, op[2];
            step(fp, bp, mask ? mp : nullptr, op);
            o[x] = op[0];
        }
    }
}

// --- blur

// One box filter of odd width over a stream of rows of `lanes` floats (a multiple of 8): each push
// adds a row; once `radius` rows beyond a centre have been pushed, the filtered centre row is out.
class BoxStage {
public:
    BoxStage(int width, int lanes)
        : m_width(width), m_radius(width / 2), m_lanes(lanes), m_scale(1.0f / float(width)),
          m_ring(size_t(width) * size_t(lanes), 0.0f), m_sum(size_t(lanes), 0.0f), m_out(size_t(lanes), 0.0f)
    {
    }

    int radius() const { return m_radius; }

    // Adds a row (null: a row of zeros); answers the next filtered row, or null while there is none.
    const float* push(const float* in)
    {
        float* slot = m_ring.data() + size_t(m_pushed % m_width) * size_t(m_lanes);
        float* sum = m_sum.data();
        float* out = m_out.data();
        const f32x8 scale = f32x8{m_scale, m_scale, m_scale, m_scale, m_scale, m_scale, m_scale, m_scale};
        for (int l = 0; l < m_lanes; l += 8) {
            f32x8 value = f32x8{0, 0, 0, 0, 0, 0, 0, 0};
            if (in)
                std::memcpy(&value, in + l, sizeof value);
            f32x8 old, total;
            std::memcpy(&old, slot + l, sizeof old);
            std::memcpy(&total, sum + l, sizeof total);
            total = total - old + value;
            std::memcpy(slot + l, &value, sizeof value);
            std::memcpy(sum + l, &total, sizeof total);
            const f32x8 result = total * scale;
            std::memcpy(out + l, &result, sizeof result);
        }
        ++m_pushed;
        return m_pushed > m_radius ? out : nullptr;
    }

private:
    int m_width;
    int m_radius;
    int m_lanes;
    float m_scale;
    long m_pushed = 0;
    std::vector<float> m_ring;
    std::vector<float> m_sum;
    std::vector<float> m_out;
};

// Box filters in succession over `count` rows: rows go in with push(), filtered rows come out, in
// order, through `deliver`; finish() flushes the rows still inside the filters.
class BoxChain {
public:
    BoxChain(const std::vector<int>& widths, int lanes)
    {
        m_stages.reserve(widths.size());
        for (int w : widths)
            m_stages.emplace_back(w, lanes);
    }

    template <class Deliver> void push(const float* row, Deliver&& deliver) { pushFrom(0, row, deliver); }

    template <class Deliver> void finish(Deliver&& deliver)
    {
        for (size_t k = 0; k < m_stages.size(); ++k)
            for (int i = 0; i < m_stages[k].radius(); ++i)
                pushFrom(k, nullptr, deliver);
    }

private:
    template <class Deliver> void pushFrom(size_t stage, const float* row, Deliver& deliver)
    {
        for (size_t k = stage; k < m_stages.size(); ++k) {
            row = m_stages[k].push(row);
            if (!row)
                return;
        }
        deliver(row);
    }

    std::vector<BoxStage> m_stages;
};

// Thresholds of an 8 × 8 ordered dither, (rank + 0.5) / 64. The blur's results are quantised with it
// rather than rounded: rounding would drop every faint value below half a level, and a wide blur of a
// small shape would lose much of its light (a quarter of it at radius 16); the dither keeps the total
// on average. Exact levels stay exact (every threshold is above zero and below one).
const float kDither[8][8] = {
#define D(a, b, c, d, e, f, g, h)                                                                                      \
    {(a + 0.5f) / 64, (b + 0.5f) / 64, (c + 0.5f) / 64, (d + 0.5f) / 64, (e + 0.5f) / 64, (f + 0.5f) / 64,             \
     (g + 0.5f) / 64, (h + 0.5f) / 64}
    D(0, 32, 8, 40, 2, 34, 10, 42),  D(48, 16, 56, 24, 50, 18, 58, 26), D(12, 44, 4, 36, 14, 46, 6, 38),
    D(60, 28, 52, 20, 62, 30, 54, 22), D(3, 35, 11, 43, 1, 33, 9, 41),  D(51, 19, 59, 27, 49, 17, 57, 25),
    D(15, 47, 7, 39, 13, 45, 5, 37),  D(63, 31, 55, 23, 61, 29, 53, 21),
#undef D
};

constexpr int kBlurBlock = 16; // rows (horizontal pass) or columns (vertical pass) filtered together
constexpr int kBlurLanes = kBlurBlock * 4;

void blurRowsHorizontally(const GlyvexImage& image, const std::vector<int>& widths, int y0, int y1,
                          uint16_t* scratch)
{
    const int width = image.width();
    const size_t scratchRow = size_t(width) * 4;
    float in[kBlurLanes];
    for (int by = y0; by < y1; by += kBlurBlock) {
        const int rows = std::min(kBlurBlock, y1 - by);
        BoxChain chain(widths, kBlurLanes);
        int x = 0;
        auto deliver = [&](const float* out) {
            for (int j = 0; j < rows; ++j) {
                uint16_t* s = scratch + size_t(by + j) * scratchRow + size_t(x) * 4;
                for (int c = 0; c < 4; ++c)
                    s[c] = uint16_t(std::clamp(out[j * 4 + c] * 256.0f + 0.5f, 0.0f, 65280.0f));
            }
            ++x;
        };
        std::fill(std::begin(in), std::end(in), 0.0f);
        for (int px = 0; px < width; ++px) {
            for (int j = 0; j < rows; ++j) {
                const uint32_t p = image.row(by + j)[px];
                in[j * 4 + 0] = float(p & 0xff);
                in[j * 4 + 1] = float((p >> 8) & 0xff);
                in[j * 4 + 2] = float((p >> 16) & 0xff);
                in[j * 4 + 3] = float(p >> 24);
            }
            chain.push(in, deliver);
        }
        chain.finish(deliver);
    }
}

void blurColumnsVertically(const uint16_t* scratch, int width, int height, const std::vector<int>& widths, int x0,
                           int x1, GlyvexImage& out)
{
    const size_t scratchRow = size_t(width) * 4;
    float in[kBlurLanes];
    for (int bx = x0; bx < x1; bx += kBlurBlock) {
        const int columns = std::min(kBlurBlock, x1 - bx);
        BoxChain chain(widths, kBlurLanes);
        int y = 0;
        auto deliver = [&](const float* v) {
            uint32_t* o = out.mutableRow(y) + bx;
            for (int i = 0; i < columns; ++i) {
                // One threshold for the four channels keeps the colour within the alpha.
                const float t = kDither[y & 7][(bx + i) & 7];
                const auto channel = [&](int c) { return uint32_t(std::clamp(v[i * 4 + c] + t, 0.0f, 255.0f)); };
                const uint32_t a = channel(3);
                o[i] = (a << 24) | (std::min(channel(2), a) << 16) | (std::min(channel(1), a) << 8) |
                       std::min(channel(0), a);
            }
            ++y;
        };
        std::fill(std::begin(in), std::end(in), 0.0f);
        constexpr float kFromFixed = 1.0f / 256.0f;
        for (int row = 0; row < height; ++row) {
            const uint16_t* s = scratch + size_t(row) * scratchRow + size_t(bx) * 4;
            for (int l = 0; l < columns * 4; ++l)
                in[l] = float(s[l]) * kFromFixed;
            chain.push(in, deliver);
        }
        chain.finish(deliver);
    }
}


#if defined(__SSE2__)
// --- the blur in 16-bit fixed point (x86-64)
//
// Channels are scaled by s (a power of two, at most 16) so that a box's running sum of w values fits
// 16 bits. The image is blurred along x on a transposed copy and along y on rows, each time streaming
// whole columns of lanes through the three boxes with the running sums in registers. Boxes round to
// nearest (the sums start at w / 2); the last pass dithers down to 8 bits as the float path does.

struct FixedBox {
    int width;
    int radius;
    uint16_t reciprocal; // 65536 / width, rounded
};

constexpr int kGroupLanes = 8;   // lanes of one register
constexpr int kGroups = 4;       // registers streamed together: 32 lanes, one cache line of input
constexpr int kSweepLanes = kGroupLanes * kGroups;
constexpr int kMaxFixedBoxes = 3;

// Streams `sweeps` × 32 lanes of `in` (rows `inStride` apart, padded rows of zeros included) through
// the boxes, from padded row `first` to `last`; each filtered row goes to store(row index, lane offset,
// registers). The output of padded row n is for the centre n − delay.
template <class Store>
void streamBoxes(const uint16_t* in, size_t inStride, int laneBegin, int laneEnd, int first, int last,
                 const std::vector<FixedBox>& boxes, Store&& store)
{
    const int count = int(boxes.size());
    int delay = 0;
    for (const FixedBox& b : boxes)
        delay += b.radius;
    // Rings of the inputs of the second and third boxes (the first reads its input rows again).
    struct Register {
        __m128i v;
    };
    std::vector<Register> rings[kMaxFixedBoxes];
    for (int k = 1; k < count; ++k)
        rings[k].assign(size_t(boxes[size_t(k)].width) * kGroups, Register{_mm_setzero_si128()});
    for (int lane = laneBegin; lane < laneEnd; lane += kSweepLanes) {
        __m128i sum[kMaxFixedBoxes][kGroups];
        __m128i reciprocal[kMaxFixedBoxes];
        for (int k = 0; k < count; ++k) {
            reciprocal[k] = _mm_set1_epi16(short(boxes[size_t(k)].reciprocal));
            for (int g = 0; g < kGroups; ++g)
                sum[k][g] = _mm_set1_epi16(short(boxes[size_t(k)].width / 2));
            std::fill(rings[k].begin(), rings[k].end(), Register{_mm_setzero_si128()});
        }
        int slot[kMaxFixedBoxes] = {0, 0, 0};
        const int w0 = boxes[0].width;
        for (int n = first; n <= last; ++n) {
            const uint16_t* add = in + size_t(n) * inStride + size_t(lane);
            const uint16_t* sub = in + size_t(n - w0) * inStride + size_t(lane);
            __m128i value[kGroups];
            for (int g = 0; g < kGroups; ++g) {
                const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(add + g * kGroupLanes));
                const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sub + g * kGroupLanes));
                sum[0][g] = _mm_sub_epi16(_mm_add_epi16(sum[0][g], a), b);
                value[g] = _mm_mulhi_epu16(sum[0][g], reciprocal[0]);
            }
            for (int k = 1; k < count; ++k) {
                Register* ring = rings[k].data() + size_t(slot[k]) * kGroups;
                for (int g = 0; g < kGroups; ++g) {
                    const __m128i old = ring[g].v;
                    ring[g].v = value[g];
                    sum[k][g] = _mm_sub_epi16(_mm_add_epi16(sum[k][g], value[g]), old);
                    value[g] = _mm_mulhi_epu16(sum[k][g], reciprocal[k]);
                }
                if (++slot[k] == boxes[size_t(k)].width)
                    slot[k] = 0;
            }
            store(n - delay, lane, value);
        }
    }
}

std::vector<FixedBox> fixedBoxes(const std::vector<int>& widths)
{
    std::vector<FixedBox> boxes;
    for (int w : widths)
        if (w > 1)
            boxes.push_back(FixedBox{w, w / 2, uint16_t(std::min(65535L, std::lround(65536.0 / w)))});
    return boxes;
}

int fixedShift(const std::vector<FixedBox>& a, const std::vector<FixedBox>& b)
{
    int widest = 1;
    for (const auto* list : {&a, &b})
        for (const FixedBox& box : *list)
            widest = std::max(widest, box.width);
    for (int shift = 4; shift >= 0; --shift)
        if (255L * (1L << shift) * widest + widest / 2 <= 65535L)
            return shift;
    return -1;
}

// Answers false when the boxes are too wide for 16 bits (the float path takes over).
bool blurFixed(const GlyvexImage& image, const std::vector<int>& widthsX, const std::vector<int>& widthsY,
               GlyvexImage& out, std::vector<uint16_t>& scratch)
{
    const std::vector<FixedBox> boxesX = fixedBoxes(widthsX), boxesY = fixedBoxes(widthsY);
    const int shift = fixedShift(boxesX, boxesY);
    if (shift < 0)
        return false;
    const int width = image.width(), height = image.height();
    const auto pad = [](const std::vector<FixedBox>& boxes) {
        int p = 1;
        for (const FixedBox& b : boxes)
            p += b.width;
        return p;
    };
    const int padX = pad(boxesX), padY = pad(boxesY);
    const auto laneCount = [](int pixels) { return size_t((pixels * 4 + kSweepLanes - 1) / kSweepLanes * kSweepLanes); };
    // T: the image transposed (row = x), U: blurred along x, back in rows (row = y); both padded with
    // zero rows before and after.
    const size_t strideT = laneCount(height), strideU = laneCount(width);
    const size_t rowsT = size_t(width + 2 * padX), rowsU = size_t(height + 2 * padY);
    scratch.resize(strideT * rowsT + strideU * rowsU);
    uint16_t* T = scratch.data();
    uint16_t* U = T + strideT * rowsT;
    std::fill(T, T + strideT * size_t(padX), 0);
    std::fill(T + strideT * size_t(padX + width), T + strideT * rowsT, 0);
    std::fill(U, U + strideU * size_t(padY), 0);
    std::fill(U + strideU * size_t(padY + height), U + strideU * rowsU, 0);

    const __m128i zero = _mm_setzero_si128();
    // Transposed copy, scaled, in blocks of 16 rows.
    const int blocks = (height + 15) / 16;
    GlyvexParallelRows(blocks, width * 16, [&](int b0, int b1) {
        for (int y0 = b0 * 16; y0 < std::min(height, b1 * 16); y0 += 16) {
            const int y1 = std::min(height, y0 + 16);
            for (int x = 0; x < width; ++x) {
                uint16_t* t = T + size_t(padX + x) * strideT;
                for (int y = y0; y < y1; ++y) {
                    const __m128i p = _mm_cvtsi32_si128(int(image.row(y)[x]));
                    _mm_storel_epi64(reinterpret_cast<__m128i*>(t + size_t(y) * 4),
                                     _mm_slli_epi16(_mm_unpacklo_epi8(p, zero), shift));
                }
            }
        }
    });

    int delayX = 0, delayY = 0;
    for (const FixedBox& b : boxesX)
        delayX += b.radius;
    for (const FixedBox& b : boxesY)
        delayY += b.radius;

    // Along x: each group of 8 lanes is two pixels (y, y + 1) of column x; written back into rows.
    const int sweepsT = int(strideT / kSweepLanes);
    GlyvexParallelRows(sweepsT, width * kSweepLanes / 4, [&](int s0, int s1) {
        if (boxesX.empty()) {
            for (int x = 0; x < width; ++x)
                for (int lane = s0 * kSweepLanes; lane < std::min<int>(s1 * kSweepLanes, height * 4); lane += 4)
                    std::memcpy(U + size_t(padY + lane / 4) * strideU + size_t(x) * 4,
                                T + size_t(padX + x) * strideT + size_t(lane), 8);
            return;
        }
        streamBoxes(T, strideT, s0 * kSweepLanes, s1 * kSweepLanes, padX - delayX, padX + width - 1 + delayX, boxesX,
                    [&](int x, int lane, const __m128i* value) {
                        x -= padX;
                        if (x < 0 || x >= width)
                            return;
                        for (int g = 0; g < kGroups; ++g) {
                            const int y = (lane + g * kGroupLanes) / 4;
                            if (y >= height)
                                return;
                            uint16_t* u = U + size_t(padY + y) * strideU + size_t(x) * 4;
                            _mm_storel_epi64(reinterpret_cast<__m128i*>(u), value[g]);
                            if (y + 1 < height)
                                _mm_storel_epi64(reinterpret_cast<__m128i*>(u + strideU), _mm_unpackhi_epi64(value[g], value[g]));
                        }
                    });
    });

    // Along y, then down to 8 bits with the dither: each group of 8 lanes is two pixels (x, x + 1).
    const int sweepsU = int(strideU / kSweepLanes);
    // The dither of pixels (x, x + 1) of row y, in the fixed-point scale: dither[y & 7][x & 7].
    struct Register {
        __m128i v;
    };
    std::vector<Register> dither(64);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const short d0 = short(int(kDither[y][x] * 64) >> (6 - shift));
            const short d1 = short(int(kDither[y][(x + 1) & 7] * 64) >> (6 - shift));
            dither[size_t(y * 8 + x)].v = _mm_set_epi16(d1, d1, d1, d1, d0, d0, d0, d0);
        }
    GlyvexParallelRows(sweepsU, height * kSweepLanes / 4, [&](int s0, int s1) {
        const auto writeRow = [&](int y, int lane, const __m128i* value) {
            if (y < 0 || y >= height)
                return;
            uint32_t* o = out.mutableRow(y);
            for (int g = 0; g < kGroups; ++g) {
                const int x = (lane + g * kGroupLanes) / 4;
                if (x >= width)
                    return;
                const __m128i v = _mm_srli_epi16(_mm_adds_epu16(value[g], dither[size_t((y & 7) * 8 + (x & 7))].v), shift);
                const __m128i bytes = _mm_packus_epi16(v, v);
                if (x + 1 < width)
                    _mm_storel_epi64(reinterpret_cast<__m128i*>(o + x), bytes);
                else
                    o[x] = uint32_t(_mm_cvtsi128_si32(bytes));
            }
        };
        if (boxesY.empty()) {
            __m128i value[kGroups];
            for (int y = 0; y < height; ++y)
                for (int lane = s0 * kSweepLanes; lane < s1 * kSweepLanes; lane += kSweepLanes) {
                    for (int g = 0; g < kGroups; ++g)
                        value[g] = _mm_loadu_si128(
                            reinterpret_cast<const __m128i*>(U + size_t(padY + y) * strideU + size_t(lane + g * kGroupLanes)));
                    writeRow(y, lane, value);
                }
            return;
        }
        streamBoxes(U, strideU, s0 * kSweepLanes, s1 * kSweepLanes, padY - delayY, padY + height - 1 + delayY, boxesY,
                    [&](int y, int lane, const __m128i* value) { writeRow(y - padY, lane, value); });
    });
    return true;
}
#endif
} // namespace

void GlyvexParallelRows(int rows, int pixelsPerRow, const std::function<void(int, int)>& body)
{
    if (rows <= 0)
        return;
    const int bands = std::min(rows, KMParallelBandCount(rows, pixelsPerRow));
    if (bands <= 1) {
        body(0, rows);
        return;
    }
    KMParallelFor(bands, [&](int i) { body(int(long(rows) * i / bands), int(long(rows) * (i + 1) / bands)); });
}

void GlyvexBlendImages(GlyvexBlendMode mode, float opacity, const GlyvexImage* foreground,
                       const GlyvexImage* background, const GlyvexImage* mask, GlyvexImage& out)
{
    const int width = out.width();
    const uint16_t opacity255 = uint16_t(std::lround(std::clamp(double(opacity), 0.0, 1.0) * 255.0));
    GlyvexParallelRows(out.height(), width, [&](int y0, int y1) {
        switch (mode) {
        case GlyvexBlendMode::Normal:
            return blendRows<GlyvexBlendMode::Normal>(y0, y1, width, opacity255, foreground, background, mask, out);
        case GlyvexBlendMode::Darken:
            return blendRows<GlyvexBlendMode::Darken>(y0, y1, width, opacity255, foreground, background, mask, out);
        case GlyvexBlendMode::Lighten:
            return blendRows<GlyvexBlendMode::Lighten>(y0, y1, width, opacity255, foreground, background, mask, out);
        case GlyvexBlendMode::Add:
            return blendRows<GlyvexBlendMode::Add>(y0, y1, width, opacity255, foreground, background, mask, out);
        case GlyvexBlendMode::Difference:
            return blendRows<GlyvexBlendMode::Difference>(y0, y1, width, opacity255, foreground, background, mask,
                                                          out);
        case GlyvexBlendMode::Screen:
            return blendRows<GlyvexBlendMode::Screen>(y0, y1, width, opacity255, foreground, background, mask, out);
        case GlyvexBlendMode::Multiply:
            return blendRows<GlyvexBlendMode::Multiply>(y0, y1, width, opacity255, foreground, background, mask, out);
        }
    });
}

void GlyvexMaskImage(const GlyvexImage* image, const GlyvexImage* mask, GlyvexImage& out)
{
    const int width = out.width();
    GlyvexParallelRows(out.height(), width, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            uint32_t* o = out.mutableRow(y);
            if (!image || !mask) {
                std::memset(o, 0, size_t(width) * 4);
                continue;
            }
            const uint32_t* s = image->row(y);
            const uint32_t* m = mask->row(y);
            int x = 0;
            for (; x + 2 <= width; x += 2)
                store2(o + x, mul255(load2(s + x), alpha2(load2(m + x))));
            if (x < width) {
                const uint32_t sp[2] = {s[x], 0}, mp[2] = {m[x], 0};
                uint32_t op[2];
                store2(op, mul255(load2(sp), alpha2(load2(mp))));
                o[x] = op[0];
            }
        }
    });
}

void GlyvexColorizeImage(const GlyvexImage* image, const std::array<double, 4>& rgba, GlyvexImage& out)
{
    const int width = out.width();
    // The colour premultiplied, in 0…255 per channel.
    const double a = rgba[3];
    const auto byte = [](double v) { return uint16_t(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); };
    const uint16_t cb = byte(rgba[2] * a), cg = byte(rgba[1] * a), cr = byte(rgba[0] * a), ca = byte(a);
    const u16x8 colour = u16x8{cb, cg, cr, ca, cb, cg, cr, ca};
    GlyvexParallelRows(out.height(), width, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            uint32_t* o = out.mutableRow(y);
            if (!image) {
                std::memset(o, 0, size_t(width) * 4);
                continue;
            }
            const uint32_t* s = image->row(y);
            int x = 0;
            for (; x + 2 <= width; x += 2)
                store2(o + x, mul255(colour, alpha2(load2(s + x))));
            if (x < width) {
                const uint32_t sp[2] = {s[x], 0};
                uint32_t op[2];
                store2(op, mul255(colour, alpha2(load2(sp))));
                o[x] = op[0];
            }
        }
    });
}

std::vector<int> GlyvexBoxWidthsForGaussian(double sigma, int passes)
{
    passes = std::max(1, passes);
    std::vector<int> widths(size_t(passes), 1);
    if (!(sigma > 0))
        return widths;
    // Box widths wl and wl + 2 (both odd), m of the smaller, so that the variances add up to sigma².
    const double n = passes;
    const double ideal = std::sqrt(12.0 * sigma * sigma / n + 1.0);
    int wl = int(std::floor(ideal));
    if (wl % 2 == 0)
        --wl;
    wl = std::max(1, wl);
    const double m = std::round((12.0 * sigma * sigma - n * wl * wl - 4.0 * n * wl - 3.0 * n) / (-4.0 * wl - 4.0));
    for (int i = 0; i < passes; ++i)
        widths[size_t(i)] = i < m ? wl : wl + 2;
    return widths;
}

void GlyvexBlurImage(const GlyvexImage& image, double sigmaX, double sigmaY, int passes, GlyvexImage& out,
                     std::vector<uint16_t>& scratch)
{
    const int width = image.width();
    const int height = image.height();
    if (width != out.width() || height != out.height() || !out.isWritable())
        return;
    const std::vector<int> widthsX = GlyvexBoxWidthsForGaussian(sigmaX, passes);
    const std::vector<int> widthsY = GlyvexBoxWidthsForGaussian(sigmaY, passes);
#if defined(__SSE2__)
    if (blurFixed(image, widthsX, widthsY, out, scratch))
        return;
#endif
    scratch.resize(size_t(width) * size_t(height) * 4);
    uint16_t* fixed = scratch.data();
    GlyvexParallelRows(height, width * 4, [&](int y0, int y1) { blurRowsHorizontally(image, widthsX, y0, y1, fixed); });
    // Columns in blocks, the blocks spread over the workers like bands of rows.
    const int blocks = (width + kBlurBlock - 1) / kBlurBlock;
    GlyvexParallelRows(blocks, height * kBlurBlock * 4, [&](int b0, int b1) {
        blurColumnsVertically(fixed, width, height, widthsY, b0 * kBlurBlock, std::min(width, b1 * kBlurBlock), out);
    });
}
