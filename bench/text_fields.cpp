// Laying out text fields again when nothing changed.
//
// 200 editable text elements (some with a placeholder, a third in the UI-framework style with an
// underline, a quarter without a box, every fifth with its own style and size) sit on one screen of a
// project whose root node gives the app's colours and text style. A layout pass gives every element its
// suggested size and then its frame for one screen format, as the screen's layout does. Measured: the
// first pass over new elements (colours, fonts and sizes chosen, boxes shaped) and a second pass over the
// same elements with nothing changed, which must write no node (the placeholder's half-alpha colour is
// compared with what it would become) and so costs only the comparisons.
//
//   bench_text_fields --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true
//                     --benchmark_report_aggregates_only=true
//
// The ratio of the two is printed at the end (target: the second pass at most 10 % of the first).

#include "BenchElementScreen.h"
#include "PlinthBenchReporter.h"
#include "QBTEditableTextClipBase.h"
#include "QBTElementTypes.h"
#include "VivuTextNode.h"
#include "ZWFontConfiguration.h"
#include "ZWLog.h"


namespace {

constexpr QBTMobileScreenFormat kFormat = 6;
constexpr int kFields = 200;

struct FieldScreen {
    std::shared_ptr<BenchScreen> screen = std::make_shared<BenchScreen>();
    QList<QBTEditableTextClipBasePtr> fields;
};

std::shared_ptr<FieldScreen> makeScreen()
{
    auto screen = std::make_shared<FieldScreen>();
    for (int i = 0; i < kFields; ++i) {
        auto field = VivuLayer::create<QBTEditableTextClipBase>(QStringLiteral("Field %1").arg(i));
        screen->screen->place(field);
        field->textNode()->setText(i % 2 ? QStringLiteral("Ada Lovelace") : QString());
        if (i % 3 == 0)
            field->setPlaceholderText(QStringLiteral("Your name"));
        field->setUsesReactUIFrameworkStyle(i % 3 == 1);
        field->setDrawsBackground(i % 4 != 0);
        if (i % 5 == 0) {
            field->setUseCustomTextStyle(true);
            field->setBaseFontSizeInPoints(12);
        }
        screen->fields.append(field);
    }
    return screen;
}

void layOut(FieldScreen& screen)
{
    BenchLayOutInGrid(screen.fields, kFormat);
}

} // namespace

int main(int argc, char** argv)
{
    ZWLogSetStandardErrorEnabled(false);
    ZWFontConfiguration::useApplicationConfiguration();
    QBTElementsRegisterTypes();
    BenchRegisterLayoutPasses(makeScreen, layOut);
    return PlinthBenchMain(argc, argv, [](const PlinthBenchReporter& reporter) {
        BenchPrintLayoutPassRatio(reporter, kFields, "text fields");
    });
}
