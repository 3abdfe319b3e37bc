/*
 * Defines the controller's virtual destructor, its only member kept out of the header.
 */
#include "ZWWindowController.h"

ZWWindowController::~ZWWindowController() = default;
