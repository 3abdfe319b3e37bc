#pragma once

#include "QBTProjectNodeViewController.h"

// The content controller of a map section's block.
class QBTMapSectionNodeViewController : public QBTProjectNodeViewController {
public:
    using QBTProjectNodeViewController::QBTProjectNodeViewController;
    QString controllerClassName() const override { return QStringLiteral("QBTMapSectionNodeViewController"); }
    // Square corners.
    double nodeCornerRounding() const override { return 0; }
};
