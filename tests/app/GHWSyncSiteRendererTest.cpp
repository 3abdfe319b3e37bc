// The editor's page renderer on the real web engine: which addresses it loads, a page of an asset folder
// shown by a web content element on the canvas (its pixels against the colour the page paints), and a
// page that never answers, which gives no picture after the wait instead of holding the editor.

#include "CanvasTestHarness.h"
#include "QBTCanvasVendrilView.h"
#include "GHWSyncSiteRenderer.h"
#include "PixelTestSupport.h"
#include "QBTAssetFolderNode.h"
#include "QBTClipContainer.h"
#include "QBTDocument.h"
#include "QBTLayoutRule.h"
#include "QBTMenuFragment.h"
#include "QBTSingleClipContainer.h"
#include "QBTWebViewClip.h"
#include "VivuBitmapLayer.h"
#include "VivuImageSourceNode.h"
#include "ZWLog.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

namespace ghwsyncsiterenderer_test {

bool writeTextFile(const QString& path, const QByteArray& text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

// Installs the renderer for the test's life, with waits long enough for a loaded machine.
struct InstalledEngine {
    explicit InstalledEngine(GHWSyncSiteRenderer::Limits limits = GHWSyncSiteRenderer::Limits{60000, 60000})
    {
        GHWSyncSiteRenderer::install(limits);
    }
    ~InstalledEngine() { GHWSyncSiteRenderer::uninstall(); }
};

} // namespace ghwsyncsiterenderer_test

// Web addresses load; files only inside the asset folder shown, also through links; nothing else.
TEST(GHWSyncSiteRenderer, LoadsWebAddressesAndFilesOfTheAssetFolderOnly)
{
    using ghwsyncsiterenderer_test::writeTextFile;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString site = dir.filePath(QStringLiteral("site"));
    ASSERT_TRUE(QDir().mkpath(site + QStringLiteral("/pages")));
    ASSERT_TRUE(writeTextFile(site + QStringLiteral("/index.html"), "<p>in</p>"));
    ASSERT_TRUE(writeTextFile(site + QStringLiteral("/pages/a.html"), "<p>in</p>"));
    ASSERT_TRUE(writeTextFile(dir.filePath(QStringLiteral("secret.html")), "<p>out</p>"));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("secret.html")), site + QStringLiteral("/leak.html")));
    ASSERT_TRUE(QFile::link(site + QStringLiteral("/index.html"), site + QStringLiteral("/alias.html")));
    const auto file = [](const QString& path) { return QUrl::fromLocalFile(path); };
    const struct {
        QUrl url;
        QString folder;
        bool loads;
    } cases[] = {
        {QUrl(QStringLiteral("https://example.com/a?b=1")), QString(), true},
        {QUrl(QStringLiteral("http://127.0.0.1:8080/")), QString(), true},
        {QUrl(QStringLiteral("HTTP://example.com/")), site, true},
        {QUrl(QStringLiteral("http:///nohost")), QString(), false},
        {QUrl(QStringLiteral("data:text/html,<p>hi</p>")), site, false},
        {QUrl(QStringLiteral("javascript:alert(1)")), site, false},
        {QUrl(QStringLiteral("ftp://example.com/a")), site, false},
        {QUrl(QStringLiteral("not a url")), site, false},
        {file(site + QStringLiteral("/index.html")), site, true},
        {file(site + QStringLiteral("/pages/a.html")), site, true},
        {file(site + QStringLiteral("/alias.html")), site, true},
        {file(site + QStringLiteral("/index.html")), QString(), false},
        {file(dir.filePath(QStringLiteral("secret.html"))), site, false},
        {file(site + QStringLiteral("/../secret.html")), site, false},
        {file(site + QStringLiteral("/leak.html")), site, false},
        {file(site), site, false},
        {QUrl(QStringLiteral("file://otherhost") + site + QStringLiteral("/index.html")), site, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GHWSyncSiteRenderer::isAllowedAddress(c.url, c.folder), c.loads) << c.url.toString().toStdString();

    // A refused address is not loaded at all: no picture, and a line that says why.
    ZWLogCapture log;
    GHWSyncSiteRenderer renderer;
    renderer.setLocalFolder(site);
    renderer.setSourceURL(file(dir.filePath(QStringLiteral("secret.html"))).toString(), QSize(40, 40));
    EXPECT_TRUE(renderer.createImage().isNull());
    EXPECT_EQ(log.count(QStringLiteral("page renderer: refused to load")), 1);
    // Nothing pending: nothing to draw.
    EXPECT_TRUE(renderer.createImage().isNull());
}

