// Element move drags on the editing canvas: the screen of bench_canvas_view (format 18, 200 elements of
// four kinds laid out three device heights long, a canvas view of 1600 × 1000 points at 100 %), driven
// through the canvas's mouse handlers with synthetic events. One step is a drag event (the controls'
// writes and the screen's layout), the render and one display. Measured:
//   - dragOne: steps of a drag of one selected graphic;
//   - dragTen: steps of a drag of ten selected graphics;
//   - modelStep, the first baseline of the same run: the same change as dragOne made in the model (the
//     rule offsets set by code, the screen laid out), then the same render and display;
//   - baselineRegionRender, the second: the visible region rendered from cold caches.
// The counter "layoutPasses" is the number of layout passes per step (a graphic of the screen counts the
// passes that reach it).
//
//   bench_canvas_drag --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
//
// Printed at the end: steps per second, the one-element step against both baselines (targets: at most
// 0.10 of the cold region render and at most 1.5 times the model step) and the layout passes per step.

#include "BrevaneInitialize.h"
#include "PlinthBenchReporter.h"
#include "QBTAppPatch.h"
#include "QBTCanvasVendrilView.h"
#include "QBTCanvasViewController.h"
#include "QBTDocument.h"
#include "QBTEditorTypes.h"
#include "QBTExpandingTextClip.h"
#include "QBTGraphicClip.h"
#include "QBTImageClip.h"
#include "QBTInteractEventDescriptor.h"
#include "QBTLayoutRule.h"
#include "QBTMenuFragment.h"
#include "QBTSampleProject.h"
#include "QBTSingleClipContainer.h"
#include "VivuRenderRequest.h"
#include "VivuShapeLayer.h"
#include "VivuShapesNode.h"
#include "VivuTiledPatch.h"
#include "ZWEvent.h"
#include "ZWKMPixelBuffer.h"
#include "ZWStyledRect.h"

#include <QApplication>
#include <QLayout>
#include <QWidget>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>

namespace {

constexpr QBTMobileScreenFormat kFormat = 18;
constexpr int kElements = 200;

// A graphic that counts the layout passes that reach it.
class PassCountingClip : public QBTGraphicClip {
    ZW_OBJECT(PassCountingClip, QBTGraphicClip)
public:
    static long passes;
    void applySuggestedLayoutSize(const QSizeF& size, QBTMobileScreenFormat format) override
    {
        ++passes;
        QBTGraphicClip::applySuggestedLayoutSize(size, format);
    }
};
long PassCountingClip::passes = 0;

} // namespace

ZW_DEFINE_CLASS(PassCountingClip, QBTGraphicClip)

