#pragma once

#include <QVariant>

class QObject;

// What a kit view controller (the tool palette) tells when the user acts on it.
class ZWGViewControllerActionDelegate {
public:
    virtual ~ZWGViewControllerActionDelegate();

    // The user acted on `viewController`; `context` and `info` say more where the controller has
    // more to say (the tool palette passes none).
    virtual void actionInViewController(QObject* viewController, const QVariant& context, const QVariant& info) = 0;
};
