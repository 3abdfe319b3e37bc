// The device preview panel: how long a pass holds the main thread, and how fast the list repaints.
//
// The 50-element screen of BenchAddPreviewScreen is the edited screen of a project that targets phones
// and tablets in both orientations; the panel is tall enough for all 20 formats to be visible. Measured:
//   - passStep: a pass; each of its queue steps (the render of that format on the main thread and the
//     hand-over of its conversion to the worker thread), the panel's own code run by a scheduler that
//     times each step; the conversions are waited for outside the timing;
//   - renderAlone/format, the baseline: renderKMPixelBufferForFragment of the same format alone, with the
//     panel's renderer settings;
//   - listRepaint: the list drawn (QWidget::render into an image of its size) after previews for every
//     format arrived, against drawImage: the same images drawn into the same rectangles of an image of the
//     same size with QPainter::drawImage alone.
//
//   bench_device_previews --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
//
// Printed at the end: the longest step against its format's render alone (target at most 1.15) and each
// format's times; the repaint against drawImage (target at most 2).

#include "BenchPreviewScreen.h"
#include "BenchRendering.h"
#include "KMPixelBuffer.h"
#include "PlinthBenchReporter.h"
#include "QBTAppPatch.h"
#include "QBTAppPatchRootNode.h"
#include "QBTDevicePreviewListView.h"
#include "QBTDevicePreviewViewController.h"
#include "QBTDocument.h"
#include "QBTFragmentPreviewRenderer.h"
#include "QBTMenuFragment.h"
#include "QBTScreenTypes.h"
#include "VivuLayerEngineTypes.h"
#include "VivuRenderTypes.h"
#include "VivuShapesTypes.h"
#include "ZWRunLoop.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QThreadPool>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <deque>
#include <map>
#include <string>

namespace {

const QList<QBTMobileScreenFormat> kFormats = {2, 1, 4, 3, 6, 5, 8, 7, 18, 17, 10, 9, 20, 19, 12, 11, 24, 23, 16, 15};

// The duration of each timed step by format, in seconds (kept past the fixture for the summary).
std::map<QBTMobileScreenFormat, std::vector<double>>& stepTimes()
{
    static std::map<QBTMobileScreenFormat, std::vector<double>> times;
    return times;
}

struct PanelFixture {
    std::shared_ptr<QBTDocument> document = std::make_shared<QBTDocument>();
    std::shared_ptr<QBTMenuFragment> screen;
    QBTDevicePreviewViewController panel;
    // The steps the panel scheduled, run in order by runPass.
    std::deque<std::function<void()>> pending;

    // One pass: every step timed on its own, then the conversions waited for.
    void runPass()
    {
        // As the window asks: the request reaches the panel once the loop is idle.
        panel.enqueueRender();
        for (int i = 0; i < 100 && pending.empty(); ++i)
            ZWRunLoop::runFor(0.001);
        while (!pending.empty()) {
            std::function<void()> step = std::move(pending.front());
            pending.pop_front();
            QElapsedTimer timer;
            timer.start();
            step();
            stepTimes()[panel.lastRenderedScreenFormat()].push_back(double(timer.nsecsElapsed()) / 1e9);
        }
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
    }

