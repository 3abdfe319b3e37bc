#pragma once

#include "VivuNode.h"
#include "VivuPatch.h"

class ZWCairoBitmap;

// The patch of elements that hand their whole layer stack to one content node that renders it (instead of
// the tile wiring of the tiled patch). The patch owns that node, keeps it at the patch's canvas size,
// marks it for render when the stack changes and tells every layer which layer lies below it.
class VivuSeparatelyRenderingElementPatch : public VivuPatch {
    ZW_OBJECT(VivuSeparatelyRenderingElementPatch, VivuPatch)
public:
    explicit VivuSeparatelyRenderingElementPatch(std::shared_ptr<ZWXSurfacePool> surfacePool = nullptr,
                                                 std::shared_ptr<ZWJSContainer> sharedJSContainer = nullptr);
    ~VivuSeparatelyRenderingElementPatch() override;

    // The base's setter, then the whole-pixel canvas size goes to the content node (also when the patch's
    // own size did not change).
    void setCanvasSize(const QSizeF& size) override;
    // Marks the content node for render and tells the layers their neighbours.
    void layerCompositingOrderWasModifiedAtIndex(qint64 index) override;
    // Bottom up: each layer hears of the layer below it and that layer's output (the bottom one of none).
    void updateLayersAfterCompositingOrderChange();

    const VivuNodePtr& renderingContentNode() const { return m_contentNode; }
    // The content node's bitmap; none (logged) when it makes none.
    std::shared_ptr<ZWCairoBitmap> bitmap() const;
    // Makes the content node; none in the base class.
    virtual void createContentNode() {}

    // The base's keys, then "VivuElementPatch::contentNode" when there is a content node.
    void encodeWithCoder(ZWCoder& coder) const override;
    bool initWithCoder(ZWCoder& coder) override;

protected:
    // Called by the subclass constructors once the object is complete: the content node, then 640 × 480.
    void finishInitialisation();
    void setContentNode(const VivuNodePtr& node) { m_contentNode = node; }
    // After a decode replaced the content node.
    virtual void contentNodeWasDecoded() {}

private:
    VivuNodePtr m_contentNode;
};
