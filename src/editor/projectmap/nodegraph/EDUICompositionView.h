#pragma once

#include "TBNNode.h"

#include <QColor>
#include <QGraphicsView>
#include <QList>
#include <QPointF>
#include <QStringList>
#include <memory>
#include <utility>

class EDUICompNodeView;
class EDUICompViewController;
class EDUICompViewDelegate;
class QMimeData;
class QRubberBand;
class ZWRunLoopModeScope;

// The node-graph editor's view: a QGraphicsView over the scene that holds the blocks (z 0), the
// connectors (z 1) and any other item (help bubbles and the like, z 2 and up). The zoom is the view's
// transform; the scene is in map points with y down (a centre point (x, y) shows at (x, −y)).
//
// Presses and keys go to the model delegate first (mouseDownInCompView, keyDownInCompView; true takes
// them). A click selects a block, Ctrl-click adds or removes it, a press on the background starts a
// rubber band; the delegate hears of every change once. Dragging selected blocks moves their nodes'
// centre points as the mouse goes, inside an event-tracking run-loop mode, and tells the delegate once at
// the release. Drops take only the registered types (MIME formats).
class EDUICompositionView : public QGraphicsView {
    Q_OBJECT
public:
    // The most a dropped payload may hold.
    static constexpr qsizetype kMaxDropPayload = 1024 * 1024;
    // Room around the blocks in the content bounds.
    static constexpr double kContentMargin = 20;

    explicit EDUICompositionView(QWidget* parent = nullptr);
    ~EDUICompositionView() override;

    EDUICompViewController* controller() const { return m_controller; }
    void setController(EDUICompViewController* controller) { m_controller = controller; }

    // --- selection
    QList<EDUICompNodeView*> selection() const { return m_selection; }
    // The selected node: `node` set when one block is selected, `count` the number selected.
    struct SelectedNode {
        TBNNodePtr node;
        qsizetype count = 0;
    };
    SelectedNode selectedNode() const;
    // These change the selection without telling the delegate (they are the program's, not the user's).
    void clearSelection();
    void addToSelection(EDUICompNodeView* view);
    // Forgets a block that goes.
    void forgetNodeView(EDUICompNodeView* view);

    // --- geometry
    // The part of the map shown, in scene coordinates.
    QRectF visibleRect() const;
    QPointF scenePointFromViewport(const QPointF& point) const { return mapToScene(point.toPoint()); }
    QPointF viewportPointFromScene(const QPointF& point) const { return mapFromScene(point); }
    // The scroll position: the scene point at the viewport's top left corner. Setting it scrolls there
    // (as far as the content bounds let it).
    QPointF scrollOrigin() const { return visibleRect().topLeft(); }
    void setScrollOrigin(const QPointF& origin);
    // The blocks' union plus kContentMargin on every side, grown to the right and down to at least the
    // viewport's size; the scroll range. Its top left corner is the view's frame origin.
    void recalcContentBounds();
    QRectF contentBounds() const { return m_contentBounds; }
    double zoomFactor() const { return m_zoom; }
    void setZoomFactor(double zoom);

    // --- look and drops
    QColor backgroundColor() const { return m_background; }
    void setBackgroundColor(const QColor& color);
    QStringList supportedPboardTypes() const { return m_dropTypes; }
    void setSupportedPboardTypesForDragReceive(const QStringList& types);

    // The block under a viewport point, or null.
    EDUICompNodeView* nodeViewAt(const QPointF& viewportPoint) const;
    // Whether a press at the viewport point belongs to a control inside a block (an embedded control
    // that takes focus or a segmented control, an open editor, a port that answers presses) rather
    // than to the block.
    bool blockControlTakesPressAt(const QPointF& viewportPoint) const;

protected:
    void drawBackground(QPainter* painter, const QRectF& rect) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    EDUICompViewDelegate* delegate() const;
    // Sets the selection; tells the delegate when it changed.
    void changeSelection(const QList<EDUICompNodeView*>& selection);
    void endTracking();
    QString droppedType(const QMimeData* data) const;

    EDUICompViewController* m_controller = nullptr;
    QList<EDUICompNodeView*> m_selection;
    QColor m_background;
    QStringList m_dropTypes;
    QRectF m_contentBounds;
    double m_zoom = 1;

    // What the press started.
    enum class Gesture { None, Passed, Block, RubberBand };
    Gesture m_gesture = Gesture::None;
    QPointF m_pressPoint;
    bool m_moved = false;
    bool m_pressedSelectedBlock = false;
    EDUICompNodeView* m_pressedView = nullptr;
    QList<std::pair<TBNNodePtr, QPointF>> m_centersBefore;
    QList<EDUICompNodeView*> m_selectionBeforeBand;
    QRubberBand* m_rubberBand = nullptr;
    std::unique_ptr<ZWRunLoopModeScope> m_tracking;
};
