/*
 * Paints the selection of one outline row in row coordinates. The row keeps its viewport frame and
 * a weak pointer to its outline; drawSelectionInRect asks isEmphasized whether to paint a flat
 * translucent band or the style's item-view selection, optionally followed by the rename hint.
 */
#include "QBTHighlightingTableRowView.h"

#include "ZWWidgetDrawing.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionViewItem>

QBTHighlightingTableRowView::QBTHighlightingTableRowView(const QRectF& frame) : m_frame(frame)
{
}

void QBTHighlightingTableRowView::setColumnWidth(double width)
{
    m_columnWidth = width;
    // Repaints only this row's frame; nothing happens without an outline or viewport.
    if (m_outline && m_outline->viewport())
        m_outline->viewport()->update(m_frame.toAlignedRect());
}

bool QBTHighlightingTableRowView::isEmphasized() const
{
    // The application's focus widget is the one of the active window.
    return m_outline && QApplication::focusWidget() == m_outline.data() && m_outline->isActiveWindow();
}

void QBTHighlightingTableRowView::drawSelectionInRect(QPainter& painter, const QRectF&) const
{
    const QRectF rowBounds = bounds();
    if (!isEmphasized()) {
        painter.fillRect(rowBounds, ZWRGBColor(0.15, 0.34, 0.65, 0.65));
        return;
    }
    // The style's own selection of an item view's row, as an active view shows it.
    QStyleOptionViewItem option;
    QWidget* widget = m_outline.data();
    // Copies the outline's palette, font and state so the style paints as for that view; without
    // an outline the application style is used.
    if (widget)
        option.initFrom(widget);
    option.rect = rowBounds.toAlignedRect();
    option.state |= QStyle::State_Selected | QStyle::State_Active | QStyle::State_Enabled;
    option.showDecorationSelected = true;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &option, &painter, widget);

    if (!m_displaysHelpText)
        return;
    ZWTextStyle text;
    text.font = ZWSystemFontOfSize(8, QFont::Bold);
    text.color = ZWGreyColor(1.0, 0.42);
    text.shadow = ZWDrawingShadow{ZWGreyColor(0.0, 1.0), QPointF(), 6.0};
    // With offset 20 and a row 24 high the hint starts at (80, 12).
    const QPointF origin(60 + m_helpTextXOffset, rowBounds.height() - 12);
    ZWDrawText(painter, QString::fromLatin1(kHelpText), QRectF(origin, QSizeF(1000, 100)),
               int(Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip | Qt::TextSingleLine), text);
}
