#pragma once

#include "TBNNode.h"

#include <QList>
#include <memory>

// A graph the node-graph editor can show: its nodes, in order. The project graph (a TBNMutablePatch)
// and a map section (QBTProjectMapSection) answer it through EDUINodeGraphOf, which refers to the graph
// without owning it: whoever hands the editor a graph takes it back before the graph goes.
class EDUINodeGraph {
public:
    virtual ~EDUINodeGraph() = default;
    virtual QList<TBNNodePtr> allNodes() const = 0;
    // The nodes the editor walks to make its blocks; the same nodes in the same order.
    virtual QList<TBNNodePtr> nodeEnumerator() const { return allNodes(); }
    // The object the graph stands for (the patch or the section), to tell two graphs apart.
    virtual const void* graphObject() const = 0;
};

// Any object with allNodes() and nodeEnumerator() as a node graph.
template <class Graph>
class EDUINodeGraphOf final : public EDUINodeGraph {
public:
    explicit EDUINodeGraphOf(Graph& graph) : m_graph(graph) {}
    QList<TBNNodePtr> allNodes() const override { return m_graph.allNodes(); }
    QList<TBNNodePtr> nodeEnumerator() const override { return m_graph.nodeEnumerator(); }
    const void* graphObject() const override { return &m_graph; }
    Graph& graph() const { return m_graph; }

private:
    Graph& m_graph;
};

template <class Graph>
std::shared_ptr<EDUINodeGraph> EDUIMakeNodeGraph(Graph& graph)
{
    return std::make_shared<EDUINodeGraphOf<Graph>>(graph);
}
