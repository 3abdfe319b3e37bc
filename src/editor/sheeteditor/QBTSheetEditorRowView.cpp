/*
 * Draws a sheet row's flat light-grey background and, when a column is selected, a translucent
 * white rounded mark with a faint dark outline around that column's cell.
 */
#include "QBTSheetEditorRowView.h"

#include <QPainter>
#include <QPainterPath>

void QBTSheetEditorRowView::drawBackground(QPainter& painter, const QRectF& rect)
{
    painter.fillRect(rect, QColor::fromRgbF(0.96f, 0.96f, 0.96f));
}

QRectF QBTSheetEditorRowView::markRect(const QRectF& cellRect)
{
    // A cell at (0, 0) sized 100×20 becomes (-1.5, -1) sized 103×22, then moves to y = -1.5 with
    // height 20.
    QRectF rect = cellRect.adjusted(-1.5, -1, 1.5, 1);
    // In the view's coordinates y grows downwards: 0.5 up, then 2 lower (shorter).
    rect.translate(0, -0.5);
    rect.setHeight(rect.height() - 2);
    return rect;
}

void QBTSheetEditorRowView::drawSelection(QPainter& painter, const QRectF& cellRect, qint64 columnCount) const
{
    // The kNoColumn value, a negative column, or one at or past columnCount draws nothing.
    if (m_selectedColumn == kNoColumn || m_selectedColumn < 0 || m_selectedColumn >= columnCount)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath path;
    path.addRoundedRect(markRect(cellRect), 3, 3);
    painter.fillPath(path, QColor::fromRgbF(1, 1, 1, 0.3f));
    painter.setPen(QPen(QColor::fromRgbF(0, 0, 0, 0.3f), 1));
    painter.drawPath(path);
    painter.restore();
}
