#pragma once

#include "VivuContentLayer.h"

class VivuShapesNode;

// A layer of styled vector shapes (content node: VivuShapesNode under "imageSrc"), animated by content
// poses holding the shapes.
//
// The layer transform is split: the shapes node draws the shapes with the transform's linear part (scale,
// rotation, the parent's linear part) applied around the origin, and the transform node, in its
// translate-only mode, moves the drawn picture by the translation. The linear part is handed again
// whenever the layer gets an owner, its transform node changes or a node of its parent layer changes.
class VivuShapeLayer : public VivuContentLayer {
    ZW_OBJECT(VivuShapeLayer, VivuContentLayer)
public:
    VivuShapeLayer() = default;

    // The base's, then a shapes node of the layer's name under "imageSrc".
    void initWithName(const QString& name) override;
    QString displayableTypeString() const override { return QStringLiteral("Shapes"); }
    QString layerUIControllerClassName() const override { return QStringLiteral("VivuLayerUIController_Shapes"); }

    std::shared_ptr<VivuShapesNode> shapesNode() const;

    // Hands the layer transform without its translation to the shapes node and marks the shapes and
    // filter nodes for render (the argument is not used).
    void transformNodeWasModified(const std::shared_ptr<TBNNode>& node);
    // The base's, then the transform is handed again when the node is the transform node or a node of
    // the parent layer.
    void ownedNodeWasModified(const std::shared_ptr<TBNNode>& node) override;
    // The base's wiring, then the transform node only translates, the shapes node takes the layer's name
    // and the transform is handed.
    void setOwner(VivuPatch* owner) override;
    // NO with the effect filter on inside a canvas patch (drawn on the CPU, where the filter is not).
    bool canRenderCorrectlyWithParents(const QList<ZWObject*>& parents) const override;

    // --- poses: the pose's content is the shapes.
    bool allowsContentPoseAnimation() const override { return true; }
    bool allowAutopose() const override { return true; }
    VivuNodePtr applyContentPose(const VivuContentPosePtr& pose, qint64 frame) override;
    void captureContentIntoPose(const VivuContentPosePtr& pose) override;
    void contentWasUpdatedInUIActionAtFrame(qint64 frame, ZWUndoManager* undoManager, bool* didModifyTimeline) override;

    // Hit when the probe rectangle (the threshold size around the point; an empty one hits nothing),
    // carried into layer space by the inverse transform, meets the shapes' content bounds.
    VivuLayerPtr layerAtCanvasPosition(const QPointF& position, const QSizeF& thresholdRegion) override;
};

using VivuShapeLayerPtr = std::shared_ptr<VivuShapeLayer>;
