// The project map: rebuilding the typed connections from the blocks' links, and the auto layout.
//
// A graph of N screens (250, 500, 1,000), each going to 3 others, the first screen outside any section
// and the others in 20 sections of consecutive screens. Measured per N: one connection rebuild and one
// auto layout, against a baseline in the same run: one pass that asks every block for its link sets.
//
//   bench_projectmap --benchmark_repetitions=7 --benchmark_enable_random_interleaving=true
//                    --benchmark_report_aggregates_only=true
//
// Printed at the end: each measure / baseline per N, and the growth from one N to the next (doubling N
// should at most quadruple either time).

#include "PlinthBenchReporter.h"
#include "QBTAppPatch.h"
#include "QBTAppPatchRootNode.h"
#include "QBTAppPatchScreen.h"
#include "QBTMapLinkSource.h"
#include "QBTProjectMapSection.h"
#include "QBTProjectNode.h"
#include "QBTProjectTypes.h"

#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

// A screen whose links are fixed sets (what the real screens gather from their elements).
class BenchMapScreen : public QBTProjectNode, public QBTAppPatchScreen, public QBTMapLinkSource {
public:
    explicit BenchMapScreen(const QString& name) : QBTProjectNode(name)
    {
        _setInputs({TBNInput::create(QStringLiteral("outgoing link"))});
        _setOutputs({TBNOutput::create(QStringLiteral("link to this fragment"))});
    }
    QSet<TBNNode*> linked;
    bool supportsPortraitLayouts() const override { return true; }
    bool supportsLandscapeLayouts() const override { return false; }
    QSizeF customCanvasSize() const override { return {}; }
    QSet<TBNNode*> mapLinkedNodes() const override { return linked; }
};

constexpr int kSections = 20;

std::shared_ptr<QBTAppPatch> makeGraph(int count)
{
    auto graph = std::make_shared<QBTAppPatch>();
    auto root = std::make_shared<QBTAppPatchRootNode>(QStringLiteral("_root"));
    graph->addNode(root);
    QList<std::shared_ptr<BenchMapScreen>> screens;
    for (int i = 0; i < count; ++i) {
        auto screen = std::make_shared<BenchMapScreen>(QStringLiteral("Screen %1").arg(i));
        graph->addNode(screen);
        screens.append(screen);
    }
    for (int i = 0; i < count; ++i) {
        for (const int target : {i + 1, i + 7, i * 3 + 1})
            screens[i]->linked.insert(screens[target % count].get());
    }
    const int perSection = (count - 1 + kSections - 1) / kSections;
    for (int k = 0; k < kSections; ++k) {
        auto section = std::make_shared<QBTProjectMapSection>(QStringLiteral("Section %1").arg(k), graph.get());
        graph->addSection(section);
        for (int i = 1 + k * perSection; i < std::min(count, 1 + (k + 1) * perSection); ++i)
            section->addProjectNode(screens[i]);
    }
    root->primeInput()->connectToOutput(screens[0]->primeOutput());
    return graph;
}

void BM_AskLinkSets(benchmark::State& state)
{
    const auto graph = makeGraph(int(state.range(0)));
    for (auto _ : state) {
        qsizetype total = 0;
        for (const TBNNodePtr& node : graph->allNodes()) {
            if (const auto* source = dynamic_cast<const QBTMapLinkSource*>(node.get())) {
                total += source->mapLinkedNodes().size() + source->mapNestedNodes().size()
                         + source->mapDataSourceNodes().size() + source->mapSwitchNodes().size();
            }
        }
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_AskLinkSets)->Arg(250)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RebuildConnections(benchmark::State& state)
{
    const auto graph = makeGraph(int(state.range(0)));
    for (auto _ : state)
        graph->recreateConnectionsForFragmentLinks();
}
BENCHMARK(BM_RebuildConnections)->Arg(250)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_AutoLayout(benchmark::State& state)
{
    const auto graph = makeGraph(int(state.range(0)));
    graph->recreateConnectionsForFragmentLinks();
    for (auto _ : state)
        graph->cleanNodePositionsIgnoringClasses({});
}
BENCHMARK(BM_AutoLayout)->Arg(250)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

void printSummary(const PlinthBenchReporter& reporter)
{
    for (const char* measure : {"BM_RebuildConnections", "BM_AutoLayout"}) {
        double previous = 0;
        for (const int n : {250, 500, 1000}) {
            const std::string suffix = "/" + std::to_string(n);
            const double base = reporter.realTime("BM_AskLinkSets" + suffix);
            const double time = reporter.realTime(measure + suffix);
            if (!(base > 0) || !(time > 0))
                continue;
            std::printf("%s N = %d: %.3f ms, baseline %.3f ms, ratio %.1f", measure, n, time * 1e3, base * 1e3,
                        time / base);
            if (previous > 0)
                std::printf(", growth x%.2f (target at most 4)", time / previous);
            std::printf("\n");
            previous = time;
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    QBTProjectRegisterTypes();
    return PlinthBenchMain(argc, argv, printSummary);
}
