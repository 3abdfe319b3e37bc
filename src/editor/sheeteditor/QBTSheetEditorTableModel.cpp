/*
 * Presents the controller's current sheet to a table view. Rows and cell values come from the
 * controller, and columns from the name list set by setColumnNames, which both headers and cell
 * lookups use. Values are shown as text (pretty JSON for maps and lists); image columns pass their
 * picture through the decoration role, and two custom roles give the delegate each column's type
 * and id. Edits, drags and drops go back to the controller and are refused while it inspects JSON.
 */
#include "QBTSheetEditorTableModel.h"

#include "QBTSheetEditorController.h"
#include "ZWJSON.h"
#include "ZWStringFormat.h"
#include "ZWVariantKinds.h"

#include <QImage>
#include <QMimeData>

QBTSheetEditorTableModel::QBTSheetEditorTableModel(QBTSheetEditorController& controller, QObject* parent)
    : QAbstractTableModel(parent), m_controller(controller)
{
}

void QBTSheetEditorTableModel::setColumnNames(const QStringList& names)
{
    beginResetModel();
    m_columns = names;
    endResetModel();
}

void QBTSheetEditorTableModel::reload()
{
    // An empty reset makes attached views re-read every row and cell after the controller's data
    // has changed.
    beginResetModel();
    endResetModel();
}

void QBTSheetEditorTableModel::reloadCell(int row, int column)
{
    // A cell outside the table is ignored, with no signal.
    if (row < 0 || column < 0 || row >= rowCount() || column >= columnCount())
        return;
    const QModelIndex cell = index(row, column);
    emit dataChanged(cell, cell);
}

QString QBTSheetEditorTableModel::shownText(const QVariant& value)
{
    // None and Null show empty, text shows as is, maps and lists show as human-readable JSON (or
    // empty if writing fails), and every other kind shows its variant description.
    switch (ZWVariantKind(value)) {
    case ZWValueKind::None:
    case ZWValueKind::Null:
        return QString();
    case ZWValueKind::Text:
        return value.toString();
    case ZWValueKind::Map:
    case ZWValueKind::List: {
        ZWJSON writer;
        writer.setHumanReadable(true);
        ZWError error;
        const QString text = writer.stringWithObject(value, &error);
        return error.isNull() ? text : QString();
    }
    default:
        return ZWDescriptionOfVariant(value);
    }
}

bool QBTSheetEditorTableModel::rowHasPicture(int row) const
{
    const QBTDataSheetNodePtr sheet = m_controller.dataSheet();
    // Returns false when there is no sheet or the row is out of range.
    if (!sheet || row < 0 || row >= sheet->numberOfRows())
        return false;
    const QVariantMap cells = sheet->sheetRows().at(row)->dictionary();
    for (const QVariant& value : cells) {
        if (ZWVariantKind(value) == ZWValueKind::Image)
            return true;
    }
    return false;
}

int QBTSheetEditorTableModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat: an index with a valid parent has no children.
    return parent.isValid() ? 0 : int(m_controller.numberOfRows());
}

int QBTSheetEditorTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant QBTSheetEditorTableModel::valueAt(const QModelIndex& index) const
{
    // A column past the name list has no value.
    if (index.column() >= m_columns.size())
        return {};
    return m_controller.cellValue(index.row(), m_columns.at(index.column()));
}

QVariant QBTSheetEditorTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: {
        const QVariant value = valueAt(index);
        // Image columns give no text, for display and for editors alike.
        if (m_controller.typeOfColumn(index.column()) == QLatin1String("image"))
            return QString();
        return shownText(value);
    }
    case Qt::DecorationRole: {
        if (m_controller.typeOfColumn(index.column()) != QLatin1String("image"))
            return {};
        const QVariant value = valueAt(index);
        // A non-picture value in an image column gives no decoration.
        return ZWVariantKind(value) == ZWValueKind::Image ? value : QVariant();
    }
    case ColumnTypeRole:
        return m_controller.typeOfColumn(index.column());
    case ColumnIdRole:
        return m_columns.value(index.column());
    default:
        return {};
    }
}

bool QBTSheetEditorTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || index.column() >= m_columns.size())
        return false;
    // The row and the column's name go to the controller with the value as text, then dataChanged
    // repaints the cell.
    m_controller.endCellEdit(index.row(), m_columns.at(index.column()), value.toString());
    emit dataChanged(index, index);
    return true;
}

QVariant QBTSheetEditorTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_columns.size())
        return m_columns.at(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags QBTSheetEditorTableModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    // Cells are editable except in image columns and while the controller inspects JSON, which
    // also disables dragging.
    if (index.isValid() && !m_controller.isInspectingJSON() && m_controller.typeOfColumn(index.column()) != QLatin1String("image"))
        flags |= Qt::ItemIsEditable;
    if (index.isValid() && !m_controller.isInspectingJSON())
        flags |= Qt::ItemIsDragEnabled;
    // Drops land on a row or between rows.
    flags |= Qt::ItemIsDropEnabled;
    return flags;
}

QStringList QBTSheetEditorTableModel::mimeTypes() const
{
    return {kQBTDataSheetDragDataType};
}

QMimeData* QBTSheetEditorTableModel::mimeData(const QModelIndexList& indexes) const
{
    QList<qint64> rows;
    for (const QModelIndex& index : indexes) {
        // Several cells in one row count once, and the rows are sorted: cells in rows 4, 1 and 4
        // give [1, 4].
        if (index.isValid() && !rows.contains(index.row()))
            rows.append(index.row());
    }
    std::sort(rows.begin(), rows.end());
    // The caller takes ownership of the returned QMimeData, as Qt's drag code expects.
    auto data = new QMimeData;
    data->setData(kQBTDataSheetDragDataType, QBTSheetEditorController::dragDataOfRows(rows));
    return data;
}

bool QBTSheetEditorTableModel::canDropMimeData(const QMimeData* data, Qt::DropAction, int, int, const QModelIndex&) const
{
    return data && data->hasFormat(kQBTDataSheetDragDataType) && !m_controller.isInspectingJSON();
}

bool QBTSheetEditorTableModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                                            const QModelIndex& parent)
{
    if (!canDropMimeData(data, action, row, column, parent))
        return false;
    // A drop on a row stands for that row; a drop below the last row for the end.
    const int dropRow = row >= 0 ? row : parent.isValid() ? parent.row() : rowCount();
    // The drop succeeds only if the controller's move does.
    return m_controller.moveRows(QBTSheetEditorController::rowsOfDragData(data->data(kQBTDataSheetDragDataType)),
                                 dropRow);
}