namespace {

void setTop(QBTClipBaseElement& element, double top)
{
    if (const QBTLayoutRulePtr rule = element.priorityRuleForEdge(QBTLayoutEdgeTop))
        rule->setPointOffsetFromConstrainer(top);
}

std::shared_ptr<QBTGraphicClip> addGraphic(QBTMenuFragment& screen, const QRectF& frame, int index,
                                           const ZWClassInfo& kind = QBTGraphicClip::staticClassInfo())
{
    auto container = QBTClipContainer::create<QBTSingleClipContainer>(QStringLiteral("graphic %1").arg(index), &kind);
    screen.addClipContainer(container);
    auto graphic = std::dynamic_pointer_cast<QBTGraphicClip>(container->clip());
    if (!graphic)
        return nullptr;
    graphic->setContentSizeInPoints(frame.size());
    for (const auto& [edge, offset] :
         {std::pair{QBTLayoutEdgeLeft, frame.x()}, std::pair{QBTLayoutEdgeTop, frame.y()}}) {
        auto rule = QBTLayoutRule::layoutRuleForScreenEdge(edge);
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
    // The graphics in view, top first.
    QList<std::shared_ptr<QBTGraphicClip>> graphics;

    Scene()
    {
        document = QBTMakeEmptySampleDocument(QStringLiteral("Canvas"), QStringLiteral("com.example.canvas"));
        screen = QBTAddSampleScreen(*document->appPatch(), QStringLiteral("Long screen"), 0);
        screen->setScreenFormatInEditing(kFormat);
        const double step = 3 * 667.0 / (kElements / 4);
        for (int i = 0; i < kElements / 4; ++i) {
            const double top = 10 + i * step;
            QBTAddSampleButton(*screen, QStringLiteral("Go %1").arg(i), top, QBTInteractEventActionGoBack, nullptr);
            if (auto caption = QBTAddSampleCaption(*screen, QStringLiteral("Caption %1").arg(i)))
                setTop(*caption, top);
            if (auto picture = QBTAddSamplePicture(*screen))
                setTop(*picture, top);
            // The last graphic counts the passes (it stands for a graphic like the others).
            const ZWClassInfo& kind =
                i == kElements / 4 - 1 ? PassCountingClip::staticClassInfo() : QBTGraphicClip::staticClassInfo();
            if (auto graphic = addGraphic(*screen, QRectF(200, top + 20, 120, 30), i, kind))
                graphics.append(graphic);
        }
        document->setFragmentInEditing(screen.get());
        screen->applyScreenFormat(kFormat);
        screen->performClipLayoutForFormat(kFormat);

        window = std::make_unique<QWidget>();
        canvas = std::make_unique<QBTCanvasViewController>();
        canvas->view()->setParent(window.get());
        window->show();
        const QSize extra = canvas->view()->size() - canvas->vendrilView()->size();
        window->setFixedSize(QSize(1600, 1000) + extra);
        canvas->view()->setGeometry(QRect(QPoint(), QSize(1600, 1000) + extra));
        canvas->view()->layout()->activate();
        canvas->setDocument(document.get());
        canvas->_setZoomIncrementFromNonMouse(0);
        canvas->setPan(QPointF(0, 0));
        canvas->renderNow(canvas.get());
    }

    QRectF visibleRegion() const
    {
        return canvas->_viewVisibleAreaInCanvasCoords().intersected(QRectF(QPointF(), canvas->_canvasLayoutSize()));
    }

    // The view point of an image point (100 %, no pan, backing ratio 1).
    static ZWEvent mouse(ZWEventType type, QPointF at, qint64 number)
    {
        ZWEvent event(type);
        event.setLocation(at);
        event.setGlobalLocation(at);
        event.setClickCount(1);
        event.setEventNumber(number);
        return event;
    }

    // Presses inside the first selected graphic.
    QPointF pressOnFirst(const QList<std::shared_ptr<QBTGraphicClip>>& selected)
    {
        QList<std::shared_ptr<VivuLayer>> layers;
        for (const auto& graphic : selected)
            layers.append(graphic);
        canvas->_setSelectedLayers(layers);
        const QPointF at = selected.first()->layoutFrame().center();
        canvas->handleMouseDown(mouse(ZWEventType::LeftMouseDown, at, 1), canvas->vendrilView());
        return at;
    }
};

Scene& scene()
{
    static Scene* made = nullptr;
    if (!made) {
        BrevaneInitialize(0, 0, nullptr);
        QBTEditorRegisterTypes();
        made = new Scene;
    }
    return *made;
}

void drag(benchmark::State& state, int count)
{
    Scene& s = scene();
    const QPointF at = s.pressOnFirst(s.graphics.mid(0, count));
    qint64 number = 2;
    bool forth = true;
    long steps = 0;
    PassCountingClip::passes = 0;
    for (auto _ : state) {
        // To and fro by 20 view points: every step moves every selected element.
        const QPointF to = at + QPointF(forth ? 20 : 5, 0);
        forth = !forth;
        s.canvas->handleMouseDragged(Scene::mouse(ZWEventType::LeftMouseDragged, to, number++),
                                     s.canvas->vendrilView());
        s.canvas->renderNow(s.canvas.get());
        s.canvas->vendrilView()->drawNow();
        ++steps;
    }
    state.counters["layoutPasses"] = steps ? double(PassCountingClip::passes) / double(steps) : 0;
    state.counters["stepsPerSecond"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    s.canvas->handleMouseUp(Scene::mouse(ZWEventType::LeftMouseUp, at, number), s.canvas->vendrilView());
}

void dragOne(benchmark::State& state)
{
    drag(state, 1);
}

void dragTen(benchmark::State& state)
{
    drag(state, 10);
}

void modelStep(benchmark::State& state)
{
    Scene& s = scene();
    QBTGraphicClip& graphic = *s.graphics.first();
    const QBTLayoutRulePtr left = graphic.priorityRuleForEdge(QBTLayoutEdgeLeft);
    const double start = left->pointOffsetFromConstrainer();
    const double ppp = QBTMobileScreenFormatPixelsPerPoint(kFormat);
    bool forth = true;
    for (auto _ : state) {
        left->setPointOffsetFromConstrainer(start + (forth ? 20 : 5) / ppp);
        forth = !forth;
        s.screen->performClipLayoutForFormat(kFormat);
        s.canvas->renderNow(s.canvas.get());
        s.canvas->vendrilView()->drawNow();
    }
    left->setPointOffsetFromConstrainer(start);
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
    s.canvas->renderNow(s.canvas.get());
}

BENCHMARK(baselineRegionRender)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(modelStep)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(dragOne)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(dragTen)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    return PlinthBenchMain(argc, argv, [](const PlinthBenchReporter& results) {
        const double cold = results.realTime("baselineRegionRender");
        const double model = results.realTime("modelStep");
        const double one = results.realTime("dragOne");
        const double ten = results.realTime("dragTen");
        if (!(cold > 0) || !(model > 0) || !(one > 0))
            return;
        std::printf("\none-element step %.2f ms (%.1f steps per second): %.3f of the cold region render (target at "
                    "most 0.10), %.2f times the model step (target at most 1.5)\n",
                    one * 1000, 1.0 / one, one / cold, one / model);
        if (ten > 0)
            std::printf("ten-element step %.2f ms (%.1f steps per second), %.2f times the one-element step\n",
                        ten * 1000, 1.0 / ten, ten / one);
    });
}
