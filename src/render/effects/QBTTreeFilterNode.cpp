/*
 * Makes a renderer and an effect tree together, lazily, on the surface pool of the node's patch,
 * and renders that tree into surfaces for subclasses. Without a patch no renderer is made and
 * renderTreeInto leaves the surface untouched; a failed render is logged and clears the surface.
 */
#include "QBTTreeFilterNode.h"

#include "GlyvexKMMultipassRender.h"
#include "GlyvexTree.h"
#include "KMSurface.h"
#include "ZWStreamPatch.h"
#include "ZWError.h"
#include "ZWLog.h"
#include "ZWStringFormat.h"

ZW_DEFINE_CLASS(QBTTreeFilterNode, QBTElementFilterNode)

QBTTreeFilterNode::QBTTreeFilterNode(const QString& name) : QBTElementFilterNode(name) {}

QBTTreeFilterNode::~QBTTreeFilterNode() = default;

void QBTTreeFilterNode::recreateTorvixRenderer()
{
    // The old renderer goes first, so a node without a patch ends up with none.
    m_renderer.reset();
    auto* patch = streamPatch();
    if (!patch)
        return;
    m_renderer = std::make_unique<GlyvexKMMultipassRender>(patch->surfacePool());
    m_renderer->setName(ZWFormat(QStringLiteral("(owned by: %@)"), this));
    ZWError error;
    m_renderTree = GlyvexTree::treeFromTemplateResource(templateResourceName(), &error);
    // A missing template is logged; the renderer is still kept, and renderTreeInto then draws
    // nothing.
    if (!m_renderTree)
        ZWLog(QStringLiteral("** %s ('%@'): can't load the effect '%@': %@"), ZW_METHOD_NAME, name(),
              templateResourceName(), error.description);
}

GlyvexKMMultipassRender* QBTTreeFilterNode::rendererMakingItIfNeeded()
{
    if (!m_renderer)
        recreateTorvixRenderer();
    return m_renderer.get();
}

void QBTTreeFilterNode::renderTreeInto(KMSurfaceRef surface, const QSizeF& size, const ZWXRenderContext& context)
{
    GlyvexKMMultipassRender* renderer = rendererMakingItIfNeeded();
    if (!renderer || !m_renderTree)
        return; // nothing to render: the surface stays as it is (cleared)
    // Counted before rendering, so failed renders count too.
    ++m_treeRenderCount;
    if (!renderer->kmRenderTree(m_renderTree.get(), surface, KMRectMake(0, 0, size.width(), size.height()), &context)) {
        ZWLog(QStringLiteral("** %s ('%@'): the effect did not render"), ZW_METHOD_NAME, name());
        KMSurfaceClear(surface);
    }
}
