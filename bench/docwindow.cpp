// Opening a project in its window: the sample project's generator makes 200 screens (each with a graphic,
// a picture, a text and buttons), written once as a package. Measured:
//   - openWithFirstPaint: reading the package into a document, making its project window, showing it
//     (offscreen) and running the event loop until the stand-in project map has painted for the first
//     time (its tiles there, their pictures asked for);
//   - openWithPicturesInView: the same, until the pictures of every tile in view have rendered too (one
//     render per turn of the event loop after the first paint);
//   - readWithoutWindow, the baseline in the same run: reading the same package into a document.
// PLINTH_BENCH_SCREENS sets another count.
//
//   bench_docwindow --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
//                   --benchmark_report_aggregates_only=true
//
// Printed at the end: the times, the ratios to the baseline (target at most 1.3 for the first) and how
// many screens the window rendered until the pictures in view were there (its last run).

#include "BrevaneInitialize.h"
#include "PlinthBenchReporter.h"
#include "QBTDocument.h"
#include "QBTDocumentPaneRegistry.h"
#include "QBTDocumentWindowController.h"
#include "QBTProjectMapStandIn.h"
#include "QBTSampleProject.h"
#include "QBTScreenPictureView.h"
#include "ZWError.h"
#include "ZWRunLoop.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QScrollArea>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>

namespace {

const int kScreens = qEnvironmentVariableIsSet("PLINTH_BENCH_SCREENS") ? qEnvironmentVariableIntValue("PLINTH_BENCH_SCREENS") : 200;

QTemporaryDir& workFolder()
{
    static QTemporaryDir folder;
    return folder;
}

// The package, written on first use.
const QString& package()
{
    static QString path;
    if (path.isEmpty()) {
        BrevaneInitialize(0, 0, nullptr);
        QBTEditorRegisterPanes();
        path = workFolder().filePath(QStringLiteral("Bench.plinth"));
        ZWError error;
        if (!QBTWriteSampleProject(path, &error, kScreens)) {
            std::fprintf(stderr, "could not write the project: %s\n", qPrintable(error.description));
            std::exit(1);
        }
        // One read before any is timed: the first read of a process pays for what later reads find ready.
        QBTDocument warmUp;
        warmUp.readFromPath(path, QStringLiteral("plinth"), nullptr);
    }
    return path;
}

std::shared_ptr<QBTDocument> readPackage(benchmark::State& state)
{
    auto document = std::make_shared<QBTDocument>();
    ZWError error;
    if (!document->readFromPath(package(), QStringLiteral("plinth"), &error)) {
        state.SkipWithError(qPrintable(error.description));
        return nullptr;
    }
    return document;
}

// Screens rendered in the last run that waited for the pictures in view.
double g_renderedTiles = 0;

// Notes the first paint of the stand-in map (its scrolled content).
class FirstPaint : public QObject {
public:
    bool painted = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

// Whether every tile that shows in the scrolled area has its picture.
bool picturesInViewRendered(QBTProjectMapStandIn& map)
{
    QWidget* viewport = map.scrollArea()->viewport();
    for (qsizetype i = 0; i < map.tiles().size(); ++i) {
        const QWidget* tile = map.tiles().at(i);
        if (QRect(tile->mapTo(viewport, QPoint(0, 0)), tile->size()).intersects(viewport->rect())
            && !map.pictures().at(i)->hasRendered())
            return false;
    }
    return true;
}

void openInWindow(benchmark::State& state, bool withPictures)
{
    package();
    ZWDocument::setWindowControllerFactory(&QBTDocumentWindowController::makeWindowController);
    for (auto _ : state) {
        std::shared_ptr<QBTDocument> document = readPackage(state);
        if (!document)
            break;
        document->makeWindowControllers();
        auto controller = std::dynamic_pointer_cast<QBTDocumentWindowController>(document->windowControllers().value(0));
        auto* map = controller ? dynamic_cast<QBTProjectMapStandIn*>(controller->projectMapPane()) : nullptr;
        if (!map || map->pictures().isEmpty()) {
            state.SkipWithError("no stand-in map");
            break;
        }
        FirstPaint firstPaint;
        map->scrollArea()->widget()->installEventFilter(&firstPaint);
        document->showWindows();
        const QDeadlineTimer deadline(120000);
        while (!(firstPaint.painted && (!withPictures || picturesInViewRendered(*map))) && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        state.PauseTiming();
        map->scrollArea()->widget()->removeEventFilter(&firstPaint);
        double rendered = 0;
        for (const QBTScreenPictureView* picture : map->pictures())
            rendered += picture->hasRendered() ? 1 : 0;
        state.counters["rendered tiles"] = rendered;
        if (withPictures)
            g_renderedTiles = rendered;
        // The window lives 0.1 s past its document; renders still waiting are dropped with it.
        const std::weak_ptr<QBTDocumentWindowController> closing = controller;
        controller.reset();
        document.reset();
        while (!closing.expired() || QBTScreenPictureView::hasPendingRenders())
            ZWRunLoop::runFor(0.02);
        state.ResumeTiming();
    }
    ZWDocument::setWindowControllerFactory(nullptr);
}

void openWithFirstPaint(benchmark::State& state)
{
    openInWindow(state, false);
}

void openWithPicturesInView(benchmark::State& state)
{
    openInWindow(state, true);
}

void readWithoutWindow(benchmark::State& state)
{
    package();
    for (auto _ : state) {
        std::shared_ptr<QBTDocument> document = readPackage(state);
        benchmark::DoNotOptimize(document.get());
        state.PauseTiming();
        document.reset();
        state.ResumeTiming();
    }
}

BENCHMARK(openWithFirstPaint)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(openWithPicturesInView)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(readWithoutWindow)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    return PlinthBenchMain(argc, argv, [](const PlinthBenchReporter& results) {
        const double firstPaint = results.realTime("openWithFirstPaint");
        const double pictures = results.realTime("openWithPicturesInView");
        const double read = results.realTime("readWithoutWindow");
        if (firstPaint > 0 && read > 0)
            std::printf("\n%d screens: read without a window %.1f ms; in a window until the map's first paint %.1f ms, "
                        "ratio %.3f (target at most 1.3)",
                        kScreens, read * 1000, firstPaint * 1000, firstPaint / read);
        if (pictures > 0 && read > 0)
            std::printf("; until the pictures in view have rendered %.1f ms, ratio %.3f (%.0f of %d screens rendered)",
                        pictures * 1000, pictures / read, g_renderedTiles, kScreens);
        std::printf("\n");
    });
}
