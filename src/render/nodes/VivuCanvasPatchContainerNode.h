#pragma once

#include "VivuCanvasScriptableNode.h"

class VivuCanvasPatch;

// The one content node of a canvas patch: owns a cairo bitmap of the patch's canvas size and draws every
// layer of the patch into it on the CPU (2D canvas) path, bottom layer first, each with its clipping
// layers (its own, then its parents' while each one up the chain inherits its parent's clip).
//
// Its tile path serves canvas elements in tiled renders: the bitmap is cleared when marked for a clear,
// drawn again when dirty, and tiles are copied out of it.
class VivuCanvasPatchContainerNode : public VivuCanvasScriptableNode {
    ZW_OBJECT(VivuCanvasPatchContainerNode, VivuCanvasScriptableNode)
public:
    explicit VivuCanvasPatchContainerNode(const QString& name = QString());
    ~VivuCanvasPatchContainerNode() override;
    static void defineProperties(ZWClassInfo& info);

    // The canvas patch that owns the node (not kept alive by it; the patch clears it when it goes).
    VivuCanvasPatch* canvasPatch() const { return m_canvasPatch; }
    void setCanvasPatch(VivuCanvasPatch* patch) { m_canvasPatch = patch; }
    // The canvas element asks for a clear before the next drawing.
    void setNeedsClear() { setBitmapNeedsClear(true); }
    // NO: every new canvas size brings the bitmap to it at once.
    bool backingBitmapCreationIsDeferredToRender() const override { return false; }

    // Draws the canvas patch's layers into the bitmap (a patch without layers clears it); answers
    // whether it drew.
    bool renderInCairoBitmap(const std::shared_ptr<ZWCairoBitmap>& bitmap) override;
    using VivuCanvasScriptableNode::renderInCairoBitmap;
    bool usesPatchSourcedSurfacesAsTiles() const override { return true; }
    QVariant renderTileRegion(const QRectF& region, const QList<TBNArrayListRef>& inputLists,
                              QVariantMap& context) override;

    // Copies share the canvas patch reference (the property table copies it).
    void encodeWithCoder(ZWCoder& coder) const override;
    bool initWithCoder(ZWCoder& coder) override;

private:
    std::shared_ptr<ZWObject> canvasPatchObject() const;
    void setCanvasPatchObject(const std::shared_ptr<ZWObject>& patch);

    VivuCanvasPatch* m_canvasPatch = nullptr;
};

using VivuCanvasPatchContainerNodePtr = std::shared_ptr<VivuCanvasPatchContainerNode>;
