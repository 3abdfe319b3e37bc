/*
 * Tests for the error reporter window, which sends an edited report and stores the sender's name
 * and email. They also cover the cancel path and the retry policy for failed, refused, unreachable
 * and silent services. Each test points the application at a local HTTP test server and queues
 * canned answers, then drives the reporter through its widgets or `_sendErrorReport`. It waits on
 * `runUntil` for exactly one `reportFinished` signal. Only then does it read the server's recorded
 * requests, the log capture and the user defaults, because the send finishes asynchronously.
 */
#include "AppTestDoubles.h"
#include "PlinthHttpTestServer.h"

#include "QBTErrorReporterWindowController.h"
#include "ZWLog.h"
#include "ZWUserDefaults.h"

#include <QElapsedTimer>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The application pointed at a local server, and a reporter that waits 0.1 s between attempts.
struct ReporterFixture {
    // The constructor body runs after all three members are built, so `server.baseURL()` is ready
    // here; every report the reporter sends therefore reaches this test server.
    ReporterFixture() { application.setMakerWebSiteURL(QUrl(server.baseURL())); }
    std::unique_ptr<QBTErrorReporterWindowController> makeReporter()
    {
        auto reporter = std::make_unique<QBTErrorReporterWindowController>();
        // Retries come every tenth of a second, so the ten-attempt case finishes quickly.
        reporter->setRetryInterval(0.1);
        reporter->mainText()->setText(QStringLiteral("The build failed."));
        reporter->textView()->setPlainText(QStringLiteral("ld: symbol not found"));
        // The first test shows that this call makes the window visible and sets `modalSession`.
        reporter->beginModalSession();
        return reporter;
    }

    ScratchFolders folders;
    QBTApplication application;
    PlinthHttpTestServer server;
};

QJsonObject bodyOf(const PlinthHttpRequest& request)
{
    // Malformed JSON yields a null document, whose `object()` is empty, so a broken body shows up
    // as a key mismatch.
    return QJsonDocument::fromJson(request.body).object();
}

} // namespace

TEST(QBTErrorReporterWindowController, SendPostsTheEditedReportAndRemembersTheSender)
{
    ReporterFixture f;
    // A single 200 is queued; the test expects exactly one POST.
    f.server.enqueue(PlinthHttpTestServer::answer(200, "{}"));
    ZWUserDefaults::standardUserDefaults()->setString(QStringLiteral("Ana"), QBTErrorReporterWindowController::kUserNameKey);
    ZWUserDefaults::standardUserDefaults()->setString(QStringLiteral("ana@old.test"), QBTErrorReporterWindowController::kUserEmailKey);
    auto reporter = f.makeReporter();
    EXPECT_TRUE(reporter->isVisible());
    EXPECT_TRUE(reporter->modalSession());
    EXPECT_EQ(reporter->userNameField()->text(), QStringLiteral("Ana"));
    EXPECT_EQ(reporter->userEmailField()->text(), QStringLiteral("ana@old.test"));
    // `grab()` paints the window offscreen; a null image would mean it could not render.
    EXPECT_FALSE(reporter->grab().toImage().isNull());

    // The click gives focus and Ctrl+End moves the cursor to the end, so the typed text is
    // appended: "ld: symbol not found (twice)".
    QTest::mouseClick(reporter->textView()->viewport(), Qt::LeftButton);
    QTest::keyClick(reporter->textView(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(reporter->textView(), QStringLiteral(" (twice)"));
    reporter->userEmailField()->selectAll();
    QTest::keyClicks(reporter->userEmailField(), QStringLiteral("ana@new.test"));
    QSignalSpy finished(reporter.get(), &QBTErrorReporterWindowController::reportFinished);
    QTest::mouseClick(reporter->sendButton(), Qt::LeftButton);
    // The window hides and the modal session ends at the click, before any answer from the server.
    EXPECT_FALSE(reporter->isVisible());
    EXPECT_FALSE(reporter->modalSession());
    ASSERT_TRUE(runUntil([&] { return finished.count() == 1; }));

    const QList<PlinthHttpRequest> requests = f.server.requests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].method, QByteArray("POST"));
    EXPECT_EQ(requests[0].path, QByteArray("/zavira-error-report"));
    // The body is compared byte for byte, so key order and compact form matter; the name is the
    // unchanged prefilled "Ana".
    const QByteArray expectedBody("{\"email\":\"ana@new.test\",\"errorText\":\"ld: symbol not found (twice)\",\"name\":\"Ana\"}");
    EXPECT_EQ(requests[0].body, expectedBody);
    EXPECT_EQ(requests[0].header("Content-Type"), QByteArray("application/json"));
    EXPECT_EQ(requests[0].header("X-Tavrin-AppName"), QByteArray("Gorvane Zavira"));
    EXPECT_EQ(requests[0].header("X-Tavrin-BundleId"), f.application.appPackageID().toUtf8());
    EXPECT_EQ(ZWUserDefaults::standardUserDefaults()->stringForKey(QBTErrorReporterWindowController::kUserEmailKey),
              QStringLiteral("ana@new.test"));

    // The next report shows the sender of this one.
    f.folders.reloadDefaults();
    // A new controller prefills its fields from the defaults when constructed, without
    // `beginModalSession`.
    QBTErrorReporterWindowController next;
    EXPECT_EQ(next.userNameField()->text(), QStringLiteral("Ana"));
    EXPECT_EQ(next.userEmailField()->text(), QStringLiteral("ana@new.test"));
}

