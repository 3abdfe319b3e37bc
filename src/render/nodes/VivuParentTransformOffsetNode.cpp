#include "VivuParentTransformOffsetNode.h"

#include "KMTransform3D.h"
#include "VivuLayer.h"

ZW_DEFINE_CLASS(VivuParentTransformOffsetNode, VivuLayerOwnedBaseNode)

VivuParentTransformOffsetNode::VivuParentTransformOffsetNode(const QString& name) : VivuLayerOwnedBaseNode(name)
{
    _setOutputs({TBNOutput::create(QStringLiteral("transform"))});
}

TBNArrayListRef VivuParentTransformOffsetNode::evaluateOutputAtIndex(qint64, const QList<TBNArrayListRef>&,
                                                                     QVariantMap& context)
{
    if (!canEvalWithContext(context))
        return TBNEmptyArrayList();
    const VivuLayerPtr layer = controllingLayer();
    KMTransform3DRef transform = layer ? layer->createTransform3DFromParent() : nullptr;
    KM4x4Matrix matrix = KMIdentity4x4Matrix;
    if (transform)
        KMTransform3DGetMatrix(transform, &matrix);
    KMTransform3DRelease(transform);
    QVariantList numbers;
    numbers.reserve(16);
    for (double value : matrix.m)
        numbers.append(value);
    return TBNArrayListCreateWithArray(numbers);
}
