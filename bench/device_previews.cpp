// The device preview panel: how long a pass holds the main thread, and how fast the list repaints.
//
// The 50-element screen of BenchAddPreviewScreen is the edited screen of a project that targets phones
// and tablets in both orientations; the panel is tall enough for all 20 formats to be visible. Measured:
//   - passStep: a pass; each of its queue steps (the render of that format on the main thread and the
//     hand-over of its conversion to the worker thread), the panel's own code run by a scheduler that
//     times each step; the conversions are waited for outside the timing;
//   - renderAlone/format, the baseline: renderKMPixelBufferForFragment of the same format alone, with the
//     panel's renderer settings, after an untimed render of the format before it in the pass (as in a
//     pass, the screen is laid out again for it);
//   - listRepaint: a preview arriving (the previews of every format handed over again, one of them new):
//     the list draws again the device it invalidates (QWidget::render of that rectangle), against
//     drawImage: the same image drawn into the same rectangle with QPainter::drawImage alone.
//
//   bench_device_previews --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
//
// Printed at the end: the longest step (each format's median over the passes) against its format's render
// alone (target at most 1.15) and each format's times; the repaint against drawImage (target at most 2).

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
    // In a pass the format before this one was rendered last, so the render lays the screen out again:
    // so it does here, that render untimed.
    const qsizetype at = kFormats.indexOf(format);
    const QBTMobileScreenFormat before = kFormats.at(at > 0 ? at - 1 : kFormats.size() - 1);
    const auto render = [&f](QBTMobileScreenFormat which) {
        QBTFragmentPreviewRenderer renderer;
        renderer.setPixelBufferMaxSize(QSize(4096, 4096));
        renderer.setBackgroundColor(ZWColor::colorWithWhite(0.9, 1));
        renderer.setBackgroundColorDark(ZWColor::colorWithWhite(0.18, 1));
        return renderer.renderKMPixelBufferForFragment(f.screen.get(), which);
    };
    for (auto _ : state) {
        state.PauseTiming();
        if (KMPixelBufferRef previous = render(before))
            KMPixelBufferRelease(previous);
        state.ResumeTiming();
        KMPixelBufferRef buffer = render(format);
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

// One preview arrives: the list draws again the device it belongs to (the only part it invalidates).
void listRepaint(benchmark::State& state)
{
    PanelFixture& f = SharedPanel::get();
    RepaintScene scene = repaintScene();
    QBTDevicePreviewListView* list = f.panel.previewListView();
    const QBTMobileScreenFormat format = kFormats.first();
    const QRectF up = scene.rects.value(format);
    const QRect device = QRectF(up.x(), scene.size.height() - up.y() - up.height(), up.width(), up.height()).toAlignedRect();
    QImage target(scene.size, QImage::Format_ARGB32_Premultiplied);
    const QImage other = scene.previews.value(format).image.mirrored();
    bool flip = false;
    for (auto _ : state) {
        state.PauseTiming();
        QBTDevicePreviewDictionary arrived = scene.previews;
        if ((flip = !flip))
            arrived[format].image = other;
        list->setPreviewImagesDictionary(arrived);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        list->render(&target, device.topLeft(), QRegion(device));
    }
}

// The same preview drawn into the same rectangle with QPainter::drawImage alone.
void drawImage(benchmark::State& state)
{
    const RepaintScene scene = repaintScene();
    const QBTMobileScreenFormat format = kFormats.first();
    const QRectF up = scene.rects.value(format);
    const QRectF device(up.x(), scene.size.height() - up.y() - up.height(), up.width(), up.height());
    QImage target(scene.size, QImage::Format_ARGB32_Premultiplied);
    const QImage image = scene.previews.value(format).image;
    for (auto _ : state) {
        QPainter painter(&target);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(device, image);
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
    // Each format's step: the median of the passes; the longest of them is the pass's longest stall.
    const auto median = [](std::vector<double> times) {
        std::sort(times.begin(), times.end());
        return times.empty() ? 0.0 : times[times.size() / 2];
    };
    double worst = 0, longest = 0, longestRatio = 0;
    QBTMobileScreenFormat worstFormat = 0, longestFormat = 0;
    std::printf("\nper format: step (median of the passes) / render alone after the format before it (ms)\n");
    for (QBTMobileScreenFormat format : kFormats) {
        const auto it = stepTimes().find(format);
        const std::string alone = "renderAlone/format:" + std::to_string(format);
        if (it == stepTimes().end() || !reporter.contains(alone))
            continue;
        const double step = median(it->second);
        const double base = reporter.realTime(alone);
        if (!(base > 0))
            continue;
        std::printf("  %llu: %.2f / %.2f = %.3f\n", static_cast<unsigned long long>(format), step * 1e3, base * 1e3,
                    step / base);
        if (step / base > worst) {
            worst = step / base;
            worstFormat = format;
        }
        if (step > longest) {
            longest = step;
            longestRatio = step / base;
            longestFormat = format;
        }
    }
    std::printf("longest step %.2f ms (format %llu): %.3f of its render alone (target at most 1.15); highest ratio "
                "%.3f (format %llu)\n",
                longest * 1e3, static_cast<unsigned long long>(longestFormat), longestRatio, worst,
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
