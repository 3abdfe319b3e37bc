/*
 * Keeps a web content element's source, either an address or the index file of an asset folder,
 * and shows a preview of it on the canvas. Changing the type, address, index name or folder
 * empties the size-keyed picture cache and asks for a layout. applySuggestedLayoutSize then calls
 * refreshPreview, which converts the size to web pixels, resolves the preview address, takes a
 * cached picture or renders one synchronously (falling back to a checkerboard), and hands it to
 * the bitmap layer that didCreateSubpatch adds. applyLayoutFrame scales that layer back by the
 * inverse web-pixel scale and centres it on the frame. Project change notifications let go of a
 * deleted folder or re-show a modified one.
 */
#include "QBTWebViewClip.h"

#include "KMPatterns.h"
#include "KMPixelBuffer.h"
#include "QBTAppPatchTraits.h"
#include "QBTAssetFolderNode.h"
#include "QBTCustomInteractEventAction.h"
#include "QBTDataSlotNode.h"
#include "QBTFragment.h"
#include "QBTSyncSiteRendering.h"
#include "TBNMutablePatch.h"
#include "VivuBitmapLayer.h"
#include "VivuImageSourceNode.h"
#include "VivuLayerTransformNode.h"
#include "VivuPatch.h"
#include "ZWKMPixelBuffer.h"
#include "ZWLog.h"
#include "ZWNotificationCenter.h"
#include "ZWPathConfinement.h"
#include "ZWStringFormat.h"

#include <QFileInfo>
#include <QUrl>
#include <algorithm>
#include <cmath>

ZW_DEFINE_CLASS_WITH_PROPERTIES(QBTWebViewClip, QBTClipBaseElement)

const QString QBTWebViewClip::kSetURLActionId = QStringLiteral("setURL");

namespace webviewclip_impl {

// Returns null when the layer has no transform node or has one of another kind; callers then leave
// the transform alone.
VivuLayerTransformNode* transformOf(const VivuLayer& layer)
{
    return dynamic_cast<VivuLayerTransformNode*>(layer.transformNode().get());
}

// Key for m_cache and m_failedRenders: QSize has no ordering for QMap, so the even-rounded size is
// keyed as a width, height pair.
QPair<int, int> cacheKey(const QSize& size)
{
    return {size.width(), size.height()};
}

} // namespace webviewclip_impl

QBTWebViewClip::QBTWebViewClip() = default;
QBTWebViewClip::~QBTWebViewClip() = default;

void QBTWebViewClip::defineProperties(ZWClassInfo& info)
{
    using C = QBTWebViewClip;
    info.addProperty("webEmbedType", &C::webEmbedType, &C::setWebEmbedType)
        .archived(QStringLiteral("QBT::webEmbedType"));
    // The address goes through encodeWebURL and decodeWebURL, so it is stored as text and, on
    // reading, passes through setWebURL.
    info.addProperty("webURL", &C::webURL, &C::setWebURL)
        .archived<C>(QStringLiteral("QBT::webURL"), &C::encodeWebURL, &C::decodeWebURL);
    info.addProperty("indexFileName", &C::indexFileName, &C::setIndexFileName)
        .archived(QStringLiteral("QBT::webIndexFileName"), ZWArchiveOption::WhenSet);
    info.addProperty("assetFolderNode", &C::assetFolderNode, &C::setAssetFolderNode)
        .archived(QStringLiteral("QBT::assetFolderNode"),
                  ZWArchiveOptions(ZWArchiveOption::Conditional) | ZWArchiveOption::WhenSet);
    info.addProperty("updatesContentFromDataSlot", &C::updatesContentFromDataSlot, &C::setUpdatesContentFromDataSlot)
        .archived(QStringLiteral("QBT::updatesContentFromDataSlot"));
    info.addProperty("contentUpdateSourceDataSlot", &C::contentUpdateSourceDataSlot, &C::setContentUpdateSourceDataSlot)
        .archived(QStringLiteral("QBT::contentUpdateSourceDataSlot"), ZWArchiveOption::Conditional);
}