TEST(QBTErrorReporterWindowController, EmptyFieldsAndCancel)
{
    {
        ReporterFixture f;
        f.server.enqueue(PlinthHttpTestServer::answer(200, "{}"));
        auto reporter = f.makeReporter();
        QSignalSpy finished(reporter.get(), &QBTErrorReporterWindowController::reportFinished);
        QTest::mouseClick(reporter->sendButton(), Qt::LeftButton);
        ASSERT_TRUE(runUntil([&] { return finished.count() == 1; }));
        ASSERT_EQ(f.server.requests().size(), 1);
        // With both fields empty, only `errorText` is posted.
        EXPECT_EQ(bodyOf(f.server.requests()[0]).keys(), QStringList{QStringLiteral("errorText")});
        const auto defaults = ZWUserDefaults::standardUserDefaults();
        // The empty name and email are still stored as user values, unlike the cancel case below.
        EXPECT_TRUE(defaults->hasUserValueForKey(QBTErrorReporterWindowController::kUserNameKey));
        EXPECT_EQ(defaults->objectForKey(QBTErrorReporterWindowController::kUserNameKey), QVariant(QString(QLatin1String(""))));
        EXPECT_EQ(defaults->objectForKey(QBTErrorReporterWindowController::kUserEmailKey), QVariant(QString(QLatin1String(""))));
    }
    ReporterFixture f;
    ZWUserDefaults::standardUserDefaults()->setString(QStringLiteral("Bo"), QBTErrorReporterWindowController::kUserNameKey);
    auto reporter = f.makeReporter();
    // The name field starts as "Bo" and gets an extra "x"; cancel must discard that edit.
    QTest::keyClicks(reporter->userNameField(), QStringLiteral("x"));
    QTest::mouseClick(reporter->cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(reporter->isVisible());
    EXPECT_FALSE(reporter->modalSession());
    // Waiting 300 ms, longer than the retry interval, shows that no request is sent late.
    QTest::qWait(300);
    EXPECT_TRUE(f.server.requests().isEmpty());
    EXPECT_EQ(ZWUserDefaults::standardUserDefaults()->stringForKey(QBTErrorReporterWindowController::kUserNameKey), QStringLiteral("Bo"));
    // Cancel never writes the email key at all.
    EXPECT_FALSE(ZWUserDefaults::standardUserDefaults()->hasUserValueForKey(QBTErrorReporterWindowController::kUserEmailKey));
}

TEST(QBTErrorReporterWindowController, RetriesOnlyFailuresOfTheServiceAndEnd)
{
    // Answers are served in queue order. A 5xx answer is retried, any 2xx ends the send, and a 400
    // ends it with a refusal logged. Twelve 503s produce only ten posts, so attempts stop before
    // the queue runs out.
    const struct {
        const char* name;
        QList<int> statuses;    // answers queued
        int expectedPosts;
        bool refused;
    } rows[] = {
        {"accepted after three failures", {500, 500, 500, 200}, 4, false},
        {"accepted with another 2xx", {202}, 1, false},
        {"refused", {400}, 1, true},
        {"never accepted", {503, 503, 503, 503, 503, 503, 503, 503, 503, 503, 503, 503}, 10, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ReporterFixture f;
        for (const int status : row.statuses)
            f.server.enqueue(PlinthHttpTestServer::answer(status, "{}"));
        auto reporter = f.makeReporter();
        QSignalSpy finished(reporter.get(), &QBTErrorReporterWindowController::reportFinished);
        ZWLogCapture log;
        // The private send is called directly, skipping the UI, with an empty email.
        reporter->_sendErrorReport(QStringLiteral("boom"), QStringLiteral("Ana"), QString());
        ASSERT_TRUE(runUntil([&] { return finished.count() == 1; }));
        const QList<PlinthHttpRequest> requests = f.server.requests();
        ASSERT_EQ(requests.size(), row.expectedPosts);
        // Every retry repeats the first attempt's body unchanged.
        for (const PlinthHttpRequest& request : requests)
            EXPECT_EQ(request.body, requests.first().body);
        EXPECT_EQ(log.contains(QStringLiteral("** error report refused, status 400")), row.refused);
        // 250 ms is more than two retry intervals, so any post after `reportFinished` would show
        // up in the count.
        QTest::qWait(250);
        EXPECT_EQ(f.server.requests().size(), row.expectedPosts);
    }
}

TEST(QBTErrorReporterWindowController, UnreachableServiceIsRetried)
{
    ScratchFolders folders;
    QBTApplication application;
    // A port nothing listens on: every attempt fails to connect.
    application.setMakerWebSiteURL(QUrl(QStringLiteral("http://127.0.0.1:1")));
    QBTErrorReporterWindowController reporter;
    reporter.setRetryInterval(0.02);
    QSignalSpy finished(&reporter, &QBTErrorReporterWindowController::reportFinished);
    ZWLogCapture log;
    reporter._sendErrorReport(QStringLiteral("boom"), QString(), QString());
    ASSERT_TRUE(runUntil([&] { return finished.count() == 1; }));
    // Each failed connection logs status 0, and the count matches `kMaxAttempts`, so the reporter
    // tries the full number of times before finishing.
    EXPECT_EQ(log.count(QStringLiteral("done, status 0")), QBTErrorReporterWindowController::kMaxAttempts);
}

TEST(QBTErrorReporterWindowController, SilentServiceTimesOut)
{
    ReporterFixture f;
    // The first request gets no reply. The 200 ms timeout set below ends it, the retry receives
    // the 200, and that makes two requests.
    f.server.enqueue(PlinthHttpTestServer::silent());
    f.server.enqueue(PlinthHttpTestServer::answer(200, "{}"));
    auto reporter = f.makeReporter();
    reporter->setRequestTimeout(200);
    QSignalSpy finished(reporter.get(), &QBTErrorReporterWindowController::reportFinished);
    reporter->_sendErrorReport(QStringLiteral("boom"), QString(), QString());
    ASSERT_TRUE(runUntil([&] { return finished.count() == 1; }));
    EXPECT_EQ(f.server.requests().size(), 2);
}
