/*
 * Fills its output with a two-colour pattern: hashed grain for each pixel or, for the "Paper"
 * style, grain mixed with two octaves of smooth value noise. Each pixel's amount, scaled by
 * density, picks one of 256 premultiplied shades precomputed between the background and foreground
 * colours. The rows are filled in ranges handed out by GlyvexParallelRows.
 */
#include "GlyvexGenNode_Pattern.h"

#include "GlyvexPixelKernels.h"
#include "GlyvexRenderPass.h"

#include <algorithm>
#include <cmath>

ZW_DEFINE_CLASS(GlyvexGenNode_Pattern, GlyvexNode)

namespace {

const QString kStyle = QStringLiteral("Style");
const QString kBackground = QStringLiteral("Background color");
const QString kForeground = QStringLiteral("Foreground color");
const QString kDensity = QStringLiteral("Density");
const QString kScale = QStringLiteral("Scale");
const QString kSeed = QStringLiteral("Seed");

// A well-mixed 32-bit hash of a lattice point.
uint32_t hash3(uint32_t x, uint32_t y, uint32_t seed)
{
    uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    return h;
}

double unit(uint32_t h)
{
    // Keeps the top 24 bits and divides by 2^24, giving a value in [0, 1) that a double holds
    // exactly.
    return double(h >> 8) / double(1u << 24);
}

// Smooth value noise over a lattice of cellsX × cellsY cells that wraps around (so it tiles).
double valueNoise(double x, double y, int cellsX, int cellsY, double cellWidth, double cellHeight, uint32_t seed)
{
    const double fx = x / cellWidth, fy = y / cellHeight;
    const int ix = int(std::floor(fx)), iy = int(std::floor(fy));
    const double tx = fx - ix, ty = fy - iy;
    // Smoothstep weights ease the blend between lattice points, so the noise has no creases at
    // cell edges.
    const double sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
    const auto at = [&](int cx, int cy) {
        // The double modulo wraps out-of-range indices: cx = -1 with 4 cells gives 3, and cx = 4
        // gives 0, so the right edge blends back into the left.
        return unit(hash3(uint32_t(((cx % cellsX) + cellsX) % cellsX), uint32_t(((cy % cellsY) + cellsY) % cellsY), seed));
    };
    const double top = at(ix, iy) * (1 - sx) + at(ix + 1, iy) * sx;
    const double bottom = at(ix, iy + 1) * (1 - sx) + at(ix + 1, iy + 1) * sx;
    return top * (1 - sy) + bottom * sy;
}

uint32_t premultipliedPixel(const std::array<double, 4>& c)
{
    const auto byte = [](double v) { return uint32_t(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); };
    const double a = c[3];
    // Packs alpha in the top byte and the colour channels multiplied by alpha below it, each
    // clamped to 0…1 and rounded to 0…255: red 1 at alpha 0.5 gives 128.
    return (byte(a) << 24) | (byte(c[0] * a) << 16) | (byte(c[1] * a) << 8) | byte(c[2] * a);
}

} // namespace

GlyvexGenNode_Pattern::GlyvexGenNode_Pattern()
{
    addOutput(QStringLiteral("Image"));
    addParameter(GlyvexParameter::menu(kStyle, {QStringLiteral("Noise"), QStringLiteral("Paper")}, 0));
    addParameter(GlyvexParameter::color(kBackground, {1, 1, 1, 1}));
    addParameter(GlyvexParameter::color(kForeground, {0, 0, 0, 1}));
    addParameter(GlyvexParameter::number(kDensity, 0.5f, 0, 1));
    addParameter(GlyvexParameter::number(kScale, 8, 1, 512));
    addParameter(GlyvexParameter::number(kSeed, 1, 0, 1000000));
}

bool GlyvexGenNode_Pattern::render(GlyvexRenderPass& pass, const std::vector<GlyvexImagePtr>&, GlyvexImage& target) const
{
    const ZWXRenderContext* context = pass.context();
    const bool paper = parameterNamed(kStyle)->effectiveIndex(context) == 1;
    const auto background = parameterNamed(kBackground)->effectiveRGBA(context);
    const auto foreground = parameterNamed(kForeground)->effectiveRGBA(context);
    const double density = parameterNamed(kDensity)->effectiveFloat(context);
    const double scale = parameterNamed(kScale)->effectiveFloat(context);
    const uint32_t seed = uint32_t(parameterNamed(kSeed)->effectiveFloat(context));
    const int width = target.width(), height = target.height();
    // Whole numbers of cells per tile, so the pattern wraps at the edges.
    const int cellsX = std::max(1, int(std::lround(width / scale)));
    const int cellsY = std::max(1, int(std::lround(height / scale)));
    const double cellW = double(width) / cellsX, cellH = double(height) / cellsY;

    // 256 shades between the two colours, premultiplied.
    std::array<uint32_t, 256> shades{};
    for (int i = 0; i < 256; ++i) {
        const double t = i / 255.0;
        std::array<double, 4> c{};
        for (int k = 0; k < 4; ++k)
            c[k] = background[k] * (1 - t) + foreground[k] * t;
        // Mixing straight colours by their alpha keeps a transparent side from tinting the other.
        const double a = c[3];
        if (a > 0)
            for (int k = 0; k < 3; ++k)
                c[k] = (background[k] * background[3] * (1 - t) + foreground[k] * foreground[3] * t) / a;
        shades[size_t(i)] = premultipliedPixel(c);
    }

    GlyvexParallelRows(height, width, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            uint32_t* row = target.mutableRow(y);
            for (int x = 0; x < width; ++x) {
                // The seed is xored with a constant so the grain draws on different hash values
                // than the noise lattice built from the same seed.
                const double grain = unit(hash3(uint32_t(x), uint32_t(y), seed ^ 0x5bd1e995u));
                double amount;
                if (paper) {
                    const double fibres = 0.65 * valueNoise(x, y, cellsX, cellsY, cellW, cellH, seed) +
                                          0.35 * valueNoise(x, y, cellsX * 2, cellsY * 2, cellW / 2, cellH / 2, seed + 1);
                    amount = density * (0.8 * fibres + 0.2 * grain);
                } else {
                    amount = density * grain;
                }
                // The amount is rounded into a shade index and clamped, so density 0 gives the
                // background shade.
                row[x] = shades[size_t(std::clamp(std::lround(amount * 255.0), 0L, 255L))];
            }
        }
    });
    return true;
}
