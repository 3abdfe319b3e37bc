#pragma once

#include "QBTFragment.h"
#include "QBTLayoutRule.h"

// A screen kind that keeps its containers in a plain list and lays out with the engine (the layout and
// screen-writing benchmarks).
class BenchLayoutFragment : public QBTFragment {
    ZW_OBJECT(BenchLayoutFragment, QBTFragment)
public:
    using QBTFragment::QBTFragment;
    QList<QBTClipContainerPtr> containers;
    QList<QBTClipContainerPtr> clipContainers() const override { return containers; }
};

// A rule on the screen's edge, constrained as given, at `points` from its constrainer.
QBTLayoutRulePtr benchLayoutRule(quint64 edge, quint64 constrainer, double points);
