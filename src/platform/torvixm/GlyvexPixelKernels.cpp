#include "GlyvexPixelKernels.h"

#include "GlyvexImage.h"
#include "GlyvexSimdKernels.h"
#include "KMParallel.h"
#include "KMSurface.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

// The vector kernels live in GlyvexSimdKernels*.cpp, built for each instruction set; this file picks
// the build for the processor, spreads the work over the worker threads and keeps the float blur for
// boxes too wide for 16 bits.

namespace {

typedef float f32x8 __attribute__((vector_size(32)));

const GlyvexSimdKernels* bestKernels()
{
#if defined(__x86_64__)
    __builtin_cpu_init();
    if (const GlyvexSimdKernels* avx2 = GlyvexSimdKernelsAVX2(); avx2 && __builtin_cpu_supports("avx2"))
        return avx2;
#endif
    return &GlyvexSimdKernelsBaseline();
}

std::atomic<const GlyvexSimdKernels*>& currentKernels()
{
    static std::atomic<const GlyvexSimdKernels*> kernels{bestKernels()};
    return kernels;
}

const GlyvexSimdKernels& kernels()
{
    return *currentKernels().load(std::memory_order_relaxed);
}

// Runs body(band, first, end) over `items` items split into `bands` bands.
void forEachBand(int items, int bands, const std::function<void(int, int, int)>& body)
{
    if (items <= 0)
        return;
    if (bands <= 1) {
        body(0, 0, items);
        return;
    }
    KMParallelFor(bands, [&](int i) { body(i, int(long(items) * i / bands), int(long(items) * (i + 1) / bands)); });
}

int bandCount(int items, long pixelsPerItem)
{
    return std::max(1, std::min(items, KMParallelBandCount(items, pixelsPerItem)));
}

// --- the blur in floats, for what the fixed-point kernels do not take (boxes too wide for 16 bits,
// more than three boxes)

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

    // How far the boxes after the first reach: a stream over a transparent surround starts that many
    // zeros before the image and ends that many after it, so that no box's result is cut at the
    // image's edge before the next box has taken it (the first box's reach is covered by the zeros
    // a box starts and finishes with). The filtered rows are those of the padded stream.
    int padding() const
    {
        int reach = 0;
        for (size_t k = 1; k < m_stages.size(); ++k)
            reach += m_stages[k].radius();
        return reach;
    }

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
        const int padding = chain.padding();
        int x = -padding;
        auto deliver = [&](const float* out) {
            if (x >= 0 && x < width) {
                for (int j = 0; j < rows; ++j) {
                    uint16_t* s = scratch + size_t(by + j) * scratchRow + size_t(x) * 4;
                    for (int c = 0; c < 4; ++c)
                        s[c] = uint16_t(std::clamp(out[j * 4 + c] * 256.0f + 0.5f, 0.0f, 65280.0f));
                }
            }
            ++x;
        };
        std::fill(std::begin(in), std::end(in), 0.0f);
        for (int i = 0; i < padding; ++i)
            chain.push(nullptr, deliver);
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
        for (int i = 0; i < padding; ++i)
            chain.push(nullptr, deliver);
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
        const int padding = chain.padding();
        int y = -padding;
        auto deliver = [&](const float* v) {
            if (y < 0 || y >= height) {
                ++y;
                return;
            }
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
        for (int i = 0; i < padding; ++i)
            chain.push(nullptr, deliver);
        for (int row = 0; row < height; ++row) {
            const uint16_t* s = scratch + size_t(row) * scratchRow + size_t(bx) * 4;
            for (int l = 0; l < columns * 4; ++l)
                in[l] = float(s[l]) * kFromFixed;
            chain.push(in, deliver);
        }
        for (int i = 0; i < padding; ++i)
            chain.push(nullptr, deliver);
        chain.finish(deliver);
    }
}


bool overlaps(const GlyvexImage& a, const GlyvexImage& b)
{
    const auto span = [](const GlyvexImage& image) {
        const auto* first = reinterpret_cast<const char*>(image.row(0));
        return std::make_pair(first, first + size_t(image.height() - 1) * image.rowBytes() + size_t(image.width()) * 4);
    };
    const auto [a0, a1] = span(a);
    const auto [b0, b1] = span(b);
    return a0 < b1 && b0 < a1;
}

