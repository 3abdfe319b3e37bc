/*
 * Extends the console reporter so that, after printing the usual table, it records each
 * benchmark's real and CPU seconds per iteration, preferring a median aggregate over single runs.
 * PlinthBenchMain passes the reporter to a summary callback once all benchmarks have finished.
 */
#include "PlinthBenchReporter.h"

#include "VivuRenderSettings.h"

#include <cstdio>

PlinthBenchReporter::PlinthBenchReporter(OutputOptions options) : ConsoleReporter(options) {}

void PlinthBenchReporter::ReportRuns(const std::vector<Run>& runs)
{
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
        const bool aggregate = run.run_type == Run::RT_Aggregate;
        // Other aggregates such as the mean and standard deviation are dropped, so only medians
        // and single runs reach the map.
        if (aggregate && run.aggregate_name != "median")
            continue;
        std::string name = run.run_name.function_name;
        if (!run.run_name.args.empty())
            name += "/" + run.run_name.args;
        if (!aggregate && m_medians.count(name))
            continue; // a median outranks single runs
        if (aggregate)
            m_medians.insert(name);
        // The multiplier turns seconds into the run's unit, so its inverse turns 12 ms (multiplier
        // 1000) into 0.012 s.
        const double toSeconds = 1 / benchmark::GetTimeUnitMultiplier(run.time_unit);
        // A later single run overwrites an earlier one of the same name, so without repetitions
        // the last run wins.
        m_times[name] = {run.GetAdjustedRealTime() * toSeconds, run.GetAdjustedCPUTime() * toSeconds};
    }
}

double PlinthBenchReporter::realTime(const std::string& name) const
{
    const auto found = m_times.find(name);
    return found == m_times.end() ? 0 : found->second.real;
}

double PlinthBenchReporter::cpuTime(const std::string& name) const
{
    const auto found = m_times.find(name);
    return found == m_times.end() ? 0 : found->second.cpu;
}

void PlinthBenchReporter::printRealTimeShare(const char* label, int labelWidth, const std::string& name,
                                             double base) const
{
    // Writing !(base > 0) also rejects a NaN base, which base <= 0 would let through.
    if (!contains(name) || !(base > 0))
        return;
    const double time = realTime(name);
    std::printf("  %-*s %8.2f ms  %6.1f %%\n", labelWidth, label, time * 1e3, 100 * time / base);
}

int PlinthBenchMain(int argc, char** argv, const std::function<void(const PlinthBenchReporter&)>& summary,
                    const PlinthBenchOptions& options)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // The tile budget the application runs with, set as its start-up sets it.
    const double vram = VivuRenderSettings::takeVRAMSizeFromRenderer();
    std::printf("render tile budget: %.0f MB of graphics memory (from the machine's memory), limit %.0f MB\n",
                vram, VivuRenderSettings::create()->surfaceMemoryLimitInMB());
    PlinthBenchReporter reporter(options.output);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (summary)
        summary(reporter);
    if (options.tearDown)
        options.tearDown();
    benchmark::Shutdown();
    return 0;
}
