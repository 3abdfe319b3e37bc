#pragma once

#include "GlyvexNode.h"
#include "GlyvexPixelKernels.h"

// Blends its input "Foreground", scaled by the opacity, onto its input "Background" (an unconnected
// input is transparent).
//
// Parameters: "Blend mode" (menu: 0 Normal, 1 Darken, 2 Lighten, 3 Add, 4 Difference, 5 Screen,
// 6 Multiply) and "Opacity" (float 0…1).
class GlyvexOpNode_Blend : public GlyvexNode {
    ZW_OBJECT(GlyvexOpNode_Blend, GlyvexNode)
public:
    GlyvexOpNode_Blend();

    GlyvexImagePtr resultWithoutRendering(GlyvexRenderPass& pass, const std::vector<GlyvexImagePtr>& inputs) const override;
    bool render(GlyvexRenderPass& pass, const std::vector<GlyvexImagePtr>& inputs, GlyvexImage& target) const override;
    bool worksPixelByPixel() const override { return true; }
    bool appendFragmentProgram(QString& program, const QStringList& inputRegisters, const QString& resultRegister,
                               int& nextTemporary) const override;

    GlyvexBlendMode effectiveMode(const ZWXRenderContext* context) const;
};
