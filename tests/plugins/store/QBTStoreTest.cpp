/*
 * Exercises the store session and the store downloads against a local HTTP test server whose
 * replies are queued before each action and consumed in order. The fixture moves every platform
 * folder into a temporary root and points the store base URL in the user defaults at that server.
 * It also keeps a batch prompter whose button answers are set in advance and whose records become
 * the checked alerts. makeStore builds the plug-in controller, then the session, then the
 * downloads that hold raw pointers to both; openSession must run before any step that needs a
 * token. Each test then runs the event loop through waitUntil and checks the recorded requests,
 * alerts, installed plug-ins, opened paths and leftover files.
 */
#include "PlinthHttpTestServer.h"
#include "PlinthTestSupport.h"
#include "PlinthTestZip.h"
#include "QBTPluginController.h"
#include "QBTStoreDownloads.h"
#include "QBTStoreSession.h"
#include "ZWBatchPrompter.h"
#include "ZWNotificationCenter.h"
#include "ZWPlatformFolders.h"
#include "ZWPropertyList.h"
#include "ZWUserDefaults.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <gtest/gtest.h>

namespace {

// Runs the event loop until `condition` holds (false after a generous time-out).
bool waitUntil(const std::function<bool()>& condition)
{
    // The condition is tested before the deadline, so one that already holds returns true at once.
    // Each pass waits up to 20 ms for events instead of spinning, and after 60000 ms the caller's
    // ASSERT fails rather than hanging the run.
    const QDeadlineTimer deadline(60000);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

// The type id every test bundle declares in its Info.plist; the install tests expect such bundles
// under the user root's "Element Plugins" folder.
const QString kElement = QStringLiteral("com.tavrin.zavira.element");

// A missing or unreadable file gives an empty array, the same as an empty file, so content checks
// fail instead of throwing.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Parent folders are created first, so nested paths such as a bundle's Contents/Executables can be
// written in one call. The ASSERT only ends this helper, not the calling test.
void writeFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(data);
}

// The identifier passed here is the one tests later look up with pluginWithPackageIdentifier; for
// example, pluginEntries for "Gauge" gives "org.test.gauge".
QByteArray infoPlist(const QString& identifier, const QString& name)
{
    return ZWPropertyList::dataFromPropertyList(QVariantMap{{QStringLiteral("CFBundleIdentifier"), identifier},
                                                            {QStringLiteral("CFBundleName"), name},
                                                            {QStringLiteral("TavrinPluginTypeId"), kElement}},
                                                ZWPropertyListFormat::XML);
}

// The entries of an element plug-in bundle "<prefix><name>.plugin".
QList<PlinthZipEntry> pluginEntries(const QString& prefix, const QString& name, const QByteArray& script = "this.v = 1;\n")
{
    // With prefix "Real/" and name "Gauge" the bundle is "Real/Gauge.plugin/", holding an
    // Info.plist with identifier "org.test.gauge" and a Main.js with `script`. The default script
    // is the text the install tests read back after copying.
    const QString bundle = prefix + name + QStringLiteral(".plugin/");
    return {{bundle + QStringLiteral("Contents/Info.plist"), infoPlist(QStringLiteral("org.test.") + name.toLower(), name)},
            {bundle + QStringLiteral("Contents/Executables/Main.js"), script}};
}

// PlinthWriteZip only writes to a path, so the archive is built in a temporary folder and read
// back before that folder is removed on return. A failed write yields an empty array.
QByteArray zipData(const QList<PlinthZipEntry>& entries)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.zip"));
    if (!PlinthWriteZip(path, entries))
        return {};
    return readFile(path);
}

// A privileged copier that refuses every rights request and fails every run; it is given to the
// controller in ARefusedAdministratorCopyShowsThePasswordText.
class RefusingCopier : public QBTPrivilegedCopier {
public:
    Rights requestRights(const QString&, const QString&, QString*) override { return Rights::Refused; }
    bool runWithRights(const QString&, const QStringList&) override { return false; }
};

// Every folder of the run in a temporary root, a batch prompter, a local store server named by the
// user defaults, a plug-in registry over the user's root, and the store session and downloads.
class StoreTest : public testing::Test {
protected:
    // m_previousRoot is read before the override is replaced, so the destructor can restore it.
    // m_scope is built from m_prompter, which is declared earlier and therefore already exists.
    StoreTest() : m_previousRoot(ZWPlatformFolders::baseFolderOverride()), m_scope(m_prompter)
    {
        // From here on, documents, temporary and home paths all lie under m_root, so tests can
        // list them and expect them empty without touching real folders.
        ZWPlatformFolders::setBaseFolderOverride(m_root.path());
        ZWUserDefaults::setStandardUserDefaults(nullptr);
        // Every session and download request now goes to m_server;
        // TheTokenIsSentOnlyOverHttpsOrToLoopback overrides this key before its own makeStore.
        ZWUserDefaults::standardUserDefaults()->setString(m_server.baseURL(), kQBTStoreServerBaseURLKey);
        // Both folders are created up front because tests list their contents and
        // createTemporaryFolder writes inside the temporary path.
        QDir().mkpath(documents());
        QDir().mkpath(ZWPlatformFolders::temporaryPath());
        // The user root lies under the home path; ARefusedAdministratorCopyShowsThePasswordText
        // replaces it with one outside home before makeStore.
        m_folders.userRoot = ZWPlatformFolders::homePath() + QStringLiteral("/Gorvane Zavira");
        m_folders.roots = {m_folders.userRoot};
        // A path under the root that the fixture never creates.
        m_services.defaultPluginArchivesPath = m_root.path() + QStringLiteral("/no-archives");
    }
    // Downloads are destroyed first, then the session, then the controller, because the downloads
    // object was given raw pointers to the other two. The user defaults and the folder override
    // are restored only after that.
    ~StoreTest() override
    {
        m_downloads.reset();
        m_session.reset();
        m_registry.reset();
        ZWUserDefaults::setStandardUserDefaults(nullptr);
        ZWPlatformFolders::setBaseFolderOverride(m_previousRoot);
    }

