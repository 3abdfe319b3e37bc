// Layer stack operations of a tiled patch: a stack of 2,000 layers, each a stub source under a comp
// node, built by inserting the layers one at a time on top, then the bottom layer moved to the top.
// Every change rewires the whole stack once (the compositing of each layer over the next one below),
// so the baseline is one full rewiring of the 2,000-layer stack; a move should cost about that, and
// the whole build about 1,000 rewirings of half the stack's size on average.
//
//   bench_rendercore --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
//
// The ratios of the move and of one insertion (the build divided by 2,000) to the baseline are
// printed at the end.

#include "PlinthBenchReporter.h"
#include "VivuLayer.h"
#include "VivuNode.h"
#include "VivuTiledPatch.h"

#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

constexpr int kLayers = 2000;

class BenchSourceNode : public VivuNode {
    ZW_OBJECT(BenchSourceNode, VivuNode)
public:
    explicit BenchSourceNode(const QString& name = QString()) : VivuNode(name)
    {
        _setOutputs({TBNOutput::create(QStringLiteral("image"))});
    }
    QRectF regionOfDefinition() const override { return QRectF(0, 0, 100, 100); }
};
ZW_DEFINE_CLASS(BenchSourceNode, VivuNode)

class BenchLayer : public VivuLayer {
    ZW_OBJECT(BenchLayer, VivuLayer)
public:
    void setOwner(VivuPatch* owner) override
    {
        VivuLayer::setOwner(owner);
        createCompNodeIfNeededAndConnect();
    }
};
ZW_DEFINE_CLASS(BenchLayer, VivuLayer)

QList<VivuLayerPtr> makeLayers()
{
    QList<VivuLayerPtr> layers;
    layers.reserve(kLayers);
    for (int i = 0; i < kLayers; ++i) {
        auto layer = VivuLayer::create<BenchLayer>(QStringLiteral("layer %1").arg(i));
        layer->_setOwnedNode(ZWStreamNode::create<BenchSourceNode>(QStringLiteral("source %1").arg(i)),
                             kVivuLayerNodeRole_ImageSource);
        layers.append(layer);
    }
    return layers;
}

std::shared_ptr<VivuTiledPatch> builtStack()
{
    auto patch = std::make_shared<VivuTiledPatch>();
    for (const VivuLayerPtr& layer : makeLayers())
        patch->addLayer(layer);
    return patch;
}

void BM_InsertLayersOneAtATime(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto patch = std::make_shared<VivuTiledPatch>();
        const QList<VivuLayerPtr> layers = makeLayers();
        state.ResumeTiming();
        for (const VivuLayerPtr& layer : layers)
            patch->addLayer(layer);
        benchmark::DoNotOptimize(patch->layerCount());
        state.PauseTiming();
        patch.reset(); // teardown is not measured
        state.ResumeTiming();
    }
}
BENCHMARK(BM_InsertLayersOneAtATime)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MoveBottomLayerToTop(benchmark::State& state)
{
    const auto patch = builtStack();
    for (auto _ : state) {
        patch->moveLayers({patch->layers().last()}, 0);
        benchmark::DoNotOptimize(patch->layers().first().get());
    }
}
BENCHMARK(BM_MoveBottomLayerToTop)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Baseline: one rewiring of the whole 2,000-layer stack.
void BM_RewireWholeStack(benchmark::State& state)
{
    const auto patch = builtStack();
    for (auto _ : state)
        patch->reconnectNodesForLayerStack();
}
BENCHMARK(BM_RewireWholeStack)->Unit(benchmark::kMicrosecond)->UseRealTime();

void printSummary(const PlinthBenchReporter& reporter)
{
    const double insert = reporter.realTime("BM_InsertLayersOneAtATime");
    const double move = reporter.realTime("BM_MoveBottomLayerToTop");
    const double rewire = reporter.realTime("BM_RewireWholeStack");
    if (insert > 0 && move > 0 && rewire > 0) {
        std::printf("\n%d layers: inserting one at a time %.1f ms (%.1f us a layer), moving the bottom layer "
                    "to the top %.1f us\n",
                    kLayers, insert * 1e3, insert / kLayers * 1e6, move * 1e6);
        std::printf("against one rewiring of the whole stack (%.1f us): move %.2fx, one insertion %.2fx\n",
                    rewire * 1e6, move / rewire, insert / kLayers / rewire);
    }
}

} // namespace

int main(int argc, char** argv)
{
    return PlinthBenchMain(argc, argv, printSummary);
}
