// The sheet editor on a large sheet: 10,000 rows × 20 text columns, in a window of 1200 × 800 on the
// offscreen platform. Measured:
//   - show: setting the sheet in a fresh editor (columns, rows) and the window's first paint;
//   - reload (the baseline, in the same run): the table's whole reload and the paint it causes, as
//     after a command;
//   - cell edit: the end of one cell's edit (the sheet takes the text, the change notifications, the
//     one cell's update) and the paint it causes;
//   - cell edit in a project: the same with the sheet in a project (one undo step, the screen in
//     editing laid out again and its change notification; no target).
//
//   bench_sheet_editor --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
//
// Printed at the end: show, and cell edit / reload (target: at most 0.05).

#include "BrevaneInitialize.h"
#include "PlinthBenchReporter.h"
#include "QBTAppPatch.h"
#include "QBTDataSheetNode.h"
#include "QBTDocument.h"
#include "QBTSheetEditorTableModel.h"
#include "QBTSheetEditorTableView.h"
#include "QBTSheetEditorWindowController.h"
#include "ZWUndoManager.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

constexpr int kRows = 10000;
constexpr int kColumns = 20;

struct BenchSheet {
    BenchSheet()
    {
        document = std::make_shared<QBTDocument>();
        sheet = std::make_shared<QBTDataSheetNode>(QStringLiteral("Large"));
        QVariantList rows;
        for (int r = 0; r < kRows; ++r) {
            QVariantMap cells;
            for (int c = 0; c < kColumns; ++c)
                cells.insert(QStringLiteral("column %1").arg(c, 2, 10, QLatin1Char('0')), QStringLiteral("r%1 c%2").arg(r).arg(c));
            rows.append(cells);
        }
        sheet->parseRowsFromJSONArray(rows);
        inProject = std::make_shared<QBTDataSheetNode>(QStringLiteral("Large"));
        inProject->parseRowsFromJSONArray(rows);
        document->appPatch()->addNode(inProject);
        document->undoManager()->setLevelsOfUndo(10);
    }
    std::shared_ptr<QBTDocument> document;
    QBTDataSheetNodePtr sheet;
    QBTDataSheetNodePtr inProject;
};

BenchSheet& bench()
{
    static BenchSheet* made = [] {
        BrevaneInitialize(0, 0, nullptr);
        return new BenchSheet;
    }();
    return *made;
}

// What the window paints of what changed.
void paint(QBTSheetEditorWindowController&)
{
    QApplication::processEvents();
}

void show(benchmark::State& state)
{
    BenchSheet& b = bench();
    for (auto _ : state) {
        state.PauseTiming();
        auto editor = std::make_unique<QBTSheetEditorWindowController>();
        editor->window()->resize(1200, 800);
        editor->window()->show();
        QApplication::processEvents();
        state.ResumeTiming();
        editor->setDataSheet(b.sheet);
        paint(*editor);
        state.PauseTiming();
        editor.reset();
        state.ResumeTiming();
    }
}

struct ShownSheet {
    explicit ShownSheet(const QBTDataSheetNodePtr& sheet)
    {
        editor.window()->resize(1200, 800);
        editor.window()->show();
        editor.setDataSheet(sheet);
        paint(editor);
    }
    QBTSheetEditorWindowController editor;
};

void reload(benchmark::State& state)
{
    ShownSheet shown(bench().sheet);
    for (auto _ : state) {
        shown.editor.reloadTable();
        paint(shown.editor);
    }
}

void editCells(benchmark::State& state, const QBTDataSheetNodePtr& sheet)
{
    ShownSheet shown(sheet);
    QBTSheetEditorTableModel* model = shown.editor.tableModel();
    int round = 0;
    for (auto _ : state) {
        const QModelIndex cell = model->index(round % 30, round % kColumns);
        model->setData(cell, QStringLiteral("edit %1").arg(round++), Qt::EditRole);
        paint(shown.editor);
    }
}

void cellEdit(benchmark::State& state)
{
    editCells(state, bench().sheet);
}

void cellEditInProject(benchmark::State& state)
{
    editCells(state, bench().inProject);
}

BENCHMARK(show)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(reload)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(cellEdit)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(cellEditInProject)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    return PlinthBenchMain(argc, argv, [](const PlinthBenchReporter& results) {
        const double shown = results.realTime("show");
        const double base = results.realTime("reload");
        const double edit = results.realTime("cellEdit");
        const double inProject = results.realTime("cellEditInProject");
        std::printf("\n%d rows × %d columns\n", kRows, kColumns);
        if (shown > 0)
            std::printf("  show       %8.2f ms\n", shown * 1000);
        if (base > 0 && edit > 0)
            std::printf("  reload     %8.2f ms (baseline)\n  cell edit  %8.2f ms  ratio %.3f (target at most 0.05)\n",
                        base * 1000, edit * 1000, edit / base);
        if (inProject > 0)
            std::printf("  cell edit in a project (undo step, screen laid out) %8.2f ms (no target)\n", inProject * 1000);
    });
}
