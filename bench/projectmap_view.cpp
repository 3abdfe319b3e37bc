// The project map's blocks on a large project: 200 screens, each with a stored thumbnail (as after its
// first render) and buttons going to three others (three connectors each), 20 stencils nested in every
// tenth screen (lines behind the blocks) and 10 data slots, shown in a 1280 × 800 map at zoom 1.
// Measured:
//   - open: handing the map the document and its first paint;
//   - scroll: scrolling by one viewport height and the paint;
//   - drag: one 10-point drag step of a selected screen block that nests a stencil, and the repaint;
//   - refresh: renaming one block (the project graph's change notification) and the repaint;
//   - thumbnail: the thumbnail queue's render of one screen (the renderer's cost; no target);
//   - baseline, in the same run: the 200 thumbnails drawn once with QPainter, each scaled into its
//     block's preview rectangle, into one image the size of the whole map.
// PLINTH_BENCH_SCREENS sets another count.
//
//   bench_projectmap_view --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
//                         --benchmark_report_aggregates_only=true
//
// Printed at the end: each measure / baseline (targets: open ≤ 8, scroll ≤ 1, drag ≤ 0.2, refresh ≤ 2).

#include "BrevaneInitialize.h"
#include "EDUICompNodeView.h"
#include "EDUICompViewController.h"
#include "EDUICompositionView.h"
#include "PlinthBenchReporter.h"
#include "QBTAppPatch.h"
#include "QBTDataSlotNode.h"
#include "QBTDocument.h"
#include "QBTFragmentNodePreviewView.h"
#include "QBTInteractEventDescriptor.h"
#include "QBTMapGeometry.h"
#include "QBTMenuFragment.h"
#include "QBTNestableFragment.h"
#include "QBTProjectGraphNodeView.h"
#include "QBTProjectGraphViewController.h"
#include "QBTProjectMapThumbnailQueue.h"
#include "QBTProjectNodeViewController.h"
#include "QBTSampleProject.h"
#include "ZWUndoManager.h"

#include <QApplication>
#include <QGraphicsScene>
#include <QPainter>
#include <QScrollBar>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>

namespace {

const int kScreens = qEnvironmentVariableIsSet("PLINTH_BENCH_SCREENS") ? qEnvironmentVariableIntValue("PLINTH_BENCH_SCREENS") : 200;
const QSize kViewSize(1280, 800);
constexpr int kColumns = 20;

QImage stripedThumbnail(int index, const QSize& size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor::fromHsv((index * 37) % 360, 120, 220));
    QPainter painter(&image);
    painter.fillRect(QRect(0, 0, size.width(), size.height() / 6), Qt::white);
    return image;
}

// The project: screens on a grid, each going to the next three, with stored thumbnails; data slots below.
struct BenchProject {
    BenchProject()
    {
        document = QBTMakeEmptySampleDocument(QStringLiteral("Bench"), QStringLiteral("com.example.bench"));
        QBTAppPatch& graph = *document->appPatch();
        for (int i = 0; i < kScreens; ++i)
            screens.append(QBTAddSampleScreen(graph, QStringLiteral("Screen %1").arg(i + 1), i));
        for (int i = 0; i < kScreens; ++i) {
            for (int step = 1; step <= 3; ++step)
                QBTAddSampleButton(*screens.at(i), QStringLiteral("to %1").arg(step), 100 + 50 * step,
                                   QBTInteractEventActionGoToTarget, screens.at((i + step) % kScreens));
        }
        const int rows = (kScreens + kColumns - 1) / kColumns;
        for (int i = 0; i < 20 && i * 10 < kScreens; ++i) {
            auto stencil = QBTAddSampleStencil(graph, QStringLiteral("Stencil %1").arg(i + 1), QStringLiteral("Row"), 0);
            QBTAddSampleNestedBlock(*screens.at(i * 10), QStringLiteral("rows"), 320, stencil);
            stencil->setCenterPoint(QPointF(120 + 320 * (i % 10), -rows * 240.0 - 620 - 160.0 * (i / 10)));
        }
        for (int i = 0; i < 10; ++i) {
            auto slot = std::make_shared<QBTDataSlotNode>(QStringLiteral("slot %1").arg(i + 1));
            graph.addNode(slot);
            slot->setCenterPoint(QPointF(120 + 220 * i, -(kScreens / kColumns + 1) * 240.0 - 120));
        }
        graph.recreateConnectionsForFragmentLinks();
        for (int i = 0; i < kScreens; ++i) {
            screens.at(i)->setCenterPoint(QPointF(120 + 220 * (i % kColumns), -120 - 240.0 * (i / kColumns)));
            screens.at(i)->setThumbnailImage(stripedThumbnail(i, screens.at(i)->thumbnailDefaultSize().toSize()));
        }
    }
    std::shared_ptr<QBTDocument> document;
    QList<std::shared_ptr<QBTMenuFragment>> screens;
};

BenchProject& project()
{
    static BenchProject* made = [] {
        BrevaneInitialize(0, 0, nullptr);
        return new BenchProject;
    }();
    return *made;
}

// A map in a window of 1280 × 800.
struct ShownMap {
    ShownMap()
    {
        window.resize(kViewSize);
        map.view()->setParent(&window);
        map.view()->setGeometry(QRect(QPoint(0, 0), kViewSize));
        window.show();
    }
    ~ShownMap()
    {
        map.setDocument(nullptr);
        map.view()->setParent(nullptr);
    }
    void paint() { benchmark::DoNotOptimize(map.compView()->viewport()->grab()); }
    QWidget window;
    QBTProjectGraphViewController map;
};

