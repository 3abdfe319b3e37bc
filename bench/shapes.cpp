// Styled shape sampling speed: a brush stroke (smooth segments whose vertices carry stroke weights)
// of 1,000 and of 10,000 segments, sampled with weights at 8 samples a segment, as the shapes node
// and the code writers sample it. Target: linear in the segment count, so the 10,000-segment run
// takes about 10x the 1,000-segment run (the baseline). The ratio of CPU times (medians when
// repeated) is printed at the end:
//
//   bench_shapes --benchmark_repetitions=5
//
// The raster timings of the same stroke (first render and a cached tile) belong to the shapes node's
// benchmark.

#include "ZWStyledShape.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <map>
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

// Keeps the CPU time per iteration of every benchmark (the median when repeated), by full name.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> times;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            const std::string name = run.run_name.function_name + "/" + run.run_name.args;
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                times[name] = run.GetAdjustedCPUTime();
            else if (run.run_type == Run::RT_Iteration && !times.count(name))
                times[name] = run.GetAdjustedCPUTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto small = reporter.times.find("SampleBrushStroke/1000");
    const auto large = reporter.times.find("SampleBrushStroke/10000");
    if (small != reporter.times.end() && large != reporter.times.end() && small->second > 0)
        std::printf("sampling 10,000 / 1,000 segments: %.2fx (linear: 10x)\n", large->second / small->second);
    benchmark::Shutdown();
    return 0;
}
