/*
 * Lays out and paints a graph block and its port dots, and keeps a registry of view factories
 * keyed by class name. resizeToShowParameters is the central step: it counts the node's ports,
 * sizes the block through the calcFrameSizeForParamCount hook, measures the caption, rebuilds the
 * port child items and centres the block on the node's centre point. setNode and
 * nodeDisplayShapeDidChange both run it. refreshAppearance separately pulls the colours and shadow
 * from the delegate. Port views are child items, so they move with the block and their anchors
 * follow.
 */
#include "EDUICompNodeView.h"

#include "EDUICompViewDelegate.h"
#include "EDUIShadowedPath.h"
#include "QBTMapGeometry.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <algorithm>

namespace {

constexpr double kBlockWidth = 120;
constexpr double kCaptionHeight = 26;
constexpr double kPortRowHeight = 14;
constexpr double kPortSize = 8;

// A function-local static, so the registry exists on its first use from anywhere; it starts
// holding only the base class.
QHash<QString, EDUICompNodeView::Factory>& viewClasses()
{
    static QHash<QString, EDUICompNodeView::Factory> classes{
        {EDUICompNodeView::kClassName, [](const TBNNodePtr& node) { return new EDUICompNodeView(node); }}};
    return classes;
}

} // namespace

const QString EDUICompNodeView::kClassName = QStringLiteral("EDUICompNodeView");

void EDUICompNodeView::registerViewClass(const QString& name, Factory factory)
{
    // An empty factory removes the name, and makeView then returns null for it.
    if (factory)
        viewClasses().insert(name, std::move(factory));
    else
        viewClasses().remove(name);
}

EDUICompNodeView* EDUICompNodeView::makeView(const QString& name, const TBNNodePtr& node)
{
    // value() gives an empty factory for an unknown name; a null node also yields null without
    // calling the factory.
    const Factory factory = viewClasses().value(name);
    return factory && node ? factory(node) : nullptr;
}

bool EDUICompNodeView::isViewClassRegistered(const QString& name)
{
    return viewClasses().contains(name);
}

EDUICompNodeView::EDUICompNodeView(const TBNNodePtr& node) : m_node(node)
{
    setZValue(kZValue);
    // The cached drawing is reused, so every change to the look must call update() to be seen.
    setCacheMode(QGraphicsItem::DeviceCoordinateCache);
    if (m_node)
        m_label = m_node->name();
    // Colours stay invalid until setNode or setAppearanceDelegate calls refreshAppearance.
    resizeToShowParameters();
}

EDUICompNodeView::~EDUICompNodeView() = default;

void EDUICompNodeView::setNode(const TBNNodePtr& node)
{
    m_node = node;
    // Caption first, then size, ports and place, then colours from the delegate for the new node.
    setLabel(node ? node->name() : QString());
    nodeDisplayShapeDidChange();
    refreshAppearance();
}

void EDUICompNodeView::setLabel(const QString& label)
{
    if (label == m_label)
        return;
    m_label = label;
    update();
}

void EDUICompNodeView::setRounding(double rounding)
{
    m_rounding = rounding;
    update();
}

void EDUICompNodeView::setUsesHorizontalLayout(bool horizontal)
{
    m_usesHorizontalLayout = horizontal;
}

void EDUICompNodeView::setAppearanceDelegate(EDUICompViewDelegate* delegate)
{
    m_appearanceDelegate = delegate;
    refreshAppearance();
}

void EDUICompNodeView::refreshAppearance()
{
    // The shadow's reach is part of boundingRect, so the scene must hear of it before the shadow
    // is replaced.
    prepareGeometryChange();
    if (m_appearanceDelegate && m_node) {
        m_unselColor = m_appearanceDelegate->unselectedColorForNode(*m_node);
        m_selColor = m_appearanceDelegate->selectedColorForNode(*m_node);
        m_borderColor = m_appearanceDelegate->borderLineColorForNode(*m_node);
        m_shadow = m_appearanceDelegate->shadowForNode(*m_node);
    } else {
        // Without a delegate, a default delegate's colours are used and the shadow is dropped;
        // with no node, all three colours are invalid.
        EDUICompViewDelegate plain;
        m_unselColor = m_node ? plain.unselectedColorForNode(*m_node) : QColor();
        m_selColor = m_node ? plain.selectedColorForNode(*m_node) : QColor();
        m_borderColor = m_node ? plain.borderLineColorForNode(*m_node) : QColor();
        m_shadow = nullptr;
    }
    update();
}

void EDUICompNodeView::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    update();
}

void EDUICompNodeView::resizeToShowParameters()
{
    m_inputCount = m_node ? int(m_node->inputs().size()) : 0;
    m_outputCount = m_node ? int(m_node->outputs().size()) : 0;
    // The larger port count sets the size: 3 inputs and 1 output give 120 by 26 + 14·3 = 68 in the
    // base class.
    const QSizeF size = calcFrameSizeForParamCount(std::max(m_inputCount, m_outputCount));
    if (size != m_size) {
        prepareGeometryChange();
        m_size = size;
    }
    m_xMidpoint = m_size.width() / 2;
    m_firstTextLineH = QFontMetricsF(nodeLabelTextAttributes()).height();
    m_firstTextLinePoint = QPointF(m_xMidpoint, (kCaptionHeight - m_firstTextLineH) / 2);
    // Ports are rebuilt after the size is set because their rows are measured from the block's
    // height.
    rebuildPorts();
    placeAtCenterPoint();
}

