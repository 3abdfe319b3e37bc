// The screen preview renderer: one single-page screen rendered as a preview in every mobile format.
//
// A 750 × 1334 screen (format 18) holds 50 elements: its background shape and 49 vector graphics (a
// filled rectangle each) placed by their layout rules in a 7 × 7 grid. Measured:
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

#include "BenchRendering.h"
#include "KMPatterns.h"
#include "KMPixelBuffer.h"
#include "PlinthBenchReporter.h"
#include "QBTAppPatch.h"
#include "QBTFragmentPreviewRenderer.h"
#include "QBTGraphicClip.h"
#include "QBTLayoutRule.h"
#include "QBTMenuFragment.h"
#include "QBTScreenTypes.h"
#include "QBTSingleClipContainer.h"
#include "VivuLayerEngineTypes.h"
#include "VivuRenderRequest.h"
#include "VivuRenderTypes.h"
#include "VivuShapeLayer.h"
#include "VivuShapesNode.h"
#include "VivuShapesTypes.h"
#include "ZWKMPixelBuffer.h"
#include "ZWStyledRect.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <string>

namespace {

constexpr QBTMobileScreenFormat kReferenceFormat = 18;
constexpr int kGraphics = 49;

QBTLayoutRulePtr screenRule(quint64 edge, double points)
{
    auto rule = QBTLayoutRule::layoutRuleForScreenEdge(edge);
    rule->setConstrainer(QBTLayoutConstrainerScreen);
    rule->setPointOffsetFromConstrainer(points);
    return rule;
}

struct PreviewFixture {
    std::shared_ptr<QBTAppPatch> graph = std::make_shared<QBTAppPatch>();
    QBTMenuFragmentPtr screen = std::make_shared<QBTMenuFragment>(QStringLiteral("Bench"));

    PreviewFixture()
    {
        graph->addNode(screen);
        screen->makeDefaultClipContainers();
        screen->makeBackgroundShapeWithDefaultColor();
        // The last one added ends on top: the first cell, which every format's canvas shows (the composite
        // of a top element outside the tile is empty).
        for (int i = kGraphics - 1; i >= 0; --i) {
            auto container = QBTClipContainer::create<QBTSingleClipContainer>(QStringLiteral("Graphic %1").arg(i),
                                                                              &QBTGraphicClip::staticClassInfo());
            screen->addClipContainer(container);
            const QBTClipBaseElementPtr element = container->clip();
            // Every graphic inside the canvas (about 166 × 296 points).
            element->setContentSizeInPoints(QSizeF(18, 30));
            element->addLayoutRule(screenRule(QBTLayoutEdgeLeft, 4 + (i % 7) * 23));
            element->addLayoutRule(screenRule(QBTLayoutEdgeTop, 20 + (i / 7) * 38));
            auto layer = VivuLayer::create<VivuShapeLayer>(QStringLiteral("shapes"));
            auto rect = std::make_shared<ZWStyledRect>();
            rect->setKMRect(KMRectMake(0, 0, 80, 120));
            rect->setFillStyle(ZWStyledShape::FillColor);
            rect->setFillColor(ZWColor::colorWithRGBA_sRGB((i % 5) / 4.0, (i % 3) / 2.0, (i % 7) / 6.0, 1));
            layer->shapesNode()->setShapes({rect});
            element->addContentLayers({layer}, 1);
        }
        screen->applyScreenFormat(kReferenceFormat);
        screen->performClipLayoutForFormat(kReferenceFormat);
    }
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
