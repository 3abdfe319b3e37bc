#pragma once

#include "QBTProjectGraphNodeView.h"

#include <QColor>

// The switch block: sized as the user block (QBTUserNodeView), without a name field, and drawn as an
// oval instead of the plain body. A switch the app cannot reach from its settings block (nothing leads
// from the settings block's inputs to it) is drawn faint until it is selected.
class QBTSwitchNodeView : public QBTProjectGraphNodeView {
    Q_OBJECT
public:
    static const QString kClassName; // "QBTSwitchNodeView"

    explicit QBTSwitchNodeView(const TBNNodePtr& node);
    QString viewClassName() const override { return kClassName; }

    QSizeF calcFrameSizeForParamCount(int count) const override;

    // The oval's fill: selected, or unselected at the switch's reach (1 reached, 0.45 not).
    static QColor fillColor(bool selected, double reach);
    // The oval (y up) in a block of `blockSize`.
    static QRectF ovalFrameFor(const QSizeF& blockSize);
    // 1 when the graph's settings block leads to this switch, else 0.45.
    double reachFactor() const;

protected:
    QSizeF contentSizeForEmbeddedViewSize(const QSizeF& viewSize) const override;
    void drawContents(QPainter& painter) override;
};
