#pragma once

#include <QString>
#include <optional>

class TBNNode;

// Reads and writes the animatable values of render nodes by parameter name ("centerX", "opacity", …),
// as numbers. The node's key-value property of that name is used when its class registers one; the
// layer's transform and comp nodes are also reached through their typed accessors, so that a node
// answers its keyframeable parameters whether or not its class lists them as properties.
class VivuAnimatedNodeValues {
public:
    // The node's value for the parameter as a double; none when the node has no such value or it is
    // not a number.
    static std::optional<double> valueForParameter(const TBNNode& node, const QString& parameter);
    // Sets the value; answers NO (with the key-value log line) when the node has no such value.
    static bool setValueForParameter(TBNNode& node, const QString& parameter, double value);
};