ZWObjectPtr QBTWebViewClip::copyObject() const
{
    // The base copies the table's properties; the render cache and the renderer stay the original's.
    return QBTClipBaseElement::copyObject();
}

void QBTWebViewClip::encodeWithCoder(ZWCoder& coder) const
{
    // Base fields first, then the properties listed in defineProperties under their archive keys;
    // initWithCoder reads them back in the same order.
    QBTClipBaseElement::encodeWithCoder(coder);
    encodeProperties(coder, staticClassInfo());
}

bool QBTWebViewClip::initWithCoder(ZWCoder& coder)
{
    // The && stops at a failed base decode, so properties are only read into an element whose base
    // decoded.
    return QBTClipBaseElement::initWithCoder(coder) && decodeProperties(coder, staticClassInfo());
}

// --- what it shows

void QBTWebViewClip::setWebEmbedType(qint64 type)
{
    // An unchanged type returns early, so the cache survives.
    if (type == m_embedType)
        return;
    m_embedType = type;
    // The current source is re-applied through its setter, which empties the render cache and asks
    // for a layout, so the next refresh shows the new type's source; any type other than the
    // address takes the folder branch.
    if (type != QBTWebEmbedTypeURL)
        setAssetFolderNode(m_assetFolder);
    else
        setWebURL(m_url);
}

void QBTWebViewClip::encodeWebURL(ZWCoder& coder, const QString& key) const
{
    // An empty address writes nothing under the key.
    if (!m_url.isEmpty())
        coder.encodeString(m_url.toString(), key);
}

void QBTWebViewClip::decodeWebURL(ZWCoder& coder, const QString& key)
{
    const QString text = coder.decodeString(key);
    // An empty text does not call setWebURL, so the address the element already has is kept.
    if (!text.isEmpty())
        setWebURL(QUrl(text));
}

void QBTWebViewClip::setWebURL(const QUrl& url)
{
    // There is no early return for an equal address. Every call empties the cache and the
    // failed-render record, so a page that failed can be tried again by setting the same address.
    m_url = url;
    _invalidateWebRenderCache();
    setNeedsLayout(true);
}

void QBTWebViewClip::setIndexFileName(const QString& name)
{
    // QString compares a null and an empty string as equal, so the null check is what makes a
    // change between them still count.
    if (name == m_indexFileName && name.isNull() == m_indexFileName.isNull())
        return;
    m_indexFileName = name;
    _invalidateWebRenderCache();
    setNeedsLayout(true);
}

QString QBTWebViewClip::effectiveIndexFileName() const
{
    // Null and empty names both fall back to index.html, so they show the same file.
    return m_indexFileName.isEmpty() ? QStringLiteral("index.html") : m_indexFileName;
}

void QBTWebViewClip::setAssetFolderNode(const std::shared_ptr<QBTAssetFolderNode>& node)
{
    // Also called with the current node to force a re-render, as setWebEmbedType and
    // appPatchWasModified do.
    m_assetFolder = node;
    _invalidateWebRenderCache();
    setNeedsLayout(true);
}

QString QBTWebViewClip::contentUpdateSourceDataSlotName() const
{
    return m_sourceSlot ? m_sourceSlot->name() : QString();
}

bool QBTWebViewClip::isContentUpdateSourceDataSlotEqualTo(const ZWObject* slot) const
{
    // A null argument never matches, even when no source slot is set.
    return m_sourceSlot && m_sourceSlot.get() == slot;
}

// --- layers

void QBTWebViewClip::didCreateSubpatch()
{
    const std::shared_ptr<VivuPatch> patch = subpatch();
    // Without a subpatch there is nowhere to put the layer, and contentLayer keeps returning null.
    if (!patch)
        return;
    auto image = VivuLayer::create<VivuBitmapLayer>(QStringLiteral("image"));
    // Appended last, which is where contentLayer looks for it.
    patch->addLayer(image);
    // The centre point starts at the origin; applyLayoutFrame later moves it to the frame's
    // centre.
    if (VivuLayerTransformNode* transform = webviewclip_impl::transformOf(*image))
        transform->setCenterPoint(QPointF(0, 0));
}

