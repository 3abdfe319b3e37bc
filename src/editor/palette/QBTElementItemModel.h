#pragma once

#include <QAbstractListModel>
#include <QVariantList>

// The palette's tiles in one flat list: the item descriptors ("dragClassDesc", "image", "infoText"),
// shown as icon and title; a tile drags its catalogue entry (QBTElementDragMimeData).
class QBTElementItemModel : public QAbstractListModel {
    Q_OBJECT
public:
    // The catalogue entry of a tile (QVariantMap).
    static constexpr int EntryRole = Qt::UserRole + 1;

    using QAbstractListModel::QAbstractListModel;

    const QVariantList& itemDescs() const { return m_items; }
    // Replaces every tile (one reset: the views reload once).
    void setItemDescs(const QVariantList& items);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override { return Qt::CopyAction; }

private:
    QVariantList m_items;
};
