#pragma once

#include "QBTProjectNodeViewController.h"

// The content controller of the block of the other satellite apps (watch, edge panel). Its blocks may
// send the satellite actions; it answers them with a log line only.
class QBTSatelliteAppNodeViewController : public QBTProjectNodeViewController {
    Q_OBJECT
public:
    using QBTProjectNodeViewController::QBTProjectNodeViewController;
    QString controllerClassName() const override { return QStringLiteral("QBTSatelliteAppNodeViewController"); }

    // Adds a screen of the satellite app.
    virtual void addSatelliteScreenAction();
    // Explains the satellite app.
    virtual void showSatelliteAppHelpAction();
};
