/*
 * Draws a centred push button in the update column, only on rows whose model data reports
 * OffersUpdateRole as true. The button is paint only, with no widget behind it. editorEvent
 * hit-tests releases against the same buttonRect that paint uses and passes the index to the press
 * handler.
 */
#include "QBTPluginManagerUpdateButtonDelegate.h"

#include "QBTPluginManagerOutlineModel.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

QBTPluginManagerUpdateButtonDelegate::QBTPluginManagerUpdateButtonDelegate(PressHandler handler, QObject* parent)
    : QStyledItemDelegate(parent), m_handler(std::move(handler))
{
}

// The button is at most 64x20 and keeps a 2 px margin each side and a 1 px margin above and below,
// centred in the cell. For example, an 80x24 cell gets a 64x20 button, and a 40x16 cell gets a
// 36x14 one.
QRect QBTPluginManagerUpdateButtonDelegate::buttonRect(const QRect& cell)
{
    const QSize size(qMin(cell.width() - 4, 64), qMin(cell.height() - 2, 20));
    return QRect(QPoint(cell.center().x() - size.width() / 2, cell.center().y() - size.height() / 2), size);
}

void QBTPluginManagerUpdateButtonDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Rows without an update get nothing drawn at all, not even the base delegate's background or
    // selection.
    if (!index.data(QBTPluginManagerOutlineModel::OffersUpdateRole).toBool())
        return;
    QStyleOptionButton button;
    button.rect = buttonRect(option.rect);
    button.text = QStringLiteral("Update");
    button.state = QStyle::State_Enabled | QStyle::State_Raised;
    QFont font = option.font;
    font.setPointSize(11);
    button.fontMetrics = QFontMetrics(font);
    // The font change is saved and restored so the 11 pt button font does not leak into cells
    // painted later.
    painter->save();
    painter->setFont(font);
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_PushButton, &button, painter, widget);
    painter->restore();
}

QSize QBTPluginManagerUpdateButtonDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // The minimum of 70x22 leaves room for the largest 64x20 button plus its margins.
    size.setHeight(qMax(size.height(), 22));
    size.setWidth(qMax(size.width(), 70));
    return size;
}

bool QBTPluginManagerUpdateButtonDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                                                       const QModelIndex& index)
{
    // Only a release counts, so a press followed by dragging off the button and releasing
    // elsewhere does nothing.
    if (event->type() != QEvent::MouseButtonRelease || !index.data(QBTPluginManagerOutlineModel::OffersUpdateRole).toBool())
        return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton || !buttonRect(option.rect).contains(mouse->position().toPoint()))
        return false;
    if (m_handler)
        m_handler(index);
    // Returning true consumes the click so the view does not treat it as an ordinary cell click as
    // well.
    return true;
}
