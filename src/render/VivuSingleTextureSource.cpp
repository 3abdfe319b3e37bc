/*
 * Holds the out-of-line virtual destructor of the single-texture source interface.
 */
#include "VivuSingleTextureSource.h"

VivuSingleTextureSource::~VivuSingleTextureSource() = default;
