/*
 * Tests QBTMobilePreviewConnector against a local HTTP server whose replies are queued per test
 * and whose received requests can be read back. The fixture points the base address in the user
 * defaults at that server and fixes the installation identifier through a provider. TearDown
 * restores those static settings and the 30 s transfer timeout so they do not carry into later
 * tests. Outcome records what a completion handler received and runs the event loop until it
 * arrives. Covered are session and site requests, reply checks, timeouts, uploads, refused
 * addresses, archive decoding and the default installation identifier.
 */
#include "PlinthArchiveTestSupport.h"
#include "PlinthHttpTestServer.h"
#include "QBTMobilePreviewConnector.h"
#include "ZWClassRegistry.h"
#include "ZWCoder.h"
#include "ZWLog.h"
#include "ZWNetworkError.h"
#include "ZWUserDefaults.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <thread>

namespace {

// Requests send this identifier in upper case, so the checks compare against kInstallationUpper.
const QString kInstallation = QStringLiteral("6f9619ff-8b86-d011-b42d-00c04fc964ff");
const QString kInstallationUpper = kInstallation.toUpper();

// What a completion handler received.
struct Outcome {
    int calls = 0;
    std::optional<ZWError> error;
    int status = -1;
    std::optional<QVariantMap> object;
    // Whether the handler ran on the application's main thread.
    bool onMainThread = false;

    QBTMobilePreviewConnector::CompletionHandler handler()
    {
        // Each call overwrites the fields, so only calls reveals a second call.
        return [this](const std::optional<ZWError>& e, int s, const std::optional<QVariantMap>& o) {
            ++calls;
            error = e;
            status = s;
            object = o;
            onMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
        };
    }

    // Runs the event loop until the handler was called (at most 10 s).
    bool wait() const
    {
        QDeadlineTimer deadline(10000);
        while (calls == 0 && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
        // True only for exactly one call, so a handler called twice fails the check just as one
        // never called does.
        return calls == 1;
    }
};

class ConnectorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setBase(server.baseURL());
        QBTMobilePreviewConnector::setInstallationIdentifierProvider([] { return kInstallation; });
    }
    void TearDown() override
    {
        ZWUserDefaults::standardUserDefaults()->removeObjectForKey(kQBTCloudPreviewBaseURLDefaultsKey);
        QBTMobilePreviewConnector::setInstallationIdentifierProvider(nullptr);
        QBTMobilePreviewConnector::setTransferTimeoutMilliseconds(30000);
    }

    static void setBase(const QString& base)
    {
        ZWUserDefaults::standardUserDefaults()->setString(base, kQBTCloudPreviewBaseURLDefaultsKey);
    }

    std::shared_ptr<QBTMobilePreviewConnector> connectorWithSession(const QString& session)
    {
        auto connector = std::make_shared<QBTMobilePreviewConnector>();
        connector->setSessionId(session);
        return connector;
    }

    PlinthHttpTestServer server;
};

TEST_F(ConnectorTest, SessionRequestStoresTheIdentifierAndAnswersOnTheMainThread)
{
    server.enqueue(PlinthHttpTestServer::answer(200, R"({"sessionId":"abc"})"));
    auto connector = std::make_shared<QBTMobilePreviewConnector>();
    ZWLogCapture log;
    Outcome outcome;
    // Asked from another thread: the handler still runs on the main thread.
    std::thread([&] { connector->acquirePreviewSessionId(outcome.handler()); }).join();
    // The installation identifier is stored in upper case when the request starts, before any
    // reply.
    EXPECT_EQ(connector->associatedInstallationUUID(), kInstallationUpper);
    ASSERT_TRUE(outcome.wait());

    const QList<PlinthHttpRequest> requests = server.requests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, "/api/mobilepreview");
    EXPECT_EQ(requests[0].header("Content-Type"), "application/json");
    EXPECT_EQ(requests[0].body, R"({"installationUuid":")" + kInstallationUpper.toUtf8() + R"("})");

    EXPECT_TRUE(outcome.onMainThread);
    EXPECT_FALSE(outcome.error);
    // A successful session request reports status 0, not the HTTP 200.
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.object, (QVariantMap{{QStringLiteral("sessionId"), QStringLiteral("abc")}}));
    EXPECT_EQ(connector->sessionId(), QStringLiteral("abc"));
    // The preview address base is the server base followed by /preview/ and the session.
    EXPECT_EQ(connector->publishedPreviewURLBase(), server.baseURL() + QStringLiteral("/preview/abc"));
    EXPECT_TRUE(log.contains(QStringLiteral("acquirePreviewSessionId], status 200")));
    EXPECT_TRUE(log.contains(QStringLiteral("mobile preview session id is: abc")));
}

