#pragma once

#include <QFont>
#include <QStyledItemDelegate>

class QBTSheetEditorController;

// Paints the sheet editor's cells (no widget per cell): texts in the 11-point system font, JSON in a
// 9-point fixed-pitch font, pictures scaled down to fit, on the row's background. Edits a cell in a line
// field whose every keystroke goes to the controller; Tab in the last column and back-tab in the first
// move to the next or previous row.
class QBTSheetEditorCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    QBTSheetEditorCellDelegate(QBTSheetEditorController& controller, QObject* parent = nullptr);

    static QFont textFont();
    static QFont jsonFont(double pointSize = 9);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

signals:
    // Tab in the last column of a row that is not the last: edit the next row's first column.
    void tabToNextRow(int row);
    // Back-tab in the first column of a row that is not the first: edit the previous row's last column.
    void backtabToPreviousRow(int row);

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    QBTSheetEditorController& m_controller;
};
