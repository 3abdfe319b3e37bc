/*
 * The node-graph editor's graphics view. It zooms and scrolls through the view transform and a
 * scene rect recomputed from the controller's blocks, and sends presses and keys to the
 * controller's model delegate first. Otherwise each press picks one gesture (a block drag, a
 * rubber band, or passing the event to Qt's item handling), and that Gesture decides what the
 * moves and the release do. The selection lives here while the controller owns the blocks and
 * calls forgetNodeView before deleting one. Drops are accepted only for registered types and
 * handed to the delegate as URLs or property lists.
 */
#include "EDUICompositionView.h"

#include "EDUICompNodeView.h"
#include "EDUICompViewController.h"
#include "EDUICompViewDelegate.h"
#include "QBTMapGeometry.h"
#include "ZWDraggingInfo.h"
#include "ZWError.h"
#include "ZWEvent.h"
#include "ZWLog.h"
#include "ZWPropertyList.h"
#include "ZWRunLoopModeScope.h"
#include "ZWSegmentedControl.h"

#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QRubberBand>
#include <QScrollBar>
#include <algorithm>

namespace {

// Delete and Backspace both delete, as the platform's key code 51.
constexpr quint32 kDeleteKeyCode = 51;

// Answers for drawing when there is no delegate; one instance is made on first use and shared.
EDUICompViewDelegate& plainDelegate()
{
    static EDUICompViewDelegate plain;
    return plain;
}

} // namespace

EDUICompositionView::EDUICompositionView(QWidget* parent)
    : QGraphicsView(parent), m_background(QColor::fromRgbF(0.27f, 0.28f, 0.32f))
{
    // The scene is parented to the view, so it and its items go with the view.
    setScene(new QGraphicsScene(this));
    // No anchors: Qt does not shift the scroll position on zoom or resize; setZoomFactor and
    // setScrollOrigin place it.
    setTransformationAnchor(QGraphicsView::NoAnchor);
    setResizeAnchor(QGraphicsView::NoAnchor);
    // A scene smaller than the viewport stays pinned to the top left corner.
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setDragMode(QGraphicsView::NoDrag);
    setViewportUpdateMode(QGraphicsView::MinimalViewportUpdate);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    // Drops stay off until setSupportedPboardTypesForDragReceive registers a type.
    setAcceptDrops(false);
    // With no controller yet this gives a rect of the viewport's size at the origin.
    recalcContentBounds();
}

EDUICompositionView::~EDUICompositionView() = default;

EDUICompViewDelegate* EDUICompositionView::delegate() const
{
    return m_controller ? m_controller->modelDelegate() : nullptr;
}

// --- selection

EDUICompositionView::SelectedNode EDUICompositionView::selectedNode() const
{
    SelectedNode selected;
    // Example: two selected blocks give count 2 and an empty node; one gives count 1 and its node.
    selected.count = m_selection.size();
    if (selected.count == 1)
        selected.node = m_selection.first()->node();
    return selected;
}

void EDUICompositionView::clearSelection()
{
    for (EDUICompNodeView* view : std::as_const(m_selection))
        view->setSelected(false);
    m_selection.clear();
}

void EDUICompositionView::addToSelection(EDUICompNodeView* view)
{
    // Null and duplicates are ignored, so m_selection holds each block once.
    if (!view || m_selection.contains(view))
        return;
    view->setSelected(true);
    m_selection.append(view);
}

void EDUICompositionView::forgetNodeView(EDUICompNodeView* view)
{
    // The block also leaves the band's starting selection, and if it was the pressed block the
    // gesture ends, so no later move or release touches it.
    m_selection.removeAll(view);
    m_selectionBeforeBand.removeAll(view);
    if (m_pressedView == view) {
        m_pressedView = nullptr;
        m_gesture = Gesture::None;
        m_centersBefore.clear();
    }
}

void EDUICompositionView::changeSelection(const QList<EDUICompNodeView*>& selection)
{
    // Only an identical list (same blocks, same order) sends nothing; a new order counts as a
    // change.
    if (selection == m_selection)
        return;
    clearSelection();
    for (EDUICompNodeView* view : selection)
        addToSelection(view);
    if (EDUICompViewDelegate* d = delegate())
        d->compViewSelectionWasModified();
}

