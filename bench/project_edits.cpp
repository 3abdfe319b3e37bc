// Building a project of many linked screens, and editing it, at 100, 200 and 400 screens.
//
// Building: a new project (its localization sheet included) gets N screens of four elements each
// (three buttons and a fixed text), every screen named through the graph's name check, added to the
// graph, its link port connected to the next screen's (as bench_package links them), and the graph's
// modified notification posted after each, as the project window does for a new block.
//
// Editing, through the document's undo manager, each step posting what the editors post: the title of
// one button of a middle screen changed (its text, the localization sheet's row, the graph's and the
// screen's notifications), a button added to that screen and taken away again (the editor's addition
// step), both steps undone, redone and undone again.
//
// Printed at the end: the time of each per N and its growth per doubling of the screens (100 -> 200 ->
// 400), against the target of at most x2.2, with the machine's load.
//
//   bench_project_edits --benchmark_repetitions=3 --benchmark_report_aggregates_only=true

#include "PlinthBenchReporter.h"
#include "QBTAdditionUndo.h"
#include "QBTAppPatch.h"
#include "QBTButtonClip.h"
#include "QBTClipContainerGroup.h"
#include "QBTDocument.h"
#include "QBTFixedTextClip.h"
#include "QBTLocalizationSheetNode.h"
#include "QBTMenuFragment.h"
#include "QBTProjectNotifications.h"
#include "QBTScreenTypes.h"
#include "QBTSingleClipContainer.h"
#include "VivuLayer.h"
#include "VivuTextNode.h"
#include "ZWNotificationCenter.h"
#include "ZWUndoManager.h"

#include <QCoreApplication>
#include <QFile>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <string>

