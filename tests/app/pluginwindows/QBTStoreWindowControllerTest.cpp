/*
 * Tests the store window controller against a local HTTP server, with a scripted prompter and
 * every platform folder under a temporary root. The fixture wires the server, user defaults,
 * plug-in registry and controller together. The tests then drive the page with clicks and injected
 * JavaScript and check the recorded alerts, the server's request log, the pending-download list in
 * the user defaults and pixels grabbed from the window. They cover a free plug-in install,
 * navigation and new-window links, the bridge's answers, window sizing, retrying after error
 * answers, the pending-download offer, and template and status calls made without the window.
 */
#include "PlinthHttpTestServer.h"
#include "PlinthTestZip.h"
#include "QBTPluginController.h"
#include "QBTStoreWindowController.h"
#include "ZWBatchPrompter.h"
#include "ZWLog.h"
#include "ZWPlatformFolders.h"
#include "ZWPropertyList.h"
#include "ZWSegmentedControl.h"
#include "ZWSimpleBackgroundView.h"
#include "ZWUserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <gtest/gtest.h>

namespace storewindow_test {

// The store front: a red page with the free plug-in's button at the top left and links below it.
const char* const kStoreFront = R"HTML(<!DOCTYPE html>
<html><head><title>Store</title></head>
<body style="margin:0;background:#ff0000">
<button id="free" style="position:absolute;left:0;top:0;width:200px;height:100px"
  onclick="console.log('asking'); window.answers.push(TavrinStore.shouldInstall('gauge', JSON.stringify({free: true})));">Get</button>
<a id="more" href="/more" style="position:absolute;left:0;top:120px;width:200px;height:60px;display:block">More</a>
<a id="web" href="/outside" target="_blank" style="position:absolute;left:0;top:200px;width:200px;height:60px;display:block">Web</a>
<a id="data" href="about:blank#elsewhere" target="_blank" style="position:absolute;left:0;top:280px;width:200px;height:60px;display:block">Data</a>
<script>window.answers = [];</script>
</body></html>)HTML";

// Blue page served at /more: the in-store page that the "more" link leads to, and the page loaded
// directly at the end of the navigation test.
const char* const kMorePage = R"HTML(<!DOCTYPE html><html><head><title>More</title></head>
<body style="margin:0;background:#0000ff"><p>More plug-ins</p></body></html>)HTML";

