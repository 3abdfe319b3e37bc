/*
 * Out-of-line virtual destructor for the shell windows base, whose hooks all default to doing
 * nothing.
 */
#include "QBTShellWindows.h"

QBTShellWindows::~QBTShellWindows() = default;
