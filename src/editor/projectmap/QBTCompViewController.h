#pragma once

#include "EDUICompViewController.h"

// The project map's node-graph controller. It adds no state; the block kinds that rescale themselves
// hook into refreshCustomScaleForNodeView as they come.
class QBTCompViewController : public EDUICompViewController {
    Q_OBJECT
public:
    using EDUICompViewController::EDUICompViewController;
};