// The rounding a threshold of rank `rank` among `levels` adds to a sum before it is divided by `span`:
// about (rank + 0.5) / levels × span, taken so that ranks r and levels − 1 − r add up to span − 1.
// Over all ranks the roundings then average (span − 1) / 2 exactly, which makes the division of an
// integer sum unbiased: it rounds up as often as the sum's remainder says.
uint16_t roundingOfRank(int rank, int levels, int span)
{
    if (rank >= levels / 2)
        return uint16_t(span - 1 - roundingOfRank(levels - 1 - rank, levels, span));
    return uint16_t(std::floor((rank + 0.5) * span / levels));
}

// The reciprocals of boxes that dither, or false when their sums might not fit 16 bits. A box before
// the last answers sum × ⌈65536 / width⌉ >> 16: never below the quotient (so a sum that is a multiple
// of the width never rounds down, which would take faint light away), above it by less than 0.4 %. The
// last vertical box makes up for what the boxes before it added: its reciprocal is 2^(16 + shift) /
// (width × their scale), rounded up, with the shift that puts it in 32768 … 65535. The sums are checked
// against the largest value each box may meet.
bool ditherReciprocals(GlyvexBlurPlan& plan)
{
    double scale = 1;
    long top = 255L << plan.shift;
    const auto before = [&](GlyvexBlurBox& box) {
        const long w = box.width;
        const long reciprocal = (65536 + w - 1) / w;
        if (reciprocal > 65535 || top * w + w - 1 > 65535)
            return false;
        box.reciprocal = uint16_t(reciprocal);
        box.reciprocalShift = 0;
        scale *= double(reciprocal) * double(w) / 65536.0;
        top = ((top * w + w - 1) * reciprocal) >> 16;
        return true;
    };
    for (int k = 0; k < plan.countX; ++k)
        if (!before(plan.boxesX[k]))
            return false;
    for (int k = 0; k + 1 < plan.countY; ++k)
        if (!before(plan.boxesY[k]))
            return false;
    GlyvexBlurBox& last = plan.boxesY[plan.countY - 1];
    const long w = last.width;
    // Its threshold of a level, in the scale of its sums.
    plan.lastRounding = int(std::lround(double(w << plan.shift) * scale));
    if (top * w + plan.lastRounding - 1 > 65535)
        return false;
    const double divisor = double(w) * scale;
    int shift = 0;
    while (std::ceil(double(1L << (17 + shift)) / divisor) <= 65535.0)
        ++shift;
    last.reciprocal = uint16_t(std::ceil(double(1L << (16 + shift)) / divisor));
    last.reciprocalShift = shift;
    return true;
}

