#include "GlyvexOpNode_Premultiply.h"

#include "GlyvexRenderPass.h"

ZW_DEFINE_CLASS(GlyvexOpNode_Premultiply, GlyvexNode)

GlyvexOpNode_Premultiply::GlyvexOpNode_Premultiply()
{
    addInput(QStringLiteral("Image"));
    addOutput(QStringLiteral("Image"));
}

GlyvexImagePtr GlyvexOpNode_Premultiply::resultWithoutRendering(GlyvexRenderPass& pass,
                                                                const std::vector<GlyvexImagePtr>& inputs) const
{
    return inputs[0] ? inputs[0] : pass.clearImage();
}

bool GlyvexOpNode_Premultiply::appendFragmentProgram(QString& program, const QStringList& inputRegisters,
                                                    const QString& resultRegister, int&) const
{
    if (inputRegisters.value(0).isEmpty()) {
        program += QStringLiteral("MOV %1, {0, 0, 0, 0};\n").arg(resultRegister);
        return true;
    }
    const QString in = inputRegisters.at(0);
    program += QStringLiteral("MUL %1.xyz, %2, %2.w;\nMOV %1.w, %2.w;\n").arg(resultRegister, in);
    return true;
}
