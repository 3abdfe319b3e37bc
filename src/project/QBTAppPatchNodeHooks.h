#pragma once

#include <QList>
#include <QStringList>
#include <QVariantMap>

class QBTAppPatch;
class TBNNode;
class ZWObject;

// Hooks the project graph sends to the nodes that answer them, found with dynamic_cast. A node may
// answer any of them or none; the graph never asks a node for more than it answers.

// Told after the node was added to the graph and again when the graph gets its document (screens bind
// their layer patch and containers to the document here).
class QBTAppPatchJoining {
public:
    virtual ~QBTAppPatchJoining() = default;
    virtual void didJoinAppPatch() = 0;
};

// Told before the node is deleted from the graph, while it is still listed.
class QBTAppPatchDetaching {
public:
    virtual ~QBTAppPatchDetaching() = default;
    virtual void willDetachFromAppPatch() = 0;
};

// Told of every other node that is about to be deleted from the graph: the node forgets every
// reference it holds to `node`, so that nothing keeps a deleted node alive or writes it again.
//
// Asked first (by the undo of a delete) for the references to `node` that clearing will drop, one
// record per reference: {"target": the object holding it (a ZWObject), "key": the property key on the
// target, "value": the property's value before}. Setting each value back under its key on its target,
// last record first, gives the references back. The two answers cover the same references.
class QBTProjectNodeReferenceClearing {
public:
    virtual ~QBTProjectNodeReferenceClearing() = default;
    virtual void clearReferencesToProjectNode(const TBNNode& node) = 0;
    virtual QList<QVariantMap> referencesToProjectNode(const TBNNode& node) const = 0;
};

// The records for those of `keys` whose value on `holder` refers to `node`: the object itself, or a
// list or a map that holds it (the whole list or map is recorded, as clearing changes it as a whole).
QList<QVariantMap> QBTReferencesToProjectNodeUnderKeys(const ZWObject& holder, const QStringList& keys,
                                                       const TBNNode& node);
