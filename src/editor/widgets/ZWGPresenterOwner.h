#pragma once

#include <QVariant>

class QObject;

// What owns the presenters of a list of controls: answers the presenter (a script value) of one of
// its view controllers, the same one each time.
class ZWGPresenterOwner {
public:
    virtual ~ZWGPresenterOwner() = default;
    // None for a view controller it does not know.
    virtual QVariant presenterForViewController(QObject* viewController) = 0;
};
