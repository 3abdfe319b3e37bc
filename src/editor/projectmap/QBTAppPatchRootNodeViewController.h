#pragma once

#include "QBTProjectNodeViewController.h"

// The content controller of the app settings block.
class QBTAppPatchRootNodeViewController : public QBTProjectNodeViewController {
public:
    using QBTProjectNodeViewController::QBTProjectNodeViewController;
    QString controllerClassName() const override { return QStringLiteral("QBTAppPatchRootNodeViewController"); }
};
