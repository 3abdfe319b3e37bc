#pragma once

#include <QList>
#include <QVariantMap>

class TBNNode;

// Answered by a node of the project graph that holds references to other nodes: asked, before `node`
// is deleted from the graph, for the references to it that it will drop when told to clear them. One
// record per reference: {"target": the object holding it (a ZWObject), "key": the property key on the
// target, "value": the property's value before}. Setting each value back under its key on its target,
// last record first, gives the references back (the undo of a delete does that).
class QBTProjectNodeReferenceCapturing {
public:
    virtual ~QBTProjectNodeReferenceCapturing() = default;
    virtual QList<QVariantMap> referencesToProjectNode(const TBNNode& node) const = 0;
};
