#pragma once

#include <QList>
#include <QStringList>
#include <QVariantList>

class QObject;

// What the sheet editor's logic asks of the window showing it. The windowless editor (a sheet's own
// web-service load) has none, and every step that would touch a view does nothing.
class QBTSheetEditorDisplay {
public:
    virtual ~QBTSheetEditorDisplay() = default;

    // Ends any cell editing (the window's first responder is cleared).
    virtual void endEditing() = 0;
    // Replaces the table's columns: one per name, with the stored width when one above 0 is given.
    virtual void rebuildColumns(const QStringList& names, const QVariantList& widths) = 0;
    virtual void reloadTable() = 0;
    virtual void reloadCell(qint64 row, qint64 column) = 0;
    virtual void selectOnlyRow(qint64 row) = 0;
    virtual void selectColumns(const QList<qint64>& columns) = 0;
    // Starts editing the cell with its text selected.
    virtual void editCell(qint64 row, qint64 column) = 0;
    // Refreshes the side panel, the summary and the selected-cell mark.
    virtual void updateDisplayForSelection() = 0;
    // The window alerts attach to.
    virtual QObject* alertWindow() const = 0;
};
