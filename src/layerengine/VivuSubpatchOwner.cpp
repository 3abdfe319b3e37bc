/*
 * Defines the out-of-line virtual destructor of the sub-patch owner interface.
 */
#include "VivuSubpatchOwner.h"

VivuSubpatchOwner::~VivuSubpatchOwner() = default;