TEST_F(ConnectorTest, SiteRequestSendsItsKeysInOrderAndStoresTheSite)
{
    server.enqueue(PlinthHttpTestServer::answer(200, R"({"siteId":"site_9","extra":[1]})"));
    auto connector = std::make_shared<QBTMobilePreviewConnector>();
    ZWLogCapture log;
    Outcome outcome;
    connector->acquireSiteId(QStringLiteral("zz-site"), QStringLiteral("ana@example.com"), outcome.handler());
    ASSERT_TRUE(outcome.wait());

    const QList<PlinthHttpRequest> requests = server.requests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].path, "/api/pub");
    EXPECT_EQ(requests[0].header("Content-Type"), "application/json");
    // The body keys come in the order installationUuid, siteId, email, so the body is compared as
    // one string.
    EXPECT_EQ(requests[0].body, R"({"installationUuid":")" + kInstallationUpper.toUtf8()
                                    + R"(","siteId":"zz-site","email":"ana@example.com"})");
    EXPECT_FALSE(outcome.error);
    // Extra keys in the reply are ignored, and only siteId is stored.
    EXPECT_EQ(connector->siteId(), QStringLiteral("site_9"));
    const QString address = server.baseURL() + QStringLiteral("/u/site_9");
    EXPECT_EQ(connector->publishedSiteURLBase(), address);
    EXPECT_TRUE(log.contains(QStringLiteral("publish site id is: site_9 (url: ") + address + QLatin1Char(')')));
}

