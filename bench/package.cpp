// Project package speed: saving and reopening a project of 5,000 buttons on 50 screens, against
// libplist alone parsing the same archive bytes, writing them back as XML into a file (flushed, as
// the package writer flushes) and reading that file, in the same run. Target: save + open within 5x
// the baseline. Encoding, writing, reading and decoding the archive are shown apart:
//
//   bench_package --benchmark_repetitions=5
//
// Projects of 1,000 and 5,000 screens of one button each, every screen's link port connected to the
// next screen (the open rebuilds the links from what the screens hold): save and
// reopen against libplist parsing, writing and reading the same archive bytes (target: at most 5x),
// and the growth from 1,000 to 5,000 screens (target: at most 6x). The longest the archiver's and
// unarchiver's work lists of deferred objects grew is printed. Opening alone is measured as well,
// against libplist parsing the same archive file (target: at most 1.2x). The 5,000-screen case writes an archive
// of about 900 MB and needs about 7 GB of memory; run the linked cases alone:
//
//   bench_package --benchmark_filter=Linked
//
// A second save after one change of a project holding 300 pictures of about 1 MB (data-sheet
// pictures, written as side files) hard-links the unchanged pictures from the old package; the bytes
// that save writes are printed as a share of the first save's (target: at most 5 %).

#include "PlinthBenchReporter.h"
#include "QBTAppPatch.h"
#include "QBTButtonClip.h"
#include "QBTSingleClipContainer.h"
#include "QBTDataSheetNode.h"
#include "QBTDocument.h"
#include "QBTDocumentAsset.h"
#include "QBTMenuFragment.h"
#include "QBTPackageWriter.h"
#include "QBTScreenTypes.h"
#include "QBTSheetRow.h"
#include "VivuKeyedArchiver.h"
#include "VivuKeyedUnarchiver.h"
#include "ZWPathConfinement.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>
#include <fcntl.h>
#include <plist/plist.h>
#include <unistd.h>

