// Keyed archive speed: encoding and decoding a graph of 10,000 small objects (8 keys each) to and
// from XML, against libplist alone building, writing and parsing a plain property list of the same
// values. Target: the archive round trip within 3x the baseline. The ratio (of CPU times, medians
// when repeated) is printed at the end:
//
//   bench_archive --benchmark_filter='RoundTrip' --benchmark_repetitions=5
//
// The encode, decode and parse-only runs show where the time goes; the archive's XML is about twice
// the size of the plain list's (every reference is a dictionary). Decoding is also compared with
// libplist's parse alone of the same archive, and the decoder's own tree with that parse.

#include "BenchArchiveGraph.h"
#include "PlinthBenchReporter.h"
#include "ZWClassRegistry.h"
#include "ZWKeyedArchiver.h"
#include "ZWKeyedUnarchiver.h"
#include "ZWPropertyListTree.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <plist/plist.h>

namespace {

constexpr int kItems = 10000;

void KeyedArchiveRoundTrip(benchmark::State& state)
{
    BenchRegisterGraphClasses();
    const auto graph = BenchMakeGraph(kItems);
    size_t bytes = 0;
    for (auto _ : state) {
        const QByteArray data = ZWKeyedArchiver::archivedDataWithRootObject(graph);
        auto back = std::dynamic_pointer_cast<BenchGraph>(ZWKeyedUnarchiver::unarchiveObjectWithData(data));
        if (!back || back->items.size() != kItems)
            state.SkipWithError("the archive did not read back");
        bytes = size_t(data.size());
        benchmark::DoNotOptimize(back);
    }
    state.counters["bytes"] = double(bytes);
}

void LibplistPlainRoundTrip(benchmark::State& state)
{
    const auto graph = BenchMakeGraph(kItems);
    size_t bytes = 0;
    for (auto _ : state) {
        plist_t root = plist_new_array();
        for (const QVariant& v : graph->items) {
            const auto* item = static_cast<const BenchItem*>(v.value<ZWObjectPtr>().get());
            plist_t d = plist_new_dict();
            plist_dict_set_item(d, "Bench::name", plist_new_string(item->name.toUtf8().constData()));
            plist_dict_set_item(d, "Bench::index", plist_new_uint(uint64_t(item->index)));
            plist_dict_set_item(d, "Bench::x", plist_new_real(item->x));
            plist_dict_set_item(d, "Bench::y", plist_new_real(item->y));
            plist_dict_set_item(d, "Bench::visible", plist_new_bool(item->visible));
            plist_dict_set_item(d, "Bench::kind", plist_new_uint(uint64_t(item->kind)));
            plist_dict_set_item(d, "Bench::label", plist_new_string(item->label.toUtf8().constData()));
            plist_dict_set_item(d, "Bench::parent", plist_new_uint(uint64_t(item->index / 2)));
            plist_array_append_item(root, d);
        }
        char* xml = nullptr;
        uint32_t length = 0;
        plist_to_xml(root, &xml, &length);
        plist_free(root);
        plist_t back = nullptr;
        plist_from_xml(xml, length, &back);
        bytes = length;
        plist_to_xml_free(xml);
        if (!back || plist_array_get_size(back) != kItems)
            state.SkipWithError("the property list did not read back");
        plist_free(back);
    }
    state.counters["bytes"] = double(bytes);
}

// The two halves of the round trip, to see where the time goes.
void KeyedArchiveEncode(benchmark::State& state)
{
    const auto graph = BenchMakeGraph(kItems);
    for (auto _ : state)
        benchmark::DoNotOptimize(ZWKeyedArchiver::archivedDataWithRootObject(graph));
}

void KeyedArchiveDecode(benchmark::State& state)
{
    BenchRegisterGraphClasses();
    const QByteArray data = ZWKeyedArchiver::archivedDataWithRootObject(BenchMakeGraph(kItems));
    for (auto _ : state)
        benchmark::DoNotOptimize(ZWKeyedUnarchiver::unarchiveObjectWithData(data));
}

// libplist's share of decoding: parsing the archive's XML into its tree.
void KeyedArchiveParseOnly(benchmark::State& state)
{
    const QByteArray data = ZWKeyedArchiver::archivedDataWithRootObject(BenchMakeGraph(kItems));
    for (auto _ : state) {
        plist_t back = nullptr;
        plist_from_xml(data.constData(), uint32_t(data.size()), &back);
        plist_free(back);
    }
}

// The tree the decoder reads the archive into, alone: the counterpart of the parse above.
void KeyedArchiveTreeOnly(benchmark::State& state)
{
    const QByteArray data = ZWKeyedArchiver::archivedDataWithRootObject(BenchMakeGraph(kItems));
    for (auto _ : state) {
        ZWPropertyListTree tree;
        if (!tree.read(data, nullptr))
            state.SkipWithError("the archive did not read");
        benchmark::DoNotOptimize(tree.root());
    }
}

BENCHMARK(KeyedArchiveRoundTrip)->Unit(benchmark::kMillisecond);
BENCHMARK(KeyedArchiveEncode)->Unit(benchmark::kMillisecond);
BENCHMARK(KeyedArchiveDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(KeyedArchiveParseOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(KeyedArchiveTreeOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(LibplistPlainRoundTrip)->Unit(benchmark::kMillisecond);

void printSummary(const PlinthBenchReporter& reporter)
{
    const double archive = reporter.cpuTime("KeyedArchiveRoundTrip");
    const double baseline = reporter.cpuTime("LibplistPlainRoundTrip");
    if (reporter.contains("KeyedArchiveRoundTrip") && baseline > 0)
        std::printf("keyed archive / plain libplist round trip: %.2fx (target: at most 3x)\n", archive / baseline);
    // Decoding reads the archive into its tree and builds the objects; libplist's parse alone builds
    // no objects, so a decode within it is also within any decoder on libplist's tree.
    const double parse = reporter.cpuTime("KeyedArchiveParseOnly");
    if (reporter.contains("KeyedArchiveDecode") && parse > 0)
        std::printf("keyed archive decode / libplist's parse alone: %.2fx; tree alone / libplist's parse: %.2fx\n",
                    reporter.cpuTime("KeyedArchiveDecode") / parse, reporter.cpuTime("KeyedArchiveTreeOnly") / parse);
}

} // namespace

int main(int argc, char** argv)
{
    return PlinthBenchMain(argc, argv, printSummary);
}
