/*
 * Keeps a composition view's scene in step with a node graph. setCompView binds a view and builds
 * from the graph held so far; setNodeGraph matches block views against the graph's nodes;
 * rebuildConnectors then joins port views for each connected input. The controller deletes the
 * block views and connectors it makes itself, and keeps m_nodeViews, m_viewsByNode and
 * m_connectors in agreement. Zoom and the model delegate are pushed to the blocks, and zoom to the
 * view, whenever they change.
 */
#include "EDUICompViewController.h"

#include "EDUICompConnector.h"
#include "EDUICompNodeView.h"
#include "EDUICompViewDelegate.h"
#include "EDUICompositionView.h"
#include "TBNInput.h"
#include "TBNOutput.h"
#include "ZWLog.h"

#include <QGraphicsScene>
#include <QHash>
#include <cmath>

EDUICompViewController::EDUICompViewController(QObject* parent) : QObject(parent) {}

EDUICompViewController::~EDUICompViewController()
{
    // Connectors are deleted before blocks, and the view forgets each block first, so its
    // selection and press state hold no freed blocks.
    dropAllViews();
}

void EDUICompViewController::setCompView(EDUICompositionView* view)
{
    if (view == m_view)
        return;
    // The current views live in the old view's scene, so they are dropped before the switch;
    // setNodeGraph below makes new ones in the new scene.
    dropAllViews();
    if (m_view)
        m_view->setController(nullptr);
    m_view = view;
    if (!view)
        return;
    view->setController(this);
    view->setZoomFactor(m_zoom);
    // The scene takes its items along when the view goes first.
    connect(view, &QObject::destroyed, this, [this] {
        m_nodeViews.clear();
        m_viewsByNode.clear();
        m_connectors.clear();
    });
    // Builds the blocks in the new scene from the graph already held; a null graph only drops
    // views.
    setNodeGraph(m_graph);
}

void EDUICompViewController::setModelDelegate(EDUICompViewDelegate* delegate)
{
    m_delegate = delegate;
    // Blocks already made get the new delegate at once, but the view classes it names apply only
    // at the next setNodeGraph.
    for (EDUICompNodeView* view : m_nodeViews)
        view->setAppearanceDelegate(delegate);
}

void EDUICompViewController::dropAllViews()
{
    if (m_view) {
        m_view->clearSelection();
        for (EDUICompNodeView* view : m_nodeViews)
            m_view->forgetNodeView(view);
    }
    // Connectors go before blocks because they point at the blocks' port views.
    qDeleteAll(m_connectors);
    m_connectors.clear();
    qDeleteAll(m_nodeViews);
    m_nodeViews.clear();
    m_viewsByNode.clear();
}