bool fixedPlan(const std::vector<int>& widthsX, const std::vector<int>& widthsY, int width, int height,
               GlyvexBlurPlan& plan)
{
    plan.width = width;
    plan.height = height;
    int widest = 1;
    const auto fill = [&](const std::vector<int>& widths, GlyvexBlurBox* boxes, int& count) {
        count = 0;
        for (int w : widths) {
            if (w <= 1)
                continue;
            if (count == kGlyvexMaxBlurBoxes)
                return false;
            boxes[count++] = GlyvexBlurBox{w, w / 2, uint16_t(std::min(65535L, std::lround(65536.0 / w)))};
            widest = std::max(widest, w);
        }
        return true;
    };
    if (!fill(widthsX, plan.boxesX, plan.countX) || !fill(widthsY, plan.boxesY, plan.countY))
        return false;
    // The scale: a power of two, at most 16, with scale × width at most 256, so that a sum of 8-bit
    // values scaled, plus a rounding below a scaled level times the width, fits 16 bits. With steps of
    // a quarter of a level or coarser the boxes dither (see GlyvexBlurPlan), which needs a little more
    // room (ditherReciprocals): else a smaller scale, or the float path.
    plan.shift = -1;
    for (int shift = 4; shift >= 0 && plan.shift < 0; --shift) {
        if ((1L << shift) * widest > 256L)
            continue;
        plan.shift = shift;
        plan.ditherBoxes = shift <= 2 && plan.countY > 0;
        if (plan.ditherBoxes && !ditherReciprocals(plan))
            plan.shift = -1;
    }
    if (plan.shift < 0)
        return false;
    // The boxes' thresholds (ditherBoxes). A box's rounding errors add up in the boxes after it, which
    // sum along the same line (a horizontal box along its row, a vertical one down its column): so the
    // 8 thresholds a box meets along any such line must spread evenly over [0, 1), which the ordered
    // dither's do not (its first column holds only ranks below 16 and above 47). Rank 8 × A + B, with A
    // running through 0 … 7 along the line and B through 0 … 7 across lines, gives every rank once in
    // each 8 × 8 block and even steps along every line; each box takes its own arrangement. The last
    // vertical box takes the ordered dither itself (the dither of the result, summed by nothing).
    const auto lineRank = [](int along, int across, int box) {
        constexpr int kBitReversed[8] = {0, 4, 2, 6, 1, 5, 3, 7};
        return 8 * kBitReversed[(along + 3 * across + 5 * box) & 7] + kBitReversed[(across + 3 * box) & 7];
    };
    for (int k = 0; k < plan.countX; ++k)
        for (int column = 0; column < 8; ++column)
            for (int lane = 0; lane < kGlyvexBlurGroupLanes; ++lane) {
                plan.roundingX[k][column][lane] = roundingOfRank(lineRank(column, lane / 4, k), 64, plan.boxesX[k].width);
            }
    for (int k = 0; k < plan.countY; ++k) {
        const bool last = k == plan.countY - 1;
        const int span = !last ? plan.boxesY[k].width : plan.ditherBoxes ? plan.lastRounding : plan.boxesY[k].width << plan.shift;
        for (int y = 0; y < 8; ++y)
            for (int lane = 0; lane < kGlyvexBlurGroupLanes; ++lane) {
                const int pixel = lane / 4;
                const int rank = last ? int(kDither[y][pixel] * 64) : lineRank(y, pixel, k + 3);
                plan.roundingY[k][y][lane] = roundingOfRank(rank, 64, span);
            }
    }
    for (int y = 0; y < 8; ++y)
        for (int lane = 0; lane < kGlyvexBlurGroupLanes; ++lane)
            plan.dither[y][lane] =
                plan.ditherBoxes ? 0 : uint16_t(int(kDither[y][lane / 4] * 64) >> (6 - plan.shift));
    return true;
}

// The fewest pixels worth a tile of their own (128 × 128).
constexpr long kMinBlurTilePixels = 128L * 128L;

// Tiles across and down for about `target` tiles of at least minWidth × minHeight pixels: exactly
// `target` when it splits into tiles of a fitting size (the squarest such), so that the workers
// finish together; else tiles about as square as the image allows.
std::pair<int, int> tileGrid(int target, int width, int height, int minWidth, int minHeight)
{
    const int maxAcross = std::max(1, width / minWidth), maxDown = std::max(1, height / minHeight);
    int bestAcross = 0;
    double bestSkew = 0;
    for (int across = 1; across <= std::min(target, maxAcross); ++across) {
        if (target % across != 0 || target / across > maxDown)
            continue;
        const double skew = std::abs(std::log(double(width) / across * (target / across) / height));
        if (!bestAcross || skew < bestSkew) {
            bestAcross = across;
            bestSkew = skew;
        }
    }
    if (bestAcross)
        return {bestAcross, target / bestAcross};
    const int across = std::clamp(int(std::lround(std::sqrt(double(target) * width / height))), 1, maxAcross);
    return {across, std::clamp((target + across - 1) / across, 1, maxDown)};
}

} // namespace

int GlyvexBlurPlan::delayX() const
{
    int delay = 0;
    for (int k = 0; k < countX; ++k)
        delay += boxesX[k].radius;
    return delay;
}

int GlyvexBlurPlan::delayY() const
{
    int delay = 0;
    for (int k = 0; k < countY; ++k)
        delay += boxesY[k].radius;
    return delay;
}

