/*
 * Defines the out-of-line virtual destructor of the layer UI controller interface.
 */
#include "VivuLayerUIControlling.h"

VivuLayerUIControlling::~VivuLayerUIControlling() = default;
