// Compositing speed of the CPU rendering framework against a plain memory copy of the same bytes.
//
//   memcpy            copying the 2048 × 2048 × 4 bytes of a surface (the baseline)
//   copy_texture      KMSurfaceCopyTexture of a 2048 × 2048 texture into a surface (1:1, unscaled)
//   quad_1to1_over    a textured quad, 1:1 at a whole-pixel position, premultiplied over
//   quad_bilinear_over a textured quad shifted by half a pixel and scaled by 1.001, bilinear, premultiplied
//                     over — every pixel interpolates four texels
//
// After the runs the program prints each time as a ratio to the baseline (targets: bilinear
// compositing within 4×, the unscaled copy within 1.5×).

#include "KMDrawing.h"
#include "KMPool.h"
#include "KMSurface.h"
#include "PlinthBenchReporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

namespace {

constexpr uint32_t kSide = 2048;

struct Fixture {
    KMSurfaceRef source = nullptr;
    KMSurfaceRef target = nullptr;
    Fixture()
    {
        source = KMSurfaceCreate(kSide, kSide, kKMPixelFormat_RGBA8);
        target = KMSurfaceCreate(kSide, kSide, kKMPixelFormat_RGBA8);
        size_t rowBytes = 0;
        uint8_t* pixels = KMSurfaceGetPixels(source, &rowBytes);
        for (uint32_t y = 0; y < kSide; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(pixels + y * rowBytes);
            for (uint32_t x = 0; x < kSide; ++x) {
                const uint32_t a = (x * 7 + y * 3) & 0xff; // a mix of opaque, translucent and clear pixels
                const uint32_t c = a * ((x ^ y) & 0xff) / 255;
                row[x] = (a << 24) | (c << 16) | ((a - c / 2) << 8) | (c / 3);
            }
        }
        KMSurfaceClearRegionWithRGBA(target, KMSurfaceGetBounds(target), KMRGBA{0.2, 0.3, 0.4, 1.0});
    }
    ~Fixture()
    {
        KMSurfaceRelease(source);
        KMSurfaceRelease(target);
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void setBytes(benchmark::State& state)
{
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSide) * kSide * 4);
}

void BM_memcpy(benchmark::State& state)
{
    Fixture& f = fixture();
    size_t rowBytes = 0;
    const uint8_t* from = KMSurfaceGetPixels(f.source, &rowBytes);
    uint8_t* to = KMSurfaceGetPixels(f.target, nullptr);
    for (auto _ : state) {
        std::memcpy(to, from, rowBytes * kSide);
        benchmark::ClobberMemory();
    }
    setBytes(state);
}

void BM_copy_texture(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        KMSurfaceCopyTexture(f.target, KMSurfaceGetTexture(f.source));
        benchmark::ClobberMemory();
    }
    setBytes(state);
}

void drawQuad(benchmark::State& state, KMRect position)
{
    Fixture& f = fixture();
    KMPoolRef pool = KMPoolCreateForThread();
    KMDrawContextRef context = KMDrawContextCreate();
    KMTextureArrayRef textures = KMTextureArrayCreateWithTexture(KMSurfaceGetTexture(f.source));
    KMTextureArraySetSamplingAt(textures, 0, kKMSamplingLinear);
    KMDrawContextSetTextureArray(context, textures);
    KMDrawContextSetFlags(context, kKMDrawFlag_BlendOverPremultiplied);
    double vertices[16];
    KMSetQuadVerticesXYUV(vertices, position, KMUnitRect);
    for (auto _ : state) {
        KMSurfaceDrawTexturedQuad(f.target, vertices, context);
        benchmark::ClobberMemory();
    }
    KMTextureArrayRelease(textures);
    KMDrawContextRelease(context);
    KMPoolRelease(pool);
    setBytes(state);
}

void BM_quad_1to1_over(benchmark::State& state)
{
    drawQuad(state, KMRect{0, 0, kSide, kSide});
}

void BM_quad_bilinear_over(benchmark::State& state)
{
    drawQuad(state, KMRect{-0.5, -0.5, kSide * 1.001, kSide * 1.001});
}

void printRatios(const PlinthBenchReporter& reporter)
{
    const double baseline = reporter.realTime("BM_memcpy");
    if (baseline <= 0)
        return;
    std::printf("\nRatios to the memory copy of the same bytes (%.3f ms):\n", baseline * 1e3);
    for (const auto& [name, times] : reporter.times())
        std::printf("  %-24s %6.2f x\n", name.c_str(), times.real / baseline);
}

} // namespace

BENCHMARK(BM_memcpy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_copy_texture)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_quad_1to1_over)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_quad_bilinear_over)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    PlinthBenchOptions options;
    options.output = benchmark::ConsoleReporter::OO_Tabular;
    return PlinthBenchMain(argc, argv, printRatios, options);
}
