/*
 * Maintains an editable patch's node list, published outputs and observers, and keeps the
 * back-links consistent: a node's owner points at the patch while the patch lists it, and an
 * observer's m_observedPatches lists each patch it observes. addNode, deleteNode, the observer
 * methods and the destructor update both sides. Decoding appends nodes through
 * appendNodeUnchecked. sortNodesRecursivelyFromPublishedOutputs reads the bindings and each node's
 * upstream nodes to assign sort levels.
 */
#include "TBNMutablePatch.h"

#include "TBNNodeObserver.h"
#include "ZWCoder.h"
#include "ZWFiniteDecoding.h"
#include "ZWLog.h"
#include "ZWStringFormat.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <cmath>

ZW_DEFINE_CLASS(TBNMutablePatch, ZWObject)

namespace {
const QString kNameKey = QStringLiteral("TBNPatch::name");
const QString kNodesKey = QStringLiteral("TBNPatch::nodes");
const QString kOutputBindingsKey = QStringLiteral("TBNPatch::outputBindings");
const QString kScaleKey = QStringLiteral("TBNPatch::globalScaleFactor");
} // namespace

TBNMutablePatch::TBNMutablePatch() = default;

TBNMutablePatch::~TBNMutablePatch()
{
    // Observers outlive the patch here, so they must forget it or keep a dangling pointer.
    for (TBNNodeObserver* observer : std::as_const(m_observers))
        observer->m_observedPatches.removeAll(this);
    for (const TBNNodePtr& node : std::as_const(m_nodes)) {
        // A node whose owner already points elsewhere keeps that owner.
        if (node->owner() == this)
            node->setOwner(nullptr);
    }
}

// A linear search by identity, so containsNode and deleteNode cost O(n).
qint64 TBNMutablePatch::indexOfNode(const TBNNode* node) const
{
    for (qint64 i = 0; i < m_nodes.size(); ++i) {
        if (m_nodes.at(i).get() == node)
            return i;
    }
    return -1;
}

void TBNMutablePatch::addNode(const TBNNodePtr& node)
{
    if (!node || containsNode(node.get()))
        return;
    TBNMutablePatch* other = node->owner();
    // A stale owner that no longer lists the node does not block adoption.
    if (other && other != this && other->containsNode(node.get())) {
        ZWLog(QStringLiteral("** %@: node '%@' already belongs to patch '%@'"), ZW_METHOD_NAME, node->name(),
              other->name());
        return;
    }
    appendNodeUnchecked(node);
}

void TBNMutablePatch::appendNodeUnchecked(const TBNNodePtr& node)
{
    m_nodes.append(node);
    node->setOwner(this);
}

void TBNMutablePatch::deleteNode(const TBNNodePtr& node)
{
    const qint64 index = node ? indexOfNode(node.get()) : -1;
    if (index < 0)
        return;
    // Withdraws every published output of this node before the node goes, using erase's returned
    // iterator to keep the walk valid.
    for (auto it = m_outputBindings.begin(); it != m_outputBindings.end();) {
        if (it.value() && it.value()->owner() == node.get())
            it = m_outputBindings.erase(it);
        else
            ++it;
    }
    node->disconnectAllPorts();
    m_nodes.removeAt(index);
    if (node->owner() == this)
        node->setOwner(nullptr);
}

void TBNMutablePatch::moveNodeToIndex(const TBNNodePtr& node, qint64 index)
{
    const qint64 from = node ? indexOfNode(node.get()) : -1;
    if (from < 0)
        return;
    m_nodes.removeAt(from);
    // The clamp applies after removal. For example, moving the first of 3 nodes to index 10 clamps
    // to 2 and puts it last.
    m_nodes.insert(std::clamp<qint64>(index, 0, m_nodes.size()), node);
}

TBNNodePtr TBNMutablePatch::nodeNamed(const QString& name) const
{
    for (const TBNNodePtr& node : m_nodes) {
        if (node->name() == name)
            return node;
    }
    return nullptr;
}

void TBNMutablePatch::setOutputBinding(const TBNOutputPtr& output, const QString& key)
{
    if (output)
        m_outputBindings.insert(key, output);
    else
        m_outputBindings.remove(key);
}

