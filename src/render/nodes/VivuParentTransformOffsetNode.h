#pragma once

#include "VivuLayerOwnedBaseNode.h"

// A layer's "trsParent" node: outputs the transform the layer inherits from its parent layer, as
// sixteen numbers, to input 1 of the layer's transform node.
//
// No inputs; one output "transform" carrying transform values (type 1). Its evaluation comes with the
// transform node's tile rendering.
class VivuParentTransformOffsetNode : public VivuLayerOwnedBaseNode {
    ZW_OBJECT(VivuParentTransformOffsetNode, VivuLayerOwnedBaseNode)
public:
    explicit VivuParentTransformOffsetNode(const QString& name = QString());

    qint64 typeOfOutputAtIndex(qint64 index) const override { return 1; }
};

using VivuParentTransformOffsetNodePtr = std::shared_ptr<VivuParentTransformOffsetNode>;
