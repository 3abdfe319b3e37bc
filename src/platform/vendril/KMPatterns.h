#pragma once

// Generated pictures (pixel buffers of format 1 the caller owns).

#include "KMTypes.h"

// A checkerboard of `squareSize`-pixel squares over `size` (each side truncated; at least 1 pixel),
// `color1` in the top-left square. Equal colours give a plain field; two KMZeroRGBA a fully
// transparent picture. Colours are straight RGBA. Null (error filled) for a size of 0 or beyond the
// limits; a square size of 0 counts as 1.
KMPixelBufferRef KMPatternCreateCheckerboardWithTileSizeAndColors(uint32_t squareSize, KMSize size, KMRGBA color1,
                                                                  KMRGBA color2, KMError* error = nullptr);

// 960 × 540 placeholder: eight vertical colour bars (white, yellow, cyan, green, magenta, red, blue,
// black), each fading from full strength at the top to black at the bottom.
KMPixelBufferRef KMPatternCreateGradientColorBars();

// 960 × 540 movie placeholder: seven bars at 75 % (white, yellow, cyan, green, magenta, red, blue).
KMPixelBufferRef KMPatternCreate75PercentColorBars();
