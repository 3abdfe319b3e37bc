// The script console's trace view taking 20,000 lines, plain and error lines mixed, in its window of
// 520 × 640 on the offscreen platform (shown, events handled every 100 lines, as output arrives in a
// running application). Measured in each run: the time of the first 1,000 lines (the baseline) and of
// the last 1,000. Appending stays linear when the last ones cost no more than the first ones: the view
// must not lay out or copy what it already holds.
//
//   bench_script_console --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
//
// Printed at the end: both times of the last run and last / first (target: at most 2).

#include "BrevaneInitialize.h"
#include "PlinthBenchReporter.h"
#include "QBTScriptCommandLineWindowController.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

constexpr int kLines = 20000;
constexpr int kMeasured = 1000;

double g_firstSeconds = 0;
double g_lastSeconds = 0;

void appendTrace(benchmark::State& state)
{
    BrevaneInitialize(0, 0, nullptr);
    for (auto _ : state) {
        state.PauseTiming();
        auto console = std::make_unique<QBTScriptCommandLineWindowController>();
        console->window()->resize(520, 640);
        console->window()->show();
        QApplication::processEvents();
        state.ResumeTiming();
        QElapsedTimer clock;
        for (int i = 0; i < kLines; ++i) {
            if (i == 0 || i == kLines - kMeasured)
                clock.start();
            console->addTraceString(QStringLiteral("line %1: the script printed something of a usual length").arg(i),
                                    i % 7 == 3);
            if ((i + 1) % 100 == 0)
                QApplication::processEvents();
            if (i == kMeasured - 1)
                g_firstSeconds = double(clock.nsecsElapsed()) / 1e9;
            if (i == kLines - 1)
                g_lastSeconds = double(clock.nsecsElapsed()) / 1e9;
        }
        state.PauseTiming();
        console.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["first_ms"] = g_firstSeconds * 1000;
    state.counters["last_ms"] = g_lastSeconds * 1000;
}

BENCHMARK(appendTrace)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    return PlinthBenchMain(argc, argv, [](const PlinthBenchReporter&) {
        std::printf("\n%d trace lines\n", kLines);
        if (g_firstSeconds > 0) {
            std::printf("  first %d lines %8.2f ms (baseline)\n  last %d lines  %8.2f ms  ratio %.2f (target at most 2)\n",
                        kMeasured, g_firstSeconds * 1000, kMeasured, g_lastSeconds * 1000, g_lastSeconds / g_firstSeconds);
        }
    });
}
