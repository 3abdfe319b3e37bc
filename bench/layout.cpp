// The layout engine: one screen laid out for every format code of the format table.
//
// A screen of N elements: half in the flow group (following and advancing the flow), a tenth with a
// left rule on a vertical screen guide, a tenth with a content size and a rule offset overridden for
// several formats, the rest pinned to the screen's edges. Measured per N: one layout pass for each of
// the 30 format codes (1-24, 0x1000, 0x2000, 0x2001, 0x3000, 0x3001, 0x4000), against a baseline in
// the same run: one walk over the same layout order, per format, that only reads every element's rules
// and overrides.
//
//   bench_layout --benchmark_repetitions=7 --benchmark_enable_random_interleaving=true
//                --benchmark_report_aggregates_only=true
//
// Printed at the end: layout / baseline at N = 1,000 (target at most 10) and the growth of the layout
// from N = 100 to 1,000 and from 1,000 to 10,000 (target at most 12 per tenfold step).

#include "BenchLayoutScreen.h"
#include "PlinthBenchReporter.h"
#include "QBTClipBaseElement.h"
#include "QBTFragment.h"
#include "QBTLayoutRule.h"
#include "QBTScreenGuide.h"
#include "QBTScreenTypes.h"
#include "QBTSingleClipContainer.h"

#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

const QList<QBTMobileScreenFormat>& formatCodes()
{
    static const QList<QBTMobileScreenFormat> codes = [] {
        QList<QBTMobileScreenFormat> list;
        for (QBTMobileScreenFormat f = 1; f <= 24; ++f)
            list.append(f);
        list += {0x1000, 0x2000, 0x2001, 0x3000, 0x3001, 0x4000};
        return list;
    }();
    return codes;
}

QBTLayoutRulePtr rule(quint64 edge, quint64 constrainer, double points)
{
    return BenchLayoutRule(edge, constrainer, points);
}

std::shared_ptr<BenchLayoutFragment> makeScreen(int count)
{
    auto screen = std::make_shared<BenchLayoutFragment>(QStringLiteral("Bench"));
    auto guide = QBTScreenGuide::screenGuideParallelToYAxisAtPosition(120, 18);
    screen->addScreenGuide(guide);
    const QBTClipContainerGroupPtr front = screen->clipContainerGroupNamed(QStringLiteral("Foreground"));
    const QBTClipContainerGroupPtr flow = screen->clipContainerGroupNamed(QStringLiteral("Scroll Flow"));
    for (int i = 0; i < count; ++i) {
        auto container = QBTClipContainer::create<QBTSingleClipContainer>(QStringLiteral("Item %1").arg(i),
                                                                          &QBTClipBaseElement::staticClassInfo());
        const QBTClipBaseElementPtr element = container->clip();
        element->setContentSizeInPoints(QSizeF(40 + i % 7, 20 + i % 5));
        if (i % 2 == 0) {
            element->addLayoutRule(rule(QBTLayoutEdgeTop, QBTLayoutConstrainerLayoutFlow, 2));
            element->addLayoutRule(rule(QBTLayoutEdgeLeft, QBTLayoutConstrainerScreen, 4));
            element->addLayoutRule(rule(QBTLayoutEdgeRight, QBTLayoutConstrainerScreen, -4));
            element->setFollowsLayoutFlow(true);
            element->setContributesToLayoutFlow(true);
            flow->insertClipContainer(container, flow->contents().size());
        } else {
            if (i % 10 == 1) {
                auto onGuide = rule(QBTLayoutEdgeLeft, QBTLayoutConstrainerCustom, 3);
                onGuide->setCustomConstrainer(guide);
                element->addLayoutRule(onGuide);
            } else {
                element->addLayoutRule(rule(QBTLayoutEdgeLeft, QBTLayoutConstrainerScreen, 10));
            }
            auto top = rule(QBTLayoutEdgeTop, QBTLayoutConstrainerScreen, 30 + i % 50);
            if (i % 10 == 3) {
                auto sizes = std::make_shared<QBTScreenFormatPropertyOverride>();
                auto offsets = std::make_shared<QBTScreenFormatPropertyOverride>();
                for (const QBTMobileScreenFormat f : {2, 10, 18, 16, 0x3000}) {
                    sizes->setSize(QSizeF(60, 30), f);
                    offsets->setDouble(12, f);
                }
                element->setContentSizeInPointsOverride(sizes);
                top->setPointOffsetFromConstrainerOverride(offsets);
            }
            element->addLayoutRule(top);
            front->insertClipContainer(container, front->contents().size());
        }
        screen->containers.append(container);
    }
    screen->clipContainersDidChange();
    return screen;
}

