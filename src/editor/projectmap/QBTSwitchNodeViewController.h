#pragma once

#include "QBTProjectNodeViewController.h"

// The content controller of a switch block.
class QBTSwitchNodeViewController : public QBTProjectNodeViewController {
public:
    using QBTProjectNodeViewController::QBTProjectNodeViewController;
    QString controllerClassName() const override { return QStringLiteral("QBTSwitchNodeViewController"); }
};
