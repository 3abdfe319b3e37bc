#pragma once

#include "QBTProjectNodeViewController.h"

// The content controller of the Tizen wearable satellite app's block.
class QBTTizenWearableSatelliteAppNodeViewController : public QBTProjectNodeViewController {
public:
    using QBTProjectNodeViewController::QBTProjectNodeViewController;
    QString controllerClassName() const override { return QStringLiteral("QBTTizenWearableSatelliteAppNodeViewController"); }
};
