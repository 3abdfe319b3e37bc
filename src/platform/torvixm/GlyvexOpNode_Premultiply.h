#pragma once

#include "GlyvexNode.h"

// Premultiplies the colour of its input "Image" by its alpha. Images between nodes are always
// premultiplied on the CPU, so there the node passes its input on; in the fragment-program form,
// which computes straight colours, it multiplies the colour by the alpha.
class GlyvexOpNode_Premultiply : public GlyvexNode {
    ZW_OBJECT(GlyvexOpNode_Premultiply, GlyvexNode)
public:
    GlyvexOpNode_Premultiply();

    GlyvexImagePtr resultWithoutRendering(GlyvexRenderPass& pass, const std::vector<GlyvexImagePtr>& inputs) const override;
    bool appendFragmentProgram(QString& program, const QStringList& inputRegisters, const QString& resultRegister,
                               int& nextTemporary) const override;
};
