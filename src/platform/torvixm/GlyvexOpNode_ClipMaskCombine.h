#pragma once

#include "GlyvexNode.h"

// Clips its input "Image" by its input "Mask": colour and alpha scaled by the mask's alpha. With no
// mask connected the image passes unchanged; a connected mask that is transparent hides the image.
class GlyvexOpNode_ClipMaskCombine : public GlyvexNode {
    ZW_OBJECT(GlyvexOpNode_ClipMaskCombine, GlyvexNode)
public:
    GlyvexOpNode_ClipMaskCombine();

    GlyvexImagePtr resultWithoutRendering(GlyvexRenderPass& pass, const std::vector<GlyvexImagePtr>& inputs) const override;
    bool render(GlyvexRenderPass& pass, const std::vector<GlyvexImagePtr>& inputs, GlyvexImage& target) const override;
    bool worksPixelByPixel() const override { return true; }
    bool appendFragmentProgram(QString& program, const QStringList& inputRegisters, const QString& resultRegister,
                               int& nextTemporary) const override;
};
