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

#include "KMPixelBuffer.h"
#include "QBTClipElementCompNode.h"
#include "VivuClipElementTraits.h"
#include "VivuElement.h"
#include "VivuLayer.h"
#include "VivuLayerTransformNode.h"
#include "VivuRenderRequest.h"
#include "VivuRenderSettings.h"
#include "VivuRenderSupport.h"
#include "VivuRenderTypes.h"
#include "VivuTiledPatch.h"
#include "VivuTileMemo.h"
#include "VivuTorvixCompNode.h"
#include "ZWKMPixelBuffer.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <random>

namespace {

constexpr int kElements = 50;
constexpr int kLayersPerElement = 3;
const QSizeF kCanvas(375, 667);

// A picture source like the bitmap layers': the region's pixels copied into a new pixel buffer, cached.
class BenchPictureNode : public VivuNode {
    ZW_OBJECT(BenchPictureNode, VivuNode)
public:
    explicit BenchPictureNode(const QString& name = QString()) : VivuNode(name)
    {
        _setOutputs({TBNOutput::create(QStringLiteral("image"))});
    }
    ~BenchPictureNode() override { KMPixelBufferRelease(m_picture); }

    void setGradient(int width, int height, uint32_t seed)
    {
        m_picture = KMPixelBufferCreate(nullptr, uint32_t(width), uint32_t(height), kKMPixelFormat_RGBA8, nullptr);
        size_t rowBytes = 0, bpp = 0;
        auto* base = static_cast<uint8_t*>(KMPixelBufferLockPixels(m_picture, &rowBytes, &bpp, nullptr));
        for (int y = 0; y < height; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(base + size_t(y) * rowBytes);
            for (int x = 0; x < width; ++x)
                row[x] = 0xff000000u | ((uint32_t(x * 255 / width) + seed) & 0xff) << 16
                         | ((uint32_t(y * 255 / height) + seed * 7) & 0xff) << 8 | ((seed * 13) & 0xff);
        }
        KMPixelBufferUnlockPixels(m_picture);
        m_size = QSizeF(width, height);
    }

    QRectF regionOfDefinition() const override { return QRectF(QPointF(0, 0), m_size); }
    std::optional<QRectF> contentBounds() const override { return regionOfDefinition(); }
    QVariant renderTileRegion(const QRectF& region, const QList<TBNArrayListRef>&, QVariantMap&) override
    {
        const auto width = uint32_t(std::lround(region.width()));
        const auto height = uint32_t(std::lround(region.height()));
        KMPixelBufferRef buffer = KMPixelBufferCreate(nullptr, width, height, kKMPixelFormat_RGBA8, nullptr);
        size_t rowBytes = 0, bpp = 0;
        void* base = KMPixelBufferLockPixels(buffer, &rowBytes, &bpp, nullptr);
        KMPixelBufferGetRegionWithPixelFormatConversion(m_picture, KMRectMake(region.x(), region.y(), width, height),
                                                        base, rowBytes, kKMPixelFormat_RGBA8, nullptr);
        KMPixelBufferUnlockPixels(buffer);
        return ZWVariant(ZWKMPixelBuffer::createWithKMPixelBuffer(buffer, false));
    }

private:
    KMPixelBufferRef m_picture = nullptr;
    QSizeF m_size;
};
ZW_DEFINE_CLASS(BenchPictureNode, VivuNode)

class BenchPictureLayer : public VivuLayer {
    ZW_OBJECT(BenchPictureLayer, VivuLayer)
public:
    void setOwner(VivuPatch* owner) override
    {
        VivuLayer::setOwner(owner);
        if (!owner)
            return;
        createTransformNodeAndConnectToOutput(sourceNode()->primeOutput());
        createCompNodeIfNeededAndConnect();
    }
    VivuLayerTransformNode* transform() const { return dynamic_cast<VivuLayerTransformNode*>(transformNode().get()); }
    VivuTorvixCompNode* comp() const
    {
        return dynamic_cast<VivuTorvixCompNode*>(ownedNodeForRole(kVivuLayerNodeRole_Comp).get());
    }
};
ZW_DEFINE_CLASS(BenchPictureLayer, VivuLayer)

std::shared_ptr<BenchPictureLayer> makeLayer(int index, int width, int height)
{
    auto layer = VivuLayer::create<BenchPictureLayer>(QStringLiteral("layer %1").arg(index));
    auto picture = ZWStreamNode::create<BenchPictureNode>(QStringLiteral("picture %1").arg(index));
    picture->setGradient(width, height, uint32_t(index * 37));
    layer->_setOwnedNode(picture, kVivuLayerNodeRole_ImageSource);
    return layer;
}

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
        patch->setRenderSettings(VivuRenderSettings::create(8192));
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
                auto layer = makeLayer(e * kLayersPerElement + l, side(random), side(random));
                element->subpatch()->addLayer(layer);
                layer->transform()->setCenterPoint(cell + QPointF(offset(random), offset(random)));
                if (l == 0)
                    firstLayers.append(layer);
            }
            elements.append(element);
        }
    }

    void render()
    {
        VivuRenderRequest request;
        request.patch = patch.get();
        request.tileRegions = VivuTileRegionsCoveringRegion(QRectF(QPointF(0, 0), kCanvas), patch->tileSize());
        request.receiveTile = [](const QRectF&, const QVariant& tile) {
            benchmark::DoNotOptimize(VivuTextureOfTileObject(tile));
        };
        VivuPerformRenderRequest(request);
    }
};

