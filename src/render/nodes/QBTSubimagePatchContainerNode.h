#pragma once

#include "KMTypes.h"
#include "VivuNode.h"
#include "VivuSingleTextureSource.h"

#include <QSizeF>

class VivuTiledPatch;

// The content node of a sub-image layer: a tiled patch of its own (elements built of layers — navigation
// bars, tab bars, buttons — put their layers into it), rendered once into one picture of the content size
// and then served like a still picture, always as a single texture.
//
// The picture is rendered on the first request (kmPixelBuffer, kmTexture or a tile) over a transparent
// background and kept until setNeedsRender, which also marks the node of the patch's composited output.
// The contained patch's canvas size follows the content size (200 × 200 for a new node).
//
// Ports: no inputs; output "rendered image". Archived: "VivuNode::tiledPatch" and "VivuNode::contentSize"
// (the picture is never archived). A copy gets a deep copy of the patch and the same content size.
class QBTSubimagePatchContainerNode : public VivuNode, public VivuSingleTextureSource {
    ZW_OBJECT(QBTSubimagePatchContainerNode, VivuNode)
public:
    explicit QBTSubimagePatchContainerNode(const QString& name = QString());
    ~QBTSubimagePatchContainerNode() override;
    QBTSubimagePatchContainerNode(const QBTSubimagePatchContainerNode&) = delete;
    QBTSubimagePatchContainerNode& operator=(const QBTSubimagePatchContainerNode&) = delete;
    // "tiledPatch" (archived; a copy gets a deep copy of it) and "contentSize" (archived, copied), in that
    // order: a decoded patch takes its layers before it is given the size.
    static void defineProperties(ZWClassInfo& info);

    const std::shared_ptr<VivuTiledPatch>& tiledPatch() const { return m_tiledPatch; }
    // _setTiledPatch:
    void _setTiledPatch(const std::shared_ptr<VivuTiledPatch>& patch);
    QSizeF contentSize() const { return m_contentSize; }
    // Stores the size and gives it to the contained patch as its canvas size.
    void setContentSize(const QSizeF& size);

    // The base's, then the node of the contained patch's composited output is marked, and the picture
    // dropped.
    void setNeedsRender() override;
    void invalidateCaches() override;
    QRectF regionOfDefinition() const override { return QRectF(QPointF(0, 0), m_contentSize); }
    std::optional<QRectF> contentBounds() const override { return regionOfDefinition(); }

    // Renders the contained patch into a new picture (dropping the old one); none stays after a failure.
    void _renderSubpatchToPixbuf() const;
    // How often the contained patch was rendered into a picture.
    qint64 renderCount() const { return m_renderCount; }
    // The picture, rendered when there is none (borrowed; may still be none).
    KMPixelBufferRef kmPixelBuffer() const;
    bool canProvideSingleTexture() const override { return true; }
    KMTextureRef kmTexture() const override;
    // The region of the picture, copied as the bitmap nodes copy theirs.
    QVariant renderTileRegion(const QRectF& region, const QList<TBNArrayListRef>& inputLists,
                              QVariantMap& context) override;

    ZWObjectPtr copyObject() const override;
    void encodeWithCoder(ZWCoder& coder) const override;
    bool initWithCoder(ZWCoder& coder) override;

private:
    void dropPicture() const;
    // Reads the patch (a new empty one when the archive has none) and makes it its layers' owner.
    void decodeTiledPatch(ZWCoder& coder, const QString& key);
    std::shared_ptr<VivuTiledPatch> tiledPatchValue() const { return m_tiledPatch; }

    std::shared_ptr<VivuTiledPatch> m_tiledPatch;
    mutable KMPixelBufferRef m_pixbuf = nullptr;
    QSizeF m_contentSize{0, 0};
    mutable qint64 m_renderCount = 0;
};

using QBTSubimagePatchContainerNodePtr = std::shared_ptr<QBTSubimagePatchContainerNode>;
