/*
 * Builds and updates the layers that bar elements share: a background shape layer, two text layers
 * and a subimage layer for the back arrow, added in that order. The back icon's own tiled patch
 * takes its shapes from an icon-template plug-in, and QBTFitChromeBarIconShapes then scales them
 * to the icon's content height and tints them. Both steps tell the owning layer which node changed
 * and ask the subimage node to render again. The remaining helpers redraw the bar background only
 * when it differs, place a layer by its top-left corner, read measured text bounds and turn a text
 * data slot into a colour.
 */
#include "QBTChromeBarSupport.h"

#include "QBTColorUtils.h"
#include "QBTDataSlotValue.h"
#include "QBTIconTemplateProviding.h"
#include "QBTPluginRegistry.h"
#include "QBTSubimageLayer.h"
#include "QBTSubimagePatchContainerNode.h"
#include "VivuLayerTransformNode.h"
#include "VivuShapeLayer.h"
#include "VivuShapesNode.h"
#include "VivuTextLayer.h"
#include "VivuTextNode.h"
#include "VivuTiledPatch.h"
#include "ZWLog.h"
#include "ZWStyledRect.h"

const QString kQBTChromeBarBackgroundLayerName = QStringLiteral("background");
const QString kQBTChromeBarTitleLayerName = QStringLiteral("header label");
const QString kQBTChromeBarBackLabelLayerName = QStringLiteral("back label");
const QString kQBTChromeBarBackIconLayerName = QStringLiteral("back button icon");
const QString kQBTChromeBarBackIconTemplateName = QStringLiteral("Left arrow");

namespace {

VivuLayerTransformNode* transformOf(const VivuLayer& layer)
{
    // Null when the layer's transform node is not a VivuLayerTransformNode; callers then skip the
    // transform work.
    return dynamic_cast<VivuLayerTransformNode*>(layer.transformNode().get());
}

} // namespace

void QBTMakeChromeBarLayers(VivuPatch& patch)
{
    // Each addLayer puts the layer on top of the one before, so the background ends up at the
    // bottom and the back icon at the top.
    patch.addLayer(VivuLayer::create<VivuShapeLayer>(kQBTChromeBarBackgroundLayerName));
    patch.addLayer(VivuLayer::create<VivuTextLayer>(kQBTChromeBarTitleLayerName));
    patch.addLayer(VivuLayer::create<VivuTextLayer>(kQBTChromeBarBackLabelLayerName));
    patch.addLayer(VivuLayer::create<QBTSubimageLayer>(kQBTChromeBarBackIconLayerName));
}

ZWObjectPtr QBTChromeBarBackIconTemplate()
{
    const QBTPluginRegistry* registry = QBTPluginRegistry::shared();
    // Null without a shared registry; otherwise whatever the registry answers for "Left arrow".
    return registry ? registry->iconTemplatePluginNamed(kQBTChromeBarBackIconTemplateName) : nullptr;
}

std::shared_ptr<VivuShapeLayer> QBTChromeBarIconShapeLayer(const std::shared_ptr<QBTSubimageLayer>& icon)
{
    const auto node = icon ? icon->subimageNode() : nullptr;
    const std::shared_ptr<VivuTiledPatch> patch = node ? node->tiledPatch() : nullptr;
    // Only the first layer of the icon's tiled patch counts; a null icon, node or patch, or an
    // empty patch, gives null.
    if (!patch || patch->layers().isEmpty())
        return nullptr;
    return std::dynamic_pointer_cast<VivuShapeLayer>(patch->layers().first());
}

void QBTApplyChromeBarIconTemplate(const std::shared_ptr<QBTSubimageLayer>& icon, const ZWObjectPtr& iconTemplate,
                                   const QString& operation)
{
    const auto* plugin = dynamic_cast<const QBTIconTemplateProviding*>(iconTemplate.get());
    const auto node = icon ? icon->subimageNode() : nullptr;
    // A template object that does not implement QBTIconTemplateProviding is treated like a missing
    // template: logged, nothing changed.
    if (!node || !plugin) {
        ZWLog(QStringLiteral("** %@: no layer or template (%@, %@)"), operation,
              icon ? icon->description() : QString(), iconTemplate ? iconTemplate->description() : QString());
        return;
    }
    std::shared_ptr<VivuShapeLayer> shapes = QBTChromeBarIconShapeLayer(icon);
    // When the first layer is missing or not a shape layer, a new shape layer is added to the
    // icon's patch.
    if (!shapes) {
        shapes = VivuLayer::create<VivuShapeLayer>(QStringLiteral("icon shape"));
        node->tiledPatch()->addLayer(shapes);
    }
    // After the shapes are replaced, the shapes node, the subimage node and the layer are each
    // told, so the new shapes reach the next render.
    shapes->shapesNode()->setShapes(plugin->shapesForBasePlatform());
    shapes->shapesNode()->shapesWereUpdated();
    node->setNeedsRender();
    shapes->ownedNodeWasModified(shapes->sourceNode());
}