    // Tears down in the same order as the destructor before rebuilding, so a test may call this
    // once per case. Each rebuild reads the current user defaults and folders again; for example,
    // a pending queue stored under kQBTStorePendingDownloadsKey is picked up.
    void makeStore()
    {
        m_downloads.reset();
        m_session.reset();
        m_registry.reset();
        m_registry = std::make_unique<QBTPluginController>(m_folders, m_services);
        m_session = std::make_unique<QBTStoreSession>();
        // The retry interval and the expired-session delay are set to 1, so retries and
        // re-tokening finish well inside waitUntil's time-out.
        m_session->setRetryInterval(1);
        m_downloads = std::make_unique<QBTStoreDownloads>(m_session.get(), m_registry.get());
        m_downloads->setExpiredSessionDelay(1);
        // Nothing is really opened: project paths go to m_openedProjects and m_document stands for
        // the opened document, while plain files go to m_openedFiles.
        m_downloads->setOpener({[this](const QString& path, QString*) -> QObject* {
                                    m_openedProjects << path;
                                    return &m_document;
                                },
                                [this](const QString& path) { m_openedFiles << path; }});
    }
    // Opens a session whose token is "tok en".
    void openSession()
    {
        // The reply is queued before the id is set, because setting the id is what sends the
        // request. The token holds a space so download URLs can be checked for its escaping as
        // "tok%20en".
        m_server.enqueue(PlinthHttpTestServer::answer(200, R"({"token":"tok en","authenticated":true,"account":{"id":7}})"));
        m_session->setSessionId(QStringLiteral("S-1"));
        ASSERT_TRUE(waitUntil([&] { return m_session->hasSessionTokenFromServer(); }));
    }
    QString documents() const { return ZWPlatformFolders::documentsPath(); }
    QList<ZWAlert> alerts() const
    {
        // Only alert records are kept, in the order the prompter recorded them.
        QList<ZWAlert> list;
        for (const ZWBatchPrompter::Record& record : m_prompter->records()) {
            if (record.kind == ZWBatchPrompter::Record::Kind::Alert)
                list << record.alert;
        }
        return list;
    }
    // What is left in the temporary folder (downloads leave nothing).
    QStringList temporaryLeftovers() const
    {
        // Hidden entries are counted too, so a leftover dot-file also fails the check.
        return QDir(ZWPlatformFolders::temporaryPath()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    QString writeArchive(const QList<PlinthZipEntry>& entries)
    {
        // Each archive gets its own fresh folder under the temporary path. EXPECT instead of
        // ASSERT keeps the helper returning a path even when writing fails.
        const QString folder = ZWPlatformFolders::createTemporaryFolder(QStringLiteral("test"));
        const QString path = folder + QStringLiteral("/archive.zip");
        EXPECT_TRUE(PlinthWriteZip(path, entries));
        return path;
    }

    QTemporaryDir m_root;
    QString m_previousRoot;
    std::shared_ptr<ZWBatchPrompter> m_prompter = std::make_shared<ZWBatchPrompter>();
    // Declared after m_prompter because members are initialised in declaration order and the scope
    // is built from the prompter.
    ZWPrompter::Scope m_scope;
    PlinthHttpTestServer m_server;
    // m_folders and m_services are copied into the controller only in makeStore, so tests change
    // them before calling it.
    QBTPluginFolders m_folders;
    QBTPluginController::Services m_services;
    std::unique_ptr<QBTPluginController> m_registry;
    std::unique_ptr<QBTStoreSession> m_session;
    std::unique_ptr<QBTStoreDownloads> m_downloads;
    // Returned by the opener as the opened document; the template test observes notifications sent
    // for this object.
    QObject m_document;
    QStringList m_openedProjects;
    QStringList m_openedFiles;
};

// Two cases: an authenticated reply with an account, whose id 42 must be stored as the string
// "42", and an unauthenticated reply without one, after which no id is stored.
TEST_F(StoreTest, SessionReplyTakesTokenAccountAndStoresTheAccountId)
{
    struct Case {
        const char* reply;
        QVariantMap account;
        QString storedId;
    } cases[] = {
        {R"({"token":"T1","authenticated":true,"account":{"id":42,"email":"a@b.c"}})",
         {{QStringLiteral("id"), 42}, {QStringLiteral("email"), QStringLiteral("a@b.c")}}, QStringLiteral("42")},
        {R"({"token":"T2","authenticated":false})", {}, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        // The stored id is removed before each case so an earlier case's "42" cannot satisfy a
        // later expectation.
        ZWUserDefaults::standardUserDefaults()->removeObjectForKey(kQBTStoreAccountIdKey);
        makeStore();
        int posted = 0;
        // The token keeps the observer alive until the end of the loop body; it counts only
        // notifications sent by this case's session.
        const ZWNotificationToken token = ZWNotificationCenter::defaultCenter().observe(
            kQBTStoreDidLoadSessionDataNotification, ZWObjectRef(m_session.get()), [&posted](const ZWNotification&) { ++posted; });
        // The server's request log runs across cases, so this index picks out the request made by
        // this case.
        const qsizetype before = m_server.requests().size();
        m_server.enqueue(PlinthHttpTestServer::answer(200, c.reply));
        m_session->setSessionId(QStringLiteral("SESSION-ID"));
        ASSERT_TRUE(waitUntil([&] { return m_session->hasSessionTokenFromServer(); }));
        EXPECT_EQ(posted, 1);
        // The first reply contains "true" and the second only "false", so this gives the expected
        // authentication flag for each case.
        EXPECT_EQ(m_session->sessionAuthenticated(), QByteArray(c.reply).contains("true"));
        EXPECT_EQ(m_session->accountInfo(), c.account);
        EXPECT_EQ(ZWUserDefaults::standardUserDefaults()->stringForKey(kQBTStoreAccountIdKey), c.storedId);

        // The session request must be a JSON POST to /api/sessions carrying the session id given
        // above and a non-empty product id.
        const PlinthHttpRequest request = m_server.requests().at(before);
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.path, "/api/sessions");
        EXPECT_EQ(request.header("Content-Type"), "application/json");
        const QJsonObject body = QJsonDocument::fromJson(request.body).object();
        EXPECT_EQ(body.value(QStringLiteral("sessionId")).toString(), QStringLiteral("SESSION-ID"));
        EXPECT_FALSE(body.value(QStringLiteral("productId")).toString().isEmpty());
    }
    // The stored account travels with the next session request.
    ZWUserDefaults::standardUserDefaults()->setString(QStringLiteral("42"), kQBTStoreAccountIdKey);
    m_server.enqueue(PlinthHttpTestServer::answer(200, R"({"token":"T3"})"));
    // The wait checks for "T3" rather than for any token, because the session from the last case
    // already holds "T2".
    m_session->reloadSessionData();
    ASSERT_TRUE(waitUntil([&] { return m_session->sessionToken() == QStringLiteral("T3"); }));
    EXPECT_EQ(QJsonDocument::fromJson(m_server.requests().last().body).object().value(QStringLiteral("accountId")).toString(),
              QStringLiteral("42"));
}

TEST_F(StoreTest, FailingSessionRequestsBackOffAndStopAfterEightAttempts)
{
    // Doubling from the 30000 base: attempt 2 gives 60000 and attempt 5 gives 30000 × 16 = 480000.
    // Attempt 6 would give 960000, so the cap of 600000 applies from attempt 6 onward.
    EXPECT_EQ(QBTStoreSession::backOffInterval(30000, 1), 30000);
    EXPECT_EQ(QBTStoreSession::backOffInterval(30000, 2), 60000);
    EXPECT_EQ(QBTStoreSession::backOffInterval(30000, 5), 480000);
    EXPECT_EQ(QBTStoreSession::backOffInterval(30000, 6), 600000);
    EXPECT_EQ(QBTStoreSession::backOffInterval(30000, 7), 600000);

    makeStore();
    QString gaveUpMessage;
    // gaveUp is connected before the id is set, so its message is captured.
    QObject::connect(m_session.get(), &QBTStoreSession::gaveUp, [&gaveUpMessage](const QString& m) { gaveUpMessage = m; });
    // One failure per attempt: an answer left over would go to the reload below.
    for (int i = 0; i < QBTStoreSession::kMaximumAttempts; ++i)
        m_server.enqueue(PlinthHttpTestServer::answer(i % 2 ? 500 : 503, "busy"));
    // Every queued reply is a 503 or 500 failure, so the session retries until it gives up, with
    // exactly kMaximumAttempts requests logged.
    m_session->setSessionId(QStringLiteral("S-1"));
    ASSERT_TRUE(waitUntil([&] { return m_session->hasGivenUp(); }));
    EXPECT_EQ(m_server.requests().size(), QBTStoreSession::kMaximumAttempts);
    EXPECT_FALSE(gaveUpMessage.isEmpty());
    // After giving up the session neither holds a token nor is waiting for one.
    EXPECT_FALSE(m_session->hasSessionTokenFromServer());
    EXPECT_FALSE(m_session->isRequestingToken());

    // A readable status 200 whose data is not a session reply is only logged, never retried; a reload
    // starts again.
    m_server.enqueue(PlinthHttpTestServer::answer(200, "[1,2]"));
    // The ninth request is the one sent by this reload, after the eight failed attempts.
    m_session->reloadSessionData();
    // The first wait sees the request arrive; the second sees its reply handled. The failure count
    // is back at 0 and no token was taken from the array reply.
    ASSERT_TRUE(waitUntil([&] { return m_server.requests().size() == 9; }));
    ASSERT_TRUE(waitUntil([&] { return !m_session->isRequestingToken(); }));
    EXPECT_EQ(m_server.requests().size(), 9);
    EXPECT_FALSE(m_session->hasSessionTokenFromServer());
    EXPECT_EQ(m_session->failedAttempts(), 0);
}

TEST_F(StoreTest, TheTokenIsSentOnlyOverHttpsOrToLoopback)
{
    const struct {
        const char* url;
        bool allowed;
    } cases[] = {{"https://store.example/api", true}, {"http://127.0.0.1:8080/x", true}, {"http://localhost/x", true},
                 {"http://[::1]:80/x", true}, {"http://store.example/api", false}, {"http://10.0.0.1/x", false},
                 {"ftp://127.0.0.1/x", false}};
    for (const auto& c : cases)
        EXPECT_EQ(QBTStoreSession::mayCarryToken(QUrl(QString::fromLatin1(c.url))), c.allowed) << c.url;

    // A plain http address elsewhere gets nothing (the request is logged instead).
    ZWUserDefaults::standardUserDefaults()->setString(QStringLiteral("http://store.invalid"), kQBTStoreServerBaseURLKey);
    // The store is built after the base URL changes so the session reads the plain http address.
    makeStore();
    m_session->setSessionId(QStringLiteral("S-1"));
    EXPECT_FALSE(m_session->isRequestingToken());
    // One round of events lets any queued request go out before the server log is checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_server.requests().isEmpty());
}

TEST_F(StoreTest, QueuedItemAnswersDecideWhetherItStaysQueued)
{
    // The zip is built once and used only by the "a zip" case, which is the only case that
    // installs a plug-in.
    const QByteArray zip = zipData(pluginEntries(QString(), QStringLiteral("Gauge")));
    // 800 characters, so the expected informative text shows the first 500, then "... <rest not
    // shown>".
    const QByteArray longText(800, 'x');
    struct Case {
        const char* name;
        int status;
        QByteArray body;
        QByteArray contentType;
        bool staysQueued;
        QString alertMessageStart; // empty: no alert
        QString informative;       // the alert's informative text (empty: not compared)
    } cases[] = {
        {"server error", 503, "maintenance until noon", "text/plain", false, QStringLiteral("The download could not be completed."),
         QStringLiteral("(Error description: maintenance until noon)")},
        {"refused for now", 405, "not now", "text/plain", true, QStringLiteral("The download could not be completed."),
         QStringLiteral("(Error description: not now)")},
        {"nothing to send", 204, "", "text/plain", false, QString(), QString()},
        {"not for this user", 404, "", "text/plain", false, QStringLiteral("The download could not be completed."),
         QStringLiteral("(Error description: Not available for this user (404))")},
        {"another type", 200, "<html></html>", "text/html", false, QStringLiteral("The download could not be completed."), QString()},
        {"long message", 500, longText, "text/plain", false, QStringLiteral("The download could not be completed."),
         QStringLiteral("(Error description: %1... <rest not shown>)").arg(QString(500, QLatin1Char('x')))},
        {"a zip", 200, zip, "application/zip", false, QStringLiteral("The plugin has been installed."), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh store and session; the prompter is cleared after openSession so
        // only this download's alert is counted.
        makeStore();
        openSession();
        m_prompter->clearRecords();
        const qsizetype before = m_server.requests().size();
        m_server.enqueue(PlinthHttpTestServer::answer(c.status, c.body, c.contentType));
        // The id holds a slash and a space, which the expected target encodes as "item%2F1%20a";
        // the token is encoded the same way.
        m_downloads->addPendingDownload(QStringLiteral("item/1 a"));
        // With a session already open, adding an item starts processing at once.
        EXPECT_TRUE(m_downloads->isProcessing());
        ASSERT_TRUE(waitUntil([&] { return !m_downloads->isProcessing(); }));
        ASSERT_EQ(m_server.requests().size(), before + 1);
        EXPECT_EQ(m_server.requests().last().target, "/download/item/item%2F1%20a?token=tok%20en");
        // Of these answers only 405 keeps the item queued, both in memory and in the user
        // defaults. 204 drops it without an alert, and an empty 404 gets a fixed description.
        EXPECT_EQ(m_downloads->pendingDownloads(), c.staysQueued ? QStringList{QStringLiteral("item/1 a")} : QStringList());
        EXPECT_EQ(ZWUserDefaults::standardUserDefaults()->arrayForKey(kQBTStorePendingDownloadsKey).value_or(QVariantList()).size(),
                  c.staysQueued ? 1 : 0);
        const QList<ZWAlert> shown = alerts();
        if (c.alertMessageStart.isEmpty()) {
            EXPECT_TRUE(shown.isEmpty());
        } else {
            ASSERT_EQ(shown.size(), 1);
            EXPECT_TRUE(shown[0].messageText.startsWith(c.alertMessageStart)) << shown[0].messageText.toStdString();
            if (!c.informative.isEmpty()) {
                EXPECT_EQ(shown[0].informativeText, c.informative);
            }
        }
        EXPECT_EQ(m_registry->pluginWithPackageIdentifier(QStringLiteral("org.test.gauge")) != nullptr, QByteArray(c.name) == "a zip");
        // Every case, the failing ones included, leaves the temporary folder empty.
        EXPECT_EQ(temporaryLeftovers(), QStringList());
        // Clean for the next case.
        m_downloads.reset();
        ZWUserDefaults::standardUserDefaults()->removeObjectForKey(kQBTStorePendingDownloadsKey);
        QDir(m_folders.userRoot).removeRecursively();
    }
}

TEST_F(StoreTest, AnExpiredSessionGetsANewTokenAndTheItemIsTriedAgain)
{
    makeStore();
    openSession();
    // Replies are consumed in order: 403 for the first download, a new session reply, then the zip
    // for the retried download.
    m_server.enqueue(PlinthHttpTestServer::answer(403, "expired", "text/plain"));
    m_server.enqueue(PlinthHttpTestServer::answer(200, R"({"token":"second"})"));
    m_server.enqueue(PlinthHttpTestServer::answer(200, zipData(pluginEntries(QString(), QStringLiteral("Gauge"))), "application/zip"));
    // Button 0 is set in advance for the prompt shown while the retried download is handled.
    m_prompter->answerButton(0);
    m_downloads->addPendingDownload(QStringLiteral("p1"));
    ASSERT_TRUE(waitUntil([&] { return m_downloads->pendingDownloads().isEmpty() && !m_downloads->isProcessing(); }));
    const QList<PlinthHttpRequest> requests = m_server.requests();
    // Four requests: the session opened by openSession, the download with the old token, the new
    // session, and the download again with "second".
    ASSERT_EQ(requests.size(), 4);
    EXPECT_EQ(requests[1].target, "/download/item/p1?token=tok%20en");
    EXPECT_EQ(requests[2].path, "/api/sessions");
    EXPECT_EQ(requests[3].target, "/download/item/p1?token=second");
    EXPECT_TRUE(m_registry->pluginWithPackageIdentifier(QStringLiteral("org.test.gauge")));
}

TEST_F(StoreTest, TheQueueSurvivesARestartAndWaitsForTheToken)
{
    // The queue is written before makeStore, so the new downloads object loads "a" and "b" from
    // the user defaults.
    ZWUserDefaults::standardUserDefaults()->setObject(QVariantList{QStringLiteral("a"), QStringLiteral("b")}, kQBTStorePendingDownloadsKey);
    makeStore();
    EXPECT_EQ(m_downloads->pendingDownloads(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    // Both answered 204: removed one after the other once the session is open.
    m_server.enqueue(PlinthHttpTestServer::answer(200, R"({"token":"t"})"));
    m_server.enqueue(PlinthHttpTestServer::answer(204, ""));
    m_server.enqueue(PlinthHttpTestServer::answer(204, ""));
    // No download request is sent before a token exists. Opening the session sends request 0, then
    // "a" and "b" follow in queue order.
    m_session->setSessionId(QStringLiteral("S"));
    ASSERT_TRUE(waitUntil([&] { return m_downloads->pendingDownloads().isEmpty(); }));
    ASSERT_EQ(m_server.requests().size(), 3);
    EXPECT_EQ(m_server.requests()[1].path, "/download/item/a");
    EXPECT_EQ(m_server.requests()[2].path, "/download/item/b");
}

TEST_F(StoreTest, ArchivesInstallTheirPluginsAndPlaceInstructionsAndSamples)
{
    using Entries = QList<PlinthZipEntry>;
    // Any bundle under a folder whose name begins with "__" must be skipped, so "org.test.ghost"
    // is never installed.
    const Entries ignoredFolder = pluginEntries(QStringLiteral("__MACOSX/"), QStringLiteral("Ghost"));
    Entries realFolder = pluginEntries(QStringLiteral("Real/"), QStringLiteral("Gauge"));
    // A loose file beside the bundle is left in place.
    realFolder << PlinthZipEntry{QStringLiteral("Real/notes.txt"), "left alone"};
    Entries withPdf = pluginEntries(QString(), QStringLiteral("Gauge"));
    withPdf << PlinthZipEntry{QStringLiteral("Guide.pdf"), "%PDF-1.4 guide"};
    Entries withSample = withPdf;
    withSample << PlinthZipEntry{QStringLiteral("Sample.tavrinproj/project.plist"), "sample"};

    struct Case {
        const char* name;
        Entries entries;
        int answer;
        QStringList buttons;
        QStringList openedFiles;
        QStringList openedProjects;
    } cases[] = {
        {"a folder beginning with __ beside the real one", ignoredFolder + realFolder, 0, {QStringLiteral("Ok")}, {}, {}},
        {"a plug-in and instructions", withPdf, 1, {QStringLiteral("Ok"), QStringLiteral("Show Instructions")},
         {documents() + QStringLiteral("/Guide.pdf")}, {}},
        {"instructions and a sample", withSample, 2,
         {QStringLiteral("Ok"), QStringLiteral("Show Instructions"), QStringLiteral("Open Example Project")}, {},
         {documents() + QStringLiteral("/Sample.tavrinproj")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        makeStore();
        m_prompter->clearRecords();
        m_openedFiles.clear();
        m_openedProjects.clear();
        // Counts plug-in update notifications; exactly one is expected per installed archive.
        int announced = 0;
        const ZWNotificationToken token = ZWNotificationCenter::defaultCenter().observe(
            kQBTPluginsWereUpdatedNotification, {}, [&announced](const ZWNotification&) { ++announced; });
        m_prompter->answerButton(c.answer);
        QString message;
        // Starts as true so the test can see the call set it to false.
        bool authFailure = true;
        // Each archive holds one installable bundle and is expected to give 1, with no message and
        // no auth failure.
        EXPECT_EQ(m_downloads->unzipAndInstallDownload(writeArchive(c.entries), &message, &authFailure), 1);
        EXPECT_EQ(message, QString());
        EXPECT_FALSE(authFailure);
        EXPECT_TRUE(m_registry->pluginWithPackageIdentifier(QStringLiteral("org.test.gauge")));
        EXPECT_FALSE(m_registry->pluginWithPackageIdentifier(QStringLiteral("org.test.ghost")));
        // The bundle is copied under the user root's Element Plugins folder with its script
        // unchanged.
        EXPECT_EQ(readFile(m_folders.userRoot + QStringLiteral("/Element Plugins/Gauge.plugin/Contents/Executables/Main.js")),
                  "this.v = 1;\n");
        EXPECT_EQ(announced, 1);
        const QList<ZWAlert> shown = alerts();
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(shown[0].buttons, c.buttons);
        EXPECT_EQ(shown[0].messageText, QStringLiteral("The plugin has been installed. Thank you for choosing it from the store!"));
        EXPECT_TRUE(shown[0].informativeText.endsWith(QStringLiteral("please get in touch at:\nsupport@gorvane.example\n")));
        EXPECT_EQ(m_openedFiles, c.openedFiles);
        EXPECT_EQ(m_openedProjects, c.openedProjects);
        QDir(m_folders.userRoot).removeRecursively();
    }
    // The instructions copied by the second case still hold the archive's bytes.
    EXPECT_EQ(readFile(documents() + QStringLiteral("/Guide.pdf")), "%PDF-1.4 guide");
}

TEST_F(StoreTest, ATakenSampleNameGetsTheNextNumber)
{
    makeStore();
    // A plain file already named Sample.tavrinproj in documents takes the name.
    writeFile(documents() + QStringLiteral("/Sample.tavrinproj"), "mine");
    QList<PlinthZipEntry> entries = pluginEntries(QString(), QStringLiteral("Gauge"));
    entries << PlinthZipEntry{QStringLiteral("Sample.tavrinproj"), "from the store"};
    // The first install takes "Sample 2", the second "Sample 3", and the user's own file is never
    // overwritten.
    for (const QString& expected : {QStringLiteral("Sample 2.tavrinproj"), QStringLiteral("Sample 3.tavrinproj")}) {
        m_downloads->unzipAndInstallDownload(writeArchive(entries), nullptr, nullptr);
        EXPECT_EQ(readFile(documents() + QLatin1Char('/') + expected), "from the store") << expected.toStdString();
    }
    EXPECT_EQ(readFile(documents() + QStringLiteral("/Sample.tavrinproj")), "mine");
}

TEST_F(StoreTest, ARefusedAdministratorCopyShowsThePasswordText)
{
    // A user root outside the home folder is written only with administrator rights, which are refused.
    m_folders.userRoot = m_root.path() + QStringLiteral("/Shared/Gorvane Zavira");
    m_folders.roots = {m_folders.userRoot};
    m_services.privilegedCopier = std::make_shared<RefusingCopier>();
    makeStore();
    openSession();
    m_server.enqueue(PlinthHttpTestServer::answer(200, zipData(pluginEntries(QString(), QStringLiteral("Gauge"))), "application/zip"));
    m_downloads->addPendingDownload(QStringLiteral("p"));
    // The refusal ends processing with a single alert and no registered plug-in.
    ASSERT_TRUE(waitUntil([&] { return !m_downloads->isProcessing(); }));
    const QList<ZWAlert> shown = alerts();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].messageText.startsWith(QStringLiteral("Plugin could not be copied into place.\nAre you sure you entered your password correctly?")));
    EXPECT_EQ(shown[0].informativeText, QStringLiteral("(Error description: User did not give permission to copy plugin into place.)"));
    EXPECT_FALSE(m_registry->pluginWithPackageIdentifier(QStringLiteral("org.test.gauge")));
}

TEST_F(StoreTest, ATemplateInstallsItsPluginsAndOpensItsProjectUnderAFreeName)
{
    makeStore();
    openSession();
    // Templates go into this folder under documents, where a project named Trip is created first
    // so the template has to pick another name.
    const QString projectFolder = documents() + QStringLiteral("/Tavrin Zavira");
    writeFile(projectFolder + QStringLiteral("/Trip.tavrinproj/project.plist"), "taken");
    // Everything sits under "Trip/": a plug-in, the project and a PDF.
    QList<PlinthZipEntry> entries = pluginEntries(QStringLiteral("Trip/"), QStringLiteral("Gauge"));
    entries << PlinthZipEntry{QStringLiteral("Trip/Trip.tavrinproj/project.plist"), "template"}
            << PlinthZipEntry{QStringLiteral("Trip/Read me.pdf"), "%PDF"};
    m_server.enqueue(PlinthHttpTestServer::answer(200, zipData(entries), "application/zip"));
    int created = 0;
    // Counts creation notifications sent for m_document, the object the opener returns.
    const ZWNotificationToken token = ZWNotificationCenter::defaultCenter().observe(
        kQBTDocumentWasCreatedFromTemplateNotification, ZWObjectRef(&m_document), [&created](const ZWNotification&) { ++created; });
    m_prompter->answerButton(0); // "Yes, Show Instructions"
    bool done = false;
    std::optional<ZWError> error;
    QString folder;
    // The callback reports any error, the HTTP status and the folder the project went into.
    m_downloads->downloadTemplateId(QStringLiteral("t/1"), QStringLiteral("a&b.zip"),
                                    [&](const std::optional<ZWError>& e, int status, const QString& f) {
                                        done = true;
                                        error = e;
                                        folder = f;
                                        EXPECT_EQ(status, 200);
                                    });
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_FALSE(error) << (error ? error->description.toStdString() : "");
    EXPECT_EQ(folder, projectFolder);
    // The id "t/1" and the file name "a&b.zip" are escaped in the query as t%2F1 and a%26b.zip.
    EXPECT_EQ(m_server.requests().last().target, "/download/template/t%2F1?token=tok%20en&file=a%26b.zip");
    // The project is saved as "Trip 2" beside the existing one; the PDF goes to documents rather
    // than to the project folder, and both are opened.
    EXPECT_EQ(readFile(projectFolder + QStringLiteral("/Trip 2.tavrinproj/project.plist")), "template");
    EXPECT_EQ(readFile(projectFolder + QStringLiteral("/Trip.tavrinproj/project.plist")), "taken");
    EXPECT_EQ(m_openedProjects, QStringList{projectFolder + QStringLiteral("/Trip 2.tavrinproj")});
    EXPECT_EQ(m_openedFiles, QStringList{documents() + QStringLiteral("/Read me.pdf")});
    EXPECT_EQ(created, 1);
    EXPECT_TRUE(m_registry->pluginWithPackageIdentifier(QStringLiteral("org.test.gauge")));
    EXPECT_EQ(temporaryLeftovers(), QStringList());

    // A failing template download names the server's text.
    const struct {
        PlinthHttpTestServer::Reply reply;
        QString description;
    } failures[] = {{PlinthHttpTestServer::answer(410, "gone", "text/plain"), QStringLiteral("gone")},
                    {PlinthHttpTestServer::answer(200, "PK?", "text/plain"), QStringLiteral("Unknown content type for downloaded file")}};
    for (const auto& f : failures) {
        m_server.enqueue(f.reply);
        std::optional<ZWError> failure;
        bool answered = false;
        m_downloads->downloadTemplateId(QStringLiteral("t"), QStringLiteral("f"), [&](const std::optional<ZWError>& e, int, const QString&) {
            answered = true;
            failure = e;
        });
        ASSERT_TRUE(waitUntil([&] { return answered; }));
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->code, 2301);
        EXPECT_EQ(failure->description, f.description);
    }
}

TEST_F(StoreTest, AnUpdateReplacesTheInstalledPluginAndAnnouncesIt)
{
    // Gauge is written under the user root before makeStore, so the controller finds the old
    // version when it is built.
    const QString bundle = m_folders.userRoot + QStringLiteral("/Element Plugins/Gauge.plugin");
    writeFile(bundle + QStringLiteral("/Contents/Info.plist"), infoPlist(QStringLiteral("org.test.gauge"), QStringLiteral("Gauge")));
    writeFile(bundle + QStringLiteral("/Contents/Executables/Main.js"), "this.v = 1;\n");
    makeStore();
    openSession();
    const ZWObjectPtr old = m_registry->pluginWithPackageIdentifier(QStringLiteral("org.test.gauge"));
    ASSERT_TRUE(old);
    QList<ZWNotification> posted;
    const ZWNotificationToken token = ZWNotificationCenter::defaultCenter().observe(
        kQBTPluginsWereUpdatedNotification, {}, [&posted](const ZWNotification& n) { posted << n; });
    // Replies in order: a zip whose script sets v to 2, then an empty 404.
    m_server.enqueue(PlinthHttpTestServer::answer(200, zipData(pluginEntries(QString(), QStringLiteral("Gauge"), "this.v = 2;\n")),
                                                  "application/zip"));
    m_server.enqueue(PlinthHttpTestServer::answer(404, "", "text/plain"));
    QList<int> statuses;
    const QVariantMap entry{{QStringLiteral("packageId"), QStringLiteral("org.test.gauge")}, {QStringLiteral("version"), 2}};
    // One after the other: two requests in flight may be answered in either order.
    for (int i = 0; i < 2; ++i) {
        m_downloads->downloadUpdateForPluginWithInfo(entry, [&](const std::optional<ZWError>& e, int status, const QString&) {
            EXPECT_FALSE(e);
            statuses << status;
        });
        ASSERT_TRUE(waitUntil([&] { return statuses.size() == i + 1; }));
    }
    // A successful install reports status 0, not 200; the 404 is passed on without an error object
    // and is reported through an alert instead.
    EXPECT_EQ(statuses, (QList<int>{0, 404}));
    // Index 1 is the first update request, because index 0 was the session.
    const PlinthHttpRequest request = m_server.requests()[1];
    EXPECT_EQ(request.path, "/download/plugin-update");
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    EXPECT_EQ(body.value(QStringLiteral("token")).toString(), QStringLiteral("tok en"));
    EXPECT_EQ(body.value(QStringLiteral("plugin")).toObject().toVariantMap(), entry);

    EXPECT_EQ(readFile(bundle + QStringLiteral("/Contents/Executables/Main.js")), "this.v = 2;\n");
    const ZWObjectPtr fresh = m_registry->pluginWithPackageIdentifier(QStringLiteral("org.test.gauge"));
    ASSERT_GE(posted.size(), 1);
    // At least one notification must name the old plug-in as its object and the newly registered
    // one under "replacedWithPlugin".
    const auto replacement = std::find_if(posted.begin(), posted.end(), [&](const ZWNotification& n) {
        return n.object().as<ZWObject>() == old.get() && ZWObjectFromVariant(n.userInfo().value(QStringLiteral("replacedWithPlugin"))) == fresh;
    });
    EXPECT_NE(replacement, posted.end());
    const QList<ZWAlert> shown = alerts();
    ASSERT_EQ(shown.size(), 2); // the success alert, then the missing file
    EXPECT_EQ(shown[1].messageText, QStringLiteral("Plugin download is missing."));
}

TEST_F(StoreTest, DownloadsOverTheLimitAreStoppedAndLeaveNothing)
{
    makeStore();
    openSession();
    // The reply is 5000 bytes against a limit of 1000, so the download is stopped.
    m_downloads->setMaximumDownloadBytes(1000);
    m_server.enqueue(PlinthHttpTestServer::answer(200, QByteArray(5000, 'z'), "application/zip"));
    m_downloads->addPendingDownload(QStringLiteral("big"));
    ASSERT_TRUE(waitUntil([&] { return !m_downloads->isProcessing(); }));
    // The item is dropped from the queue with one alert, and neither the temporary folder nor
    // documents keep anything.
    EXPECT_TRUE(m_downloads->pendingDownloads().isEmpty());
    ASSERT_EQ(alerts().size(), 1);
    EXPECT_EQ(temporaryLeftovers(), QStringList());
    EXPECT_EQ(QDir(documents()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

TEST_F(StoreTest, PluginStatusRequestAnswers)
{
    // No session is opened; the status request is called directly on the session's network object.
    makeStore();
    struct Case {
        int status;
        QByteArray body;
        int expectedStatus;
        bool hasData;
    } cases[] = {{201, R"({"plugins":[{"packageId":"a","version":3}]})", 201, true},
                 {200, "not json", 500, false},
                 {502, R"({"plugins":[]})", 502, false}};
    for (const Case& c : cases) {
        m_server.enqueue(PlinthHttpTestServer::answer(c.status, c.body));
        bool done = false;
        QBTStoreSession::getStatusForPluginIds(m_session->network(), {QStringLiteral("a")},
                                               [&](const std::optional<ZWError>&, int status, const std::optional<QBTGenericWebReturnData>& data) {
                                                   done = true;
                                                   EXPECT_EQ(status, c.expectedStatus);
                                                   EXPECT_EQ(data.has_value(), c.hasData);
                                                   if (data) {
                                                       EXPECT_EQ(data->contentDict.value(QStringLiteral("plugins")).toList().size(), 1);
                                                   }
                                               });
        ASSERT_TRUE(waitUntil([&] { return done; }));
        // Each request body lists the one requested id under "pluginIds".
        EXPECT_EQ(QJsonDocument::fromJson(m_server.requests().last().body).object().value(QStringLiteral("pluginIds")).toArray().size(), 1);
    }
}

TEST_F(StoreTest, HostileArchivesAreRefusedWholeAndChangeNothing)
{
    makeStore();
    const struct {
        const char* file;
        const char* messageStart;
    } cases[] = {{"parent-and-absolute-entries.zip", "Decompression failed"},
                 {"link-entries.zip", "Decompression failed"},
                 {"compression-bomb.zip", "Decompression failed"},
                 {"ten-thousand-entries.zip", "Decompression failed"},
                 {"not-a-zip.zip", "Decompression failed"},
                 {"plugin-as-file-and-dot-names.zip", "Download did not contain any plugins"}};
    // Each fixture is copied into its own folder, so the test can check that no "unpacked" folder
    // is left beside the archive.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const QString folder = ZWPlatformFolders::createTemporaryFolder(QStringLiteral("hostile"));
        const QString archive = folder + QStringLiteral("/archive.zip");
        ASSERT_TRUE(QFile::copy(PlinthFixturePath(QStringLiteral("hostile/store_download/") + QString::fromLatin1(c.file)), archive));
        QString message;
        bool authFailure = false;
        // Every case is expected to give 0 with a message, install nothing and leave documents
        // empty.
        EXPECT_EQ(m_downloads->unzipAndInstallDownload(archive, &message, &authFailure), 0);
        EXPECT_TRUE(message.startsWith(QString::fromLatin1(c.messageStart))) << message.toStdString();
        EXPECT_FALSE(m_registry->pluginWithPackageIdentifier(QStringLiteral("org.test.gauge")));
        EXPECT_EQ(QDir(documents()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
        EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/unpacked")));
        QDir(folder).removeRecursively();
    }
    // Failures in this call are reported through the message only; no alert is shown.
    EXPECT_TRUE(alerts().isEmpty());
}

TEST_F(StoreTest, TheStorePagesInstallRequestQueuesFreePluginsOnlyWhenAccepted)
{
    makeStore();
    const struct {
        const char* name;
        QString productId;
        QString description;
        // `button` is the answer given when a question is expected; with -1, no question may
        // appear.
        int button; // -1: no question
        bool answer;
        QStringList queued;
    } cases[] = {
        {"no identifier", QString(), QStringLiteral(R"({"free":true})"), -1, true, {}},
        {"not JSON", QStringLiteral("p1"), QStringLiteral("free"), -1, true, {}},
        {"a JSON list", QStringLiteral("p1"), QStringLiteral(R"([{"free":true}])"), -1, true, {}},
        {"not free", QStringLiteral("p1"), QStringLiteral(R"({"free":false,"price":3})"), -1, true, {}},
        {"free, declined", QStringLiteral("p1"), QStringLiteral(R"({"free":true})"), 1, false, {}},
        {"free, accepted", QStringLiteral("p2"), QStringLiteral(R"({"free":true})"), 0, false, {QStringLiteral("p2")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_prompter->clearRecords();
        if (c.button >= 0)
            m_prompter->answerButton(c.button);
        EXPECT_EQ(m_downloads->shouldInstall(c.productId, c.description), c.answer);
        const QList<ZWAlert> shown = alerts();
        ASSERT_EQ(shown.size(), c.button >= 0 ? 1 : 0);
        if (c.button >= 0) {
            EXPECT_EQ(shown[0].messageText, QStringLiteral("This is a free plugin. Download it now?"));
            EXPECT_EQ(shown[0].buttons, (QStringList{QStringLiteral("Install now"), QStringLiteral("Don't install")}));
        }
        EXPECT_EQ(m_downloads->pendingDownloads(), c.queued);
    }
    // Without a session the accepted item waits in the user defaults; a restart offers it again.
    EXPECT_EQ(ZWUserDefaults::standardUserDefaults()->arrayForKey(kQBTStorePendingDownloadsKey), QVariantList{QStringLiteral("p2")});
    // The rebuilt downloads object reads the queue back; declining the offer (button 1) leaves it
    // unprocessed.
    makeStore();
    m_prompter->clearRecords();
    m_prompter->answerButton(1);
    m_downloads->offerPendingDownloads();
    ASSERT_EQ(alerts().size(), 1);
    EXPECT_TRUE(alerts()[0].messageText.startsWith(QStringLiteral("You have some downloads from the Tavrin Store still pending.")));
    EXPECT_FALSE(m_downloads->isProcessing());
    m_server.enqueue(PlinthHttpTestServer::answer(200, R"({"token":"t"})"));
    m_server.enqueue(PlinthHttpTestServer::answer(204, ""));
    // Once the session has a token, accepting the offer (button 0) downloads p2 with that token
    // and the 204 empties the queue.
    m_session->setSessionId(QStringLiteral("S"));
    m_prompter->answerButton(0);
    m_downloads->offerPendingDownloads();
    ASSERT_TRUE(waitUntil([&] { return m_downloads->pendingDownloads().isEmpty() && !m_downloads->isProcessing(); }));
    EXPECT_EQ(m_server.requests().last().target, "/download/item/p2?token=t");
}

} // namespace
