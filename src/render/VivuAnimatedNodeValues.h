#pragma once

#include <QString>
#include <optional>

class TBNNode;

// Reads and writes the animatable values of render nodes by parameter name ("centerX", "opacity", …),
// as numbers: through the property the node's class table declares animatable, else by key (values a
// node answers without a table property, such as an effect filter's sliders).
class VivuAnimatedNodeValues {
public:
    // The node's value for the parameter as a double; none when the node has no such value or it is
    // not a number.
    static std::optional<double> valueForParameter(const TBNNode& node, const QString& parameter);
    // Sets the value; answers NO (with the key-value log line) when the node has no such value.
    static bool setValueForParameter(TBNNode& node, const QString& parameter, double value);
};
