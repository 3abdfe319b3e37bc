/*
 * Converts between 32-bit floats and IEEE half-precision bit patterns by working on the bits
 * directly, copied with memcpy. The array functions apply these scalar conversions element by
 * element. The Y′CbCr helpers read 4:2:2 rows in which every 4 bytes (Cb, Y0, Cr, Y1) describe two
 * pixels.
 */
#include "KMPixelConversions.h"

#include <cmath>
#include <cstring>

namespace {

// Rebiases the exponent from 127 to 15 and rounds the dropped mantissa bits to nearest even.
// Results too small for a normal half take the subnormal path.
uint16_t floatToHalf(float value)
{
    uint32_t f;
    std::memcpy(&f, &value, 4);
    const uint32_t sign = (f >> 16) & 0x8000;
    const int32_t exponent = int32_t((f >> 23) & 0xff);
    uint32_t mantissa = f & 0x7fffff;
    // Infinity stays infinity. Any NaN becomes a NaN with bit 0x200 set, and its payload is
    // dropped.
    if (exponent == 0xff) // infinity or NaN
        return uint16_t(sign | 0x7c00 | (mantissa ? 0x200 : 0));
    int32_t e = exponent - 127 + 15;
    if (e >= 0x1f)
        return uint16_t(sign | 0x7c00);
    // Subnormal path with the implicit leading bit restored. Example: 2^-15 gives e = 0 and a
    // shift of 14, so 0x800000 >> 14 = 0x200, which is 0x200 × 2^-24 = 2^-15.
    if (e <= 0) {
        // Below 2^-25, half of the smallest half subnormal, the value rounds to a zero that keeps
        // its sign.
        if (e < -10)
            return uint16_t(sign);
        mantissa |= 0x800000;
        const int shift = 14 - e;
        uint32_t half = mantissa >> shift;
        const uint32_t rest = mantissa & ((1u << shift) - 1);
        const uint32_t halfway = 1u << (shift - 1);
        if (rest > halfway || (rest == halfway && (half & 1)))
            ++half;
        return uint16_t(sign | half);
    }
    // Keeps the top 10 of the 23 mantissa bits. The dropped 13 bits are compared with 0x1000,
    // their halfway value.
    uint32_t half = (uint32_t(e) << 10) | (mantissa >> 13);
    const uint32_t rest = mantissa & 0x1fff;
    if (rest > 0x1000 || (rest == 0x1000 && (half & 1)))
        ++half; // may carry into the exponent, which is still correct
    return uint16_t(sign | half);
}

float halfToFloat(uint16_t h)
{
    const uint32_t sign = uint32_t(h & 0x8000) << 16;
    const uint32_t exponent = (h >> 10) & 0x1f;
    const uint32_t mantissa = h & 0x3ff;
    uint32_t f;
    if (exponent == 0) {
        if (mantissa == 0) {
            f = sign;
        } else {
            // A half subnormal is mantissa × 2^-24, which a float represents exactly.
            const float value = std::ldexp(float(mantissa), -24);
            std::memcpy(&f, &value, 4);
            f |= sign;
        }
    } else if (exponent == 0x1f) {
        // The NaN payload moves into the top bits of the float mantissa, so infinity stays
        // infinity and NaN stays NaN.
        f = sign | 0x7f800000 | (mantissa << 13);
    } else {
        // Rebiases the exponent from 15 to 127, and the 10 mantissa bits become the top of the
        // float's 23.
        f = sign | ((exponent + 127 - 15) << 23) | (mantissa << 13);
    }
    float out;
    std::memcpy(&out, &f, 4);
    return out;
}

} // namespace

void KMConvertFloatToHalfArray(const float* source, uint16_t* destination, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        destination[i] = floatToHalf(source[i]);
}

void KMConvertHalfToFloatArray(const uint16_t* source, float* destination, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        destination[i] = halfToFloat(source[i]);
}

void KMPxConvert_int16_to_float16(const uint16_t* source, uint16_t* destination, size_t count)
{
    // 65535 gives exactly 1.0, and 32768 gives about 0.50001 before rounding to half.
    for (size_t i = 0; i < count; ++i)
        destination[i] = floatToHalf(float(source[i]) / 65535.0f);
}

void KMPxConvert_YCbCr422_to_RGBA_float16_rawYUV(uint32_t width, uint32_t height, const void* source,
                                                 size_t sourceRowBytes, void* destination, size_t destinationRowBytes)
{
    const uint16_t one = floatToHalf(1.0f);
    for (uint32_t y = 0; y < height; ++y) {
        const auto* in = static_cast<const uint8_t*>(source) + size_t(y) * sourceRowBytes;
        auto* out = reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(destination) + size_t(y) * destinationRowBytes);
        for (uint32_t x = 0; x < width; ++x) {
            // x / 2 selects the 4-byte pair. Odd pixels take Y1 and even pixels take Y0, and both
            // share the pair's Cb and Cr.
            const uint8_t* pair = in + size_t(x / 2) * 4;
            const uint8_t luma = (x & 1) ? pair[3] : pair[1];
            out[x * 4 + 0] = floatToHalf(luma / 255.0f);
            out[x * 4 + 1] = floatToHalf(pair[0] / 255.0f);
            out[x * 4 + 2] = floatToHalf(pair[2] / 255.0f);
            out[x * 4 + 3] = one;
        }
    }
}

void KMImageBlend_YCbCr422(const void* row1, const void* row2, void* destination, uint32_t width)
{
    const auto* a = static_cast<const uint8_t*>(row1);
    const auto* b = static_cast<const uint8_t*>(row2);
    auto* out = static_cast<uint8_t*>(destination);
    // The width is rounded up to whole pairs, so width 5 gives 3 pairs, or 12 bytes, read from
    // each row. The +1 rounds a mean of .5 upward: 3 and 4 give 4.
    const size_t bytes = (size_t(width) + 1) / 2 * 4;
    for (size_t i = 0; i < bytes; ++i)
        out[i] = uint8_t((unsigned(a[i]) + unsigned(b[i]) + 1) / 2);
}
