#pragma once

#include <QString>
#include <memory>

class GlyvexNode;

// The kinds of image that flow between effect nodes. Every node result today is an image of
// premultiplied ARGB32 pixels; an input accepts only outputs of its own type.
enum class GlyvexPortType { Image };

// An output of an effect node. Outputs belong to their node: the shared pointers that
// GlyvexNode::outputs() answers keep the node alive, so an output never outlives its owner.
class GlyvexOutput {
public:
    GlyvexOutput(GlyvexNode* owner, const QString& name, GlyvexPortType type)
        : m_owner(owner), m_name(name), m_type(type) {}

    const QString& name() const { return m_name; }
    GlyvexPortType type() const { return m_type; }
    // The node the output belongs to.
    std::shared_ptr<GlyvexNode> ownerNode() const;
    GlyvexNode* ownerNodePointer() const { return m_owner; }

private:
    GlyvexNode* m_owner;
    QString m_name;
    GlyvexPortType m_type;
};