namespace projectedits_bench {

struct EditedProject {
    std::unique_ptr<QBTDocument> document;
    QList<std::shared_ptr<QBTMenuFragment>> screens;
};

void postGraphModified(QBTAppPatch& graph, const QVariantMap& info = {})
{
    ZWNotificationCenter::defaultCenter().post(kQBTDocumentAppPatchWasModifiedNotification, ZWObjectRef(&graph), info);
}

QBTClipContainerPtr makeButton(const QString& name)
{
    return QBTClipContainer::create<QBTSingleClipContainer>(name, &QBTButtonClip::staticClassInfo());
}

EditedProject buildProject(int count)
{
    EditedProject project;
    project.document = std::make_unique<QBTDocument>();
    const std::shared_ptr<QBTAppPatch> graph = project.document->appPatchPtr();
    std::shared_ptr<QBTMenuFragment> previous;
    for (int s = 0; s < count; ++s) {
        auto screen = std::make_shared<QBTMenuFragment>(graph->validateNodeName(QStringLiteral("Screen"), 0));
        screen->makeDefaultClipContainers();
        for (int e = 0; e < 3; ++e)
            screen->addClipContainer(makeButton(QStringLiteral("button %1").arg(e)));
        screen->addClipContainer(
            QBTClipContainer::create<QBTSingleClipContainer>(QStringLiteral("text"), &QBTFixedTextClip::staticClassInfo()));
        graph->addNode(screen);
        if (previous)
            previous->primeInput()->connectToOutput(screen->primeOutput());
        postGraphModified(*graph, {{QStringLiteral("modifiedNode"), ZWVariant(std::static_pointer_cast<ZWObject>(screen))}});
        project.screens.append(screen);
        previous = screen;
    }
    return project;
}

std::shared_ptr<QBTButtonClip> buttonOf(const QBTMenuFragment& screen)
{
    for (const QBTClipContainerPtr& container : screen.clipContainers()) {
        if (auto button = std::dynamic_pointer_cast<QBTButtonClip>(container->firstActualClip()))
            return button;
    }
    return nullptr;
}

// The button's title set as the element inspector sets it: the text, the undo action, the sheet's row
// and the notifications.
void setTitle(QBTDocument& document, const std::shared_ptr<QBTButtonClip>& button, const QString& title)
{
    const std::shared_ptr<VivuLayer> layer = button->textLayer();
    auto* node = layer ? dynamic_cast<VivuTextNode*>(layer->sourceNode().get()) : nullptr;
    if (!node)
        return;
    const QString old = node->text();
    node->setText(title);
    ZWUndoManager* undo = document.undoManager();
    const std::weak_ptr<QBTButtonClip> weak = button;
    undo->registerUndo(ZWObjectRef(button.get()), [&document, weak, old](const QVariant&) {
        if (const std::shared_ptr<QBTButtonClip> held = weak.lock())
            setTitle(document, held, old);
    });
    undo->setActionName(QStringLiteral("Set Title"));
    QBTAppPatch* graph = document.appPatch();
    if (QBTLocalizationSheetNode* sheet = graph->localizationSheet()) {
        sheet->saveLocalizationDataFromClip(*button);
        postGraphModified(*graph, {{QStringLiteral("modifiedNode"), ZWVariant(sheet->sharedAs<ZWObject>())},
                                   {QStringLiteral("modifiedOutsideEditor"), true}});
    }
    layer->ownedNodeWasModified(layer->sourceNode());
    ZWNotificationCenter::defaultCenter().post(kQBTDocumentPatchWasModifiedNotification, ZWObjectRef(layer->owner()));
}

void editProject(EditedProject& project, int round)
{
    QBTDocument& document = *project.document;
    ZWUndoManager& undo = *document.undoManager();
    const std::shared_ptr<QBTMenuFragment> screen = project.screens.at(project.screens.size() / 2);
    QBTAppPatch& graph = *document.appPatch();

    undo.beginUndoGrouping();
    setTitle(document, buttonOf(*screen), QStringLiteral("Title %1").arg(round));
    undo.endUndoGrouping();

    undo.beginUndoGrouping();
    const QBTClipContainerPtr added = makeButton(QStringLiteral("added"));
    screen->addClipContainer(added);
    QBTAdditionUndo::registerClipContainerAddition(undo, screen, {added}, [&graph] { postGraphModified(graph); });
    undo.setActionName(QStringLiteral("Add Button"));
    undo.endUndoGrouping();
    postGraphModified(graph);

    undo.undo();
    undo.undo();
    undo.redo();
    undo.redo();
    undo.undo();
    undo.undo();
}

void BM_BuildProject(benchmark::State& state)
{
    const int count = int(state.range(0));
    for (auto _ : state) {
        EditedProject project = buildProject(count);
        benchmark::DoNotOptimize(project.screens.size());
        state.PauseTiming();
        project = {};
        state.ResumeTiming();
    }
}

void BM_EditProject(benchmark::State& state)
{
    const int count = int(state.range(0));
    EditedProject project = buildProject(count);
    int round = 0;
    for (auto _ : state)
        editProject(project, round++);
}

BENCHMARK(BM_BuildProject)->Arg(100)->Arg(200)->Arg(400)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_EditProject)->Arg(100)->Arg(200)->Arg(400)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.5);

QString machineLoad()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).section(QLatin1Char(' '), 0, 2)
                                          : QStringLiteral("unknown");
}

void printSummary(const PlinthBenchReporter& reporter)
{
    for (const char* measure : {"BM_BuildProject", "BM_EditProject"}) {
        double previous = 0;
        for (const int n : {100, 200, 400}) {
            const double time = reporter.realTime(measure + ("/" + std::to_string(n)));
            if (!(time > 0))
                continue;
            std::printf("%s %d screens: %.3f ms", measure, n, time * 1e3);
            if (previous > 0)
                std::printf(", growth x%.2f (target at most x2.2)", time / previous);
            std::printf("\n");
            previous = time;
        }
    }
    std::printf("load average: %s\n", qPrintable(machineLoad()));
}

} // namespace projectedits_bench

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QBTScreensRegisterTypes();
    QBTAppPatch::setStartScreenMaker(nullptr);
    return PlinthBenchMain(argc, argv, projectedits_bench::printSummary);
}
