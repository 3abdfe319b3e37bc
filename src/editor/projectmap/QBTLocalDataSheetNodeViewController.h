#pragma once

#include "QBTProjectNodeViewController.h"

// The content controller of a local data sheet's block; the factory gives local sheets the data-sheet controller, so nothing makes this one yet.
class QBTLocalDataSheetNodeViewController : public QBTProjectNodeViewController {
public:
    using QBTProjectNodeViewController::QBTProjectNodeViewController;
    QString controllerClassName() const override { return QStringLiteral("QBTLocalDataSheetNodeViewController"); }
    // Square corners.
    double nodeCornerRounding() const override { return 0; }
};
