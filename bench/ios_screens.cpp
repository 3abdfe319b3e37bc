// The iOS view controller writer: screens of 30 elements written as controllers for all 12 iOS formats.
//
// Each screen lays its elements out with the layout engine (half in the flow, the rest pinned to the
// screen's edges); a small content writer describes every element with its layout descriptor, as element
// descriptions do. Measured: writing 20 and 40 screens (header, implementation and scroll view class),
// against a baseline in the same run: the same layout passes alone (applyScreenFormat over the same
// formats and the default format, per screen) plus writing the same bytes into the same number of files.
//
//   bench_ios_screens --benchmark_repetitions=7 --benchmark_enable_random_interleaving=true
//                     --benchmark_report_aggregates_only=true
//
// Printed at the end: writer / baseline at 20 screens (target at most 2) and the writer at 40 screens
// against 20 (target at most 2.2).

#include "BenchLayoutScreen.h"
#include "PlinthBenchReporter.h"
#include "QBTAppExporter_iOS7.h"
#include "QBTAppPatch.h"
#include "QBTAppPatchRootNode.h"
#include "QBTClipBaseElement.h"
#include "QBTExportRegistration.h"
#include "QBTFragment.h"
#include "QBTFragmentWriter_iOS7.h"
#include "QBTLayoutRule.h"
#include "QBTScreenTypes.h"
#include "QBTSingleClipContainer.h"
#include "ZWStringFormat.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

// One screen to write: its layout fragment and its 30 elements in the order they were made, which
// is the list handed to exportClips for that screen.
struct BenchScreen {
    std::shared_ptr<BenchLayoutFragment> screen;
    QList<QBTClipBaseElementPtr> clips;
};

// Builds a screen of 30 elements of varying content size (element 8 is 41 × 23 points). Even
// indexes go into the flow group, their top edge 2 points below the layout flow and their left
// edge 4 from the screen, and they both follow and extend the flow. Odd indexes go into the
// foreground, pinned to the screen's top when i % 3 is non-zero and to its bottom otherwise, with
// an offset of 8 + i: element 1 sits 9 points from the top, element 3 sits 11 from the bottom.
BenchScreen makeScreen(int index)
{
    BenchScreen made;
    made.screen = std::make_shared<BenchLayoutFragment>(QStringLiteral("Screen %1").arg(index));
    made.screen->setSupportsPortraitLayouts(true);
    made.screen->setSupportsLandscapeLayouts(true);
    // Format 18 is also the key BenchContent reads for "viewFrameForBaseFormat", so the two must
    // stay in step.
    made.screen->setDefaultScreenFormat(18);
    const QBTClipContainerGroupPtr front = made.screen->clipContainerGroupNamed(QStringLiteral("Foreground"));
    const QBTClipContainerGroupPtr flow = made.screen->clipContainerGroupNamed(QStringLiteral("Scroll Flow"));
    for (int i = 0; i < 30; ++i) {
        auto container = QBTClipContainer::create<QBTSingleClipContainer>(QStringLiteral("Item %1").arg(i),
                                                                          &QBTClipBaseElement::staticClassInfo());
        const QBTClipBaseElementPtr element = container->clip();
        element->setContentSizeInPoints(QSizeF(40 + i % 7, 20 + i % 5));
        if (i % 2 == 0) {
            element->addLayoutRule(BenchLayoutRule(QBTLayoutEdgeTop, QBTLayoutConstrainerLayoutFlow, 2));
            element->addLayoutRule(BenchLayoutRule(QBTLayoutEdgeLeft, QBTLayoutConstrainerScreen, 4));
            element->setFollowsLayoutFlow(true);
            element->setContributesToLayoutFlow(true);
            // Inserting at the current size appends, keeping each group in creation order.
            flow->insertClipContainer(container, flow->contents().size());
        } else {
            element->addLayoutRule(BenchLayoutRule(i % 3 ? QBTLayoutEdgeTop : QBTLayoutEdgeBottom, QBTLayoutConstrainerScreen, 8 + i));
            element->addLayoutRule(BenchLayoutRule(QBTLayoutEdgeLeft, QBTLayoutConstrainerScreen, 6));
            front->insertClipContainer(container, front->contents().size());
        }
        made.screen->containers.append(container);
        made.clips.append(element);
    }
    // Called once, after the loop, so the screen takes in all 30 containers together rather than
    // one at a time.
    made.screen->clipContainersDidChange();
    return made;
}

