#pragma once

#include "GlyvexNode.h"

// Generates a tileable pattern of the output's size from two colours: the background colour with the
// foreground colour mixed in where the pattern shows. The same parameters give the same pixels, and
// the pattern repeats seamlessly at the output's edges.
//
// Parameters: "Style" (menu: 0 Noise — grain of single pixels, 1 Paper — soft fibres of about
// "Scale" pixels with fine grain), "Background color", "Foreground color", "Density" (0…1: how much
// of the foreground shows), "Scale" (pixels), "Seed".
class GlyvexGenNode_Pattern : public GlyvexNode {
    ZW_OBJECT(GlyvexGenNode_Pattern, GlyvexNode)
public:
    GlyvexGenNode_Pattern();

    bool render(GlyvexRenderPass& pass, const std::vector<GlyvexImagePtr>& inputs, GlyvexImage& target) const override;
};
