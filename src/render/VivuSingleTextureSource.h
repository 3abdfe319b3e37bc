#pragma once

#include "KMTypes.h"

// A render node that can hand its whole picture to the node below it as one texture (bitmap and
// sub-image sources), instead of tile by tile. Filters that work on whole pictures (the effect filter
// node's CPU path) ask their input node for it.
class VivuSingleTextureSource {
public:
    virtual ~VivuSingleTextureSource();

    // Whether kmTexture gives the node's whole picture now.
    virtual bool canProvideSingleTexture() const = 0;
    // The whole picture as a texture owned by the node, or none.
    virtual KMTextureRef kmTexture() const = 0;
};
