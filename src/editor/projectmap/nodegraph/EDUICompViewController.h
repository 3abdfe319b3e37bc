#pragma once

#include "EDUINodeGraph.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <memory>

class EDUICompConnector;
class EDUICompNodeView;
class EDUICompViewDelegate;
class EDUICompositionView;

// The node-graph editor's controller: it keeps a composition view's blocks and connectors in step with
// a node graph and its model delegate.
//
// setNodeGraph reconciles rather than rebuilds: a node still shown whose delegate names the same view
// class keeps its view, bound again (caption, shape, colours, place); new nodes get views of the class
// the delegate names; views of departed nodes go; the connectors are made again; then the delegate hears
// compViewNodesWereRecreated. What shows equals a rebuild from nothing, while a refresh does not make
// the unchanged blocks draw again.
//
// The graph is held without owning what it refers to: whoever set it sets none before the graph goes.
class EDUICompViewController : public QObject {
    Q_OBJECT
public:
    explicit EDUICompViewController(QObject* parent = nullptr);
    ~EDUICompViewController() override;

    EDUICompositionView* compView() const { return m_view.data(); }
    void setCompView(EDUICompositionView* view);
    EDUICompViewDelegate* modelDelegate() const { return m_delegate; }
    void setModelDelegate(EDUICompViewDelegate* delegate);

    const std::shared_ptr<EDUINodeGraph>& nodeGraph() const { return m_graph; }
    void setNodeGraph(std::shared_ptr<EDUINodeGraph> graph);

    // The map's scale: non-finite values and values ≤ 0 are ignored with a log line.
    double graphZoomFactor() const { return m_zoom; }
    void setGraphZoomFactor(double zoom);

    QList<EDUICompNodeView*> nodeViews() const { return m_nodeViews; }
    EDUICompNodeView* findNodeViewWithNode(const TBNNode* node) const;
    QList<EDUICompConnector*> connectors() const { return m_connectors; }

    // Blocks moved: the connectors follow them.
    void nodeViewsDidMove();

    // Hook: a block's own scale changed (a later block kind rescales itself).
    virtual void refreshCustomScaleForNodeView(EDUICompNodeView*) {}

private:
    void rebuildConnectors();
    void dropAllViews();

    QPointer<EDUICompositionView> m_view;
    EDUICompViewDelegate* m_delegate = nullptr;
    std::shared_ptr<EDUINodeGraph> m_graph;
    QList<EDUICompNodeView*> m_nodeViews;
    // The blocks by node, for lookups on every redraw.
    QHash<const TBNNode*, EDUICompNodeView*> m_viewsByNode;
    QList<EDUICompConnector*> m_connectors;
    double m_zoom = 1;
};
