// The editing canvas's renders: a single-page screen of format 18 (750 × 1334 pixels) holding 200 elements
// (graphics, texts, pictures and buttons, made with the sample generator's helpers) laid out three device
// heights long, in a canvas 1600 × 1000 points large showing its first screenful (zoom 100 %). Measured:
//   - firstRender: the canvas's render with every cache cold (the patch's and the captured tiles);
//   - unchangedRender: a render with nothing changed since the last;
//   - oneMovedRender: a render after one graphic element moved (its layout rule changed and the screen
//     laid out);
//   - onePictureMovedRender: the same for a picture element, whose crop mask moves with it;
//   - baselineRegionRender, the baseline in the same run: the visible region of the screen rendered
//     from cold caches through VivuRenderPatchRegionToPixelBuffer.
// The counter "tiles" is the number of tiles the canvas evaluated per render.
//   - display/…: one display of the view (the captured tiles and the overlays, no render) after a
//     render, at backing ratio 1 and 2 and at zoom 100 % and 71 % (linear sampling). A ratio-2 view of
//     1600 × 1000 points is drawn as a 3200 × 2000-point view at twice the zoom: the same surface, the
//     same image-to-view transform and the same sampling (nearest at 100 %, linear at 71 %).
//
//   bench_canvas_view --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
//
// Printed at the end: the ratios to the baseline (targets: nothing changed at most 0.10, one element moved
// at most 0.15, one display at most 0.05; the moved picture is reported beside them) and the displays per
// second.

#include "BrevaneInitialize.h"
#include "PlinthBenchReporter.h"
#include "QBTAppPatch.h"
#include "QBTButtonClip.h"
#include "QBTCanvasVendrilView.h"
#include "QBTCanvasViewController.h"
#include "QBTDocument.h"
#include "QBTExpandingTextClip.h"
#include "QBTGraphicClip.h"
#include "QBTImageClip.h"
#include "QBTInteractEventDescriptor.h"
#include "QBTLayoutRule.h"
#include "QBTMenuFragment.h"
#include "QBTSampleProject.h"
#include "QBTSingleClipContainer.h"
#include "VivuShapeLayer.h"
#include "VivuShapesNode.h"
#include "ZWStyledRect.h"
#include "VivuRenderRequest.h"
#include "VivuTiledPatch.h"
#include "ZWKMPixelBuffer.h"

#include <QApplication>
#include <QLayout>
#include <QWidget>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>

namespace {

constexpr QBTMobileScreenFormat kFormat = 18;
constexpr int kElements = 200;

// Moves the element's top edge to `top` points.
void setTop(QBTClipBaseElement& element, double top)
{
    for (const QBTLayoutRulePtr& rule : element.layoutRules()) {
        if (rule->affectedEdge() == QBTLayoutEdgeTop)
            rule->setPointOffsetFromConstrainer(top);
    }
}

// A graphic element of one colour at `frame` (points), placed with rules as the editor does.
std::shared_ptr<QBTGraphicClip> addGraphic(QBTMenuFragment& screen, const QRectF& frame, int index)
{
    auto container = QBTClipContainer::create<QBTSingleClipContainer>(QStringLiteral("graphic %1").arg(index),
                                                                      &QBTGraphicClip::staticClassInfo());
    screen.addClipContainer(container);
    auto graphic = std::dynamic_pointer_cast<QBTGraphicClip>(container->clip());
    if (!graphic)
        return nullptr;
    graphic->setContentSizeInPoints(frame.size());
    for (const auto& [edge, offset] : {std::pair{QBTLayoutEdgeLeft, frame.x()}, std::pair{QBTLayoutEdgeTop, frame.y()}}) {
        auto rule = QBTLayoutRule::layoutRuleForScreenEdge(edge);
        rule->setConstrainer(QBTLayoutConstrainerScreen);
        rule->setPointOffsetFromConstrainer(offset);
        graphic->addLayoutRule(rule);
    }
    auto rect = std::make_shared<ZWStyledRect>();
    rect->setKMRect(KMRect{0, 0, frame.width(), frame.height()});
    rect->setFillStyle(1);
    rect->setFillColor(ZWColor::colorWithRGBA_sRGB(0.2 + 0.1 * (index % 7), 0.4, 0.7, 1));
    graphic->clipWillEnterFocus();
    auto layer = VivuLayer::create<VivuShapeLayer>(QStringLiteral("shapes"));
    graphic->subpatch()->addLayer(layer);
    layer->shapesNode()->setShapes({rect});
    graphic->clipWillExitFocus();
    return graphic;
}

struct Scene {
    std::shared_ptr<QBTDocument> document;
    std::shared_ptr<QBTMenuFragment> screen;
    std::unique_ptr<QWidget> window;
    std::unique_ptr<QBTCanvasViewController> canvas;
    // The elements that move, both in view.
    std::shared_ptr<QBTClipBaseElement> movingGraphic;
    std::shared_ptr<QBTClipBaseElement> movingPicture;

