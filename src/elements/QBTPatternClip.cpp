/*
 * Builds and lays out the pattern element. didCreateSubpatch adds a shape layer holding one
 * rectangle with a three-stop grey gradient, and setupOwnedLayersIfNeeded registers the
 * sub-patch's last layer under the "baseShape" role. applyLayoutFrame finds the layer only through
 * that role and refits the rectangle and its gradient to each frame. The shadow type switches the
 * base's shadow filter on or off, and applySuggestedLayoutSize gives the filter a shadow scaled to
 * the format.
 */
#include "QBTPatternClip.h"

#include "KMPixelBuffer.h"
#include "QBTScaledShadow.h"
#include "QBTShadowFilterNode.h"
#include "VivuLayerTransformNode.h"
#include "VivuPatch.h"
#include "VivuShapeLayer.h"
#include "VivuShapesNode.h"
#include "ZWGradient.h"
#include "ZWGradientStyle.h"
#include "ZWKMPixelBuffer.h"
#include "ZWLog.h"
#include "ZWStyledRect.h"

#include <cmath>

ZW_DEFINE_CLASS_WITH_PROPERTIES(QBTPatternClip, QBTClipBaseElement)

const QString QBTPatternClip::kBaseShapeLayerRole = QStringLiteral("baseShape");

namespace {

// Null when the layer's transform node is not a VivuLayerTransformNode; callers then skip the
// transform step.
VivuLayerTransformNode* transformOf(const VivuLayer& layer)
{
    return dynamic_cast<VivuLayerTransformNode*>(layer.transformNode().get());
}

} // namespace

QBTPatternClip::QBTPatternClip() = default;
QBTPatternClip::~QBTPatternClip() = default;

void QBTPatternClip::defineProperties(ZWClassInfo& info)
{
    using C = QBTPatternClip;
    // Read through the setter, so that the shadow filter follows the archived type.
    info.addProperty("elementShadowType", &C::elementShadowType, &C::setElementShadowType)
        .archived(QStringLiteral("QBT::elementShadowType"));
    // An archive without a shadow keeps the new element's.
    info.addProperty("elementShadow", &C::elementShadow, &C::setElementShadow)
        .archived(QStringLiteral("QBT::elementShadow"), ZWArchiveOption::WhenSet)
        .keptWhenMissing()
        .copied(ZWCopyMode::Deep);
}

ZWObjectPtr QBTPatternClip::copyObject() const
{
    // The element's copy: sub-patch, layout rules and interactions, then every level's table properties.
    return QBTClipBaseElement::copyObject();
}

void QBTPatternClip::encodeWithCoder(ZWCoder& coder) const
{
    QBTClipBaseElement::encodeWithCoder(coder);
    encodeProperties(coder, staticClassInfo());
}

bool QBTPatternClip::initWithCoder(ZWCoder& coder)
{
    return QBTClipBaseElement::initWithCoder(coder) && decodeProperties(coder, staticClassInfo());
}

void QBTPatternClip::setElementShadowType(quint64 type)
{
    // An unchanged type returns early, so the filter is not switched again; 0 to 3 enables it, 3
    // to 0 disables it.
    if (type == m_elementShadowType)
        return;
    m_elementShadowType = type;
    setShadowFilterEnabled(type != 0);
}

std::shared_ptr<VivuShapeLayer> QBTPatternClip::shapeLayer() const
{
    return std::dynamic_pointer_cast<VivuShapeLayer>(ownedLayerForRole(kBaseShapeLayerRole));
}

// --- sub-patch and layout

void QBTPatternClip::didCreateSubpatch()
{
    const std::shared_ptr<VivuPatch> patch = subpatch();
    if (!patch)
        return;
    auto layer = VivuLayer::create<VivuShapeLayer>(QStringLiteral("shape"));
    patch->addLayer(layer);
    // Without an owner the canvas is an empty size, so the rectangle and gradient start at zero
    // size until the first applyLayoutFrame.
    const QSizeF canvas = owner() ? owner()->canvasSize() : QSizeF();

    auto rect = std::make_shared<ZWStyledRect>();
    rect->setKMRect(KMRect{0, 0, canvas.width(), canvas.height()});
    // applyLayoutFrame moves the gradient only for rectangles whose fill style is 2, as set here.
    rect->setFillStyle(2);
    // Stops at 0, 0.5 and 1 run from white 0.95 down to 0.6; the style's end points make the run
    // vertical over the canvas height.
    const auto gradient = std::make_shared<ZWGradient>(
        QList<ZWColor>{ZWColor::colorWithWhite(0.95, 1), ZWColor::colorWithWhite(0.8, 1), ZWColor::colorWithWhite(0.6, 1)},
        QList<double>{0, 0.5, 1});
    auto style = ZWGradientStyle::gradientStyleWithGradient(gradient);
    style->setOriginPoint(QPointF(0, 0));
    style->setEndPoint(QPointF(0, canvas.height()));
    rect->setFillGradientStyle(style);

    if (const std::shared_ptr<VivuShapesNode> shapes = layer->shapesNode())
        shapes->setShapes({rect});
    if (VivuLayerTransformNode* transform = transformOf(*layer))
        transform->setCenterPoint(QPointF(0, 0));
}

