/*
 * Extends QTreeView so that rows with a row view from the row-view source are painted by it.
 * drawRow() lets the row view draw the selection, then makes the tree's own highlight transparent.
 * RowViewCellDelegate strips the selected and focus states from those cells. Row views are made
 * lazily, cached by column-0 persistent index, and dropped whenever the model resets or its rows
 * change. A left press is stored, and after QTreeView handles the release it is replayed to the
 * flag cell widget under it.
 */
#include "QBTSequenceOutlineView.h"

#include "QBTHighlightingTableRowView.h"
#include "QBTTrackFlagsTableCellView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <algorithm>
#include <cmath>

namespace {

// Cells of the rows that row views draw show only their content: the row view shows the selection,
// and the style's mark of the current cell would cover it.
class RowViewCellDelegate : public QStyledItemDelegate {
public:
    explicit RowViewCellDelegate(QBTSequenceOutlineView* outline) : QStyledItemDelegate(outline), m_outline(outline) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem cell = option;
        // Rows without a row view keep the style's own selection look.
        if (m_outline->rowViewForIndex(index))
            cell.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
        QStyledItemDelegate::paint(painter, cell, index);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // With a row height set, every cell reports the pitch, so rows are evenly spaced.
        if (const int pitch = m_outline->rowPitch(); pitch > 0)
            size.setHeight(pitch);
        return size;
    }

private:
    QBTSequenceOutlineView* m_outline;
};

} // namespace

QBTSequenceOutlineView::QBTSequenceOutlineView(QWidget* parent) : QTreeView(parent)
{
    setItemDelegate(new RowViewCellDelegate(this));
}

QBTSequenceOutlineView::~QBTSequenceOutlineView() = default;

void QBTSequenceOutlineView::setRowHeight(double height)
{
    // Infinite, NaN and negative heights all become 0, which turns fixed heights off.
    const double kept = std::isfinite(height) ? std::max(height, 0.0) : 0.0;
    if (kept == m_rowHeight)
        return;
    m_rowHeight = kept;
    // Rows take their heights from their cells, which ask the view.
    doItemsLayout();
    viewport()->update();
}

int QBTSequenceOutlineView::rowPitch() const
{
    // Height plus spacing, rounded: 20 gives 22, and 17.4 gives 19.
    return m_rowHeight > 0 ? int(std::lround(m_rowHeight + kIntercellSpacing)) : 0;
}

void QBTSequenceOutlineView::setModel(QAbstractItemModel* model)
{
    // Links to the old model are cut first, so its signals can no longer clear this view's cache.
    for (const QMetaObject::Connection& connection : std::as_const(m_modelConnections))
        disconnect(connection);
    m_modelConnections.clear();
    // The cache is keyed by persistent indexes of the old model, so it is emptied before the
    // switch.
    dropRowViews();
    QTreeView::setModel(model);
    if (!model)
        return;
    const auto drop = [this] { dropRowViews(); };
    // Any structural change can move rows away from their keys, so the whole cache is dropped;
    // dataChanged keeps it.
    m_modelConnections = {
        connect(model, &QAbstractItemModel::modelReset, this, drop),
        connect(model, &QAbstractItemModel::layoutChanged, this, drop),
        connect(model, &QAbstractItemModel::rowsInserted, this, drop),
        connect(model, &QAbstractItemModel::rowsRemoved, this, drop),
        connect(model, &QAbstractItemModel::rowsMoved, this, drop),
    };
}

void QBTSequenceOutlineView::setRowViewSource(RowViewSource source)
{
    m_rowViewSource = std::move(source);
    dropRowViews();
    viewport()->update();
}

void QBTSequenceOutlineView::dropRowViews()
{
    m_rowViews.clear();
}

QBTHighlightingTableRowView* QBTSequenceOutlineView::rowViewForIndex(const QModelIndex& index) const
{
    if (!index.isValid())
        return nullptr;
    // Keys are always column-0 indexes, so every column of a row finds the same row view.
    const auto found = m_rowViews.constFind(QPersistentModelIndex(index.siblingAtColumn(0)));
    return found == m_rowViews.constEnd() ? nullptr : found->get();
}

QBTHighlightingTableRowView* QBTSequenceOutlineView::rowView(const QModelIndex& index) const
{
    const QModelIndex first = index.siblingAtColumn(0);
    if (QBTHighlightingTableRowView* held = rowViewForIndex(first))
        return held;
    if (!m_rowViewSource)
        return nullptr;
    // A source answering null leaves the row to QTreeView, and the source is asked again at the
    // next paint.
    std::shared_ptr<QBTHighlightingTableRowView> made = m_rowViewSource(first);
    if (!made)
        return nullptr;
    // drawRow() is const, hence the mutable cache and this const_cast.
    made->setOutlineView(const_cast<QBTSequenceOutlineView*>(this));
    m_rowViews.insert(QPersistentModelIndex(first), made);
    return made.get();
}

void QBTSequenceOutlineView::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QBTHighlightingTableRowView* row = rowView(index);
    if (!row) {
        QTreeView::drawRow(painter, option, index);
        return;
    }
    // Starts at x 0 and is at least the viewport width, so the row view covers the branch area
    // too.
    const QRectF frame(0, option.rect.y(), std::max(viewport()->width(), option.rect.right() + 1), option.rect.height());
    row->setFrame(frame);
    if (selectionModel() && selectionModel()->isSelected(index.siblingAtColumn(0))) {
        painter->save();
        // The row view draws in its own coordinates, with the origin at the frame's top left,
        // clipped to its bounds.
        painter->translate(frame.topLeft());
        painter->setClipRect(row->bounds(), Qt::IntersectClip);
        row->drawSelectionInRect(*painter, row->bounds());
        painter->restore();
    }
    // The row view draws the selection: what the tree view draws of it itself (the branch area's) is clear.
    QStyleOptionViewItem cells = option;
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        cells.palette.setBrush(group, QPalette::Highlight, Qt::transparent);
    QTreeView::drawRow(painter, cells, index);
}

QRegion QBTSequenceOutlineView::visualRegionForSelection(const QItemSelection& selection) const
{
    return selection.isEmpty() ? QRegion() : QRegion(viewport()->rect());
}

void QBTSequenceOutlineView::mousePressEvent(QMouseEvent* event)
{
    // Cloned because the event object does not outlive this handler.
    m_press.reset(event->clone());
    QTreeView::mousePressEvent(event);
}

void QBTSequenceOutlineView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double click is a click of its own.
    m_press.reset(event->clone());
    QTreeView::mouseDoubleClickEvent(event);
}

void QBTSequenceOutlineView::mouseReleaseEvent(QMouseEvent* event)
{
    QTreeView::mouseReleaseEvent(event);
    // Forwarded after the base release, so the selection is already updated when the cell reacts.
    forwardClickToCell();
}

void QBTSequenceOutlineView::forwardClickToCell()
{
    // Taking the press clears it, so each press reaches a cell at most once and a release without
    // a press does nothing.
    const std::unique_ptr<QMouseEvent> press = std::move(m_press);
    if (!press || press->button() != Qt::LeftButton || !model())
        return;
    // The global position is mapped to the viewport, where indexAt() measures.
    const QModelIndex index = indexAt(viewport()->mapFromGlobal(press->globalPosition().toPoint()));
    if (!index.isValid())
        return;
    if (auto* cell = qobject_cast<QBTTrackFlagsTableCellView*>(indexWidget(index)))
        cell->mouseDown(*press);
}
