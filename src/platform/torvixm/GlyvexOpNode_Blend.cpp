/*
 * Blends the "Foreground" input onto the "Background" input with a chosen mode and opacity. The
 * node has two ways to produce its result. The CPU path first lets resultWithoutRendering skip
 * work when there is nothing visible to blend, and otherwise renders with GlyvexBlendImages. The
 * fragment-program path appends instructions that work on straight colours. The CPU path reads the
 * mode and opacity through the render context, while the program reads the stored menu index and
 * takes its opacity operand from GlyvexFragmentProgram.
 */
#include "GlyvexOpNode_Blend.h"

#include "GlyvexFragmentProgram.h"
#include "GlyvexRenderPass.h"

#include <cmath>

ZW_DEFINE_CLASS(GlyvexOpNode_Blend, GlyvexNode)

namespace {

const QString kBlendMode = QStringLiteral("Blend mode");
const QString kOpacity = QStringLiteral("Opacity");

} // namespace

GlyvexOpNode_Blend::GlyvexOpNode_Blend()
{
    addInput(QStringLiteral("Foreground"));
    addInput(QStringLiteral("Background"));
    addOutput(QStringLiteral("Image"));
    // The menu's default is item 0, "Normal".
    addParameter(GlyvexParameter::menu(kBlendMode,
                                       {QStringLiteral("Normal"), QStringLiteral("Darken"), QStringLiteral("Lighten"),
                                        QStringLiteral("Add"), QStringLiteral("Difference"), QStringLiteral("Screen"),
                                        QStringLiteral("Multiply")},
                                       0));
    // Opacity defaults to 1 and is kept within 0…1.
    addParameter(GlyvexParameter::number(kOpacity, 1, 0, 1));
}

GlyvexBlendMode GlyvexOpNode_Blend::effectiveMode(const ZWXRenderContext* context) const
{
    // The effective menu index, which may come from the render context, is cast straight to the
    // blend-mode enum.
    return GlyvexBlendMode(parameterNamed(kBlendMode)->effectiveIndex(context));
}

GlyvexImagePtr GlyvexOpNode_Blend::resultWithoutRendering(GlyvexRenderPass& pass,
                                                          const std::vector<GlyvexImagePtr>& inputs) const
{
    // A foreground that the opacity makes invisible leaves the background as it is.
    if (!inputs[0] || std::lround(parameterNamed(kOpacity)->effectiveFloat(pass.context()) * 255.0f) == 0)
        return inputs[1] ? inputs[1] : pass.clearImage();
    // Null asks the caller to render.
    return nullptr;
}

bool GlyvexOpNode_Blend::render(GlyvexRenderPass& pass, const std::vector<GlyvexImagePtr>& inputs, GlyvexImage& target) const
{
    GlyvexBlendImages(effectiveMode(pass.context()), parameterNamed(kOpacity)->effectiveFloat(pass.context()),
                      inputs[0].get(), inputs[1].get(), nullptr, target);
    return true;
}

bool GlyvexOpNode_Blend::appendFragmentProgram(QString& program, const QStringList& inputRegisters,
                                              const QString& resultRegister, int& nextTemporary) const
{
    // Straight colours: the foreground's alpha is scaled by the opacity, the colours mixed by the mode
    // and the result composited "over" the background.
    const QString zero = QStringLiteral("{0, 0, 0, 0}");
    // An empty register is an unconnected input, which reads as transparent black.
    const QString f = inputRegisters.value(0).isEmpty() ? zero : inputRegisters.at(0);
    const QString b = inputRegisters.value(1).isEmpty() ? zero : inputRegisters.at(1);
    const QString s = GlyvexFragmentProgram::temporary(program, nextTemporary);
    const QString c = GlyvexFragmentProgram::temporary(program, nextTemporary);
    const QString opacity = GlyvexFragmentProgram::scalarOperand(*parameterNamed(kOpacity));
    // s is the foreground with its alpha multiplied by the opacity; its colour is left unchanged.
    program += QStringLiteral("MOV %1, %2;\nMUL %1.w, %2.w, %3;\n").arg(s, f, opacity);
    switch (GlyvexBlendMode(parameterNamed(kBlendMode)->indexOfSelectedItem())) {
    case GlyvexBlendMode::Multiply:
        program += QStringLiteral("MUL %1, %2, %3;\n").arg(c, s, b);
        break;
    case GlyvexBlendMode::Screen:
        // The MAD computes s − s·b, and the ADD then adds b, giving s + b − s·b.
        program += QStringLiteral("MAD %1, -%2, %3, %2;\nADD %1, %1, %3;\n").arg(c, s, b);
        break;
    case GlyvexBlendMode::Darken:
        program += QStringLiteral("MIN %1, %2, %3;\n").arg(c, s, b);
        break;
    case GlyvexBlendMode::Lighten:
        program += QStringLiteral("MAX %1, %2, %3;\n").arg(c, s, b);
        break;
    case GlyvexBlendMode::Add:
        program += QStringLiteral("ADD_SAT %1, %2, %3;\n").arg(c, s, b);
        break;
    case GlyvexBlendMode::Difference:
        // The result is the absolute difference |s − b| per component.
        program += QStringLiteral("SUB %1, %2, %3;\nABS %1, %1;\n").arg(c, s, b);
        break;
    case GlyvexBlendMode::Normal:
        program += QStringLiteral("MOV %1, %2;\n").arg(c, s);
        break;
    }
    // Where the background is transparent the foreground's own colour shows.
    program += QStringLiteral("LRP %1.xyz, %3.w, %1, %2;\n").arg(c, s, b);
    // The colour is mixed by the scaled foreground alpha. With s.w = 0 the background colour is
    // kept; with s.w = 1 the mixed colour c is used.
    program += QStringLiteral("LRP %1.xyz, %2.w, %3, %4;\n").arg(resultRegister, s, c, b);
    // The alpha is s.w + b.w·(1 − s.w). For example, s.w = 0.5 and b.w = 1 give 1.
    program += QStringLiteral("SUB %1.w, 1, %2.w;\nMAD %1.w, %3.w, %1.w, %2.w;\n").arg(resultRegister, s, b);
    return true;
}
