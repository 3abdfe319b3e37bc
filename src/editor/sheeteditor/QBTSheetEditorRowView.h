#pragma once

#include <QRectF>
#include <QtGlobal>
#include <limits>

class QPainter;

// The look of one row of the sheet editor's table: its background, and on a selected row the rounded
// mark around the selected cell.
class QBTSheetEditorRowView {
public:
    static constexpr qint64 kNoColumn = std::numeric_limits<qint64>::max();

    qint64 selectedColumn() const { return m_selectedColumn; }
    void setSelectedColumn(qint64 column) { m_selectedColumn = column; }

    // Fills the row's background (white 0.96).
    static void drawBackground(QPainter& painter, const QRectF& rect);
    // On a selected row, marks the cell of the selected column (`cellRect`, in the painter's
    // coordinates) when there is one below `columnCount`.
    void drawSelection(QPainter& painter, const QRectF& cellRect, qint64 columnCount) const;
    // The mark's rectangle around a cell: 1.5 wider and 1 taller on each side, 0.5 up, 2 lower.
    static QRectF markRect(const QRectF& cellRect);

private:
    qint64 m_selectedColumn = kNoColumn;
};
