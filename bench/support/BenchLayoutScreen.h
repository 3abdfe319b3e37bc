#pragma once

#include "QBTFragment.h"
#include "QBTLayoutRule.h"

// A screen kind that keeps its containers in a plain list and lays out with the engine (the layout and
// screen-writer benchmarks).
class BenchLayoutFragment : public QBTFragment {
    ZW_OBJECT(BenchLayoutFragment, QBTFragment)
public:
    using QBTFragment::QBTFragment;
    QList<QBTClipContainerPtr> containers;
    QList<QBTClipContainerPtr> clipContainers() const override { return containers; }
};

// A rule for the screen edge `edge` at `points` from the constrainer.
QBTLayoutRulePtr BenchLayoutRule(quint64 edge, quint64 constrainer, double points);
