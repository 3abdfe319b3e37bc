// Laying out buttons again when nothing changed.
//
// 200 buttons of mixed styles (text, icon, title and icon, picture, hot spot and the framework styles,
// some with a border and a background) sit on one screen of a project whose root node gives the app's
// colours and text styles. A layout pass gives every button its suggested size and then its frame for
// one screen format, as the screen's layout does. Measured: the first pass over new buttons (fonts
// chosen, titles measured, icons fitted, shapes made) and a second pass over the same buttons with
// nothing changed, which must write no node and so costs only the comparisons.
//
//   bench_buttons --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true
//                 --benchmark_report_aggregates_only=true
//
// The ratio of the two is printed at the end (target: the second pass at most 10 % of the first).

#include "PlinthBenchReporter.h"
#include "QBTAppPatchTraits.h"
#include "QBTAppRootNodeTraits.h"
#include "QBTButtonClip.h"
#include "QBTClipContainerTraits.h"
#include "QBTElementTypes.h"
#include "QBTFragmentTraits.h"
#include "QBTTextStyleDescriptor.h"
#include "VivuTiledPatch.h"
#include "ZWFontConfiguration.h"
#include "ZWLog.h"

#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

constexpr QBTMobileScreenFormat kFormat = 6;
constexpr int kButtons = 200;

class BenchRoot : public ZWObject, public QBTAppRootNodeTraits, public QBTAppPatchTraits {
    ZW_OBJECT(BenchRoot, ZWObject)
public:
    std::shared_ptr<QBTTextStyleDescriptor> style = std::make_shared<QBTTextStyleDescriptor>();
    QBTAppPatchTraits* ownerAppPatch() const override { return const_cast<BenchRoot*>(this); }
    ZWColor baseTextColor() const override { return ZWColor::black(); }
    ZWColor highlightColor() const override { return ZWColor::colorWithRGBA(0, 0.4, 1, 1); }
    ZWColor primaryColor() const override { return ZWColor::white(); }
    ZWColor secondaryTextColor() const override { return ZWColor::black(); }
    ZWObjectPtr baseTextColorDataSlot() const override { return nullptr; }
    ZWObjectPtr hightlightColorDataSlot() const override { return nullptr; }
    ZWObjectPtr primaryColorDataSlot() const override { return nullptr; }
    ZWObjectPtr secondaryTextColorDataSlot() const override { return nullptr; }
    std::shared_ptr<QBTTextStyleDescriptor> bodyTextStyle() const override { return style; }
    std::shared_ptr<QBTTextStyleDescriptor> headlineTextStyle() const override { return style; }
    std::shared_ptr<QBTTextStyleDescriptor> actionTextStyle() const override { return style; }
    QBTAppRootNodeTraits* rootNode() const override { return const_cast<BenchRoot*>(this); }
    QBTLocalizationSheetTraits* localizationSheet() const override { return nullptr; }
};
ZW_DEFINE_CLASS(BenchRoot, ZWObject)

class BenchScreen : public ZWObject, public QBTFragmentTraits, public QBTClipContainerTraits {
    ZW_OBJECT(BenchScreen, ZWObject)
public:
    std::shared_ptr<BenchRoot> root = std::make_shared<BenchRoot>();
    std::shared_ptr<VivuTiledPatch> patch = std::make_shared<VivuTiledPatch>();
    QList<QBTButtonClipPtr> buttons;

    QString fragmentName() const override { return QStringLiteral("Bench"); }
    QBTAppRootNodeTraits* overrideAppPatchRootNode() const override { return nullptr; }
    QBTAppPatchTraits* appPatch() const override { return root.get(); }
    bool containsClip(const QBTClipBaseElement*) const override { return true; }
    QStringList clipContainerNames() const override { return {}; }
    bool isHiddenByUser() const override { return false; }
    bool exportsAsInvisible() const override { return false; }
    QBTFragmentTraits* ownerFragment() const override { return const_cast<BenchScreen*>(this); }
};
ZW_DEFINE_CLASS(BenchScreen, ZWObject)

std::shared_ptr<BenchScreen> makeScreen()
{
    static const quint64 styles[] = {0, 1, 2, 3, 255, 4096, 4097, 4099};
    auto screen = std::make_shared<BenchScreen>();
    screen->patch->setCanvasSize(QSizeF(750, 1334));
    for (int i = 0; i < kButtons; ++i) {
        auto button = VivuLayer::create<QBTButtonClip>(QStringLiteral("Button %1").arg(i));
        button->setClipContainer(screen);
        screen->patch->addLayer(button);
        button->setButtonStyle(styles[i % 8]);
        if (i % 3 == 0) {
            button->setBorderColorStyle(QBTButtonBorderColorContent);
            button->setBorderWidthInPoints(1);
            button->setBackgroundColorStyle(QBTButtonBackgroundColorCustom);
        }
        // every other one sizes itself from its content
        button->setContentSizeInPoints(i % 2 ? QSizeF(0, 30) : QSizeF(120, 30));
        screen->buttons.append(button);
    }
    return screen;
}

void layOut(BenchScreen& screen)
{
    int i = 0;
    for (const QBTButtonClipPtr& button : screen.buttons) {
        const QRectF frame(10 + (i % 4) * 180, 10 + (i / 4) * 26, 160, 24);
        button->applySuggestedLayoutSize(frame.size(), kFormat);
        button->applyLayoutFrame(frame);
        ++i;
    }
}

void BM_FirstLayoutPass(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto screen = makeScreen();
        state.ResumeTiming();
        layOut(*screen);
        state.PauseTiming();
        screen.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstLayoutPass)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_UnchangedLayoutPass(benchmark::State& state)
{
    auto screen = makeScreen();
    layOut(*screen);
    for (auto _ : state)
        layOut(*screen);
}
BENCHMARK(BM_UnchangedLayoutPass)->Unit(benchmark::kMillisecond)->UseRealTime();

void printSummary(const PlinthBenchReporter& reporter)
{
    const double first = reporter.realTime("BM_FirstLayoutPass");
    const double second = reporter.realTime("BM_UnchangedLayoutPass");
    if (!(first > 0) || !(second > 0))
        return;
    std::printf("\n%d buttons: first pass %.2f ms, unchanged pass %.2f ms, ratio %.3f (target at most 0.10)\n",
                kButtons, first * 1e3, second * 1e3, second / first);
}

} // namespace

int main(int argc, char** argv)
{
    ZWLogSetStandardErrorEnabled(false);
    ZWFontConfiguration::useApplicationConfiguration();
    QBTElementsRegisterTypes();
    return PlinthBenchMain(argc, argv, printSummary);
}
