/*
 * Helpers the screens share for chrome: pinning an element to screen edges with one edge rule per
 * edge, and making a shape layer that holds one filled rectangle.
 */
#include "QBTScreenElements.h"

#include "QBTLayoutRule.h"
#include "VivuShapeLayer.h"
#include "VivuShapesNode.h"
#include "ZWStyledRect.h"

void QBTPinClipToScreenEdges(QBTClipBaseElement& element, std::initializer_list<quint64> edges)
{
    for (const quint64 edge : edges)
        element.addLayoutRule(QBTLayoutRule::layoutRuleForScreenEdge(edge));
}

std::shared_ptr<VivuShapeLayer> QBTMakeBackgroundShapeLayer(const QRectF& rect, const ZWColor& fill)
{
    auto layer = VivuLayer::create<VivuShapeLayer>(QStringLiteral("Shape layer"));
    auto shape = std::make_shared<ZWStyledRect>();
    shape->setKMRect(KMRectMake(rect.x(), rect.y(), rect.width(), rect.height()));
    shape->setFillStyle(ZWStyledShape::FillColor);
    // An invalid colour leaves the rectangle's fill colour at its default, though the fill style
    // is still set.
    if (fill.isValid())
        shape->setFillColor(fill);
    if (const auto node = layer->shapesNode())
        node->setShapes({shape});
    return layer;
}
