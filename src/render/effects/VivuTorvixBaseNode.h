#pragma once

#include "VivuNode.h"

class GlyvexTree;
using VivuEffectTreePtr = std::shared_ptr<GlyvexTree>;

// The base of the nodes that run an effect tree for every tile they render: the node's tree and the flag
// that passes the foreground (input 0) through unchanged.
//
// This is the part the layer relies on (tree and pass-through); rendering and archiving come with the
// compositing nodes.
class VivuTorvixBaseNode : public VivuNode {
    ZW_OBJECT(VivuTorvixBaseNode, VivuNode)
public:
    explicit VivuTorvixBaseNode(const QString& name = QString()) : VivuNode(name) {}

    VivuEffectTreePtr renderTree() const { return m_renderTree; }
    // Stores the tree and drops the tiles rendered with the old one.
    virtual void setRenderTree(const VivuEffectTreePtr& tree);
    bool isForegroundPassthru() const { return m_isForegroundPassthru; }
    virtual void setIsForegroundPassthru(bool flag) { m_isForegroundPassthru = flag; }

    bool usesPatchSourcedSurfacesAsTiles() const override { return true; }

    ZWObjectPtr copyObject() const override;

private:
    VivuEffectTreePtr m_renderTree;
    bool m_isForegroundPassthru = false;
};
