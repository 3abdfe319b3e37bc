/*
 * Builds styled shapes and a 400 × 400 stage for graphic elements. Shapes go into shape layers of
 * the graphic's subpatch, added between entering and leaving focus. The stage then lays the
 * graphic out by suggested size first and frame second.
 */
#pragma once

#include "ElementStage.h"
#include "QBTGraphicClip.h"
#include "VivuLayerTransformNode.h"
#include "VivuShapeLayer.h"
#include "VivuShapesNode.h"
#include "ZWCurveList.h"
#include "ZWStyledRect.h"

// Shapes and a stage for graphic elements.

inline std::shared_ptr<ZWStyledRect> rectShape(const QRectF& r, quint64 fillStyle = 1,
                                              const ZWColor& colour = ZWColor::colorWithRGBA_sRGB(0, 0, 1, 1))
{
    auto rect = std::make_shared<ZWStyledRect>();
    rect->setKMRect(KMRect{r.x(), r.y(), r.width(), r.height()});
    rect->setFillStyle(fillStyle);
    rect->setFillColor(colour);
    return rect;
}

inline ZWStyledShapePtr pathShape(const QList<QPointF>& points)
{
    auto shape = std::make_shared<ZWStyledShape>();
    // A path of n points has n − 1 segments, each joining point i to point i + 1, so three points
    // give two segments.
    shape->setNumberOfSegments(points.size() - 1);
    for (qint64 i = 0; i + 1 < points.size(); ++i)
        shape->setSegment(ZWCurveSegmentMake(0, points.at(i), points.at(i + 1)), i);
    return shape;
}

// Gives the graphic one rectangle of the colour over `size`, its content size in points.
inline void fillGraphicWithRect(QBTGraphicClip& graphic, const QSizeF& size, const ZWColor& colour)
{
    // The shape layer is added while the graphic is in focus, and the content size is set only
    // after focus is left.
    graphic.clipWillEnterFocus();
    auto layer = VivuLayer::create<VivuShapeLayer>(QStringLiteral("shapes"));
    graphic.subpatch()->addLayer(layer);
    layer->shapesNode()->setShapes({rectShape(QRectF(QPointF(), size), 1, colour)});
    graphic.clipWillExitFocus();
    graphic.setContentSizeInPoints(size);
}

// A graphic on a 400 × 400 screen whose content layers hold the given shapes (first list topmost).
struct GraphicStage {
    ElementStage stage{QSizeF(400, 400)};
    QBTGraphicClipPtr graphic;
    QList<std::shared_ptr<VivuShapeLayer>> layers;

    explicit GraphicStage(const QList<QList<ZWStyledShapePtr>>& content)
    {
        graphic = stage.place<QBTGraphicClip>(QStringLiteral("graphic"), QRectF(0, 0, 100, 100));
        graphic->clipWillEnterFocus();
        // Walks from the last list to the first while prepending, so layers keeps the order of
        // content. With lists A and B, B's layer is added first and A's last, and layers reads A,
        // B.
        for (auto it = content.rbegin(); it != content.rend(); ++it) {
            auto layer = VivuLayer::create<VivuShapeLayer>(QStringLiteral("shapes"));
            graphic->subpatch()->addLayer(layer);
            layer->shapesNode()->setShapes(*it);
            layers.prepend(layer);
        }
        graphic->clipWillExitFocus();
    }
    VivuLayerTransformNode& rootTransform() const
    {
        // Gives the transform node of the graphic's root null layer, seen as a layer transform
        // node.
        return *dynamic_cast<VivuLayerTransformNode*>(graphic->rootNullLayer()->transformNode().get());
    }
    void layOut(const QRectF& frame, QBTMobileScreenFormat format = 5)
    {
        // The suggested size is applied before the frame, in the format given (5 unless the caller
        // passes another).
        graphic->applySuggestedLayoutSize(frame.size(), format);
        graphic->applyLayoutFrame(frame);
    }
};

