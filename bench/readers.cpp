// The readers of outside data take time in proportion to their input: each reader reads inputs of
// a typical size and of 10, 100 and 1,000 times that size, and the summary prints the ratio of each
// tenfold step (target: at most 12x). The inputs are made by the project's own writers:
//
//   bench_readers                                 (all readers, all sizes)
//   bench_readers --benchmark_filter='Archive'    (one reader)
//
// Typical sizes: a keyed archive of 1,000 objects (of eight keys each), XML property lists and JSON
// arrays of 1,000 entries, binary property lists of 100, a shapes document of 10 shapes, an SVG file
// of 100 paths (inside nested groups with transforms, inherited styles and a style sheet) and an SVG
// style sheet of 100 rules over 100 elements.

#include "BenchArchiveGraph.h"
#include "PlinthBenchReporter.h"
#include "ZWJSON.h"
#include "ZWKeyedArchiver.h"
#include "ZWKeyedUnarchiver.h"
#include "ZWPropertyList.h"
#include "ZWSVGToShapesTranslator.h"
#include "ZWStyledShape.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>

namespace {

// Inputs are made once per size and kept for the repetitions.
template <class Make> const QByteArray& input(const char* reader, qint64 size, Make make)
{
    static std::map<std::pair<std::string, qint64>, QByteArray> made;
    auto& data = made[{reader, size}];
    if (data.isEmpty())
        data = make(size);
    return data;
}

QByteArray archiveOf(qint64 count)
{
    return ZWKeyedArchiver::archivedDataWithRootObject(BenchMakeGraph(int(count)));
}

QVariantList entries(qint64 count)
{
    QVariantList list;
    list.reserve(count);
    for (qint64 i = 0; i < count; ++i)
        list.append(QVariantMap{{QStringLiteral("index"), i}, {QStringLiteral("name"), QStringLiteral("entry %1").arg(i)},
                                {QStringLiteral("weight"), i * 0.5}});
    return list;
}

QByteArray shapesDocument(qint64 count)
{
    ZWSVGToShapesTranslator translator;
    QString svg = QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg'>");
    for (qint64 i = 0; i < count; ++i)
        svg += QStringLiteral("<path d='M%1 0 c10 0 20 10 20 20 l5 5 h10 v10 q5 5 10 0 z' fill='#%2' stroke='black'/>")
                   .arg(i)
                   .arg(i % 4096, 3, 16, QLatin1Char('0'));
    svg += QStringLiteral("</svg>");
    return ZWStyledShape::encodeShapesToJSON(translator.styledShapesFromSVGData(svg.toUtf8(), nullptr)).toUtf8();
}

// `count` paths spread over 10 groups, each inside 50 nested groups with transforms and styles.
QByteArray svgPaths(qint64 count)
{
    QString svg = QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg' width='1000' height='1000'><style>"
                                 ".a path { stroke: navy } g.b > path { fill: hsl(120, 50%, 50%) } #p7 { stroke-width: 3 }"
                                 " path[data-k='x'] { fill: red } g g g g path { stroke-linecap: round }</style>");
    for (int group = 0; group < 10; ++group) {
        for (int depth = 0; depth < 50; ++depth)
            svg += QStringLiteral("<g class='%1' transform='translate(1 2) scale(1.01)' fill='blue'>")
                       .arg(depth % 2 ? QStringLiteral("a") : QStringLiteral("b"));
        for (qint64 i = group; i < count; i += 10)
            svg += QStringLiteral("<path id='p%1' data-k='%2' d='M%1 0 l10 0 l0 10 z'/>").arg(i).arg(i % 3 ? 'y' : 'x');
        for (int depth = 0; depth < 50; ++depth)
            svg += QStringLiteral("</g>");
    }
    return (svg + QStringLiteral("</svg>")).toUtf8();
}

// A style sheet of `count` rules, each keyed by a class of its own, over `count` rectangles.
QByteArray svgStyleSheet(qint64 count)
{
    QString svg = QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg'><style>");
    for (qint64 i = 0; i < count; ++i)
        svg += QStringLiteral("g rect.c%1 { fill: #%2 }\n").arg(i).arg(i % 4096, 3, 16, QLatin1Char('0'));
    svg += QStringLiteral("</style><g>");
    for (qint64 i = 0; i < count; ++i)
        svg += QStringLiteral("<rect class='c%1' x='%1' width='1' height='1'/>").arg(i);
    return (svg + QStringLiteral("</g></svg>")).toUtf8();
}