// Builds the plug-in archive in memory: an XML Info.plist naming the package identifier and
// element type, plus a one-line script. PlinthWriteZip writes to a path, so the archive goes
// through a temporary folder and is read back before the folder is removed on return. Any write or
// open failure returns an empty array, which the server would then serve as an empty body.
QByteArray elementPluginZip()
{
    const QByteArray info = ZWPropertyList::dataFromPropertyList(
        QVariantMap{{QStringLiteral("CFBundleIdentifier"), QStringLiteral("org.test.gauge")},
                    {QStringLiteral("CFBundleName"), QStringLiteral("Gauge")},
                    {QStringLiteral("TavrinPluginTypeId"), QStringLiteral("com.tavrin.zavira.element")}},
        ZWPropertyListFormat::XML);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.zip"));
    if (!PlinthWriteZip(path, {{QStringLiteral("Gauge.plugin/Contents/Info.plist"), info},
                               {QStringLiteral("Gauge.plugin/Contents/Executables/Main.js"), "this.v = 1;\n"}}))
        return {};
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The colour at a point of the window's web view, as the window shows it.
QColor shownColor(QWidget* window, QWidget* view, QPoint inView)
{
    // grab() renders in device pixels while mapTo works in logical ones, so the mapped point is
    // scaled by the ratio; at ratio 2, view point (10, 10) at window offset (0, 0) reads image
    // pixel (20, 20).
    return window->grab().toImage().pixelColor(view->mapTo(window, inView) * window->devicePixelRatioF());
}

// Every folder in a temporary root, a scripted prompter, a local store server named by the user
// defaults (serving the store front and its pages), a plug-in registry and the store window.
class StoreWindowTest : public testing::Test {
protected:
    // Members are built in declaration order, so m_previousRoot captures the old override before
    // the body replaces it, and m_prompter already exists when m_scope is built from it.
    StoreWindowTest() : m_previousRoot(ZWPlatformFolders::baseFolderOverride()), m_scope(m_prompter)
    {
        ZWPlatformFolders::setBaseFolderOverride(m_root.path());
        // Clearing the standard defaults makes the next standardUserDefaults() call start from
        // nothing instead of reusing another test's values.
        ZWUserDefaults::setStandardUserDefaults(nullptr);
        // Points the controller at the local server; the routes below define everything that
        // server answers.
        ZWUserDefaults::standardUserDefaults()->setString(m_server.baseURL(), kQBTStoreServerBaseURLKey);
        QDir().mkpath(ZWPlatformFolders::documentsPath());
        QDir().mkpath(ZWPlatformFolders::temporaryPath());
        m_folders.userRoot = ZWPlatformFolders::homePath() + QStringLiteral("/Gorvane Zavira");
        m_folders.roots = {m_folders.userRoot};
        // A path inside the temporary root that this fixture never creates.
        m_services.defaultPluginArchivesPath = m_root.path() + QStringLiteral("/no-archives");
        m_registry = std::make_unique<QBTPluginController>(m_folders, m_services);
        // Gives the browser's automatic icon request a definite 404 answer.
        m_server.route("/favicon.ico", PlinthHttpTestServer::answer(404, "", "text/plain"));
        // Session token endpoint; hasSessionTokenFromServer() waits on this answer, and the retry
        // test counts calls to it.
        m_server.route("/api/sessions", PlinthHttpTestServer::answer(200, R"({"token":"tok","authenticated":true})"));
        m_server.route("/store", PlinthHttpTestServer::answer(200, kStoreFront, "text/html"));
        m_server.route("/more", PlinthHttpTestServer::answer(200, kMorePage, "text/html"));
        // Built after every route is in place and given the raw registry pointer, which is why the
        // destructor resets m_store before m_registry.
        m_store = std::make_unique<QBTStoreWindowController>(m_registry.get());
        // Retry interval and reload delay of 1 keep the error back-off test from waiting on real
        // delays.
        m_store->session()->setRetryInterval(1);
        m_store->setReloadDelay(1);
        // Records URLs instead of handing them to a browser, so the new-window test can check
        // exactly what would have left the store.
        m_store->setURLOpener([this](const QUrl& url) { m_opened << url; });
    }
    ~StoreWindowTest() override
    {
        // The store goes first because it holds a pointer to the registry; defaults and the folder
        // override are restored before m_root is destroyed after this body.
        m_store.reset();
        m_registry.reset();
        ZWUserDefaults::setStandardUserDefaults(nullptr);
        ZWPlatformFolders::setBaseFolderOverride(m_previousRoot);
    }

    // Opens the session and shows the window with the store front loaded.
    void showStore()
    {
        // Each step needs the one before it: the session id yields a token, the token lets the
        // window load the store front, and the wait ends only when the first load has finished and
        // nothing is still loading.
        m_store->setSessionId(QStringLiteral("S-1"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_store->hasSessionTokenFromServer(); }, 60000));
        m_store->showWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_store->window()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_store->finishedLoads() >= 1 && !m_store->isLoading(); }, 60000));
    }
    // QWebEngineView forwards input to its focus proxy, the widget that actually renders the page,
    // so clicks must target it and not the view.
    QWidget* pageWidget() const { return m_store->webView()->focusProxy(); }
    // Clicks the page where the user would.
    void clickPage(QPoint point)
    {
        QWidget* target = pageWidget();
        ASSERT_NE(target, nullptr);
        // Points are page coordinates; with the store front's absolute layout, y 50 hits the
        // button, 150 the "more" link, 230 the web link and 310 the about:blank link, all within
        // 200 px of the left edge.
        QTest::mouseClick(target, Qt::LeftButton, {}, point);
    }
    // runJavaScript answers asynchronously, so this waits up to 60 s for the callback; on a
    // timeout the EXPECT fails and an invalid QVariant comes back.
    QVariant evaluate(const QString& script)
    {
        QVariant result;
        bool answered = false;
        m_store->webView()->page()->runJavaScript(script, [&](const QVariant& value) {
            result = value;
            answered = true;
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return answered; }, 60000));
        return result;
    }
    // Keeps only alert records, in the order the prompter saw them, leaving out other prompt
    // kinds.
    QList<ZWAlert> alerts() const
    {
        QList<ZWAlert> list;
        for (const ZWBatchPrompter::Record& record : m_prompter->records()) {
            if (record.kind == ZWBatchPrompter::Record::Kind::Alert)
                list << record.alert;
        }
        return list;
    }
    int requestsFor(const QByteArray& path) const
    {
        int count = 0;
        for (const PlinthHttpRequest& request : m_server.requests())
            count += request.path == path ? 1 : 0;
        return count;
    }

    // Declared first so the temporary root exists before the constructor redirects the folders
    // into it and is removed only after every other member.
    QTemporaryDir m_root;
    QString m_previousRoot;
    std::shared_ptr<ZWBatchPrompter> m_prompter = std::make_shared<ZWBatchPrompter>();
    ZWPrompter::Scope m_scope;
    PlinthHttpTestServer m_server;
    QBTPluginFolders m_folders;
    QBTPluginController::Services m_services;
    std::unique_ptr<QBTPluginController> m_registry;
    std::unique_ptr<QBTStoreWindowController> m_store;
    QList<QUrl> m_opened;
};

