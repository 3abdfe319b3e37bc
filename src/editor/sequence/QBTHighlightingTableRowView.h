#pragma once

#include <QPointer>
#include <QRectF>

class QAbstractItemView;
class QPainter;

// The row painting of the sequence editor's outlines: the selection of a row and, in the track
// outline, the hint "Click here to rename" on a selected row whose name can be edited. Drawn in the
// row's own coordinates (y down, origin at the row's top left corner).
//
// A row is emphasized while its outline is the focus widget of the active window: it then shows the
// style's selection (and the hint when asked); otherwise a flat blue band.
class QBTHighlightingTableRowView {
public:
    // initWithFrame: `frame` is the row's rectangle in its outline's viewport.
    explicit QBTHighlightingTableRowView(const QRectF& frame = QRectF());

    bool displaysHelpTextWhenEmphasized() const { return m_displaysHelpText; }
    void setDisplaysHelpTextWhenEmphasized(bool displays) { m_displaysHelpText = displays; }
    // Where the hint starts, past 60 points from the row's left edge.
    double helpTextXOffset() const { return m_helpTextXOffset; }
    void setHelpTextXOffset(double offset) { m_helpTextXOffset = offset; }
    // The width of the outline's name column; kept for the outline, not used in drawing. Setting it
    // repaints the row.
    double columnWidth() const { return m_columnWidth; }
    void setColumnWidth(double width);

    // The outline that shows the row (not owned; it places the row with setFrame).
    QAbstractItemView* outlineView() const { return m_outline.data(); }
    void setOutlineView(QAbstractItemView* outline) { m_outline = outline; }
    QRectF frame() const { return m_frame; }
    void setFrame(const QRectF& frame) { m_frame = frame; }
    QRectF bounds() const { return QRectF(QPointF(), m_frame.size()); }

    // Whether the outline is the focus widget of the active window.
    bool isEmphasized() const;

    // Draws the selected row's look over `dirtyRect` (row coordinates).
    void drawSelectionInRect(QPainter& painter, const QRectF& dirtyRect) const;

    static constexpr const char* kHelpText = "Click here to rename";

private:
    bool m_displaysHelpText = false;
    double m_helpTextXOffset = 0;
    double m_columnWidth = 0;
    QPointer<QAbstractItemView> m_outline;
    QRectF m_frame;
};
