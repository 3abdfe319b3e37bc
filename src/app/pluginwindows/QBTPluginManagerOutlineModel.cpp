/*
 * Shows the source's groups and plug-ins as a two-level Qt item model that caches nothing. Each
 * index keeps 0 as its id for a group row, or its group's row plus one for a plug-in row.
 * parent(), pluginAt() and data() decode that id and ask the source for fresh lists on every call,
 * so reload() has only to make the views ask again.
 */
#include "QBTPluginManagerOutlineModel.h"

// Group rows carry the id 0; a plug-in row carries its group's row + 1.

QBTPluginManagerOutlineModel::QBTPluginManagerOutlineModel(Source source, QObject* parent)
    : QAbstractItemModel(parent), m_source(std::move(source))
{
}

void QBTPluginManagerOutlineModel::reload()
{
    // An empty reset: the data stays in the source, so this only makes views drop their indexes
    // and query again.
    beginResetModel();
    endResetModel();
}

QBTScriptedPluginPtr QBTPluginManagerOutlineModel::pluginAt(const QModelIndex& index) const
{
    if (!index.isValid() || index.internalId() == 0)
        return nullptr;
    const QStringList groups = m_source.groupNames();
    // A plug-in in group 2 carries id 3, so 3 - 1 picks groups.at(2); value(row) answers null for
    // a row past that group's list.
    const int group = int(index.internalId()) - 1;
    if (group >= groups.size())
        return nullptr;
    return m_source.pluginsOfGroup(groups.at(group)).value(index.row());
}

QModelIndex QBTPluginManagerOutlineModel::index(int row, int column, const QModelIndex& parent) const
{
    // Checking against rowCount also refuses children of a plug-in row, since rowCount is 0 there.
    if (row < 0 || column < 0 || column > UpdateButtonColumn || row >= rowCount(parent))
        return {};
    if (!parent.isValid())
        return createIndex(row, column, quintptr(0));
    // The id encodes the parent's row: group row 0 gives its plug-ins id 1, which keeps 0 for
    // groups.
    return createIndex(row, column, quintptr(parent.row() + 1));
}

QModelIndex QBTPluginManagerOutlineModel::parent(const QModelIndex& child) const
{
    if (!child.isValid() || child.internalId() == 0)
        return {};
    // The parent group is always given in column 0, whatever the child's column.
    return createIndex(int(child.internalId()) - 1, 0, quintptr(0));
}

int QBTPluginManagerOutlineModel::rowCount(const QModelIndex& parent) const
{
    const QStringList groups = m_source.groupNames();
    if (!parent.isValid())
        return int(groups.size());
    // Only column 0 of a group row has children; plug-in rows and column 1 have none.
    if (parent.internalId() != 0 || parent.column() != 0 || parent.row() >= groups.size())
        return 0;
    return int(m_source.pluginsOfGroup(groups.at(parent.row())).size());
}

int QBTPluginManagerOutlineModel::columnCount(const QModelIndex&) const
{
    return 2;
}

bool QBTPluginManagerOutlineModel::hasChildren(const QModelIndex& parent) const
{
    // True for every group, even one with no plug-ins, so a view may show an expander on an empty
    // group.
    return !parent.isValid() || (parent.internalId() == 0 && parent.column() == 0);
}

QVariant QBTPluginManagerOutlineModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    if (index.internalId() == 0) {
        if (role == Qt::DisplayRole && index.column() == PluginNameColumn)
            return m_source.groupNames().value(index.row());
        // Group rows answer false here rather than no data.
        if (role == OffersUpdateRole)
            return false;
        return {};
    }
    const QBTScriptedPluginPtr plugin = pluginAt(index);
    if (!plugin)
        return {};
    if (role == Qt::DisplayRole && index.column() == PluginNameColumn)
        return m_source.nameOfPlugin(plugin);
    if (role == OffersUpdateRole)
        return m_source.hasUpdate(plugin);
    return {};
}

QVariant QBTPluginManagerOutlineModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return section == PluginNameColumn ? QStringLiteral("Plugin") : QString();
}

Qt::ItemFlags QBTPluginManagerOutlineModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
