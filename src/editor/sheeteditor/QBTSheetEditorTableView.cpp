/*
 * A table view that selects whole rows and draws two overlays after the base paint: a translucent
 * tint over each header-selected column, and the row view's mark around the marked cell.
 * setMarkedCell redraws only the strips of the rows that lose and gain the mark.
 * setSelectedColumns redraws the whole viewport and header. mousePressEvent holds the press
 * position only while the base press handling runs, so code reached from the selection signals it
 * emits can read pressPoint.
 */
#include "QBTSheetEditorTableView.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>

QBTSheetEditorTableView::QBTSheetEditorTableView(QWidget* parent) : QTableView(parent)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Rows are moved by dragging them; the model moves them itself.
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    setDragDropOverwriteMode(false);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    setShowGrid(true);
    setWordWrap(true);
}

void QBTSheetEditorTableView::setMarkedCell(int row, qint64 column)
{
    // A negative row also drops the column, so setMarkedCell(-1, 3) stores kNoColumn, and a
    // repeated call with row -1 returns early whatever column it passes.
    const qint64 markedColumn = row < 0 ? QBTSheetEditorRowView::kNoColumn : column;
    if (row == m_markedRow && markedColumn == m_rowView.selectedColumn())
        return;
    // Only the rows that lose and gain the mark are drawn again (the mark reaches 2 points past them).
    for (int changed : {m_markedRow, row}) {
        if (changed >= 0)
            viewport()->update(QRect(0, rowViewportPosition(changed) - 2, viewport()->width(), rowHeight(changed) + 4));
    }
    m_markedRow = row;
    m_rowView.setSelectedColumn(markedColumn);
}

void QBTSheetEditorTableView::setSelectedColumns(const QList<int>& columns)
{
    m_selectedColumns = columns;
    viewport()->update();
    horizontalHeader()->viewport()->update();
}

void QBTSheetEditorTableView::endEditing()
{
    if (state() != QAbstractItemView::EditingState)
        return;
    // The open editor is found by walking up from the focused widget to the child that sits
    // directly on the viewport. If focus is outside the viewport the walk ends at null and nothing
    // is committed.
    QWidget* editor = QApplication::focusWidget();
    while (editor && editor->parentWidget() != viewport())
        editor = editor->parentWidget();
    if (!editor)
        return;
    // Commit comes before close, so the typed value reaches the model through setData while the
    // editor still exists.
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void QBTSheetEditorTableView::mousePressEvent(QMouseEvent* event)
{
    m_pressPoint = event->position();
    QTableView::mousePressEvent(event);
    // Cleared right after the base handling, so keyboard or programmatic selection changes see no
    // press.
    m_pressPoint.reset();
}

void QBTSheetEditorTableView::paintEvent(QPaintEvent* event)
{
    QTableView::paintEvent(event);
    if (!m_selectedColumns.isEmpty() && model()) {
        QPainter tint(viewport());
        const QColor highlight = palette().color(QPalette::Active, QPalette::Highlight);
        for (int column : std::as_const(m_selectedColumns)) {
            if (column < 0 || column >= model()->columnCount())
                continue;
            const QRect rect(columnViewportPosition(column), 0, columnWidth(column), viewport()->height());
            // Alpha 90 of 255 lets the cells show through the highlight colour.
            tint.fillRect(rect, QColor(highlight.red(), highlight.green(), highlight.blue(), 90));
        }
    }
    // The mark is drawn only while its row is selected in the selection model, so clearing the
    // selection hides it without resetting m_markedRow.
    if (m_markedRow < 0 || !model() || !selectionModel() || !selectionModel()->isRowSelected(m_markedRow, QModelIndex()))
        return;
    const qint64 column = m_rowView.selectedColumn();
    const qint64 columns = model()->columnCount();
    if (column == QBTSheetEditorRowView::kNoColumn || column < 0 || column >= columns)
        return;
    QPainter painter(viewport());
    m_rowView.drawSelection(painter, visualRect(model()->index(m_markedRow, int(column))), columns);
}
