#pragma once

#include "ZWGViewControllerActionDelegate.h"

class ZWGCommonUIController;

// What a list row's control tells its owner: a value the user changed, and other actions (a label
// edited ends with the context "SliderAndField::setLabel").
class ZWGCommonUIControllerDelegate : public ZWGViewControllerActionDelegate {
public:
    ~ZWGCommonUIControllerDelegate() override;

    virtual void valuesDidChangeInViewController(ZWGCommonUIController* viewController) = 0;
};
