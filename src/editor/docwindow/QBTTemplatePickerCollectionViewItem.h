#pragma once

#include <QStyledItemDelegate>

// How one block template of the template picker draws in its cell: the template's "image" fitted at the
// top, its "title" and, under it, its "desc" (in the font of its "descFont", if any). While the mouse button is down on it (the picker's pressed
// item), a 3-point outline with corners of radius 5 in the palette's highlight colour, inset 2 points
// from the cell's edges.
class QBTTemplatePickerCollectionViewItem : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The item's data: the template dictionary (a QVariantMap), or nothing for an item without one.
    static constexpr int kTemplateRole = Qt::UserRole + 1;
    // True on the item the mouse was pressed on.
    static constexpr int kHighlightedRole = Qt::UserRole + 2;
    static constexpr double kOutlineWidth = 3;
    static constexpr double kOutlineInset = 2;
    static constexpr double kOutlineRadius = 5;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
