#pragma once

#include "GlyvexNode.h"

// Multiplies the colour of its input "Image" by its alpha. In the fragment-program form, which computes
// straight colours, that premultiplies a straight colour (a program ends with it). The CPU path computes
// the same: images between nodes are premultiplied there, so the colour it answers is the input's
// premultiplied colour times the alpha once more, which is the program's result premultiplied.
class GlyvexOpNode_Premultiply : public GlyvexNode {
    ZW_OBJECT(GlyvexOpNode_Premultiply, GlyvexNode)
public:
    GlyvexOpNode_Premultiply();

    GlyvexImagePtr resultWithoutRendering(GlyvexRenderPass& pass, const std::vector<GlyvexImagePtr>& inputs) const override;
    bool render(GlyvexRenderPass& pass, const std::vector<GlyvexImagePtr>& inputs, GlyvexImage& target) const override;
    bool appendFragmentProgram(QString& program, const QStringList& inputRegisters, const QString& resultRegister,
                               int& nextTemporary) const override;
};
