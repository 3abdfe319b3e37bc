/*
 * A patch whose layers are rendered together by one content node, which a subclass makes in
 * createContentNode. The patch passes canvas size changes on to that node when it is a
 * VivuCanvasScriptableNode. When the compositing order changes, it marks the node for render and
 * tells each layer which layer lies below it. The node is archived under its own key. Subclasses
 * must call finishInitialisation after construction so that the virtual createContentNode reaches
 * their override.
 */
#include "VivuSeparatelyRenderingElementPatch.h"

#include "TBNOutput.h"
#include "VivuCanvasScriptableNode.h"
#include "VivuLayer.h"
#include "ZWCoder.h"
#include "ZWLog.h"

#include <cmath>

ZW_DEFINE_CLASS(VivuSeparatelyRenderingElementPatch, VivuPatch)

namespace {
// Encoding and decoding both use this key, so changing it stops existing archives from restoring
// their content node.
const QString kContentNodeKey = QStringLiteral("VivuElementPatch::contentNode");
} // namespace

VivuSeparatelyRenderingElementPatch::VivuSeparatelyRenderingElementPatch(std::shared_ptr<ZWXSurfacePool> surfacePool,
                                                                         std::shared_ptr<ZWJSContainer> sharedJSContainer)
    : VivuPatch(std::move(surfacePool), std::move(sharedJSContainer))
{
}

VivuSeparatelyRenderingElementPatch::~VivuSeparatelyRenderingElementPatch() = default;

void VivuSeparatelyRenderingElementPatch::finishInitialisation()
{
    // The node must exist before the size is set; otherwise the override has no node to pass the
    // size to.
    createContentNode();
    setCanvasSize(QSizeF(640, 480));
}

void VivuSeparatelyRenderingElementPatch::setCanvasSize(const QSizeF& size)
{
    // The content node receives canvasSize() as the base stored it, not the raw argument.
    VivuPatch::setCanvasSize(size);
    if (auto* canvasNode = dynamic_cast<VivuCanvasScriptableNode*>(m_contentNode.get()))
        canvasNode->setCanvasSize(canvasSize());
}

void VivuSeparatelyRenderingElementPatch::layerCompositingOrderWasModifiedAtIndex(qint64 index)
{
    // The base handles the change first; the node is then marked before the layers are linked
    // again.
    VivuPatch::layerCompositingOrderWasModifiedAtIndex(index);
    if (m_contentNode)
        m_contentNode->setNeedsRender();
    updateLayersAfterCompositingOrderChange();
}

void VivuSeparatelyRenderingElementPatch::updateLayersAfterCompositingOrderChange()
{
    const QList<VivuLayerPtr> stack = layers();
    VivuLayerPtr below;
    // Runs from the last index down to 0, and each layer hears of the one visited just before it.
    // With three layers, index 2 gets none, index 1 gets layer 2, and index 0 gets layer 1.
    for (qint64 i = stack.size() - 1; i >= 0; --i) {
        const VivuLayerOwnedBaseNodePtr belowOutput = below ? below->outputNode() : nullptr;
        stack.at(i)->wasPlacedAboveLayer(below, belowOutput ? belowOutput->primeOutput() : nullptr);
        below = stack.at(i);
    }
}

std::shared_ptr<ZWCairoBitmap> VivuSeparatelyRenderingElementPatch::bitmap() const
{
    if (auto* canvasNode = dynamic_cast<VivuCanvasScriptableNode*>(m_contentNode.get()))
        return canvasNode->bitmap();
    // Only a content node of another kind is logged; with no node at all, null is returned
    // silently.
    if (m_contentNode)
        ZWLog(QStringLiteral("*** %s: content node doesn't produce a bitmap (%@)"), ZW_METHOD_NAME,
              m_contentNode->description());
    return nullptr;
}

void VivuSeparatelyRenderingElementPatch::encodeWithCoder(ZWCoder& coder) const
{
    VivuPatch::encodeWithCoder(coder);
    // Without a content node the key is left out, and initWithCoder then keeps whatever node the
    // patch already has.
    if (m_contentNode)
        coder.encodeObject(m_contentNode, kContentNodeKey);
}

bool VivuSeparatelyRenderingElementPatch::initWithCoder(ZWCoder& coder)
{
    if (!VivuPatch::initWithCoder(coder))
        return false;
    if (coder.containsValueForKey(kContentNodeKey)) {
        // A value that is not a VivuNode keeps the current node and skips contentNodeWasDecoded
        // without failing the decode.
        if (auto node = std::dynamic_pointer_cast<VivuNode>(coder.decodeObjectOfKind(kContentNodeKey, VivuNode::staticClassInfo()))) {
            m_contentNode = node;
            contentNodeWasDecoded();
        }
    }
    return true;
}