// The download route is added before the page loads so the install triggered by the click finds
// it.
TEST_F(StoreWindowTest, AFreePluginClickedOnThePageIsAskedForQueuedDownloadedAndInstalledUnderTheOverlay)
{
    m_server.route("/download/item/gauge", PlinthHttpTestServer::answer(200, elementPluginZip(), "application/zip"));
    ZWLogCapture log;
    showStore();
    QWidget* window = m_store->window();
    QWebEngineView* view = m_store->webView();
    // 20 px in from the bottom-right corner lies well right of the 200 px wide elements, so it
    // samples bare page background that only the overlay can darken.
    const QPoint redArea(view->width() - 20, view->height() - 20);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownColor(window, view, redArea) == QColor(255, 0, 0); }, 60000));
    EXPECT_FALSE(m_store->downloadOverlay()->isVisible());

    // The overlay as it is while the download runs.
    QColor duringDownload;
    bool overlayShownDuringDownload = false;
    // Samples the overlay and colour at the moment processing turns on, since by the time the
    // install finishes the overlay is hidden again.
    QObject::connect(m_store->downloads(), &QBTStoreDownloads::processingChanged, window, [&](bool processing) {
        if (processing) {
            overlayShownDuringDownload = m_store->downloadOverlay()->isVisible();
            duringDownload = shownColor(window, view, redArea);
        }
    });
    // Answers are consumed in order: the first goes to the free-plug-in question, the second to
    // the success alert.
    m_prompter->answerButton(0); // "Install now"
    m_prompter->answerButton(0); // "Ok" on the success alert
    clickPage(QPoint(50, 50));

    // Registration and the end of processing are separate events, so both are awaited before
    // anything is checked.
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_registry->pluginWithPackageIdentifier(QStringLiteral("org.test.gauge")) != nullptr; }, 60000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_store->downloads()->isProcessing(); }, 60000));
    // The page got "false" at once: it does not go on by itself.
    EXPECT_EQ(evaluate(QStringLiteral("JSON.stringify(window.answers)")).toString(), QStringLiteral("[false]"));
    const QList<ZWAlert> shown = alerts();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0].messageText, QStringLiteral("This is a free plugin. Download it now?"));
    EXPECT_EQ(shown[0].buttons, (QStringList{QStringLiteral("Install now"), QStringLiteral("Don't install")}));
    EXPECT_TRUE(shown[1].messageText.startsWith(QStringLiteral("The plugin has been installed."))) << shown[1].messageText.toStdString();
    EXPECT_EQ(requestsFor("/download/item/gauge"), 1);
    // Queued in the user defaults while it ran, gone once installed.
    EXPECT_EQ(ZWUserDefaults::standardUserDefaults()->arrayForKey(kQBTStorePendingDownloadsKey), QVariantList());
    // Black at 0.7 over the red page while downloading; the page itself after.
    EXPECT_TRUE(overlayShownDuringDownload);
    // Black at 0.7 opacity over pure red leaves 255 × 0.3 = 76.5, so red is about 77 with 6 of
    // rounding slack, and green plus blue stay near zero.
    EXPECT_NEAR(duringDownload.red(), 77, 6);
    EXPECT_LE(duringDownload.green() + duringDownload.blue(), 6);
    EXPECT_FALSE(m_store->downloadOverlay()->isVisible());
    EXPECT_EQ(shownColor(window, view, redArea), QColor(255, 0, 0));
    // The page's console went to the application log.
    EXPECT_TRUE(QTest::qWaitFor([&] { return log.contains(QStringLiteral("Store web bridge log:  asking")); }, 60000))
        << log.lines().join(u'\n').toStdString();
}

