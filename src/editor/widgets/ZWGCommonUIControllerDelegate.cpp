/*
 * Out-of-line destructor for the abstract row-control delegate interface.
 */
#include "ZWGCommonUIControllerDelegate.h"

ZWGCommonUIControllerDelegate::~ZWGCommonUIControllerDelegate() = default;
