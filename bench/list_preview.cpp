// Drawing a list element's preview on the canvas.
//
// A list 300 × 300 px on an iPhone screen shows a stencil 300 × 60 px (a pattern under a text linked to
// the sheet's "title" column) once per row of its data sheet; five items fit its frame. Measured: one
// drawing of the preview (the preview marked out of date, then the layout hook that draws it) with a
// sheet of 5 rows and with a sheet of 1,000 rows, in the same run.
//
//   bench_list_preview --benchmark_repetitions=11 --benchmark_enable_random_interleaving=true
//                      --benchmark_report_aggregates_only=true
//
// The ratio of the two is printed at the end (target: 1,000 rows at most 3 × 5 rows).

#include "PlinthBenchReporter.h"
#include "QBTAppPatch.h"
#include "QBTAppPatchRootNode.h"
#include "QBTDataSheetNode.h"
#include "QBTExpandingTextClip.h"
#include "QBTGridContainerClip.h"
#include "QBTLayoutRule.h"
#include "QBTMenuFragment.h"
#include "QBTNestableFragment.h"
#include "QBTPatternClip.h"
#include "QBTScreenTypes.h"
#include "QBTSheetRow.h"
#include "QBTSingleClipContainer.h"

#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

constexpr QBTMobileScreenFormat kFormat = 18;

// An element of the class on the screen at `pixels` of the format.
template <class T> std::shared_ptr<T> place(QBTMenuFragment& screen, const QString& name, const QRectF& pixels)
{
    const double ppp = QBTMobileScreenFormatPixelsPerPoint(kFormat);
    auto container = QBTClipContainer::create<QBTSingleClipContainer>(name, &T::staticClassInfo());
    screen.addClipContainer(container);
    auto element = std::dynamic_pointer_cast<T>(container->clip());
    element->setContentSizeInPoints(pixels.size() / ppp);
    element->setLayoutRules({});
    for (const auto& [edge, offset] : {std::pair{QBTLayoutEdgeTop, pixels.y()}, std::pair{QBTLayoutEdgeLeft, pixels.x()}}) {
        auto rule = QBTLayoutRule::layoutRuleForScreenEdge(edge);
        rule->setPointOffsetFromConstrainer(offset / ppp);
        element->addLayoutRule(rule);
    }
    return element;
}

struct ListScreen {
    std::shared_ptr<QBTAppPatch> graph = std::make_shared<QBTAppPatch>();
    QBTMenuFragmentPtr host = std::make_shared<QBTMenuFragment>(QStringLiteral("Host"));
    QBTGridContainerClipPtr list;

    explicit ListScreen(int rows)
    {
        const double ppp = QBTMobileScreenFormatPixelsPerPoint(kFormat);
        graph->addNode(std::make_shared<QBTAppPatchRootNode>(QStringLiteral("_root")));
        host->makeDefaultClipContainers();
        graph->addNode(host);
        auto stencil = std::make_shared<QBTNestableFragment>(QStringLiteral("Row"));
        stencil->makeDefaultClipContainers();
        stencil->setContentSizeInPoints(QSizeF(300, 60) / ppp);
        graph->addNode(stencil);
        place<QBTPatternClip>(*stencil, QStringLiteral("background"), QRectF(0, 0, 300, 60));
        place<QBTExpandingTextClip>(*stencil, QStringLiteral("title"), QRectF(10, 10, 280, 40));
        auto sheet = std::make_shared<QBTDataSheetNode>(QStringLiteral("Items"));
        for (int i = 0; i < rows; ++i)
            sheet->addSheetRow(std::make_shared<QBTSheetRow>(QVariantMap{{QStringLiteral("title"), QStringLiteral("Item %1").arg(i)}}));
        graph->addNode(sheet);
        list = place<QBTGridContainerClip>(*host, QStringLiteral("List"), QRectF(0, 100, 300, 300));
        list->setNestedFragment(stencil);
        list->setTakeContentsFromDataSheet(true);
        list->setSourceDataSheet(sheet);
        host->applyScreenFormat(kFormat);
    }
};

void BM_DrawListPreview(benchmark::State& state)
{
    ListScreen screen(int(state.range(0)));
    for (auto _ : state) {
        // Any change of the display settings marks the preview for drawing again.
        screen.list->setGridTopMargin(0);
        screen.list->renderContentForLayoutWithSize(QSizeF(300, 300), kFormat);
    }
}
BENCHMARK(BM_DrawListPreview)->Arg(5)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

void printSummary(const PlinthBenchReporter& reporter)
{
    const double small = reporter.realTime("BM_DrawListPreview/5");
    const double large = reporter.realTime("BM_DrawListPreview/1000");
    if (!(small > 0) || !(large > 0))
        return;
    std::printf("\nlist preview, 5 items shown: 5 rows %.2f ms, 1,000 rows %.2f ms, ratio %.2f (target at most 3)\n",
                small * 1e3, large * 1e3, large / small);
}

} // namespace

int main(int argc, char** argv)
{
    QBTScreensRegisterTypes();
    return PlinthBenchMain(argc, argv, printSummary);
}
