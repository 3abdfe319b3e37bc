// Rendering a screen of app elements, each holding three picture layers in its own sub-patch.
//
// A 375 × 667 screen (one tile) holds 50 app elements (element comp node of the app elements, a tiled
// sub-patch each); every element holds three picture layers (40–90 pixels a side, placed by their
// transform nodes and composited by their comp nodes) inside its cell of a 5 × 10 grid. Measured, each
// as one render request over the whole canvas:
//   - the first render: every node's caches and remembered tiles dropped (the surface pool stays warm);
//   - a second render with nothing changed;
//   - a render after changing one element (one of its layers moved by a pixel, to and fro): the top
//     element (nothing above it) and the bottom one (49 elements above it, which composite again over
//     the new image below them);
//   - the first and the change renders with remembered tiles switched off, as every element sub-patch
//     rendered again on every render.
//
//   bench_elements --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
//
// The ratios to the first render are printed at the end (target: a change of one element ≤ 10 %).

#include "BenchPictureLayer.h"
#include "BenchRendering.h"
#include "PlinthBenchReporter.h"
#include "QBTClipElementCompNode.h"
#include "VivuClipElementTraits.h"
#include "VivuElement.h"
#include "VivuLayerTransformNode.h"
#include "VivuRenderTypes.h"
#include "VivuTiledPatch.h"
#include "VivuTileMemo.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <random>
#include <string>

namespace {

constexpr int kElements = 50;
constexpr int kLayersPerElement = 3;
const QSizeF kCanvas(375, 667);

// An app element as the element model makes it: a sub-patch of its owner and the app element comp node.
class BenchAppElement : public VivuElement, public VivuClipElementTraits {
    ZW_OBJECT(BenchAppElement, VivuElement)
public:
    void setOwner(VivuPatch* newOwner) override
    {
        auto tiledOwner = newOwner ? std::dynamic_pointer_cast<VivuTiledPatch>(newOwner->shared_from_this()) : nullptr;
        if (!subpatch() && tiledOwner) {
            auto created = VivuTiledPatch::createWithSuperpatch(tiledOwner);
            created->setDurationInFrames(50);
            setSubpatch(created);
        }
        if (!sourceNode()) {
            auto comp = ZWStreamNode::create<QBTClipElementCompNode>(QStringLiteral("(untitled)"));
            comp->setElement(selfPointer());
            _setOwnedNode(comp, kVivuLayerNodeRole_ImageSource);
        }
        VivuElement::setOwner(newOwner);
    }
    bool hasVisualTriggers() const override { return false; }
    bool canOverflowScreenInLayout() const override { return true; }
};
ZW_DEFINE_CLASS(BenchAppElement, VivuElement)

void dropCaches(VivuPatch& patch)
{
    for (const TBNNodePtr& node : patch.allNodes()) {
        if (auto* renderNode = dynamic_cast<VivuNode*>(node.get()))
            renderNode->invalidateCaches();
    }
    for (const VivuLayerPtr& layer : patch.layers()) {
        if (auto* element = dynamic_cast<VivuElement*>(layer.get()); element && element->subpatch())
            dropCaches(*element->subpatch());
    }
}

struct Screen {
    std::shared_ptr<VivuTiledPatch> patch = std::make_shared<VivuTiledPatch>();
    QList<std::shared_ptr<BenchAppElement>> elements; // bottom first
    QList<std::shared_ptr<BenchPictureLayer>> firstLayers; // one layer of each element, bottom first

    Screen()
    {
        patch->setCanvasSize(kCanvas);
        std::mt19937 random(7);
        std::uniform_int_distribution<int> side(40, 90);
        std::uniform_int_distribution<int> offset(0, 30);
        for (int e = 0; e < kElements; ++e) {
            auto element = std::make_shared<BenchAppElement>();
            element->initWithName(QStringLiteral("element %1").arg(e));
            patch->addLayer(element);
            const QPointF cell((e % 5) * 75.0 + 20, (e / 5) * 66.0 + 15);
            for (int l = 0; l < kLayersPerElement; ++l) {
                auto layer = BenchPictureLayer::createGradient(e * kLayersPerElement + l, side(random), side(random));
                element->subpatch()->addLayer(layer);
                layer->transform()->setCenterPoint(cell + QPointF(offset(random), offset(random)));
                if (l == 0)
                    firstLayers.append(layer);
            }
            elements.append(element);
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
        dropCaches(*s.patch);
        state.ResumeTiming();
        s.render();
    }
    VivuTileMemo::setEnabled(true);
}
BENCHMARK(BM_FirstRender)->Arg(1)->Arg(0)->ArgName("memo")->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SecondRender(benchmark::State& state)
{
    Screen& s = SharedScreen::get();
    s.render();
    for (auto _ : state)
        s.render();
}
BENCHMARK(BM_SecondRender)->Unit(benchmark::kMillisecond)->UseRealTime();

// Changes the element with this many elements above it (one of its layers moves by a pixel) and renders.
void BM_ChangeOneElement(benchmark::State& state)
{
    VivuTileMemo::setEnabled(state.range(1) != 0);
    Screen& s = SharedScreen::get();
    const auto layer = s.firstLayers.at(kElements - 1 - int(state.range(0)));
    s.render();
    double step = 1;
    for (auto _ : state) {
        layer->transform()->setCenterX(layer->transform()->centerX() + step);
        step = -step;
        s.render();
    }
    VivuTileMemo::setEnabled(true);
}
BENCHMARK(BM_ChangeOneElement)
    ->Args({0, 1})
    ->Args({49, 1})
    ->Args({0, 0})
    ->ArgNames({"above", "memo"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void printSummary(const PlinthBenchReporter& reporter)
{
    const double first = reporter.realTime("BM_FirstRender/memo:1");
    if (!(first > 0))
        return;
    std::printf("\nfirst render %.2f ms; against it:\n", first * 1e3);
    const auto ratio = [&](const char* label, const std::string& name, const double base) {
        reporter.printRealTimeShare(label, 52, name, base);
    };
    ratio("second render, nothing changed", "BM_SecondRender", first);
    ratio("top element changed", "BM_ChangeOneElement/above:0/memo:1", first);
    ratio("bottom element changed (49 above)", "BM_ChangeOneElement/above:49/memo:1", first);
    const double plainFirst = reporter.realTime("BM_FirstRender/memo:0");
    ratio("without remembered tiles: first render", "BM_FirstRender/memo:0", first);
    ratio("without remembered tiles: top element changed", "BM_ChangeOneElement/above:0/memo:0", plainFirst);
}

} // namespace

int main(int argc, char** argv)
{
    VivuRenderRegisterTypes();
    return PlinthBenchMain(argc, argv, printSummary, {.tearDown = SharedScreen::reset});
}
