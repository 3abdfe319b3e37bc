#pragma once

#include "VivuLayer.h"

class VivuElement;
class VivuTorvixFilterNode;

// A layer without content of its own: its effect tree (a VivuTorvixFilterNode under "comp", named
// "adjustment layer filter: <layer name>") filters the image of the layers below it, or the patch's
// background image when there is none. The patch wires the filter's input like any layer's output.
class VivuAdjustmentLayer : public VivuLayer {
    ZW_OBJECT(VivuAdjustmentLayer, VivuLayer)
public:
    VivuAdjustmentLayer() = default;

    QString displayableTypeString() const override { return QStringLiteral("Adjustment Layer"); }
    std::shared_ptr<VivuTorvixFilterNode> adjustmentFilterNode() const;
    // The base's; with an owner the filter node is made when there is none, added to the owner's graph
    // when missing there, and controlled by the layer.
    void setOwner(VivuPatch* owner) override;
    // Limits the effect to the element's area: the scissor is the element's content bounds, switched off
    // when the area has a side below 1.
    void containingElementWasUpdated(const VivuElement& element);
};

using VivuAdjustmentLayerPtr = std::shared_ptr<VivuAdjustmentLayer>;