void QBTWebViewClip::setupOwnedLayersIfNeeded()
{
    QBTClipBaseElement::setupOwnedLayersIfNeeded();
    const std::shared_ptr<VivuPatch> patch = subpatch();
    // A patch whose last layer is already a bitmap layer keeps its layers as they are.
    if (!patch || contentLayer())
        return;
    // A document with another layer layout: the element's own layer is made anew.
    for (const VivuLayerPtr& layer : patch->layers())
        patch->removeLayer(layer);
    // With every old layer gone, the new bitmap layer is the only one and so the last.
    didCreateSubpatch();
}

std::shared_ptr<VivuBitmapLayer> QBTWebViewClip::contentLayer() const
{
    const std::shared_ptr<VivuPatch> patch = subpatch();
    // The last layer cast to a bitmap layer. It is null when the patch is empty or the last layer
    // is of another kind, which setupOwnedLayersIfNeeded treats as a layout to rebuild.
    return patch && patch->layerCount() > 0 ? std::dynamic_pointer_cast<VivuBitmapLayer>(patch->layers().last())
                                            : nullptr;
}

// --- preview

QString QBTWebViewClip::_realURLForWebPreview() const
{
    // Any type other than the asset folder, unknown numbers included, shows the address text.
    if (m_embedType != QBTWebEmbedTypeAssetFolder)
        return webURLText();
    const QString folder = m_assetFolder ? m_assetFolder->folderPath() : QString();
    // A missing folder node or a folder with no path gives no address, without a log line.
    if (folder.isEmpty())
        return QString();
    if (!QFileInfo::exists(folder)) {
        ZWLog(QStringLiteral("** web clip '%@': asset folder '%@' path doesn't exist: %@"), name(),
              m_assetFolder->name(), folder);
        return QString();
    }
    // The index name is the designer's text: it must name a file inside the folder.
    const QString index = ZWConfinePath(folder, effectiveIndexFileName());
    // When the name leads out of the folder the confined path is empty, and the log shows the
    // plainly joined path instead, so the designer sees what was asked for.
    const QString shown = index.isEmpty() ? folder + QLatin1Char('/') + effectiveIndexFileName() : index;
    if (index.isEmpty() || !QFileInfo(index).isFile()) {
        ZWLog(QStringLiteral("** web clip '%@': asset folder '%@' index file doesn't exist: %@"), name(),
              m_assetFolder->name(), shown);
        return QString();
    }
    // A file URL, so the renderer loads the index like any other address.
    return QUrl::fromLocalFile(index).toString();
}

QSize QBTWebViewClip::evenWebSize(const QSizeF& size)
{
    // Each side is halved, rounded with halves away from zero, then doubled. For example, 301 x
    // 199.4 gives 150.5 → 151 → 302 and 99.7 → 100 → 200.
    return QSize(int(std::round(size.width() / 2) * 2), int(std::round(size.height() / 2) * 2));
}

std::shared_ptr<ZWKMPixelBuffer> QBTWebViewClip::_cachedPixbufWithSize(const QSizeF& size)
{
    // Sizes that round to the same even size share one entry, so small jitter in the layout size
    // does not start new renders.
    const QSize key = evenWebSize(size);
    const auto found = m_cache.constFind(webviewclip_impl::cacheKey(key));
    if (found == m_cache.constEnd())
        return nullptr;
    // Moving the hit to the end of the order list marks it as most recently used.
    m_cacheOrder.removeOne(key);
    m_cacheOrder.append(key);
    return found.value();
}