    Scene()
    {
        document = QBTMakeEmptySampleDocument(QStringLiteral("Canvas"), QStringLiteral("com.example.canvas"));
        screen = QBTAddSampleScreen(*document->appPatch(), QStringLiteral("Long screen"), 0);
        screen->setScreenFormatInEditing(kFormat);
        // Three device heights of 667 points; four kinds of elements in turn down the screen.
        const double step = 3 * 667.0 / (kElements / 4);
        for (int i = 0; i < kElements / 4; ++i) {
            const double top = 10 + i * step;
            QBTAddSampleButton(*screen, QStringLiteral("Go %1").arg(i), top, QBTInteractEventActionGoBack, nullptr);
            if (auto caption = QBTAddSampleCaption(*screen, QStringLiteral("Caption %1").arg(i)))
                setTop(*caption, top);
            if (auto picture = QBTAddSamplePicture(*screen)) {
                setTop(*picture, top);
                if (!movingPicture)
                    movingPicture = picture;
            }
            auto graphic = addGraphic(*screen, QRectF(200, top + 20, 120, 30), i);
            if (!movingGraphic)
                movingGraphic = graphic;
        }
        document->setFragmentInEditing(screen.get());
        screen->applyScreenFormat(kFormat);
        screen->performClipLayoutForFormat(kFormat);

        window = std::make_unique<QWidget>();
        window->setFixedSize(1600, 1000);
        canvas = std::make_unique<QBTCanvasViewController>();
        canvas->view()->setParent(window.get());
        canvas->view()->setGeometry(0, 0, 1600, 1000);
        window->show();
        resizeView(QSize(1600, 1000));
        canvas->setDocument(document.get());
        // At actual size (a new canvas starts at 30 %).
        canvas->_setZoomIncrementFromNonMouse(0);
        canvas->setPan(QPointF(0, 0));
    }

    // Gives the canvas view itself `points` (its palette and control bar come on top).
    void resizeView(const QSize& points)
    {
        const QSize extra = canvas->view()->size() - canvas->vendrilView()->size();
        window->setFixedSize(points + extra);
        canvas->view()->setGeometry(QRect(QPoint(), points + extra));
        canvas->view()->layout()->activate();
    }

    QRectF visibleRegion() const
    {
        return canvas->_viewVisibleAreaInCanvasCoords().intersected(QRectF(QPointF(), canvas->_canvasLayoutSize()));
    }

