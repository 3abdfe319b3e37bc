// Clearing stale published-action targets when a screen's containers change.
//
// A screen double holds N single containers; each element runs one published action (kind 1025) of
// the next element, which stays on the screen. One container-change notification makes every
// container check its steps against the screen; the screen answers containsClip from a set, as the
// real screen must. Measured: one notification at N = 100 and N = 1,000.
//
//   bench_containers --benchmark_repetitions=21 --benchmark_enable_random_interleaving=true
//                    --benchmark_report_aggregates_only=true
//
// The ratio of the two is printed at the end (target: N = 1,000 at most 12 × N = 100).

#include "PlinthBenchReporter.h"
#include "QBTClipBaseElement.h"
#include "QBTCustomInteractEventAction.h"
#include "QBTElementTypes.h"
#include "QBTFragmentTraits.h"
#include "QBTInteractEventDescriptor.h"
#include "QBTProjectNotifications.h"
#include "QBTSingleClipContainer.h"
#include "ZWNotificationCenter.h"

#include <benchmark/benchmark.h>
#include <QSet>
#include <cstdio>

namespace {

class BenchScreen : public ZWObject, public QBTFragmentTraits {
    ZW_OBJECT(BenchScreen, ZWObject)
public:
    QSet<const QBTClipBaseElement*> held;
    QList<QBTSingleClipContainerPtr> containers;

    QString fragmentName() const override { return QStringLiteral("Bench"); }
    QBTAppRootNodeTraits* overrideAppPatchRootNode() const override { return nullptr; }
    QBTAppPatchTraits* appPatch() const override { return nullptr; }
    bool containsClip(const QBTClipBaseElement* element) const override { return held.contains(element); }
    QStringList clipContainerNames() const override { return {}; }
};
ZW_DEFINE_CLASS(BenchScreen, ZWObject)

std::shared_ptr<BenchScreen> makeScreen(int count)
{
    auto screen = std::make_shared<BenchScreen>();
    for (int i = 0; i < count; ++i) {
        auto container = QBTClipContainer::create<QBTSingleClipContainer>(
            QStringLiteral("Item %1").arg(i), &QBTClipBaseElement::staticClassInfo());
        container->setOwner(screen);
        screen->held.insert(container->clip().get());
        screen->containers.append(container);
    }
    for (int i = 0; i < count; ++i) {
        auto step = std::make_shared<QBTInteractEventDescriptor>();
        step->setEventAction(QBTInteractEventActionElementAction);
        step->setTargetInProject(std::make_shared<QBTCustomInteractEventAction>(
            QStringLiteral("act"), screen->containers[(i + 1) % count]->clip()));
        screen->containers[i]->clip()->setInteractEvents(
            std::make_shared<QBTInteractEventSequence>(QList<QBTInteractEventDescriptorPtr>{step}),
            QBTTouchInteractionTap);
    }
    return screen;
}

void BM_ContainersWereModified(benchmark::State& state)
{
    const auto screen = makeScreen(int(state.range(0)));
    for (auto _ : state)
        ZWNotificationCenter::defaultCenter().post(kQBTFragmentClipContainersWereModifiedNotification, screen.get());
    for (const auto& container : screen->containers)
        container->teardown();
}
BENCHMARK(BM_ContainersWereModified)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond)->UseRealTime();

void printSummary(const PlinthBenchReporter& reporter)
{
    const double small = reporter.realTime("BM_ContainersWereModified/100");
    const double large = reporter.realTime("BM_ContainersWereModified/1000");
    if (!(small > 0) || !(large > 0))
        return;
    std::printf("\none notification: N = 100 %.1f us, N = 1,000 %.1f us, ratio %.2f (target at most 12)\n",
                small * 1e6, large * 1e6, large / small);
}

} // namespace

int main(int argc, char** argv)
{
    QBTElementsRegisterTypes();
    return PlinthBenchMain(argc, argv, printSummary);
}