std::unique_ptr<Screen>& screenStorage()
{
    static std::unique_ptr<Screen> shared;
    return shared;
}

Screen& screen()
{
    std::unique_ptr<Screen>& shared = screenStorage();
    if (!shared)
        shared = std::make_unique<Screen>();
    return *shared;
}

void BM_FirstRender(benchmark::State& state)
{
    VivuTileMemo::setEnabled(state.range(0) != 0);
    Screen& s = screen();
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
    Screen& s = screen();
    s.render();
    for (auto _ : state)
        s.render();
}
BENCHMARK(BM_SecondRender)->Unit(benchmark::kMillisecond)->UseRealTime();

// Changes the element with this many elements above it (one of its layers moves by a pixel) and renders.
void BM_ChangeOneElement(benchmark::State& state)
{
    VivuTileMemo::setEnabled(state.range(1) != 0);
    Screen& s = screen();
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

// Collects the real time per iteration of each benchmark (the median of repetitions when repeated).
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const bool aggregate = run.run_type == Run::RT_Aggregate;
            if (aggregate && run.aggregate_name != "median")
                continue;
            const std::string name = run.run_name.function_name + "/" + run.run_name.args;
            if (!aggregate && m_seen.count(name) && m_hasAggregates)
                continue;
            m_hasAggregates = m_hasAggregates || aggregate;
            m_seen[name] = run.GetAdjustedRealTime() * timeUnitInSeconds(run.time_unit);
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const double first = m_seen["BM_FirstRender/memo:1"];
        if (!(first > 0))
            return;
        std::printf("\nfirst render %.2f ms; against it:\n", first * 1e3);
        const auto ratio = [&](const char* label, const std::string& name, const double base) {
            if (m_seen.count(name) && base > 0)
                std::printf("  %-52s %8.2f ms  %6.1f %%\n", label, m_seen[name] * 1e3, 100 * m_seen[name] / base);
        };
        ratio("second render, nothing changed", "BM_SecondRender/", first);
        ratio("top element changed", "BM_ChangeOneElement/above:0/memo:1", first);
        ratio("bottom element changed (49 above)", "BM_ChangeOneElement/above:49/memo:1", first);
        const double plainFirst = m_seen["BM_FirstRender/memo:0"];
        ratio("without remembered tiles: first render", "BM_FirstRender/memo:0", first);
        ratio("without remembered tiles: top element changed", "BM_ChangeOneElement/above:0/memo:0", plainFirst);
    }

private:
    static double timeUnitInSeconds(benchmark::TimeUnit unit)
    {
        switch (unit) {
        case benchmark::kNanosecond:
            return 1e-9;
        case benchmark::kMicrosecond:
            return 1e-6;
        case benchmark::kMillisecond:
            return 1e-3;
        default:
            return 1;
        }
    }
    std::map<std::string, double> m_seen;
    bool m_hasAggregates = false;
};

} // namespace

int main(int argc, char** argv)
{
    VivuRenderRegisterTypes();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    screenStorage().reset();
    benchmark::Shutdown();
    return 0;
}
