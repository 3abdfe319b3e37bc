/*
 * Registers the benchmark screen class and builds one screen edge's layout rule from a constrainer
 * and a point offset.
 */
#include "BenchLayoutScreen.h"

ZW_DEFINE_CLASS(BenchLayoutFragment, QBTFragment)

QBTLayoutRulePtr BenchLayoutRule(quint64 edge, quint64 constrainer, double points)
{
    auto r = QBTLayoutRule::layoutRuleForScreenEdge(edge);
    r->setConstrainer(constrainer);
    r->setPointOffsetFromConstrainer(points);
    return r;
}
