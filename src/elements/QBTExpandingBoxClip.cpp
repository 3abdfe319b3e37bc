/*
 * Implements the box element: a styled rectangle whose size follows the frames of the child
 * elements the screen assigns to it, plus its paddings. Properties and their archive keys are
 * declared once in defineProperties and read and written through the class tables. initWithCoder
 * then resets the paddings when the top key is missing. In layout, applySuggestedLayoutSize first
 * rescales the shadow filter. It then measures the union of the children's frames against the
 * content corners of this box and of its enclosing boxes, and passes that corner on as the size.
 * applyLayoutFrame then places a sized copy of the styling shape. Leaving focus copies the
 * canvas-edited rectangle's style back into the styling shape and rebuilds the layers.
 */
#include "QBTExpandingBoxClip.h"

#include "QBTScaledShadow.h"
#include "QBTScreenGuide.h"
#include "QBTShadowFilterNode.h"
#include "QBTShapeElementLayers.h"
#include "VivuShapeLayer.h"
#include "VivuShapesNode.h"

ZW_DEFINE_CLASS_WITH_PROPERTIES(QBTExpandingBoxClip, QBTClipBaseElement)

namespace {

// Kept as a named constant because initWithCoder tests for this key as well as the table using it.
const QString kTopPaddingKey = QStringLiteral("QBT::padding::top");

} // namespace

QBTExpandingBoxClip::QBTExpandingBoxClip() = default;
QBTExpandingBoxClip::~QBTExpandingBoxClip() = default;

void QBTExpandingBoxClip::defineProperties(ZWClassInfo& info)
{
    using T = QBTExpandingBoxClip;
    // Paddings are stored in points and multiplied by the format's pixels per point at layout, so
    // one value serves every density.
    info.addProperty("topPaddingInPoints", &T::topPaddingInPoints, &T::setTopPaddingInPoints)
        .archived(kTopPaddingKey)
        .title(QStringLiteral("Top"));
    info.addProperty("bottomPaddingInPoints", &T::bottomPaddingInPoints, &T::setBottomPaddingInPoints)
        .archived("QBT::padding::bottom")
        .title(QStringLiteral("Bottom"));
    info.addProperty("leftPaddingInPoints", &T::leftPaddingInPoints, &T::setLeftPaddingInPoints)
        .archived("QBT::padding::left")
        .title(QStringLiteral("Left"));
    info.addProperty("rightPaddingInPoints", &T::rightPaddingInPoints, &T::setRightPaddingInPoints)
        .archived("QBT::padding::right")
        .title(QStringLiteral("Right"));
    // Read through the setter, so that the shadow filter follows the archived type.
    info.addProperty("elementShadowType", &T::elementShadowType, &T::setElementShadowType)
        .archived("QBT::elementShadowType")
        .inspectable();
    info.addProperty("elementShadow", &T::elementShadow, &T::setElementShadow)
        .archived("QBT::elementShadow", ZWArchiveOption::WhenSet)
        .keptWhenMissing()
        .copied(ZWCopyMode::Deep);
    // Like the shadow, the styling shape is copied with ZWCopyMode::Deep.
    info.addProperty("boxContentStylingShape", &T::boxContentStylingShape, &T::setBoxContentStylingShape)
        .archived("QBT::boxContentStylingShape")
        .keptWhenMissing()
        .copied(ZWCopyMode::Deep);
}

ZWStyledRectPtr QBTExpandingBoxClip::defaultStylingShape()
{
    // Called by the member initialiser, so each new box gets its own shape object rather than a
    // shared one.
    auto shape = std::make_shared<ZWStyledRect>();
    // An empty rectangle (layout gives the size), set so that the outline exists and reads back the same.
    shape->setKMRect(KMRect{0, 0, 0, 0});
    shape->setFillColor(ZWColor::colorWithWhite(1, 1, ZWColor::Space::DeviceWhite));
    shape->setStrokeColor(ZWColor::colorWithWhite(0, 0.5, ZWColor::Space::DeviceWhite));
    shape->setStrokeStyle(1);
    shape->setStrokeWidth(1.5);
    return shape;
}

ZWObjectPtr QBTExpandingBoxClip::copyObject() const
{
    // The element's copy: sub-patch, layout rules and interactions, then every level's table properties.
    return QBTClipBaseElement::copyObject();
}

