#pragma once

#include "QBTProjectNodeViewController.h"

// The content controller of a data slot's block.
class QBTDataSlotNodeViewController : public QBTProjectNodeViewController {
public:
    using QBTProjectNodeViewController::QBTProjectNodeViewController;
    QString controllerClassName() const override { return QStringLiteral("QBTDataSlotNodeViewController"); }
    // Square corners.
    double nodeCornerRounding() const override { return 0; }
};
