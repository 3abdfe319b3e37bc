// The element pane's refresh of a list element (its nested, head and tail block popups, which leave out
// every screen that shows the screen in editing) on
//   - large: a project of 300 blocks in one nesting chain (each block nests the one before);
//   - small, the baseline in the same run: 30 blocks in the same kind of chain.
// The list sits on a screen of its own, so every block is offered and each popup asks about each block.
// A walk that follows the chain again for every block grows with the square of the blocks; the pane's
// test reads each block once per refresh. The target is a ratio of at most 15.
//
//   bench_element_pane --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

#include "BrevaneInitialize.h"
#include "PlinthBenchReporter.h"
#include "QBTAppPatch.h"
#include "QBTClipInspector.h"
#include "QBTDocument.h"
#include "QBTGridContainerClip.h"
#include "QBTMenuFragment.h"
#include "QBTNestableFragment.h"
#include "QBTSampleProject.h"
#include "VivuInspectorDelegate.h"

#include <QApplication>
#include <QMap>
#include <QWidget>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

struct Project {
    std::shared_ptr<QBTDocument> document;
    std::shared_ptr<QBTGridContainerClip> list;
};

// `blocks` blocks, each nesting the one before; a screen with a list of the first block under the
// second as its head and the last as its tail.
Project makeProject(int blocks)
{
    BrevaneInitialize(0, 0, nullptr);
    Project project;
    project.document = QBTMakeEmptySampleDocument(QStringLiteral("Bench"), QStringLiteral("com.example.bench"));
    QBTAppPatch& graph = *project.document->appPatch();
    auto screen = QBTAddSampleScreen(graph, QStringLiteral("Rows"), 0);
    QList<std::shared_ptr<QBTNestableFragment>> chain;
    for (int i = 0; i < blocks; ++i) {
        auto block = QBTAddSampleStencil(graph, QStringLiteral("Block %1").arg(i), QStringLiteral("block"), i + 1);
        if (!chain.isEmpty())
            QBTAddSampleNestedBlock(*block, QStringLiteral("inner"), 0, chain.last());
        chain.append(block);
    }
    project.list = QBTAddSampleList(*screen, QStringLiteral("List"), 100, 300, chain.first(), chain.at(1), nullptr);
    project.list->setTailFragment(chain.last());
    project.document->setFragmentInEditing(screen.get());
    return project;
}

// The pane's host: the document, nothing else.
class Host : public VivuInspectorDelegate {
public:
    explicit Host(QBTDocument* document) : m_document(document) {}
    QBTDocument* documentForInspector(VivuInspector*) override { return m_document; }
    VivuPatch* patchInEditingForInspector(VivuInspector*) override { return nullptr; }
    QList<std::shared_ptr<QBTScreenGuide>> screenGuidesInEffectForInspector(VivuInspector*) override { return {}; }
    QStringList supportedFontsForInspector(VivuInspector*) override { return {QStringLiteral("Helvetica")}; }
    bool updatesAreDisabledForInspector(VivuInspector*) override { return false; }
    void startPickingSessionForInspector(VivuInspector*) override {}
    void endPickingSessionForInspector(VivuInspector*) override {}
    void inspectorDidChangeClipPositionsInSequence(VivuInspector*) override {}
    void inspectorDidChangeFragmentLevelLayoutProperties(VivuInspector*) override {}
    void inspectorDidUpdateProjectLevelVisualProperties(VivuInspector*) override {}
    void inspectorNeedsLayout(VivuInspector*) override {}
    void inspectorDidChangeViewSize(VivuInspector*) override {}
    void inspectorDidUpdateAutoKeyframeableProperties(VivuInspector*, const QVariantMap&) override {}
    void inspectorShowKeyframeEditor(VivuInspector*, bool, const QString&) override {}
    void inspectorToggleKeyframeForParameterNamed(VivuInspector*, const QString&) override {}
    void inspectorDeleteAllKeyframesForParameterNamed(VivuInspector*, const QString&) override {}
    void inspectorShowTorvixEditor(VivuInspector*, bool, const std::shared_ptr<TBNNode>&) override {}
    void inspectorHasTorvixUpdateForNode(VivuInspector*, const std::shared_ptr<TBNNode>&) override {}

private:
    QBTDocument* m_document;
};

// Made once per size (building the chain is no part of what is measured), freed before the program's
// services go.
QMap<int, Project>& madeProjects()
{
    static QMap<int, Project> made;
    return made;
}

void refreshList(benchmark::State& state, int blocks)
{
    QMap<int, Project>& made = madeProjects();
    if (!made.contains(blocks))
        made.insert(blocks, makeProject(blocks));
    const Project& project = made[blocks];
    Host host(project.document.get());
    QBTClipInspector pane;
    pane.setDelegate(&host);
    pane.view()->resize(260, 700);
    pane.inspectObjects({project.list.get()});
    for (auto _ : state)
        pane.updateDisplay();
    state.counters["visited"] = pane.lastContainmentVisitCount();
}

void large(benchmark::State& state)
{
    refreshList(state, 300);
}

void small(benchmark::State& state)
{
    refreshList(state, 30);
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
            std::printf("\nlist element refresh: 300 blocks in a nesting chain %.1f us, 30 blocks %.1f us, "
                        "ratio %.3f (target at most 15)\n",
                        large * 1e6, small * 1e6, large / small);
    }, {benchmark::ConsoleReporter::OO_Defaults, [] { madeProjects().clear(); }});
}