void QBTExpandingBoxClip::encodeWithCoder(ZWCoder& coder) const
{
    QBTClipBaseElement::encodeWithCoder(coder);
    // The base writes its keys first. This class's table properties follow.
    encodeProperties(coder, staticClassInfo());
}

bool QBTExpandingBoxClip::initWithCoder(ZWCoder& coder)
{
    // Table properties are decoded before the padding check, so the reset to 2 below overrides any
    // side paddings the archive did hold.
    if (!QBTClipBaseElement::initWithCoder(coder) || !decodeProperties(coder, staticClassInfo()))
        return false;
    // The paddings were written together from the start: without the top one none of them is trusted.
    if (!coder.containsValueForKey(kTopPaddingKey)) {
        m_leftPaddingInPoints = m_rightPaddingInPoints = m_topPaddingInPoints = m_bottomPaddingInPoints = 2;
    }
    return true;
}

void QBTExpandingBoxClip::setElementShadowType(quint64 type)
{
    // Setting the current type again returns early and leaves the filter's on or off state
    // untouched. This includes decoding type 0 onto the default 0.
    if (type == m_elementShadowType)
        return;
    m_elementShadowType = type;
    setShadowFilterEnabled(type != 0);
}

QPointF QBTExpandingBoxClip::computedOffsetForChildrenWithFormat(QBTMobileScreenFormat format) const
{
    const double ppp = QBTMobileScreenFormatPixelsPerPoint(format);
    const QSizeF resolution = QBTMobileScreenFormatResolutionInPixels(format);
    // The guide's position and the rule's offset along one axis; a guide only counts in its direction.
    auto along = [&](quint64 edge, bool horizontalGuide) {
        // Only the edge's priority rule counts. With no rule, that axis contributes nothing.
        const QBTLayoutRulePtr rule = priorityRuleForEdge(edge);
        if (!rule)
            return 0.0;
        double position = 0;
        // Any other constrainer adds only the rule's pixel offset. A custom guide lying in the
        // other direction also adds no position.
        if (rule->constrainer() == QBTLayoutConstrainerCustom) {
            const auto guide = std::dynamic_pointer_cast<QBTScreenGuide>(rule->customConstrainer());
            if (guide && guide->isParallelToXAxis() == horizontalGuide)
                position = guide->computedPositionForScreenFormat(format);
        }
        return position + rule->pixelOffsetForScreenFormat(format, resolution);
    };
    // Example: a left rule on a vertical guide at 40 px with a 10 px offset, and a left padding of
    // 2 pt at 3 px per point, gives x = 40 + 10 + 6 = 56.
    return QPointF(along(QBTLayoutEdgeLeft, false) + m_leftPaddingInPoints * ppp,
                   along(QBTLayoutEdgeTop, true) + m_topPaddingInPoints * ppp);
}

