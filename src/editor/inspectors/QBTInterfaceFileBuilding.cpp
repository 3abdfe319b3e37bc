/*
 * Helpers for code-built interface files: a named label, and a segmented control labelled segment
 * by segment.
 */
#include "QBTInterfaceFileBuilding.h"

#include "ZWSegmentedControl.h"

namespace QBTInterfaceFileBuilding {

QLabel* label(QWidget* parent, const QString& text, const QRect& frame, const char* outlet)
{
    QLabel* shown = make<QLabel>(parent, outlet, frame);
    shown->setText(text);
    return shown;
}

ZWSegmentedControl* segments(QWidget* parent, const char* outlet, const QStringList& labels, const QRect& frame)
{
    auto* control = make<ZWSegmentedControl>(parent, outlet, frame);
    // The segment count is set first, so that every index passed to setLabel already exists.
    control->setSegmentCount(int(labels.size()));
    for (int i = 0; i < int(labels.size()); ++i)
        control->setLabel(labels[i], i);
    return control;
}

} // namespace QBTInterfaceFileBuilding
