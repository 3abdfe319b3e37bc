#pragma once

#include "VivuNode.h"

class GlyvexKMMultipassRender;
class GlyvexTree;
class VivuTorvixBaseNode;
class ZWXRenderContext;
using VivuEffectTreePtr = std::shared_ptr<GlyvexTree>;

// The property name under which an effect parameter is keyframed: the name in lower case with every
// space removed ("Slider 1" → "slider1", "Blur Radius" → "blurradius").
QString VivuNodePropertyNameForTorvixParam(const QString& parameterName);

// The optional hook of a side-results delegate (tested with dynamic_cast): told before each render of
// a node's tree, with the render context the tree will read.
class VivuTorvixTiledRendererDelegate {
public:
    virtual ~VivuTorvixTiledRendererDelegate();
    virtual void tiledRendererWillRenderWithContext(VivuTorvixBaseNode* node, ZWXRenderContext* context) = 0;
};

// The base of the nodes that run an effect tree for every tile they render: the node's own tree (a
// deep copy of what it is given), the renderer that runs it, an optional side-results delegate and the
// flag that passes the foreground (input 0) through unchanged.
//
// Effect templates ("torvix" files among the resources) are read through sharedTemplateTree: each is
// parsed once per run and kept for the life of the program; nodes take deep copies, so nothing a node
// does to its tree reaches the template or other nodes.
class VivuTorvixBaseNode : public VivuNode {
    ZW_OBJECT(VivuTorvixBaseNode, VivuNode)
public:
    explicit VivuTorvixBaseNode(const QString& name = QString());
    ~VivuTorvixBaseNode() override;
    // Key-value properties: "renderTree" and "isForegroundPassthru".
    static void defineProperties(ZWClassInfo& info);

    // The template of that resource name, read on first request and kept. When it cannot be read, logs
    // "** %s: could not load resource" with `methodName` and answers none; the next request tries again.
    static VivuEffectTreePtr sharedTemplateTree(const QString& resourceName, const QString& methodName);

    VivuEffectTreePtr renderTree() const { return m_renderTree; }
    // Stores a deep copy of the tree (none for none), drops the renderer (made again on the next render)
    // and purges the tile cache.
    virtual void setRenderTree(const VivuEffectTreePtr& tree);
    // Stores the tree itself and touches nothing else (decoding).
    void _setRenderTree(const VivuEffectTreePtr& tree);
    // Counts the trees the node was given; a render made with one tree is not valid for another.
    quint64 renderTreeGeneration() const { return m_renderTreeGeneration; }

    // Drops the renderer; with an owner, makes a new one on the owner's surface pool, named
    // "(owned by: <node>)". Without an owner the node has no renderer.
    void recreateTorvixRenderer();
    GlyvexKMMultipassRender* torvixRenderer() const { return m_mpRender.get(); }

    // Not owned, not archived, not copied. When it implements VivuTorvixTiledRendererDelegate it is told
    // before each render; it is handed to the renderer as its side-bus delegate.
    ZWObjectPtr sideResultsDelegate() const { return m_sideResultsDelegate.lock(); }
    void setSideResultsDelegate(const ZWObjectPtr& delegate) { m_sideResultsDelegate = delegate; }

    bool isForegroundPassthru() const { return m_isForegroundPassthru; }
    virtual void setIsForegroundPassthru(bool flag) { m_isForegroundPassthru = flag; }

    bool usesPatchSourcedSurfacesAsTiles() const override { return true; }
    // The region of the node connected to input 0 when it is a render node; otherwise the owner's
    // canvas (0, 0, width, height); the zero rectangle without an owner.
    QRectF regionOfDefinition() const override;

    void encodeWithCoder(ZWCoder& coder) const override;
    bool initWithCoder(ZWCoder& coder) override;

protected:
    // The node owning the output connected to the input, or none.
    VivuNode* renderNodeConnectedToInput(qint64 index) const;
    // The owner's canvas as a rectangle at the origin; the zero rectangle without an owner.
    QRectF ownerCanvasRect() const;

private:
    VivuEffectTreePtr m_renderTree;
    std::shared_ptr<GlyvexKMMultipassRender> m_mpRender;
    std::weak_ptr<ZWObject> m_sideResultsDelegate;
    bool m_isForegroundPassthru = false;
    quint64 m_renderTreeGeneration = 0;
};

using VivuTorvixBaseNodePtr = std::shared_ptr<VivuTorvixBaseNode>;