GlyvexBlurTileLayout GlyvexBlurPlan::tileLayout(int tileWidth) const
{
    GlyvexBlurTileLayout layout;
    const size_t group = kGlyvexBlurGroupLanes;
    // Rows a whole number of cache lines long, plus one: rows a power of two apart would all fall
    // in the same few cache sets, and the vertical pass reads dozens of them at one offset.
    layout.rowLanes = (size_t(tileWidth) * 4 + group - 1) / group * group + group;
    layout.bufferedRows = (countY > 0 ? boxesY[0].width : 0) + kGlyvexBlurGroupRows;
    size_t at = 0;
    const auto take = [&](size_t lanes) {
        const size_t start = at;
        at += lanes;
        return start;
    };
    layout.columns = take(countX > 0 ? size_t(boxesX[0].width + tileWidth + 2 * delayX()) * group : 0);
    size_t ringLanes = 0;
    for (int k = 1; k < countX; ++k)
        ringLanes += size_t(boxesX[k].width) * group;
    layout.columnRings = take(ringLanes);
    layout.rows = take(size_t(layout.bufferedRows) * layout.rowLanes);
    layout.discarded = take(layout.rowLanes);
    layout.sums = take(size_t(countY) * layout.rowLanes);
    ringLanes = 0;
    for (int k = 1; k < countY; ++k)
        ringLanes += size_t(boxesY[k].width) * layout.rowLanes;
    layout.rowRings = take(ringLanes);
    layout.zero = take(layout.rowLanes);
    layout.total = at;
    return layout;
}

bool GlyvexSetKernelLevel(GlyvexKernelLevel level)
{
    const GlyvexSimdKernels* chosen = &GlyvexSimdKernelsBaseline();
    if (level == GlyvexKernelLevel::AVX2) {
        chosen = nullptr;
#if defined(__x86_64__)
        if (GlyvexSimdKernelsAVX2() && __builtin_cpu_supports("avx2"))
            chosen = GlyvexSimdKernelsAVX2();
#endif
    }
    if (!chosen)
        return false;
    currentKernels().store(chosen);
    return true;
}

GlyvexKernelLevel GlyvexBestKernelLevel()
{
    return bestKernels() == &GlyvexSimdKernelsBaseline() ? GlyvexKernelLevel::Baseline : GlyvexKernelLevel::AVX2;
}

void GlyvexParallelRows(int rows, int pixelsPerRow, const std::function<void(int, int)>& body)
{
    forEachBand(rows, bandCount(rows, pixelsPerRow), [&](int, int first, int end) { body(first, end); });
}

void GlyvexBlendImages(GlyvexBlendMode mode, float opacity, const GlyvexImage* foreground,
                       const GlyvexImage* background, const GlyvexImage* mask, GlyvexImage& out)
{
    const uint16_t opacity255 = uint16_t(std::lround(std::clamp(double(opacity), 0.0, 1.0) * 255.0));
    const GlyvexSimdKernels& k = kernels();
    GlyvexParallelRows(out.height(), out.width(), [&](int y0, int y1) {
        k.blendRows(mode, y0, y1, opacity255, foreground, background, mask, out);
    });
}

void GlyvexMaskImage(const GlyvexImage* image, const GlyvexImage* mask, GlyvexImage& out)
{
    const GlyvexSimdKernels& k = kernels();
    GlyvexParallelRows(out.height(), out.width(), [&](int y0, int y1) {
        if (image && mask) {
            k.maskRows(y0, y1, *image, *mask, out);
            return;
        }
        for (int y = y0; y < y1; ++y)
            std::memset(out.mutableRow(y), 0, size_t(out.width()) * 4);
    });
}

