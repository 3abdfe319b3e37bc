#pragma once

#include "QBTProjectNodeViewController.h"

// The content controller of the user block: its view says who the block stands for; nothing to edit.
class QBTUserNodeViewController : public QBTProjectNodeViewController {
    Q_OBJECT
public:
    static const QString kInterfaceFileName; // "UserNodeEmb"
    static void registerInterfaceFile();

    using QBTProjectNodeViewController::QBTProjectNodeViewController;
    QString controllerClassName() const override { return QStringLiteral("QBTUserNodeViewController"); }
};