TEST_F(StoreWindowTest, ReturnAndBackBringTheStoreFrontBackAndNewWindowsOpenOutsideForWebAddressesOnly)
{
    showStore();
    // The store front carries studio=1 and the session id set in showStore() as query parameters.
    const QString front = m_store->storeFrontURL().toString();
    EXPECT_EQ(front, m_server.baseURL() + QStringLiteral("/store?studio=1&session=S-1"));
    EXPECT_EQ(m_store->urlField()->text(), front);
    EXPECT_FALSE(m_store->returnToStoreButton()->isVisible());
    EXPECT_FALSE(m_store->loadProgressIndicator()->isVisible());
    // The window's size on this screen.
    EXPECT_EQ(m_store->window()->size(), QBTStoreWindowController::windowSizeForScreenHeight(QGuiApplication::primaryScreen()->geometry().height()));

    // ASSERT inside a lambda only leaves the lambda, so a failed wait here still lets the test go
    // on and fail the following checks.
    const auto followLink = [&] {
        const int before = m_store->finishedLoads();
        clickPage(QPoint(50, 150));
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_store->finishedLoads() > before && !m_store->isLoading(); }, 60000));
        EXPECT_EQ(m_store->urlField()->text(), m_server.baseURL() + QStringLiteral("/more"));
        EXPECT_TRUE(m_store->returnToStoreButton()->isVisible());
    };
    followLink();
    // After a single navigation only back is possible; segment 0 is back and segment 1 is forward.
    EXPECT_TRUE(m_store->backForwardControl()->isEnabledForSegment(0));
    EXPECT_FALSE(m_store->backForwardControl()->isEnabledForSegment(1));
    QTest::mouseClick(m_store->returnToStoreButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_store->urlField()->text() == front && !m_store->isLoading(); }, 60000));
    EXPECT_FALSE(m_store->returnToStoreButton()->isVisible());

    // Back goes to the store front and asks the server for it again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_store->finishedLoads() >= 3; }, 60000));
    followLink();
    // Counting store-front requests before going back shows that back asks the server again rather
    // than reusing the page it already had.
    const int frontRequests = requestsFor("/store");
    ZWSegmentedControl* backForward = m_store->backForwardControl();
    QTest::mouseClick(backForward, Qt::LeftButton, {}, backForward->segmentRect(0).center().toPoint());
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_store->urlField()->text() == front && requestsFor("/store") >= frontRequests + 1 && !m_store->isLoading(); }, 60000));
    // Going back is what enables forward, and its state may change after the load has finished.
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_store->backForwardControl()->isEnabledForSegment(1); }, 60000));

    // Links asking for new windows: web addresses go to the browser, anything else nowhere.
    QList<QUrl> requested;
    // The window is the context object, so this listener goes away with the window; it counts both
    // requests, including the about:blank one that never reaches the opener.
    QObject::connect(m_store->webView()->page(), &QWebEnginePage::newWindowRequested, m_store->window(),
                     [&requested](QWebEngineNewWindowRequest& request) { requested << request.requestedUrl(); });
    clickPage(QPoint(50, 230));
    clickPage(QPoint(50, 310));
    ASSERT_TRUE(QTest::qWaitFor([&] { return requested.size() == 2; }, 60000)) << requested.size();
    // Only the http link reaches the opener; the store stays on its front and the server is never
    // asked for /outside, because the opener records instead of loading.
    EXPECT_EQ(m_opened, QList<QUrl>{QUrl(m_server.baseURL() + QStringLiteral("/outside"))});
    EXPECT_EQ(m_store->urlField()->text(), front);
    EXPECT_EQ(requestsFor("/outside"), 0);

    // The page sees two methods and gets its answers at once: true unless a free plug-in is asked for
    // (no identifier; a description that is no JSON, a list, not free; a free one, declined).
    EXPECT_EQ(evaluate(QStringLiteral("Object.keys(window.TavrinStore).join(',')")).toString(), QStringLiteral("log,shouldInstall"));
    // Only console.log is routed: the page's other console calls still work.
    EXPECT_EQ(evaluate(QStringLiteral("console.error('e'); typeof console.error")).toString(), QStringLiteral("function"));
    // Clearing the records lets the count below see only the one question raised by the batch, and
    // the queued answer declines it.
    m_prompter->clearRecords();
    m_prompter->answerButton(1); // "Don't install"
    // Traced in order: an empty identifier, a description that is not JSON, a JSON list and
    // free:false all return true without asking; identifier 7 with free:true asks, gets "Don't
    // install" and returns false.
    EXPECT_EQ(evaluate(QStringLiteral("JSON.stringify([TavrinStore.shouldInstall('', '{\"free\":true}'), "
                                      "TavrinStore.shouldInstall('p', 'free'), TavrinStore.shouldInstall('p', '[{\"free\":true}]'), "
                                      "TavrinStore.shouldInstall('p', '{\"free\":false}'), TavrinStore.shouldInstall(7, '{\"free\":true}')])"))
                  .toString(),
              QStringLiteral("[true,true,true,true,false]"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return alerts().size() == 1; }, 60000));
    EXPECT_EQ(alerts()[0].messageText, QStringLiteral("This is a free plugin. Download it now?"));
    // A declined question queues nothing and never contacts the download endpoint for that
    // identifier.
    EXPECT_TRUE(m_store->downloads()->pendingDownloads().isEmpty());
    EXPECT_EQ(requestsFor("/download/item/7"), 0);

    // Another page of the maker loaded into the window (the help block's forum).
    const int moreRequests = requestsFor("/more");
    // loadPage shows any address on the server in the window, here the same /more page reached
    // before by the link.
    m_store->loadPage(QUrl(m_server.baseURL() + QStringLiteral("/more")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return requestsFor("/more") > moreRequests && !m_store->isLoading(); }, 60000));
    EXPECT_EQ(m_store->urlField()->text(), m_server.baseURL() + QStringLiteral("/more"));
}

