// The Android fragment writer: N screens of 30 elements each written as fragment classes and layouts, in
// all eight Android formats (portrait and landscape).
//
// Half the elements follow the layout flow, the rest are pinned to the screen's edges; every element is a
// standard widget (a TextView) with its own init code. Measured per N (20 and 40 screens): the writer over
// every screen, against a baseline in the same run on equal terms: the layout passes alone (every screen
// laid out in the same eight formats and put back into its default format, as the writer does) plus writing
// the same bytes, through the same exporter service, into the same number of files.
//
//   bench_android_screens --benchmark_repetitions=7 --benchmark_enable_random_interleaving=true
//                         --benchmark_report_aggregates_only=true
//
// Printed at the end: writer / baseline at 20 screens (target at most 2) and the writer's growth from 20 to
// 40 screens (target at most 2.2).

#include "BenchLayoutScreen.h"
#include "PlinthBenchReporter.h"
#include "QBTAndroidElementExportHooks.h"
#include "QBTAppExporter_AndroidZavira.h"
#include "QBTAppPatch.h"
#include "QBTAppPatchRootNode.h"
#include "QBTClipBaseElement.h"
#include "QBTClipBaseElementExport.h"
#include "QBTExportRegistration.h"
#include "QBTFragment.h"
#include "QBTFragmentWriter_Android.h"
#include "QBTLayoutRule.h"
#include "QBTScreenTypes.h"
#include "QBTSingleClipContainer.h"
#include "VivuTiledPatch.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QTemporaryDir>
#include <QTimeZone>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>