void QBTExpandingBoxClip::applySuggestedLayoutSize(const QSizeF& size, QBTMobileScreenFormat format)
{
    const double ppp = QBTMobileScreenFormatPixelsPerPoint(format);
    // With type 0 the filter is left alone here, because setElementShadowType has already switched
    // it off.
    if (m_elementShadowType != 0) {
        const QBTShadowDescription shadow =
            QBTScaledShadowForClipShadowType(m_elementShadowType, m_elementShadow.get(), false, ppp);
        // Nothing is updated when the shadow filter node is absent or of another class.
        if (auto* filter = dynamic_cast<QBTShadowFilterNode*>(shadowFilterNode().get())) {
            filter->setShadow(shadow.toShadow());
            filter->setNeedsRender();
        }
    }

    // The offset adds up this box's content corner, its flow position and the content corner of
    // every enclosing box.
    QPointF offset = computedOffsetForChildrenWithFormat(format) + m_layoutFlowPosition;
    for (const ZWObjectPtr& parent : layoutBoxContainerParents()) {
        if (const auto* box = dynamic_cast<const QBTExpandingBoxClip*>(parent.get()))
            offset += box->computedOffsetForChildrenWithFormat(format);
    }

    QRectF frame;
    if (!m_subclips.isEmpty()) {
        QRectF content;
        for (const QBTClipBaseElementPtr& child : m_subclips) {
            const QRectF childFrame = child ? child->layoutFrame() : QRectF();
            // Null children and empty frames are skipped, so a child not yet laid out does not
            // stretch the box.
            if (!childFrame.isEmpty())
                content = content.isNull() ? childFrame : content.united(childFrame);
        }
        const double horizontal = (m_leftPaddingInPoints + m_rightPaddingInPoints) * ppp;
        const double vertical = (m_topPaddingInPoints + m_bottomPaddingInPoints) * ppp;
        // Example: children covering x 100–300 and y 200–260, paddings of 2 pt on each side at 3
        // px per point, and an offset of (88,188) give a frame from (0,0) to (224,84). Each axis's
        // padding sum is 12 px, and it is added on both sides.
        if (!content.isNull())
            frame = content.adjusted(-horizontal, -vertical, horizontal, vertical).translated(-offset);
    }
    // Without children, or with only empty child frames, this stays the null rectangle and the
    // suggested size passes through unchanged.
    m_computedLayoutFrameAsContainer = frame;

    QSizeF laidOut = size;
    // The bottom-right corner becomes the size, so content that starts below or right of the
    // offset also enlarges the box.
    if (frame.width() > 0 && frame.height() > 0)
        laidOut = QSizeF(frame.right(), frame.bottom());
    QBTClipBaseElement::applySuggestedLayoutSize(laidOut, format);
}

void QBTExpandingBoxClip::applyLayoutFrame(const QRectF& frame)
{
    QList<ZWStyledShapePtr> shapes;
    if (m_boxContentStylingShape) {
        // A copy is sized, so the stored style keeps its empty rectangle.
        auto shape = std::dynamic_pointer_cast<ZWStyledRect>(m_boxContentStylingShape->copyObject());
        if (shape) {
            const QSizeF size = sizeAfterLayout();
            shape->setKMRect(KMRect{0, 0, size.width(), size.height()});
            shapes.append(shape);
        }
    }
    QBTShapeElementLayers::place(*this, shapes, frame);
    QBTClipBaseElement::applyLayoutFrame(frame);
}

void QBTExpandingBoxClip::didCreateSubpatch()
{
    recreateLayers();
}

void QBTExpandingBoxClip::recreateLayers()
{
    QBTShapeElementLayers::create(*this);
}

void QBTExpandingBoxClip::setupOwnedLayersIfNeeded()
{
    QBTClipBaseElement::setupOwnedLayersIfNeeded();
    QBTShapeElementLayers::adoptRootLayerIfNeeded(*this);
}

std::shared_ptr<VivuShapeLayer> QBTExpandingBoxClip::baseShapeLayer() const
{
    return QBTShapeElementLayers::contentLayer(*this);
}

void QBTExpandingBoxClip::clipWillExitFocus()
{
    QBTClipBaseElement::clipWillExitFocus();
    const std::shared_ptr<VivuShapeLayer> content = baseShapeLayer();
    const std::shared_ptr<VivuShapesNode> node = content ? content->shapesNode() : nullptr;
    // With no content layer, no shapes or no styling shape, nothing is copied, but the layers are
    // still rebuilt and layout is still requested.
    if (node && !node->shapes().isEmpty() && m_boxContentStylingShape) {
        const ZWStyledShapePtr& edited = node->shapes().first();
        ZWStyledRect& style = *m_boxContentStylingShape;
        style.setStrokeWidth(edited->strokeWidth());
        style.setStrokeStyle(edited->strokeStyle());
        // A missing colour is stored as a default ZWColor rather than keeping the previous one.
        style.setStrokeColor(edited->hasStrokeColor() ? edited->strokeColor() : ZWColor());
        style.setFillColor(edited->hasFillColor() ? edited->fillColor() : ZWColor());
        style.setFillStyle(edited->fillStyle());
        style.setFillGradientStyle(edited->fillGradientStyle());
        // The corner radius is copied only when the edited shape is a rectangle.
        if (const auto* rect = dynamic_cast<const ZWStyledRect*>(edited.get()))
            style.setCornerRadius(rect->cornerRadius());
    }
    // The layers are rebuilt after the style update and laid out again.
    recreateLayers();
    setNeedsLayout(true);
}
