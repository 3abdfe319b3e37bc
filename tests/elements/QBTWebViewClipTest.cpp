#include "ElementStage.h"
#include "NestingTestSupport.h"
#include "PixelTestSupport.h"
#include "PlinthArchiveTestSupport.h"
#include "PlinthTestSupport.h"
#include "QBTAppPatchTraits.h"
#include "QBTAssetFolderNode.h"
#include "QBTCustomInteractEventAction.h"
#include "QBTDataSlotNode.h"
#include "QBTMenuFragment.h"
#include "QBTProjectNotifications.h"
#include "QBTProjectTypes.h"
#include "QBTSyncSiteRendering.h"
#include "QBTWebViewClip.h"
#include "TBNMutablePatch.h"
#include "VivuBitmapLayer.h"
#include "VivuImageSourceNode.h"
#include "VivuLayerTransformNode.h"
#include "ZWLog.h"
#include "ZWNotificationCenter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

// A project graph that lists its nodes, for the element's folder-deletion check.
class WebClipTestGraph : public TBNMutablePatch, public QBTAppPatchTraits {
    ZW_OBJECT(WebClipTestGraph, TBNMutablePatch)
public:
    QBTAppRootNodeTraits* rootNode() const override { return nullptr; }
    QBTLocalizationSheetTraits* localizationSheet() const override { return nullptr; }
};
ZW_DEFINE_CLASS(WebClipTestGraph, TBNMutablePatch)

class WebClipTestScreen : public FakeScreen {
    ZW_OBJECT(WebClipTestScreen, FakeScreen)
public:
    QBTAppPatchTraits* listedGraph = nullptr;
    QBTAppPatchTraits* appPatch() const override { return listedGraph; }
};
ZW_DEFINE_CLASS(WebClipTestScreen, FakeScreen)

