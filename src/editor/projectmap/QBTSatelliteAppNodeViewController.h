#pragma once

#include "QBTProjectNodeViewController.h"

// The content controller of the block of the other satellite apps.
class QBTSatelliteAppNodeViewController : public QBTProjectNodeViewController {
public:
    using QBTProjectNodeViewController::QBTProjectNodeViewController;
    QString controllerClassName() const override { return QStringLiteral("QBTSatelliteAppNodeViewController"); }
};