void QBTPatternClip::setupOwnedLayersIfNeeded()
{
    QBTClipBaseElement::setupOwnedLayersIfNeeded();
    // A role already registered is kept, so a second call changes nothing.
    if (ownedLayerForRole(kBaseShapeLayerRole))
        return;
    const std::shared_ptr<VivuPatch> patch = subpatch();
    // Only the last layer of the list is considered; a missing or empty patch gives none and ends
    // in the log line.
    const VivuLayerPtr last = patch && patch->layerCount() > 0 ? patch->layers().last() : nullptr;
    if (std::dynamic_pointer_cast<VivuShapeLayer>(last))
        setOwnedLayer(last, kBaseShapeLayerRole);
    else
        ZWLog(QStringLiteral("** %s, clip '%@': invalid layer for baseShape: %@"), ZW_METHOD_NAME, name(),
              last ? last->description() : QString());
}

void QBTPatternClip::applySuggestedLayoutSize(const QSizeF& size, QBTMobileScreenFormat format)
{
    QBTClipBaseElement::applySuggestedLayoutSize(size, format);
    // With type 0 the filter is off, so no scaled shadow is computed.
    if (m_elementShadowType == 0)
        return;
    const QBTShadowDescription shadow = QBTScaledShadowForClipShadowType(
        m_elementShadowType, m_elementShadow.get(), false, QBTMobileScreenFormatPixelsPerPoint(format));
    if (auto* filter = dynamic_cast<QBTShadowFilterNode*>(shadowFilterNode().get())) {
        filter->setShadow(shadow.toShadow());
        filter->setNeedsRender();
    }
}

std::shared_ptr<ZWStyledRect> QBTPatternClip::lastRectShape(const VivuShapesNode& node)
{
    const QList<ZWStyledShapePtr>& shapes = node.shapes();
    // Searching from the end makes the last rectangle win when the node holds several shapes;
    // other shape kinds are skipped.
    for (auto it = shapes.rbegin(); it != shapes.rend(); ++it) {
        if (auto rect = std::dynamic_pointer_cast<ZWStyledRect>(*it))
            return rect;
    }
    return nullptr;
}

void QBTPatternClip::placeShapeInFrame(VivuShapeLayer& layer, const std::shared_ptr<ZWStyledShape>& shape,
                                       const QRectF& frame)
{
    const std::shared_ptr<VivuShapesNode> node = layer.shapesNode();
    if (!node)
        return;
    // Replaces every shape in the node with this one, dropping the others.
    node->setShapes(shape ? QList<ZWStyledShapePtr>{shape} : QList<ZWStyledShapePtr>{});
    layer.ownedNodeWasModified(node);
    if (VivuLayerTransformNode* transform = transformOf(layer)) {
        const QRectF bounds = node->contentBounds().value_or(QRectF());
        // The anchor is the centre of the shapes' bounds and the centre point is the frame's
        // centre: bounds (10,10,100,40) give anchor (60,30), frame (0,0,200,80) gives (100,40).
        // Empty bounds give anchor (0,0).
        transform->setAnchorPoint(QPointF(bounds.x() + bounds.width() * 0.5, bounds.y() + bounds.height() * 0.5));
        transform->setCenterPoint(QPointF(frame.x() + frame.width() * 0.5, frame.y() + frame.height() * 0.5));
        layer.ownedNodeWasModified(layer.transformNode());
    }
}

void QBTPatternClip::applyLayoutFrame(const QRectF& frame)
{
    const std::shared_ptr<VivuShapeLayer> layer = shapeLayer();
    const std::shared_ptr<VivuShapesNode> node = layer ? layer->shapesNode() : nullptr;
    const std::shared_ptr<ZWStyledRect> rect = node ? lastRectShape(*node) : nullptr;
    // No rectangle (or no layer or node) means the base's layout is skipped too.
    if (!rect)
        return;
    rect->setKMRect(KMRect{frame.x(), frame.y(), frame.width(), frame.height()});
    if (rect->fillStyle() == 2 && rect->fillGradientStyle()) {
        // Styles are values: the shape gets a changed copy.
        auto style = std::dynamic_pointer_cast<ZWGradientStyle>(rect->fillGradientStyle()->copyObject());
        // A copy that is not a gradient style leaves the old gradient on the rectangle.
        if (style) {
            style->setOriginPoint(frame.topLeft());
            // The gradient runs from the frame's top-left straight down to its bottom-left, so it
            // stays vertical at any frame position.
            style->setEndPoint(QPointF(frame.x(), frame.y() + frame.height()));
            rect->setFillGradientStyle(style);
        }
    }
    placeShapeInFrame(*layer, rect, frame);
    // The base lays out after the shape is placed in the frame.
    QBTClipBaseElement::applyLayoutFrame(frame);
}
