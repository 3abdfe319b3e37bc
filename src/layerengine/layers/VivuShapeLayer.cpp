/*
 * Keeps a shapes node in step with the layer transform and with content poses. Each time the
 * transform may have changed, the 3D transform is flattened to 2D, stripped of its translation and
 * handed to the shapes node, which is then marked for render. Poses carry the shapes as a variant
 * list: applyContentPose fills the node from it, and captureContentIntoPose writes the node's
 * shapes and bounds back. Hit tests map a probe rectangle back through the inverse transform and
 * compare it with the shapes' bounds.
 */
#include "VivuShapeLayer.h"

#include "KMTransform3D.h"
#include "VivuCanvasPatch.h"
#include "VivuLayerTransformNode.h"
#include "VivuShapesNode.h"
#include "ZWAffineTransformConversions.h"
#include "ZWStyledShape.h"

ZW_DEFINE_CLASS(VivuShapeLayer, VivuContentLayer)

void VivuShapeLayer::initWithName(const QString& name)
{
    VivuContentLayer::initWithName(name);
    _setOwnedNode(ZWStreamNode::create<VivuShapesNode>(name), kVivuLayerNodeRole_ImageSource);
}

std::shared_ptr<VivuShapesNode> VivuShapeLayer::shapesNode() const
{
    return std::dynamic_pointer_cast<VivuShapesNode>(sourceNode());
}

void VivuShapeLayer::transformNodeWasModified(const std::shared_ptr<TBNNode>&)
{
    const std::shared_ptr<VivuShapesNode> shapes = shapesNode();
    auto* transformNode = dynamic_cast<VivuLayerTransformNode*>(this->transformNode().get());
    if (!shapes || !transformNode)
        return;
    // Zeroing m31 and m32, QTransform's translation terms, keeps scale, rotation and shear: a
    // transform of scale 2 moved by (10, 5) reaches the shapes node as scale 2 alone.
    QTransform linear = NSAffineTransformFromKMTransform3D(transformNode->transform3D());
    linear.setMatrix(linear.m11(), linear.m12(), linear.m13(), linear.m21(), linear.m22(), linear.m23(), 0, 0,
                     linear.m33());
    shapes->setAffineTransform(linear);
    shapes->setNeedsRender();
    if (const VivuNodePtr filter = filterNode())
        filter->setNeedsRender();
}

void VivuShapeLayer::ownedNodeWasModified(const std::shared_ptr<TBNNode>& node)
{
    // The base handles every node first; a null node stops after that.
    VivuContentLayer::ownedNodeWasModified(node);
    if (!node)
        return;
    const auto* owned = dynamic_cast<const VivuLayerOwnedBaseNode*>(node.get());
    const VivuLayerPtr parent = parentLayer();
    // A node counts as the parent's when its controlling layer is the parent layer, since the
    // parent's linear part goes into what is handed down.
    const bool isOwnTransform = node == transformNode();
    const bool isParentsNode = owned && parent && owned->controllingLayer() == parent;
    if (isOwnTransform || isParentsNode)
        transformNodeWasModified(node);
}

void VivuShapeLayer::setOwner(VivuPatch* owner)
{
    VivuContentLayer::setOwner(owner);
    if (auto* transformNode = dynamic_cast<VivuLayerTransformNode*>(this->transformNode().get()))
        transformNode->setRendersTransform(false);
    if (const std::shared_ptr<VivuShapesNode> shapes = shapesNode())
        shapes->setName(name());
    // Null is passed because the argument is ignored; this hands the first transform once the base
    // has wired the nodes.
    transformNodeWasModified(nullptr);
}

bool VivuShapeLayer::canRenderCorrectlyWithParents(const QList<ZWObject*>& parents) const
{
    // Without the filter any parents work; with it, one canvas patch anywhere in the list is
    // enough to refuse.
    if (!torvixFilterEnabled())
        return true;
    for (ZWObject* parent : parents) {
        if (dynamic_cast<VivuCanvasPatch*>(parent))
            return false;
    }
    return true;
}

VivuNodePtr VivuShapeLayer::applyContentPose(const VivuContentPosePtr& pose, qint64)
{
    const std::shared_ptr<VivuShapesNode> shapes = shapesNode();
    // Without a pose the node comes back untouched; without a node the result is null.
    if (!shapes || !pose)
        return shapes;
    QList<ZWStyledShapePtr> list;
    // Entries that are not styled shapes are dropped, so they do not fail the whole pose.
    for (const QVariant& entry : pose->contentArray()) {
        if (auto shape = ZWObjectFromVariant<ZWStyledShape>(entry))
            list.append(shape);
    }
    shapes->setShapes(list);
    return shapes;
}

void VivuShapeLayer::captureContentIntoPose(const VivuContentPosePtr& pose)
{
    const std::shared_ptr<VivuShapesNode> shapes = shapesNode();
    if (!shapes || !pose)
        return;
    QVariantList content;
    for (const ZWStyledShapePtr& shape : shapes->shapes())
        content.append(ZWVariant(shape));
    pose->setContentArray(content);
    // Without known bounds the pose gets an empty rectangle.
    pose->setContentBoundingBox(shapes->contentBounds().value_or(QRectF()));
}

void VivuShapeLayer::contentWasUpdatedInUIActionAtFrame(qint64 frame, ZWUndoManager* undoManager,
                                                        bool* didModifyTimeline)
{
    // The shapes node is notified before the base records the UI change.
    if (const std::shared_ptr<VivuShapesNode> shapes = shapesNode())
        shapes->shapesWereUpdated();
    VivuContentLayer::contentWasUpdatedInUIActionAtFrame(frame, undoManager, didModifyTimeline);
}

VivuLayerPtr VivuShapeLayer::layerAtCanvasPosition(const QPointF& position, const QSizeF& thresholdRegion)
{
    const std::shared_ptr<VivuShapesNode> shapes = shapesNode();
    auto* transformNode = dynamic_cast<VivuLayerTransformNode*>(this->transformNode().get());
    if (!shapes || !transformNode)
        return nullptr;
    // The probe is centred on the point: a 4×4 threshold at (100, 50) gives the rectangle (98, 48,
    // 4, 4) in canvas space.
    double x = position.x() - thresholdRegion.width() / 2, y = position.y() - thresholdRegion.height() / 2;
    double width = thresholdRegion.width(), height = thresholdRegion.height(), z = 0, dz = 0;
    KMTransform3DRef inverse = transformNode->inverseTransform3D();
    // The corner goes through the inverse as a point and the size as a distance (no translation);
    // normalized() then repairs negative sides from a flip or rotation.
    KMTransform3DTransformVector(inverse, &x, &y, &z);
    KMTransform3DTransformDistance(inverse, &width, &height, &dz);
    const QRectF probe = QRectF(x, y, width, height).normalized();
    // Only the shapes' content bounds count, not the transform node's region; unknown bounds give
    // an empty rectangle that nothing meets.
    return probe.intersects(shapes->contentBounds().value_or(QRectF())) ? selfPointer() : nullptr;
}
