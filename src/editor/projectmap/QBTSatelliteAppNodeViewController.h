#pragma once

#include "QBTProjectNodeViewController.h"

#include <QLabel>

// The content controller of the block of the other satellite apps (watch, edge panel). Its blocks may
// send the satellite actions; it answers them with a log line only.
class QBTSatelliteAppNodeViewController : public QBTProjectNodeViewController {
    Q_OBJECT
public:
    using QBTProjectNodeViewController::QBTProjectNodeViewController;
    QString controllerClassName() const override { return QStringLiteral("QBTSatelliteAppNodeViewController"); }

    // Base binding; the block's header (the view's "_header" label) names the kind of satellite app,
    // shortened to the label's width.
    void setNode(const TBNNodePtr& node) override;
    // The header label, or none.
    QLabel* headerLabel() const;

    // Adds a screen of the satellite app.
    virtual void addSatelliteScreenAction();
    // Explains the satellite app.
    virtual void showSatelliteAppHelpAction();
};