    PanelFixture()
    {
        screen = BenchAddPreviewScreen(*document->appPatch());
        screen->setSupportsPortraitLayouts(true);
        screen->setSupportsLandscapeLayouts(true);
        document->appPatch()->rootNode()->setSupportsPhoneLayouts(true);
        document->appPatch()->rootNode()->setSupportsTabletLayouts(true);
        document->setFragmentInEditing(screen.get());
        panel.setScheduler([this](double, std::function<void()> work) { pending.push_back(std::move(work)); });
        panel.view()->resize(220, 20000);
        panel.view()->show();
        panel.setDocument(document.get());
        QCoreApplication::processEvents();
        pending.clear();
    }
};
using SharedPanel = BenchSharedFixture<PanelFixture>;

void passStep(benchmark::State& state)
{
    PanelFixture& f = SharedPanel::get();
    stepTimes().clear();
    for (auto _ : state)
        f.runPass();
}

void renderAlone(benchmark::State& state)
{
    PanelFixture& f = SharedPanel::get();
    const auto format = QBTMobileScreenFormat(state.range(0));
    for (auto _ : state) {
        QBTFragmentPreviewRenderer renderer;
        renderer.setPixelBufferMaxSize(QSize(4096, 4096));
        renderer.setBackgroundColor(ZWColor::colorWithWhite(0.9, 1));
        renderer.setBackgroundColorDark(ZWColor::colorWithWhite(0.18, 1));
        KMPixelBufferRef buffer = renderer.renderKMPixelBufferForFragment(f.screen.get(), format);
        if (!buffer) {
            state.SkipWithError("nothing rendered");
            break;
        }
        KMPixelBufferRelease(buffer);
    }
}

// The previews of the last pass, the list's size and the rectangles they are drawn into.
struct RepaintScene {
    QBTDevicePreviewDictionary previews;
    QSize size;
    QMap<QBTMobileScreenFormat, QRectF> rects;
};

RepaintScene repaintScene()
{
    PanelFixture& f = SharedPanel::get();
    if (f.panel.previews().size() < kFormats.size())
        f.runPass();
    QBTDevicePreviewListView* list = f.panel.previewListView();
    return {f.panel.previews(), list->size(), list->displayRectsByFormat()};
}

void listRepaint(benchmark::State& state)
{
    PanelFixture& f = SharedPanel::get();
    const RepaintScene scene = repaintScene();
    QBTDevicePreviewListView* list = f.panel.previewListView();
    QImage target(scene.size, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        list->setPreviewImagesDictionary(scene.previews);
        QCoreApplication::processEvents();
        list->render(&target);
    }
}

void drawImage(benchmark::State& state)
{
    const RepaintScene scene = repaintScene();
    QImage target(scene.size, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        target.fill(Qt::black);
        QPainter painter(&target);
        for (auto it = scene.previews.cbegin(); it != scene.previews.cend(); ++it) {
            const QRectF up = scene.rects.value(it.key());
            painter.drawImage(QRectF(up.x(), scene.size.height() - up.y() - up.height(), up.width(), up.height()),
                              it.value().image);
        }
    }
}

BENCHMARK(passStep)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(renderAlone)->Arg(2)->Arg(1)->Arg(4)->Arg(3)->Arg(6)->Arg(5)->Arg(8)->Arg(7)->Arg(18)->Arg(17)->Arg(10)
    ->Arg(9)->Arg(20)->Arg(19)->Arg(12)->Arg(11)->Arg(24)->Arg(23)->Arg(16)->Arg(15)
    ->ArgName("format")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(listRepaint)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(drawImage)->Unit(benchmark::kMillisecond)->UseRealTime();

void printSummary(const PlinthBenchReporter& reporter)
{
    double worst = 0;
    QBTMobileScreenFormat worstFormat = 0;
    std::printf("\nper format: longest step / render alone (ms); %zu formats stepped\n", stepTimes().size());
    for (QBTMobileScreenFormat format : kFormats) {
        const auto it = stepTimes().find(format);
        const std::string alone = "renderAlone/format:" + std::to_string(format);
        if (it == stepTimes().end() || !reporter.contains(alone))
            continue;
        const double step = *std::max_element(it->second.begin(), it->second.end());
        const double base = reporter.realTime(alone);
        std::printf("  %llu: %.2f / %.2f = %.3f\n", static_cast<unsigned long long>(format), step * 1e3, base * 1e3,
                    step / base);
        if (base > 0 && step / base > worst) {
            worst = step / base;
            worstFormat = format;
        }
    }
    std::printf("longest step against its render alone: %.3f (format %llu; target at most 1.15)\n", worst,
                static_cast<unsigned long long>(worstFormat));
    const double repaint = reporter.realTime("listRepaint");
    const double draw = reporter.realTime("drawImage");
    if (repaint > 0 && draw > 0)
        std::printf("list repaint %.3f ms against drawImage alone %.3f ms: %.2f (target at most 2)\n", repaint * 1e3,
                    draw * 1e3, repaint / draw);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    VivuLayerEngineRegisterTypes();
    VivuShapesRegisterTypes();
    VivuRenderRegisterTypes();
    QBTScreensRegisterTypes();
    return PlinthBenchMain(argc, argv, printSummary, {.tearDown = SharedPanel::reset});
}
