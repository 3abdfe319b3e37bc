#pragma once

#include "QBTProjectNodeViewController.h"

// The content controller of the block of a scripted service or web service.
class QBTScriptedNodeViewController : public QBTProjectNodeViewController {
public:
    using QBTProjectNodeViewController::QBTProjectNodeViewController;
    QString controllerClassName() const override { return QStringLiteral("QBTScriptedNodeViewController"); }
};
