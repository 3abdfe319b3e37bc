#pragma once

#include "QBTProjectNodeViewController.h"

// The content controller of an asset folder's block.
class QBTAssetFolderNodeViewController : public QBTProjectNodeViewController {
public:
    using QBTProjectNodeViewController::QBTProjectNodeViewController;
    QString controllerClassName() const override { return QStringLiteral("QBTAssetFolderNodeViewController"); }
    // Square corners.
    double nodeCornerRounding() const override { return 0; }
};
