// The sequence editor's columns and grid.
//
// Layout: a multi-page screen of 10,000 pages (each labelled "Page N"). Measured, each after a first
// call: the total width, the page at the last x and the visible pages of a 1,000-point window at the
// end; baseline in the same run: measuring the 10,000 labels once with QFontMetricsF in the labels' font.
// Target: each query at most 0.2 of the baseline.
//
// Grid: 50 tracks of 500 pages (elements of 1 to 4 pages with gaps) in a grid scrolled to the middle;
// painting the 1,200 x 700 points in view, against drawing the same cells as plain rounded rectangles
// with their labels, without shadows, into the same image. Target: at most 3 times the baseline. One
// rebuild of the hover rectangles is reported.
//
//   bench_sequence --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
//                  --benchmark_report_aggregates_only=true

#include "PlinthBenchReporter.h"
#include "QBTClipBaseElement.h"
#include "QBTSequenceFragment.h"
#include "QBTSequenceView.h"
#include "QBTTimelineLayoutManager.h"
#include "QBTTrack.h"
#include "ZWClassRegistry.h"
#include "ZWWidgetDrawing.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <benchmark/benchmark.h>
#include <cstdio>

// A clip element type that each benchmark track is created with, so every clip the tracks make in
// makeScreen is of this type.
class BenchSequenceClip : public QBTClipBaseElement {
    ZW_OBJECT(BenchSequenceClip, QBTClipBaseElement)
};
ZW_DEFINE_CLASS(BenchSequenceClip, QBTClipBaseElement)

