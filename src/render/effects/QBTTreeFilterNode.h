#pragma once

#include "QBTElementFilterNode.h"

#include <memory>

class GlyvexKMMultipassRender;
class GlyvexTree;
class ZWXRenderContext;

// An output filter that renders an effect template of its own (the shadow and the blur): the renderer
// and the tree are made together on the first render in a patch, and again after recreateTorvixRenderer.
class QBTTreeFilterNode : public QBTElementFilterNode {
    ZW_OBJECT(QBTTreeFilterNode, QBTElementFilterNode)
public:
    explicit QBTTreeFilterNode(const QString& name = QString());
    ~QBTTreeFilterNode() override;

    // The resource name of the template ("torvix" files among the resources).
    virtual QString templateResourceName() const { return QString(); }
    // Releases the renderer; with an owner, a new renderer on the owner's pool, named "(owned by: %@)"
    // with the node, and the template read again (none, logged, when it cannot be read).
    void recreateTorvixRenderer();
    GlyvexTree* renderTree() const { return m_renderTree.get(); }
    // How many times the node rendered its tree.
    qint64 treeRenderCount() const { return m_treeRenderCount; }

protected:
    // The renderer, made with the tree when there is none; none without an owner.
    GlyvexKMMultipassRender* rendererMakingItIfNeeded();
    // Renders the tree into (0, 0, size) of the surface; a failure (logged) leaves the surface cleared.
    virtual void renderTreeInto(KMSurfaceRef surface, const QSizeF& size, const ZWXRenderContext& context);

private:
    std::unique_ptr<GlyvexKMMultipassRender> m_renderer;
    std::shared_ptr<GlyvexTree> m_renderTree;
    qint64 m_treeRenderCount = 0;
};
