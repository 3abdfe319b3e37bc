#pragma once

#include "GlyvexNode.h"

// Colours its input "Image" with the parameter "Color": every pixel takes the colour, with the
// pixel's alpha times the colour's alpha (the shape of a shadow in the shadow's colour).
class GlyvexOpNode_Colorize : public GlyvexNode {
    ZW_OBJECT(GlyvexOpNode_Colorize, GlyvexNode)
public:
    GlyvexOpNode_Colorize();

    GlyvexImagePtr resultWithoutRendering(GlyvexRenderPass& pass, const std::vector<GlyvexImagePtr>& inputs) const override;
    bool render(GlyvexRenderPass& pass, const std::vector<GlyvexImagePtr>& inputs, GlyvexImage& target) const override;
    bool appendFragmentProgram(QString& program, const QStringList& inputRegisters, const QString& resultRegister,
                               int& nextTemporary) const override;
};