// Every reply that is not a 200 with an object holding an identifier (or none) fails with the status
// and keeps the stored session.
TEST_F(ConnectorTest, RepliesOtherThanAnIdentifierFailAndKeepTheStoredSession)
{
    // Over 2 MiB of padding around a valid identifier: a reply of this size must be refused even
    // though the identifier is good.
    const QByteArray twoMiB = R"({"sessionId":"abc","pad":")" + QByteArray(2 * 1024 * 1024, 'x') + R"("})";
    struct Case {
        const char* name;
        PlinthHttpTestServer::Reply reply;
        QString errorDomain; // empty: success
        int errorCode;
    };
    // Rejected identifiers include '../x', the empty string, 129 characters and a number. Only 'no
    // identifier' succeeds, handing back the object, and a cut connection fails in the network
    // domain.
    const Case cases[] = {
        {"an array", PlinthHttpTestServer::answer(200, "[1,2]"), kQBTCloudErrorDomain, 200},
        {"a server error", PlinthHttpTestServer::answer(500, R"({"sessionId":"abc"})"), kQBTCloudErrorDomain, 500},
        {"not JSON", PlinthHttpTestServer::answer(200, "<html>", "text/html"), kQBTCloudErrorDomain, 200},
        {"a path", PlinthHttpTestServer::answer(200, R"({"sessionId":"../x"})"), kQBTCloudErrorDomain, 200},
        {"empty", PlinthHttpTestServer::answer(200, R"({"sessionId":""})"), kQBTCloudErrorDomain, 200},
        {"129 characters", PlinthHttpTestServer::answer(200, R"({"sessionId":")" + QByteArray(129, 'a') + R"("})"),
         kQBTCloudErrorDomain, 200},
        {"a number", PlinthHttpTestServer::answer(200, R"({"sessionId":42})"), kQBTCloudErrorDomain, 200},
        {"2 MiB", PlinthHttpTestServer::answer(200, twoMiB), kQBTCloudErrorDomain, 200},
        {"no identifier", PlinthHttpTestServer::answer(200, R"({"other":1})"), QString(), 0},
        {"a cut reply", PlinthHttpTestServer::cut(), kZWNetworkErrorDomain, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.enqueue(c.reply);
        // Starting from session 'old' shows that neither a failure nor the success without an
        // identifier overwrites it.
        auto connector = connectorWithSession(QStringLiteral("old"));
        Outcome outcome;
        connector->acquirePreviewSessionId(outcome.handler());
        ASSERT_TRUE(outcome.wait());
        EXPECT_EQ(connector->sessionId(), QStringLiteral("old"));
        if (c.errorDomain.isEmpty()) {
            EXPECT_FALSE(outcome.error);
            EXPECT_EQ(outcome.object, (QVariantMap{{QStringLiteral("other"), 1}}));
            continue;
        }
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(outcome.error->domain, c.errorDomain);
        EXPECT_FALSE(outcome.object);
        // Cloud errors carry the HTTP status as both code and status, while network errors report
        // status 0.
        if (c.errorDomain == kQBTCloudErrorDomain) {
            EXPECT_EQ(outcome.error->code, c.errorCode);
            EXPECT_EQ(outcome.status, c.errorCode);
        } else {
            EXPECT_EQ(outcome.status, 0);
        }
    }
}

TEST_F(ConnectorTest, SilentServerEndsAfterTheTransferTimeout)
{
    // A 200 ms timeout keeps this test short, and the fixture restores 30 s afterwards.
    QBTMobilePreviewConnector::setTransferTimeoutMilliseconds(200);
    server.enqueue(PlinthHttpTestServer::silent());
    auto connector = std::make_shared<QBTMobilePreviewConnector>();
    Outcome outcome;
    connector->acquirePreviewSessionId(outcome.handler());
    ASSERT_TRUE(outcome.wait());
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->domain, kZWNetworkErrorDomain);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_FALSE(outcome.object);
}

TEST_F(ConnectorTest, UploadsPostTheFileToTheSessionOrSite)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("content.zip"));
    // The file starts with a zip signature and holds a zero byte, 0xff and CR LF, so any change
    // made by text handling would show in the byte-for-byte check.
    const QByteArray bytes = QByteArray("PK\x03\x04\0\xff\r\n", 8) + QByteArray(70000, '\x7f');
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();

    struct Case {
        bool isPreview;
        int replyStatus;
        QByteArray expectedPath;
    };
    // The preview upload goes to the session's path and the site upload to the site's. The 500
    // case shows that an upload reports the HTTP status without an error.
    for (const Case& c : {Case{true, 200, "/api/mobilepreview/abc"}, Case{false, 500, "/api/pub/site_9"}}) {
        SCOPED_TRACE(c.expectedPath.constData());
        server.enqueue(PlinthHttpTestServer::answer(c.replyStatus, "{}"));
        auto connector = connectorWithSession(QStringLiteral("abc"));
        connector->setSiteId(QStringLiteral("site_9"));
        connector->setAssociatedInstallationUUID(kInstallationUpper);
        Outcome outcome;
        connector->uploadFileAtPath(path, c.isPreview, outcome.handler());
        // Nothing is reported before the call returns, because the answer comes only through the
        // event loop.
        EXPECT_EQ(outcome.calls, 0);
        ASSERT_TRUE(outcome.wait());
        EXPECT_FALSE(outcome.error);
        EXPECT_EQ(outcome.status, c.replyStatus);
        EXPECT_FALSE(outcome.object);
        EXPECT_TRUE(outcome.onMainThread);

        const PlinthHttpRequest request = server.requests().constLast();
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.path, c.expectedPath);
        EXPECT_EQ(request.header("Content-Type"), "application/zip");
        EXPECT_EQ(request.header("X-Tavrin-InstallationUuid"), kInstallationUpper.toUtf8());
        EXPECT_EQ(request.body, bytes);
    }
}

