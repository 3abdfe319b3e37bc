/*
 * Recolours an image with one colour. Each pixel takes the parameter's colour, and its alpha
 * becomes the pixel's alpha times the colour's alpha. Without an input image the result is the
 * clear image. On the CPU, GlyvexColorizeImage premultiplies the colour before applying it. The
 * fragment program writes the straight colour and multiplies only the alpha.
 */
#include "GlyvexOpNode_Colorize.h"

#include "GlyvexFragmentProgram.h"
#include "GlyvexPixelKernels.h"
#include "GlyvexRenderPass.h"

ZW_DEFINE_CLASS(GlyvexOpNode_Colorize, GlyvexNode)

namespace {

const QString kColor = QStringLiteral("Color");

} // namespace

GlyvexOpNode_Colorize::GlyvexOpNode_Colorize()
{
    addInput(QStringLiteral("Image"));
    addOutput(QStringLiteral("Image"));
    // The default colour is opaque black.
    addParameter(GlyvexParameter::color(kColor, {0, 0, 0, 1}));
}

GlyvexImagePtr GlyvexOpNode_Colorize::resultWithoutRendering(GlyvexRenderPass& pass,
                                                             const std::vector<GlyvexImagePtr>& inputs) const
{
    // With no image there is no shape to colour, so the clear image is answered without rendering.
    return inputs[0] ? nullptr : pass.clearImage();
}

bool GlyvexOpNode_Colorize::render(GlyvexRenderPass& pass, const std::vector<GlyvexImagePtr>& inputs, GlyvexImage& target) const
{
    GlyvexColorizeImage(inputs[0].get(), parameterNamed(kColor)->effectiveRGBA(pass.context()), target);
    return true;
}

bool GlyvexOpNode_Colorize::appendFragmentProgram(QString& program, const QStringList& inputRegisters,
                                                 const QString& resultRegister, int&) const
{
    const QString colour = GlyvexFragmentProgram::colorOperand(*parameterNamed(kColor));
    program += QStringLiteral("MOV %1, %2;\n").arg(resultRegister, colour);
    // An unconnected input leaves the colour fully transparent.
    if (inputRegisters.value(0).isEmpty())
        program += QStringLiteral("MOV %1.w, 0;\n").arg(resultRegister);
    else
        program += QStringLiteral("MUL %1.w, %2.w, %3.w;\n").arg(resultRegister, colour, inputRegisters.at(0));
    return true;
}
