/*
 * Multiplies each pixel's colour by its own alpha. On the CPU it does this per byte across
 * parallel bands of rows, and in a fragment program it uses an instruction that multiplies the
 * colour by the alpha. With no input it answers the clear image, and an unconnected register
 * yields transparent black.
 */
#include "GlyvexOpNode_Premultiply.h"

#include "GlyvexImage.h"
#include "GlyvexPixelKernels.h"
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
    // Fully opaque or clear pixels would not change, but telling needs a look at every pixel: render.
    return inputs[0] ? nullptr : pass.clearImage();
}

bool GlyvexOpNode_Premultiply::render(GlyvexRenderPass&, const std::vector<GlyvexImagePtr>& inputs,
                                      GlyvexImage& target) const
{
    const GlyvexImage& image = *inputs[0];
    // The loops cover only the width and height that both images share, so neither image is read
    // or written past its size.
    const int width = std::min(image.width(), target.width());
    GlyvexParallelRows(std::min(image.height(), target.height()), width, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const uint32_t* in = image.row(y);
            uint32_t* out = target.mutableRow(y);
            for (int x = 0; x < width; ++x) {
                // The alpha is the top byte; the colour channels sit in bits 16, 8 and 0.
                const uint32_t p = in[x], a = p >> 24;
                // c × a / 255, rounded.
                const auto scaled = [a](uint32_t c) {
                    // For example, c = 128 and a = 128 give t = 16512, and (16512 + 64) >> 8 = 64,
                    // which is 128·128/255 ≈ 64.25 rounded. With c = a = 255 the result is 255.
                    const uint32_t t = c * a + 128;
                    return (t + (t >> 8)) >> 8;
                };
                // The alpha is kept as it is; only the three colour channels are scaled.
                out[x] = (a << 24) | (scaled((p >> 16) & 0xff) << 16) | (scaled((p >> 8) & 0xff) << 8) | scaled(p & 0xff);
            }
        }
    });
    return true;
}

bool GlyvexOpNode_Premultiply::appendFragmentProgram(QString& program, const QStringList& inputRegisters,
                                                    const QString& resultRegister, int&) const
{
    if (inputRegisters.value(0).isEmpty()) {
        program += QStringLiteral("MOV %1, {0, 0, 0, 0};\n").arg(resultRegister);
        return true;
    }
    const QString in = inputRegisters.at(0);
    // The colour is multiplied by its own alpha, and the alpha is copied through.
    program += QStringLiteral("MUL %1.xyz, %2, %2.w;\nMOV %1.w, %2.w;\n").arg(resultRegister, in);
    return true;
}
