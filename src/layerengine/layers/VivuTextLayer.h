#pragma once

#include "VivuContentLayer.h"

class VivuTextNode;

// A layer of styled text (content node: VivuTextNode under "imageSrc"). Its content may be dynamic,
// supplied at run time through the content variable name. The transform node draws the full transform.
class VivuTextLayer : public VivuContentLayer {
    ZW_OBJECT(VivuTextLayer, VivuContentLayer)
public:
    VivuTextLayer() = default;

    // The base's, then a text node of the layer's name under "imageSrc".
    void initWithName(const QString& name) override;
    QString displayableTypeString() const override { return QStringLiteral("Text"); }
    QString layerUIControllerClassName() const override { return QStringLiteral("VivuLayerUIController"); }

    std::shared_ptr<VivuTextNode> textNode() const;

    // The base's wiring; a transform node made by it is anchored at the middle of the text (whole
    // pixels, halves away from zero); the transform node draws the full transform.
    void setOwner(VivuPatch* owner) override;
    bool allowsRotation() const override { return true; }
    // (0, the text's font size), or (0, 10) without a font; the size is not used.
    QPointF defaultAnchorPointFromContentSize(const QSizeF& size) const override;
    // The layer when its bounds on the canvas cover enough of the rectangle (more than a tenth of its
    // width and of its height).
    QList<VivuLayerPtr> layersIntersectingCanvasRect(const QRectF& rect) override;

    // The base's keys only; reading also takes the older "Vivu::textExportVarName" and
    // "Vivu::textIsDynamic" over the content variable name and flag.
    bool initWithCoder(ZWCoder& coder) override;
};

using VivuTextLayerPtr = std::shared_ptr<VivuTextLayer>;
