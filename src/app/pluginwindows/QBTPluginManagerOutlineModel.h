#pragma once

#include "QBTScriptedPlugin.h"

#include <QAbstractItemModel>
#include <QStringList>
#include <functional>

// The plug-in manager's outline: two levels, the group names and under each the plug-ins of that
// group, with the columns "pluginName" (the names) and "updateButton" (drawn by the update button
// delegate). The groups' plug-ins are asked of the source on every call; reload() tells the view.
class QBTPluginManagerOutlineModel : public QAbstractItemModel {
    Q_OBJECT
public:
    struct Source {
        std::function<QStringList()> groupNames;
        std::function<QList<QBTScriptedPluginPtr>(const QString& group)> pluginsOfGroup;
        std::function<QString(const QBTScriptedPluginPtr& plugin)> nameOfPlugin;
        std::function<bool(const QBTScriptedPluginPtr& plugin)> hasUpdate;
    };
    enum Column { PluginNameColumn = 0, UpdateButtonColumn = 1 };
    // The role that answers whether a row offers an update (a bool).
    static constexpr int OffersUpdateRole = Qt::UserRole + 1;

    explicit QBTPluginManagerOutlineModel(Source source, QObject* parent = nullptr);

    void reload();
    // The plug-in of a row; none for a group.
    QBTScriptedPluginPtr pluginAt(const QModelIndex& index) const;
    QModelIndex indexOfGroup(int group) const { return index(group, 0); }

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    Source m_source;
};
