#pragma once

#include "TBNNode.h"
#include "ZWShadow.h"

#include <QColor>
#include <QFont>
#include <QGraphicsObject>
#include <QList>
#include <QSizeF>
#include <functional>

class EDUICompInputView;
class EDUICompOutputView;
class EDUICompViewDelegate;

// A block of the node-graph editor: one node of the graph, drawn at the node's centre point (y up; the
// scene shows (x, −y)) as a rounded body in the colours its appearance delegate gives, with a border,
// an optional shadow, the caption and a port view for each input (left edge) and output (right edge).
//
// Subclasses change the size (calcFrameSizeForParamCount), the port places (rectForInputAtIndex,
// rectForOutputAtIndex: block-local rectangles measured from the bottom left, y up) and the drawing
// (drawContents). Views are made by class name through the registry, so a delegate can name a kind.
// The block is drawn once into a cache and again only when it changes.
class EDUICompNodeView : public QGraphicsObject {
    Q_OBJECT
public:
    static const QString kClassName; // "EDUICompNodeView"
    // Blocks stack above the map's background, under the connectors and other items.
    static constexpr double kZValue = 0;

    using Factory = std::function<EDUICompNodeView*(const TBNNodePtr& node)>;
    // Registers (or replaces, or with no factory removes) the view class `name`.
    static void registerViewClass(const QString& name, Factory factory);
    // A new view of class `name` for `node`; null for a name nobody registered.
    static EDUICompNodeView* makeView(const QString& name, const TBNNodePtr& node);
    static bool isViewClassRegistered(const QString& name);

    explicit EDUICompNodeView(const TBNNodePtr& node);
    ~EDUICompNodeView() override;

    // The registry name of the view's class.
    virtual QString viewClassName() const { return kClassName; }

    const TBNNodePtr& node() const { return m_node; }
    // Binds the view to `node` again (the same node after a change, or another one): caption, ports,
    // size, colours and place follow the node.
    virtual void setNode(const TBNNodePtr& node);

    QString label() const { return m_label; }
    void setLabel(const QString& label);
    double rounding() const { return m_rounding; }
    void setRounding(double rounding);
    bool usesHorizontalLayout() const { return m_usesHorizontalLayout; }
    void setUsesHorizontalLayout(bool horizontal);

    // The colours, border and shadow come from here (the editor's model delegate).
    void setAppearanceDelegate(EDUICompViewDelegate* delegate);
    EDUICompViewDelegate* appearanceDelegate() const { return m_appearanceDelegate; }
    // Asks the appearance delegate again and redraws.
    void refreshAppearance();

    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    double zoomFactor() const { return m_zoomFactor; }
    void setZoomFactor(double zoom) { m_zoomFactor = zoom; }

    // The size for the node's port count, then placed at the node's centre point.
    void resizeToShowParameters();
    // Moves the view to the node's centre point.
    void placeAtCenterPoint();
    // The body's size, and the body in scene coordinates (without the shadow).
    QSizeF frameSize() const { return m_size; }
    QRectF frameInScene() const;

    QList<EDUICompInputView*> inputViews() const { return m_inputViews; }
    QList<EDUICompOutputView*> outputViews() const { return m_outputViews; }

    // --- hooks
    virtual QSizeF calcFrameSizeForParamCount(int count) const;
    virtual QRectF rectForInputAtIndex(int index) const;
    virtual QRectF rectForOutputAtIndex(int index) const;
    // The node's look changed (shape, ports): size and ports again.
    virtual void nodeDisplayShapeDidChange();
    virtual QFont nodeLabelTextAttributes() const;

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

signals:
    void frameDidChange();

protected:
    // Draws the body, border, shadow and caption; subclasses add their content after it.
    virtual void drawContents(QPainter& painter);

    TBNNodePtr m_node;
    QString m_label;
    int m_inputCount = 0;
    int m_outputCount = 0;
    double m_xMidpoint = 0;
    double m_firstTextLineH = 0;
    QPointF m_firstTextLinePoint;
    bool m_selected = false;
    QColor m_selColor;
    QColor m_unselColor;
    QColor m_borderColor;
    ZWShadowPtr m_shadow;
    double m_zoomFactor = 1;
    EDUICompViewDelegate* m_appearanceDelegate = nullptr;

private:
    void rebuildPorts();

    QSizeF m_size;
    double m_rounding = 6;
    bool m_usesHorizontalLayout = true;
    QList<EDUICompInputView*> m_inputViews;
    QList<EDUICompOutputView*> m_outputViews;
};

// A port of a block: its view, the block it belongs to and its index among the block's inputs or
// outputs. Drawn as a small dot on the block's edge.
class EDUICompPortView : public QGraphicsItem {
public:
    EDUICompPortView(EDUICompNodeView* nodeView, int index, const QRectF& rect);
    EDUICompNodeView* nodeView() const { return m_nodeView; }
    int index() const { return m_index; }
    // The port's centre in scene coordinates, where connectors end.
    QPointF anchorInScene() const;
    QRectF boundingRect() const override { return m_rect; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    EDUICompNodeView* m_nodeView;
    int m_index;
    QRectF m_rect;
};

class EDUICompInputView : public EDUICompPortView {
public:
    using EDUICompPortView::EDUICompPortView;
};

class EDUICompOutputView : public EDUICompPortView {
public:
    using EDUICompPortView::EDUICompPortView;
};
