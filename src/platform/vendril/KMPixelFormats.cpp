// Row conversions between the pixel formats and cairo's ARGB32 premultiplied words.

#include "KMPrivate.h"

#include <algorithm>
#include <cstring>

namespace {

// The colour conversions below can land outside 0..255; for example, a luma below 16 gives a
// negative red.
inline uint8_t clampByte(int v)
{
    return uint8_t(std::clamp(v, 0, 255));
}

// BT.601, video range, in 16.16 fixed point.
inline void ycbcrToRGB(int y, int cb, int cr, int& r, int& g, int& b)
{
    const int c = (y - 16) * 76284; // 1.164
    const int d = cb - 128;
    const int e = cr - 128;
    // Each product is scaled by 65536, so adding 32768 before the shift rounds to nearest; y = 235
    // with neutral chroma gives c = 16706196, which shifts down to 255.
    r = (c + 104595 * e + 32768) >> 16;            // 1.596
    g = (c - 25690 * d - 53281 * e + 32768) >> 16; // 0.392, 0.813
    b = (c + 132186 * d + 32768) >> 16;            // 2.017
}

inline void rgbToYCbCr(int r, int g, int b, int& y, int& cb, int& cr)
{
    // The inverse, also rounded in 16.16: white (255, 255, 255) gives y = 219 + 16 = 235, and both
    // chroma values are exactly 128 because their coefficients sum to zero.
    y = ((16843 * r + 33030 * g + 6423 * b + 32768) >> 16) + 16;
    cb = ((-9699 * r - 19071 * g + 28770 * b + 32768) >> 16) + 128;
    cr = ((28770 * r - 24117 * g - 4653 * b + 32768) >> 16) + 128;
}

} // namespace

void KMConvertRowToARGB32(KMPixelFormat format, const uint8_t* source, uint32_t* destination, uint32_t width)
{
    switch (format) {
    case kKMPixelFormat_RGBA8:
    case kKMPixelFormat_ARGB32:
        // These two formats are taken to have the destination words' byte layout, so the row is
        // copied unchanged.
        std::memcpy(destination, source, size_t(width) * 4);
        return;
    case kKMPixelFormat_AlphaFirst:
        for (uint32_t x = 0; x < width; ++x) {
            const uint8_t* p = source + size_t(x) * 4;
            // Memory order A, R, G, B is assembled by shifts, so the word comes out the same on
            // any host byte order.
            destination[x] = (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
        }
        return;
    case kKMPixelFormat_YCbCr422:
        for (uint32_t x = 0; x < width; x += 2) {
            // Each 4-byte group holds Cb, Y0, Cr, Y1 for two pixels that share one chroma pair;
            // the output is always opaque.
            const uint8_t* p = source + size_t(x / 2) * 4;
            int r, g, b;
            ycbcrToRGB(p[1], p[0], p[2], r, g, b);
            destination[x] = 0xff000000u | (uint32_t(clampByte(r)) << 16) | (uint32_t(clampByte(g)) << 8) | clampByte(b);
            // With an odd width, the last group's second luma has no pixel to go to.
            if (x + 1 < width) {
                ycbcrToRGB(p[3], p[0], p[2], r, g, b);
                destination[x + 1] =
                    0xff000000u | (uint32_t(clampByte(r)) << 16) | (uint32_t(clampByte(g)) << 8) | clampByte(b);
            }
        }
        return;
    default:
        // Formats not handled above give transparent black pixels.
        std::memset(destination, 0, size_t(width) * 4);
        return;
    }
}

void KMConvertRowFromARGB32(KMPixelFormat format, const uint32_t* source, uint8_t* destination, uint32_t width)
{
    switch (format) {
    case kKMPixelFormat_RGBA8:
    case kKMPixelFormat_ARGB32:
        std::memcpy(destination, source, size_t(width) * 4);
        return;
    case kKMPixelFormat_AlphaFirst:
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t w = source[x];
            uint8_t* p = destination + size_t(x) * 4;
            p[0] = uint8_t(w >> 24);
            p[1] = uint8_t(w >> 16);
            p[2] = uint8_t(w >> 8);
            p[3] = uint8_t(w);
        }
        return;
    case kKMPixelFormat_YCbCr422:
        // The colour over black (the premultiplied components); chroma is the mean of the pair.
        for (uint32_t x = 0; x < width; x += 2) {
            const uint32_t w0 = source[x];
            // With an odd width, the last pixel is its own partner, so the final group carries the
            // same luma twice.
            const uint32_t w1 = x + 1 < width ? source[x + 1] : w0;
            int y0, cb0, cr0, y1, cb1, cr1;
            rgbToYCbCr(int((w0 >> 16) & 0xff), int((w0 >> 8) & 0xff), int(w0 & 0xff), y0, cb0, cr0);
            rgbToYCbCr(int((w1 >> 16) & 0xff), int((w1 >> 8) & 0xff), int(w1 & 0xff), y1, cb1, cr1);
            uint8_t* p = destination + size_t(x / 2) * 4;
            // Adding 1 before halving rounds the mean up; for example, 100 and 101 give 101.
            p[0] = clampByte((cb0 + cb1 + 1) / 2);
            p[1] = clampByte(y0);
            p[2] = clampByte((cr0 + cr1 + 1) / 2);
            p[3] = clampByte(y1);
        }
        return;
    default:
        // Formats not handled above leave the destination untouched.
        return;
    }
}