// A web content element showing its asset folder's page: the canvas shows the page's colour in the
// element's frame, the page drawn at the element's size in web pixels.
TEST(GHWSyncSiteRenderer, TheCanvasShowsThePageOfTheAssetFolder)
{
    using ghwsyncsiterenderer_test::writeTextFile;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The page paints its upper half one colour and its lower half another.
    ASSERT_TRUE(writeTextFile(dir.filePath(QStringLiteral("start.html")),
                              "<html><body style='margin:0'>"
                              "<div style='position:fixed;left:0;top:0;width:100%;height:50%;"
                              "background:rgb(0,128,255)'></div>"
                              "<div style='position:fixed;left:0;top:50%;width:100%;height:50%;"
                              "background:rgb(255,160,0)'></div>"
                              "</body></html>"));
    ghwsyncsiterenderer_test::InstalledEngine engine;
    CanvasTestHarness harness(2);
    QBTMenuFragment& screen = harness.screen();
    screen.setDefaultScreenFormat(2);
    auto container =
        QBTClipContainer::create<QBTSingleClipContainer>(QStringLiteral("web"), &QBTWebViewClip::staticClassInfo());
    screen.addClipContainer(container);
    const auto web = std::dynamic_pointer_cast<QBTWebViewClip>(container->clipsAndGaps().value(0));
    ASSERT_TRUE(web);
    web->setContentSizeInPoints(QSizeF(60, 50));
    for (const auto& [edge, offset] : {std::pair{QBTLayoutEdgeLeft, 20.0}, std::pair{QBTLayoutEdgeTop, 30.0}}) {
        auto rule = QBTLayoutRule::layoutRuleForScreenEdge(edge);
        rule->setConstrainer(QBTLayoutConstrainerScreen);
        rule->setPointOffsetFromConstrainer(offset);
        web->addLayoutRule(rule);
    }
    auto folder = std::make_shared<QBTAssetFolderNode>(QStringLiteral("site"));
    folder->setFolderPath(dir.path());
    web->setAssetFolderNode(folder);
    web->setIndexFileName(QStringLiteral("start.html"));
    web->setWebEmbedType(QBTWebEmbedTypeAssetFolder);
    ZWLogCapture log;
    harness.layOutAndNotify();
    ASSERT_EQ(web->cachedSizes().size(), 1) << log.lines().join(QLatin1Char('\n')).toStdString();
    const QSize webSize = web->cachedSizes().first();
    const QSizeF shown = web->contentLayer()->imageSourceNode()->contentBounds().value_or(QRectF()).size();
    EXPECT_EQ(shown, QSizeF(webSize));
    EXPECT_EQ(webSize, QBTWebViewClip::evenWebSize(web->layoutFrame().size() / 2));

    // At 100 %, the screen's origin at the view's.
    harness.canvas()._setZoomIncrementFromNonMouse(0);
    harness.canvas().setPan(QPointF());
    CanvasTestHarness::runEventLoop();
    harness.canvas().renderNow(harness.canvas().vendrilView());
    harness.canvas().vendrilView()->drawNow();
    const QImage grab = EditorGrab(harness.canvas().vendrilView());
    const QRectF frame = web->layoutFrame();
    const auto near = [](uint32_t pixel, int r, int g, int b) {
        return std::abs(qRed(pixel) - r) <= 12 && std::abs(qGreen(pixel) - g) <= 12 && std::abs(qBlue(pixel) - b) <= 12;
    };
    const double scale = grab.devicePixelRatio();
    const auto at = [&](double x, double y) { return EditorGrabPixel(grab, QPoint(int(x * scale), int(y * scale))); };
    const QPointF upper(frame.center().x(), frame.top() + frame.height() / 4);
    const QPointF lower(frame.center().x(), frame.bottom() - frame.height() / 4);
    EXPECT_TRUE(near(at(upper.x(), upper.y()), 0, 128, 255)) << describeARGB(at(upper.x(), upper.y())).toStdString();
    EXPECT_TRUE(near(at(lower.x(), lower.y()), 255, 160, 0)) << describeARGB(at(lower.x(), lower.y())).toStdString();
    // Outside the frame, the screen's own white.
    EXPECT_TRUE(near(at(frame.left() - 6, frame.center().y()), 255, 255, 255));
}

// A server that takes the connection and never answers: the render gives up after its wait, logs it,
// caches nothing and leaves the element without a picture.
TEST(GHWSyncSiteRenderer, APageThatNeverAnswersGivesNoPictureAfterTheWait)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    QList<QTcpSocket*> held;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* socket = server.nextPendingConnection())
            held.append(socket);
    });
    ghwsyncsiterenderer_test::InstalledEngine engine(GHWSyncSiteRenderer::Limits{60000, 300});
    auto web = VivuLayer::create<QBTWebViewClip>(QStringLiteral("web"));
    const QString address = QStringLiteral("http://127.0.0.1:%1/slow.html").arg(server.serverPort());
    web->setWebURL(QUrl(address));
    ZWLogCapture log;
    web->applySuggestedLayoutSize(QSizeF(80, 60), 1);
    EXPECT_EQ(log.count(QStringLiteral("did not finish loading in time")), 1)
        << log.lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(log.count(QStringLiteral("could not render size 40 x 30, url ") + address), 1);
    EXPECT_TRUE(web->cachedSizes().isEmpty());
}