namespace {

constexpr int kScreens = 50;
// 100 per screen; PLINTH_BENCH_PACKAGE_ELEMENTS sets another count per screen for a quicker run.
int elementsPerScreen()
{
    bool ok = false;
    const int count = qEnvironmentVariableIntValue("PLINTH_BENCH_PACKAGE_ELEMENTS", &ok);
    return ok && count > 0 ? count : 100;
}
constexpr int kPictures = 300;

double g_firstSaveBytes = 0;
double g_secondSaveBytes = 0;

QTemporaryDir& workFolder()
{
    static QTemporaryDir dir;
    return dir;
}

std::unique_ptr<QBTDocument> g_project;

QBTDocument& project()
{
    if (!g_project) {
        g_project = [] {
        QBTScreensRegisterTypes();
        QBTAppPatch::setStartScreenMaker(nullptr);
        auto d = std::make_unique<QBTDocument>();
        for (int s = 0; s < kScreens; ++s) {
            auto screen = std::make_shared<QBTMenuFragment>(QStringLiteral("Screen %1").arg(s));
            screen->makeDefaultClipContainers();
            for (int e = 0; e < elementsPerScreen(); ++e)
                screen->addClipContainer(QBTClipContainer::create<QBTSingleClipContainer>(
                    QStringLiteral("button %1").arg(e), &QBTButtonClip::staticClassInfo()));
            d->appPatch()->addNode(screen);
        }
        return d;
        }();
    }
    return *g_project;
}

QString packagePath()
{
    return workFolder().path() + QStringLiteral("/Bench.plinth");
}

QByteArray encodeArchive(QBTDocument& doc)
{
    VivuKeyedArchiver archiver(&doc, packagePath());
    archiver.encodeObject(doc.appPatchPtr(), QStringLiteral("QBTDocument::appPatch"));
    archiver.finishEncoding();
    return archiver.encodedData();
}

void PackageSaveAndOpen(benchmark::State& state)
{
    QBTDocument& doc = project();
    for (auto _ : state) {
        if (!doc.writeToPath(packagePath(), QString(), ZWSaveOperation::Save, nullptr))
            state.SkipWithError("the save failed");
        QBTDocument read;
        if (!read.readFromPath(packagePath(), QString(), nullptr) || read.appPatch()->fragments().size() != kScreens)
            state.SkipWithError("the package did not read back");
    }
    state.counters["bytes"] = double(QFileInfo(packagePath() + QStringLiteral("/Patch.zwnsx")).size());
}

void PackageEncode(benchmark::State& state)
{
    QBTDocument& doc = project();
    for (auto _ : state)
        benchmark::DoNotOptimize(encodeArchive(doc));
}

void PackageWrite(benchmark::State& state)
{
    const QByteArray data = encodeArchive(project());
    for (auto _ : state) {
        QBTPackageWriter writer(packagePath());
        if (!writer.begin(nullptr) || !writer.writeFile(QStringLiteral("Patch.zwnsx"), data, nullptr) || !writer.commit(nullptr))
            state.SkipWithError("the write failed");
    }
}

void PackageRead(benchmark::State& state)
{
    project().writeToPath(packagePath(), QString(), ZWSaveOperation::Save, nullptr);
    for (auto _ : state)
        benchmark::DoNotOptimize(ZWReadConfinedFile(packagePath(), QStringLiteral("Patch.zwnsx"), QBTDocument::kMaxPatchFileSize));
}

void PackageDecode(benchmark::State& state)
{
    QBTDocument& doc = project();
    const QByteArray data = encodeArchive(doc);
    for (auto _ : state) {
        VivuKeyedUnarchiver unarchiver(data, &doc, packagePath());
        benchmark::DoNotOptimize(unarchiver.decodeObjectOfKind(QStringLiteral("QBTDocument::appPatch"),
                                                               QBTAppPatch::staticClassInfo()));
    }
}

// libplist alone: parse the archive, write it back as XML into a flushed file, read and parse that.
bool libplistParseWriteRead(const QByteArray& data)
{
    const QByteArray file = QFile::encodeName(workFolder().path() + QStringLiteral("/baseline.plist"));
    plist_t tree = nullptr;
    plist_from_xml(data.constData(), uint32_t(data.size()), &tree);
    char* xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(tree, &xml, &length);
    plist_free(tree);
    const int fd = ::open(file.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const bool written = fd >= 0 && ::write(fd, xml, length) == ssize_t(length) && ::fsync(fd) == 0;
    if (fd >= 0)
        ::close(fd);
    plist_to_xml_free(xml);
    QFile in(QFile::decodeName(file));
    if (!written || !in.open(QIODevice::ReadOnly))
        return false;
    const QByteArray back = in.readAll();
    plist_t again = nullptr;
    plist_from_xml(back.constData(), uint32_t(back.size()), &again);
    if (!again)
        return false;
    plist_free(again);
    return true;
}

void LibplistParseWriteRead(benchmark::State& state)
{
    const QByteArray data = encodeArchive(project());
    for (auto _ : state)
        if (!libplistParseWriteRead(data))
            state.SkipWithError("the baseline failed");
}

// Linked screens, by count. A project of 5,000 such screens holds gigabytes and its archive most of a
// gigabyte, so no two are alive at once: each size is built, saved, freed, opened and freed in turn,
// and its baseline parses the archive that save wrote. Making the project and looking at the work
// lists are untimed.
std::map<int, std::pair<qsizetype, qsizetype>> g_peakDeferred; // encoder, decoder

std::unique_ptr<QBTDocument> makeLinkedProject(int screens)
{
    QBTScreensRegisterTypes();
    QBTAppPatch::setStartScreenMaker(nullptr);
    auto d = std::make_unique<QBTDocument>();
    std::shared_ptr<QBTMenuFragment> previous;
    for (int s = 0; s < screens; ++s) {
        auto screen = std::make_shared<QBTMenuFragment>(QStringLiteral("Screen %1").arg(s));
        screen->makeDefaultClipContainers();
        screen->addClipContainer(QBTClipContainer::create<QBTSingleClipContainer>(
            QStringLiteral("button"), &QBTButtonClip::staticClassInfo()));
        d->appPatch()->addNode(screen);
        if (previous)
            previous->primeInput()->connectToOutput(screen->primeOutput());
        previous = screen;
    }
    return d;
}

QString linkedPath(int screens)
{
    return workFolder().path() + QStringLiteral("/Linked%1.plinth").arg(screens);
}

QString linkedArchivePath(int screens)
{
    return linkedPath(screens) + QStringLiteral("/Patch.zwnsx");
}

void LinkedSaveAndOpen(benchmark::State& state)
{
    const int screens = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<QBTDocument> doc = makeLinkedProject(screens);
        state.ResumeTiming();
        if (!doc->writeToPath(linkedPath(screens), QString(), ZWSaveOperation::Save, nullptr))
            state.SkipWithError("the save failed");
        state.PauseTiming();
        {
            VivuKeyedArchiver archiver(doc.get(), linkedPath(screens));
            archiver.encodeObject(doc->appPatchPtr(), QStringLiteral("QBTDocument::appPatch"));
            g_peakDeferred[screens].first = archiver.peakDeferredObjects();
        }
        doc.reset();
        state.ResumeTiming();
        auto read = std::make_unique<QBTDocument>(QBTDocument::ForReading{});
        if (!read->readFromPath(linkedPath(screens), QString(), nullptr) || read->appPatch()->fragments().size() != screens)
            state.SkipWithError("the package did not read back");
        state.PauseTiming();
        read.reset();
        {
            QFile archive(linkedArchivePath(screens));
            archive.open(QIODevice::ReadOnly);
            QBTDocument context(QBTDocument::ForReading{});
            VivuKeyedUnarchiver unarchiver(archive.readAll(), &context, linkedPath(screens));
            unarchiver.decodeObjectOfKind(QStringLiteral("QBTDocument::appPatch"), QBTAppPatch::staticClassInfo());
            g_peakDeferred[screens].second = unarchiver.peakDeferredObjects();
        }
        state.ResumeTiming();
    }
    state.counters["bytes"] = double(QFileInfo(linkedArchivePath(screens)).size());
}

void LinkedLibplistParseWriteRead(benchmark::State& state)
{
    const int screens = int(state.range(0));
    if (!QFileInfo::exists(linkedArchivePath(screens)))
        makeLinkedProject(screens)->writeToPath(linkedPath(screens), QString(), ZWSaveOperation::Save, nullptr);
    QFile archive(linkedArchivePath(screens));
    archive.open(QIODevice::ReadOnly);
    const QByteArray data = archive.readAll();
    for (auto _ : state)
        if (!libplistParseWriteRead(data))
            state.SkipWithError("the baseline failed");
}

// Opening the package that LinkedSaveAndOpen wrote (made here when it did not run): reading the
// archive file, decoding the project and rebuilding its links. The project is freed untimed.
void LinkedOpen(benchmark::State& state)
{
    const int screens = int(state.range(0));
    if (!QFileInfo::exists(linkedArchivePath(screens)))
        makeLinkedProject(screens)->writeToPath(linkedPath(screens), QString(), ZWSaveOperation::Save, nullptr);
    for (auto _ : state) {
        auto read = std::make_unique<QBTDocument>(QBTDocument::ForReading{});
        if (!read->readFromPath(linkedPath(screens), QString(), nullptr) || read->appPatch()->fragments().size() != screens)
            state.SkipWithError("the package did not read back");
        state.PauseTiming();
        read.reset();
        state.ResumeTiming();
    }
}

// libplist reading the same archive file into its tree; the tree is freed untimed.
void LinkedLibplistParse(benchmark::State& state)
{
    const int screens = int(state.range(0));
    for (auto _ : state) {
        QFile archive(linkedArchivePath(screens));
        if (!archive.open(QIODevice::ReadOnly))
            state.SkipWithError("no archive to parse");
        const QByteArray data = archive.readAll();
        plist_t tree = nullptr;
        plist_from_xml(data.constData(), uint32_t(data.size()), &tree);
        if (!tree)
            state.SkipWithError("libplist did not parse the archive");
        state.PauseTiming();
        plist_free(tree);
        state.ResumeTiming();
    }
}

// A project of pictures saved twice, with one change between the saves.
void PictureResave(benchmark::State& state)
{
    QBTScreensRegisterTypes();
    QBTDocument doc;
    auto sheet = std::make_shared<QBTDataSheetNode>(QStringLiteral("Photos"));
    QRandomGenerator random(7);
    for (int i = 0; i < kPictures; ++i) {
        QImage image(512, 512, QImage::Format_ARGB32); // noise: its PNG stays about 1 MB
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                line[x] = random.generate();
        }
        sheet->addSheetRow(std::make_shared<QBTSheetRow>(QVariantMap{{QStringLiteral("photo"), image}}));
    }
    doc.appPatch()->addNode(sheet);
    auto note = std::make_shared<QBTDocumentAsset>();
    note->setDocumentAssetType(VivuDocumentAssetTypeText);
    doc.addDocumentAsset(note);
    const QString path = workFolder().path() + QStringLiteral("/Pictures.plinth");
    int round = 0;
    for (auto _ : state) {
        QDir(path).removeRecursively();
        note->setAssetValue(QStringLiteral("first %1").arg(round));
        if (!doc.writeToPath(path, QString(), ZWSaveOperation::SaveAs, nullptr))
            state.SkipWithError("the first save failed");
        g_firstSaveBytes = double(doc.lastSaveBytesWritten());
        note->setAssetValue(QStringLiteral("changed %1").arg(round++));
        if (!doc.writeToPath(path, QString(), ZWSaveOperation::Save, nullptr))
            state.SkipWithError("the second save failed");
        g_secondSaveBytes = double(doc.lastSaveBytesWritten());
    }
    state.counters["first_save_bytes"] = g_firstSaveBytes;
    state.counters["second_save_bytes"] = g_secondSaveBytes;
}

