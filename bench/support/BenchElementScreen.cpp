/*
 * Places elements on the bench screen's patch. It also prints the first-pass and unchanged-pass
 * layout ratio, but only when both benchmarks report a positive time.
 */
#include "BenchElementScreen.h"

#include <cstdio>

ZW_DEFINE_CLASS(BenchRoot, ZWObject)
ZW_DEFINE_CLASS(BenchScreen, ZWObject)

void BenchScreen::place(const QBTClipBaseElementPtr& element)
{
    element->setClipContainer(sharedAs<ZWObject>());
    patch->addLayer(element);
}

void BenchPrintLayoutPassRatio(const PlinthBenchReporter& reporter, int count, const char* what)
{
    const double first = reporter.realTime("BM_FirstLayoutPass");
    const double second = reporter.realTime("BM_UnchangedLayoutPass");
    if (!(first > 0) || !(second > 0))
        return;
    std::printf("\n%d %s: first pass %.2f ms, unchanged pass %.2f ms, ratio %.3f (target at most 0.10)\n", count, what,
                first * 1e3, second * 1e3, second / first);
}
