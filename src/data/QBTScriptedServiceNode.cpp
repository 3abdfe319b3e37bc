/*
 * Registers the plain service block class and answers its plug-in host class id.
 */
#include "QBTScriptedServiceNode.h"

#include "QBTPluginKinds.h"

ZW_DEFINE_CLASS(QBTScriptedServiceNode, QBTScriptedServiceBaseNode)

QString QBTScriptedServiceNode::pluginHostClassId()
{
    return kQBTServicePluginHostClassId;
}