TEST(StoreWindowSizeTest, WindowsAre820WideAndFourFifthsOfTheScreenWithinLimits)
{
    // Width is fixed at 820 and height is four fifths of the screen, held between 680 and 1050:
    // 700 → 560 rises to 680, 900 → 720, 1000 → 800, and 1600 → 1280 is capped at 1050.
    const struct {
        int screenHeight;
        QSize size;
    } cases[] = {{700, {820, 680}}, {900, {820, 720}}, {1600, {820, 1050}}, {1000, {820, 800}}};
    for (const auto& c : cases)
        EXPECT_EQ(QBTStoreWindowController::windowSizeForScreenHeight(c.screenHeight), c.size) << c.screenHeight;
}

TEST_F(StoreWindowTest, AShortErrorAnswerGetsANewTokenAndReloadsBackingOffUntilItGivesUp)
{
    // A 500 answer with a short text body counts as a failed store-front load.
    m_server.route("/store", PlinthHttpTestServer::answer(500, "Session expired", "text/plain"));
    m_store->setSessionId(QStringLiteral("S-1"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_store->hasSessionTokenFromServer(); }, 60000));
    // Counted after the first token so only the tokens requested by retries are measured.
    const int sessionsBefore = requestsFor("/api/sessions");
    m_store->showWindow();
    // Longer timeout because the controller backs off between attempts before it gives up.
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_store->hasGivenUp(); }, 120000));
    EXPECT_EQ(requestsFor("/store"), QBTStoreSession::kMaximumAttempts);
    // Every failure but the last asked for a new token.
    ASSERT_TRUE(QTest::qWaitFor([&] { return requestsFor("/api/sessions") == sessionsBefore + QBTStoreSession::kMaximumAttempts - 1; }, 60000));
    EXPECT_TRUE(m_store->downloadOverlay()->isVisible());
    EXPECT_EQ(m_store->downloadInfoHeader()->text(), QStringLiteral("The Tavrin Store is not available right now"));
    // Nothing more is tried.
    QTest::qWait(50);
    EXPECT_EQ(requestsFor("/store"), QBTStoreSession::kMaximumAttempts);

    // A full page is no failure; showing the window again starts over.
    m_server.route("/store", PlinthHttpTestServer::answer(200, kStoreFront, "text/html"));
    // Showing the window again starts a fresh round of attempts, so exactly one more store-front
    // request is expected.
    m_store->showWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return requestsFor("/store") == QBTStoreSession::kMaximumAttempts + 1 && !m_store->isLoading(); }, 60000));
    // The failure count is reset once a full page loads, which also hides the overlay and clears
    // the given-up state.
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_store->failedStoreFrontLoads() == 0; }, 60000));
    EXPECT_FALSE(m_store->downloadOverlay()->isVisible());
    EXPECT_FALSE(m_store->hasGivenUp());
}

} // namespace storewindow_test

