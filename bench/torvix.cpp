// Speed of the effect-tree renderer against one premultiplied "over" composite of the same size,
// drawn by the rendering framework in the same run.
//
//   over_1024        a 1024 × 1024 textured quad, 1:1, premultiplied over (the blur's baseline)
//   blur_1024_r16    the template "blur_slider1" at radius 16 on a 1024 × 1024 layer
//   blur_1024_r200   the same at radius 200 (boxes of about 130 pixels: the fixed-point blur at its
//                    coarsest scale)
//   over_2048        the same composite at 2048 × 2048 (the blends' baseline)
//   blend_2048_*     the template "blend-over-normal" (and its multiply copy) on two 2048 × 2048 layers
//
// After the runs the program prints the ratios (targets: the blur within 6×, the blend within 2×),
// from the medians when the runs are repeated (--benchmark_repetitions=N). The machine's other work
// shows in single runs: repeat them, interleaved so that a change of load falls on the baselines
// too (--benchmark_enable_random_interleaving=true). The composite and the effect kernels run on the
// same worker threads; all times are wall-clock.

#include "GlyvexKMMultipassRender.h"
#include "GlyvexPixelKernels.h"
#include "GlyvexTree.h"
#include "KMDrawing.h"
#include "KMPool.h"
#include "KMSurface.h"
#include "PlinthBenchReporter.h"
#include "ZWTorvixRegisterTypes.h"
#include "ZWXRenderContext.h"
#include "ZWXSurfacePool.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

KMSurfaceRef makeLayer(uint32_t side, uint32_t salt)
{
    KMSurfaceRef surface = KMSurfaceCreate(side, side, kKMPixelFormat_RGBA8);
    size_t rowBytes = 0;
    uint8_t* pixels = KMSurfaceGetPixels(surface, &rowBytes);
    for (uint32_t y = 0; y < side; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(pixels + y * rowBytes);
        for (uint32_t x = 0; x < side; ++x) {
            const uint32_t a = (x * 7 + y * 3 + salt) & 0xff; // opaque, translucent and clear pixels
            const uint32_t c = a * ((x ^ y) & 0xff) / 255;
            row[x] = (a << 24) | (c << 16) | ((a - c / 2) << 8) | (c / 3);
        }
    }
    return surface;
}

struct Layers {
    uint32_t side;
    KMSurfaceRef foreground, background, target;
    explicit Layers(uint32_t s)
        : side(s), foreground(makeLayer(s, 0)), background(makeLayer(s, 91)),
          target(KMSurfaceCreate(s, s, kKMPixelFormat_RGBA8))
    {
    }
    ~Layers()
    {
        KMSurfaceRelease(foreground);
        KMSurfaceRelease(background);
        KMSurfaceRelease(target);
    }
};

Layers& layers(uint32_t side)
{
    static Layers small(1024), large(2048);
    return side == 1024 ? small : large;
}

void over(benchmark::State& state, uint32_t side)
{
    Layers& l = layers(side);
    KMPoolRef pool = KMPoolCreateForThread();
    KMDrawContextRef context = KMDrawContextCreate();
    KMTextureArrayRef textures = KMTextureArrayCreateWithTexture(KMSurfaceGetTexture(l.foreground));
    KMDrawContextSetTextureArray(context, textures);
    KMDrawContextSetFlags(context, kKMDrawFlag_BlendOverPremultiplied);
    double vertices[16];
    KMSetQuadVerticesXYUV(vertices, KMRect{0, 0, double(side), double(side)}, KMUnitRect);
    for (auto _ : state) {
        KMSurfaceDrawTexturedQuad(l.target, vertices, context);
        benchmark::ClobberMemory();
    }
    KMTextureArrayRelease(textures);
    KMDrawContextRelease(context);
    KMPoolRelease(pool);
}

void renderTemplate(benchmark::State& state, uint32_t side, const char* name, qint64 blendMode, double slider1)
{
    ZWTorvixRegisterTypes();
    Layers& l = layers(side);
    auto tree = GlyvexTree::treeFromTemplateResource(QString::fromLatin1(name));
    if (!tree) {
        state.SkipWithError("template missing");
        return;
    }
    if (blendMode >= 0) {
        tree = tree->copy();
        tree->rootNode()->parameterNamed(QStringLiteral("Blend mode"))->setIndexOfSelectedItem(blendMode);
    }
    ZWXRenderContext context;
    context.setKMTexture(KMSurfaceGetTexture(l.foreground), 0);
    context.setKMTexture(KMSurfaceGetTexture(l.background), 1);
    context.setDoubleValue(slider1, ZWXStandardParamName(256, 0));
    GlyvexKMMultipassRender renderer(std::make_shared<ZWXSurfacePool>());
    const KMRect rect{0, 0, double(side), double(side)};
    for (auto _ : state) {
        if (!renderer.kmRenderTree(tree, l.target, rect, &context, nullptr))
            state.SkipWithError("render failed");
        benchmark::ClobberMemory();
    }
}

void BM_over_1024(benchmark::State& state) { over(state, 1024); }
void BM_blur_1024_r16(benchmark::State& state) { renderTemplate(state, 1024, "blur_slider1", -1, 16); }
void BM_blur_1024_r200(benchmark::State& state) { renderTemplate(state, 1024, "blur_slider1", -1, 200); }
void BM_over_2048(benchmark::State& state) { over(state, 2048); }
void BM_blend_2048_normal(benchmark::State& state) { renderTemplate(state, 2048, "blend-over-normal", -1, 1); }
void BM_blend_2048_normal_half(benchmark::State& state) { renderTemplate(state, 2048, "blend-over-normal", -1, 0.5); }
void BM_blend_2048_multiply(benchmark::State& state) { renderTemplate(state, 2048, "blend-over-normal", 6, 1); }

// With repetitions the medians, otherwise the single runs.
void printRatios(const PlinthBenchReporter& reporter)
{
    const auto ratio = [&](const char* name, const char* baseline, double target) {
        const double t = reporter.realTime(name), base = reporter.realTime(baseline);
        if (t <= 0 || base <= 0)
            return;
        std::printf("  %-26s %6.2f x %-12s (target %.0f x)\n", name, t / base, baseline, target);
    };
    std::printf("\nRatios to one premultiplied over-composite of the same size:\n");
    ratio("BM_blur_1024_r16", "BM_over_1024", 6);
    ratio("BM_blur_1024_r200", "BM_over_1024", 6);
    ratio("BM_blend_2048_normal", "BM_over_2048", 2);
    ratio("BM_blend_2048_normal_half", "BM_over_2048", 2);
    ratio("BM_blend_2048_multiply", "BM_over_2048", 2);
}

} // namespace

BENCHMARK(BM_over_1024)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_blur_1024_r16)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_blur_1024_r200)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_over_2048)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_blend_2048_normal)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_blend_2048_normal_half)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_blend_2048_multiply)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    // --kernels=baseline measures the kernels every processor runs instead of the best ones.
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--kernels=baseline") {
            GlyvexSetKernelLevel(GlyvexKernelLevel::Baseline);
            std::copy(argv + i + 1, argv + argc, argv + i);
            --argc;
            break;
        }
    PlinthBenchOptions options;
    options.output = benchmark::ConsoleReporter::OO_Tabular;
    return PlinthBenchMain(argc, argv, printRatios, options);
}