void Archive(benchmark::State& state)
{
    BenchRegisterGraphClasses();
    const QByteArray& data = input("archive", state.range(0), archiveOf);
    for (auto _ : state) {
        auto list = std::dynamic_pointer_cast<BenchGraph>(ZWKeyedUnarchiver::unarchiveObjectWithData(data));
        if (!list || list->items.size() != state.range(0))
            state.SkipWithError("the archive did not read back");
    }
    state.counters["bytes"] = double(data.size());
}

void PropertyList(benchmark::State& state, ZWPropertyListFormat format)
{
    const QByteArray& data =
        input(format == ZWPropertyListFormat::XML ? "xml" : "binary", state.range(0),
              [format](qint64 n) { return ZWPropertyList::dataFromPropertyList(entries(n), format); });
    for (auto _ : state) {
        if (ZWPropertyList::propertyListFromData(data).toList().size() != state.range(0))
            state.SkipWithError("the property list did not read back");
    }
    state.counters["bytes"] = double(data.size());
}
void PropertyListXML(benchmark::State& state)
{
    PropertyList(state, ZWPropertyListFormat::XML);
}
void PropertyListBinary(benchmark::State& state)
{
    PropertyList(state, ZWPropertyListFormat::Binary);
}

void JSONArray(benchmark::State& state)
{
    const QByteArray& data = input("json", state.range(0), [](qint64 n) { return ZWJSON().dataWithObject(entries(n)); });
    for (auto _ : state) {
        const std::optional<QVariantList> list = arrayFromJSON(data);
        if (!list || list->size() != state.range(0))
            state.SkipWithError("the JSON did not read back");
    }
    state.counters["bytes"] = double(data.size());
}

void ShapesDocument(benchmark::State& state)
{
    const QByteArray& data = input("shapes", state.range(0), shapesDocument);
    for (auto _ : state) {
        if (ZWStyledShape::decodeShapesFromJSON(QString::fromUtf8(data), nullptr, nullptr).size() != state.range(0))
            state.SkipWithError("the shapes did not read back");
    }
    state.counters["bytes"] = double(data.size());
}

void importSVG(benchmark::State& state, const QByteArray& data)
{
    for (auto _ : state) {
        ZWSVGToShapesTranslator translator;
        if (translator.styledShapesFromSVGData(data, nullptr).size() != state.range(0))
            state.SkipWithError("the SVG did not import");
    }
    state.counters["bytes"] = double(data.size());
}

void SVGPaths(benchmark::State& state)
{
    importSVG(state, input("svg", state.range(0), svgPaths));
}

void SVGStyleSheet(benchmark::State& state)
{
    importSVG(state, input("sheet", state.range(0), svgStyleSheet));
}

BENCHMARK(Archive)->Arg(1000)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(PropertyListXML)->Arg(1000)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
// libplist's binary writer takes minutes for a million entries: the binary inputs start ten times smaller.
BENCHMARK(PropertyListBinary)->Arg(100)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(JSONArray)->Arg(1000)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(ShapesDocument)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(SVGPaths)->Arg(100)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(SVGStyleSheet)->Arg(100)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void printSummary(const PlinthBenchReporter& reporter)
{
    // Runs named "Reader/size", in order of size.
    std::map<std::string, std::map<long long, double>> byReader;
    for (const auto& [name, times] : reporter.times()) {
        const size_t slash = name.find('/');
        if (slash != std::string::npos)
            byReader[name.substr(0, slash)][std::stoll(name.substr(slash + 1))] = times.cpu;
    }
    std::printf("\nEach tenfold step of the input, the ratio of the times (target: at most 12x):\n");
    for (const auto& [reader, sizes] : byReader) {
        std::printf("  %-20s", reader.c_str());
        double previous = 0;
        double worst = 0;
        for (const auto& [size, seconds] : sizes) {
            if (previous > 0) {
                std::printf("  %8.2fx", seconds / previous);
                worst = std::max(worst, seconds / previous);
            } else {
                std::printf("  from %-8lld", size);
            }
            previous = seconds;
        }
        std::printf("   %s\n", worst <= 12 ? "ok" : "TOO SLOW");
    }
}

} // namespace

int main(int argc, char** argv)
{
    return PlinthBenchMain(argc, argv, printSummary);
}
