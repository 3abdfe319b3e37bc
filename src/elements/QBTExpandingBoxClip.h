#pragma once

#include "QBTClipBaseElement.h"
#include "QBTIOSViewDescriptionNeighbours.h"
#include "QBTShadow.h"
#include "ZWStyledRect.h"

class VivuShapeLayer;

// The box: a styled rectangle (fill, border, corner radius, shadow) that grows around the elements placed
// inside it, keeping a padding on each side. The children stay elements of the screen; the screen sets the
// box's `subclips` (in layout order, laid out before the box) and every child's enclosing boxes, the layout
// engine offsets screen-anchored children by the boxes' offsets for children, and the box takes its size
// from the children's frames. Layers: QBTShapeElementLayers; its writer is QBTExpandingBoxClipExport.
class QBTExpandingBoxClip : public QBTClipBaseElement, public QBTElementShadowing {
    ZW_OBJECT(QBTExpandingBoxClip, QBTClipBaseElement)
public:
    QBTExpandingBoxClip();
    ~QBTExpandingBoxClip() override;
    static void defineProperties(ZWClassInfo& info);

    QString displayableTypeString() const override { return QStringLiteral("Box"); }
    ZWObjectPtr copyObject() const override;
    // Keys in the order top, bottom, left, right, shadow type, shadow, styling shape. An archive without the
    // top padding gives four paddings of 2, whatever else it holds.
    void encodeWithCoder(ZWCoder& coder) const override;
    bool initWithCoder(ZWCoder& coder) override;

    // --- paddings in points (stored plainly: no layout is asked for)
    double leftPaddingInPoints() const { return m_leftPaddingInPoints; }
    void setLeftPaddingInPoints(double value) { m_leftPaddingInPoints = value; }
    double rightPaddingInPoints() const { return m_rightPaddingInPoints; }
    void setRightPaddingInPoints(double value) { m_rightPaddingInPoints = value; }
    double topPaddingInPoints() const { return m_topPaddingInPoints; }
    void setTopPaddingInPoints(double value) { m_topPaddingInPoints = value; }
    double bottomPaddingInPoints() const { return m_bottomPaddingInPoints; }
    void setBottomPaddingInPoints(double value) { m_bottomPaddingInPoints = value; }

    // --- shadow and style
    // A QBTClipShadowType. A change turns the shadow filter on for any type but 0, off for 0.
    quint64 elementShadowType() const override { return m_elementShadowType; }
    void setElementShadowType(quint64 type);
    std::shared_ptr<QBTShadow> elementShadow() const override { return m_elementShadow; }
    void setElementShadow(const std::shared_ptr<QBTShadow>& shadow) { m_elementShadow = shadow; }
    // The style of the box's rectangle (its own rectangle is not used). A new box: white fill, a black
    // border at alpha 0.5 of width 1.5.
    ZWStyledRectPtr boxContentStylingShape() const { return m_boxContentStylingShape; }
    void setBoxContentStylingShape(const ZWStyledRectPtr& shape) { m_boxContentStylingShape = shape; }
    static ZWStyledRectPtr defaultStylingShape();
    bool supportsShadowFilter() const override { return true; }

    // --- layout state (neither archived nor copied)
    // The child elements in layout order, set by the screen that orders its elements (held).
    const QList<QBTClipBaseElementPtr>& subclips() const { return m_subclips; }
    void setSubclips(const QList<QBTClipBaseElementPtr>& clips) { m_subclips = clips; }
    // The frame the children make with the paddings, relative to the box's content corner, of the last
    // layout (the zero rectangle without children).
    QRectF computedLayoutFrameAsContainer() const { return m_computedLayoutFrameAsContainer; }
    void setComputedLayoutFrameAsContainer(const QRectF& frame) { m_computedLayoutFrameAsContainer = frame; }
    // Where the layout flow places the box in this pass (the point along the flow; zero for a box its
    // rules place). The size from the children is measured from there, so a box further down the flow
    // is as large as its children and paddings, not as its position plus them.
    void setLayoutFlowPosition(const QPointF& position) { m_layoutFlowPosition = position; }

    // Where the children's content starts, in the format's pixels, relative to the box's own rules:
    // x is the position of the vertical screen guide that holds the box's left rule (0 for any other
    // constrainer), plus that rule's offset over the format's full resolution, plus the left padding;
    // y likewise from the top rule, a horizontal guide and the top padding.
    QPointF computedOffsetForChildrenWithFormat(QBTMobileScreenFormat format) const;
    // The shadow filter takes the preset at the format's scale; with children, the size becomes the corner
    // of the children's frame grown by the paddings, measured from the content corner of this box and the
    // boxes around it (so left padding + content + right padding for children at the content corner).
    void applySuggestedLayoutSize(const QSizeF& size, QBTMobileScreenFormat format) override;
    // The styling shape at the size after layout, centred in the frame.
    void applyLayoutFrame(const QRectF& frame) override;

    // --- layers and focus editing
    bool needsToCopySubpatch() const override { return false; }
    void didCreateSubpatch() override;
    void setupOwnedLayersIfNeeded() override;
    std::shared_ptr<VivuShapeLayer> baseShapeLayer() const;
    // The styles of the rectangle edited on the canvas (widths, colours, fill styles, gradient and corner
    // radius) go into the styling shape; the layers are built again and drawn at the next layout.
    void clipWillExitFocus() override;

private:
    void recreateLayers();

    double m_leftPaddingInPoints = 2;
    double m_rightPaddingInPoints = 2;
    double m_topPaddingInPoints = 2;
    double m_bottomPaddingInPoints = 2;
    quint64 m_elementShadowType = 0;
    std::shared_ptr<QBTShadow> m_elementShadow = std::make_shared<QBTShadow>();
    ZWStyledRectPtr m_boxContentStylingShape = defaultStylingShape();
    QList<QBTClipBaseElementPtr> m_subclips;
    QRectF m_computedLayoutFrameAsContainer;
    QPointF m_layoutFlowPosition;
};

using QBTExpandingBoxClipPtr = std::shared_ptr<QBTExpandingBoxClip>;