void GlyvexColorizeImage(const GlyvexImage* image, const std::array<double, 4>& rgba, GlyvexImage& out)
{
    // The colour premultiplied, in 0…255 per channel, in memory order.
    const double a = rgba[3];
    const auto byte = [](double v) { return uint16_t(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); };
    const uint16_t colour[4] = {byte(rgba[2] * a), byte(rgba[1] * a), byte(rgba[0] * a), byte(a)};
    const GlyvexSimdKernels& k = kernels();
    GlyvexParallelRows(out.height(), out.width(), [&](int y0, int y1) {
        if (image) {
            k.colorizeRows(y0, y1, *image, colour, out);
            return;
        }
        for (int y = y0; y < y1; ++y)
            std::memset(out.mutableRow(y), 0, size_t(out.width()) * 4);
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
    if (width <= 0 || height <= 0 || width != out.width() || height != out.height() || !out.isWritable())
        return;
    const bool inPlace = image.row(0) == out.row(0) && image.rowBytes() == out.rowBytes();
    if (!inPlace && overlaps(image, out)) {
        // Another part of the same pixels: the tiles would overwrite rows they have yet to read.
        KMSurfaceRef surface = KMSurfaceCreate(uint32_t(width), uint32_t(height), kKMPixelFormat_RGBA8);
        if (const auto copy = surface ? GlyvexImage::surfaceRegion(surface, 0, 0, width, height) : nullptr) {
            copy->copyFrom(image);
            GlyvexBlurImage(*copy, sigmaX, sigmaY, passes, out, scratch);
        }
        KMSurfaceRelease(surface);
        return;
    }
    const std::vector<int> widthsX = GlyvexBoxWidthsForGaussian(sigmaX, passes);
    const std::vector<int> widthsY = GlyvexBoxWidthsForGaussian(sigmaY, passes);
    GlyvexBlurPlan plan;
    if (fixedPlan(widthsX, widthsY, width, height, plan)) {
        // One tile per thread, so that a mid-size image keeps every worker busy too, but none smaller
        // than kMinBlurTilePixels (below that, waking a thread costs about what the tile saves) and
        // none narrower or lower than four times the boxes' reach (a tile also works through that
        // reach on either side of it). A tile reads its input rows before it writes the rows above
        // them; tiles side by side would not, so an image blurred into itself is one tile.
        const long pixels = long(width) * long(height);
        const int target = inPlace ? 1 : int(std::clamp(pixels / kMinBlurTilePixels, 1L, long(KMParallelThreadCount())));
        const int minWidth = std::max(64, 4 * plan.delayX()), minHeight = std::max(64, 4 * plan.delayY());
        const auto grid = tileGrid(target, width, height, minWidth, minHeight);
        const int across = grid.first, down = grid.second; // plain names: lambdas below capture them
        // Tile columns start on multiples of 8 pixels (where the dither pattern starts).
        const auto columnAt = [&](int i) { return i == across ? width : int(long(width) * i / across) / 8 * 8; };
        const auto rowAt = [&](int j) { return int(long(height) * j / down); };
        int widest = 0;
        for (int i = 0; i < across; ++i)
            widest = std::max(widest, columnAt(i + 1) - columnAt(i));
        constexpr size_t kAlign = 32; // lanes: 64 bytes
        const size_t tileLanes = (plan.tileLayout(widest).total + kAlign - 1) / kAlign * kAlign;
        const int tiles = across * down;
        scratch.resize(tileLanes * size_t(tiles) + kAlign);
        const size_t misalignment = (reinterpret_cast<uintptr_t>(scratch.data()) / 2) % kAlign;
        uint16_t* tileScratch = scratch.data() + (misalignment ? kAlign - misalignment : 0);
        const GlyvexSimdKernels& k = kernels();
        forEachBand(tiles, tiles, [&](int tile, int, int) {
            const int i = tile % across, j = tile / across;
            k.blurTile(plan, image, out, columnAt(i), rowAt(j), columnAt(i + 1), rowAt(j + 1),
                       tileScratch + size_t(tile) * tileLanes);
        });
        return;
    }
    scratch.resize(size_t(width) * size_t(height) * 4);
    uint16_t* fixed = scratch.data();
    GlyvexParallelRows(height, width * 4, [&](int y0, int y1) { blurRowsHorizontally(image, widthsX, y0, y1, fixed); });
    // Columns in blocks, the blocks spread over the workers like bands of rows.
    const int blocks = (width + kBlurBlock - 1) / kBlurBlock;
    GlyvexParallelRows(blocks, height * kBlurBlock * 4, [&](int b0, int b1) {
        blurColumnsVertically(fixed, width, height, widthsY, b0 * kBlurBlock, std::min(width, b1 * kBlurBlock), out);
    });
}
