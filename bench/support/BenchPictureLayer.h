#pragma once

#include "VivuLayer.h"

#include <memory>

class VivuLayerTransformNode;
class VivuTorvixCompNode;

// A layer that builds the chain picture → transform → comp when it joins a patch, as content layers do.
class BenchPictureLayer : public VivuLayer {
    ZW_OBJECT(BenchPictureLayer, VivuLayer)
public:
    // A layer "layer <index>" over a gradient picture of the size, its colours shifted by the index.
    static std::shared_ptr<BenchPictureLayer> createGradient(int index, int width, int height);

    void setOwner(VivuPatch* owner) override;

    VivuLayerTransformNode* transform() const;
    VivuTorvixCompNode* comp() const;
};
