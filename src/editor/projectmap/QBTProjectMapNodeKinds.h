#pragma once

#include "TBNNode.h"

// Block kinds whose classes come with later work (service plug-ins, sticky notes) are recognised by
// class name, so the map treats them as their kinds as soon as the classes exist.
inline bool QBTIsServiceNode(const TBNNode& node)
{
    return node.classInfo().isSubclassOf(QStringLiteral("QBTScriptedWebServiceNode"))
           || node.classInfo().isSubclassOf(QStringLiteral("QBTScriptedServiceNode"));
}

inline bool QBTIsMapNote(const TBNNode& node)
{
    return node.classInfo().isSubclassOf(QStringLiteral("QBTProjectMapNote"));
}