namespace {

constexpr int kElementsPerScreen = 30;

// A text element exported (by its writer) as the platform's TextView.
class BenchTextElement : public QBTClipBaseElement {
    ZW_OBJECT(BenchTextElement, QBTClipBaseElement)
};
ZW_DEFINE_CLASS(BenchTextElement, QBTClipBaseElement)

class BenchTextElementExport : public QBTClipBaseElementExport, public QBTAndroidStandardWidgetHook {
public:
    using Model = BenchTextElement;
    explicit BenchTextElementExport(BenchTextElement& element) : QBTClipBaseElementExport(element) {}
    bool isExportableAsStandardAndroidWidget() const override { return true; }
    std::optional<QVariantMap> exportAsStandardAndroidWidgetWithExporter(QBTAppExporter*, const QString& varName,
                                                                         ZWError*) override
    {
        return QVariantMap{{kQBTAppExportKey_ViewClassName, QStringLiteral("TextView")},
                           {kQBTAppExportKey_ViewLayoutXMLAttrs, QStringLiteral("android:text=\"Item\"\n")},
                           {kQBTAppExportKey_ViewInitString, varName + QStringLiteral(".setText(\"Item\");\n")}};
    }
};

class BenchWriterScreen : public BenchLayoutFragment {
public:
    using BenchLayoutFragment::BenchLayoutFragment;
    QList<QBTClipBaseElementPtr> elements;
};

QBTLayoutRulePtr rule(quint64 edge, quint64 constrainer, double points)
{
    return BenchLayoutRule(edge, constrainer, points);
}

std::shared_ptr<BenchWriterScreen> makeScreen(int index)
{
    auto screen = std::make_shared<BenchWriterScreen>(QStringLiteral("Screen %1").arg(index));
    screen->setDefaultScreenFormat(10);
    const QBTClipContainerGroupPtr front = screen->clipContainerGroupNamed(QStringLiteral("Foreground"));
    const QBTClipContainerGroupPtr flow = screen->clipContainerGroupNamed(QStringLiteral("Scroll Flow"));
    for (int i = 0; i < kElementsPerScreen; ++i) {
        auto element = VivuLayer::create<BenchTextElement>(QStringLiteral("Item %1").arg(i));
        element->setContentSizeInPoints(QSizeF(80 + i % 7, 20 + i % 5));
        auto container = QBTClipContainer::create<QBTSingleClipContainer>(element->name());
        container->setClip(element);
        if (i % 2 == 0) {
            element->addLayoutRule(rule(QBTLayoutEdgeTop, QBTLayoutConstrainerLayoutFlow, 2));
            element->addLayoutRule(rule(QBTLayoutEdgeLeft, QBTLayoutConstrainerScreen, 4));
            element->addLayoutRule(rule(QBTLayoutEdgeRight, QBTLayoutConstrainerScreen, -4));
            element->setFollowsLayoutFlow(true);
            element->setContributesToLayoutFlow(true);
            flow->insertClipContainer(container, flow->contents().size());
        } else {
            element->addLayoutRule(rule(QBTLayoutEdgeLeft, QBTLayoutConstrainerScreen, 10));
            element->addLayoutRule(rule(QBTLayoutEdgeTop, QBTLayoutConstrainerScreen, 30 + i * 3));
            front->insertClipContainer(container, front->contents().size());
        }
        screen->containers.append(container);
        screen->elements.append(element);
    }
    screen->clipContainersDidChange();
    return screen;
}

// A project of `count` screens and an exporter writing into a folder of its own.
struct Project {
    QBTAppPatchPtr graph;
    QList<std::shared_ptr<BenchWriterScreen>> screens;
    QTemporaryDir folder;
    std::unique_ptr<QBTAppExporter_AndroidZavira> exporter;
};

std::unique_ptr<Project> makeProject(int count)
{
    auto project = std::make_unique<Project>();
    project->graph = QBTAppPatch::makeNewProjectGraph(nullptr);
    for (const TBNNodePtr& screen : project->graph->fragments())
        project->graph->deleteNode(screen);
    project->graph->rootNode()->setSupportsPortraitLayouts(true);
    project->graph->rootNode()->setSupportsLandscapeLayouts(true);
    for (int i = 0; i < count; ++i) {
        project->screens.append(makeScreen(i));
        project->graph->addNode(project->screens.last());
    }
    project->exporter = std::make_unique<QBTAppExporter_AndroidZavira>();
    project->exporter->setPackageId(QStringLiteral("com.example.bench"));
    project->exporter->setClock([] { return QDateTime(QDate(2026, 1, 1), QTime(0, 0), QTimeZone::utc()); });
    project->exporter->_initExportStateWithAppPatch(*project->graph, project->folder.path(), {}, false);
    project->exporter->setSourcesPath(project->folder.path());
    return project;
}

QString fragmentName(int index)
{
    return QStringLiteral("Screen%1Fragment").arg(index);
}

void writeScreens(Project& project)
{
    for (int i = 0; i < project.screens.size(); ++i) {
        BenchWriterScreen& screen = *project.screens.at(i);
        QBTFragmentWriter_Android writer;
        writer.setFragment(&screen);
        if (!writer.exportClipsAsAndroidFragment(screen.elements, fragmentName(i), project.exporter.get(), nullptr))
            std::fprintf(stderr, "the writer failed on screen %d\n", i);
    }
}

void BM_WriteScreens(benchmark::State& state)
{
    const auto project = makeProject(int(state.range(0)));
    for (auto _ : state)
        writeScreens(*project);
}
BENCHMARK(BM_WriteScreens)->Arg(20)->Arg(40)->Unit(benchmark::kMillisecond)->UseRealTime();

// The files one writing of the project makes, relative path → text.
std::map<QString, QString> writtenFiles(Project& project)
{
    writeScreens(project);
    std::map<QString, QString> files;
    for (const QString& relative : project.exporter->writtenFiles()) {
        QFile file(QDir(project.folder.path()).filePath(relative));
        if (file.open(QIODevice::ReadOnly))
            files[relative] = QString::fromUtf8(file.readAll());
    }
    return files;
}

void BM_LayoutPassesAndFiles(benchmark::State& state)
{
    const auto project = makeProject(int(state.range(0)));
    const std::map<QString, QString> files = writtenFiles(*project);
    const QList<QBTMobileScreenFormat> formats = QBTFragmentWriter_Android::androidScreenFormats(true, true);
    for (auto _ : state) {
        for (const auto& screen : project->screens) {
            for (const QBTMobileScreenFormat format : formats)
                screen->applyScreenFormat(format);
            screen->applyScreenFormat(screen->defaultScreenFormat());
        }
        for (const auto& [relative, text] : files)
            project->exporter->writeSourceCode(text, relative, nullptr);
    }
}
BENCHMARK(BM_LayoutPassesAndFiles)->Arg(20)->Arg(40)->Unit(benchmark::kMillisecond)->UseRealTime();

void printSummary(const PlinthBenchReporter& reporter)
{
    const double base = reporter.realTime("BM_LayoutPassesAndFiles/20");
    const double writer = reporter.realTime("BM_WriteScreens/20");
    const double twice = reporter.realTime("BM_WriteScreens/40");
    if (!(base > 0) || !(writer > 0) || !(twice > 0))
        return;
    std::printf("\n20 screens of %d elements, 8 formats: writer %.2f ms, baseline %.2f ms, ratio %.2f (target at most 2)\n",
                kElementsPerScreen, writer * 1e3, base * 1e3, writer / base);
    std::printf("growth: 20 screens %.2f ms, 40 screens %.2f ms (x%.2f) (target at most 2.2)\n", writer * 1e3,
                twice * 1e3, twice / writer);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QBTScreensRegisterTypes();
    QBTExportRegisterWriters();
    QBTExportWriterRegistry::shared().registerWriter<BenchTextElementExport>();
    return PlinthBenchMain(argc, argv, printSummary);
}
