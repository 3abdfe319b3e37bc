#pragma once

#include "QBTProjectNodeViewController.h"

// The content controller of a data sheet's block (local sheets too).
class QBTDataSheetNodeViewController : public QBTProjectNodeViewController {
public:
    using QBTProjectNodeViewController::QBTProjectNodeViewController;
    QString controllerClassName() const override { return QStringLiteral("QBTDataSheetNodeViewController"); }
    // Square corners.
    double nodeCornerRounding() const override { return 0; }
};
