#pragma once

#include "QBTProjectNodeViewController.h"

// The content controller of a help bubble's block.
class QBTHelpBubbleNodeViewController : public QBTProjectNodeViewController {
public:
    using QBTProjectNodeViewController::QBTProjectNodeViewController;
    QString controllerClassName() const override { return QStringLiteral("QBTHelpBubbleNodeViewController"); }
};