// --- geometry

QRectF EDUICompositionView::visibleRect() const
{
    return mapToScene(viewport()->rect()).boundingRect();
}

void EDUICompositionView::setScrollOrigin(const QPointF& origin)
{
    // Example: origin (100, 40) at zoom 2 gives (200, 80), rounded to whole pixels for the scroll
    // bars.
    const QPointF shown = origin * m_zoom;
    horizontalScrollBar()->setValue(int(std::lround(shown.x())));
    verticalScrollBar()->setValue(int(std::lround(shown.y())));
}

void EDUICompositionView::recalcContentBounds()
{
    QRectF blocks;
    if (m_controller) {
        for (const EDUICompNodeView* view : m_controller->nodeViews())
            blocks |= view->frameInScene();
    }
    // The block union gets kContentMargin on every side. Example: blocks spanning (0, 0) to (100,
    // 50) give a rect at (−20, −20), 140 × 90.
    QRectF bounds = blocks.isNull() ? QRectF(0, 0, 0, 0)
                                    : blocks.adjusted(-kContentMargin, -kContentMargin, kContentMargin, kContentMargin);
    // Grown, keeping the top left, to at least the viewport's size in scene units; example: an 800
    // × 600 viewport at zoom 2 needs 400 × 300.
    const QSizeF viewportInScene = QSizeF(viewport()->size()) / m_zoom;
    bounds.setWidth(std::max(bounds.width(), viewportInScene.width()));
    bounds.setHeight(std::max(bounds.height(), viewportInScene.height()));
    m_contentBounds = bounds;
    setSceneRect(bounds);
}

void EDUICompositionView::setZoomFactor(double zoom)
{
    // The negated test also turns away NaN.
    if (!(zoom > 0))
        return;
    // Read before the transform changes and restored after, so the same map point stays at the top
    // left across the zoom.
    const QPointF origin = scrollOrigin();
    m_zoom = zoom;
    setTransform(QTransform::fromScale(zoom, zoom));
    // The viewport's size in scene units depends on the zoom, so the bounds are redone.
    recalcContentBounds();
    setScrollOrigin(origin);
}

void EDUICompositionView::setBackgroundColor(const QColor& color)
{
    m_background = color;
    viewport()->update();
}

void EDUICompositionView::setSupportedPboardTypesForDragReceive(const QStringList& types)
{
    m_dropTypes = types;
    setAcceptDrops(!types.isEmpty());
    viewport()->setAcceptDrops(!types.isEmpty());
}

EDUICompNodeView* EDUICompositionView::nodeViewAt(const QPointF& viewportPoint) const
{
    const QPointF scenePoint = mapToScene(viewportPoint.toPoint());
    // Hits come top item first, using the view's transform so shapes match the zoom. Each hit's
    // parent chain is walked, so a press on a child such as a port still finds its block, but only
    // inside the block's frame.
    const QList<QGraphicsItem*> hits = scene()->items(scenePoint, Qt::IntersectsItemShape, Qt::DescendingOrder, transform());
    for (QGraphicsItem* item : hits) {
        for (QGraphicsItem* at = item; at; at = at->parentItem()) {
            auto* view = dynamic_cast<EDUICompNodeView*>(at);
            if (view && view->frameInScene().contains(scenePoint))
                return view;
        }
    }
    return nullptr;
}