namespace {

// The long timeline's page count, which is also the number of labels measured by the baseline.
constexpr qint64 kLongPages = 10000;
constexpr int kTracks = 50;
constexpr qint64 kGridPages = 500;
// The grid's visible window in view coordinates; the grid is 500 × 100 = 50,000 points wide, so x
// from 24,400 to 25,600 is the 1,200-point window centred on x 25,000.
const QRect kInView(24400, 300, 1200, 700);

// Builds a fragment of `tracks` tracks, each filled with elements whose lengths add up to `pages`,
// and appends each track to `made` when it is given.
QBTSequenceFragmentPtr makeScreen(int tracks, qint64 pages, QList<QBTClipContainerPtr>* made)
{
    // Registers the clip type before any track below is created with its class info.
    ZWClassRegistry::shared().registerClass<BenchSequenceClip>();
    auto screen = std::make_shared<QBTSequenceFragment>(QStringLiteral("Pages"));
    screen->makeDefaultClipContainers();
    for (int t = 0; t < tracks; ++t) {
        auto track = QBTClipContainer::create<QBTTrack>(QStringLiteral("Track %1").arg(t), &BenchSequenceClip::staticClassInfo());
        QList<QBTClipBaseElementPtr> gaps;
        qint64 page = 0;
        // Each track's lengths cycle through 1 to 4 pages, starting at t % 4 + 1, and the last one
        // is clamped to the pages left. For track 0 this gives 1, 2, 3, 4, 1, and the fifth
        // element starts at page 10. A single track instead gets one element covering every page.
        for (int k = 0; page < pages; ++k) {
            const qint64 length = tracks == 1 ? pages : std::min<qint64>(1 + (k + t) % 4, pages - page);
            // The first element is the clip the track already holds, so it is not added again;
            // every later element is created and appended.
            QBTClipBaseElementPtr element = k == 0 ? track->firstActualClip() : VivuLayer::create<BenchSequenceClip>(track->name());
            if (k > 0)
                track->addClip(element);
            element->setDurationInClipPoints(length);
            // An element becomes a gap only when (k + t) % 5 == 4, it is one page long, and it is
            // not on the final page. In track 0 that is k = 4, the one-page element at page 10.
            if ((k + t) % 5 == 4 && length == 1 && page + 1 < pages)
                gaps.append(element);
            page += length;
        }
        // Gaps are removed only after the whole track is filled, so the lengths and positions
        // above are computed as if there were no gaps.
        for (const QBTClipBaseElementPtr& gap : std::as_const(gaps))
            track->liftDeleteClip(gap);
        screen->addClipContainer(track);
        if (made)
            made->append(track);
    }
    return screen;
}

// With one track, makeScreen gives a single element that spans all 10,000 pages.
struct LongTimeline {
    LongTimeline()
    {
        screen = makeScreen(1, kLongPages, nullptr);
        manager.setTimeline(screen.get());
        // The width is computed once here, so each timed query runs after a first call, and
        // frameAtLastX and visibleFramesAtTheEnd can use the stored width.
        width = manager.widthOfTimelineWithEventInfo();
    }
    QBTSequenceFragmentPtr screen;
    QBTTimelineLayoutManager manager;
    double width = 0.0;
};

// The timeline is built lazily on first use, before any timed loop, and is then shared by the
// three layout benchmarks.
LongTimeline& longTimeline()
{
    static LongTimeline timeline;
    return timeline;
}

// The baseline: all 10,000 labels measured with the labels' own font.
void measureLabels(benchmark::State& state)
{
    QStringList labels;
    for (qint64 page = 0; page < kLongPages; ++page)
        labels.append(QStringLiteral("Page %1").arg(page + 1));
    const QFont font = QBTTimelineLayoutManager::labelAttributes().font;
    for (auto _ : state) {
        // The metrics object is created inside the timed loop, so its cost counts in each
        // iteration.
        const QFontMetricsF metrics(font);
        double sum = 0.0;
        for (const QString& label : std::as_const(labels))
            sum += std::ceil(metrics.horizontalAdvance(label) + 8.0) + std::ceil(metrics.height() + 2.0);
        benchmark::DoNotOptimize(sum);
    }
}

void totalWidth(benchmark::State& state)
{
    LongTimeline& t = longTimeline();
    for (auto _ : state)
        benchmark::DoNotOptimize(t.manager.widthOfTimelineWithEventInfo());
}

void frameAtLastX(benchmark::State& state)
{
    LongTimeline& t = longTimeline();
    for (auto _ : state)
        benchmark::DoNotOptimize(t.manager.frameIndexAtTimelineXPosition(t.width - 1.0));
}

void visibleFramesAtTheEnd(benchmark::State& state)
{
    LongTimeline& t = longTimeline();
    // The 5,000-entry buffer and its capacity are passed together, so the query can write at most
    // that many frames.
    std::vector<QBTVisibleFrame> frames(5000);
    for (auto _ : state)
        benchmark::DoNotOptimize(t.manager.getVisibleFrames(QRectF(t.width - 1000.0, 0.0, 1000.0, 30.0), frames.data(), 5000));
}

struct Grid {
    Grid()
    {
        screen = makeScreen(kTracks, kGridPages, &tracks);
        group = screen->clipContainerGroups().first();
        view = std::make_unique<QBTSequenceView>();
        // Every track is made visible in the fragment's first group, and that group is expanded,
        // so all 50 rows are laid out.
        view->visibleTracksByGroup()[group->name()] = tracks;
        view->setExpandedGroups({group.get()});
        // The width is 500 pages × 100 points + 20 = 50,020. The height is 25 points per track
        // plus 25 per group, for example 1,275 with one group.
        view->resize(int(kGridPages * 100 + 20), int((tracks.size() + screen->clipContainerGroups().size()) * 25));
        view->setFragment(screen);
        image = QImage(kInView.size(), QImage::Format_ARGB32_Premultiplied);
    }
    QBTSequenceFragmentPtr screen;
    QBTClipContainerGroupPtr group;
    QList<QBTClipContainerPtr> tracks;
    std::unique_ptr<QBTSequenceView> view;
    QImage image;
};

Grid& grid()
{
    static Grid g;
    return g;
}

void paintGrid(benchmark::State& state)
{
    Grid& g = grid();
    for (auto _ : state) {
        // The image is cleared every iteration so each render starts from transparent pixels.
        g.image.fill(Qt::transparent);
        // Only the kInView region is rendered, placed at the image's origin. Without
        // DrawWindowBackground, Qt does not paint the widget's background.
        g.view->render(&g.image, QPoint(), QRegion(kInView), QWidget::DrawChildren);
    }
}

void paintPlainCells(benchmark::State& state)
{
    Grid& g = grid();
    const QFont font = ZWSystemFontOfSize(10.0);
    const QColor fill = ZWRGBColor(0.31, 0.52, 0.57, 0.8);
    const QPen outline(ZWGreyColor(0.0, 0.4), 1.0);
    for (auto _ : state) {
        g.image.fill(Qt::transparent);
        QPainter painter(&g.image);
        painter.setRenderHint(QPainter::Antialiasing);
        // Shifting by the window's top-left maps view coordinates into the 1,200 × 700 image.
        painter.translate(-kInView.topLeft());
        painter.setFont(font);
        for (qsizetype t = 0; t < g.tracks.size(); ++t) {
            // Track t's row starts at (t + 1) × 25, leaving one 25-point row above the first
            // track.
            const double y = double(t + 1) * 25.0 + 0.5;
            // Rows entirely outside the window's height are skipped. With top 300 and bottom 999,
            // tracks 10 (y 275.5) to 38 (y 975.5) are drawn.
            if (y + 25.0 < kInView.top() || y > kInView.bottom())
                continue;
            const auto& track = static_cast<const QBTTrack&>(*g.tracks[t]);
            qint64 page = 0;
            for (const QBTClipBaseElementPtr& entry : track.clipsAndGaps()) {
                // A null entry is a gap and counts as one page.
                const qint64 length = entry ? entry->durationInClipPoints() : 1;
                const QRectF cell(double(page) * 100.0 + 1.5, y, double(length) * 100.0, 24.0);
                // The page is advanced before the skip, so the cells after a gap or an off-screen
                // cell keep their positions.
                page += length;
                if (!entry || !cell.intersects(kInView))
                    continue;
                QPainterPath path;
                path.addRoundedRect(cell, 3.0, 3.0);
                painter.fillPath(path, fill);
                painter.strokePath(path, outline);
                painter.setPen(ZWGreyColor(1.0, 0.95));
                // Each label is the track's name, the same name each element is created with.
                painter.drawText(cell.adjusted(7.0, 4.0, -1.0, 0.0), int(Qt::AlignLeft | Qt::AlignTop), track.name());
            }
        }
    }
}

void rebuildHoverRectangles(benchmark::State& state)
{
    Grid& g = grid();
    for (auto _ : state)
        g.view->_resetTrackingAreas();
    // The counter reports the size of the hover rectangles left by the last of the three rebuilds.
    state.counters["rectangles"] = double(g.view->hoverRects().size());
}

BENCHMARK(measureLabels)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(totalWidth)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(frameAtLastX)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(visibleFramesAtTheEnd)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(paintGrid)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(paintPlainCells)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(rebuildHoverRectangles)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    // Falls back to the offscreen platform unless a platform is already chosen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    return PlinthBenchMain(argc, argv, [](const PlinthBenchReporter& results) {
        const double labels = results.realTime("measureLabels");
        // Each ratio is printed only when its times are positive, so a skipped or filtered-out
        // baseline prints nothing and nothing is divided by zero.
        if (labels > 0) {
            // Times are multiplied by 1,000 to print them as milliseconds.
            std::printf("\n%lld pages, measuring the labels once %.2f ms:\n", kLongPages, labels * 1000);
            for (const char* name : {"totalWidth", "frameAtLastX", "visibleFramesAtTheEnd"}) {
                const double t = results.realTime(name);
                if (t > 0)
                    std::printf("  %-22s %.2f ms, ratio %.3f (target at most 0.2)\n", name, t * 1000, t / labels);
            }
        }
        const double grid = results.realTime("paintGrid");
        const double plain = results.realTime("paintPlainCells");
        if (grid > 0 && plain > 0)
            std::printf("%d tracks x %lld pages in view: grid %.2f ms, plain cells %.2f ms, ratio %.2f (target at most 3)\n",
                        kTracks, kGridPages, grid * 1000, plain * 1000, grid / plain);
        const double hover = results.realTime("rebuildHoverRectangles");
        if (hover > 0)
            std::printf("one rebuild of the hover rectangles: %.2f ms\n", hover * 1000);
    });
}