// Describes every element by its layout descriptor, as element descriptions do.
class BenchContent : public QBTIOSViewControllerContentWriting {
public:
    void willCollectLayoutFrames(const QBTIOSViewControllerRun&, const QList<std::shared_ptr<QBTClipBaseElement>>&) override {}
    void didCollectLayoutFrames(const QBTIOSViewControllerRun&, const QList<std::shared_ptr<QBTClipBaseElement>>&) override {}
    // Builds each element's description from the frames and flow offsets the writer collected for
    // every format, plus the fragment's render sizes for the run's formats. The priority rules on
    // edges 3 and 4 only switch flags in the generated descriptors. The reposition code fills its
    // placeholders in order with varName, the descriptors and varName twice more, so "item0"
    // yields "NSArray *layoutDescs_item0 = …;" followed by a call applying it to self.item0.
    std::optional<QVariantMap> makeIOSViewDescForClip(const QBTIOSViewControllerRun& run,
                                                      const std::shared_ptr<QBTClipBaseElement>& clip,
                                                      const QString& varName, const QString&,
                                                      const QBTLayoutFramesByScreenFormat& frames,
                                                      const QBTLayoutFlowOffsetsByScreenFormat& offsets,
                                                      const QBTAssociatedDataByScreenFormat&, std::set<QString>*) override
    {
        const QString descs = QBTFragmentWriter_iOS7::writeClipLayoutDescsCodeWithFramesByScreenFormat(
            frames, offsets, QBTFragmentWriter_iOS7::layoutPropertiesForClip(*clip, frames.keys(), run.exporter), true,
            clip->priorityRuleForEdge(3) != nullptr, clip->priorityRuleForEdge(4) != nullptr,
            QBTFragmentWriter_iOS7::renderSizesOfFragment(*run.fragment, run.formats));
        return QVariantMap{{kQBTAppExportKey_ViewClassName, QStringLiteral("UIView")},
                           {QStringLiteral("isInLayoutFlow"), clip->followsLayoutFlow()},
                           {QStringLiteral("contributesToLayoutFlow"), clip->contributesToLayoutFlow()},
                           {QStringLiteral("availableAsPropertyInClass"), true},
                           {QStringLiteral("viewFrameForBaseFormat"), frames.value(18)},
                           {QStringLiteral("repositionCode"),
                            ZWFormat(QStringLiteral("NSArray *layoutDescs_%@ = %@;\n[self applyLayout:layoutDescs_%@ "
                                                    "toView:self.%@ format:format associatedData:nil "
                                                    "flowIsHorizontal:flowIsHoriz flowPosPtr:&flowPos];\n"),
                                     varName, descs, varName, varName)}};
    }
    void didDescribeClip(const QBTIOSViewControllerRun&, const std::shared_ptr<QBTClipBaseElement>&, const QString&,
                         const QVariantMap&) override
    {
    }
    // Reports success without adding any data sections, so only the layout descriptions reach the
    // written files.
    bool writeDataSections(const QBTIOSViewControllerRun&, const QList<QVariantMap>&, QBTIOSViewControllerDataSections*,
                           ZWError*) override
    {
        return true;
    }
};

// Hands the writer for each screen its own BenchContent.
class BenchContentFactory : public QBTIOSViewControllerContentFactory {
public:
    std::unique_ptr<QBTIOSViewControllerContentWriting> makeViewControllerContentWriter() override
    {
        return std::make_unique<BenchContent>();
    }
};

// The graph holds the root and every screen. The temporary folder is declared before the exporter,
// so it already exists when the constructor body points the exporter at it, and it lives as long
// as the project.
struct BenchProject {
    std::shared_ptr<QBTAppPatch> graph = std::make_shared<QBTAppPatch>();
    std::shared_ptr<QBTAppPatchRootNode> root = std::make_shared<QBTAppPatchRootNode>(QStringLiteral("_root"));
    QList<BenchScreen> screens;
    QTemporaryDir folder;
    QBTAppExporter_iOS7 exporter;

    explicit BenchProject(int count)
    {
        root->setAppDisplayName(QStringLiteral("Bench App"));
        root->setSupportsLandscapeLayouts(true);
        root->setSupportsTabletLayouts(true);
        graph->addNode(root);
        for (int i = 0; i < count; ++i) {
            screens.append(makeScreen(i));
            graph->addNode(screens.last().screen);
        }
        // The export state is set up first; the sources path, the content factory and the class
        // names are set on it afterwards.
        exporter._initExportStateWithAppPatch(*graph, folder.path(), {}, true);
        exporter.setSourcesPath(folder.path());
        exporter.setViewControllerContentFactory(std::make_shared<BenchContentFactory>());
        // These class names must match the ones writeAll passes to exportClips, or the writer
        // would look up names for screens it cannot find.
        for (qsizetype i = 0; i < screens.size(); ++i)
            exporter.fragmentClassNamesMap().insert(screens.at(i).screen.get(), QStringLiteral("BENScreen%1ViewController").arg(i));
    }