std::shared_ptr<ZWKMPixelBuffer> QBTWebViewClip::_renderAndCacheWebContentWithSize(const QSizeF& size,
                                                                                   const QString& url)
{
    const QSize key = evenWebSize(size);
    // The renderer is made once and kept. If creation fails it is tried again at the next render,
    // but the log line appears only once.
    if (!m_renderer) {
        m_renderer = QBTSyncSiteRendering::create();
        if (!m_renderer) {
            if (!m_loggedNoRenderer)
                ZWLog(QStringLiteral("** web clip '%@': no web page renderer, the page is not shown"), name());
            m_loggedNoRenderer = true;
            return nullptr;
        }
    }
    // Local files are loaded only from the asset folder shown.
    m_renderer->setLocalFolder(m_embedType == QBTWebEmbedTypeAssetFolder && m_assetFolder ? m_assetFolder->folderPath()
                                                                                          : QString());
    // The size given is the even-rounded web size, so the picture matches its cache key.
    m_renderer->setSourceURL(url, key);
    // The render turns the event loop, in which the project may let the element go: it lives on until
    // the render is over.
    const ZWObjectPtr keepAlive = weak_from_this().lock();
    // m_rendering tells a refreshPreview that re-enters during createImage to show what is at hand
    // and to ask for another layout afterwards.
    m_rendering = true;
    const QImage image = m_renderer->createImage();
    m_rendering = false;
    KMError error{};
    // A null image skips the conversion, so a failed render and a failed conversion both take the
    // failure branch.
    KMPixelBufferRef buffer = image.isNull() ? nullptr : KMPixelBufferCreateFromNSBitmapImageRep(image, &error);
    if (!buffer) {
        KMErrorFree(&error);
        ZWLog(QStringLiteral("** %s: could not render size %@, url %@"), ZW_METHOD_NAME,
              ZWFormat(QStringLiteral("%i x %i"), key.width(), key.height()), url);
        // A failed render may have waited seconds for an unreachable page: the same size is not tried
        // again at every layout, only after the source changes.
        if (m_failedRenders.size() >= kRenderCacheLimit)
            m_failedRenders.clear();
        // The record is keyed by size and stores the address, so renderFailedWithSize matches only
        // when that same address is asked for again.
        m_failedRenders.insert(webviewclip_impl::cacheKey(key), url);
        return nullptr;
    }
    // A success at this size clears an earlier failure recorded for it.
    m_failedRenders.remove(webviewclip_impl::cacheKey(key));
    auto pixbuf = ZWKMPixelBuffer::createWithKMPixelBuffer(buffer, false);
    // When the cache is full, the kRenderCacheEviction least recently used sizes go. With 21 and
    // 20, a full cache drops to 1 entry, then holds 2 after the insert.
    if (m_cache.size() >= kRenderCacheLimit) {
        for (int i = 0; i < kRenderCacheEviction && !m_cacheOrder.isEmpty(); ++i)
            m_cache.remove(webviewclip_impl::cacheKey(m_cacheOrder.takeFirst()));
    }
    m_cache.insert(webviewclip_impl::cacheKey(key), pixbuf);
    // removeOne keeps each size listed only once in the order list.
    m_cacheOrder.removeOne(key);
    m_cacheOrder.append(key);
    return pixbuf;
}

bool QBTWebViewClip::renderFailedWithSize(const QSizeF& size, const QString& url) const
{
    // Matches only when the same address failed at the same even size; another address at that
    // size is still rendered.
    const auto found = m_failedRenders.constFind(webviewclip_impl::cacheKey(evenWebSize(size)));
    return found != m_failedRenders.constEnd() && found.value() == url;
}

void QBTWebViewClip::_invalidateWebRenderCache()
{
    // All three are emptied together, so the order list never names a size missing from the cache.
    m_cache.clear();
    m_cacheOrder.clear();
    m_failedRenders.clear();
}

