#pragma once

#include "PlinthBenchReporter.h"
#include "QBTAppPatchTraits.h"
#include "QBTAppRootNodeTraits.h"
#include "QBTClipBaseElement.h"
#include "QBTClipContainerTraits.h"
#include "QBTFragmentTraits.h"
#include "QBTTextStyleDescriptor.h"
#include "VivuTiledPatch.h"

#include <benchmark/benchmark.h>

// A project for the element benchmarks: a root node with the app's colours (black text, blue highlight)
// and one text style for all three roles, which is its own project graph.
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

// A screen of that project that is also the container of its elements, with a patch of 750 × 1334.
class BenchScreen : public ZWObject, public QBTFragmentTraits, public QBTClipContainerTraits {
    ZW_OBJECT(BenchScreen, ZWObject)
public:
    std::shared_ptr<BenchRoot> root = std::make_shared<BenchRoot>();
    std::shared_ptr<VivuTiledPatch> patch = std::make_shared<VivuTiledPatch>();

    BenchScreen() { patch->setCanvasSize(QSizeF(750, 1334)); }
    // Puts the element on the screen's patch with the screen as its container.
    void place(const QBTClipBaseElementPtr& element);

    QString fragmentName() const override { return QStringLiteral("Bench"); }
    QBTAppRootNodeTraits* overrideAppPatchRootNode() const override { return nullptr; }
    QBTAppPatchTraits* appPatch() const override { return root.get(); }
    bool containsClip(const QBTClipBaseElement*) const override { return true; }
    QStringList clipContainerNames() const override { return {}; }
    bool isHiddenByUser() const override { return false; }
    bool exportsAsInvisible() const override { return false; }
    QBTFragmentTraits* ownerFragment() const override { return const_cast<BenchScreen*>(this); }
};

// One layout pass as the screen's layout makes it: every element gets its suggested size and then its
// frame for the format, four to a row of 180 × 26 points.
template <class Element> void BenchLayOutInGrid(const QList<std::shared_ptr<Element>>& elements, QBTMobileScreenFormat format)
{
    int i = 0;
    for (const std::shared_ptr<Element>& element : elements) {
        const QRectF frame(10 + (i % 4) * 180, 10 + (i / 4) * 26, 160, 24);
        element->applySuggestedLayoutSize(frame.size(), format);
        element->applyLayoutFrame(frame);
        ++i;
    }
}

// Registers the two layout benchmarks of an element kind: "BM_FirstLayoutPass" lays out a screen that
// `make` has just made (the making is not timed), "BM_UnchangedLayoutPass" lays the same screen out
// again and again with nothing changed. `layOut` takes what `make` answers (a pointer).
template <class Make, class LayOut> void BenchRegisterLayoutPasses(Make make, LayOut layOut)
{
    benchmark::RegisterBenchmark("BM_FirstLayoutPass",
                                 [=](benchmark::State& state) {
                                     for (auto _ : state) {
                                         state.PauseTiming();
                                         auto screen = make();
                                         state.ResumeTiming();
                                         layOut(*screen);
                                         state.PauseTiming();
                                         screen.reset();
                                         state.ResumeTiming();
                                     }
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("BM_UnchangedLayoutPass",
                                 [=](benchmark::State& state) {
                                     auto screen = make();
                                     layOut(*screen);
                                     for (auto _ : state)
                                         layOut(*screen);
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
}

// Prints "<count> <what>: first pass …, unchanged pass …, ratio … (target at most 0.10)".
void BenchPrintLayoutPassRatio(const PlinthBenchReporter& reporter, int count, const char* what);
