#pragma once

#include "TBNInput.h"
#include "TBNOutput.h"
#include "ZWObject.h"

#include <QList>
#include <QPointF>
#include <QString>
#include <memory>

class TBNMutablePatch;
class TBNNode;
using TBNNodePtr = std::shared_ptr<TBNNode>;

// A node of a node graph: a name, a position on the map, ordered inputs and outputs, and the patch
// that holds it. The node owns its ports; the patch is not retained. A node that is destroyed cuts
// the connections of its ports.
//
// Subclasses create their ports in their constructors (through _setInputs/_setOutputs), so that a
// default-constructed instance is what the platform's initWithName: made; copies and decoded nodes
// start from such an instance.
class TBNNode : public ZWObject {
    ZW_OBJECT(TBNNode, ZWObject)
public:
    explicit TBNNode(const QString& name = QString());
    ~TBNNode() override;

    // The position every new node starts at.
    static QPointF initialCenterPoint() { return QPointF(100, 100); }

    QString name() const { return m_name; }
    virtual void setName(const QString& name) { m_name = name; }
    // The title of the node's kind on the map; the class name unless a class says otherwise.
    virtual QString displayName() const { return className(); }

    TBNMutablePatch* owner() const { return m_owner; }
    virtual void setOwner(TBNMutablePatch* owner) { m_owner = owner; }

    QPointF centerPoint() const { return m_center; }
    void setCenterPoint(const QPointF& point) { m_center = point; }

    const QList<TBNInputPtr>& inputs() const { return m_inputs; }
    const QList<TBNOutputPtr>& outputs() const { return m_outputs; }
    // Replace the port lists with the given ports, in their order; the node becomes their owner.
    // Ports that are dropped are disconnected and lose their owner; a port taken from another node
    // leaves that node's list.
    virtual void _setInputs(const QList<TBNInputPtr>& inputs);
    virtual void _setOutputs(const QList<TBNOutputPtr>& outputs);
    TBNInputPtr primeInput() const { return m_inputs.isEmpty() ? nullptr : m_inputs.first(); }
    TBNOutputPtr primeOutput() const { return m_outputs.isEmpty() ? nullptr : m_outputs.first(); }
    TBNInputPtr inputAtIndex(qint64 index) const;
    TBNOutputPtr outputAtIndex(qint64 index) const;
    // -1 when the port is not one of this node's.
    qint64 indexOfInput(const TBNInput* input) const;
    qint64 indexOfOutput(const TBNOutput* output) const;

    // YES when `node` is reached from this node by following, one step or more, an input's connected
    // output to that output's node. Each node is visited once, so cycles end the search.
    bool hasUpstreamConnectionToNode(const TBNNode* node) const;
    // The nodes whose outputs this node's inputs are connected to, in input order, each once.
    QList<TBNNode*> upstreamNodes() const;

    // Disconnects every input of this node and every input connected to its outputs.
    void disconnectAllPorts();

    qint64 sortLevel() const { return m_sortLevel; }
    void setSortLevel(qint64 level) { m_sortLevel = level; }

    QString description() const override;

    // A new node of the same class with the same name (ports as the class makes them, no owner, no
    // connections, the initial centre). Subclasses copy their own state after calling this.
    ZWObjectPtr copyObject() const override;

    // Name, centre point, inputs and outputs; connections survive between ports archived together.
    void encodeWithCoder(ZWCoder& coder) const override;
    bool initWithCoder(ZWCoder& coder) override;

private:
    void releasePort(TBNPort& port);

    QString m_name;
    TBNMutablePatch* m_owner = nullptr;
    QPointF m_center = initialCenterPoint();
    QList<TBNInputPtr> m_inputs;
    QList<TBNOutputPtr> m_outputs;
    qint64 m_sortLevel = 0;
};