namespace webviewclip_test {

// A renderer that records what it is asked and answers a plain picture of the size asked, or none.
struct Calls {
    QList<QPair<QString, QSize>> requests;
    int depth = 0;
    int deepest = 0;
    bool answer = true;
    std::function<void()> duringRender;
};

class FakeRenderer : public QBTSyncSiteRendering {
public:
    explicit FakeRenderer(Calls& calls) : m_calls(calls) {}
    void setSourceURL(const QString& url, const QSize& size) override { m_calls.requests.append({url, size}); }
    QImage createImage() override
    {
        ++m_calls.depth;
        m_calls.deepest = std::max(m_calls.deepest, m_calls.depth);
        if (auto during = std::exchange(m_calls.duringRender, nullptr))
            during();
        --m_calls.depth;
        if (!m_calls.answer)
            return QImage();
        QImage image(m_calls.requests.last().second, QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(200, 0, 0));
        return image;
    }

private:
    Calls& m_calls;
};

// Installs the fake for the test's life.
struct InstalledRenderer {
    Calls calls;
    InstalledRenderer()
    {
        QBTSyncSiteRendering::setFactory([this] { return std::make_unique<FakeRenderer>(calls); });
    }
    ~InstalledRenderer() { QBTSyncSiteRendering::setFactory(nullptr); }
};

constexpr QBTMobileScreenFormat kTwoPerWebPixel = 1;

QSizeF shownSize(const QBTWebViewClip& clip)
{
    return clip.contentLayer()->imageSourceNode()->contentBounds().value_or(QRectF()).size();
}


// The page is rendered at the element's size in web pixels, rounded to even sides, shown scaled back to
// the frame, and kept per size: a one-pixel change renders nothing, 22 sizes leave the 2 most recent.
TEST(WebViewClip, RendersThePagePerWebSize)
{
    ASSERT_EQ(QBTMobileScreenFormatRealPixelsPerWebPixel(kTwoPerWebPixel), 2.0);
    InstalledRenderer renderer;
    ElementStage stage(QSizeF(400, 700));
    auto clip = stage.place<QBTWebViewClip>(QStringLiteral("web"), QRectF(0, 0, 100, 100));
    ASSERT_TRUE(clip->contentLayer());
    clip->setWebURL(QUrl(QStringLiteral("https://example.com/")));
    clip->applySuggestedLayoutSize(QSizeF(375, 667), kTwoPerWebPixel);
    clip->applyLayoutFrame(QRectF(10, 20, 375, 667));
    ASSERT_EQ(renderer.calls.requests.size(), 1);
    EXPECT_EQ(renderer.calls.requests[0], qMakePair(QStringLiteral("https://example.com/"), QSize(188, 334)));
    EXPECT_EQ(shownSize(*clip), QSizeF(188, 334));
    auto* transform = dynamic_cast<VivuLayerTransformNode*>(clip->contentLayer()->transformNode().get());
    ASSERT_TRUE(transform);
    EXPECT_DOUBLE_EQ(transform->scaleX(), 2.0);
    EXPECT_DOUBLE_EQ(transform->scaleY(), 2.0);
    EXPECT_EQ(transform->centerPoint(), QPointF(197.5, 353.5));
    const auto rendered = renderRegion(*stage.screen->patch, QRectF(0, 0, 400, 700));
    ASSERT_TRUE(rendered);
    EXPECT_EQ(pixelAt(*rendered, 12, 22), 0xffc80000u);
    EXPECT_EQ(pixelAt(*rendered, 382, 684), 0xffc80000u);
    EXPECT_EQ(pixelAt(*rendered, 5, 5), 0u);

    clip->applySuggestedLayoutSize(QSizeF(376, 668), kTwoPerWebPixel);
    EXPECT_EQ(renderer.calls.requests.size(), 1);

    for (int i = 1; i <= 21; ++i)
        clip->applySuggestedLayoutSize(QSizeF(400 + 4 * i, 100), kTwoPerWebPixel);
    EXPECT_EQ(renderer.calls.requests.size(), 22);
    const QList<QSize> cached = clip->cachedSizes();
    EXPECT_EQ(cached.size(), 2);
    EXPECT_TRUE(cached.contains(QSize(242, 50)));

    // A new address empties the cache; a failed render caches nothing and shows no picture, and the
    // same size is not rendered again (an unreachable page would block every layout) until the address
    // changes. Another size is still tried.
    renderer.calls.answer = false;
    ZWLogCapture log;
    clip->setWebURL(QUrl(QStringLiteral("https://example.org/")));
    EXPECT_TRUE(clip->cachedSizes().isEmpty());
    for (const QSizeF& size : {QSizeF(376, 668), QSizeF(375, 667), QSizeF(376, 668)}) {
        clip->applySuggestedLayoutSize(size, kTwoPerWebPixel);
        clip->applyLayoutFrame(QRectF(QPointF(10, 20), size));
    }
    EXPECT_EQ(renderer.calls.requests.size(), 23);
    EXPECT_EQ(log.count(QStringLiteral("could not render size 188 x 334, url https://example.org/")), 1);
    EXPECT_TRUE(clip->cachedSizes().isEmpty());
    EXPECT_TRUE(shownSize(*clip).isEmpty());
    const auto failed = renderRegion(*stage.screen->patch, QRectF(0, 0, 400, 700));
    ASSERT_TRUE(failed);
    EXPECT_EQ(pixelAt(*failed, 200, 350), 0u);
    clip->applySuggestedLayoutSize(QSizeF(200, 200), kTwoPerWebPixel);
    EXPECT_EQ(renderer.calls.requests.size(), 24);

    renderer.calls.answer = true;
    clip->setWebURL(QUrl(QStringLiteral("https://example.org/")));
    clip->applySuggestedLayoutSize(QSizeF(376, 668), kTwoPerWebPixel);
    ASSERT_EQ(renderer.calls.requests.size(), 25);
    EXPECT_EQ(renderer.calls.requests.last(), qMakePair(QStringLiteral("https://example.org/"), QSize(188, 334)));
    EXPECT_EQ(shownSize(*clip), QSizeF(188, 334));
}

// Without an address, and without a renderer, the element shows white and light-grey squares of 64 web
// pixels; a missing renderer is logged once per element.
TEST(WebViewClip, CheckerboardWithoutAPage)
{
    for (const bool withRenderer : {true, false}) {
        SCOPED_TRACE(withRenderer);
        std::optional<InstalledRenderer> renderer;
        if (withRenderer)
            renderer.emplace();
        ElementStage stage(QSizeF(300, 300));
        auto clip = stage.place<QBTWebViewClip>(QStringLiteral("web"), QRectF(0, 0, 100, 100));
        ZWLogCapture log;
        if (!withRenderer)
            clip->setWebURL(QUrl(QStringLiteral("https://example.com/")));
        for (int i = 0; i < 2; ++i) {
            clip->applySuggestedLayoutSize(QSizeF(260 + 2 * i, 260), kTwoPerWebPixel);
            clip->applyLayoutFrame(QRectF(0, 0, 260 + 2 * i, 260));
        }
        if (renderer) {
            EXPECT_TRUE(renderer->calls.requests.isEmpty());
        }
        EXPECT_EQ(log.count(QStringLiteral("no web page renderer")), withRenderer ? 0 : 1);
        const auto rendered = renderRegion(*stage.screen->patch, QRectF(0, 0, 300, 300));
        ASSERT_TRUE(rendered);
        // Squares of 64 web pixels are 128 device pixels wide at this format.
        const uint32_t white = opaqueGrey(1), grey = opaqueGrey(0.9);
        for (const auto& [x, y, expected] : {std::tuple{5, 5, white}, {135, 5, grey}, {5, 135, grey}, {135, 135, white},
                                             {250, 250, white}}) {
            const uint32_t pixel = pixelAt(*rendered, x, y);
            EXPECT_NEAR(int(pixel & 0xff), int(expected & 0xff), 1) << x << "," << y;
            EXPECT_EQ(pixel >> 24, 0xffu) << x << "," << y;
        }
    }
}

// A layout that comes while the renderer turns the event loop drives no second render inside the first;
// it gets its page once the first ends. Live resizes render nothing.
TEST(WebViewClip, RendersOneAtATimeAndNotInLiveResize)
{
    InstalledRenderer renderer;
    ElementStage stage(QSizeF(300, 300));
    auto clip = stage.place<QBTWebViewClip>(QStringLiteral("web"), QRectF(0, 0, 100, 100));
    clip->setWebURL(QUrl(QStringLiteral("https://example.com/")));
    clip->setInLiveResize(true);
    clip->applySuggestedLayoutSize(QSizeF(200, 200), kTwoPerWebPixel);
    EXPECT_TRUE(renderer.calls.requests.isEmpty());
    clip->setInLiveResize(false);

    bool sawCheckerboard = false;
    renderer.calls.duringRender = [&] {
        clip->applySuggestedLayoutSize(QSizeF(100, 100), kTwoPerWebPixel);
        sawCheckerboard = shownSize(*clip) == QSizeF(50, 50);
    };
    clip->applySuggestedLayoutSize(QSizeF(200, 200), kTwoPerWebPixel);
    EXPECT_TRUE(sawCheckerboard);
    EXPECT_EQ(renderer.calls.deepest, 1);
    ASSERT_EQ(renderer.calls.requests.size(), 2);
    EXPECT_EQ(renderer.calls.requests[1].second, QSize(50, 50));
    EXPECT_EQ(shownSize(*clip), QSizeF(50, 50));
    EXPECT_EQ(clip->cachedSizes(), QList<QSize>({QSize(100, 100), QSize(50, 50)}));
}

// While its screen is being exported the element renders nothing (the layouts of an export would each
// wait for a page); once the export is over, the next layout renders.
TEST(WebViewClip, RendersNothingWhileItsScreenExports)
{
    InstalledRenderer renderer;
    NestingProject project(kTwoPerWebPixel);
    auto web = project.add<QBTWebViewClip>(*project.host, QStringLiteral("web"), QRectF(0, 0, 100, 60));
    ASSERT_TRUE(web);
    web->setWebURL(QUrl(QStringLiteral("https://example.com/")));
    project.host->setInExport(true);
    project.layOut();
    EXPECT_EQ(web->layoutFrame().size(), QSizeF(100, 60));
    EXPECT_TRUE(renderer.calls.requests.isEmpty());
    project.host->setInExport(false);
    web->setNeedsLayout(true);
    project.layOut();
    ASSERT_EQ(renderer.calls.requests.size(), 1);
    EXPECT_EQ(renderer.calls.requests[0].second, QSize(50, 30));
}

// The asset folder's index page: empty name → "index.html"; names that lead out of the folder show the
// checkerboard with the log line, even where the file they name exists.
TEST(WebViewClip, AssetFolderIndexPage)
{
    InstalledRenderer renderer;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("site"));
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const QString& path : {folder + QStringLiteral("/index.html"), dir.filePath(QStringLiteral("secret.html"))}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    ElementStage stage(QSizeF(300, 300));
    auto clip = stage.place<QBTWebViewClip>(QStringLiteral("web"), QRectF(0, 0, 100, 100));
    auto node = std::make_shared<QBTAssetFolderNode>(QStringLiteral("site"));
    node->setFolderPath(folder);
    clip->setWebURL(QUrl(QStringLiteral("https://example.com/")));
    clip->setAssetFolderNode(node);
    clip->setWebEmbedType(QBTWebEmbedTypeAssetFolder);
    clip->setIndexFileName(QStringLiteral(""));
    clip->applySuggestedLayoutSize(QSizeF(100, 100), kTwoPerWebPixel);
    ASSERT_EQ(renderer.calls.requests.size(), 1);
    EXPECT_EQ(renderer.calls.requests[0].first, QUrl::fromLocalFile(folder + QStringLiteral("/index.html")).toString());