void open(benchmark::State& state)
{
    BenchProject& bench = project();
    for (auto _ : state) {
        state.PauseTiming();
        auto shown = std::make_unique<ShownMap>();
        state.ResumeTiming();
        shown->map.setDocument(bench.document.get());
        shown->paint();
        state.PauseTiming();
        shown.reset();
        state.ResumeTiming();
    }
}

void scroll(benchmark::State& state)
{
    ShownMap shown;
    shown.map.setDocument(project().document.get());
    shown.paint();
    QScrollBar* bar = shown.map.compView()->verticalScrollBar();
    const int step = shown.map.compView()->viewport()->height();
    int direction = 1;
    for (auto _ : state) {
        if (bar->value() + direction * step > bar->maximum() || bar->value() + direction * step < bar->minimum())
            direction = -direction;
        bar->setValue(bar->value() + direction * step);
        shown.paint();
    }
}

void drag(benchmark::State& state)
{
    ShownMap shown;
    BenchProject& bench = project();
    shown.map.setDocument(bench.document.get());
    shown.paint();
    const TBNNodePtr screen = bench.screens.first();
    EDUICompNodeView* view = shown.map.compViewController()->findNodeViewWithNode(screen.get());
    shown.map.compView()->addToSelection(view);
    const QPointF start = screen->centerPoint();
    double dx = 10;
    for (auto _ : state) {
        if (std::abs(screen->centerPoint().x() - start.x()) > 200)
            dx = -dx;
        // As a drag step does: the lines behind the moving block are repainted where they were and are.
        shown.map.compViewNodeFramesWillChange();
        screen->setCenterPoint(screen->centerPoint() + QPointF(dx, 0));
        view->placeAtCenterPoint();
        shown.map.compViewController()->nodeViewsDidMove();
        shown.map.compViewNodeFramesDidChange();
        shown.paint();
    }
    screen->setCenterPoint(start);
}

void refresh(benchmark::State& state)
{
    ShownMap shown;
    BenchProject& bench = project();
    shown.map.setDocument(bench.document.get());
    shown.paint();
    const TBNNodePtr screen = bench.screens.at(1);
    const QString name = screen->name();
    int round = 0;
    for (auto _ : state) {
        QBTProjectGraphNodeView::renameNode(screen, QStringLiteral("%1 (%2)").arg(name).arg(++round % 2), nullptr);
        shown.paint();
    }
    QBTProjectGraphNodeView::renameNode(screen, name, nullptr);
    bench.document->undoManager()->removeAllActions();
}

void thumbnail(benchmark::State& state)
{
    BenchProject& bench = project();
    for (auto _ : state)
        benchmark::DoNotOptimize(QBTProjectMapThumbnailQueue::renderThumbnail(*bench.screens.at(3)));
}

// The blocks' preview rectangles in the map, and the map's extent, from a map laid out once.
struct PreviewPlaces {
    QList<QRectF> rects;
    QRectF mapBounds;
};

const PreviewPlaces& previewPlaces()
{
    static const PreviewPlaces places = [] {
        PreviewPlaces found;
        ShownMap shown;
        BenchProject& bench = project();
        shown.map.setDocument(bench.document.get());
        for (EDUICompNodeView* view : shown.map.compViewController()->nodeViews()) {
            found.mapBounds |= view->frameInScene();
            auto* block = dynamic_cast<QBTProjectGraphNodeView*>(view);
            QBTProjectNodeViewController* controller = block ? block->embeddedViewController() : nullptr;
            QBTFragmentNodePreviewView* preview = controller ? controller->devicePreview() : nullptr;
            if (!preview)
                continue;
            const QRectF embedded = QBTMapRectFromYUp(block->embeddedViewFrame(), block->frameSize().height());
            found.rects.append(QRectF(view->frameInScene().topLeft() + embedded.topLeft() + preview->geometry().topLeft(),
                                      preview->size()));
        }
        return found;
    }();
    return places;
}

void baseline(benchmark::State& state)
{
    BenchProject& bench = project();
    const PreviewPlaces& places = previewPlaces();
    for (auto _ : state) {
        QImage map(places.mapBounds.size().toSize(), QImage::Format_ARGB32_Premultiplied);
        map.fill(Qt::transparent);
        QPainter painter(&map);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.translate(-places.mapBounds.topLeft());
        for (qsizetype i = 0; i < places.rects.size() && i < bench.screens.size(); ++i) {
            const QImage thumbnail = bench.screens.at(i)->thumbnailImage();
            painter.drawImage(QBTFragmentNodePreviewView::fittedImageRect(thumbnail.size(), places.rects.at(i).size())
                                  .translated(places.rects.at(i).topLeft()),
                              thumbnail);
        }
        painter.end();
        benchmark::DoNotOptimize(map.bits());
    }
}

BENCHMARK(open)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(scroll)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(drag)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(refresh)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(thumbnail)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(baseline)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    return PlinthBenchMain(argc, argv, [](const PlinthBenchReporter& results) {
        const double base = results.realTime("baseline");
        std::printf("\n%d screens, baseline (thumbnails drawn into one map-sized image) %.2f ms\n", kScreens, base * 1000);
        const struct {
            const char* name;
            double target;
        } measures[] = {{"open", 8}, {"scroll", 1}, {"drag", 0.2}, {"refresh", 2}};
        for (const auto& measure : measures) {
            const double time = results.realTime(measure.name);
            if (time > 0 && base > 0)
                std::printf("  %-8s %8.2f ms  ratio %.3f (target at most %.1f)\n", measure.name, time * 1000, time / base,
                            measure.target);
        }
        const double thumbnail = results.realTime("thumbnail");
        if (thumbnail > 0)
            std::printf("  one thumbnail render through the queue: %.2f ms (no target)\n", thumbnail * 1000);
    });
}
