// Rendering a screen of picture layers through their transform and compositing nodes.
//
// A 1242 × 2688 patch (one tile) holds 100 layers, each a picture (200–500 pixels a side, a gradient)
// placed by its transform node — a quarter of them turned, a quarter scaled — and composited by its comp
// node over the layers below (some at part opacity, some multiplied). Measured, each as one render
// request over the whole canvas:
//   - the first render: the layers' caches dropped (the surface pool stays warm, so the figure is not
//     page faults);
//   - a second render with nothing changed;
//   - a render after moving one layer by a pixel: the top layer, the middle one (50 layers above it)
//     and the bottom one (every layer above it);
//   - the first and second render with the remembered tiles of the comp nodes switched off.
// And a chain of 50 layers, each the parent of the next: transform3D of the deepest layer, which rebuilds
// the transforms of the whole chain (a parent may move without telling its children).
//
//   bench_transform --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
//
// The ratios to the first render are printed at the end (targets: second render ≤ 5 %, moving one layer
// ≤ 25 %).

#include "BenchPictureLayer.h"
#include "BenchRendering.h"
#include "PlinthBenchReporter.h"
#include "VivuLayer.h"
#include "VivuLayerTransformNode.h"
#include "VivuRenderSettings.h"
#include "VivuRenderTypes.h"
#include "VivuTiledPatch.h"
#include "VivuTileMemo.h"
#include "VivuTorvixCompNode.h"
#include "ZWXSurfacePool.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <string>

namespace {

constexpr int kLayers = 100;
constexpr int kChain = 50;
const QSizeF kCanvas(1242, 2688);

struct Screen {
    std::shared_ptr<VivuTiledPatch> patch = std::make_shared<VivuTiledPatch>();
    QList<std::shared_ptr<BenchPictureLayer>> layers; // bottom first

    Screen()
    {
        patch->setCanvasSize(kCanvas);
        std::mt19937 random(7);
        std::uniform_int_distribution<int> side(200, 500);
        std::uniform_real_distribution<double> x(0, kCanvas.width()), y(0, kCanvas.height());
        for (int i = 0; i < kLayers; ++i) {
            auto layer = BenchPictureLayer::createGradient(i, side(random), side(random));
            patch->addLayer(layer);
            layer->transform()->setCenterPoint(QPointF(std::round(x(random)), std::round(y(random))));
            if (i % 4 == 1)
                layer->transform()->setRotationInDegrees(15 + i);
            if (i % 4 == 2)
                layer->transform()->setScaleSize(QSizeF(1.5, 0.75));
            if (i % 5 == 3)
                layer->comp()->setOpacity(0.6f);
            if (i % 10 == 7)
                layer->setBlendMode(VivuLayer::BlendMultiply);
            layers.append(layer);
        }
    }

    void render() { BenchRenderWholeCanvas(*patch); }
};

using SharedScreen = BenchSharedFixture<Screen>;

void BM_FirstRender(benchmark::State& state)
{
    VivuTileMemo::setEnabled(state.range(0) != 0);
    Screen& s = SharedScreen::get();
    s.render(); // warms the pool
    for (auto _ : state) {
        state.PauseTiming();
        s.patch->invalidateLayerCaches();
        state.ResumeTiming();
        s.render();
    }
    VivuTileMemo::setEnabled(true);
}
BENCHMARK(BM_FirstRender)->Arg(1)->Arg(0)->ArgName("memo")->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SecondRender(benchmark::State& state)
{
    VivuTileMemo::setEnabled(state.range(0) != 0);
    Screen& s = SharedScreen::get();
    s.render();
    for (auto _ : state)
        s.render();
    VivuTileMemo::setEnabled(true);
}
BENCHMARK(BM_SecondRender)->Arg(1)->Arg(0)->ArgName("memo")->Unit(benchmark::kMillisecond)->UseRealTime();

// Moves the layer with this many layers above it by one pixel, to and fro, and renders.
void BM_MoveOneLayer(benchmark::State& state)
{
    Screen& s = SharedScreen::get();
    const auto layer = s.layers.at(kLayers - 1 - int(state.range(0)));
    s.render();
    double step = 1;
    for (auto _ : state) {
        layer->transform()->setCenterX(layer->transform()->centerX() + step);
        step = -step;
        s.render();
    }
}
BENCHMARK(BM_MoveOneLayer)->Arg(0)->Arg(50)->Arg(99)->ArgName("above")->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Transform3DOfDeepestInChain(benchmark::State& state)
{
    auto patch = std::make_shared<VivuTiledPatch>();
    patch->setCanvasSize(kCanvas);
    QList<std::shared_ptr<BenchPictureLayer>> chain;
    for (int i = 0; i < kChain; ++i) {
        auto layer = BenchPictureLayer::createGradient(i, 20, 20);
        patch->addLayer(layer);
        layer->transform()->setCenterPoint(QPointF(3, 2));
        layer->transform()->setRotationInDegrees(1);
        if (!chain.isEmpty())
            layer->setParentLayer(chain.last());
        chain.append(layer);
    }
    VivuLayerTransformNode* deepest = chain.last()->transform();
    for (auto _ : state)
        benchmark::DoNotOptimize(deepest->transform3D());
}
BENCHMARK(BM_Transform3DOfDeepestInChain)->Unit(benchmark::kMicrosecond)->UseRealTime();

void printSummary(const PlinthBenchReporter& reporter)
{
    const double first = reporter.realTime("BM_FirstRender/memo:1");
    if (!(first > 0))
        return;
    std::printf("\nfirst render %.1f ms; against it:\n", first * 1e3);
    const auto ratio = [&](const char* label, const std::string& name, const double base) {
        reporter.printRealTimeShare(label, 44, name, base);
    };
    ratio("second render, nothing changed", "BM_SecondRender/memo:1", first);
    ratio("moving the top layer", "BM_MoveOneLayer/above:0", first);
    ratio("moving the middle layer (50 above)", "BM_MoveOneLayer/above:50", first);
    ratio("moving the bottom layer (99 above)", "BM_MoveOneLayer/above:99", first);
    const double plainFirst = reporter.realTime("BM_FirstRender/memo:0");
    ratio("without remembered tiles: first render", "BM_FirstRender/memo:0", first);
    ratio("without remembered tiles: second render", "BM_SecondRender/memo:0", plainFirst);
    // What the remembered tiles hold under the budget in force.
    if (Screen* screen = SharedScreen::peek()) {
        qint64 tiles = 0;
        for (const auto& layer : screen->layers)
            tiles += layer->comp()->rememberedTileCount();
        const double tileMB = VivuRenderSettings::tileSurfaceCostInMB(screen->patch->tileSize());
        std::printf("remembered tiles: %lld of %.1f MB (%.0f MB for %d layers); the surface pool holds %.0f MB\n",
                    static_cast<long long>(tiles), tileMB, double(tiles) * tileMB, kLayers,
                    double(screen->patch->surfacePool()->byteCount()) / 1048576.0);
    }
    if (reporter.contains("BM_Transform3DOfDeepestInChain"))
        std::printf("transform3D of the deepest of %d parented layers: %.2f us\n", kChain,
                    reporter.realTime("BM_Transform3DOfDeepestInChain") * 1e6);
}

} // namespace

int main(int argc, char** argv)
{
    VivuRenderRegisterTypes();
    return PlinthBenchMain(argc, argv, printSummary, {.tearDown = SharedScreen::reset});
}