std::shared_ptr<ZWKMPixelBuffer> QBTWebViewClip::createCheckerboard(const QSize& size)
{
    KMError error{};
    // Each side is at least 1, so a zero or negative size still gives a one-pixel picture of white
    // and 0.9 grey squares of kCheckerboardTileSize.
    KMPixelBufferRef buffer = KMPatternCreateCheckerboardWithTileSizeAndColors(
        kCheckerboardTileSize, KMSizeMake(std::max(1, size.width()), std::max(1, size.height())),
        KMRGBAMake(1, 1, 1, 1), KMRGBAMake(0.9, 0.9, 0.9, 1), &error);
    // On failure the error is freed and null is returned; showPixbuf then clears the layer's
    // picture.
    if (!buffer) {
        KMErrorFree(&error);
        return nullptr;
    }
    return ZWKMPixelBuffer::createWithKMPixelBuffer(buffer, false);
}

bool QBTWebViewClip::holdingScreenIsInExport() const
{
    // Only a QBTFragment owner can report export; any other owner, or none, counts as not
    // exporting.
    const auto* fragment = dynamic_cast<const QBTFragment*>(ownerFragment());
    return fragment && fragment->inExport();
}

void QBTWebViewClip::applySuggestedLayoutSize(const QSizeF& size, QBTMobileScreenFormat format)
{
    QBTClipBaseElement::applySuggestedLayoutSize(size, format);
    // During export or a live resize the base layout still applies, but nothing is rendered and
    // the last picture stays shown.
    if (holdingScreenIsInExport() || m_inLiveResize)
        return;
    refreshPreview(size, format);
}

void QBTWebViewClip::refreshPreview(const QSizeF& size, QBTMobileScreenFormat format)
{
    // Stored first, so a nested refresh during a render leaves the newest size and format for the
    // outer call to compare against.
    m_lastSuggestedSize = size;
    m_lastFormat = format;
    // The scale is the inverse of real pixels per web pixel. With 2 real pixels per web pixel, a
    // 200 x 100 size renders at 100 x 50 web pixels.
    m_webPxScale = 1 / QBTMobileScreenFormatRealPixelsPerWebPixel(format);
    const QSizeF webSize = size * m_webPxScale;
    if (m_rendering) {
        // The renderer is turning the event loop for this element: this layout shows what is at hand and
        // lays out again once the page is in.
        m_layoutAfterRender = true;
        std::shared_ptr<ZWKMPixelBuffer> buffer = _cachedPixbufWithSize(webSize);
        showPixbuf(buffer ? buffer : createCheckerboard(evenWebSize(webSize)));
        return;
    }
    const QString url = _realURLForWebPreview();
    std::shared_ptr<ZWKMPixelBuffer> buffer;
    if (url.isEmpty()) {
        buffer = createCheckerboard(evenWebSize(webSize));
    } else {
        buffer = _cachedPixbufWithSize(webSize);
        // A cache miss renders only if this size and address have not failed before. A known
        // failure leaves buffer null and clears the layer, rather than waiting on a slow page
        // again.
        if (!buffer && !renderFailedWithSize(webSize, url)) {
            buffer = _renderAndCacheWebContentWithSize(webSize, url);
            // A checkerboard replaces the picture only when no renderer could be made; a failed
            // render with a working renderer leaves the layer empty.
            if (!buffer && !m_renderer)
                buffer = createCheckerboard(evenWebSize(webSize));
        }
    }
    // A refresh that ran during the render asked for one more layout, so one is scheduled. If that
    // nested call saw a newer size or format, the preview is refreshed for it instead of showing
    // this older picture.
    if (m_layoutAfterRender) {
        m_layoutAfterRender = false;
        setNeedsLayout(true);
        if (m_lastSuggestedSize != size || m_lastFormat != format) {
            refreshPreview(m_lastSuggestedSize, m_lastFormat);
            return;
        }
    }
    showPixbuf(buffer);
}

void QBTWebViewClip::showPixbuf(const std::shared_ptr<ZWKMPixelBuffer>& buffer)
{
    const std::shared_ptr<VivuBitmapLayer> layer = contentLayer();
    // Kept even without a layer, so m_shown is always the last picture asked for.
    m_shown = buffer;
    if (!layer)
        return;
    if (const std::shared_ptr<VivuImageSourceNode> source = layer->imageSourceNode()) {
        source->setKMPixelBuffer(buffer ? buffer->kmPixelBuffer() : nullptr);
        // Tells the layer its source changed so it draws the new picture.
        layer->ownedNodeWasModified(source);
    }
}