void EDUICompViewController::setNodeGraph(std::shared_ptr<EDUINodeGraph> graph)
{
    m_graph = std::move(graph);
    // Without a view the graph is only stored; setCompView builds from it later.
    if (!m_view)
        return;
    // Connectors refer to the ports of the blocks: they go first.
    qDeleteAll(m_connectors);
    m_connectors.clear();
    if (!m_graph) {
        dropAllViews();
        return;
    }
    // Existing blocks keyed by their node's address, so a node still in the graph finds its old
    // view; whatever stays in this map after the loop belongs to nodes that left.
    QHash<const TBNNode*, EDUICompNodeView*> previous;
    for (EDUICompNodeView* view : m_nodeViews)
        previous.insert(view->node().get(), view);
    QList<EDUICompNodeView*> views;
    EDUICompViewDelegate plain;
    // With no model delegate a default one answers, naming EDUICompNodeView's own class for every
    // node and accepting every block.
    EDUICompViewDelegate& delegate = m_delegate ? *m_delegate : plain;
    for (const TBNNodePtr& node : m_graph->nodeEnumerator()) {
        if (!node)
            continue;
        const QString viewClass = delegate.nodeViewClassForNode(node);
        if (viewClass.isEmpty())
            continue;
        EDUICompNodeView* kept = previous.value(node.get());
        // A view is reused only while the delegate names the same class. Example: a node whose
        // class goes from A to B stays in previous, so its A view is deleted below and a new B
        // view is made.
        if (kept && kept->viewClassName() == viewClass) {
            previous.remove(node.get());
            kept->setNode(node);
            views.append(kept);
            continue;
        }
        EDUICompNodeView* made = EDUICompNodeView::makeView(viewClass, node);
        if (!made) {
            ZWLog(QStringLiteral("** %s: no block view class \"%@\" for %@"), ZW_METHOD_NAME, viewClass, node->name());
            continue;
        }
        made->setAppearanceDelegate(m_delegate);
        made->setZoomFactor(m_zoom);
        // Binding again runs the view class's own sizing, which its constructor could not.
        made->setNode(node);
        // Asked after binding, so the delegate sees the sized view; a refused view is deleted and
        // never enters the scene.
        if (!delegate.shouldAddNodeView(made, node)) {
            delete made;
            continue;
        }
        m_view->scene()->addItem(made);
        views.append(made);
    }
    // Views left here had no matching node or class; the view forgets each before it is deleted.
    for (EDUICompNodeView* gone : previous) {
        m_view->forgetNodeView(gone);
        delete gone;
    }
    // The blocks' order follows the graph's enumerator.
    m_nodeViews = views;
    m_viewsByNode.clear();
    for (EDUICompNodeView* view : std::as_const(m_nodeViews))
        m_viewsByNode.insert(view->node().get(), view);
    // Connectors come after m_viewsByNode is filled, since source blocks are looked up there.
    rebuildConnectors();
    delegate.compViewNodesWereRecreated();
}

void EDUICompViewController::rebuildConnectors()
{
    for (EDUICompNodeView* target : m_nodeViews) {
        const QList<TBNInputPtr>& inputs = target->node()->inputs();
        // Indices past either the node's inputs or the block's input views are skipped, so a block
        // with fewer port views than its node has inputs gets no connector for the rest.
        for (qsizetype i = 0; i < inputs.size() && i < target->inputViews().size(); ++i) {
            const TBNOutputPtr output = inputs.at(i)->connectedOutput();
            // An unconnected input, or an output whose node has no block, gets no connector.
            EDUICompNodeView* source = output ? m_viewsByNode.value(output->owner()) : nullptr;
            if (!source)
                continue;
            // The output's index among its node's outputs picks the source block's port view; a
            // negative or out-of-range index skips it.
            const qint64 outputIndex = source->node()->indexOfOutput(output.get());
            if (outputIndex < 0 || outputIndex >= source->outputViews().size())
                continue;
            EDUICompOutputView* from = source->outputViews().at(outputIndex);
            EDUICompInputView* to = target->inputViews().at(i);
            // The delegate may supply its own connector; otherwise a default one is joined from
            // output to input. Either way the controller adds it to the scene and deletes it
            // later.
            EDUICompConnector* connector = m_delegate ? m_delegate->customConnectorForConnection(from, to) : nullptr;
            if (!connector) {
                connector = new EDUICompConnector;
                connector->connectFrom(from, to);
            }
            m_view->scene()->addItem(connector);
            m_connectors.append(connector);
        }
    }
}

void EDUICompViewController::nodeViewsDidMove()
{
    for (EDUICompConnector* connector : m_connectors)
        connector->updateGeometry();
}

void EDUICompViewController::setGraphZoomFactor(double zoom)
{
    // Example: 0, −1, NaN and infinity are all logged and leave m_zoom as it was.
    if (!std::isfinite(zoom) || zoom <= 0) {
        ZWLog(QStringLiteral("** %s: ignoring the zoom factor %@"), ZW_METHOD_NAME, zoom);
        return;
    }
    // Kept even without a view, so setCompView and blocks made later pick it up.
    m_zoom = zoom;
    for (EDUICompNodeView* view : m_nodeViews)
        view->setZoomFactor(zoom);
    if (m_view)
        m_view->setZoomFactor(zoom);
}

EDUICompNodeView* EDUICompViewController::findNodeViewWithNode(const TBNNode* node) const
{
    // Null for a node that has no block.
    return m_viewsByNode.value(node);
}
