#pragma once

#include "GlyvexNode.h"

// A gaussian blur of its input "Image".
//
// Parameters: "Radius" (float, pixels: how far the blur reaches, three standard deviations),
// "Fast approximation" (bool: two box passes per direction instead of three), "Vertical aspect"
// (float: the vertical radius is the radius times this). Pixels beyond the image are transparent.
class GlyvexBufNode_GaussianBlur : public GlyvexNode {
    ZW_OBJECT(GlyvexBufNode_GaussianBlur, GlyvexNode)
public:
    // The largest radius in either direction; larger ones are cut to it.
    static constexpr double kMaxRadius = 4096;

    GlyvexBufNode_GaussianBlur();

    GlyvexImagePtr resultWithoutRendering(GlyvexRenderPass& pass, const std::vector<GlyvexImagePtr>& inputs) const override;
    bool render(GlyvexRenderPass& pass, const std::vector<GlyvexImagePtr>& inputs, GlyvexImage& target) const override;

    // The radii (horizontal, vertical) the node renders with.
    std::pair<double, double> effectiveRadii(const ZWXRenderContext* context) const;
};
