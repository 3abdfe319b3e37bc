/*
 * Serves a flat list of palette tile descriptors to Qt item views and turns dragged tiles into
 * drag data. setItemDescs swaps the whole list under one model reset. data maps the display,
 * decoration and EntryRole roles to the descriptor's infoText, image and dragClassDesc keys.
 * mimeData gathers the dragClassDesc maps of the dragged rows and hands them to
 * QBTElementDragMimeData.
 */
#include "QBTElementItemModel.h"

#include "QBTDocument.h"
#include "QBTElementCatalog.h"
#include "QBTElementDragPayload.h"

#include <QImage>
#include <QMimeData>
#include <algorithm>

void QBTElementItemModel::setItemDescs(const QVariantList& items)
{
    beginResetModel();
    m_items = items;
    endResetModel();
}

int QBTElementItemModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant QBTElementItemModel::data(const QModelIndex& index, int role) const
{
    // Guards against an index whose row lies past the current list, which gives no data for any
    // role.
    if (!index.isValid() || index.row() >= m_items.size())
        return {};
    const QVariantMap item = m_items.at(index.row()).toMap();
    switch (role) {
    case Qt::DisplayRole:
        return item.value(QBTElementItemKey::infoText);
    case Qt::DecorationRole:
        return item.value(QBTElementItemKey::image);
    case EntryRole:
        return item.value(QBTElementItemKey::dragClassDesc);
    default:
        return {};
    }
}

Qt::ItemFlags QBTElementItemModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

QStringList QBTElementItemModel::mimeTypes() const
{
    return {kQBTTrackClassDescPasteboardType};
}

QMimeData* QBTElementItemModel::mimeData(const QModelIndexList& indexes) const
{
    QList<int> rows;
    for (const QModelIndex& index : indexes)
        if (index.isValid() && index.row() < m_items.size())
            rows.append(index.row());
    // Sorting puts the entries in row order, so the drag carries the topmost dragged tile: rows 4
    // and 1 give the entry of row 1. Duplicate rows are kept.
    std::sort(rows.begin(), rows.end());
    QList<QVariantMap> entries;
    for (int row : rows)
        entries.append(m_items.at(row).toMap().value(QBTElementItemKey::dragClassDesc).toMap());
    return QBTElementDragMimeData(entries).release();
}
