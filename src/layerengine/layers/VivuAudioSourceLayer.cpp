/*
 * Holds the out-of-line destructor of the audio source layer interface.
 */
#include "VivuAudioSourceLayer.h"

VivuAudioSourceLayer::~VivuAudioSourceLayer() = default;
