/*
 * Looks up and changes the connection of one input, refusing outputs of another port type and
 * links that would feed a node's result back into itself.
 */
#include "GlyvexInput.h"

#include "GlyvexNode.h"
#include "ZWLog.h"

#include <QSet>
#include <vector>

std::shared_ptr<GlyvexNode> GlyvexInput::connectedNode() const
{
    const auto output = connectedOutput();
    return output ? output->ownerNode() : nullptr;
}

bool GlyvexInput::connectToOutput(const std::shared_ptr<GlyvexOutput>& output)
{
    // A null output clears the connection and counts as success.
    if (!output) {
        m_connected.reset();
        return true;
    }
    if (output->type() != m_type) {
        ZWLog("** %s: input '%@' cannot take the output '%@' of another type", ZW_METHOD_NAME, m_name,
              output->name());
        return false;
    }
    // The new connection closes a loop when our own node is upstream of the output's node.
    if (m_owner) {
        // Walks upstream from the output's node, depth first; seen keeps nodes reached by several
        // paths from being walked twice. With A feeding B, connecting an input of A to B's output
        // reaches A through B's input and is refused.
        std::vector<const GlyvexNode*> pending{output->ownerNodePointer()};
        QSet<const GlyvexNode*> seen;
        while (!pending.empty()) {
            const GlyvexNode* node = pending.back();
            pending.pop_back();
            if (!node || seen.contains(node))
                continue;
            if (node == m_owner) {
                ZWLog("** %s: connecting input '%@' would make a cycle", ZW_METHOD_NAME, m_name);
                return false;
            }
            seen.insert(node);
            for (const auto& input : node->inputPorts())
                if (const auto upstream = input->connectedOutput())
                    pending.push_back(upstream->ownerNodePointer());
        }
    }
    m_connected = output;
    return true;
}
