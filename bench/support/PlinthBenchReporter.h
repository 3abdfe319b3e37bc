#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

// The console reporter of every benchmark program. Besides the usual table it keeps, for each benchmark,
// the real and the CPU time of one iteration in seconds: the median of the repetitions when repeated,
// else the last run. A benchmark is named "function", or "function/args" when it has arguments
// ("BM_FirstRender/memo:1", "SampleBrushStroke/1000").
class PlinthBenchReporter : public benchmark::ConsoleReporter {
public:
    struct Times {
        double real = 0;
        double cpu = 0;
    };

    explicit PlinthBenchReporter(OutputOptions options = OO_Defaults);

    void ReportRuns(const std::vector<Run>& runs) override;

    bool contains(const std::string& name) const { return m_times.count(name) != 0; }
    // Seconds per iteration; 0 for a benchmark that did not run.
    double realTime(const std::string& name) const;
    double cpuTime(const std::string& name) const;
    // Prints "  <label> <time> ms <share of base> %" (the label padded to `labelWidth`), by real time, when
    // the benchmark ran and `base` (seconds) is above 0.
    void printRealTimeShare(const char* label, int labelWidth, const std::string& name, double base) const;
    // Every benchmark that ran, by name.
    const std::map<std::string, Times>& times() const { return m_times; }

private:
    std::map<std::string, Times> m_times;
    std::set<std::string> m_medians;
};

struct PlinthBenchOptions {
    benchmark::ConsoleReporter::OutputOptions output = benchmark::ConsoleReporter::OO_Defaults;
    // Called after the summary, before the benchmark library shuts down: frees what the benchmarks
    // share while the program's services are still there.
    std::function<void()> tearDown;
};

// The body of a benchmark program's main: parses the benchmark flags (1 for a flag it does not know),
// runs the selected benchmarks through a PlinthBenchReporter, then hands the reporter to `summary`,
// which prints the program's own figures (its ratios to the baseline).
int PlinthBenchMain(int argc, char** argv, const std::function<void(const PlinthBenchReporter&)>& summary,
                    const PlinthBenchOptions& options = {});
