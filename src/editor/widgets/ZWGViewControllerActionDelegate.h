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
    // The values `viewController` shows changed through the user (controls that report changes
    // rather than actions); nothing by default.
    virtual void valuesDidChangeInViewController(QObject*) {}
};
