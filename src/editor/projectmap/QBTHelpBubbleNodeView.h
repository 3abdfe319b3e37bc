#pragma once

#include "QBTProjectGraphNodeView.h"

#include <QColor>

// The help bubble's block: sized as the user block (its embedded view, the height made even, and 20 by
// 14 points around it whatever its ports), without a name field, drawn as a rounded bubble (radius 12.5)
// over a soft shadow with a thin dark stroke.
class QBTHelpBubbleNodeView : public QBTProjectGraphNodeView {
    Q_OBJECT
public:
    static const QString kClassName; // "QBTHelpBubbleNodeView"

    explicit QBTHelpBubbleNodeView(const TBNNodePtr& node);
    QString viewClassName() const override { return kClassName; }

    QSizeF calcFrameSizeForParamCount(int count) const override;

    static QColor fillColor(bool selected);
    // The bubble (y up) in a block of `blockSize`.
    static QRectF bubbleFrameFor(const QSizeF& blockSize);

protected:
    QSizeF contentSizeForEmbeddedViewSize(const QSizeF& viewSize) const override;
    void drawContents(QPainter& painter) override;
};
