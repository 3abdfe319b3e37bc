/*
 * Reads and writes a render node's animatable values as doubles. Each call first looks for a
 * property that the node's class table marks animatable. If there is none, it falls back to the
 * node's key-value access.
 */
#include "VivuAnimatedNodeValues.h"

#include "TBNNode.h"
#include "ZWClassInfo.h"

namespace {

std::optional<double> numberOf(const QVariant& value)
{
    bool ok = false;
    const double number = value.toDouble(&ok);
    // Strings are refused even when they parse, so a value of "0.5" answers none rather than 0.5.
    if (!ok || value.metaType().id() == QMetaType::QString)
        return std::nullopt;
    return number;
}

const ZWPropertyAccessor* animatableProperty(const TBNNode& node, const QString& parameter)
{
    const ZWPropertyAccessor* property = node.classInfo().findProperty(parameter);
    // A table property that is not animatable is treated as absent, so the key path is tried
    // instead.
    return property && property->isAnimatable ? property : nullptr;
}

} // namespace

std::optional<double> VivuAnimatedNodeValues::valueForParameter(const TBNNode& node, const QString& parameter)
{
    if (const ZWPropertyAccessor* property = animatableProperty(node, parameter))
        return numberOf(property->get(node));
    const QVariant value = node.valueForKey(parameter);
    // An invalid value from the key lookup means the node has no such key.
    return value.isValid() ? numberOf(value) : std::nullopt;
}

bool VivuAnimatedNodeValues::setValueForParameter(TBNNode& node, const QString& parameter, double value)
{
    if (const ZWPropertyAccessor* property = animatableProperty(node, parameter))
        return property->set(node, value);
    return node.setValueForKey(value, parameter);
}
