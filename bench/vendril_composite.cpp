// Compositing speed of the CPU rendering framework against a plain memory copy of the same bytes, and
// against pixman drawing the same composite.
//
//   memcpy                  copying the 2048 × 2048 × 4 bytes of a surface on one thread
//   memcpy_workers          the same copy in bands on the worker threads the composites use (the
//                           machine's memory bandwidth: the baseline of every draw below)
//   copy_texture            KMSurfaceCopyTexture of a 2048 × 2048 texture into a surface (1:1, unscaled)
//   quad_1to1_over          a textured quad, 1:1 at a whole-pixel position, premultiplied over
//   quad_bilinear_over      a textured quad shifted by half a pixel and scaled by 1.001, bilinear,
//                           premultiplied over — every pixel interpolates four texels
//   quad_bilinear_over_1thread      the same draw with every band on the calling thread
//   pixman_bilinear_over_1thread    the same composite as one pixman call on one thread (the library's
//                                   own speed per core)
//
// After the runs the program prints each time as a ratio to both copies (targets: bilinear compositing
// within 4× the copy on the same threads, the unscaled copy within 1.5×), and our single-thread
// composite against pixman's (target: at most 1×).
#include "KMDrawing.h"
#include "KMParallel.h"
#include "KMPool.h"
#include "KMSurface.h"
#include "PlinthBenchReporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <pixman.h>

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

void BM_memcpy_workers(benchmark::State& state)
{
    Fixture& f = fixture();
    size_t rowBytes = 0;
    const uint8_t* from = KMSurfaceGetPixels(f.source, &rowBytes);
    uint8_t* to = KMSurfaceGetPixels(f.target, nullptr);
    const int bands = KMParallelThreadCount();
    for (auto _ : state) {
        KMParallelFor(bands, [&](int band) {
            const size_t first = size_t(kSide) * size_t(band) / size_t(bands);
            const size_t end = size_t(kSide) * size_t(band + 1) / size_t(bands);
            std::memcpy(to + first * rowBytes, from + first * rowBytes, (end - first) * rowBytes);
        });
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

const KMRect kBilinearQuad{-0.5, -0.5, kSide * 1.001, kSide * 1.001};

void BM_quad_bilinear_over(benchmark::State& state)
{
    drawQuad(state, kBilinearQuad);
}

void BM_quad_bilinear_over_1thread(benchmark::State& state)
{
    KMParallelSerialScope oneThread;
    drawQuad(state, kBilinearQuad);
}

// The same composite straight through pixman: the source scaled by 1.001 about the target's origin
// less half a pixel, bilinear, edges padded, over the target.
void BM_pixman_bilinear_over_1thread(benchmark::State& state)
{
    Fixture& f = fixture();
    size_t sourceRowBytes = 0, targetRowBytes = 0;
    uint8_t* sourceBits = KMSurfaceGetPixels(f.source, &sourceRowBytes);
    uint8_t* targetBits = KMSurfaceGetPixels(f.target, &targetRowBytes);
    pixman_image_t* source = pixman_image_create_bits(PIXMAN_a8r8g8b8, int(kSide), int(kSide),
                                                      reinterpret_cast<uint32_t*>(sourceBits), int(sourceRowBytes));
    pixman_image_t* target = pixman_image_create_bits(PIXMAN_a8r8g8b8, int(kSide), int(kSide),
                                                      reinterpret_cast<uint32_t*>(targetBits), int(targetRowBytes));
    // Target pixel (x, y) samples the source at ((x + 0.5) / 1.001 − 0.5 + 0.5 / 1.001 …): the inverse
    // of the quad's placement, as the framework sets it.
    const double scale = 1.0 / 1.001;
    pixman_transform_t transform{};
    transform.matrix[0][0] = pixman_double_to_fixed(scale);
    transform.matrix[0][2] = pixman_double_to_fixed(0.5 * scale);
    transform.matrix[1][1] = pixman_double_to_fixed(scale);
    transform.matrix[1][2] = pixman_double_to_fixed(0.5 * scale);
    transform.matrix[2][2] = pixman_fixed_1;
    pixman_image_set_transform(source, &transform);
    pixman_image_set_filter(source, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    pixman_image_set_repeat(source, PIXMAN_REPEAT_PAD);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_OVER, source, nullptr, target, 0, 0, 0, 0, 0, 0, int(kSide), int(kSide));
        benchmark::ClobberMemory();
    }
    pixman_image_unref(source);
    pixman_image_unref(target);
    setBytes(state);
}

void printRatios(const PlinthBenchReporter& reporter)
{
    const double oneThread = reporter.realTime("BM_memcpy"), workers = reporter.realTime("BM_memcpy_workers");
    if (oneThread <= 0 || workers <= 0)
        return;
    std::printf("\nRatios to the memory copy of the same bytes, on one thread (%.3f ms) and on the %d worker "
                "threads (%.3f ms):\n",
                oneThread * 1e3, KMParallelThreadCount(), workers * 1e3);
    for (const auto& [name, times] : reporter.times())
        std::printf("  %-34s %6.2f x one thread %6.2f x workers\n", name.c_str(), times.real / oneThread,
                    times.real / workers);
    const double ours = reporter.realTime("BM_quad_bilinear_over_1thread");
    const double library = reporter.realTime("BM_pixman_bilinear_over_1thread");
    if (ours > 0 && library > 0)
        std::printf("Bilinear over on one thread against pixman's: %.2f x (target at most 1 x)\n", ours / library);
}

} // namespace

BENCHMARK(BM_memcpy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_memcpy_workers)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_copy_texture)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_quad_1to1_over)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_quad_bilinear_over)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_quad_bilinear_over_1thread)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_pixman_bilinear_over_1thread)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    PlinthBenchOptions options;
    options.output = benchmark::ConsoleReporter::OO_Tabular;
    return PlinthBenchMain(argc, argv, printRatios, options);
}
