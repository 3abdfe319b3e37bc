/*
 * Fills new RGBA8 pixel buffers with generated pictures, writing 32-bit premultiplied words from
 * KMPremultipliedARGB straight into each row. The checkerboard picks one of two colours per pixel
 * from the parity of its square column and row. Both bar patterns share one helper that maps each
 * column of a 960 × 540 buffer to a bar colour and, when asked, dims every row toward black from
 * top to bottom.
 */
#include "KMPatterns.h"

#include "KMObjectsPrivate.h"

#include <cmath>

KMPixelBufferRef KMPatternCreateCheckerboardWithTileSizeAndColors(uint32_t squareSize, KMSize size, KMRGBA color1,
                                                                  KMRGBA color2, KMError* error)
{
    // Non-finite sides become 0 and so fail below; truncation means 0.9 fails while 1.9 becomes 1.
    const double w = std::isfinite(size.width) ? std::trunc(size.width) : 0;
    const double h = std::isfinite(size.height) ? std::trunc(size.height) : 0;
    // The negated test also rejects NaN; the upper bound keeps each side within uint32_t.
    if (!(w >= 1 && h >= 1 && w <= 4294967295.0 && h <= 4294967295.0)) {
        KMFailPixelBuffer(error, kKMErrorSizeOutOfRange,
                          ZWFormat("KMPatternCreateCheckerboardWithTileSizeAndColors: empty size %g x %g",
                                   size.width, size.height));
        return nullptr;
    }
    KMPixelBufferRef buffer = KMPixelBufferCreate(nullptr, uint32_t(w), uint32_t(h), kKMPixelFormat_RGBA8, error);
    if (!buffer)
        return nullptr;
    // A square of 0 would divide by zero below.
    const uint32_t square = squareSize ? squareSize : 1;
    const uint32_t first = KMPremultipliedARGB(color1);
    const uint32_t second = KMPremultipliedARGB(color2);
    for (uint32_t y = 0; y < buffer->height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(buffer->row(y));
        // With squares of 8, pixel (10, 3) has column parity 1 and row parity 0, so 1 ^ 0 picks
        // the second colour.
        const uint32_t rowParity = (y / square) & 1;
        for (uint32_t x = 0; x < buffer->width; ++x)
            row[x] = (((x / square) & 1) ^ rowParity) ? second : first;
    }
    return buffer;
}

namespace {

constexpr uint32_t kBarsWidth = 960;
constexpr uint32_t kBarsHeight = 540;

KMPixelBufferRef bars(const KMRGBA* colors, uint32_t count, bool fade)
{
    // No error is passed, so a failure only shows as a null result.
    KMPixelBufferRef buffer = KMPixelBufferCreate(nullptr, kBarsWidth, kBarsHeight, kKMPixelFormat_RGBA8, nullptr);
    if (!buffer)
        return nullptr;
    for (uint32_t y = 0; y < kBarsHeight; ++y) {
        // Row 0 has level 1.0 and the last row, 539, has 0.0; without fading every row is full
        // strength.
        const double level = fade ? 1.0 - double(y) / double(kBarsHeight - 1) : 1.0;
        auto* row = reinterpret_cast<uint32_t*>(buffer->row(y));
        for (uint32_t x = 0; x < kBarsWidth; ++x) {
            // Integer division spreads count bars over 960 columns: with 7 bars, column 137 gives
            // 959 / 960 = 0 and column 138 gives 966 / 960 = 1, so widths differ by at most one
            // pixel.
            const KMRGBA& c = colors[x * count / kBarsWidth];
            // Alpha stays 1.0, so the bars are opaque and only the colour channels fade.
            row[x] = KMPremultipliedARGB(KMRGBA{c.r * level, c.g * level, c.b * level, 1.0});
        }
    }
    return buffer;
}

} // namespace

KMPixelBufferRef KMPatternCreateGradientColorBars()
{
    static const KMRGBA colors[] = {{1, 1, 1, 1}, {1, 1, 0, 1}, {0, 1, 1, 1}, {0, 1, 0, 1},
                                    {1, 0, 1, 1}, {1, 0, 0, 1}, {0, 0, 1, 1}, {0, 0, 0, 1}};
    return bars(colors, 8, true);
}

KMPixelBufferRef KMPatternCreate75PercentColorBars()
{
    static const KMRGBA colors[] = {{0.75, 0.75, 0.75, 1}, {0.75, 0.75, 0, 1}, {0, 0.75, 0.75, 1}, {0, 0.75, 0, 1},
                                    {0.75, 0, 0.75, 1},    {0.75, 0, 0, 1},    {0, 0, 0.75, 1}};
    return bars(colors, 7, false);
}
