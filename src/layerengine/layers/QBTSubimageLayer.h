#pragma once

#include "VivuContentLayer.h"

class QBTSubimagePatchContainerNode;

// A layer that shows the rendered picture of a sub-canvas (content node: QBTSubimagePatchContainerNode
// under "imageSrc"), placed and sized by the whole layer transform.
class QBTSubimageLayer : public VivuContentLayer {
    ZW_OBJECT(QBTSubimageLayer, VivuContentLayer)
public:
    QBTSubimageLayer() = default;

    // The base's, then a new sub-image node of the layer's name under "imageSrc".
    void initWithName(const QString& name) override;
    QString displayableTypeString() const override { return QStringLiteral("Subimage"); }
    void setOwner(VivuPatch* owner) override;
    QList<VivuLayerPtr> layersIntersectingCanvasRect(const QRectF& rect) override;
    QString layerUIControllerClassName() const override;

    std::shared_ptr<QBTSubimagePatchContainerNode> subimageNode() const;
};

using QBTSubimageLayerPtr = std::shared_ptr<QBTSubimageLayer>;
