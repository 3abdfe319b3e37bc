#pragma once

#include "KMTypes.h"
#include "VivuNode.h"

// A source node whose output is one fixed picture, the same for every tile: by default a grey
// checkerboard (16-pixel squares of grey 0.5 and 0.45 over 512 × 512). No inputs; output
// "pattern image". Its region of definition is the owner's canvas.
class VivuPatternNode : public VivuNode {
    ZW_OBJECT(VivuPatternNode, VivuNode)
public:
    // initWithName:
    explicit VivuPatternNode(const QString& name = QString());
    ~VivuPatternNode() override;

    // Keeps `buffer` (its own reference) in place of the current one.
    void _setKMPixelBuffer(KMPixelBufferRef buffer);
    KMPixelBufferRef kmPixelBuffer() const { return m_pixbuf; }
    // The picture's texture (owned by the picture); none without one.
    KMTextureRef kmTexture() const;

    // (0, 0, canvas width, canvas height); the zero rectangle without an owner.
    QRectF regionOfDefinition() const override;
    // Whatever the region: the picture in a ZWKMPixelBuffer (its own reference); none without a picture.
    QVariant renderTileRegion(const QRectF& region, const QList<TBNArrayListRef>& inputLists,
                              QVariantMap& context) override;

    // The copy shows the same picture.
    ZWObjectPtr copyObject() const override;

private:
    KMPixelBufferRef m_pixbuf = nullptr;
};

using VivuPatternNodePtr = std::shared_ptr<VivuPatternNode>;
