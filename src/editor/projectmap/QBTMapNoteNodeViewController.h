#pragma once

#include "QBTProjectNodeViewController.h"

// The content controller of a sticky note's block.
class QBTMapNoteNodeViewController : public QBTProjectNodeViewController {
public:
    using QBTProjectNodeViewController::QBTProjectNodeViewController;
    QString controllerClassName() const override { return QStringLiteral("QBTMapNoteNodeViewController"); }
    // Square corners.
    double nodeCornerRounding() const override { return 0; }
};
