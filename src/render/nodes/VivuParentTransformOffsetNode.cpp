/*
 * Registers the class and gives each new node its one output, named "transform".
 */
#include "VivuParentTransformOffsetNode.h"

ZW_DEFINE_CLASS(VivuParentTransformOffsetNode, VivuLayerOwnedBaseNode)

VivuParentTransformOffsetNode::VivuParentTransformOffsetNode(const QString& name) : VivuLayerOwnedBaseNode(name)
{
    _setOutputs({TBNOutput::create(QStringLiteral("transform"))});
}