bool EDUICompositionView::blockControlTakesPressAt(const QPointF& viewportPoint) const
{
    QGraphicsItem* top = itemAt(viewportPoint.toPoint());
    // A control takes the press only if the top item is not itself a block, accepts left presses
    // and sits somewhere under a block.
    if (!top || dynamic_cast<EDUICompNodeView*>(top) || !(top->acceptedMouseButtons() & Qt::LeftButton))
        return false;
    bool insideBlock = false;
    for (QGraphicsItem* at = top->parentItem(); at && !insideBlock; at = at->parentItem())
        insideBlock = dynamic_cast<EDUICompNodeView*>(at) != nullptr;
    if (!insideBlock)
        return false;
    const auto* proxy = dynamic_cast<QGraphicsProxyWidget*>(top);
    // An item inside a block that accepts left presses and is not an embedded widget keeps the
    // press.
    if (!proxy)
        return true;
    // An embedded view takes presses on its controls; elsewhere the block is pressed.
    QWidget* root = proxy->widget();
    if (!root)
        return false;
    const QPoint local = proxy->mapFromScene(mapToScene(viewportPoint.toPoint())).toPoint();
    QWidget* child = root->childAt(local);
    // A point on the embedded widget with no child under it counts as the widget itself.
    if (!child && root->rect().contains(local))
        child = root;
    if (!child || !child->isEnabled())
        return false;
    // Controls that take focus take presses, and so do the parts they are made of (a text editor's
    // viewport); so does the kit's segmented control, which acts on clicks without ever taking focus.
    // Labels, pictures and the view's own background leave them to the block.
    for (QWidget* part = child; part; part = part == root ? nullptr : part->parentWidget()) {
        // The walk stops at the embedded root, so widgets outside the embedded view are never
        // checked.
        if (part->focusPolicy() != Qt::NoFocus || qobject_cast<ZWSegmentedControl*>(part))
            return true;
    }
    return false;
}

// --- drawing

void EDUICompositionView::drawBackground(QPainter* painter, const QRectF& rect)
{
    painter->fillRect(rect, m_background);
    // The background colour is always filled; the delegate may then skip or add its own drawing.
    EDUICompViewDelegate& d = delegate() ? *delegate() : plainDelegate();
    if (d.compViewShouldDrawContentsInRect(rect))
        d.compViewCustomBackgroundDrawInRect(*painter, rect);
}

// --- mouse

void EDUICompositionView::mousePressEvent(QMouseEvent* event)
{
    // Focus is taken on every press so later keys reach keyPressEvent.
    setFocus(Qt::MouseFocusReason);
    const std::optional<ZWEvent> zw = ZWEvent::fromQtEvent(*event, this);
    // A press the delegate takes sets no press state and starts no gesture.
    if (zw && delegate() && delegate()->mouseDownInCompView(this, *zw)) {
        event->accept();
        return;
    }
    m_pressPoint = event->position();
    m_moved = false;
    m_pressedView = nodeViewAt(event->position());
    const bool toControl = blockControlTakesPressAt(event->position());
    // A press elsewhere ends an edit open inside a block (its editor loses the focus).
    if (!toControl && scene() && scene()->focusItem())
        scene()->setFocusItem(nullptr);
    // Right and middle presses and presses on controls become Passed, so their moves and release
    // go to Qt too.
    if (event->button() != Qt::LeftButton || toControl) {
        m_gesture = Gesture::Passed;
        QGraphicsView::mousePressEvent(event);
        return;
    }
    const bool toggle = event->modifiers().testFlag(Qt::ControlModifier);
    if (!m_pressedView) {
        // Items that are not blocks (embedded controls, bubbles) take their own presses.
        if (itemAt(event->position().toPoint())) {
            m_gesture = Gesture::Passed;
            QGraphicsView::mousePressEvent(event);
            return;
        }
        m_gesture = Gesture::RubberBand;
        // With Ctrl the band adds to the selection held before the press; without it, the band
        // starts from nothing and the cleared selection is reported at once.
        m_selectionBeforeBand = toggle ? m_selection : QList<EDUICompNodeView*>();
        if (!toggle)
            changeSelection({});
        if (!m_rubberBand)
            m_rubberBand = new QRubberBand(QRubberBand::Rectangle, viewport());
        m_rubberBand->setGeometry(QRect(m_pressPoint.toPoint(), QSize()));
        m_rubberBand->show();
        // The tracking scope lasts until endTracking resets it at the release, a hide or a double
        // click.
        m_tracking = std::make_unique<ZWRunLoopModeScope>(ZWRunLoopMode::EventTracking);
        event->accept();
        return;
    }
    m_gesture = Gesture::Block;
    // Remembered so a release without movement can report a reselection.
    m_pressedSelectedBlock = m_selection.contains(m_pressedView);
    if (toggle) {
        QList<EDUICompNodeView*> selection = m_selection;
        if (m_pressedSelectedBlock)
            selection.removeAll(m_pressedView);
        else
            selection.append(m_pressedView);
        changeSelection(selection);
        // A toggling click moves nothing.
        m_gesture = Gesture::Passed;
        event->accept();
        return;
    }
    // Pressing an unselected block selects only it; pressing a selected one keeps the whole
    // selection, so all of it drags.
    if (!m_pressedSelectedBlock)
        changeSelection({m_pressedView});
    m_centersBefore.clear();
    // Starting centres are saved, so each move places nodes from them plus the total delta rather
    // than adding up small steps.
    for (const EDUICompNodeView* view : std::as_const(m_selection))
        m_centersBefore.append({view->node(), view->node()->centerPoint()});
    m_tracking = std::make_unique<ZWRunLoopModeScope>(ZWRunLoopMode::EventTracking);
    event->accept();
}