bool QBTFitChromeBarIconShapes(const std::shared_ptr<QBTSubimageLayer>& icon, const ZWColor& colour, bool onlyWhenChanged)
{
    const std::shared_ptr<VivuShapeLayer> layer = QBTChromeBarIconShapeLayer(icon);
    VivuLayerTransformNode* transform = layer ? transformOf(*layer) : nullptr;
    if (!transform)
        return false;
    // Unknown bounds count as an empty rectangle. Empty bounds skip scaling and tinting, but the
    // anchor below is still set to their centre, (0, 0) when unknown.
    const QRectF b = layer->shapesNode()->contentBounds().value_or(QRectF());
    bool changed = false;
    if (b.width() > 0 && b.height() > 0) {
        // Uniform scale from heights: shapes 24 high in an icon 16 high give s = 16 / 24 ≈ 0.667
        // on both axes, so the width follows the height.
        const double s = icon->subimageNode()->contentSize().height() / b.height();
        if (!onlyWhenChanged || transform->scaleX() != s || transform->scaleY() != s) {
            transform->setScaleX(s);
            transform->setScaleY(s);
            changed = true;
        }
        // Centre of the scaled shapes: bounds 24 × 24 with s ≈ 0.667 give (8, 8).
        const QPointF centre(b.width() / 2 * s, b.height() / 2 * s);
        if (!onlyWhenChanged || transform->centerPoint() != centre) {
            transform->setCenterPoint(centre);
            changed = true;
        }
        bool recoloured = false;
        for (const ZWStyledShapePtr& shape : layer->shapesNode()->shapes()) {
            if (!shape)
                continue;
            // Only solid-colour fills are tinted and other fill styles keep their colours; any
            // stroke style but none takes the colour too. Null shapes are skipped.
            if (shape->fillStyle() == ZWStyledShape::FillColor && (!onlyWhenChanged || !(shape->fillColor() == colour))) {
                shape->setFillColor(colour);
                recoloured = true;
            }
            if (shape->strokeStyle() != ZWStyledShape::StrokeNone &&
                (!onlyWhenChanged || !(shape->strokeColor() == colour))) {
                shape->setStrokeColor(colour);
                recoloured = true;
            }
        }
        if (recoloured) {
            layer->shapesNode()->shapesWereUpdated();
            changed = true;
        }
    }
    // The anchor is the centre of the unscaled bounds; with `onlyWhenChanged` false it is written
    // every time.
    if (!onlyWhenChanged || transform->anchorPoint() != b.center()) {
        transform->setAnchorPoint(b.center());
        changed = true;
    }
    // One notice to the layer and one render request, however many values were written.
    if (changed) {
        layer->ownedNodeWasModified(layer->transformNode());
        icon->subimageNode()->setNeedsRender();
    }
    return changed;
}

void QBTUpdateChromeBarBackground(VivuShapeLayer& background, const QRectF& bar, const ZWColor& colour)
{
    const std::shared_ptr<VivuShapesNode> shapes = background.shapesNode();
    // Skipped only when the bounds equal `bar` and the first shape already has the colour;
    // otherwise every shape is replaced by one rectangle.
    if (shapes->contentBounds().value_or(QRectF()) == bar && !shapes->shapes().isEmpty() &&
        shapes->shapes().first()->fillColor() == colour)
        return;
    auto rect = std::make_shared<ZWStyledRect>();
    rect->setKMRect(KMRectMake(bar.x(), bar.y(), bar.width(), bar.height()));
    rect->setFillStyle(ZWStyledShape::FillColor);
    rect->setFillColor(colour);
    shapes->setShapes({rect});
    shapes->shapesWereUpdated();
    background.ownedNodeWasModified(shapes);
}

void QBTPlaceChromeBarLayerTopLeft(VivuLayer& layer, const QPointF& point)
{
    if (VivuLayerTransformNode* transform = transformOf(layer)) {
        transform->setAnchorPoint(QPointF(0, 0));
        transform->setCenterPoint(point);
    }
    // The layer is told even when its transform is not a VivuLayerTransformNode and nothing moved.
    layer.ownedNodeWasModified(layer.transformNode());
}

QRectF QBTChromeBarTextBounds(const VivuTextLayer& layer)
{
    const std::shared_ptr<VivuTextNode> node = layer.textNode();
    // Empty when the layer has no text node or the node has no measured bounds.
    return node ? node->contentBounds().value_or(QRectF()) : QRectF();
}

ZWColor QBTChromeBarDataSlotColor(const ZWObjectPtr& slot)
{
    const auto* value = dynamic_cast<const QBTDataSlotValue*>(slot.get());
    // Objects that are not data slots, and slots of any type but text, give a default ZWColor.
    if (!value || value->slotType() != QBTDataSlotValue::kQBTDataSlotTypeText)
        return ZWColor();
    return QBTColorUtils::colorFromString(value->objectValue().toString());
}