void TBNMutablePatch::sortNodesRecursivelyFromPublishedOutputs()
{
    // Work on indexes into the node list; connections to nodes outside the list are ignored.
    const qint64 count = m_nodes.size();
    QHash<const TBNNode*, qint64> indexOf;
    for (qint64 i = 0; i < count; ++i) {
        indexOf.insert(m_nodes.at(i).get(), i);
        // Levels are reset first, so nodes no root reaches end at 0.
        m_nodes.at(i)->setSortLevel(0);
    }
    QList<QList<qint64>> upstream(count);
    for (qint64 i = 0; i < count; ++i) {
        const QList<TBNNode*> nodes = m_nodes.at(i)->upstreamNodes();
        for (TBNNode* n : nodes) {
            // Upstream nodes outside this patch get -1 and are skipped.
            const qint64 j = indexOf.value(n, -1);
            if (j >= 0)
                upstream[i].append(j);
        }
    }

    QList<qint64> roots;
    for (const TBNOutputPtr& output : std::as_const(m_outputBindings)) {
        const qint64 i = (output && output->owner()) ? indexOf.value(output->owner(), -1) : -1;
        // Several keys bound to outputs of one node give a single root.
        if (i >= 0 && !roots.contains(i))
            roots.append(i);
    }

    // Depth-first walk from the roots, iterative so long chains cannot exhaust the stack. Edges that
    // lead back to a node still on the walk close a cycle and are dropped; the post-order of the rest
    // reversed is a topological order of what the roots reach.
    enum : char { White, Grey, Black };
    QList<char> colour(count, White);
    QList<QList<qint64>> dagEdges(count);
    QList<qint64> postOrder;
    postOrder.reserve(count);
    for (qint64 root : std::as_const(roots)) {
        if (colour[root] != White)
            continue;
        QList<std::pair<qint64, qint64>> stack{{root, 0}};
        colour[root] = Grey;
        while (!stack.isEmpty()) {
            auto& [node, next] = stack.last();
            if (next < upstream[node].size()) {
                const qint64 up = upstream[node][next++];
                // Grey marks nodes on the current path, so this edge would close a cycle.
                if (colour[up] == Grey)
                    continue; // closes a cycle
                dagEdges[node].append(up);
                // A Black node keeps the edge but is not walked again.
                if (colour[up] == White) {
                    colour[up] = Grey;
                    stack.append({up, 0});
                }
            } else {
                colour[node] = Black;
                postOrder.append(node);
                stack.removeLast();
            }
        }
    }

    QList<qint64> level(count, 0);
    for (qint64 root : std::as_const(roots))
        level[root] = 1;
    // Reversed post-order visits each node before everything upstream of it, so its level is final
    // before it is pushed upward. For example, with A→B→C and A→C from root A, A is 1, B is 2 and
    // C is max(2, 3) = 3.
    for (auto it = postOrder.crbegin(); it != postOrder.crend(); ++it) {
        const qint64 node = *it;
        for (qint64 up : std::as_const(dagEdges[node]))
            level[up] = std::max(level[up], level[node] + 1);
    }
    for (qint64 i = 0; i < count; ++i)
        m_nodes.at(i)->setSortLevel(level[i]);
}

void TBNMutablePatch::addNodeObserver(TBNNodeObserver* observer)
{
    if (!observer || m_observers.contains(observer))
        return;
    m_observers.append(observer);
    observer->m_observedPatches.append(this);
}

void TBNMutablePatch::removeNodeObserver(TBNNodeObserver* observer)
{
    if (!observer || !m_observers.removeOne(observer))
        return;
    observer->m_observedPatches.removeAll(this);
}

void TBNMutablePatch::notifyNodeObservers(const QList<TBNNodePtr>& nodes, const QVariantMap& contextInfo)
{
    // Iterates over a copy so observers can add or remove observers during the callback.
    const QList<TBNNodeObserver*> observers = m_observers;
    for (TBNNodeObserver* observer : observers) {
        // An observer removed by an earlier one is not called.
        if (m_observers.contains(observer))
            observer->nodesWereModified(nodes, this, contextInfo);
    }
}

QString TBNMutablePatch::description() const
{
    return ZWFormat(QStringLiteral("<%@: %p '%@', %ld nodes>"), className(), static_cast<const void*>(this), m_name,
                    static_cast<qint64>(m_nodes.size()));
}

void TBNMutablePatch::encodeWithCoder(ZWCoder& coder) const
{
    ZWObject::encodeWithCoder(coder);
    coder.encodeString(m_name, kNameKey);
    coder.encodeDouble(m_globalScaleFactor, kScaleKey);
    QVariantList nodes;
    for (const TBNNodePtr& node : m_nodes)
        nodes.append(ZWVariant(node));
    coder.encodeValue(nodes, kNodesKey);
    QVariantMap bindings;
    for (auto it = m_outputBindings.begin(); it != m_outputBindings.end(); ++it)
        bindings.insert(it.key(), ZWVariant(it.value()));
    coder.encodeValue(bindings, kOutputBindingsKey);
}

bool TBNMutablePatch::initWithCoder(ZWCoder& coder)
{
    if (!ZWObject::initWithCoder(coder))
        return false;
    m_name = coder.containsValueForKey(kNameKey) ? coder.decodeString(kNameKey) : QString();
    const double scale = ZWDecodeFiniteDouble(coder, kScaleKey, 1.0);
    // A missing, non-finite, zero or negative scale becomes 1.0.
    m_globalScaleFactor = scale > 0 ? scale : 1.0;
    const QList<TBNNodePtr> nodes = coder.decodeObjectList<TBNNode>(kNodesKey);
    for (const TBNNodePtr& node : nodes) {
        // A node listed twice in the archive is appended once.
        if (!containsNode(node.get()))
            appendNodeUnchecked(node);
    }
    const QVariantMap bindings = coder.decodeMap(kOutputBindingsKey);
    for (auto it = bindings.begin(); it != bindings.end(); ++it) {
        auto output = ZWObjectFromVariant<TBNOutput>(it.value());
        // Entries that do not decode as an output are logged and skipped, not stored as null.
        if (output)
            m_outputBindings.insert(it.key(), output);
        else
            ZWCoderLogWrongKind(kOutputBindingsKey, QStringLiteral("TBNOutput"), QString::fromLatin1(it.value().typeName()));
    }
    // Partial failures above still leave what decoded in place, but the coder's failure flag
    // decides the result.
    return !coder.hasFailed();
}
