// Data-sheet code generation: a sheet of 10 columns (one of them an image column with a picture every 100
// rows) written as its iOS class (header and implementation) and its Android class, against writing the
// same bytes to the same files (and the same PNG files) in the same run. Targets: generation within 3x
// the baseline at 10,000 rows, and 10,000 rows within 12x the time of 1,000 rows (near-linear). The
// ratios (of real times, medians when repeated; the files are written atomically, so much of the time
// is the disk's) are printed at the end, with the CPU-time ratio beside the first:
//
//   bench_datasheet --benchmark_repetitions=5

#include "PlinthBenchReporter.h"
#include "QBTAppExporter.h"
#include "QBTDataSheetNode.h"
#include "QBTDataSheetNodeExport.h"
#include "QBTPlatformExporterNames.h"

#include <QDirIterator>
#include <QFile>
#include <QCoreApplication>
#include <QImage>
#include <QSaveFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

constexpr int kColumns = 10;

class BenchSheetExporter : public QBTAppExporter, public QBTIOSExporterNames, public QBTAndroidExporterNames {
public:
    QString classPrefix() const override { return QStringLiteral("BX"); }
    QString packageId() const override { return QStringLiteral("com.example.bench"); }
    // The platform exporters copy the file into the project; here its bytes are counted.
    void writeImageAsset(const QBTImageAssetDescription& description, const QString&, const ZWObject*) override
    {
        for (const QString& path : description)
            pngBytes.append(QFile(path).size());
    }
    QList<qint64> pngBytes;
};

std::shared_ptr<QBTDataSheetNode> makeSheet(int rows)
{
    auto sheet = std::make_shared<QBTDataSheetNode>(QStringLiteral("Catalogue"));
    QImage picture(64, 48, QImage::Format_ARGB32);
    picture.fill(qRgb(40, 90, 200));
    for (int r = 0; r < rows; ++r) {
        QVariantMap cells;
        for (int c = 0; c < kColumns - 1; ++c)
            cells.insert(QStringLiteral("column %1").arg(c), QStringLiteral("row %1, a \"text\" of column %2").arg(r).arg(c));
        if (r % 100 == 0)
            cells.insert(QStringLiteral("photo"), picture);
        sheet->addSheetRow(std::make_shared<QBTSheetRow>(cells));
    }
    return sheet;
}

void generate(QBTDataSheetNode& sheet, BenchSheetExporter& exporter)
{
    exporter.pngBytes.clear();
    QBTDataSheetNodeExport writer(sheet);
    writer.exportAsIOSClassNamed(QStringLiteral("BXCatalogue"), &exporter, nullptr);
    writer.exportAsAndroidClassNamed(QStringLiteral("Catalogue"), &exporter, nullptr);
}

void GenerateSheetClasses(benchmark::State& state)
{
    auto sheet = makeSheet(int(state.range(0)));
    QTemporaryDir folder;
    BenchSheetExporter exporter;
    exporter.setSourcesPath(folder.path());
    for (auto _ : state)
        generate(*sheet, exporter);
    state.counters["images"] = double(exporter.pngBytes.size());
}

// What the generation writes, written again: the same source files with the same bytes, and one PNG
// file of each written size into a temporary folder (removed again), all as atomically as the exporter
// writes them.
void WriteSameBytes(benchmark::State& state)
{
    auto sheet = makeSheet(int(state.range(0)));
    QTemporaryDir folder;
    BenchSheetExporter exporter;
    exporter.setSourcesPath(folder.path());
    generate(*sheet, exporter);
    QList<std::pair<QString, QByteArray>> files;
    QDirIterator it(folder.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly))
            files.append({file.fileName(), file.readAll()});
    }
    QList<QByteArray> pngs;
    for (const qint64 size : exporter.pngBytes)
        pngs.append(QByteArray(size, 'p'));
    QTemporaryDir pngFolder;
    for (auto _ : state) {
        for (const auto& [path, bytes] : files) {
            QSaveFile out(path);
            if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
                state.SkipWithError("could not write");
        }
        for (qsizetype i = 0; i < pngs.size(); ++i) {
            const QString path = pngFolder.filePath(QStringLiteral("image%1.png").arg(i));
            QSaveFile out(path); // image files are written atomically too
            if (!out.open(QIODevice::WriteOnly) || out.write(pngs.at(i)) != pngs.at(i).size() || !out.commit())
                state.SkipWithError("could not write");
            QFile::remove(path);
        }
    }
}

BENCHMARK(GenerateSheetClasses)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(WriteSameBytes)->Arg(10000)->Unit(benchmark::kMillisecond);

void printSummary(const PlinthBenchReporter& reporter)
{
    const double small = reporter.realTime("GenerateSheetClasses/1000");
    const double large = reporter.realTime("GenerateSheetClasses/10000");
    const double baseline = reporter.realTime("WriteSameBytes/10000");
    if (large > 0 && baseline > 0)
        std::printf("sheet classes / writing the same bytes, 10,000 rows: %.2fx (target: at most 3x; CPU time "
                    "%.2fx)\n",
                    large / baseline,
                    reporter.cpuTime("GenerateSheetClasses/10000") / reporter.cpuTime("WriteSameBytes/10000"));
    if (large > 0 && small > 0)
        std::printf("10,000 rows / 1,000 rows: %.2fx (target: at most 12x)\n", large / small);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    return PlinthBenchMain(argc, argv, printSummary);
}
