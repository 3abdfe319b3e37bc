// Scene tags of a project document: retainAvailableTag (and giving the tag back, so the count stays the
// same) with 100,000 tags assigned, against one KMRdUniform_s_i32 draw and one insertion into (and
// removal from) a set of 100,000 tags, in the same run. Target: at most 3x per tag. The slowest single
// retainAvailableTag of 100,000 calls is printed too:
//
//   bench_document --benchmark_repetitions=5

#include "KMUtilities.h"
#include "PlinthBenchReporter.h"
#include "QBTDocument.h"
#include "QBTProjectTypes.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSet>

#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdio>

namespace {

constexpr int kAssignedTags = 100000;
double g_slowestCall = 0;

std::unique_ptr<QBTDocument> makeDocument()
{
    QBTProjectRegisterTypes();
    auto doc = std::make_unique<QBTDocument>();
    while (doc->numberOfAssignedTags() < kAssignedTags)
        doc->retainAvailableTag();
    return doc;
}

void RetainAvailableTag(benchmark::State& state)
{
    auto doc = makeDocument();
    for (auto _ : state) {
        const qint64 tag = doc->retainAvailableTag();
        benchmark::DoNotOptimize(tag);
        doc->releaseTag(tag);
    }
    QElapsedTimer timer;
    QList<qint64> taken;
    taken.reserve(kAssignedTags);
    for (int i = 0; i < kAssignedTags; ++i) {
        timer.start();
        taken.append(doc->retainAvailableTag());
        g_slowestCall = std::max(g_slowestCall, double(timer.nsecsElapsed()) / 1e9);
    }
}

void DrawAndInsert(benchmark::State& state)
{
    KMRdStateRef rd = KMRdStateCreateSeeded();
    QSet<qint64> tags;
    tags.reserve(200);
    while (tags.size() < kAssignedTags)
        tags.insert(KMRdUniform_s_i32(rd, 8192, 0x7ffff000));
    for (auto _ : state) {
        const qint64 tag = KMRdUniform_s_i32(rd, 8192, 0x7ffff000);
        tags.insert(tag);
        tags.remove(tag);
    }
    KMRdStateDestroy(rd);
}

BENCHMARK(RetainAvailableTag);
BENCHMARK(DrawAndInsert);

void printSummary(const PlinthBenchReporter& reporter)
{
    const double tag = reporter.realTime("RetainAvailableTag");
    const double baseline = reporter.realTime("DrawAndInsert");
    if (tag > 0 && baseline > 0)
        std::printf("retainAvailableTag / one draw and one set insertion, 100,000 tags: %.2fx (target: at most 3x)\n",
                    tag / baseline);
    std::printf("slowest retainAvailableTag of 100,000 calls: %.1f us\n", g_slowestCall * 1e6);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    return PlinthBenchMain(argc, argv, printSummary);
}
