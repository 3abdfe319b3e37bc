#pragma once

#include "GlyvexNode.h"

// The image of one of the render context's input textures, stretched over the output rectangle (a
// texture of the output's size is used as it is). A missing texture gives a transparent image.
//
// Parameter "Source image" (menu): item 0 "Primary source image" is texture 0, item n "Image n" is
// texture n. indexOfSourceImage counts from 1: 1 is the primary source image (texture 0).
class GlyvexTextureSourceNode : public GlyvexNode {
    ZW_OBJECT(GlyvexTextureSourceNode, GlyvexNode)
public:
    static constexpr int kSourceImageCount = 8;

    GlyvexTextureSourceNode();

    qint64 indexOfSourceImage() const;
    // 1…kSourceImageCount; other values are ignored (logged).
    void setIndexOfSourceImage(qint64 index);

    GlyvexImagePtr resultWithoutRendering(GlyvexRenderPass& pass, const std::vector<GlyvexImagePtr>& inputs) const override;
    bool render(GlyvexRenderPass& pass, const std::vector<GlyvexImagePtr>& inputs, GlyvexImage& target) const override;
    bool worksPixelByPixel() const override { return true; }
    bool appendFragmentProgram(QString& program, const QStringList& inputRegisters, const QString& resultRegister,
                               int& nextTemporary) const override;
};
