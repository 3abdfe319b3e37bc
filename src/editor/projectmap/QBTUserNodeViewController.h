#pragma once

#include "QBTProjectNodeViewController.h"

// The content controller of the user block.
class QBTUserNodeViewController : public QBTProjectNodeViewController {
public:
    using QBTProjectNodeViewController::QBTProjectNodeViewController;
    QString controllerClassName() const override { return QStringLiteral("QBTUserNodeViewController"); }
};
