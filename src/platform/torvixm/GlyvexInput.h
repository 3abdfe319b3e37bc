#pragma once

#include "GlyvexOutput.h"

#include <QString>
#include <memory>

class GlyvexNode;

// An input of an effect node, or the root input of a tree (which has no owner node). An input is
// connected to at most one output and holds it weakly: a connection to a node that is gone reads as
// no connection.
class GlyvexInput {
public:
    GlyvexInput(GlyvexNode* owner, const QString& name, GlyvexPortType type)
        : m_owner(owner), m_name(name), m_type(type) {}

    const QString& name() const { return m_name; }
    GlyvexPortType type() const { return m_type; }
    GlyvexNode* ownerNodePointer() const { return m_owner; }

    std::shared_ptr<GlyvexOutput> connectedOutput() const { return m_connected.lock(); }
    // The node owning the connected output.
    std::shared_ptr<GlyvexNode> connectedNode() const;

    // Connects the input to `output` (none disconnects). Refused (false, logged) when the types differ
    // or when the connection would feed a node's result back into itself.
    bool connectToOutput(const std::shared_ptr<GlyvexOutput>& output);
    void disconnect() { m_connected.reset(); }

private:
    GlyvexNode* m_owner;
    QString m_name;
    GlyvexPortType m_type;
    std::weak_ptr<GlyvexOutput> m_connected;
};
