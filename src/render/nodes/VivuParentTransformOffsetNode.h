#pragma once

#include "VivuLayerOwnedBaseNode.h"

// A layer's "trsParent" node: outputs the transform the layer inherits from its parent layer, as the
// sixteen numbers m11, m12, …, m44, to input 1 of the layer's transform node.
//
// No inputs; one output "transform" carrying transform values (type 1). The numbers are those of the
// controlling layer's createTransform3DFromParent: the identity without a parent or when the layer does
// not inherit its transform, else the parent layer's transform (which holds the parent's own chain).
class VivuParentTransformOffsetNode : public VivuLayerOwnedBaseNode {
    ZW_OBJECT(VivuParentTransformOffsetNode, VivuLayerOwnedBaseNode)
public:
    explicit VivuParentTransformOffsetNode(const QString& name = QString());

    qint64 typeOfOutputAtIndex(qint64 index) const override { return 1; }
    // The sixteen numbers; the empty list when the node cannot evaluate in the context.
    TBNArrayListRef evaluateOutputAtIndex(qint64 index, const QList<TBNArrayListRef>& inputLists,
                                          QVariantMap& context) override;
};

using VivuParentTransformOffsetNodePtr = std::shared_ptr<VivuParentTransformOffsetNode>;
