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

#include "KMPixelBuffer.h"
#include "KMSurfaceAccessScope.h"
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

constexpr int kLayers = 100;
constexpr int kChain = 50;
const QSizeF kCanvas(1242, 2688);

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

struct Screen {
    std::shared_ptr<VivuTiledPatch> patch = std::make_shared<VivuTiledPatch>();
    QList<std::shared_ptr<BenchPictureLayer>> layers; // bottom first

    Screen()
    {
        // A renderer with 8 GB: the remembered tiles of 100 layers (13 MB each) fit in the budget.
        patch->setRenderSettings(VivuRenderSettings::create(8192));
        patch->setCanvasSize(kCanvas);
        std::mt19937 random(7);
        std::uniform_int_distribution<int> side(200, 500);
        std::uniform_real_distribution<double> x(0, kCanvas.width()), y(0, kCanvas.height());
        for (int i = 0; i < kLayers; ++i) {
            auto layer = makeLayer(i, side(random), side(random));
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

// Made on first use and destroyed at the end of main, while the program's services are still there.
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
    Screen& s = screen();
    s.render();
    for (auto _ : state)
        s.render();
    VivuTileMemo::setEnabled(true);
}
BENCHMARK(BM_SecondRender)->Arg(1)->Arg(0)->ArgName("memo")->Unit(benchmark::kMillisecond)->UseRealTime();

// Moves the layer with this many layers above it by one pixel, to and fro, and renders.
void BM_MoveOneLayer(benchmark::State& state)
{
    Screen& s = screen();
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
        auto layer = makeLayer(i, 20, 20);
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
        std::printf("\nfirst render %.1f ms; against it:\n", first * 1e3);
        const auto ratio = [&](const char* label, const std::string& name, const double base) {
            if (m_seen.count(name) && base > 0)
                std::printf("  %-44s %8.2f ms  %6.1f %%\n", label, m_seen[name] * 1e3, 100 * m_seen[name] / base);
        };
        ratio("second render, nothing changed", "BM_SecondRender/memo:1", first);
        ratio("moving the top layer", "BM_MoveOneLayer/above:0", first);
        ratio("moving the middle layer (50 above)", "BM_MoveOneLayer/above:50", first);
        ratio("moving the bottom layer (99 above)", "BM_MoveOneLayer/above:99", first);
        const double plainFirst = m_seen["BM_FirstRender/memo:0"];
        ratio("without remembered tiles: first render", "BM_FirstRender/memo:0", first);
        ratio("without remembered tiles: second render", "BM_SecondRender/memo:0", plainFirst);
        if (m_seen.count("BM_Transform3DOfDeepestInChain/"))
            std::printf("transform3D of the deepest of %d parented layers: %.2f us\n", kChain,
                        m_seen["BM_Transform3DOfDeepestInChain/"] * 1e6);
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