    // Writes every controller; the bytes and file count written.
    std::pair<QList<QByteArray>, qint64> writeAll()
    {
        QList<QByteArray> files;
        for (qsizetype i = 0; i < screens.size(); ++i) {
            const QString name = QStringLiteral("BENScreen%1ViewController").arg(i);
            // Each screen gets a fresh writer from the exporter.
            std::unique_ptr<QBTIOSViewControllerWriting> writer = exporter.makeIOSViewControllerWriter();
            writer->setFragment(screens.at(i).screen.get());
            // A failed screen is only reported on stderr; the remaining screens are still written
            // and the timing continues.
            if (!writer->exportClips(screens.at(i).clips, name, std::nullopt, false, &exporter, nullptr))
                std::fprintf(stderr, "writing %s failed\n", qPrintable(name));
        }
        return {files, static_cast<qint64>(exporter.writtenFiles().size())};
    }
};

void writeControllers(benchmark::State& state)
{
    BenchProject project(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // The exporter's list of written files is emptied so that each iteration starts with an
        // empty list instead of piling up entries from earlier iterations.
        project.exporter.writtenFiles().clear();
        project.writeAll();
        benchmark::ClobberMemory();
    }
}

// The layout passes alone plus writing the same bytes into the same number of files.
void baseline(benchmark::State& state)
{
    // One untimed write produces the real controller files. Their bytes are read back, and each
    // iteration then writes copies beside them under a ".copy" suffix. Files that cannot be opened
    // are left out of the baseline.
    BenchProject project(static_cast<int>(state.range(0)));
    project.writeAll();
    QList<std::pair<QString, QByteArray>> files;
    for (const QString& name : project.exporter.writtenFiles()) {
        QFile file(project.folder.path() + QLatin1Char('/') + name);
        if (file.open(QIODevice::ReadOnly))
            files.append({file.fileName() + QStringLiteral(".copy"), file.readAll()});
    }
    // The same format set the writer lays out for when portrait, landscape and tablet layouts are
    // all supported, as the root and screens here declare.
    const QList<QBTMobileScreenFormat> formats = QBTFragmentWriter_iOS7::iosFormatsForLayouts(true, true, true);
    for (auto _ : state) {
        for (const BenchScreen& s : project.screens) {
            for (const QBTMobileScreenFormat format : formats)
                s.screen->applyScreenFormat(format);
            // Ends each screen on its default format (18), after the pass over every format.
            s.screen->applyScreenFormat(s.screen->defaultScreenFormat());
        }
        for (const auto& [path, bytes] : files) {
            // QSaveFile writes to a temporary file and renames it on commit, so each copy replaces
            // the whole file at once.
            QSaveFile file(path);
            if (file.open(QIODevice::WriteOnly)) {
                file.write(bytes);
                file.commit();
            }
        }
        benchmark::ClobberMemory();
    }
}

// The writer runs at 20 and 40 screens; the baseline runs only at 20, the one size it is compared
// against.
BENCHMARK(writeControllers)->Arg(20)->Arg(40)->Unit(benchmark::kMillisecond);
BENCHMARK(baseline)->Arg(20)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Screen types and export writers are registered before PlinthBenchMain runs any benchmark.
    QBTScreensRegisterTypes();
    QBTExportRegisterWriters();
    return PlinthBenchMain(argc, argv, [](const PlinthBenchReporter& results) {
        const double writer20 = results.realTime("writeControllers/20");
        const double writer40 = results.realTime("writeControllers/40");
        const double base20 = results.realTime("baseline/20");
        // Each ratio is printed only when both of its results are present and positive, for
        // example when a filter skipped one of the runs.
        if (writer20 > 0 && base20 > 0)
            std::printf("writer / baseline at 20 screens: %.2f (target <= 2)\n", writer20 / base20);
        if (writer20 > 0 && writer40 > 0)
            std::printf("writer at 40 / 20 screens: %.2f (target <= 2.2)\n", writer40 / writer20);
    });
}
