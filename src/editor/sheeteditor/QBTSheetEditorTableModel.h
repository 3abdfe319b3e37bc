#pragma once

#include <QAbstractTableModel>
#include <QStringList>

class QBTSheetEditorController;

// The table of the sheet editor: the shown sheet's rows by the designer's column order. Text and JSON
// cells answer their shown text; picture cells their image (DecorationRole). Setting a cell's data is
// the end of its editing.
class QBTSheetEditorTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Role {
        ColumnTypeRole = Qt::UserRole + 1, // "text", "image" or "json"
        ColumnIdRole,                      // the column's name
    };

    explicit QBTSheetEditorTableModel(QBTSheetEditorController& controller, QObject* parent = nullptr);

    // The columns as the table shows them (set when the columns are rebuilt).
    void setColumnNames(const QStringList& names);
    QStringList columnNames() const { return m_columns; }
    // Everything again (the table's whole reload), or one cell.
    void reload();
    void reloadCell(int row, int column);

    // What a cell shows of its value: a map or list as indented JSON (empty when it cannot be
    // written), nothing for no value, a text as itself, anything else its description.
    static QString shownText(const QVariant& value);
    // Whether any cell of the row holds a picture.
    bool rowHasPicture(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Rows are dragged as the keyed archive of their indexes; any drop of such rows moves them to the
    // drop row, as one block.
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;

private:
    QVariant valueAt(const QModelIndex& index) const;

    QBTSheetEditorController& m_controller;
    QStringList m_columns;
};
