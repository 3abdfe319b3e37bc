#pragma once

#include <QAbstractItemModel>

class QBTElementCatalog;

// The palette's tiles by section: four top-level rows ("Containers", "Atomic Elements", "Top-Level
// Components", "Plugins") whose children are the tiles of the catalogue's section lists. An empty plug-in
// section shows one hint tile, which has no entry: it carries nothing when dragged.
class QBTElementSectionedItemModel : public QAbstractItemModel {
    Q_OBJECT
public:
    // The catalogue entry of a tile (QVariantMap; none for the hint tile and the sections).
    static constexpr int EntryRole = Qt::UserRole + 1;
    // The text a click on the tile explains (QString).
    static constexpr int ClickInfoTextRole = Qt::UserRole + 2;

    static constexpr int kSectionCount = 4;

    explicit QBTElementSectionedItemModel(const QBTElementCatalog& catalog, QObject* parent = nullptr);

    // The catalogue changed: every section reloads.
    void reload();

    static QString sectionTitle(int section);
    static QString emptyPluginsHint();

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override { return Qt::CopyAction; }

private:
    // The section of a tile index (its internal id), or -1 for a section row.
    static int sectionOf(const QModelIndex& index);
    bool isHintTile(const QModelIndex& index) const;
    QVariantMap entryAt(const QModelIndex& index) const;

    const QBTElementCatalog& m_catalog;
};
