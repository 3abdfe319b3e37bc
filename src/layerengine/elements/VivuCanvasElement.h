#pragma once

#include "VivuElement.h"

class VivuCanvasPatch;
class VivuCanvasPatchContainerNode;

// An element whose layers are drawn by canvas scripts: its sub-patch is a canvas patch of its own size
// (it does not follow the owner's canvas), whose rendering content node is the element's "imageSrc",
// composited into the owner patch by an effect-tree compositing node ("comp", "canvas element comper for
// <name>"). The sub-patch is named "subpatch of <name>".
//
// The canvas patch shares its owner's surface pool and script container. A click reaches the element's
// ordinary sublayers above its first script layer only.
class VivuCanvasElement : public VivuElement {
    ZW_OBJECT(VivuCanvasElement, VivuElement)
public:
    VivuCanvasElement() = default;

    QString displayableTypeString() const override { return QStringLiteral("Canvas element"); }
    bool isTimeVariant() const override { return true; }
    // Makes the canvas patch and the two nodes when missing, connects the comp node to the content node,
    // observes the sub-patch and rewires it, then the element's owner assignment.
    void setOwner(VivuPatch* owner) override;
    // Renames the sub-patch and the comp node too.
    void setName(const QString& name) override;

    std::shared_ptr<VivuCanvasPatch> canvasPatch() const;
    std::shared_ptr<VivuCanvasPatchContainerNode> contentNode() const;

    // The content node's canvas (its origin and size).
    QRectF contentBounds() const override;
    // The element's, then the canvas is cleared before it is drawn again.
    void setLayerCompNeedsRender() override;
    bool matchSubpatchCanvasSizeToSuperpatch() const override { return false; }

    // From the top: clipping layers are skipped, a canvas-script layer ends the walk (and is the answer),
    // any other layer answers for itself.
    VivuLayerPtr _sublayerAtCanvasPosition(const QPointF& position, const QSizeF& thresholdRegion);
    // That answer, unless it is a canvas-script layer: then none.
    VivuLayerPtr layerAtCanvasPosition(const QPointF& position, const QSizeF& thresholdRegion) override;
    QString layerUIControllerClassName() const override { return QStringLiteral("VivuLayerUIController"); }

    // The owner composites the element again.
    void sublayersWereUpdated() override;
    // The content node changed: it and the comp node render again. A changed script of a node inside the
    // element ("scriptWasModified") clears the canvas first.
    void nodeWasModifiedNotification(const ZWNotification& notification) override;
    void nodesWereModified(const QList<std::shared_ptr<TBNNode>>& nodes, TBNMutablePatch* patch,
                           const QVariantMap& contextInfo) override;

    bool supportsTorvixFiltersOnPublish() const override { return true; }
    // A canvas element publishes no event script of its own: an empty text.
    QString publishableScriptForEventNamed(const QString& eventName, const ZWObject* publisher) const;
};

using VivuCanvasElementPtr = std::shared_ptr<VivuCanvasElement>;
