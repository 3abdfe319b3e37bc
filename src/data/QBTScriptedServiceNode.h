#pragma once

#include "QBTScriptedServiceBaseNode.h"

// The plain "Service" block of the project map: a service plug-in's block (everything of the base),
// offered for plug-ins whose information list carries its host class id.
class QBTScriptedServiceNode : public QBTScriptedServiceBaseNode {
    ZW_OBJECT(QBTScriptedServiceNode, QBTScriptedServiceBaseNode)
public:
    using QBTScriptedServiceBaseNode::QBTScriptedServiceBaseNode;

    static std::shared_ptr<QBTScriptedServiceNode> makeWithPlugin(const QString& name, const QBTScriptedPluginPtr& plugin)
    {
        return QBTScriptedServiceBaseNode::makeWithPlugin<QBTScriptedServiceNode>(name, plugin);
    }

    // "com.tavrin.zavira.projectmap.service"
    static QString pluginHostClassId();
    // "Service"
    static QString classDisplayName() { return QStringLiteral("Service"); }
    QBTScriptedPluginPtr servicePlugin() const { return plugin(); }
};

using QBTScriptedServiceNodePtr = std::shared_ptr<QBTScriptedServiceNode>;
