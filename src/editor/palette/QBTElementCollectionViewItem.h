#pragma once

#include <QStyledItemDelegate>

// How a palette tile draws: a faint background, its picture fitted above its title, and the title in
// 10-point white with a soft shadow, centred.
class QBTElementCollectionViewItem : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The tile's background inside its cell.
    static QColor backgroundColor() { return QColor::fromRgbF(0.25f, 0.32f, 0.37f, 0.1f); }
    static constexpr int kInset = 3;
    static constexpr int kTitleHeight = 18;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
