/*
 * Paints one template cell of the picker's list view from the QVariantMap in the item's template
 * role. The cell is laid out from the bottom up: a description band, a title band above it, and
 * the image centred in the room that is left. The highlight outline is drawn last, over the whole
 * cell. The size hint follows the list view's grid size when that size is valid, else 150×150.
 */
#include "QBTTemplatePickerCollectionViewItem.h"

#include "ZWWidgetDrawing.h"

#include <QImage>
#include <QListView>
#include <QPainter>
#include <QPalette>
#include <QPen>
#include <QPixmap>

namespace {

constexpr double kTitleHeight = 18;
constexpr double kDescriptionHeight = 30;

// The image may come as a QImage or a QPixmap; any other value converts to a null image, and the
// cell then draws no picture.
QImage templateImage(const QVariant& value)
{
    if (value.canConvert<QImage>())
        return value.value<QImage>();
    return value.value<QPixmap>().toImage();
}

} // namespace

void QBTTemplatePickerCollectionViewItem::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                                const QModelIndex& index) const
{
    const QVariantMap entry = index.data(kTemplateRole).toMap();
    // Example: a 150×150 cell at the origin spans 6 to 144 after the inset. The description band
    // starts at 114 and the title band at 96, which leaves an image room of 138×88.
    const QRectF cell = QRectF(option.rect).adjusted(6, 6, -6, -6);
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF descriptionRect(cell.left(), cell.bottom() - kDescriptionHeight, cell.width(), kDescriptionHeight);
    const QRectF titleRect(cell.left(), descriptionRect.top() - kTitleHeight, cell.width(), kTitleHeight);
    const QImage image = templateImage(entry.value(QStringLiteral("image")));
    if (!image.isNull()) {
        const QRectF room(cell.left(), cell.top(), cell.width(), titleRect.top() - cell.top() - 2);
        QSizeF size = image.deviceIndependentSize();
        // Images are only scaled down to fit, never up, and they keep their aspect ratio.
        if (size.width() > room.width() || size.height() > room.height())
            size.scale(room.size(), Qt::KeepAspectRatio);
        painter->drawImage(QRectF(room.center().x() - size.width() / 2, room.center().y() - size.height() / 2,
                                  size.width(), size.height()),
                           image);
    }
    ZWTextStyle title;
    title.font = ZWSystemFontOfSize(12, QFont::DemiBold);
    title.color = option.palette.color(QPalette::Text);
    title.truncatesTail = true;
    ZWDrawText(*painter, entry.value(QStringLiteral("title")).toString(), titleRect, Qt::AlignCenter, title);
    ZWTextStyle description;
    // A template may carry the attributes of its description ("descFont").
    const QVariant descFont = entry.value(QStringLiteral("descFont"));
    // Only a value stored as a QFont is used; any other descFont falls back to the 10-point system
    // font.
    description.font = descFont.typeId() == QMetaType::QFont ? descFont.value<QFont>() : ZWSystemFontOfSize(10);
    description.color = option.palette.color(QPalette::PlaceholderText);
    ZWDrawText(*painter, entry.value(QStringLiteral("desc")).toString(), descriptionRect,
               Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, description);

    if (index.data(kHighlightedRole).toBool()) {
        painter->setRenderHint(QPainter::Antialiasing);
        QPen pen(option.palette.color(QPalette::Highlight), kOutlineWidth);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        const QRectF outline =
            QRectF(option.rect).adjusted(kOutlineInset, kOutlineInset, -kOutlineInset, -kOutlineInset);
        painter->drawRoundedRect(outline, kOutlineRadius, kOutlineRadius);
    }
    painter->restore();
}

QSize QBTTemplatePickerCollectionViewItem::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    if (const auto* view = qobject_cast<const QListView*>(parent()); view && view->gridSize().isValid())
        return view->gridSize();
    return QSize(150, 150);
}
