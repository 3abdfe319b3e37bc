#pragma once

#include "QBTProjectNodeViewController.h"

// The content controller of a localization sheet's block.
class QBTLocalizationSheetNodeViewController : public QBTProjectNodeViewController {
public:
    using QBTProjectNodeViewController::QBTProjectNodeViewController;
    QString controllerClassName() const override { return QStringLiteral("QBTLocalizationSheetNodeViewController"); }
    // Square corners.
    double nodeCornerRounding() const override { return 0; }
};
