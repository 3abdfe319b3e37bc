#pragma once

#include <QPointer>
#include <QStyledItemDelegate>

// The name cell of the track outline: the item's name in the primary colour followed by the secondary
// text (the model's SecondaryTextRole: "  " and the type) in a dimmer one, in the bold small system
// font with a dark shadow; brighter while the row is selected in the focused outline. Editing runs in
// a ZWAltEditTextField that shows the whole text and carries the bare name as the text to edit; the
// field's delegate (the outline's owner) puts it in when the field takes the focus.
class QBTTrackNameCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // `fieldDelegate` becomes the editing field's delegate (not owned).
    explicit QBTTrackNameCellDelegate(QObject* fieldDelegate, QObject* parent = nullptr);

    QColor primaryColor(bool focusedSelected) const;
    static QColor secondaryColor();
    static QFont nameFont();
    // The least height of the line of a track's or box's name: 0.65 × the outline's row height, to the
    // nearest whole point (0 without a row height). A group's name has none. Extra height goes above
    // the text, and the line sits in the middle of the row's cells.
    static double minimumLineHeight(double rowHeight);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    QPointer<QObject> m_fieldDelegate;
};
