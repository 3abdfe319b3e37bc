/*
 * Keeps a graph node's name, centre and ordered input and output ports, and keeps each port's
 * owner pointer in step with the lists that hold it. _setInputs and _setOutputs are how ports join
 * or leave a node: they disconnect dropped ports, pull ports away from a previous owner node, then
 * take ownership. Connection queries follow each input to its connected output's owner, and
 * decoding rebuilds the port lists through the same setters.
 */
#include "TBNNode.h"

#include "ZWCoder.h"
#include "ZWFiniteDecoding.h"
#include "ZWStringFormat.h"

#include <QSet>

ZW_DEFINE_CLASS(TBNNode, ZWObject)

namespace {
const QString kNameKey = QStringLiteral("TBNNode::name");
const QString kCenterKey = QStringLiteral("TBNNode::centerPoint");
const QString kInputsKey = QStringLiteral("TBNNode::inputs");
const QString kOutputsKey = QStringLiteral("TBNNode::outputs");

// Matches by pointer identity, so two distinct ports with equal names still count as different.
template <class P> bool listContains(const QList<std::shared_ptr<P>>& list, const P* port)
{
    for (const auto& p : list) {
        if (p.get() == port)
            return true;
    }
    return false;
}
} // namespace

TBNNode::TBNNode(const QString& name) : m_name(name) {}

TBNNode::~TBNNode()
{
    // Ports that someone still holds outlive the node, but without it and without its connections.
    for (const TBNInputPtr& input : std::as_const(m_inputs)) {
        if (input->owner() == this) {
            input->disconnect();
            input->setOwner(nullptr);
        }
    }
    for (const TBNOutputPtr& output : std::as_const(m_outputs)) {
        if (output->owner() == this) {
            output->disconnectAllInputs();
            output->setOwner(nullptr);
        }
    }
}

void TBNNode::releasePort(TBNPort& port)
{
    // Clears the owner only when it is this node, so a port already claimed by another node keeps
    // that owner.
    if (port.owner() == this)
        port.setOwner(nullptr);
}

void TBNNode::_setInputs(const QList<TBNInputPtr>& inputs)
{
    // Dropped ports are handled first: a port in both the old and the new list keeps its
    // connections, while one missing from the new list is disconnected and released.
    for (const TBNInputPtr& old : std::as_const(m_inputs)) {
        if (!listContains(inputs, old.get())) {
            old->disconnect();
            releasePort(*old);
        }
    }
    QList<TBNInputPtr> taken;
    taken.reserve(inputs.size());
    // Null and repeated entries are skipped, so [a, null, a, b] becomes [a, b].
    for (const TBNInputPtr& input : inputs) {
        if (!input || listContains(taken, input.get()))
            continue;
        TBNNode* previous = input->owner();
        // A port owned by another node is removed from that node's list, so it leaves its previous
        // owner before this node takes it.
        if (previous && previous != this)
            previous->m_inputs.removeIf([&](const TBNInputPtr& p) { return p == input; });
        input->setOwner(this);
        taken.append(input);
    }
    m_inputs = taken;
}

void TBNNode::_setOutputs(const QList<TBNOutputPtr>& outputs)
{
    for (const TBNOutputPtr& old : std::as_const(m_outputs)) {
        // Same steps as _setInputs, except that a dropped output cuts every input connected to it.
        if (!listContains(outputs, old.get())) {
            old->disconnectAllInputs();
            releasePort(*old);
        }
    }
    QList<TBNOutputPtr> taken;
    taken.reserve(outputs.size());
    for (const TBNOutputPtr& output : outputs) {
        if (!output || listContains(taken, output.get()))
            continue;
        TBNNode* previous = output->owner();
        if (previous && previous != this)
            previous->m_outputs.removeIf([&](const TBNOutputPtr& p) { return p == output; });
        output->setOwner(this);
        taken.append(output);
    }
    m_outputs = taken;
}

TBNInputPtr TBNNode::inputAtIndex(qint64 index) const
{
    // An out-of-range index gives null, so the -1 from indexOfInput can be passed straight in.
    return (index >= 0 && index < m_inputs.size()) ? m_inputs.at(index) : nullptr;
}

TBNOutputPtr TBNNode::outputAtIndex(qint64 index) const
{
    return (index >= 0 && index < m_outputs.size()) ? m_outputs.at(index) : nullptr;
}

