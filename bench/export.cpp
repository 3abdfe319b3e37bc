// The export of a whole project: the sample project's generator makes 200 screens (each with a graphic,
// a text, a picture and a button going to the next screen, and one going back; the first also with a
// nested block and a list showing two stencils), exported as the Xcode and the
// Android project with the application's own exporters and export settings. Baseline in the same run:
// writing as many files of the same sizes (taken from the export's output) into a fresh folder, plainly
// (no temporary file, no flush to disk). PLINTH_BENCH_SCREENS sets another count.
//
//   bench_export --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
//                --benchmark_report_aggregates_only=true
//
// Printed at the end: export / baseline (target at most 2).

#include "BrevaneInitialize.h"
#include "PlinthBenchReporter.h"
#include "QBTAppExporter.h"
#include "QBTAppPatch.h"
#include "QBTDocument.h"
#include "QBTDocumentWindowController.h"
#include "QBTSampleProject.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

const int kScreens = qEnvironmentVariableIsSet("PLINTH_BENCH_SCREENS") ? qEnvironmentVariableIntValue("PLINTH_BENCH_SCREENS") : 200;

std::shared_ptr<QBTDocument>& sharedProject()
{
    static std::shared_ptr<QBTDocument> document;
    return document;
}

std::shared_ptr<QBTDocument> project()
{
    if (!sharedProject()) {
        BrevaneInitialize(0, 0, nullptr);
        sharedProject() = QBTMakeSampleProject(kScreens);
    }
    return sharedProject();
}

// Exports both targets into `folder`; false (with a message) when a write fails.
bool exportProject(QBTDocument& document, const QString& folder)
{
    using Target = QBTDocumentWindowController::ExportTarget;
    for (const auto& [target, name] : {std::pair{Target::IOS, QStringLiteral("iOS")}, std::pair{Target::Android, QStringLiteral("Android")}}) {
        const QString path = folder + QLatin1Char('/') + name;
        QDir().mkpath(path);
        std::unique_ptr<QBTAppExporter> exporter = QBTDocumentWindowController::makeDefaultExporter(target, document.exportSettings());
        ZWError error;
        if (!exporter->writeAppPatch(*document.appPatch(), path, {}, false, document.filePath(), &error)) {
            std::fprintf(stderr, "the %s export failed: %s\n", qPrintable(name), qPrintable(error.description));
            return false;
        }
    }
    return true;
}

void exportBothTargets(benchmark::State& state)
{
    const std::shared_ptr<QBTDocument> document = project();
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir folder;
        state.ResumeTiming();
        if (!exportProject(*document, folder.path()))
            state.SkipWithError("export failed");
        benchmark::ClobberMemory();
    }
}

// As many files of the same sizes as the export writes, into a fresh folder.
void baseline(benchmark::State& state)
{
    QTemporaryDir exported;
    exportProject(*project(), exported.path());
    QList<qint64> sizes;
    QDirIterator it(exported.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        sizes.append(QFileInfo(it.next()).size());
    state.counters["files"] = double(sizes.size());
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir folder;
        state.ResumeTiming();
        for (qsizetype i = 0; i < sizes.size(); ++i) {
            QFile file(folder.filePath(QStringLiteral("file%1").arg(i)));
            if (file.open(QIODevice::WriteOnly))
                file.write(QByteArray(sizes.at(i), 'x'));
        }
        benchmark::ClobberMemory();
    }
}

BENCHMARK(exportBothTargets)->Unit(benchmark::kMillisecond);
BENCHMARK(baseline)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    PlinthBenchOptions options;
    options.tearDown = [] { sharedProject().reset(); };
    return PlinthBenchMain(
        argc, argv,
        [](const PlinthBenchReporter& results) {
            const double exported = results.realTime("exportBothTargets");
            const double written = results.realTime("baseline");
            if (exported > 0 && written > 0)
                std::printf("\n%d screens, both targets: export %.1f ms, writing the same files %.1f ms, ratio %.2f "
                            "(target at most 2)\n",
                            kScreens, exported * 1000, written * 1000, exported / written);
        },
        options);
}
