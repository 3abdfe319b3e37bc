// Fitting expanding texts to the screen formats, and laying them out again when nothing changed.
//
// 100 expanding texts (a third fitting their font to the box, a third scaling to the box width, the rest
// growing with their text; texts of one to five lines) sit on one screen of a project whose root node gives
// the app's colours and text style. A layout pass gives every element its suggested size and then its
// frame for one screen format, as the screen's layout does. Measured, over the 20 formats 1 … 20:
//
//   BM_FirstLayoutPass      a new screen laid out once for every format in turn: every pass fits every
//                           text (a new density or width each time);
//   BM_UnchangedLayoutPass  the same screen laid out for every format twice in a row; only the second pass
//                           of each format, with nothing changed since the first, is timed (it only forwards
//                           the sizes);
//   BM_WorstFitFontFit      every fit-font text fitted once per format; the slowest single fit is reported
//                           as the counter "worst_us".
//
//   bench_expanding_texts --benchmark_repetitions=9 --benchmark_report_aggregates_only=true
//
// The ratio of the first two is printed at the end (target: the unchanged passes at most 5 % of the
// first ones).

#include "BenchElementScreen.h"
#include "PlinthBenchReporter.h"
#include "QBTElementTypes.h"
#include "QBTExpandingTextClip.h"
#include "VivuTextNode.h"
#include "ZWFontConfiguration.h"
#include "ZWLog.h"

#include <chrono>
#include <cstdio>

namespace {

constexpr int kTexts = 100;
constexpr int kFormats = 20;

const QString kWords = QStringLiteral("Plinth texts wrap over several lines when their box is narrow enough to "
                                      "make them break and grow");

struct TextScreen {
    std::shared_ptr<BenchScreen> screen = std::make_shared<BenchScreen>();
    QList<QBTExpandingTextClipPtr> texts;
};

std::shared_ptr<TextScreen> makeScreen()
{
    auto screen = std::make_shared<TextScreen>();
    for (int i = 0; i < kTexts; ++i) {
        auto text = VivuLayer::create<QBTExpandingTextClip>(QStringLiteral("Text %1").arg(i));
        screen->screen->place(text);
        text->textNode()->setText(kWords.left(20 + (i * 37) % kWords.size()));
        text->setTextFitMode(quint64(i % 3));
        screen->texts.append(text);
    }
    return screen;
}

void layOut(const TextScreen& screen, QBTMobileScreenFormat format)
{
    BenchLayOutInGrid(screen.texts, format);
}

} // namespace

int main(int argc, char** argv)
{
    ZWLogSetStandardErrorEnabled(false);
    ZWFontConfiguration::useApplicationConfiguration();
    QBTElementsRegisterTypes();

    benchmark::RegisterBenchmark("BM_FirstLayoutPass",
                                 [](benchmark::State& state) {
                                     for (auto _ : state) {
                                         state.PauseTiming();
                                         auto screen = makeScreen();
                                         state.ResumeTiming();
                                         for (QBTMobileScreenFormat format = 1; format <= kFormats; ++format)
                                             layOut(*screen, format);
                                         state.PauseTiming();
                                         screen.reset();
                                         state.ResumeTiming();
                                     }
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("BM_UnchangedLayoutPass",
                                 [](benchmark::State& state) {
                                     auto screen = makeScreen();
                                     for (auto _ : state) {
                                         for (QBTMobileScreenFormat format = 1; format <= kFormats; ++format) {
                                             state.PauseTiming();
                                             layOut(*screen, format);
                                             state.ResumeTiming();
                                             layOut(*screen, format);
                                         }
                                     }
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("BM_WorstFitFontFit",
                                 [](benchmark::State& state) {
                                     auto screen = makeScreen();
                                     double worst = 0;
                                     for (auto _ : state) {
                                         for (QBTMobileScreenFormat format = 1; format <= kFormats; ++format)
                                             for (const QBTExpandingTextClipPtr& text : screen->texts) {
                                                 if (text->textFitMode() != 1)
                                                     continue;
                                                 text->setNeedsLayout(true);
                                                 const auto start = std::chrono::steady_clock::now();
                                                 text->applySuggestedLayoutSize(QSizeF(160, 24), format);
                                                 const std::chrono::duration<double, std::micro> took =
                                                     std::chrono::steady_clock::now() - start;
                                                 worst = std::max(worst, took.count());
                                             }
                                     }
                                     state.counters["worst_us"] = worst;
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();

    return PlinthBenchMain(argc, argv, [](const PlinthBenchReporter& reporter) {
        const double first = reporter.realTime("BM_FirstLayoutPass");
        const double second = reporter.realTime("BM_UnchangedLayoutPass");
        if (first > 0 && second > 0)
            std::printf("\n%d expanding texts over %d formats: first passes %.2f ms, unchanged passes %.2f ms, "
                        "ratio %.3f (target at most 0.05)\n",
                        kTexts, kFormats, first * 1e3, second * 1e3, second / first);
    });
}