qint64 TBNNode::indexOfInput(const TBNInput* input) const
{
    for (qint64 i = 0; i < m_inputs.size(); ++i) {
        if (m_inputs.at(i).get() == input)
            return i;
    }
    return -1;
}

qint64 TBNNode::indexOfOutput(const TBNOutput* output) const
{
    for (qint64 i = 0; i < m_outputs.size(); ++i) {
        if (m_outputs.at(i).get() == output)
            return i;
    }
    return -1;
}

QList<TBNNode*> TBNNode::upstreamNodes() const
{
    QList<TBNNode*> out;
    // An unconnected input, or one fed by an output with no owner node, adds nothing; contains()
    // keeps each node once in first-seen order.
    for (const TBNInputPtr& input : m_inputs) {
        TBNOutputPtr output = input->connectedOutput();
        TBNNode* node = output ? output->owner() : nullptr;
        if (node && !out.contains(node))
            out.append(node);
    }
    return out;
}

bool TBNNode::hasUpstreamConnectionToNode(const TBNNode* node) const
{
    if (!node)
        return false;
    // Depth-first search with an explicit stack; seeding visited with this node stops it being
    // expanded twice, yet a cycle back to it still answers true when node == this: if A's input is
    // fed by B and B's by A, asking A about A finds B, then B's upstream A.
    QSet<const TBNNode*> visited{this};
    QList<const TBNNode*> pending{this};
    while (!pending.isEmpty()) {
        const TBNNode* current = pending.takeLast();
        const QList<TBNNode*> upstream = current->upstreamNodes();
        for (const TBNNode* next : upstream) {
            if (next == node)
                return true;
            if (!visited.contains(next)) {
                visited.insert(next);
                pending.append(next);
            }
        }
    }
    return false;
}

void TBNNode::disconnectAllPorts()
{
    for (const TBNInputPtr& input : std::as_const(m_inputs))
        input->disconnect();
    for (const TBNOutputPtr& output : std::as_const(m_outputs))
        output->disconnectAllInputs();
}

QString TBNNode::description() const
{
    return ZWFormat(QStringLiteral("<%@: %p '%@'>"), className(), static_cast<const void*>(this), m_name);
}

ZWObjectPtr TBNNode::copyObject() const
{
    // Creates an instance of the runtime class; null if creation fails or the result is not a
    // TBNNode. Only the name is copied, so centre and ports come from the constructor.
    auto copy = std::dynamic_pointer_cast<TBNNode>(classInfo().create());
    if (!copy)
        return nullptr;
    copy->setName(m_name);
    return copy;
}

void TBNNode::encodeWithCoder(ZWCoder& coder) const
{
    ZWObject::encodeWithCoder(coder);
    coder.encodeString(m_name, kNameKey);
    coder.encodePoint(m_center, kCenterKey);
    // Ports are archived as objects in list order, so their indices survive a round trip.
    QVariantList inputs, outputs;
    for (const TBNInputPtr& input : m_inputs)
        inputs.append(ZWVariant(input));
    for (const TBNOutputPtr& output : m_outputs)
        outputs.append(ZWVariant(output));
    coder.encodeValue(inputs, kInputsKey);
    coder.encodeValue(outputs, kOutputsKey);
}

bool TBNNode::initWithCoder(ZWCoder& coder)
{
    if (!ZWObject::initWithCoder(coder))
        return false;
    // A missing name decodes to a null string; a missing centre gives initialCenterPoint(), which
    // is also the fallback handed to ZWDecodeFinitePoint.
    m_name = coder.containsValueForKey(kNameKey) ? coder.decodeString(kNameKey) : QString();
    m_center = coder.containsValueForKey(kCenterKey) ? ZWDecodeFinitePoint(coder, kCenterKey, initialCenterPoint())
                                                   : initialCenterPoint();
    // Archived ports replace the ones the constructor made; an archive without port lists keeps them.
    if (coder.containsValueForKey(kInputsKey))
        _setInputs(coder.decodeObjectList<TBNInput>(kInputsKey));
    if (coder.containsValueForKey(kOutputsKey))
        _setOutputs(coder.decodeObjectList<TBNOutput>(kOutputsKey));
    // Success comes from the coder's failure state, so any failed decode above fails the whole
    // init.
    return !coder.hasFailed();
}
