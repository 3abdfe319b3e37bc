#pragma once

// Half floats and Y′CbCr helpers for movie frames.

#include "KMTypes.h"

// IEEE 754 half precision (round to nearest even), `count` values.
void KMConvertFloatToHalfArray(const float* source, uint16_t* destination, size_t count);
void KMConvertHalfToFloatArray(const uint16_t* source, float* destination, size_t count);
// 16-bit integers (65,535 = 1.0) to half floats, `count` values.
void KMPxConvert_int16_to_float16(const uint16_t* source, uint16_t* destination, size_t count);
// 8-bit 4:2:2 Y′CbCr (Cb Y0 Cr Y1) to half-float RGBA rows that keep the values unconverted: Y′ in red,
// Cb in green, Cr in blue (each ÷ 255), alpha 1.
void KMPxConvert_YCbCr422_to_RGBA_float16_rawYUV(uint32_t width, uint32_t height, const void* source,
                                                 size_t sourceRowBytes, void* destination, size_t destinationRowBytes);
// One row of `width` 4:2:2 pixels, the rounded mean of two source rows.
void KMImageBlend_YCbCr422(const void* row1, const void* row2, void* destination, uint32_t width);
