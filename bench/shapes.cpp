// Styled shape sampling speed: a brush stroke (smooth segments whose vertices carry stroke weights)
// of 1,000 and of 10,000 segments, sampled with weights at 8 samples a segment, as the shapes node
// and the code writers sample it. Target: linear in the segment count, so the 10,000-segment run
// takes about 10x the 1,000-segment run (the baseline). The ratio of CPU times (medians when
// repeated) is printed at the end:
//
//   bench_shapes --benchmark_repetitions=5
//
// The raster half: a brush stroke of 5,000 segments drawn by the shapes node into its bitmap and handed
// out as the screen's one tile. The baseline is the first raster (the bitmap drawn anew); a second
// render without change must take at most 5 % of it, whether the tile comes from the node's tile cache
// or is copied again from the kept bitmap. Both ratios are printed at the end.
//
// Cutting a shape into its subpaths (as drawing and the code writers do): a shape of 5,000 disjoint
// triangles, each with its vertex records, against one of 500 (the baseline). Target: at most 12x
// for ten times the subpaths (the work grows with the shape's length, not length x pieces).

#include "PlinthBenchReporter.h"
#include "VivuLayer.h"
#include "VivuRenderRequest.h"
#include "VivuRenderTypes.h"
#include "VivuShapesNode.h"
#include "VivuTiledPatch.h"
#include "ZWStyledShape.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr qint64 kSamples = 8;

ZWStyledShapePtr brushStroke(qint64 segments)
{
    auto shape = std::make_shared<ZWStyledShape>();
    std::vector<KMCurveSegment> records(static_cast<size_t>(segments));
    QPointF previous(0, 0);
    for (qint64 i = 0; i < segments; ++i) {
        const QPointF next(i + 1.0, 20.0 * std::sin(0.05 * double(i + 1)));
        records[size_t(i)] = ZWCurveSegmentMake(ZWCurveList::SegmentCardinal, previous, next);
        previous = next;
    }
    shape->insertSegments(records.data(), segments, 0);
    shape->setAutomaticControlPointsForCardinalSegments();
    ZWStyledVertexInfo info;
    info.flags = kZWStyledVertexInfoPresent | kZWStyledVertexHasStrokeWeight;
    for (qint64 v = 0; v <= segments; ++v) {
        info.strokeWeight = 0.5 + 0.5 * std::fabs(std::sin(0.1 * double(v)));
        shape->setVertexInfo(info, v);
    }
    shape->setStrokeStyle(ZWStyledShape::StrokeSolid);
    shape->setStrokeWidth(6);
    return shape;
}

void SampleBrushStroke(benchmark::State& state)
{
    const qint64 segments = state.range(0);
    const ZWStyledShapePtr shape = brushStroke(segments);
    const qint64 capacity = segments * kSamples + 256;
    std::vector<double> vertices(static_cast<size_t>(4 * capacity));
    std::vector<ZWStyledVertexInfo> infos(static_cast<size_t>(capacity));
    for (auto _ : state) {
        qint64 count = 0;
        const bool ok = shape->getXYZWVertices(vertices.data(), capacity, infos.data(), kSamples, &count);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(vertices.data());
        benchmark::DoNotOptimize(infos.data());
    }
    state.SetItemsProcessed(state.iterations() * segments);
}
BENCHMARK(SampleBrushStroke)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// A screen holding one shape layer whose content is the brush stroke.
struct BrushScreen {
    std::shared_ptr<VivuTiledPatch> patch = std::make_shared<VivuTiledPatch>();
    VivuShapesNodePtr node = ZWStreamNode::create<VivuShapesNode>(QStringLiteral("brush"));

    explicit BrushScreen(qint64 segments)
    {
        VivuRenderRegisterTypes();
        node->setAffineTransform(QTransform().translate(10, 40));
        node->setShapes({brushStroke(segments)});
        node->shapesWereUpdated();
        const QRectF canvas = node->regionOfDefinition();
        patch->setCanvasSize(QSizeF(canvas.right() + 10, canvas.bottom() + 10));
        auto layer = VivuLayer::create<VivuLayer>(QStringLiteral("brush"));
        layer->_setOwnedNode(node, kVivuLayerNodeRole_ImageSource);
        patch->addLayer(layer);
    }

