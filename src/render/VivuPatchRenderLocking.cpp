/*
 * Holds the defaulted destructor of the render-locking interface.
 */
#include "VivuPatchRenderLocking.h"

VivuPatchRenderLocking::~VivuPatchRenderLocking() = default;
