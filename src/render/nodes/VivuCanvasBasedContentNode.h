#pragma once

#include "VivuCanvasScriptableNode.h"

#include <QTransform>

// A base for content whose canvas follows an affine transform: the canvas is the whole-pixel box around
// the content region (set by a subclass) after the transform, optionally cut to the patch's visible
// rectangle.
class VivuCanvasBasedContentNode : public VivuCanvasScriptableNode {
    ZW_OBJECT(VivuCanvasBasedContentNode, VivuCanvasScriptableNode)
public:
    explicit VivuCanvasBasedContentNode(const QString& name = QString());
    ~VivuCanvasBasedContentNode() override;
    static void defineProperties(ZWClassInfo& info);

    QTransform affineTransform() const { return m_transform; }
    // Stores the transform and updates the canvas for it.
    void setAffineTransform(const QTransform& transform);

    // Whether `rect` overlaps the transformed box (grown by 1) by more than a tenth of its width and a
    // tenth of its height.
    bool coversEnoughInRect(const QRectF& rect) const;
    // The rule of coversEnoughInRect for any box (grown by 1 on every side first).
    static bool boxCoversEnoughInRect(const QRectF& box, const QRectF& rect);

    std::optional<QRectF> contentBounds() const override { return m_contentROD; }
    QPointF contentFixedOrigin() const { return QPointF(0, 0); }
    // The canvas frame.
    QRectF transformedBoundingBox() const { return canvasFrame(); }
    QPointF contentOffsetInDocument() const { return m_contentOffsetInDocument; }
    void contentWasUpdated() { setNeedsRender(); }
    void containerDimensionsDidChange();
    // The base's, then the bitmap is marked for a clear too.
    void setNeedsRender() override;
    // NO here; a subclass answers YES to cut the canvas to the patch's visible rectangle.
    virtual bool scissorsCanvasByPatchVisibleRect() const { return false; }
    void _updateCanvasForTransform();

    ZWObjectPtr copyObject() const override;
    void encodeWithCoder(ZWCoder& coder) const override;
    bool initWithCoder(ZWCoder& coder) override;

protected:
    void setContentROD(const QRectF& rect) { m_contentROD = rect; }

private:
    // Six numbers [m11, m12, m21, m22, dx, dy].
    void encodeTransform(ZWCoder& coder, const QString& key) const;
    void decodeTransform(ZWCoder& coder, const QString& key);

    QRectF m_contentROD;
    QPointF m_contentOffsetInDocument;
    QTransform m_transform;
};