BENCHMARK(PackageSaveAndOpen)->Unit(benchmark::kMillisecond);
BENCHMARK(PackageEncode)->Unit(benchmark::kMillisecond);
BENCHMARK(PackageWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(PackageRead)->Unit(benchmark::kMillisecond);
BENCHMARK(PackageDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(LibplistParseWriteRead)->Unit(benchmark::kMillisecond);
// Interleaved so both sizes meet the same load.
BENCHMARK(LinkedSaveAndOpen)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(LinkedLibplistParseWriteRead)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(LinkedOpen)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(LinkedLibplistParse)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(LinkedSaveAndOpen)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(LinkedLibplistParseWriteRead)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(LinkedOpen)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(LinkedLibplistParse)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(PictureResave)->Unit(benchmark::kMillisecond)->Iterations(1);

void printSummary(const PlinthBenchReporter& reporter)
{
    const double package = reporter.realTime("PackageSaveAndOpen");
    const double baseline = reporter.realTime("LibplistParseWriteRead");
    if (reporter.contains("PackageSaveAndOpen") && baseline > 0)
        std::printf("package save + open / libplist parse + write + read: %.2fx (target: at most 5x)\n", package / baseline);
    for (const int screens : {1000, 5000}) {
        const std::string arg = "/" + std::to_string(screens);
        const double linked = reporter.realTime("LinkedSaveAndOpen" + arg);
        const double plain = reporter.realTime("LinkedLibplistParseWriteRead" + arg);
        if (plain > 0)
            std::printf("%d linked screens: save + open / libplist parse + write + read: %.2fx (target: at most 5x); "
                        "deferred objects at most %lld written, %lld read\n",
                        screens, linked / plain, qint64(g_peakDeferred[screens].first), qint64(g_peakDeferred[screens].second));
    }
    for (const int screens : {1000, 5000}) {
        const std::string arg = "/" + std::to_string(screens);
        const double open = reporter.realTime("LinkedOpen" + arg);
        const double parse = reporter.realTime("LinkedLibplistParse" + arg);
        if (open > 0 && parse > 0)
            std::printf("%d linked screens: open / libplist parse: %.2fx (target: at most 1.2x); CPU %.2fx\n", screens,
                        open / parse, reporter.cpuTime("LinkedOpen" + arg) / reporter.cpuTime("LinkedLibplistParse" + arg));
    }
    if (reporter.realTime("LinkedOpen/1000") > 0 && reporter.realTime("LinkedOpen/5000") > 0)
        std::printf("linked screens 1,000 -> 5,000: open x%.2f; libplist parse x%.2f\n",
                    reporter.realTime("LinkedOpen/5000") / reporter.realTime("LinkedOpen/1000"),
                    reporter.realTime("LinkedLibplistParse/5000") / reporter.realTime("LinkedLibplistParse/1000"));
    const double small = reporter.realTime("LinkedSaveAndOpen/1000");
    const double large = reporter.realTime("LinkedSaveAndOpen/5000");
    const double plainSmall = reporter.realTime("LinkedLibplistParseWriteRead/1000");
    if (small > 0 && large > 0)
        std::printf("linked screens 1,000 -> 5,000: save + open x%.2f (target: at most 6x); libplist x%.2f\n",
                    large / small, plainSmall > 0 ? reporter.realTime("LinkedLibplistParseWriteRead/5000") / plainSmall : 0.0);
    if (g_firstSaveBytes > 0)
        std::printf("second save after one change wrote %.0f of %.0f bytes: %.2f %% (target: at most 5 %%)\n",
                    g_secondSaveBytes, g_firstSaveBytes, 100.0 * g_secondSaveBytes / g_firstSaveBytes);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    PlinthBenchOptions options;
    options.tearDown = [] { g_project.reset(); };
    return PlinthBenchMain(argc, argv, printSummary, options);
}
