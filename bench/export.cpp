// The export of a whole project: the sample project's generator makes 200 screens (each with a graphic,
// a text, a picture and a button going to the next screen, and one going back; the first also with a
// nested block and a list showing two stencils), exported as the Xcode and the
// Android project with the application's own exporters and export settings. Baseline in the same run:
// writing as many files of the same sizes (taken from the export's output) into a fresh folder, plainly
// (no temporary file, no flush to disk). PLINTH_BENCH_SCREENS sets another count.
//
// The export's way of writing files on its own: the export's file writer (ZWWriteFileUnflushed: a temporary
// file beside the name, renamed over it, no flush) writing the export's own files (their folders, names and
// bytes, taken from one export) into a fresh folder, against plain QFile writes of the same files.
//
//   bench_export --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
//                --benchmark_report_aggregates_only=true
//
// Printed at the end: the file writer / plain writes (target at most 2), and export / baseline.

#include "BrevaneInitialize.h"
#include "PlinthBenchReporter.h"
#include "QBTAppExporter.h"
#include "QBTAppPatch.h"
#include "QBTDocument.h"
#include "QBTDocumentWindowController.h"
#include "QBTSampleProject.h"
#include "ZWUnflushedFile.h"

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

qsizetype s_exportedFileCount = 0;

struct ExportedFile {
    QString relativePath;
    QByteArray bytes;
};

// The files of one export of the project: their paths inside the export folder and their bytes.
const QList<ExportedFile>& exportedFiles()
{
    static QList<ExportedFile> files;
    static bool made = false;
    if (!made) {
        made = true;
        QTemporaryDir exported;
        exportProject(*project(), exported.path());
        const QDir root(exported.path());
        QDirIterator it(exported.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                files.append({root.relativeFilePath(path), file.readAll()});
        }
        s_exportedFileCount = files.size();
    }
    return files;
}

// As many files of the same sizes as the export writes, into a fresh folder.
void baseline(benchmark::State& state)
{
    QList<qint64> sizes;
    for (const ExportedFile& file : exportedFiles())
        sizes.append(file.bytes.size());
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

// The export's files, with their names and folders, into a fresh folder whose sub-folders exist: through the
// export's file writer, or plainly.
void writeExportedFiles(benchmark::State& state, bool throughExportWriter)
{
    const QList<ExportedFile>& files = exportedFiles();
    state.counters["files"] = double(files.size());
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir folder;
        for (const ExportedFile& file : files)
            QDir().mkpath(QFileInfo(folder.filePath(file.relativePath)).absolutePath());
        state.ResumeTiming();
        for (const ExportedFile& file : files) {
            const QString path = folder.filePath(file.relativePath);
            bool written = false;
            if (throughExportWriter) {
                written = ZWWriteFileUnflushed(path, file.bytes);
            } else {
                QFile plain(path);
                written = plain.open(QIODevice::WriteOnly) && plain.write(file.bytes) == file.bytes.size();
            }
            if (!written) {
                state.SkipWithError("a file could not be written");
                break;
            }
        }
        benchmark::ClobberMemory();
    }
}

void exportFileWriter(benchmark::State& state)
{
    writeExportedFiles(state, true);
}

void plainFileWrites(benchmark::State& state)
{
    writeExportedFiles(state, false);
}

BENCHMARK(exportBothTargets)->Unit(benchmark::kMillisecond);
BENCHMARK(baseline)->Unit(benchmark::kMillisecond);
BENCHMARK(exportFileWriter)->Unit(benchmark::kMillisecond);
BENCHMARK(plainFileWrites)->Unit(benchmark::kMillisecond);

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
            const double byWriter = results.realTime("exportFileWriter");
            const double plainly = results.realTime("plainFileWrites");
            if (byWriter > 0 && plainly > 0)
                std::printf("\nThe export's %lld files: the export's file writer %.1f ms, written plainly %.1f ms, "
                            "ratio %.2f (target at most 2)\n",
                            static_cast<long long>(s_exportedFileCount), byWriter * 1000, plainly * 1000,
                            byWriter / plainly);
            const double exported = results.realTime("exportBothTargets");
            const double written = results.realTime("baseline");
            if (exported > 0 && written > 0)
                std::printf("%d screens, both targets: export %.1f ms, writing as many files of the same sizes "
                            "%.1f ms, ratio %.2f\n",
                            kScreens, exported * 1000, written * 1000, exported / written);
        },
        options);
}
