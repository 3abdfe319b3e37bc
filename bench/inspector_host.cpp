// The inspector panel following selections: the changes screen → element → another element → screen,
// each posted as the canvas posts it and followed by the event-loop turn that repacks the list, on
//   - large: a project of 300 screens and 2,000 elements (the selection on its first screen);
//   - small, the baseline in the same run: 3 screens and 20 elements.
// Classification and sections must not grow with the project: the target is a ratio of at most 3.
//
//   bench_inspector_host --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

#include "BrevaneInitialize.h"
#include "PlinthBenchReporter.h"
#include "QBTAppPatch.h"
#include "QBTButtonClip.h"
#include "QBTClipContainer.h"
#include "QBTSingleClipContainer.h"
#include "QBTDocument.h"
#include "QBTInspectorViewController.h"
#include "QBTMenuFragment.h"
#include "QBTProjectNotifications.h"
#include "QBTSampleProject.h"
#include "ZWNotificationCenter.h"

#include <QApplication>
#include <QMap>
#include <QWidget>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

struct Project {
    std::shared_ptr<QBTDocument> document;
    std::shared_ptr<QBTMenuFragment> screen;
    std::shared_ptr<QBTButtonClip> a;
    std::shared_ptr<QBTButtonClip> b;
};

// `screens` screens sharing `elements` buttons as evenly as they go.
Project makeProject(int screens, int elements)
{
    BrevaneInitialize(0, 0, nullptr);
    Project project;
    project.document = QBTMakeEmptySampleDocument(QStringLiteral("Bench"), QStringLiteral("com.example.bench"));
    QBTAppPatch& graph = *project.document->appPatch();
    QList<std::shared_ptr<QBTMenuFragment>> made;
    for (int i = 0; i < screens; ++i)
        made.append(QBTAddSampleScreen(graph, QStringLiteral("Screen %1").arg(i), i));
    // Buttons placed as the palette places them (the sample's helper also saves each title to the
    // localization sheet, which every element hears: quadratic in the elements, and no part of this).
    for (int i = 0; i < elements; ++i) {
        auto container = QBTClipContainer::create<QBTSingleClipContainer>(QStringLiteral("Button %1").arg(i),
                                                                          &QBTButtonClip::staticClassInfo());
        made[i % screens]->addClipContainer(container);
        auto button = std::dynamic_pointer_cast<QBTButtonClip>(container->clip());
        if (i == 0)
            project.a = button;
        if (i == screens)
            project.b = button;
    }
    project.screen = made.first();
    project.document->setFragmentInEditing(project.screen.get());
    return project;
}

void post(const Project& project, const std::shared_ptr<QBTButtonClip>& element)
{
    QVariantList clips;
    if (element)
        clips.append(ZWVariant(element));
    ZWNotificationCenter::defaultCenter().post(kQBTDocumentProjectLevelSelectionDidChangeNotification,
                                               ZWObjectRef(project.document.get()),
                                               {{QStringLiteral("selectedProjectNodes"), QVariantList{ZWVariant(project.screen)}},
                                                {QStringLiteral("selectedClips"), clips}});
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

void selectionChanges(benchmark::State& state, int screens, int elements)
{
    // Made once per size: building 2,000 elements is no part of what is measured.
    static QMap<int, Project> made;
    if (!made.contains(screens))
        made.insert(screens, makeProject(screens, elements));
    const Project& project = made[screens];
    QBTInspectorViewController host;
    host.view()->resize(260, 700);
    host.view()->show();
    host.setDocument(project.document.get());
    for (auto _ : state) {
        post(project, nullptr);
        post(project, project.a);
        post(project, project.b);
        post(project, nullptr);
    }
    host.view()->hide();
}

void large(benchmark::State& state)
{
    selectionChanges(state, 300, 2000);
}

void small(benchmark::State& state)
{
    selectionChanges(state, 3, 20);
}

BENCHMARK(large)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(small)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    return PlinthBenchMain(argc, argv, [](const PlinthBenchReporter& results) {
        const double large = results.realTime("large");
        const double small = results.realTime("small");
        if (large > 0 && small > 0)
            std::printf("\nscreen → element → element → screen: 300 screens and 2,000 elements %.1f us, "
                        "3 screens and 20 elements %.1f us, ratio %.3f (target at most 3)\n",
                        large * 1e6, small * 1e6, large / small);
    });
}
