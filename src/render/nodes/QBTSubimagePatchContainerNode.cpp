/*
 * Holds a tiled patch and renders it, at the content size, into one pixel buffer that is then
 * served both as a single texture and as tiles until the node is marked for rendering.
 * kmPixelBuffer renders lazily through _renderSubpatchToPixbuf, while setNeedsRender and
 * _setTiledPatch drop the buffer so the next request renders again. setContentSize keeps the
 * patch's canvas size in step with the node's size. Copying and archiving go through the property
 * table that defineProperties sets up.
 */
#include "QBTSubimagePatchContainerNode.h"

#include "KMPixelBuffer.h"
#include "TBNOutput.h"
#include "VivuBitmapBaseNode.h"
#include "VivuRenderRequest.h"
#include "VivuTiledPatch.h"
#include "ZWCoder.h"
#include "ZWLog.h"

ZW_DEFINE_CLASS_WITH_PROPERTIES(QBTSubimagePatchContainerNode, VivuNode)

void QBTSubimagePatchContainerNode::defineProperties(ZWClassInfo& info)
{
    // notCopied keeps copyPropertiesFrom from sharing the patch; copyObject installs a deep copy
    // of it instead.
    info.addProperty("tiledPatch", &QBTSubimagePatchContainerNode::tiledPatchValue)
        .archived("VivuNode::tiledPatch", nullptr, &QBTSubimagePatchContainerNode::decodeTiledPatch)
        .notCopied();
    // A missing size decodes as 0 × 0, which leaves the node rendering nothing until a size of at
    // least 1 × 1 is set.
    info.addProperty("contentSize", &QBTSubimagePatchContainerNode::contentSize,
                     &QBTSubimagePatchContainerNode::setContentSize)
        .archived("VivuNode::contentSize")
        .whenMissing(QSizeF(0, 0));
}

QBTSubimagePatchContainerNode::QBTSubimagePatchContainerNode(const QString& name)
    : VivuNode(name), m_tiledPatch(std::make_shared<VivuTiledPatch>())
{
    _setOutputs({TBNOutput::create(QStringLiteral("rendered image"))});
    // Goes through setContentSize so the freshly made patch's canvas also becomes 200 × 200.
    setContentSize(QSizeF(200, 200));
}

QBTSubimagePatchContainerNode::~QBTSubimagePatchContainerNode()
{
    // The node owns the buffer it rendered, so it releases it here.
    KMPixelBufferRelease(m_pixbuf);
}

void QBTSubimagePatchContainerNode::_setTiledPatch(const std::shared_ptr<VivuTiledPatch>& patch)
{
    m_tiledPatch = patch;
    // A different patch makes the rendered picture stale.
    dropPicture();
}

void QBTSubimagePatchContainerNode::setContentSize(const QSizeF& size)
{
    m_contentSize = size;
    if (m_tiledPatch)
        m_tiledPatch->setCanvasSize(size);
}

void QBTSubimagePatchContainerNode::dropPicture() const
{
    KMPixelBufferRelease(m_pixbuf);
    // Cleared after release so that kmPixelBuffer sees no picture and renders afresh.
    m_pixbuf = nullptr;
}

void QBTSubimagePatchContainerNode::setNeedsRender()
{
    VivuNode::setNeedsRender();
    // The node behind the patch's composited-layers output is marked as well, so the contained
    // patch's own output is rendered again, not only this node's picture.
    const TBNOutputPtr output =
        m_tiledPatch ? m_tiledPatch->nodeOutputForOutputBinding(kVivuPatchPublishedOutput_CompositedLayers) : nullptr;
    if (auto* node = output ? dynamic_cast<VivuNode*>(output->owner()) : nullptr)
        node->setNeedsRender();
    dropPicture();
}

void QBTSubimagePatchContainerNode::invalidateCaches()
{
    VivuNode::invalidateCaches();
    if (m_tiledPatch)
        m_tiledPatch->invalidateCaches();
}

void QBTSubimagePatchContainerNode::_renderSubpatchToPixbuf() const
{
    // Counted even when the checks below leave nothing rendered.
    ++m_renderCount;
    dropPicture();
    // A node without a patch, or with a size under 1 in either dimension, keeps no picture; for
    // example 0.5 × 300 gives none, and since m_pixbuf stays null every later request tries again.
    if (!m_tiledPatch || !(m_contentSize.width() >= 1 && m_contentSize.height() >= 1))
        return;
    m_pixbuf = VivuCreatePixelBufferByRenderingPatchRegionAlone(*m_tiledPatch, QRectF(QPointF(0, 0), m_contentSize),
                                                                ZW_METHOD_NAME);
}

KMPixelBufferRef QBTSubimagePatchContainerNode::kmPixelBuffer() const
{
    // Lazy: the first request after a drop pays for the render.
    if (!m_pixbuf)
        _renderSubpatchToPixbuf();
    return m_pixbuf;
}

KMTextureRef QBTSubimagePatchContainerNode::kmTexture() const
{
    KMPixelBufferRef picture = kmPixelBuffer();
    return picture ? KMPixelBufferGetTexture(picture) : nullptr;
}

QVariant QBTSubimagePatchContainerNode::renderTileRegion(const QRectF& region, const QList<TBNArrayListRef>&,
                                                         QVariantMap&)
{
    // Tiles are cut from the one picture, whatever the inputs and the context hold.
    return VivuBitmapBaseNode::tileObjectWithRegion(kmPixelBuffer(), region, ZW_METHOD_NAME);
}

// --- copy and archive

ZWObjectPtr QBTSubimagePatchContainerNode::copyObject() const
{
    // When the base copy is not of this class, nothing is returned.
    auto copy = std::dynamic_pointer_cast<QBTSubimagePatchContainerNode>(VivuNode::copyObject());
    if (!copy)
        return nullptr;
    if (m_tiledPatch) {
        // If the deep copy does not come back as a tiled patch, the copy keeps the empty patch its
        // constructor made.
        if (auto patch = std::dynamic_pointer_cast<VivuTiledPatch>(m_tiledPatch->deepCopyWithAppliedMappingPtr(nullptr)))
            copy->_setTiledPatch(patch);
    }
    // Properties come after the patch is set, so the copied content size reaches the new patch's
    // canvas.
    copy->copyPropertiesFrom(*this);
    return copy;
}

void QBTSubimagePatchContainerNode::encodeWithCoder(ZWCoder& coder) const
{
    VivuNode::encodeWithCoder(coder);
    encodeProperties(coder, staticClassInfo());
}

bool QBTSubimagePatchContainerNode::initWithCoder(ZWCoder& coder)
{
    // Decoding stops at the base's failure; properties are read in the order defineProperties
    // gives them.
    return VivuNode::initWithCoder(coder) && decodeProperties(coder, staticClassInfo());
}

void QBTSubimagePatchContainerNode::decodeTiledPatch(ZWCoder& coder, const QString& key)
{
    std::shared_ptr<VivuTiledPatch> patch = coder.decodeObjectOfClass<VivuTiledPatch>(key);
    // An archive without a patch yields an empty one, so m_tiledPatch is not null when
    // updateOwnedLayers runs.
    _setTiledPatch(patch ? patch : std::make_shared<VivuTiledPatch>());
    m_tiledPatch->updateOwnedLayers();
}
