#pragma once

#include "TBNNode.h"
#include "ZWObject.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class TBNNodeObserver;

// An editable node graph: an ordered list of nodes, outputs published under keys, and observers that
// hear of modified nodes. The patch owns its nodes and is each node's (non-retained) owner.
class TBNMutablePatch : public ZWObject {
    ZW_OBJECT(TBNMutablePatch, ZWObject)
public:
    TBNMutablePatch();
    ~TBNMutablePatch() override;
    TBNMutablePatch(const TBNMutablePatch&) = delete;
    TBNMutablePatch& operator=(const TBNMutablePatch&) = delete;

    QString name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }

    // The nodes in graph order.
    const QList<TBNNodePtr>& allNodes() const { return m_nodes; }
    // A snapshot of the node list to walk while the list may change.
    QList<TBNNodePtr> nodeEnumerator() const { return m_nodes; }
    qint64 indexOfNode(const TBNNode* node) const;
    bool containsNode(const TBNNode* node) const { return indexOfNode(node) >= 0; }

    // Appends the node and becomes its owner. None, a node already in the list and a node that another
    // patch still lists are refused (the last with a log line).
    virtual void addNode(const TBNNodePtr& node);
    // Removes the node: its outputs are withdrawn from the published keys, its connections are cut
    // and it loses its owner. A node that is not in the list is ignored.
    virtual void deleteNode(const TBNNodePtr& node);
    // Moves a node of the list to `index` (clamped to the list).
    void moveNodeToIndex(const TBNNodePtr& node, qint64 index);
    // The first node whose name equals `name` exactly, or none.
    TBNNodePtr nodeNamed(const QString& name) const;

    // Publishes `output` under `key`; none withdraws the key.
    void setOutputBinding(const TBNOutputPtr& output, const QString& key);
    TBNOutputPtr nodeOutputForOutputBinding(const QString& key) const { return m_outputBindings.value(key); }
    QStringList outputBindingKeys() const { return m_outputBindings.keys(); }

    // Gives every node a sort level: 1 for the node of a published output, one more for each step
    // upstream from there (the longest way counts), and 0 for nodes that no published output reaches.
    // Connections that close a cycle are left out, so cycles cannot make levels grow without end.
    void sortNodesRecursivelyFromPublishedOutputs();

    double globalScaleFactor() const { return m_globalScaleFactor; }
    void setGlobalScaleFactor(double factor) { m_globalScaleFactor = factor; }

    void addNodeObserver(TBNNodeObserver* observer);
    void removeNodeObserver(TBNNodeObserver* observer);
    QList<TBNNodeObserver*> nodeObservers() const { return m_observers; }
    bool hasNodeObservers() const { return !m_observers.isEmpty(); }
    // Sends nodesWereModified:inPatch:contextInfo: to every observer.
    void notifyNodeObservers(const QList<TBNNodePtr>& nodes, const QVariantMap& contextInfo);

    QString description() const override;

    // Name, scale, the node list in order, the published outputs; the nodes carry their connections.
    // Subclasses write their keys after these.
    void encodeWithCoder(ZWCoder& coder) const override;
    bool initWithCoder(ZWCoder& coder) override;

protected:
    // Appends without the checks and hooks of addNode (decoding, copies).
    void appendNodeUnchecked(const TBNNodePtr& node);

private:
    QString m_name;
    QList<TBNNodePtr> m_nodes;
    QMap<QString, TBNOutputPtr> m_outputBindings;
    double m_globalScaleFactor = 1.0;
    QList<TBNNodeObserver*> m_observers;
};