void EDUICompositionView::mouseMoveEvent(QMouseEvent* event)
{
    switch (m_gesture) {
    case Gesture::Block: {
        const QPointF delta = (event->position() - m_pressPoint) / m_zoom;
        // Nothing moves until the mouse has gone one viewport pixel (Manhattan). Example: at zoom
        // 2, a 0.5-pixel move gives a scene delta of length 0.25, times 2 is 0.5, under 1, so it
        // is ignored.
        if (!m_moved && delta.manhattanLength() * m_zoom < 1)
            return;
        m_moved = true;
        if (EDUICompViewDelegate* d = delegate())
            d->compViewNodeFramesWillChange();
        for (const auto& [node, before] : std::as_const(m_centersBefore))
            node->setCenterPoint(before + QPointF(delta.x(), -delta.y()));
        for (EDUICompNodeView* view : std::as_const(m_selection))
            view->placeAtCenterPoint();
        if (m_controller)
            m_controller->nodeViewsDidMove();
        if (EDUICompViewDelegate* d = delegate())
            d->compViewNodeFramesDidChange();
        event->accept();
        return;
    }
    case Gesture::RubberBand: {
        const QRect band = QRect(m_pressPoint.toPoint(), event->position().toPoint()).normalized();
        m_rubberBand->setGeometry(band);
        const QRectF inScene = mapToScene(band).boundingRect();
        // Each move starts again from the starting selection, so blocks the band leaves drop out
        // again, while blocks selected before a Ctrl band stay selected.
        QList<EDUICompNodeView*> selection = m_selectionBeforeBand;
        if (m_controller) {
            for (EDUICompNodeView* view : m_controller->nodeViews()) {
                if (view->frameInScene().intersects(inScene) && !selection.contains(view))
                    selection.append(view);
            }
        }
        changeSelection(selection);
        event->accept();
        return;
    }
    case Gesture::Passed:
        QGraphicsView::mouseMoveEvent(event);
        return;
    case Gesture::None:
        QGraphicsView::mouseMoveEvent(event);
        return;
    }
}

void EDUICompositionView::mouseReleaseEvent(QMouseEvent* event)
{
    // The gesture is reset first, so every path out of the release leaves it None.
    const Gesture gesture = std::exchange(m_gesture, Gesture::None);
    if (gesture == Gesture::Passed || gesture == Gesture::None) {
        endTracking();
        QGraphicsView::mouseReleaseEvent(event);
        return;
    }
    if (m_rubberBand)
        m_rubberBand->hide();
    EDUICompViewDelegate* d = delegate();
    if (gesture == Gesture::Block) {
        const QList<std::pair<TBNNodePtr, QPointF>> before = std::exchange(m_centersBefore, {});
        if (m_moved) {
            // Only after a real move are the bounds redone and the delegate told, with each
            // dragged node's centre from before the press.
            recalcContentBounds();
            if (d)
                d->compViewDidMoveNodes(before);
        } else if (m_pressedSelectedBlock && m_pressedView && d) {
            d->nodeViewWasReselected(m_pressedView);
        }
    }
    m_selectionBeforeBand.clear();
    m_pressedView = nullptr;
    endTracking();
    event->accept();
}

