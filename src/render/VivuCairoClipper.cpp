/*
 * Defines the clipper interface's virtual destructor out of line.
 */
#include "VivuCairoClipper.h"

VivuCairoClipper::~VivuCairoClipper() = default;
