/*
 * Clips an image by a mask's alpha. With no image the result is the clear image. With no mask the
 * image is returned unchanged, without rendering. Otherwise GlyvexMaskImage renders the result on
 * the CPU, and the fragment program scales only the image's alpha by the mask's alpha.
 */
#include "GlyvexOpNode_ClipMaskCombine.h"

#include "GlyvexPixelKernels.h"
#include "GlyvexRenderPass.h"

ZW_DEFINE_CLASS(GlyvexOpNode_ClipMaskCombine, GlyvexNode)

GlyvexOpNode_ClipMaskCombine::GlyvexOpNode_ClipMaskCombine()
{
    addInput(QStringLiteral("Image"));
    addInput(QStringLiteral("Mask"));
    addOutput(QStringLiteral("Image"));
}

GlyvexImagePtr GlyvexOpNode_ClipMaskCombine::resultWithoutRendering(GlyvexRenderPass& pass,
                                                                    const std::vector<GlyvexImagePtr>& inputs) const
{
    if (!inputs[0])
        return pass.clearImage();
    // Only this case, where both inputs are present, reaches render.
    if (!inputs[1])
        return inputs[0];
    return nullptr;
}

bool GlyvexOpNode_ClipMaskCombine::render(GlyvexRenderPass&, const std::vector<GlyvexImagePtr>& inputs,
                                          GlyvexImage& target) const
{
    GlyvexMaskImage(inputs[0].get(), inputs[1].get(), target);
    return true;
}

bool GlyvexOpNode_ClipMaskCombine::appendFragmentProgram(QString& program, const QStringList& inputRegisters,
                                                        const QString& resultRegister, int&) const
{
    // An unconnected image reads as transparent black.
    const QString image = inputRegisters.value(0).isEmpty() ? QStringLiteral("{0, 0, 0, 0}") : inputRegisters.at(0);
    program += QStringLiteral("MOV %1, %2;\n").arg(resultRegister, image);
    if (!inputRegisters.value(1).isEmpty())
        program += QStringLiteral("MUL %1.w, %2.w, %3.w;\n").arg(resultRegister, image, inputRegisters.at(1));
    return true;
}
