/*
 * Paints one palette tile inside its grid cell and sizes the tile to that cell. The picture is
 * shrunk to fit above the title strip, and the title is drawn in the strip along the cell's
 * bottom.
 */
#include "QBTElementCollectionViewItem.h"

#include "ZWWidgetDrawing.h"

#include <QImage>
#include <QListView>
#include <QPainter>

void QBTElementCollectionViewItem::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                         const QModelIndex& index) const
{
    // Example: a 100 × 66 cell gives a 94 × 60 area; its bottom 18 points hold the title, leaving
    // the picture a 90 × 40 room.
    const QRectF cell = QRectF(option.rect).adjusted(kInset, kInset, -kInset, -kInset);
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->fillRect(cell, backgroundColor());

    const QRectF titleRect(cell.left(), cell.bottom() - kTitleHeight, cell.width(), kTitleHeight);
    const QImage image = index.data(Qt::DecorationRole).value<QImage>();
    if (!image.isNull()) {
        // Fitted into the space above the title, never enlarged past its own size in points.
        const QRectF room(cell.left() + 2, cell.top() + 2, cell.width() - 4, titleRect.top() - cell.top() - 2);
        QSizeF size = image.deviceIndependentSize();
        // Only shrinking happens. In that 90 × 40 room a 120 × 60 point image becomes 80 × 40,
        // while a 30 × 20 image keeps its size; either is centred.
        if (size.width() > room.width() || size.height() > room.height())
            size.scale(room.size(), Qt::KeepAspectRatio);
        const QRectF target(room.center().x() - size.width() / 2, room.center().y() - size.height() / 2, size.width(),
                            size.height());
        painter->drawImage(target, image);
    }
    ZWTextStyle style;
    style.font = ZWSystemFontOfSize(10, QFont::Medium);
    style.color = QColor::fromRgbF(1, 1, 1, 0.85f);
    style.shadow = ZWDrawingShadow{QColor::fromRgbF(0, 0, 0, 0.66f), QPointF(), 2};
    style.truncatesTail = true;
    ZWDrawText(*painter, index.data(Qt::DisplayRole).toString(), titleRect, Qt::AlignCenter, style);
    painter->restore();
}

QSize QBTElementCollectionViewItem::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    // A tile fills its grid cell.
    if (const auto* view = qobject_cast<const QListView*>(parent()); view && view->gridSize().isValid())
        return view->gridSize();
    // Used when the parent is not a list view or has no valid grid; it matches the view's minimum
    // cell.
    return QSize(100, 66);
}
