#pragma once

#include "QBTSheetEditorRowView.h"

#include <QPointF>
#include <QTableView>
#include <optional>

// The sheet editor's table: whole rows are selected; the selected cell's row carries the rounded mark
// of its row view, drawn over the cells. It remembers where the mouse pressed while a press selects.
class QBTSheetEditorTableView : public QTableView {
    Q_OBJECT
public:
    explicit QBTSheetEditorTableView(QWidget* parent = nullptr);

    // The row marked (-1: none) and the column its mark is in.
    void setMarkedCell(int row, qint64 column);
    int markedRow() const { return m_markedRow; }
    const QBTSheetEditorRowView& markedRowView() const { return m_rowView; }
    // Where the press being handled happened, in the viewport; none outside a press.
    std::optional<QPointF> pressPoint() const { return m_pressPoint; }
    // The columns selected by their headers, shown tinted.
    void setSelectedColumns(const QList<int>& columns);
    QList<int> selectedColumns() const { return m_selectedColumns; }
    // Commits and closes the cell editor, when one is open.
    void endEditing();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QBTSheetEditorRowView m_rowView;
    int m_markedRow = -1;
    std::optional<QPointF> m_pressPoint;
    QList<int> m_selectedColumns;
};
