#pragma once

#include <QHash>
#include <QPersistentModelIndex>
#include <QTreeView>
#include <functional>
#include <memory>

class QBTHighlightingTableRowView;

// The track outline's view: a tree view whose flag cells (QBTTrackFlagsTableCellView placed as index
// widgets) act on a click once the tree view has handled it (selection first), and whose rows are
// painted by row views (QBTHighlightingTableRowView) that the outline's owner hands out.
class QBTSequenceOutlineView : public QTreeView {
    Q_OBJECT
public:
    // Answers the row view for the row of an index of column 0, or none (the row is drawn as a plain
    // tree view draws it).
    using RowViewSource = std::function<std::unique_ptr<QBTHighlightingTableRowView>(const QModelIndex&)>;

    explicit QBTSequenceOutlineView(QWidget* parent = nullptr);
    ~QBTSequenceOutlineView() override;

    void setModel(QAbstractItemModel* model) override;

    // The rows' spacing between one another, in points: a row's cells are rowHeight() tall and rows
    // follow one another every rowHeight() + kIntercellSpacing points.
    static constexpr double kIntercellSpacing = 2.0;
    // The height of a row's cells in points; 0 (the default): the cells' own heights, without spacing.
    double rowHeight() const { return m_rowHeight; }
    void setRowHeight(double height);
    // The distance from one row to the next in points, or 0 while no row height is set.
    int rowPitch() const;

    // Row views are asked for when a row is first drawn and kept until the model's rows change.
    void setRowViewSource(RowViewSource source);
    // The row view held for the row of `index` (any column), or none.
    QBTHighlightingTableRowView* rowViewForIndex(const QModelIndex& index) const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // A selection change repaints the rows in view: working out where a selected row lies would ask
    // the height of every row above it, which costs more than the repaint in long outlines.
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;

private:
    // Hands the click pressed at the stored event to the flag cell under it, if any.
    void forwardClickToCell();
    void dropRowViews();
    QBTHighlightingTableRowView* rowView(const QModelIndex& index) const;

    double m_rowHeight = 0;
    std::unique_ptr<QMouseEvent> m_press;
    RowViewSource m_rowViewSource;
    mutable QHash<QPersistentModelIndex, std::shared_ptr<QBTHighlightingTableRowView>> m_rowViews;
    QList<QMetaObject::Connection> m_modelConnections;
};