    void render()
    {
        VivuRenderRequest request;
        request.patch = patch.get();
        request.tileRegions = {QRectF(QPointF(), patch->canvasSize())};
        request.receiveTile = [](const QRectF&, const QVariant& tile) { benchmark::DoNotOptimize(tile.data()); };
        VivuPerformRenderRequest(request);
    }
};

constexpr qint64 kBrushSegments = 5000;

void RasterBrushStrokeFirst(benchmark::State& state)
{
    BrushScreen screen(kBrushSegments);
    for (auto _ : state) {
        screen.node->setNeedsRender();
        screen.render();
    }
}
BENCHMARK(RasterBrushStrokeFirst)->Unit(benchmark::kMillisecond);

void RasterBrushStrokeAgainFromTileCache(benchmark::State& state)
{
    BrushScreen screen(kBrushSegments);
    screen.render();
    for (auto _ : state)
        screen.render();
}
BENCHMARK(RasterBrushStrokeAgainFromTileCache)->Unit(benchmark::kMillisecond);

void RasterBrushStrokeAgainFromBitmap(benchmark::State& state)
{
    BrushScreen screen(kBrushSegments);
    screen.render();
    for (auto _ : state) {
        screen.node->invalidateCaches(); // the tiles go, the drawn bitmap stays
        screen.render();
    }
}
BENCHMARK(RasterBrushStrokeAgainFromBitmap)->Unit(benchmark::kMillisecond);

// `count` triangles side by side, each its own closed subpath, every vertex with a stroke weight.
ZWStyledShapePtr triangleSubpaths(qint64 count)
{
    auto shape = std::make_shared<ZWStyledShape>();
    std::vector<KMCurveSegment> records;
    for (qint64 i = 0; i < count; ++i) {
        const double x = 3.0 * double(i);
        records.push_back(ZWCurveSegmentMake(ZWCurveList::SegmentStraight, {x, 0}, {x + 1, 1}));
        records.push_back(ZWCurveSegmentMake(ZWCurveList::SegmentStraight, {x + 1, 1}, {x + 2, 0}));
        records.push_back(ZWCurveSegmentMake(ZWCurveList::SegmentStraight, {x + 2, 0}, {x, 0}));
    }
    shape->insertSegments(records.data(), qint64(records.size()), 0);
    ZWStyledVertexInfo info;
    info.flags = kZWStyledVertexInfoPresent | kZWStyledVertexHasStrokeWeight;
    info.strokeWeight = 2;
    for (qint64 v = 0; v <= shape->numberOfSegments(); ++v)
        shape->setVertexInfo(info, v);
    shape->close();
    return shape;
}

void SplitSubpaths(benchmark::State& state)
{
    const ZWStyledShapePtr shape = triangleSubpaths(state.range(0));
    for (auto _ : state) {
        const QList<ZWCurveListPtr> pieces = shape->curveListsForContinuityBreaks();
        if (pieces.size() != state.range(0))
            state.SkipWithError("wrong number of pieces");
        benchmark::DoNotOptimize(pieces.constData());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(SplitSubpaths)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

void printSummary(const PlinthBenchReporter& reporter)
{
    const double split = reporter.cpuTime("SplitSubpaths/500");
    if (split > 0 && reporter.contains("SplitSubpaths/5000"))
        std::printf("splitting 5,000 / 500 subpaths: %.2fx (target: at most 12x)\n",
                    reporter.cpuTime("SplitSubpaths/5000") / split);
    const double small = reporter.cpuTime("SampleBrushStroke/1000");
    if (small > 0 && reporter.contains("SampleBrushStroke/10000"))
        std::printf("sampling 10,000 / 1,000 segments: %.2fx (linear: 10x)\n",
                    reporter.cpuTime("SampleBrushStroke/10000") / small);
    const double first = reporter.cpuTime("RasterBrushStrokeFirst");
    if (first > 0) {
        for (const char* again : {"RasterBrushStrokeAgainFromTileCache", "RasterBrushStrokeAgainFromBitmap"}) {
            if (reporter.contains(again))
                std::printf("%s / first raster: %.2f %% (target: at most 5 %%)\n", again,
                            100.0 * reporter.cpuTime(again) / first);
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    return PlinthBenchMain(argc, argv, printSummary);
}
