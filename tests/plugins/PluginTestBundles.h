#pragma once

#include "ZWPropertyList.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QVariantMap>
#include <optional>
#include <QList>
#include <memory>

class QBTScriptedPlugin;

// Plug-in bundles written by hand into test folders.
struct PluginTestBundle {
    QVariantMap info;                              // "Contents/Info.plist"
    std::optional<QByteArray> mainScript = QByteArray("this.describe = function() { return 1; };\n");
    QMap<QString, QByteArray> files;               // other files, by path inside the bundle
    ZWPropertyListFormat format = ZWPropertyListFormat::XML;
};

// The information list of a plug-in with that identifier, type id and (when given) name.
QVariantMap PluginTestInfo(const QString& identifier, const QString& typeId, const QString& name = {});

// Writes `bundle` as "<folder>/<name>" (folders made as needed) and answers its path.
QString PluginTestWriteBundle(const QString& folder, const QString& name, const PluginTestBundle& bundle);

// The package identifiers of the plug-ins, in order.
QStringList PluginTestIdentifiers(const QList<std::shared_ptr<QBTScriptedPlugin>>& plugins);
