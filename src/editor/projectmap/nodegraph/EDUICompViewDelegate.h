#pragma once

#include "TBNNode.h"
#include "ZWShadow.h"

#include <QColor>
#include <QList>
#include <QPointF>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <utility>

class EDUICompConnector;
class EDUICompInputView;
class EDUICompNodeView;
class EDUICompOutputView;
class EDUICompositionView;
class QPainter;
class QRectF;
class ZWEvent;

// What the node-graph editor asks of and tells its model delegate (the controller of the pane that
// shows it). Every answer has a default, so a delegate overrides only what it decides.
class EDUICompViewDelegate {
public:
    virtual ~EDUICompViewDelegate() = default;

    // --- blocks
    // The view class a node's block takes (a name of EDUICompNodeView's registry); empty: no block.
    virtual QString nodeViewClassForNode(const TBNNodePtr& node);
    // Asked once a new block view is made; false drops it.
    virtual bool shouldAddNodeView(EDUICompNodeView* view, const TBNNodePtr& node);
    virtual QColor unselectedColorForNode(const TBNNode& node);
    virtual QColor selectedColorForNode(const TBNNode& node);
    virtual QColor borderLineColorForNode(const TBNNode& node);
    // None: the block casts no shadow.
    virtual ZWShadowPtr shadowForNode(const TBNNode&) { return nullptr; }

    // --- connectors: a connector joined from the output to the input, or none for the editor's own.
    virtual EDUICompConnector* customConnectorForConnection(EDUICompOutputView*, EDUICompInputView*) { return nullptr; }

    // --- drawing, behind the blocks (map coordinates, y down as the scene has them)
    virtual bool compViewShouldDrawContentsInRect(const QRectF&) { return true; }
    virtual void compViewCustomBackgroundDrawInRect(QPainter&, const QRectF&) {}

    // --- what the user did
    // The selection changed (once per change).
    virtual void compViewSelectionWasModified() {}
    // A click on the one block already selected.
    virtual void nodeViewWasReselected(EDUICompNodeView*) {}
    // The blocks were made again from the node graph.
    virtual void compViewNodesWereRecreated() {}
    // A press or a key, before the editor handles it: true takes it.
    virtual bool mouseDownInCompView(EDUICompositionView*, const ZWEvent&) { return false; }
    virtual bool keyDownInCompView(EDUICompositionView*, const ZWEvent&) { return false; }
    virtual void doubleClickOnNodeView(EDUICompNodeView*) {}
    // Blocks were dragged: each moved node with its centre point before the drag, told once at the
    // release. While the drag goes on, compViewNodeFramesWillChange comes before every move (the blocks
    // still where they were) and compViewNodeFramesDidChange after it.
    virtual void compViewDidMoveNodes(const QList<std::pair<TBNNodePtr, QPointF>>&) {}
    virtual void compViewNodeFramesWillChange() {}
    virtual void compViewNodeFramesDidChange() {}
    // Drops: a URL, or the property list read from a registered type; points are the drop's place in
    // the composition view's viewport.
    virtual bool compViewReceivedDragOfURL(const QUrl&, const QPointF&) { return false; }
    virtual void compViewReceivedDragOfType(const QString&, const QVariant&, const QPointF&) {}
};
