// The element-contents outline on an element of 20 shape layers of 200 shapes each:
//   - outline: the outline reloads for the element and draws the rows in view (from empty picture
//     caches, as when an element is taken into focus);
//   - pictures, the baseline in the same run: the preview and style pictures of the same rows drawn
//     once, from empty caches.
// The outline must draw no picture of a row out of view, so the two stay close; the target is a ratio
// of at most 3.
//
//   bench_element_contents --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

#include "BrevaneInitialize.h"
#include "PlinthBenchReporter.h"
#include "QBTElementContentsOutlineModel.h"
#include "QBTElementContentsShapeCellView.h"
#include "QBTElementContentsViewController.h"
#include "QBTGraphicClip.h"
#include "QBTSequenceOutlineView.h"
#include "VivuPatch.h"
#include "VivuShapeLayer.h"
#include "VivuShapesNode.h"
#include "ZWStyledRect.h"
#include "ZWStyledShape.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

constexpr int kLayers = 20;
constexpr int kShapesPerLayer = 200;
const QSize kViewSize(320, 720);

std::shared_ptr<QBTGraphicClip>& benchElement()
{
    static std::shared_ptr<QBTGraphicClip> element;
    if (!element) {
        BrevaneInitialize(0, 0, nullptr);
        element = VivuLayer::create<QBTGraphicClip>(QStringLiteral("Shapes"));
        element->setSubpatch(std::make_shared<VivuPatch>());
        for (int l = 0; l < kLayers; ++l) {
            auto layer = VivuLayer::create<VivuShapeLayer>(QStringLiteral("S%1").arg(l));
            QList<ZWStyledShapePtr> shapes;
            for (int s = 0; s < kShapesPerLayer; ++s) {
                auto rect = std::make_shared<ZWStyledRect>();
                rect->setKMRect(KMRect{double(s % 17), double(l), 20.0 + s % 13, 10.0 + l});
                rect->setFillStyle(1);
                rect->setFillColor(ZWColor::colorWithRGBA(s / 200.0, l / 20.0, 0.5, 1.0));
                shapes.append(rect);
            }
            layer->shapesNode()->setShapes(shapes);
            element->subpatch()->addLayer(layer);
        }
    }
    return element;
}

// The controller with its view at the benchmark's size, made once.
QBTElementContentsViewController& benchController()
{
    static auto* controller = [] {
        auto* made = new QBTElementContentsViewController;
        made->view()->resize(kViewSize);
        made->view()->setAttribute(Qt::WA_DontShowOnScreen);
        made->view()->show();
        return made;
    }();
    return *controller;
}

// The shapes whose rows are in view once the element is shown.
QList<ZWStyledShapePtr> visibleShapes()
{
    QBTElementContentsViewController& controller = benchController();
    controller.setElement(benchElement().get());
    QBTSequenceOutlineView* outline = controller.outline();
    const QRect viewport = outline->viewport()->rect();
    QList<ZWStyledShapePtr> shapes;
    for (QModelIndex index = outline->indexAt(QPoint(4, 1)); index.isValid(); index = outline->indexBelow(index)) {
        if (!outline->visualRect(index).intersects(viewport))
            break;
        if (auto shape = std::dynamic_pointer_cast<ZWStyledShape>(controller.outlineModel()->itemForIndex(index)))
            shapes.append(shape);
    }
    controller.setElement(nullptr);
    return shapes;
}

void outline(benchmark::State& state)
{
    QBTElementContentsViewController& controller = benchController();
    QWidget* rows = controller.outline()->viewport();
    QImage picture(rows->size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    for (auto _ : state) {
        // Letting go of the element shown before is no part of showing this one.
        state.PauseTiming();
        controller.setElement(nullptr);
        state.ResumeTiming();
        controller.setElement(benchElement().get());
        // The rows in view, drawn as the window draws them (over what is already there).
        rows->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    }
    state.counters["pictures"] = double(QBTElementContentsShapeCellView::cachedPreviewImageCount());
    controller.setElement(nullptr);
}

void pictures(benchmark::State& state)
{
    const QList<ZWStyledShapePtr> shapes = visibleShapes();
    for (auto _ : state) {
        QBTElementContentsShapeCellView::invalidateShapeImageCaches();
        for (const ZWStyledShapePtr& shape : shapes) {
            benchmark::DoNotOptimize(QBTElementContentsShapeCellView::_previewImageForShape(shape));
            benchmark::DoNotOptimize(QBTElementContentsShapeCellView::_styleImageForShape(shape));
        }
    }
    state.counters["pictures"] = double(shapes.size());
}

BENCHMARK(outline)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(pictures)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    return PlinthBenchMain(argc, argv, [](const PlinthBenchReporter& results) {
        const double shown = results.realTime("outline");
        const double drawn = results.realTime("pictures");
        if (shown > 0 && drawn > 0)
            std::printf("\nelement contents: reload and first paint %.2f ms, the visible rows' pictures %.2f ms, "
                        "ratio %.3f (target at most 3)\n",
                        shown * 1e3, drawn * 1e3, shown / drawn);
    }, {benchmark::ConsoleReporter::OO_Defaults, [] {
        delete &benchController();
        benchElement().reset();
        QBTElementContentsShapeCellView::invalidateShapeImageCaches();
    }});
}
