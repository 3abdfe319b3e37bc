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

#include "BenchElementScreen.h"
#include "PlinthBenchReporter.h"
#include "QBTButtonClip.h"
#include "QBTElementTypes.h"
#include "ZWFontConfiguration.h"
#include "ZWLog.h"


namespace {

constexpr QBTMobileScreenFormat kFormat = 6;
constexpr int kButtons = 200;

// The screen and the buttons on it.
struct ButtonScreen {
    std::shared_ptr<BenchScreen> screen = std::make_shared<BenchScreen>();
    QList<QBTButtonClipPtr> buttons;
};

std::shared_ptr<ButtonScreen> makeScreen()
{
    static const quint64 styles[] = {0, 1, 2, 3, 255, 4096, 4097, 4099};
    auto screen = std::make_shared<ButtonScreen>();
    for (int i = 0; i < kButtons; ++i) {
        auto button = VivuLayer::create<QBTButtonClip>(QStringLiteral("Button %1").arg(i));
        screen->screen->place(button);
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

void layOut(ButtonScreen& screen)
{
    BenchLayOutInGrid(screen.buttons, kFormat);
}

} // namespace

int main(int argc, char** argv)
{
    ZWLogSetStandardErrorEnabled(false);
    ZWFontConfiguration::useApplicationConfiguration();
    QBTElementsRegisterTypes();
    BenchRegisterLayoutPasses(makeScreen, layOut);
    return PlinthBenchMain(argc, argv, [](const PlinthBenchReporter& reporter) {
        BenchPrintLayoutPassRatio(reporter, kButtons, "buttons");
    });
}
