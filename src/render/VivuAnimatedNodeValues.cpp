#include "VivuAnimatedNodeValues.h"

#include "VivuLayerTransformNode.h"
#include "VivuTorvixCompNode.h"
#include "ZWClassInfo.h"

#include <QHash>

namespace {

using TransformGetter = double (VivuLayerTransformNode::*)() const;
using TransformSetter = void (VivuLayerTransformNode::*)(double);

struct TransformAccessor {
    TransformGetter get;
    TransformSetter set;
};

const QHash<QString, TransformAccessor>& transformAccessors()
{
    static const QHash<QString, TransformAccessor> accessors = {
        {QStringLiteral("centerX"), {&VivuLayerTransformNode::centerX, &VivuLayerTransformNode::setCenterX}},
        {QStringLiteral("centerY"), {&VivuLayerTransformNode::centerY, &VivuLayerTransformNode::setCenterY}},
        {QStringLiteral("scaleX"), {&VivuLayerTransformNode::scaleX, &VivuLayerTransformNode::setScaleX}},
        {QStringLiteral("scaleY"), {&VivuLayerTransformNode::scaleY, &VivuLayerTransformNode::setScaleY}},
        {QStringLiteral("anchorX"), {&VivuLayerTransformNode::anchorX, &VivuLayerTransformNode::setAnchorX}},
        {QStringLiteral("anchorY"), {&VivuLayerTransformNode::anchorY, &VivuLayerTransformNode::setAnchorY}},
        {QStringLiteral("rotationInDegrees"),
         {&VivuLayerTransformNode::rotationInDegrees, &VivuLayerTransformNode::setRotationInDegrees}},
    };
    return accessors;
}

const QString kOpacity = QStringLiteral("opacity");

std::optional<double> numberOf(const QVariant& value)
{
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok || value.metaType().id() == QMetaType::QString)
        return std::nullopt;
    return number;
}

} // namespace

std::optional<double> VivuAnimatedNodeValues::valueForParameter(const TBNNode& node, const QString& parameter)
{
    if (const ZWPropertyAccessor* property = node.classInfo().findProperty(parameter))
        return numberOf(property->get(node));
    if (const auto* trs = dynamic_cast<const VivuLayerTransformNode*>(&node)) {
        const auto it = transformAccessors().constFind(parameter);
        if (it != transformAccessors().constEnd())
            return (trs->*(it->get))();
    }
    if (const auto* comp = dynamic_cast<const VivuTorvixCompNode*>(&node); comp && parameter == kOpacity)
        return double(comp->opacity());
    const QVariant value = node.valueForKey(parameter);
    return value.isValid() ? numberOf(value) : std::nullopt;
}

bool VivuAnimatedNodeValues::setValueForParameter(TBNNode& node, const QString& parameter, double value)
{
    if (node.classInfo().findProperty(parameter))
        return node.setValueForKey(value, parameter);
    if (auto* trs = dynamic_cast<VivuLayerTransformNode*>(&node)) {
        const auto it = transformAccessors().constFind(parameter);
        if (it != transformAccessors().constEnd()) {
            (trs->*(it->set))(value);
            return true;
        }
    }
    if (auto* comp = dynamic_cast<VivuTorvixCompNode*>(&node); comp && parameter == kOpacity) {
        comp->setOpacity(float(value));
        return true;
    }
    return node.setValueForKey(value, parameter);
}
