#pragma once

#include "KMTypes.h"
#include "VivuCairoClipper.h"
#include "VivuNode.h"
#include "ZWNodeScripting.h"

#include <QPointF>
#include <QSizeF>

class ZWCairoBitmap;
class ZWJSBridge_2DCanvas;
class ZWJSInterpreter;

// Posted (main thread) after a canvas-script node computed values of its script parameters; the object is
// the node, the user info {"sender": node}.
extern const QString kVivuScriptParameterComputedValuesDidChangeNotification; // "VivuScriptParameterComputedValuesDidChange"

// The content node of a canvas-script layer: its script defines "generateInCanvas(canvas)", which the node
// calls with a 2D canvas object drawing into a cairo bitmap, after the layer's script parameters were made
// global variables of the patch's interpreter (removed again afterwards).
//
// The node draws only on the CPU (2D canvas) path: its tile path answers nothing. On that path the
// script draws straight into the destination bitmap when the context asks for nothing else; with a
// container offset, an opacity below 1, a composite operation or clipping layers it draws into a
// scratch bitmap that is then painted into the destination with them.
//
// The canvas (origin and size) is where the node draws in the patch; the flags tell whoever drives the
// bitmap's drawing to clear it (bitmapNeedsClear) and to draw it again (bitmapIsDirty).
class VivuCanvasScriptableNode : public VivuNode, public ZWNodeScripting, public VivuCairoClipper {
    ZW_OBJECT(VivuCanvasScriptableNode, VivuNode)
public:
    // initWithName: — no inputs, the output "generated image", a 16 × 16 canvas, varying over time.
    explicit VivuCanvasScriptableNode(const QString& name = QString());
    ~VivuCanvasScriptableNode() override;
    static void defineProperties(ZWClassInfo& info);

    bool variesOverTime() const { return m_variesOverTime; }
    void setVariesOverTime(bool varies) { m_variesOverTime = varies; }
    QPointF canvasOrigin() const { return m_canvasOrigin; }
    // Stores the point and purges the tile cache.
    void setCanvasOrigin(const QPointF& origin);
    QSizeF canvasSize() const { return m_canvasSize; }
    // A side that is not finite, or above the platform's image limit, is logged and changes nothing. A new
    // size marks the node for render; the bitmap follows at once unless its creation waits for the render.
    void setCanvasSize(const QSizeF& size);
    QRectF canvasFrame() const { return QRectF(m_canvasOrigin, m_canvasSize); }
    void setCanvasFrame(const QRectF& frame);
    // YES here: the bitmap is made when drawing needs it.
    virtual bool backingBitmapCreationIsDeferredToRender() const { return true; }

    // Purges the tile cache and marks the bitmap dirty.
    void setNeedsRender() override;
    // NO, doing nothing, for a node that does not vary over time; otherwise marks for render (and for a
    // clear at frame 0 or before) and answers YES.
    bool setNeedsRenderAtFrameIndex(qint64 frame);
    bool bitmapIsDirty() const { return m_bitmapIsDirty; }
    bool bitmapNeedsClear() const { return m_bitmapNeedsClear; }

    // --- the script (ZWNodeScripting): kept under the scriptable node base's key
    QString nodeScript() const override { return m_nodeScript; }
    // Stores it, marks the bitmap dirty and for a clear, purges the tile cache.
    void setNodeScript(const QString& script) override;
    // A script object for the node (ZWJSBridge_StreamNodeBase) in the owner's script context.
    std::shared_ptr<ZWJSBridgeObject> createJSBridgeObject() override;

    bool cachesTiles() const override { return false; }
    const std::shared_ptr<ZWCairoBitmap>& bitmap() const { return m_cairoBitmap; }
    KMTextureRef kmTexture() const;
    QRectF regionOfDefinition() const override { return canvasFrame(); }

    // A bitmap of the canvas size unless one of that size exists (a side below 1 gives 640 × 480).
    void recreateBackingBitmapIfNeeded();
    void _recreateCairoBitmapWithSize(const QSizeF& size);
    // Computes the values of the script parameters unless every one has a value (see the class comment of
    // the parameters): the number, or an expression's result, in the owner's interpreter.
    void _recomputeScriptParamValues();
    void _notifyOfParamComputedValues();
    // Runs the script's "generateInCanvas" into the bitmap; answers whether the script ran.
    virtual bool renderInCairoBitmap(const std::shared_ptr<ZWCairoBitmap>& bitmap);
    // Draws nothing (the node has no tile path): logs and answers nothing.
    QVariant renderTileRegion(const QRectF& region, const QList<TBNArrayListRef>& inputLists,
                              QVariantMap& context) override;

    // The CPU path: the script drawn into the context's destination (see the class comment).
    bool supportsCanvas2DRendering() const override { return true; }
    ZWObjectPtr renderInCairoBitmap(const ZWObjectPtr& destination, const QList<TBNArrayListRef>& inputLists,
                                    QVariantMap& context) override;
    // A canvas-script layer used as a clipping layer clips nothing.
    void applyClipToCairo(cairo_t*) override {}

    // Copies (the base's, through the property table) take origin, size, time variance and script; never
    // bitmaps.
    void encodeWithCoder(ZWCoder& coder) const override;
    bool initWithCoder(ZWCoder& coder) override;

protected:
    // The owner's interpreter, or none (logged as an internal error).
    ZWJSInterpreter* ownerInterpreter(const QString& method) const;
    void setBitmapNeedsClear(bool clear) { m_bitmapNeedsClear = clear; }
    void setBitmapIsDirty(bool dirty) { m_bitmapIsDirty = dirty; }

private:
    void decodeCanvasOrigin(ZWCoder& coder, const QString& key);
    void decodeCanvasSize(ZWCoder& coder, const QString& key);

    QPointF m_canvasOrigin;
    QSizeF m_canvasSize{16, 16};
    bool m_variesOverTime = true;
    QString m_nodeScript;
    std::shared_ptr<ZWCairoBitmap> m_cairoBitmap;
    std::shared_ptr<ZWJSBridge_2DCanvas> m_jsCanvas;
    bool m_bitmapIsDirty = false;
    bool m_bitmapNeedsClear = false;
    bool m_isInSuppliedCanvasRender = false;
};

using VivuCanvasScriptableNodePtr = std::shared_ptr<VivuCanvasScriptableNode>;
