#pragma once

class QBTAppPatch;
class TBNNode;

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
class QBTProjectNodeReferenceClearing {
public:
    virtual ~QBTProjectNodeReferenceClearing() = default;
    virtual void clearReferencesToProjectNode(const TBNNode& node) = 0;
};
