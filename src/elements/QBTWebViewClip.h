#pragma once

#include "QBTClipBaseElement.h"

#include <QList>
#include <QMap>
#include <QSize>
#include <QString>
#include <QUrl>
#include <memory>

class QBTAssetFolderNode;
class QBTDataSlotNode;
class QBTSyncSiteRendering;
class VivuBitmapLayer;
class ZWKMPixelBuffer;

// What a web content element shows.
enum QBTWebEmbedType : qint64 {
    QBTWebEmbedTypeURL = 0,         // the web address
    QBTWebEmbedTypeAssetFolder = 1, // the index page of a folder of web files the project carries
};

// A rectangle of a screen that shows a web page: a web address, or the index page of an asset folder.
// On the canvas it shows the page itself, rendered offscreen at the element's size in web pixels by a
// QBTSyncSiteRendering and kept in a small cache of sizes, or a white and light-grey checkerboard without
// a page (or without a renderer). It publishes the action "setURL"; its address can also come from a
// data slot or a data-sheet column in the generated app. Its writer is QBTWebViewClipExport.
class QBTWebViewClip : public QBTClipBaseElement {
    ZW_OBJECT(QBTWebViewClip, QBTClipBaseElement)
public:
    static const QString kSetURLActionId; // "setURL"
    // Sizes the preview cache holds at most; when one more comes, the least recently used
    // kRenderCacheEviction go.
    static constexpr int kRenderCacheLimit = 21;
    static constexpr int kRenderCacheEviction = 20;
    static constexpr uint32_t kCheckerboardTileSize = 64;

    QBTWebViewClip();
    ~QBTWebViewClip() override;
    static void defineProperties(ZWClassInfo& info);

    QString displayableTypeString() const override { return QStringLiteral("Web Content"); }
    ZWObjectPtr copyObject() const override;
    void encodeWithCoder(ZWCoder& coder) const override;
    bool initWithCoder(ZWCoder& coder) override;

    // --- what it shows
    qint64 webEmbedType() const { return m_embedType; }
    // A new type re-applies the current source (folder or address), which empties the cache.
    void setWebEmbedType(qint64 type);
    // The address shown with type 0; an empty one for no address.
    QUrl webURL() const { return m_url; }
    void setWebURL(const QUrl& url);
    // The address as generated code and the page renderer take it; none for no address.
    QString webURLText() const { return m_url.isEmpty() ? QString() : m_url.toString(); }
    // The file inside the asset folder shown with type 1; none or empty means "index.html".
    QString indexFileName() const { return m_indexFileName; }
    void setIndexFileName(const QString& name);
    // The index file name the element shows and exports ("index.html" for none or empty).
    QString effectiveIndexFileName() const;
    std::shared_ptr<QBTAssetFolderNode> assetFolderNode() const { return m_assetFolder; }
    void setAssetFolderNode(const std::shared_ptr<QBTAssetFolderNode>& node);
    bool updatesContentFromDataSlot() const { return m_updatesFromSlot; }
    void setUpdatesContentFromDataSlot(bool value) { m_updatesFromSlot = value; }
    std::shared_ptr<QBTDataSlotNode> contentUpdateSourceDataSlot() const { return m_sourceSlot; }
    void setContentUpdateSourceDataSlot(const std::shared_ptr<QBTDataSlotNode>& slot) { m_sourceSlot = slot; }
    QString contentUpdateSourceDataSlotName() const;
    bool isContentUpdateSourceDataSlotEqualTo(const ZWObject* slot) const;

    // --- fixed answers
    bool allowsContentEditing() const override { return false; }
    bool wantsLayoutAfterResize() const override { return true; }
    bool canTakeValuesFromDataSheet() const override { return true; }

    // --- layers: one bitmap layer "image", the content layer
    void didCreateSubpatch() override;
    void setupOwnedLayersIfNeeded() override;
    std::shared_ptr<VivuBitmapLayer> contentLayer() const;

    // --- preview
    // The address of the page the canvas shows: the address with type 0; with type 1 a file URL of the
    // index file inside the asset folder, none (with a log line) when the folder or the file does not
    // exist or the index name leads out of the folder.
    QString _realURLForWebPreview() const;
    // Each side rounded to an even number (halves away from zero).
    static QSize evenWebSize(const QSizeF& size);
    // The cached picture for that size (even-rounded), or none; a hit makes the size the most recent.
    std::shared_ptr<ZWKMPixelBuffer> _cachedPixbufWithSize(const QSizeF& size);
    std::shared_ptr<ZWKMPixelBuffer> _renderAndCacheWebContentWithSize(const QSizeF& size, const QString& url);
    void _invalidateWebRenderCache();
    QList<QSize> cachedSizes() const { return m_cacheOrder; }
    // Whether a render of that size (even-rounded) of that address failed since the cache was last
    // emptied: such a size is not rendered again until the address, folder or index file changes.
    bool renderFailedWithSize(const QSizeF& size, const QString& url) const;
    double webPxScale() const { return m_webPxScale; }
    // Set by the editor while the user drags the element's size: layouts then render nothing.
    bool inLiveResize() const { return m_inLiveResize; }
    void setInLiveResize(bool value) { m_inLiveResize = value; }
    // The white and light-grey placeholder of 64-pixel squares over the size.
    static std::shared_ptr<ZWKMPixelBuffer> createCheckerboard(const QSize& size);

    void applySuggestedLayoutSize(const QSizeF& size, QBTMobileScreenFormat format) override;
    void applyLayoutFrame(const QRectF& frame) override;

    // --- project changes: a deleted asset folder is let go; a changed one is shown again
    void appPatchWasModified(const ZWNotification& notification) override;
    bool observesEveryProjectChange() const override { return true; }

    // --- actions
    QList<std::shared_ptr<QBTCustomInteractEventAction>> publishedCustomInteractEventActions() const override;

private:
    bool holdingScreenIsInExport() const;
    // The address is archived as its text.
    void encodeWebURL(ZWCoder& coder, const QString& key) const;
    void decodeWebURL(ZWCoder& coder, const QString& key);
    void refreshPreview(const QSizeF& size, QBTMobileScreenFormat format);
    void showPixbuf(const std::shared_ptr<ZWKMPixelBuffer>& buffer);

    qint64 m_embedType = QBTWebEmbedTypeURL;
    QUrl m_url;
    QString m_indexFileName;
    std::shared_ptr<QBTAssetFolderNode> m_assetFolder;
    bool m_updatesFromSlot = false;
    std::shared_ptr<QBTDataSlotNode> m_sourceSlot;

    // transient
    QMap<QPair<int, int>, std::shared_ptr<ZWKMPixelBuffer>> m_cache;
    QList<QSize> m_cacheOrder; // least recently used first
    // The sizes whose render failed, with the address that failed; emptied with the cache.
    QMap<QPair<int, int>, QString> m_failedRenders;
    std::unique_ptr<QBTSyncSiteRendering> m_renderer;
    std::shared_ptr<ZWKMPixelBuffer> m_shown;
    double m_webPxScale = 0.5;
    bool m_inLiveResize = false;
    bool m_rendering = false;
    bool m_layoutAfterRender = false;
    bool m_loggedNoRenderer = false;
    QSizeF m_lastSuggestedSize;
    QBTMobileScreenFormat m_lastFormat = 0;
};

using QBTWebViewClipPtr = std::shared_ptr<QBTWebViewClip>;
