/*
 * Draws, sizes and edits the name cell of the sequence outline. paint treats the secondary text as
 * the tail of the display text and centres the line in the row height that the outline reports. It
 * draws a four-way offset shadow of the whole text, then the two parts in their own colours.
 * sizeHint takes its height from the outline's row pitch when there is one. Editing goes through a
 * ZWAltEditTextField that is loaded from the model and writes its text back.
 */
#include "QBTTrackNameCellDelegate.h"

#include "QBTClipContainer.h"
#include "QBTSequenceOutlineModel.h"
#include "QBTSequenceOutlineView.h"
#include "ZWAltEditTextField.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPainter>
#include <algorithm>
#include <cmath>

QBTTrackNameCellDelegate::QBTTrackNameCellDelegate(QObject* fieldDelegate, QObject* parent)
    : QStyledItemDelegate(parent), m_fieldDelegate(fieldDelegate)
{
}

QColor QBTTrackNameCellDelegate::primaryColor(bool focusedSelected) const
{
    return focusedSelected ? QColor::fromRgbF(0.87f, 0.9f, 1.0f, 1.0f) : QColor::fromRgbF(1.0f, 1.0f, 1.0f, 0.92f);
}

QColor QBTTrackNameCellDelegate::secondaryColor()
{
    return QColor::fromRgbF(1.0f, 1.0f, 1.0f, 0.4f);
}

QFont QBTTrackNameCellDelegate::nameFont()
{
    QFont font = QApplication::font();
    font.setPointSizeF(10);
    font.setBold(true);
    return font;
}

double QBTTrackNameCellDelegate::minimumLineHeight(double rowHeight)
{
    // Examples: a row height of 20 gives round(13) = 13, and 23 gives round(14.95) = 15. Zero or a
    // negative height gives 0.
    return rowHeight > 0 ? std::round(0.65 * rowHeight) : 0.0;
}

namespace {

const QBTSequenceOutlineView* outlineOf(const QStyleOptionViewItem& option)
{
    return qobject_cast<const QBTSequenceOutlineView*>(option.widget);
}

// True only when the model is the outline model and the item at the index is a QBTClipContainer;
// any other model gives false.
bool isContainer(const QModelIndex& index)
{
    const auto* model = qobject_cast<const QBTSequenceOutlineModel*>(index.model());
    return model && dynamic_cast<const QBTClipContainer*>(model->itemForIndex(index).get());
}

} // namespace

void QBTTrackNameCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QString secondary = index.data(QBTSequenceOutlineModel::SecondaryTextRole).toString();
    const QString whole = index.data(Qt::DisplayRole).toString();
    // Example: a display text of "Clip  Video" with the secondary text "  Video" leaves the
    // primary text "Clip".
    const QString primary = whole.left(whole.size() - secondary.size());
    const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    // Selection alone is not enough: the brighter colour and stronger shadow also need the drawing
    // widget to be an item view holding the focus.
    const bool focusedSelected = (option.state & QStyle::State_Selected) && view && view->hasFocus();

    painter->save();
    painter->setFont(nameFont());
    const QFontMetricsF metrics(nameFont());
    // The cells of a row with a set height are that tall, in the middle of the row's spacing.
    QRectF box = QRectF(option.rect).adjusted(2, 0, -2, 0);
    const QBTSequenceOutlineView* outline = outlineOf(option);
    const double rowHeight = outline ? outline->rowHeight() : 0.0;
    // Example: a 30-high cell with a row height of 20 gets a box starting 5 below its top, 20
    // high. Without a positive row height the box keeps the cell's full height.
    if (rowHeight > 0)
        box = QRectF(box.left(), box.top() + (box.height() - rowHeight) / 2.0, box.width(), rowHeight);
    const double lineHeight =
        std::max(metrics.height(), isContainer(index) ? minimumLineHeight(rowHeight) : 0.0);
    const double lineTop = box.top() + (box.height() - lineHeight) / 2.0;
    const double baseline = lineTop + lineHeight - metrics.descent();
    const double secondaryX = box.left() + metrics.horizontalAdvance(primary);
    // The shadow: the text in translucent black, spread by a point around it.
    const double shadowAlpha = focusedSelected ? 0.9 : 0.85;
    // The four offset copies each carry a quarter of shadowAlpha.
    painter->setPen(QColor::fromRgbF(0, 0, 0, float(shadowAlpha / 4)));
    for (const QPointF& offset : {QPointF(-1, 0), QPointF(1, 0), QPointF(0, -1), QPointF(0, 1)})
        painter->drawText(QPointF(box.left(), baseline) + offset, whole);
    // The shadow above was drawn without the clip; the coloured text is clipped to the cell.
    painter->setClipRect(option.rect);
    painter->setPen(primaryColor(focusedSelected));
    painter->drawText(QPointF(box.left(), baseline), primary);
    painter->setPen(secondaryColor());
    painter->drawText(QPointF(secondaryX, baseline), secondary);
    painter->restore();
}

QSize QBTTrackNameCellDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QFontMetrics metrics(nameFont());
    const QBTSequenceOutlineView* outline = outlineOf(option);
    // The width is the whole text's advance plus 4, matching the 2-point inset on each side in
    // paint. Without a positive pitch, the larger of the cell's height and the font's height is
    // used.
    const int pitch = outline ? outline->rowPitch() : 0;
    return QSize(metrics.horizontalAdvance(index.data(Qt::DisplayRole).toString()) + 4,
                 pitch > 0 ? pitch : std::max(option.rect.height(), metrics.height()));
}

QWidget* QBTTrackNameCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    auto* field = new ZWAltEditTextField(parent);
    field->setObjectName(QStringLiteral("nameField"));
    field->setFont(nameFont());
    field->setFrame(false);
    field->setDelegate(m_fieldDelegate);
    return field;
}

void QBTTrackNameCellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* field = qobject_cast<ZWAltEditTextField*>(editor);
    if (!field)
        return;
    field->setText(index.data(Qt::DisplayRole).toString());
    field->setAlternativeTextForEdit(index.data(Qt::EditRole).toString());
}

void QBTTrackNameCellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    // Only a ZWAltEditTextField's text is written back, under EditRole; any other editor changes
    // nothing.
    if (auto* field = qobject_cast<ZWAltEditTextField*>(editor))
        model->setData(index, field->text(), Qt::EditRole);
}