TEST_F(ConnectorTest, UploadsThatCannotBeSentFailBeforeReturning)
{
    QTemporaryDir folder;
    const QString zip = folder.filePath(QStringLiteral("content.zip"));
    QFile file(zip);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("PK");
    file.close();

    struct Case {
        const char* name;
        QString installation;
        QString session;
        QString path;
        int code;
    };
    // Each case lacks one precondition: an installation identifier, a readable regular file, or a
    // session identifier that is not a path.
    const Case cases[] = {
        {"no installation", QString(), QStringLiteral("abc"), zip, kQBTCloudUploadNoInstallationError},
        {"a missing file", kInstallationUpper, QStringLiteral("abc"), folder.filePath(QStringLiteral("none.zip")),
         kQBTCloudUploadUnreadableFileError},
        {"a folder", kInstallationUpper, QStringLiteral("abc"), folder.path(), kQBTCloudUploadUnreadableFileError},
        {"no session", kInstallationUpper, QString(), zip, kQBTCloudUploadNoIdentifierError},
        {"a session that is a path", kInstallationUpper, QStringLiteral("../admin"), zip,
         kQBTCloudUploadNoIdentifierError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto connector = connectorWithSession(c.session);
        connector->setAssociatedInstallationUUID(c.installation);
        Outcome outcome;
        connector->uploadFileAtPath(c.path, true, outcome.handler());
        // These fail before returning: the handler has already run once, with no waiting.
        ASSERT_EQ(outcome.calls, 1);
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(outcome.error->domain, kQBTCloudUploadErrorDomain);
        EXPECT_EQ(outcome.error->code, c.code);
        EXPECT_EQ(outcome.status, 0);
    }
    // One pass of the event loop gives a stray request the chance to arrive, and none may.
    QCoreApplication::processEvents();
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(ConnectorTest, OnlyHttpsOrLoopbackAddressesAreAsked)
{
    ZWUserDefaults::standardUserDefaults()->removeObjectForKey(kQBTCloudPreviewBaseURLDefaultsKey);
    // With no stored base, the built-in https address is used.
    EXPECT_EQ(QBTMobilePreviewConnector::cloudBaseAddress(), QStringLiteral("https://cloud.gorvane.example"));

    // The port is the text after the last colon of the server's base URL.
    const QString port = server.baseURL().section(QLatin1Char(':'), -1);
    // Refused bases are plain http to a non-loopback host, another scheme even on loopback, and a
    // loopback base carrying a query.
    for (const QString& base : {QStringLiteral("http://example.com"), QStringLiteral("ftp://127.0.0.1:") + port,
                                QStringLiteral("http://127.0.0.1:") + port + QStringLiteral("/?q=1")}) {
        SCOPED_TRACE(base.toStdString());
        setBase(base);
        auto connector = connectorWithSession(QStringLiteral("abc"));
        connector->setAssociatedInstallationUUID(kInstallationUpper);
        Outcome acquired;
        connector->acquirePreviewSessionId(acquired.handler());
        Outcome uploaded;
        // The test binary itself serves as an existing file to upload.
        connector->uploadFileAtPath(QCoreApplication::applicationFilePath(), true, uploaded.handler());
        for (Outcome* outcome : {&acquired, &uploaded}) {
            ASSERT_TRUE(outcome->wait());
            ASSERT_TRUE(outcome->error);
            EXPECT_EQ(outcome->error->domain, kQBTCloudErrorDomain);
            // A refused address fails in the cloud domain with code 0 and status 0, before any
            // request is sent.
            EXPECT_EQ(outcome->error->code, 0);
            EXPECT_EQ(outcome->status, 0);
        }
        EXPECT_EQ(connector->sessionId(), QStringLiteral("abc"));
    }
    EXPECT_TRUE(server.requests().isEmpty());

    // A trailing slash is not doubled.
    setBase(server.baseURL() + QStringLiteral("/"));
    server.enqueue(PlinthHttpTestServer::answer(200, R"({"sessionId":"abc"})"));
    auto connector = std::make_shared<QBTMobilePreviewConnector>();
    Outcome outcome;
    connector->acquirePreviewSessionId(outcome.handler());
    ASSERT_TRUE(outcome.wait());
    EXPECT_FALSE(outcome.error);
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests()[0].path, "/api/mobilepreview");
}

// Archives written by hand: the installation decides whether the identifiers are kept, in either
// case of its text; a stored identifier that is not one is dropped.
TEST_F(ConnectorTest, DecodingKeepsIdentifiersOfThisInstallationOnly)
{
    // The class is registered before the archive, written under its name in the next call, is read
    // back.
    ZWClassRegistry::shared().registerClass<QBTMobilePreviewConnector>();
    struct Case {
        const char* name;
        QString installation;
        QString session;
        QString expectedSession;
        QString expectedSite;
    };
    const QString other = QStringLiteral("11111111-2222-3333-4444-555555555555");
    const Case cases[] = {
        {"this installation", kInstallationUpper, QStringLiteral("abc"), QStringLiteral("abc"), QStringLiteral("s-1")},
        {"in lower case", kInstallation, QStringLiteral("abc"), QStringLiteral("abc"), QStringLiteral("s-1")},
        {"another installation", other, QStringLiteral("abc"), QString(), QString()},
        {"a stored path", kInstallationUpper, QStringLiteral("../x"), QString(), QStringLiteral("s-1")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZWLogCapture log;
        auto connector = PlinthReadArchiveWrittenAs<QBTMobilePreviewConnector>(
            QStringLiteral("QBTMobilePreviewConnector"), [&](ZWCoder& coder) {
                coder.encodeString(c.session, QStringLiteral("TavrinCloud::mobilePreview::sessionId"));
                coder.encodeString(QStringLiteral("s-1"), QStringLiteral("TavrinCloud::mobilePreview::siteId"));
                coder.encodeString(c.installation, QStringLiteral("TavrinCloud::mobilePreview::installationUUID"));
            });
        ASSERT_TRUE(connector);
        // The site id is logged in every case, even where it is then dropped.
        EXPECT_TRUE(log.contains(QStringLiteral("site id: s-1")));
        EXPECT_EQ(connector->sessionId(), c.expectedSession);
        EXPECT_EQ(connector->siteId(), c.expectedSite);
        // The installation is kept exactly when the site is. Both go for another installation,
        // while a stored path drops only the session.
        EXPECT_EQ(connector->associatedInstallationUUID().isEmpty(), c.expectedSite.isEmpty());
    }
}

// Without a provider the identifier is the application's installation UUID from the user defaults,
// made once when there is none.
TEST(ConnectorInstallation, IsTheApplicationsInstallationUUIDInUpperCase)
{
    const QString key = QStringLiteral("TavrinZaviraInstallationUUID");
    const std::shared_ptr<ZWUserDefaults> defaults = ZWUserDefaults::standardUserDefaults();
    // A stored lower-case identifier comes back in upper case.
    defaults->setString(kInstallation, key);
    EXPECT_EQ(QBTMobilePreviewConnector::applicationInstallationIdentifier(), kInstallationUpper);
    defaults->removeObjectForKey(key);
    // With the key removed, a new UUID is made. The next call returns the same one, which shows it
    // was stored.
    const QString made = QBTMobilePreviewConnector::applicationInstallationIdentifier();
    EXPECT_FALSE(QUuid::fromString(made).isNull());
    EXPECT_EQ(made, made.toUpper());
    EXPECT_EQ(QBTMobilePreviewConnector::applicationInstallationIdentifier(), made);
    // The made identifier is removed so later runs again start with no stored value.
    defaults->removeObjectForKey(key);
}

} // namespace
