#pragma once

#include "EDUICompNodeView.h"
#include "EDUICompViewController.h"

// The project map's node-graph controller. A block that rescales itself keeps its centre: the block
// moves by half of what its size changed.
class QBTCompViewController : public EDUICompViewController {
    Q_OBJECT
public:
    using EDUICompViewController::EDUICompViewController;

    void refreshCustomScaleForNodeView(EDUICompNodeView* view) override
    {
        if (!view)
            return;
        const QSizeF before = view->frameSize();
        EDUICompViewController::refreshCustomScaleForNodeView(view);
        const QSizeF after = view->frameSize();
        view->setPos(view->pos() - QPointF((after.width() - before.width()) / 2, (after.height() - before.height()) / 2));
    }
};
