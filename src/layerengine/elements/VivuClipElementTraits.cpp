/*
 * Defines the out-of-line virtual destructor of the element traits interface.
 */
#include "VivuClipElementTraits.h"

VivuClipElementTraits::~VivuClipElementTraits() = default;