void EDUICompositionView::mouseDoubleClickEvent(QMouseEvent* event)
{
    EDUICompNodeView* view = event->button() == Qt::LeftButton ? nodeViewAt(event->position()) : nullptr;
    if (!view || blockControlTakesPressAt(event->position())) {
        QGraphicsView::mouseDoubleClickEvent(event);
        return;
    }
    // The double click's second press starts no drag.
    m_gesture = Gesture::Passed;
    // The saved centres and the tracking scope from the first press end here.
    m_centersBefore.clear();
    endTracking();
    // If the block takes the double click itself, the delegate is not told.
    if (view->takesDoubleClickAt(mapToScene(event->position().toPoint()))) {
        event->accept();
        return;
    }
    if (EDUICompViewDelegate* d = delegate())
        d->doubleClickOnNodeView(view);
    event->accept();
}

void EDUICompositionView::endTracking()
{
    m_tracking.reset();
}

void EDUICompositionView::hideEvent(QHideEvent* event)
{
    // Hiding mid-gesture ends the tracking mode and the gesture, so no release is waited for.
    endTracking();
    m_gesture = Gesture::None;
    QGraphicsView::hideEvent(event);
}

void EDUICompositionView::resizeEvent(QResizeEvent* event)
{
    QGraphicsView::resizeEvent(event);
    recalcContentBounds();
}

// --- keys

void EDUICompositionView::keyPressEvent(QKeyEvent* event)
{
    // Keys go to an editor open inside a block.
    if (scene() && scene()->focusItem()) {
        QGraphicsView::keyPressEvent(event);
        return;
    }
    std::optional<ZWEvent> zw = ZWEvent::fromQtEvent(*event, this);
    if (zw && (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace))
        zw->setKeyCode(kDeleteKeyCode);
    if (zw && delegate() && delegate()->keyDownInCompView(this, *zw)) {
        event->accept();
        return;
    }
    // Keys the delegate does not take are ignored, so Qt passes them to the parent widget.
    event->ignore();
}

// --- drops

QString EDUICompositionView::droppedType(const QMimeData* data) const
{
    if (!data)
        return QString();
    // The first registered type found in the data wins, in m_dropTypes' order.
    for (const QString& type : m_dropTypes) {
        if (data->hasFormat(type))
            return type;
    }
    return QString();
}

void EDUICompositionView::dragEnterEvent(QDragEnterEvent* event)
{
    if (droppedType(event->mimeData()).isEmpty())
        event->ignore();
    else
        event->acceptProposedAction();
}

void EDUICompositionView::dragMoveEvent(QDragMoveEvent* event)
{
    if (droppedType(event->mimeData()).isEmpty())
        event->ignore();
    else
        event->acceptProposedAction();
}

void EDUICompositionView::dropEvent(QDropEvent* event)
{
    const QString type = droppedType(event->mimeData());
    EDUICompViewDelegate* d = delegate();
    if (type.isEmpty() || !d) {
        event->ignore();
        return;
    }
    const QPointF at = event->position();
    if (type == kZWURLPboardType) {
        bool taken = false;
        for (const QUrl& url : event->mimeData()->urls())
            taken = d->compViewReceivedDragOfURL(url, at) || taken;
        if (taken)
            event->acceptProposedAction();
        else
            event->ignore();
        return;
    }
    const QByteArray payload = event->mimeData()->data(type);
    // Payloads over kMaxDropPayload are refused before parsing.
    if (payload.size() > kMaxDropPayload) {
        ZWLog(QStringLiteral("** %s: ignoring a drop of %@ bytes of \"%@\""), ZW_METHOD_NAME, qlonglong(payload.size()), type);
        event->ignore();
        return;
    }
    ZWError error;
    const QVariant list = ZWPropertyList::propertyListFromData(payload, nullptr, &error);
    // Data that does not parse as a property list is logged with the parser's error and refused.
    if (!list.isValid()) {
        ZWLog(QStringLiteral("** %s: ignoring a drop of \"%@\": %@"), ZW_METHOD_NAME, type, error.description);
        event->ignore();
        return;
    }
    // The point is in viewport coordinates, not scene coordinates.
    d->compViewReceivedDragOfType(type, list, at);
    event->acceptProposedAction();
}
