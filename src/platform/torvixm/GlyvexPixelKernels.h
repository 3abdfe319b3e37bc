#pragma once

// The pixel work of the effect nodes, on premultiplied ARGB32 images (see GlyvexImage). Large jobs
// are split into bands run on the rendering framework's worker threads; results do not depend on
// the split.

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class GlyvexImage;

// The instruction sets the kernels are built for; the best one the processor has is used. Every
// level gives the same pixels. GlyvexSetKernelLevel answers false, changing nothing, when the build
// or the processor lacks the level (tests use it to compare the levels).
enum class GlyvexKernelLevel { Baseline, AVX2 };
bool GlyvexSetKernelLevel(GlyvexKernelLevel level);
GlyvexKernelLevel GlyvexBestKernelLevel();

// Runs body(first row, end row) over `rows` rows of `pixelsPerRow` pixels, in bands.
void GlyvexParallelRows(int rows, int pixelsPerRow, const std::function<void(int, int)>& body);

// Blend modes, in the order of the blend node's menu.
enum class GlyvexBlendMode { Normal = 0, Darken, Lighten, Add, Difference, Screen, Multiply };
constexpr int kGlyvexBlendModeCount = 7;

// out = (foreground × opacity × mask alpha) blended onto background. All images have the same size;
// a null foreground or background is transparent, a null mask leaves the foreground whole. `out`
// may be the background itself.
void GlyvexBlendImages(GlyvexBlendMode mode, float opacity, const GlyvexImage* foreground,
                       const GlyvexImage* background, const GlyvexImage* mask, GlyvexImage& out);

// out = every pixel of `image` with colour and alpha scaled by the alpha of `mask`.
void GlyvexMaskImage(const GlyvexImage* image, const GlyvexImage* mask, GlyvexImage& out);

// out = the colour (straight RGBA 0…1) with the alpha of `image` times the colour's alpha.
void GlyvexColorizeImage(const GlyvexImage* image, const std::array<double, 4>& rgba, GlyvexImage& out);

// A gaussian blur of standard deviations sigmaX and sigmaY pixels, approximated by `passes` box
// filters in each direction (3 for the smooth result, 2 for the fast approximation). Pixels beyond
// the image are transparent. The result is dithered down to 8 bits (see docs/ARCHITECTURE.md).
// `scratch` is reused between calls.
void GlyvexBlurImage(const GlyvexImage& image, double sigmaX, double sigmaY, int passes, GlyvexImage& out,
                     std::vector<uint16_t>& scratch);

// The widths (odd, at least 1) of `passes` box filters whose succession approximates a gaussian of
// standard deviation `sigma`.
std::vector<int> GlyvexBoxWidthsForGaussian(double sigma, int passes);
