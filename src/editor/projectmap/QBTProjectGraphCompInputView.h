#pragma once

#include "EDUICompNodeView.h"

#include <QGraphicsSceneMouseEvent>

// The input port of a project map block: a press on it does nothing (it neither selects nor drags the
// block).
class QBTProjectGraphCompInputView : public EDUICompInputView {
public:
    QBTProjectGraphCompInputView(EDUICompNodeView* nodeView, int index, const QRectF& rect)
        : EDUICompInputView(nodeView, index, rect)
    {
        setAcceptedMouseButtons(Qt::LeftButton);
    }

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override { event->accept(); }
};