namespace storewindow_test {

TEST_F(StoreWindowTest, DownloadsLeftPendingAreOfferedWhenTheWindowIsSetUp)
{
    // Seeded before the controller is replaced, so the new one finds an entry already pending.
    ZWUserDefaults::standardUserDefaults()->setObject(QVariantList{QStringLiteral("left")}, kQBTStorePendingDownloadsKey);
    // Assigning builds the new controller before the fixture's is destroyed; the new one gets
    // neither the fixture's URL opener nor its retry and reload settings.
    m_store = std::make_unique<QBTStoreWindowController>(m_registry.get());
    m_store->setPendingOfferDelay(1);
    m_store->setSessionId(QStringLiteral("S-1"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_store->hasSessionTokenFromServer(); }, 60000));
    // Until the window is set up nothing is downloaded.
    EXPECT_EQ(requestsFor("/download/item/left"), 0);
    m_prompter->answerButton(1); // "Don't install"
    // Just creating the window, without showing it, sets it up and triggers the offer after the
    // pending-offer delay.
    m_store->window();
    ASSERT_TRUE(QTest::qWaitFor([&] { return alerts().size() == 1; }, 60000));
    EXPECT_TRUE(alerts()[0].messageText.startsWith(QStringLiteral("You have some downloads from the Tavrin Store still pending.")));
    EXPECT_EQ(alerts()[0].buttons, (QStringList{QStringLiteral("Install now"), QStringLiteral("Don't install")}));
    // Declining the offer keeps the entry pending and downloads nothing.
    EXPECT_EQ(m_store->downloads()->pendingDownloads(), QStringList{QStringLiteral("left")});
    EXPECT_EQ(requestsFor("/download/item/left"), 0);
}

} // namespace storewindow_test

namespace storewindow_test {

// What the welcome window and the plug-in manager call: a template download that opens its project,
// and the plug-in status request, neither of which needs the window.
TEST_F(StoreWindowTest, TemplateDownloadsAndStatusRequestsGoThroughTheStoreWithoutItsWindow)
{
    m_store->setSessionId(QStringLiteral("S-1"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_store->hasSessionTokenFromServer(); }, 60000));
    QTemporaryDir zipDir;
    const QString zipPath = zipDir.filePath(QStringLiteral("t.zip"));
    // The archive holds the project bundle inside a top-level folder.
    ASSERT_TRUE(PlinthWriteZip(zipPath, {{QStringLiteral("Trip/Trip.tavrinproj/project.plist"), "template"}}));
    QFile zip(zipPath);
    ASSERT_TRUE(zip.open(QIODevice::ReadOnly));
    m_server.route("/download/template/t1", PlinthHttpTestServer::answer(200, zip.readAll(), "application/zip"));
    QStringList opened;
    // The opener records each path and returns a reference to the list as some non-null object;
    // the second member of the opener is left empty.
    m_store->downloads()->setOpener({[&opened](const QString& path, QString*) -> ZWObjectRef {
                                         opened << path;
                                         return ZWObjectRef(&opened);
                                     },
                                     {}});
    bool done = false;
    QString folder;
    // The completion reports the error, HTTP status and the folder the template was extracted
    // into; the EXPECTs inside run only when it is called.
    m_store->downloadTemplateId(QStringLiteral("t1"), QStringLiteral("Trip.zip"), [&](const std::optional<ZWError>& error, int status, const QString& f) {
        done = true;
        folder = f;
        EXPECT_FALSE(error);
        EXPECT_EQ(status, 200);
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 60000));
    // The folder reported is the template folder itself, the opener gets the project bundle inside
    // it, and the bundle's file must exist on disk.
    const QString project = QBTStoreDownloads::templateProjectFolder() + QStringLiteral("/Trip.tavrinproj");
    EXPECT_EQ(folder, QBTStoreDownloads::templateProjectFolder());
    EXPECT_EQ(opened, QStringList{project});
    EXPECT_TRUE(QFileInfo::exists(project + QStringLiteral("/project.plist")));

    // A 201 status shows that the status code reaches the callback unchanged rather than being
    // checked only for 200.
    m_server.route("/api/plugin-status", PlinthHttpTestServer::answer(201, R"({"plugins":[{"packageId":"a","version":3}]})"));
    done = false;
    // A static call, so it uses no controller instance and no window.
    QBTStoreWindowController::getStatusForPluginIds({QStringLiteral("a")}, [&](const std::optional<ZWError>& error, int status,
                                                                               const std::optional<QBTGenericWebReturnData>& data) {
        done = true;
        EXPECT_FALSE(error);
        EXPECT_EQ(status, 201);
        ASSERT_TRUE(data);
        EXPECT_EQ(data->contentDict.value(QStringLiteral("plugins")).toList().size(), 1);
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 60000));
}

} // namespace storewindow_test
