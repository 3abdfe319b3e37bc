/*
 * Serves one of the render pass's input textures as this node's image, chosen by a menu whose item
 * index is the texture index. resultWithoutRendering hands out a view when the texture fits
 * without drawing, render draws it as a textured quad, and appendFragmentProgram emits one
 * sampling instruction.
 */
#include "GlyvexTextureSourceNode.h"

#include "GlyvexRenderPass.h"
#include "KMDrawing.h"
#include "KMSurface.h"
#include "ZWLog.h"

ZW_DEFINE_CLASS(GlyvexTextureSourceNode, GlyvexNode)

namespace {

const QString kSourceImage = QStringLiteral("Source image");

} // namespace

GlyvexTextureSourceNode::GlyvexTextureSourceNode()
{
    // With 8 images the menu runs from the primary image to "Image 7"; the default item 0 is
    // texture 0.
    QStringList items{QStringLiteral("Primary source image")};
    for (int i = 1; i < kSourceImageCount; ++i)
        items.append(QStringLiteral("Image %1").arg(i));
    addParameter(GlyvexParameter::menu(kSourceImage, items, 0));
    addOutput(QStringLiteral("Image"));
}

qint64 GlyvexTextureSourceNode::indexOfSourceImage() const
{
    return parameterNamed(kSourceImage)->indexOfSelectedItem() + 1;
}

void GlyvexTextureSourceNode::setIndexOfSourceImage(qint64 index)
{
    if (index < 1 || index > kSourceImageCount) {
        ZWLog("** %s: no source image %ld", ZW_METHOD_NAME, index);
        return;
    }
    // Converts the 1-based index to the 0-based menu item: index 3 selects item 2, "Image 2".
    parameterNamed(kSourceImage)->setIndexOfSelectedItem(index - 1);
}

GlyvexImagePtr GlyvexTextureSourceNode::resultWithoutRendering(GlyvexRenderPass& pass, const std::vector<GlyvexImagePtr>&) const
{
    const KMTextureRef texture = pass.textureAtIndex(int(parameterNamed(kSourceImage)->effectiveIndex(pass.context())));
    // A missing or zero-sized texture gives the pass's clear image.
    if (!texture || KMTextureGetWidth(texture) == 0 || KMTextureGetHeight(texture) == 0)
        return pass.clearImage();
    if (pass.hasTextureOrigin())
        return GlyvexImage::textureView(texture, pass.textureOriginX(), pass.textureOriginY(), pass.width(),
                                        pass.height());
    if (int(KMTextureGetWidth(texture)) == pass.width() && int(KMTextureGetHeight(texture)) == pass.height())
        return GlyvexImage::textureView(texture);
    // A texture of another size without a texture origin has no view to offer, so no image is
    // returned here.
    return nullptr;
}

bool GlyvexTextureSourceNode::render(GlyvexRenderPass& pass, const std::vector<GlyvexImagePtr>&, GlyvexImage& target) const
{
    const KMTextureRef texture = pass.textureAtIndex(int(parameterNamed(kSourceImage)->effectiveIndex(pass.context())));
    // With no texture or no surface, the target is cleared and success is still reported.
    if (!texture || !target.surface()) {
        target.clear();
        return true;
    }
    // Stretched over the target with the rendering framework's bilinear sampling, replacing what the
    // target held.
    KMDrawContextRef context = KMDrawContextCreate();
    KMTextureArrayRef textures = KMTextureArrayCreateWithTexture(texture);
    KMTextureArraySetSamplingAt(textures, 0, kKMSamplingLinear);
    KMDrawContextSetTextureArray(context, textures);
    KMDrawContextSetFlags(context, 0);
    double vertices[16];
    // With a texture origin the texture is placed one to one (the part outside it stays clear);
    // otherwise stretched over the target.
    const KMRect placed = pass.hasTextureOrigin()
        ? KMRect{double(target.originX() - pass.textureOriginX()), double(target.originY() - pass.textureOriginY()),
                 double(KMTextureGetWidth(texture)), double(KMTextureGetHeight(texture))}
        : KMRect{double(target.originX()), double(target.originY()), double(target.width()), double(target.height())};
    // The one-to-one quad may leave part of the target uncovered, hence the clear; e.g. target
    // origin (10, 0) and texture origin (4, 0) put the quad's left edge at x = 6.
    if (pass.hasTextureOrigin())
        target.clear();
    KMSetQuadVerticesXYUV(vertices, placed, KMUnitRect);
    KMSurfaceDrawTexturedQuad(target.surface(), vertices, context);
    KMTextureArrayRelease(textures);
    KMDrawContextRelease(context);
    return true;
}

bool GlyvexTextureSourceNode::appendFragmentProgram(QString& program, const QStringList&, const QString& resultRegister,
                                                   int&) const
{
    // Samples the texture unit numbered by the selected item into the result register, e.g. "TEX
    // R0, fragment.texcoord[0], texture[2], RECT;" for item 2.
    program += QStringLiteral("TEX %1, fragment.texcoord[0], texture[%2], RECT;\n")
                   .arg(resultRegister)
                   .arg(parameterNamed(kSourceImage)->indexOfSelectedItem());
    return true;
}