void QBTWebViewClip::applyLayoutFrame(const QRectF& frame)
{
    if (const std::shared_ptr<VivuBitmapLayer> layer = contentLayer()) {
        const std::shared_ptr<VivuImageSourceNode> source = layer->imageSourceNode();
        // Without a source or known content bounds, the bounds are empty and the anchor falls on
        // the origin.
        const QRectF bounds = source ? source->contentBounds().value_or(QRectF()) : QRectF();
        if (VivuLayerTransformNode* transform = webviewclip_impl::transformOf(*layer)) {
            // The picture's centre is pinned to the frame's centre and scaled by the inverse of
            // m_webPxScale, so a picture rendered in web pixels fills the frame in real pixels; at
            // scale 0.5 it is drawn twice as large.
            transform->setAnchorPoint(bounds.center());
            transform->setCenterPoint(frame.center());
            transform->setScaleX(1 / m_webPxScale);
            transform->setScaleY(1 / m_webPxScale);
            layer->ownedNodeWasModified(layer->transformNode());
        }
    }
    // The base applies the frame after the content transform has been set.
    QBTClipBaseElement::applyLayoutFrame(frame);
}

// --- project changes

void QBTWebViewClip::appPatchWasModified(const ZWNotification& notification)
{
    QBTClipBaseElement::appPatchWasModified(notification);
    const QBTFragmentTraits* fragment = ownerFragment();
    QBTAppPatchTraits* graph = fragment ? fragment->appPatch() : nullptr;
    // Only notifications whose object is this element's own project graph are handled.
    if (!graph || notification.object().identity() != ZWObjectRef(graph).identity())
        return;
    if (m_assetFolder) {
        // Only a graph that lists its nodes can tell that the folder is gone.
        if (const auto* nodes = dynamic_cast<const TBNMutablePatch*>(graph)) {
            const QList<TBNNodePtr>& all = nodes->allNodes();
            // Compared by pointer identity with the held folder node.
            const bool present = std::any_of(all.begin(), all.end(),
                                             [&](const TBNNodePtr& node) { return node.get() == m_assetFolder.get(); });
            if (!present) {
                ZWLog(QStringLiteral("%s -- asset folder has been deleted, clearing references"), ZW_METHOD_NAME);
                // Clearing empties the cache and asks for a layout, so the preview then shows a
                // checkerboard.
                setAssetFolderNode(nullptr);
            }
        }
    }
    if (m_embedType == QBTWebEmbedTypeAssetFolder && m_assetFolder) {
        // A change to the shown folder node itself re-applies it, emptying the cache so its files
        // are rendered again.
        const ZWObjectPtr modified = ZWObjectFromVariant(notification.userInfo().value(QStringLiteral("modifiedNode")));
        if (modified.get() == m_assetFolder.get())
            setAssetFolderNode(m_assetFolder);
    }
}

// --- actions

QList<std::shared_ptr<QBTCustomInteractEventAction>> QBTWebViewClip::publishedCustomInteractEventActions() const
{
    // Base actions come first; the setURL action is appended with this element as its target and
    // one text argument.
    QList<std::shared_ptr<QBTCustomInteractEventAction>> actions = QBTClipBaseElement::publishedCustomInteractEventActions();
    auto action = std::make_shared<QBTCustomInteractEventAction>(
        kSetURLActionId, std::const_pointer_cast<ZWObject>(shared_from_this()));
    action->setName(QStringLiteral("Set web URL"));
    action->setDisplayDescription(QStringLiteral("Changes the web page displayed in the element."));
    action->setTakesArgument(true);
    action->setArgumentDataType(QBTActionArgumentTypeText);
    actions.append(action);
    return actions;
}
