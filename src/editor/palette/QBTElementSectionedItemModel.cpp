/*
 * Presents the catalogue's element lists as a two-level tree: four section rows at the top, each
 * with the tiles of one catalogue section beneath it. Nothing is cached, and every rowCount, data
 * and entryAt call reads the catalogue afresh, so reload only resets the model to tell views the
 * lists changed. A tile's index stores its section plus one as its internal id, which sectionOf
 * and parent decode. data and flags treat section rows, the plug-in hint tile and real tiles
 * differently, and mimeData drags only tiles that have an entry.
 */
#include "QBTElementSectionedItemModel.h"

#include "QBTDocument.h"
#include "QBTElementCatalog.h"
#include "QBTElementDragPayload.h"

#include <QMimeData>

namespace {

// Section rows have the internal id 0; tiles carry their section + 1.
constexpr quintptr kSectionRowId = 0;

} // namespace

QBTElementSectionedItemModel::QBTElementSectionedItemModel(const QBTElementCatalog& catalog, QObject* parent)
    : QAbstractItemModel(parent), m_catalog(catalog)
{
}

void QBTElementSectionedItemModel::reload()
{
    beginResetModel();
    endResetModel();
}

QString QBTElementSectionedItemModel::sectionTitle(int section)
{
    switch (section) {
    case 0:
        return QStringLiteral("Containers");
    case 1:
        return QStringLiteral("Atomic Elements");
    case 2:
        return QStringLiteral("Top-Level Components");
    default:
        return QStringLiteral("Plugins");
    }
}

QString QBTElementSectionedItemModel::emptyPluginsHint()
{
    return QStringLiteral("To add plugins, look in the Plugins menu.");
}

int QBTElementSectionedItemModel::sectionOf(const QModelIndex& index)
{
    // Example: a tile in section 2 has internal id 3 and gives 2, while section rows (id 0) and
    // invalid indexes give -1.
    return index.isValid() && index.internalId() != kSectionRowId ? int(index.internalId() - 1) : -1;
}

QModelIndex QBTElementSectionedItemModel::index(int row, int column, const QModelIndex& parent) const
{
    if (column != 0 || row < 0 || row >= rowCount(parent))
        return {};
    if (!parent.isValid())
        return createIndex(row, 0, kSectionRowId);
    // The parent here is always a section row, because rowCount gives tiles no children and the
    // bounds check above then rejects any row.
    return createIndex(row, 0, quintptr(parent.row() + 1));
}

QModelIndex QBTElementSectionedItemModel::parent(const QModelIndex& child) const
{
    const int section = sectionOf(child);
    return section < 0 ? QModelIndex() : createIndex(section, 0, kSectionRowId);
}

int QBTElementSectionedItemModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return kSectionCount;
    if (parent.internalId() != kSectionRowId)
        return 0;
    const qsizetype count = m_catalog.elementsArrayForSection(parent.row()).size();
    // An empty plug-in section shows its hint tile.
    return parent.row() == kSectionCount - 1 && count == 0 ? 1 : int(count);
}

int QBTElementSectionedItemModel::columnCount(const QModelIndex&) const
{
    return 1;
}

bool QBTElementSectionedItemModel::isHintTile(const QModelIndex& index) const
{
    return sectionOf(index) == kSectionCount - 1 && m_catalog.elementsArrayForSection(kSectionCount - 1).isEmpty();
}

QVariantMap QBTElementSectionedItemModel::entryAt(const QModelIndex& index) const
{
    const int section = sectionOf(index);
    if (section < 0)
        return {};
    const QVariantList entries = m_catalog.elementsArrayForSection(section);
    // The hint tile's row 0 lies past an empty list, so it gets an empty entry.
    return index.row() < entries.size() ? entries.at(index.row()).toMap() : QVariantMap();
}

QVariant QBTElementSectionedItemModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    // Section rows show only their title; flags makes them enabled but neither selectable nor
    // draggable.
    if (sectionOf(index) < 0)
        return role == Qt::DisplayRole ? QVariant(sectionTitle(index.row())) : QVariant();
    if (isHintTile(index))
        return role == Qt::DisplayRole ? QVariant(emptyPluginsHint()) : QVariant();
    const QVariantMap entry = entryAt(index);
    switch (role) {
    case Qt::DisplayRole: {
        const QString title = entry.value(QBTElementCatalogKey::title).toString();
        // An entry without a title shows "(Untitled)" rather than an empty label.
        return title.isEmpty() ? QStringLiteral("(Untitled)") : title;
    }
    case Qt::DecorationRole:
        return QBTElementCatalog::tileImage(entry);
    case EntryRole:
        return entry;
    case ClickInfoTextRole:
        return QStringLiteral("You can drag and drop this item onto the canvas.");
    default:
        return {};
    }
}

Qt::ItemFlags QBTElementSectionedItemModel::flags(const QModelIndex& index) const
{
    if (sectionOf(index) < 0)
        return index.isValid() ? Qt::ItemIsEnabled : Qt::NoItemFlags;
    if (isHintTile(index))
        return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

QStringList QBTElementSectionedItemModel::mimeTypes() const
{
    return {kQBTTrackClassDescPasteboardType};
}

QMimeData* QBTElementSectionedItemModel::mimeData(const QModelIndexList& indexes) const
{
    QList<QVariantMap> entries;
    for (const QModelIndex& index : indexes)
        if (QVariantMap entry = entryAt(index); !entry.isEmpty())
            entries.append(entry);
    return QBTElementDragMimeData(entries).release();
}