    for (const QString& name : {QStringLiteral("../secret.html"), dir.filePath(QStringLiteral("secret.html")),
                                QStringLiteral("missing.html")}) {
        SCOPED_TRACE(name.toStdString());
        ZWLogCapture log;
        clip->setIndexFileName(name);
        clip->applySuggestedLayoutSize(QSizeF(100, 100), kTwoPerWebPixel);
        EXPECT_EQ(renderer.calls.requests.size(), 1);
        EXPECT_EQ(log.count(QStringLiteral("** web clip 'web': asset folder 'site' index file doesn't exist")), 1);
        EXPECT_EQ(shownSize(*clip), QSizeF(50, 50));
    }
    // Back to the address.
    clip->setWebEmbedType(QBTWebEmbedTypeURL);
    clip->applySuggestedLayoutSize(QSizeF(100, 100), kTwoPerWebPixel);
    EXPECT_EQ(renderer.calls.requests.last().first, QStringLiteral("https://example.com/"));
}

// A folder node deleted from the project is let go with a log line; a changed one is shown again.
TEST(WebViewClip, FollowsTheAssetFolderNode)
{
    registerClipTestTypes();
    InstalledRenderer renderer;
    QTemporaryDir dir;
    {
        QFile file(dir.filePath(QStringLiteral("index.html")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    auto graph = std::make_shared<WebClipTestGraph>();
    auto screen = std::make_shared<WebClipTestScreen>();
    screen->listedGraph = graph.get();
    auto container = std::make_shared<FakeContainer>();
    container->screen = screen;
    auto clip = VivuLayer::create<QBTWebViewClip>(QStringLiteral("web"));
    container->addElement(clip);
    auto node = std::make_shared<QBTAssetFolderNode>(QStringLiteral("site"));
    node->setFolderPath(dir.path());
    graph->addNode(node);
    clip->setAssetFolderNode(node);
    clip->setWebEmbedType(QBTWebEmbedTypeAssetFolder);
    // The folder's page does not render at first: the size is not tried again until the folder changes.
    renderer.calls.answer = false;
    clip->applySuggestedLayoutSize(QSizeF(100, 100), kTwoPerWebPixel);
    clip->applySuggestedLayoutSize(QSizeF(100, 100), kTwoPerWebPixel);
    EXPECT_EQ(renderer.calls.requests.size(), 1);
    renderer.calls.answer = true;

    auto post = [&](const ZWObjectPtr& sender) {
        ZWNotificationCenter::defaultCenter().post(kQBTDocumentAppPatchWasModifiedNotification, sender.get(),
                                                   QVariantMap{{QStringLiteral("modifiedNode"), ZWVariant(node)}});
    };
    post(graph);
    clip->applySuggestedLayoutSize(QSizeF(100, 100), kTwoPerWebPixel);
    EXPECT_EQ(renderer.calls.requests.size(), 2);
    ASSERT_EQ(clip->cachedSizes().size(), 1);
    post(graph);
    EXPECT_TRUE(clip->cachedSizes().isEmpty()); // changed: rendered again at the next layout
    EXPECT_EQ(clip->assetFolderNode(), node);

    // Another graph's notice is not the element's business.
    auto other = std::make_shared<WebClipTestGraph>();
    graph->deleteNode(node);
    ZWLogCapture log;
    post(other);
    EXPECT_EQ(clip->assetFolderNode(), node);
    post(graph);
    EXPECT_EQ(clip->assetFolderNode(), nullptr);
    EXPECT_EQ(log.count(QStringLiteral("asset folder has been deleted, clearing references")), 1);
    clip->applySuggestedLayoutSize(QSizeF(100, 100), kTwoPerWebPixel);
    EXPECT_EQ(shownSize(*clip), QSizeF(50, 50));
}

// The fields survive the archive and the copy; conditional references archived alone read as none; a
// copy shows the same page with an empty cache.
TEST(WebViewClip, ArchiveCopyAndAction)
{
    registerClipTestTypes();
    QBTProjectRegisterTypes();
    InstalledRenderer renderer;
    auto clip = VivuLayer::create<QBTWebViewClip>(QStringLiteral("web"));
    EXPECT_EQ(clip->displayableTypeString(), QStringLiteral("Web Content"));
    EXPECT_FALSE(clip->allowsContentEditing());
    EXPECT_TRUE(clip->wantsLayoutAfterResize());
    auto folder = std::make_shared<QBTAssetFolderNode>(QStringLiteral("site"));
    folder->setFolderPath(QStringLiteral("/nowhere"));
    auto slot = std::make_shared<QBTDataSlotNode>(QStringLiteral("address"));
    clip->setWebURL(QUrl(QStringLiteral("https://example.com/a b")));
    clip->setIndexFileName(QStringLiteral("start.html"));
    clip->setAssetFolderNode(folder);
    clip->setWebEmbedType(QBTWebEmbedTypeAssetFolder);
    clip->setUpdatesContentFromDataSlot(true);
    clip->setContentUpdateSourceDataSlot(slot);

    auto holder = PlinthRoundTripAll({clip, folder, slot});
    ASSERT_TRUE(holder);
    auto decoded = holder->at<QBTWebViewClip>(0);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->webEmbedType(), QBTWebEmbedTypeAssetFolder);
    EXPECT_EQ(decoded->webURL(), QUrl(QStringLiteral("https://example.com/a b")));
    EXPECT_EQ(decoded->indexFileName(), QStringLiteral("start.html"));
    EXPECT_EQ(decoded->assetFolderNode().get(), holder->at<ZWObject>(1).get());
    EXPECT_TRUE(decoded->updatesContentFromDataSlot());
    EXPECT_TRUE(decoded->isContentUpdateSourceDataSlotEqualTo(holder->at<ZWObject>(2).get()));
    EXPECT_EQ(decoded->contentUpdateSourceDataSlotName(), QStringLiteral("address"));

    // Alone, the references are written as none (the archive names no object for them).
    auto lone = PlinthUnarchiveAs<QBTWebViewClip>(PlinthArchive(clip));
    ASSERT_TRUE(lone);
    EXPECT_EQ(lone->assetFolderNode(), nullptr);
    EXPECT_EQ(lone->contentUpdateSourceDataSlot(), nullptr);
    EXPECT_EQ(lone->webURL(), QUrl(QStringLiteral("https://example.com/a b")));

    auto bare = PlinthReadArchiveWrittenAs<QBTWebViewClip>(QStringLiteral("QBTWebViewClip"), [](ZWCoder&) {});
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->webEmbedType(), QBTWebEmbedTypeURL);
    EXPECT_TRUE(bare->webURL().isEmpty());
    EXPECT_EQ(bare->assetFolderNode(), nullptr);

    // Copies, in both modes, show the page their original shows.
    for (const qint64 type : {qint64(QBTWebEmbedTypeAssetFolder), qint64(QBTWebEmbedTypeURL)}) {
        clip->setWebEmbedType(type);
        auto copy = std::dynamic_pointer_cast<QBTWebViewClip>(clip->copyObject());
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->webEmbedType(), type);
        EXPECT_EQ(copy->assetFolderNode(), folder);
        EXPECT_EQ(copy->contentUpdateSourceDataSlot(), slot);
        EXPECT_EQ(copy->_realURLForWebPreview(), clip->_realURLForWebPreview());
        EXPECT_TRUE(copy->cachedSizes().isEmpty());
    }

    const auto actions = clip->publishedCustomInteractEventActions();
    ASSERT_EQ(actions.size(), 1);
    EXPECT_EQ(actions[0]->identifier(), QStringLiteral("setURL"));
    EXPECT_EQ(actions[0]->owner(), clip);
    EXPECT_EQ(actions[0]->name(), QStringLiteral("Set web URL"));
    EXPECT_EQ(actions[0]->displayDescription(), QStringLiteral("Changes the web page displayed in the element."));
    EXPECT_TRUE(actions[0]->takesArgument());
    EXPECT_EQ(actions[0]->argumentDataType(), 0u);
}

} // namespace webviewclip_test
