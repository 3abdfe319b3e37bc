#pragma once

#include "QBTProjectGraphNodeView.h"
#include "ZWShadow.h"

#include <QColor>

// The block of a satellite app (watch, edge panel, wearable): no name field, its embedded view with a
// margin of 17 by 12 points around it whatever its ports, drawn as a rounded shape (radius 20) over the
// satellite blocks' shared shadow, with the map's border colour for the node (black when the map gives
// none).
class QBTSatelliteAppNodeView : public QBTProjectGraphNodeView {
    Q_OBJECT
public:
    static const QString kClassName; // "QBTSatelliteAppNodeView"

    explicit QBTSatelliteAppNodeView(const TBNNodePtr& node);
    QString viewClassName() const override { return kClassName; }

    QSizeF calcFrameSizeForParamCount(int count) const override;

    // The shadow every satellite block casts: made on first use, kept for the process.
    static ZWShadowPtr _defaultShadowForQBT();
    // The fill of an unselected block.
    static QColor unselectedFillColor();
    // The rounded shape (y up) in a block of `blockSize`.
    static QRectF shapeFrameFor(const QSizeF& blockSize);
    // The colour the border is stroked in: the map's border colour for the node, else black.
    QColor borderColor() const;

protected:
    // The content is the embedded view's size as it was made.
    QSizeF contentSizeForEmbeddedViewSize(const QSizeF& viewSize) const override { return viewSize; }
    void drawContents(QPainter& painter) override;
};
