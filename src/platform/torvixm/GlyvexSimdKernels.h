#pragma once

// The vector code behind GlyvexPixelKernels, compiled once per instruction set: a baseline build
// (SSE2 on x86-64, the compiler's generic vectors elsewhere) and, on x86-64, an AVX2 build chosen at
// run time when the processor has it. Both give the same pixels. Each function works on a part of
// an image (rows or lanes) so that the caller can spread the parts over worker threads.

#include <cstddef>
#include <cstdint>

class GlyvexImage;
enum class GlyvexBlendMode;

// One box filter in 16-bit fixed point: it answers ((sum × reciprocal) >> 16) >> reciprocalShift.
struct GlyvexBlurBox {
    int width = 1;             // odd
    int radius = 0;            // width / 2
    // 65536 / width rounded, and no shift; for boxes that dither, 2^(16 + shift) / width rounded up,
    // with the shift that puts it in 32768 … 65535 (a division by the width rounded that finely never
    // takes a sum that is a multiple of the width below its quotient).
    uint16_t reciprocal = 0;
    int reciprocalShift = 0;
};

constexpr int kGlyvexMaxBlurBoxes = 3;
// The horizontal pass filters this many rows together, each column of them kGlyvexBlurGroupLanes
// lanes (four channels a row); groups start at multiples of 8 rows.
constexpr int kGlyvexBlurGroupRows = 8;
constexpr int kGlyvexBlurGroupLanes = kGlyvexBlurGroupRows * 4;

// Where the parts of a tile's scratch lie, in lanes from its start (multiples of kGlyvexBlurGroupLanes).
struct GlyvexBlurTileLayout {
    size_t rowLanes = 0;    // lanes of a row of the tile: four a pixel, rounded up
    int bufferedRows = 0;   // rows kept between the passes
    size_t columns = 0;     // the horizontal pass: a group of rows gathered column by column
    size_t columnRings = 0; // … and the rings of its boxes after the first
    size_t rows = 0;        // the rows between the passes
    size_t discarded = 0;   // a row for what the horizontal pass computes beyond the image
    size_t sums = 0;        // the vertical pass: the running sums of its boxes
    size_t rowRings = 0;    // … the rings of its boxes after the first
    size_t zero = 0;        // … and a row of zeros
    size_t total = 0;
};

// A separable blur of `width` × `height` pixels in 16-bit fixed point (channels scaled by 2^shift),
// done tile by tile: each tile blurs its rows (and the rows above and below it that its columns
// need) into a few buffered rows, which the vertical pass takes at once, so that nothing between the
// passes leaves the cache.
//
// A box answers (sum + rounding) × reciprocal >> 16 (>> reciprocalShift). With steps of an eighth of a level or finer
// (shift 3 or 4: boxes up to 31 pixels wide) the rounding is half the width: every box rounds to the
// nearest step, and the last pass adds an ordered dither before it drops the fractional bits. With
// coarser steps (wider boxes), rounding to the nearest would round faint light away, so the boxes
// dither (ditherBoxes): the rounding is a threshold t in [0, 1) times the width that changes with the
// position, so that a value rounds up as often as its fraction says; the last vertical box takes a
// threshold of a whole level (t × width × 2^shift), which dithers the result to 8 bits at once. The
// sums, rounding included, stay below 2^16: 2^shift × the widest box is at most 256.
struct GlyvexBlurPlan {
    int width = 0;
    int height = 0;
    int shift = 0;
    int countX = 0;
    int countY = 0;
    bool ditherBoxes = false;
    int lastRounding = 0; // with ditherBoxes: a level in the sums of the last vertical box (see below)
    GlyvexBlurBox boxesX[kGlyvexMaxBlurBoxes];
    GlyvexBlurBox boxesY[kGlyvexMaxBlurBoxes];
    // With ditherBoxes, the rounding of horizontal box k at column n and lane l of a group of rows that
    // starts at a multiple of 8: roundingX[k][n & 7][l & 31] (row l / 4 of the group, one threshold for
    // the four channels of a pixel).
    uint16_t roundingX[kGlyvexMaxBlurBoxes][8][kGlyvexBlurGroupLanes];
    // With ditherBoxes, the rounding of vertical box k at row y and lane l of a row that starts at a
    // multiple of 8 pixels: roundingY[k][y & 7][l & 31] (pixel (l / 4) & 7, one threshold for the four
    // channels of a pixel, so that the colour stays within the alpha).
    uint16_t roundingY[kGlyvexMaxBlurBoxes][8][kGlyvexBlurGroupLanes];
    // What the last pass adds before dropping the fractional bits: dither[y & 7][l & 31], laid out as
    // roundingY (zero where the last vertical box dithers).
    uint16_t dither[8][kGlyvexBlurGroupLanes];

    int delayX() const;
    int delayY() const;
    GlyvexBlurTileLayout tileLayout(int tileWidth) const;
};

struct GlyvexSimdKernels {
    const char* name;
    // Rows y0 … y1 − 1 of GlyvexBlendImages.
    void (*blendRows)(GlyvexBlendMode mode, int y0, int y1, uint16_t opacity255, const GlyvexImage* foreground,
                      const GlyvexImage* background, const GlyvexImage* mask, GlyvexImage& out);
    void (*maskRows)(int y0, int y1, const GlyvexImage& image, const GlyvexImage& mask, GlyvexImage& out);
    // `colour` is premultiplied, 0…255 per channel, in memory order (b, g, r, a).
    void (*colorizeRows)(int y0, int y1, const GlyvexImage& image, const uint16_t colour[4], GlyvexImage& out);
    // Pixels x0 … x1 − 1 of rows y0 … y1 − 1 of the blur (x0 a multiple of 8); `scratch` is
    // 64-byte aligned, of plan.tileLayout(x1 − x0).total lanes.
    void (*blurTile)(const GlyvexBlurPlan& plan, const GlyvexImage& image, GlyvexImage& out, int x0, int y0, int x1,
                     int y1, uint16_t* scratch);
};

const GlyvexSimdKernels& GlyvexSimdKernelsBaseline();
// Null when this build has no AVX2 code (the processor is not asked).
const GlyvexSimdKernels* GlyvexSimdKernelsAVX2();