void EDUICompNodeView::placeAtCenterPoint()
{
    if (!m_node)
        return;
    // The item's origin is the body's top-left corner, so the position is the centre minus half
    // the size. The signal fires only when the position really changes.
    const QPointF center = QBTMapScenePointFromCenterPoint(m_node->centerPoint());
    const QPointF topLeft(center.x() - m_size.width() / 2, center.y() - m_size.height() / 2);
    if (topLeft != pos()) {
        setPos(topLeft);
        emit frameDidChange();
    }
}

QRectF EDUICompNodeView::frameInScene() const
{
    return QRectF(pos(), m_size);
}

QSizeF EDUICompNodeView::calcFrameSizeForParamCount(int count) const
{
    // At least one row, so a block without ports is still 40 high.
    return QSizeF(kBlockWidth, kCaptionHeight + kPortRowHeight * std::max(1, count));
}

QRectF EDUICompNodeView::rectForInputAtIndex(int index) const
{
    // Rows below the caption, first at the top.
    const double y = m_size.height() - kCaptionHeight - kPortRowHeight * (index + 1) + (kPortRowHeight - kPortSize) / 2;
    // Centred on the left edge, so half of the dot lies outside the body.
    return QRectF(-kPortSize / 2, y, kPortSize, kPortSize);
}

QRectF EDUICompNodeView::rectForOutputAtIndex(int index) const
{
    QRectF rect = rectForInputAtIndex(index);
    // Same row as the input of that index, centred on the right edge.
    rect.moveLeft(m_size.width() - kPortSize / 2);
    return rect;
}

void EDUICompNodeView::nodeDisplayShapeDidChange()
{
    resizeToShowParameters();
    update();
}

QFont EDUICompNodeView::nodeLabelTextAttributes() const
{
    QFont font;
    font.setPixelSize(11);
    font.setBold(true);
    return font;
}

void EDUICompNodeView::rebuildPorts()
{
    // Every resize deletes and recreates the port views, so anything holding a port view pointer
    // must fetch it again afterwards.
    qDeleteAll(m_inputViews);
    qDeleteAll(m_outputViews);
    m_inputViews.clear();
    m_outputViews.clear();
    for (int i = 0; i < m_inputCount; ++i)
        m_inputViews.append(new EDUICompInputView(this, i, QBTMapRectFromYUp(rectForInputAtIndex(i), m_size.height())));
    for (int i = 0; i < m_outputCount; ++i)
        m_outputViews.append(new EDUICompOutputView(this, i, QBTMapRectFromYUp(rectForOutputAtIndex(i), m_size.height())));
}

QRectF EDUICompNodeView::boundingRect() const
{
    // One extra point covers the antialiased border.
    const double reach = EDUIShadowReach(m_shadow.get()) + 1;
    return QRectF(QPointF(0, 0), m_size).adjusted(-reach, -reach, reach, reach);
}

void EDUICompNodeView::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    painter->setRenderHint(QPainter::Antialiasing);
    drawContents(*painter);
}

void EDUICompNodeView::drawContents(QPainter& painter)
{
    QPainterPath body;
    // A half-point inset keeps the 1-point border inside the body's rectangle.
    body.addRoundedRect(QRectF(QPointF(0, 0), m_size).adjusted(0.5, 0.5, -0.5, -0.5), m_rounding, m_rounding);
    EDUIDrawPathWithShadow(painter, body, m_selected ? m_selColor : m_unselColor, QPen(m_borderColor, 1), m_shadow.get());
    painter.setFont(nodeLabelTextAttributes());
    painter.setPen(QColor::fromRgbF(0.1f, 0.1f, 0.15f, 0.9f));
    // The caption keeps 4 points from each side, and a longer label is cut with an ellipsis.
    const QRectF caption(4, m_firstTextLinePoint.y(), m_size.width() - 8, m_firstTextLineH);
    painter.drawText(caption, Qt::AlignHCenter | Qt::AlignVCenter,
                     QFontMetricsF(painter.font()).elidedText(m_label, Qt::ElideRight, caption.width()));
}

// As a child item, the port moves with its block and is destroyed along with it.
EDUICompPortView::EDUICompPortView(EDUICompNodeView* nodeView, int index, const QRectF& rect)
    : QGraphicsItem(nodeView), m_nodeView(nodeView), m_index(index), m_rect(rect)
{
}

QPointF EDUICompPortView::anchorInScene() const
{
    return mapToScene(m_rect.center());
}

void EDUICompPortView::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(QColor::fromRgbF(0, 0.1f, 0.3f, 0.6f), 1));
    painter->setBrush(QColor::fromRgbF(0.95f, 0.96f, 0.98f, 1));
    // The half-point inset keeps the outline inside m_rect, which is also the bounding rectangle.
    painter->drawEllipse(m_rect.adjusted(0.5, 0.5, -0.5, -0.5));
}
