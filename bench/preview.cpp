// The screen preview renderer: one single-page screen rendered as a preview in every mobile format.
//
// The 50-element screen of BenchAddPreviewScreen (a 750 × 1334 screen, format 18: its background shape and 49
// vector graphics in a 7 × 7 grid). Measured:
//   - the preview of format 18 (layout for the format, background picture, one tile, the copy into a
//     new pixel buffer, the caches dropped afterwards), and the same for each of the 24 mobile formats,
//     with the device previews' maximum size (4096 × 4096) so that every format renders;
//   - the baseline, in the same run: one render of the same patch, laid out for format 18, from cold
//     caches (dropped before the render) through VivuRenderPatchRegionToPixelBuffer, over the same
//     background picture.
//
//   bench_preview --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
//
// Printed at the end: preview / baseline for format 18 (target at most 2) and the preview's time for
// every format.

#include "BenchPreviewScreen.h"
#include "BenchRendering.h"
#include "KMPatterns.h"
#include "KMPixelBuffer.h"
#include "PlinthBenchReporter.h"
#include "QBTAppPatch.h"
#include "QBTFragmentPreviewRenderer.h"
#include "QBTMenuFragment.h"
#include "QBTScreenTypes.h"
#include "VivuLayerEngineTypes.h"
#include "VivuRenderRequest.h"
#include "VivuRenderTypes.h"
#include "VivuShapesTypes.h"
#include "ZWKMPixelBuffer.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <string>

namespace {

constexpr QBTMobileScreenFormat kReferenceFormat = kBenchPreviewReferenceFormat;

struct PreviewFixture {
    std::shared_ptr<QBTAppPatch> graph = std::make_shared<QBTAppPatch>();
    QBTMenuFragmentPtr screen = BenchAddPreviewScreen(*graph);
};
using SharedPreview = BenchSharedFixture<PreviewFixture>;

void BM_PreviewFormat(benchmark::State& state)
{
    PreviewFixture& f = SharedPreview::get();
    const auto format = QBTMobileScreenFormat(state.range(0));
    QBTFragmentPreviewRenderer renderer;
    // As the device previews do, so that the largest formats render too.
    renderer.setPixelBufferMaxSize(QSize(4096, 4096));
    for (auto _ : state) {
        KMPixelBufferRef buffer = renderer.renderKMPixelBufferForFragment(f.screen.get(), format);
        if (!buffer) {
            state.SkipWithError("nothing rendered");
            break;
        }
        benchmark::DoNotOptimize(buffer);
        KMPixelBufferRelease(buffer);
    }
    // Leave the screen as the baseline finds it.
    f.screen->applyScreenFormat(kReferenceFormat);
    f.screen->performClipLayoutForFormat(kReferenceFormat);
}
BENCHMARK(BM_PreviewFormat)->DenseRange(1, 24)->ArgName("format")->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ColdPatchRender(benchmark::State& state)
{
    PreviewFixture& f = SharedPreview::get();
    const auto background = ZWKMPixelBuffer::createWithKMPixelBuffer(
        KMPatternCreateCheckerboardWithTileSizeAndColors(100, KMSizeMake(4, 4), KMRGBAMake(1, 1, 1, 1),
                                                         KMRGBAMake(1, 1, 1, 1)),
        false);
    const std::shared_ptr<VivuTiledPatch> patch = f.screen->tiledPatch();
    const QRectF canvas(QPointF(0, 0), patch->canvasSize());
    for (auto _ : state) {
        patch->invalidateCaches();
        benchmark::DoNotOptimize(
            VivuRenderPatchRegionToPixelBuffer(*patch, canvas, ZWVariant(background), f.screen.get()));
    }
}
BENCHMARK(BM_ColdPatchRender)->Unit(benchmark::kMillisecond)->UseRealTime();

void printSummary(const PlinthBenchReporter& reporter)
{
    const double base = reporter.realTime("BM_ColdPatchRender");
    const double reference = reporter.realTime("BM_PreviewFormat/format:18");
    if (!(base > 0) || !(reference > 0))
        return;
    std::printf("\nformat 18: preview %.2f ms, cold render of the patch %.2f ms, ratio %.2f (target at most 2)\n",
                reference * 1e3, base * 1e3, reference / base);
    std::printf("preview per format (ms):");
    for (int format = 1; format <= 24; ++format) {
        const double t = reporter.realTime("BM_PreviewFormat/format:" + std::to_string(format));
        std::printf("%s %d: %.2f", format == 1 ? "" : ",", format, t * 1e3);
    }
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv)
{
    // The render graph's classes (the shared comp trees among them) before the model's, as at start-up.
    VivuLayerEngineRegisterTypes();
    VivuShapesRegisterTypes();
    VivuRenderRegisterTypes();
    QBTScreensRegisterTypes();
    return PlinthBenchMain(argc, argv, printSummary, {.tearDown = SharedPreview::reset});
}
