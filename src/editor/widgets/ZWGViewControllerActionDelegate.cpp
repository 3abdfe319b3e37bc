/*
 * Defines the out-of-line virtual destructor of the view-controller action delegate interface.
 */
#include "ZWGViewControllerActionDelegate.h"

ZWGViewControllerActionDelegate::~ZWGViewControllerActionDelegate() = default;
