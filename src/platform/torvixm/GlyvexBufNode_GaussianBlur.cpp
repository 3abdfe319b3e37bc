/*
 * Defines a blur node with one image in and one out, approximating a gaussian with repeated box
 * passes. The shortcut check and render both take their radii from effectiveRadii, so they agree
 * on when nothing moves.
 */
#include "GlyvexBufNode_GaussianBlur.h"

#include "GlyvexPixelKernels.h"
#include "GlyvexRenderPass.h"

#include <algorithm>

ZW_DEFINE_CLASS(GlyvexBufNode_GaussianBlur, GlyvexNode)

namespace {

const QString kRadius = QStringLiteral("Radius");
const QString kFast = QStringLiteral("Fast approximation");
const QString kAspect = QStringLiteral("Vertical aspect");

} // namespace

GlyvexBufNode_GaussianBlur::GlyvexBufNode_GaussianBlur()
{
    addInput(QStringLiteral("Image"));
    addOutput(QStringLiteral("Image"));
    addParameter(GlyvexParameter::number(kRadius, 4, 0, 2000));
    addParameter(GlyvexParameter::boolean(kFast, false));
    addParameter(GlyvexParameter::number(kAspect, 1, 0.01f, 100));
}

std::pair<double, double> GlyvexBufNode_GaussianBlur::effectiveRadii(const ZWXRenderContext* context) const
{
    const double radius = parameterNamed(kRadius)->effectiveFloat(context);
    const double aspect = parameterNamed(kAspect)->effectiveFloat(context);
    // The vertical radius is the radius times the aspect, each cut to kMaxRadius: radius 10 and
    // aspect 0.5 give (10, 5).
    return {std::min(radius, kMaxRadius), std::min(radius * aspect, kMaxRadius)};
}

GlyvexImagePtr GlyvexBufNode_GaussianBlur::resultWithoutRendering(GlyvexRenderPass& pass,
                                                                  const std::vector<GlyvexImagePtr>& inputs) const
{
    // A missing input yields a clear image rather than a blur.
    if (!inputs[0])
        return pass.clearImage();
    const auto [rx, ry] = effectiveRadii(pass.context());
    // Below a standard deviation of half a pixel every box is one pixel wide: nothing moves.
    if (rx < 1.5 && ry < 1.5)
        return inputs[0];
    return nullptr;
}

bool GlyvexBufNode_GaussianBlur::render(GlyvexRenderPass& pass, const std::vector<GlyvexImagePtr>& inputs,
                                        GlyvexImage& target) const
{
    const auto [rx, ry] = effectiveRadii(pass.context());
    const int passes = parameterNamed(kFast)->effectiveBool(pass.context()) ? 2 : 3;
    // The radius covers three standard deviations, so a radius of 9 blurs with a deviation of 3.
    GlyvexBlurImage(*inputs[0], rx / 3.0, ry / 3.0, passes, target, pass.scratch());
    return true;
}