    // Moves the element down by 30 points, or back up.
    void moveOne(QBTClipBaseElement& element, bool down)
    {
        double top = 0;
        for (const QBTLayoutRulePtr& rule : element.layoutRules()) {
            if (rule->affectedEdge() == QBTLayoutEdgeTop)
                top = rule->pointOffsetFromConstrainer();
        }
        setTop(element, down ? top + 30 : top - 30);
        screen->performClipLayoutForFormat(kFormat);
    }
};

Scene& scene()
{
    static Scene* made = nullptr;
    if (!made) {
        BrevaneInitialize(0, 0, nullptr);
        made = new Scene;
    }
    return *made;
}

void firstRender(benchmark::State& state)
{
    Scene& s = scene();
    for (auto _ : state) {
        state.PauseTiming();
        s.canvas->patch()->invalidateCaches();
        s.canvas->_releaseCapturedRenderResults();
        state.ResumeTiming();
        s.canvas->renderNow(s.canvas.get());
    }
    state.counters["tiles"] = s.canvas->latestRenderTileCount();
}

void unchangedRender(benchmark::State& state)
{
    Scene& s = scene();
    s.canvas->renderNow(s.canvas.get());
    for (auto _ : state)
        s.canvas->renderNow(s.canvas.get());
    state.counters["tiles"] = s.canvas->latestRenderTileCount();
}

void movedRender(benchmark::State& state, QBTClipBaseElement& element)
{
    Scene& s = scene();
    s.canvas->renderNow(s.canvas.get());
    bool down = true;
    for (auto _ : state) {
        state.PauseTiming();
        s.moveOne(element, down);
        down = !down;
        state.ResumeTiming();
        s.canvas->renderNow(s.canvas.get());
    }
    state.counters["tiles"] = s.canvas->latestRenderTileCount();
}

void oneMovedRender(benchmark::State& state)
{
    movedRender(state, *scene().movingGraphic);
}

void onePictureMovedRender(benchmark::State& state)
{
    movedRender(state, *scene().movingPicture);
}

void baselineRegionRender(benchmark::State& state)
{
    Scene& s = scene();
    const QRectF region = s.visibleRegion();
    const QVariant background = ZWVariant(s.canvas->_backgroundWithScreenColor());
    for (auto _ : state) {
        state.PauseTiming();
        s.canvas->patch()->invalidateCaches();
        state.ResumeTiming();
        auto picture = VivuRenderPatchRegionToPixelBuffer(*s.canvas->patch(), region, background, s.screen.get());
        benchmark::DoNotOptimize(picture.get());
    }
}

// One display of a view of `points` at zoom `zoom`, the render done beforehand.
void display(benchmark::State& state, QSize points, double zoom)
{
    Scene& s = scene();
    s.resizeView(points);
    s.canvas->_setZoomIncrementFromNonMouse(QBTCanvasViewController::_zoomIncrementFromFactor(zoom));
    s.canvas->setPan(QPointF(0, 0));
    s.canvas->renderNow(s.canvas.get());
    for (auto _ : state)
        s.canvas->vendrilView()->drawNow();
    state.counters["displaysPerSecond"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    s.resizeView(QSize(1600, 1000));
    s.canvas->_setZoomIncrementFromNonMouse(0);
    s.canvas->setPan(QPointF(0, 0));
}

// Steps of the view as the user takes them: the controller's change of pan (20 view points, to and fro)
// or zoom (one increment in and out), its synchronous render, and one display. Ratio 2 is a view of
// twice the points at twice the zoom, as for the displays.
void viewStep(benchmark::State& state, QSize points, double ratio, bool zoom)
{
    Scene& s = scene();
    s.resizeView(points);
    const double base = QBTCanvasViewController::_zoomIncrementFromFactor(ratio);
    s.canvas->_setZoomIncrementFromNonMouse(base);
    s.canvas->setPan(QPointF(0, 0));
    s.canvas->renderNow(s.canvas.get());
    s.canvas->vendrilView()->drawNow();
    bool forth = true;
    for (auto _ : state) {
        if (zoom)
            s.canvas->_setZoomIncrementFromNonMouse(forth ? base + 1 : base);
        else
            s.canvas->setPan(s.canvas->pan() + QPointF(forth ? 20 : -20, 0));
        s.canvas->vendrilView()->drawNow();
        forth = !forth;
    }
    state.counters["stepsPerSecond"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    s.resizeView(QSize(1600, 1000));
    s.canvas->_setZoomIncrementFromNonMouse(0);
    s.canvas->setPan(QPointF(0, 0));
}

BENCHMARK(firstRender)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(unchangedRender)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(oneMovedRender)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(onePictureMovedRender)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(baselineRegionRender)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(display, ratio1_100, QSize(1600, 1000), 1.0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(display, ratio1_71, QSize(1600, 1000), M_SQRT1_2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(display, ratio2_100, QSize(3200, 2000), 2.0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(display, ratio2_71, QSize(3200, 2000), M_SQRT2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(viewStep, pan_ratio1, QSize(1600, 1000), 1.0, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(viewStep, pan_ratio2, QSize(3200, 2000), 2.0, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(viewStep, zoom_ratio1, QSize(1600, 1000), 1.0, true)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(viewStep, zoom_ratio2, QSize(3200, 2000), 2.0, true)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    return PlinthBenchMain(argc, argv, [](const PlinthBenchReporter& results) {
        const double baseline = results.realTime("baselineRegionRender");
        if (!(baseline > 0))
            return;
        std::printf("\nbaseline (visible region from cold caches) %.2f ms; first render %.3f; nothing changed %.3f "
                    "(target at most 0.10); one element moved %.3f (target at most 0.15); one picture moved %.3f\n",
                    baseline * 1000, results.realTime("firstRender") / baseline,
                    results.realTime("unchangedRender") / baseline, results.realTime("oneMovedRender") / baseline,
                    results.realTime("onePictureMovedRender") / baseline);
        for (const char* name : {"display/ratio1_100", "display/ratio1_71", "display/ratio2_100", "display/ratio2_71"}) {
            if (results.contains(name))
                std::printf("%s: %.3f of the baseline (target at most 0.05), %.1f displays per second\n", name,
                            results.realTime(name) / baseline, 1.0 / results.realTime(name));
        }
        for (const auto& [name, display] : {std::pair{"viewStep/pan_ratio1", "display/ratio1_100"},
                                            std::pair{"viewStep/pan_ratio2", "display/ratio2_100"},
                                            std::pair{"viewStep/zoom_ratio1", "display/ratio1_100"},
                                            std::pair{"viewStep/zoom_ratio2", "display/ratio2_100"}}) {
            if (results.contains(name) && results.contains(display))
                std::printf("%s: %.3f of the baseline (target at most 0.10), %.2f times a display without a render, "
                            "%.1f steps per second\n",
                            name, results.realTime(name) / baseline, results.realTime(name) / results.realTime(display),
                            1.0 / results.realTime(name));
        }
    });
}
