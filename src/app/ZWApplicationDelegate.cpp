/*
 * Out-of-line virtual destructor for the delegate, whose callbacks all default to doing nothing.
 */
#include "ZWApplicationDelegate.h"

ZWApplicationDelegate::~ZWApplicationDelegate() = default;