// What every pass has to read anyway: the layout order, each element's rules and its overrides.
double readRulesAndOverrides(const QBTFragment& screen, QBTMobileScreenFormat format)
{
    double sum = 0;
    for (const QBTClipBaseElementPtr& element : screen.layoutOrderedClips()) {
        bool contributes = element->contributesToLayoutFlow();
        if (const auto o = element->contributesToLayoutFlowOverride())
            o->getBool(&contributes, format);
        bool follows = element->followsLayoutFlow();
        if (const auto o = element->followsLayoutFlowOverride())
            o->getBool(&follows, format);
        QSizeF size = element->contentSizeInPoints();
        if (const auto o = element->contentSizeInPointsOverride())
            o->getSize(&size, format);
        sum += size.width() + (contributes ? 1 : 0) + (follows ? 1 : 0);
        for (const QBTLayoutRulePtr& r : element->layoutRules()) {
            double points = r->pointOffsetFromConstrainer();
            if (const auto o = r->pointOffsetFromConstrainerOverride())
                o->getDouble(&points, format);
            sum += points + double(r->affectedEdge() + r->constrainer()) + r->screenProportionalOffsetFromConstrainer() +
                   r->gridProportionalOffsetFromConstrainer();
        }
    }
    return sum;
}

void BM_ReadRules(benchmark::State& state)
{
    const auto screen = makeScreen(int(state.range(0)));
    for (auto _ : state) {
        for (const QBTMobileScreenFormat format : formatCodes())
            benchmark::DoNotOptimize(readRulesAndOverrides(*screen, format));
    }
}
BENCHMARK(BM_ReadRules)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LayoutAllFormats(benchmark::State& state)
{
    const auto screen = makeScreen(int(state.range(0)));
    for (auto _ : state) {
        for (const QBTMobileScreenFormat format : formatCodes())
            screen->performClipLayoutForFormat(format);
        benchmark::DoNotOptimize(screen->computedLayoutExtent());
    }
}
BENCHMARK(BM_LayoutAllFormats)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

void printSummary(const PlinthBenchReporter& reporter)
{
    const double base = reporter.realTime("BM_ReadRules/1000");
    const double small = reporter.realTime("BM_LayoutAllFormats/100");
    const double medium = reporter.realTime("BM_LayoutAllFormats/1000");
    const double large = reporter.realTime("BM_LayoutAllFormats/10000");
    if (!(base > 0) || !(small > 0) || !(medium > 0) || !(large > 0))
        return;
    std::printf("\n30 formats, N = 1,000: layout %.2f ms, baseline %.2f ms, ratio %.2f (target at most 10)\n",
                medium * 1e3, base * 1e3, medium / base);
    std::printf("growth: N = 100 %.2f ms, 1,000 %.2f ms (x%.2f), 10,000 %.2f ms (x%.2f) (target at most 12 each)\n",
                small * 1e3, medium * 1e3, medium / small, large * 1e3, large / medium);
}

} // namespace

int main(int argc, char** argv)
{
    QBTScreensRegisterTypes();
    return PlinthBenchMain(argc, argv, printSummary);
}
