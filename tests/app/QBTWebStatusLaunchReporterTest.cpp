/*
 * Tests the launch reporter, the web status link and the update check. RecordingLinkScope installs
 * a RecordingLink as the shared link, and that link logs every launch report, update request and
 * crash report into a shared Counts for the tests to read. Crash tests seed the user defaults with
 * a last launch time and a reports folder. They then write report files with chosen modification
 * times and run collectCrashLogs before sendCrashLogs. The last tests drive a whole launch through
 * RecordingEnvironment and wait with runUntil for sends made on timers.
 */
#include "AppTestDoubles.h"

#include "QBTUpdateWindowController.h"
#include "QBTWebStatusLaunchReporter.h"
#include "QBTWebStatusLink_Gorvane.h"
#include "ZWLog.h"
#include "ZWPropertyList.h"
#include "ZWUserDefaults.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A link that records what it is handed and never replies.
class RecordingLink : public QBTWebStatusLink {
public:
    // Counts is held through a shared_ptr so the test can still read it after the link is handed
    // over as a unique_ptr to _setSharedWebStatusLink.
    struct Counts {
        QList<OrderedDictionary> launchInfos;
        int updateRequests = 0;
        QList<QByteArray> reports;
        QStringList accountIds;
        QStringList emails;
    };
    explicit RecordingLink(std::shared_ptr<Counts> counts) : m_counts(std::move(counts)) {}
    // The handler is dropped, so a caller never gets a reply.
    void sendLaunchInfo(const OrderedDictionary& info, ReplyHandler) override { m_counts->launchInfos.append(info); }
    void getUpdateInfo(ReplyHandler) override { ++m_counts->updateRequests; }
    void sendCrashLog(const QByteArray& report, const QString& accountId, const QString& email) override
    {
        m_counts->reports.append(report);
        m_counts->accountIds.append(accountId);
        m_counts->emails.append(email);
    }

private:
    std::shared_ptr<Counts> m_counts;
};

// Installs a recording link as the shared one for the life of the object.
struct RecordingLinkScope {
    // counts has a default member initializer, which runs before this constructor body, so the
    // link is built with the live Counts.
    RecordingLinkScope() { QBTWebStatusLink::_setSharedWebStatusLink(std::make_unique<RecordingLink>(counts)); }
    // Clearing the shared link keeps this recorder out of later tests.
    ~RecordingLinkScope() { QBTWebStatusLink::_setSharedWebStatusLink(nullptr); }
    std::shared_ptr<RecordingLink::Counts> counts = std::make_shared<RecordingLink::Counts>();
};

// The edition's reporter, keeping the recording link the test installed.
class ReporterKeepingLink : public QBTWebStatusLaunchReporter {
public:
    void createWebStatusLink() override {}
};

class StoreServices : public QBTPluginServices {
public:
    // Fixed account values that the crash-report test expects to be passed to sendCrashLog.
    QString storeAccountId() const override { return QStringLiteral("acct-7"); }
    QString storeAccountEmail() const override { return QStringLiteral("ana@example.test"); }
};

QStringList keysOf(const QBTWebStatusLink::OrderedDictionary& info)
{
    QStringList keys;
    // Keys come out in insertion order, so tests can compare the order of the launch report's
    // keys.
    for (const auto& [key, value] : info)
        keys.append(key);
    return keys;
}

QVariant valueOf(const QBTWebStatusLink::OrderedDictionary& info, const QString& key)
{
    // Returns the first match. A missing key gives an invalid QVariant, whose toString is empty.
    for (const auto& [k, value] : info)
        if (k == key)
            return value;
    return {};
}

// Seconds since 1 January 2001 of a file's modification time.
double absoluteModificationTime(const QString& path)
{
    // Milliseconds since the Unix epoch are turned into seconds, then shifted by the property list
    // reference offset. The result is in the same units as LastAppLaunchTime.
    return static_cast<double>(QFileInfo(path).lastModified().toMSecsSinceEpoch()) / 1000.0
         - static_cast<double>(ZWPropertyList::kReferenceDateOffsetSeconds);
}

void writeReport(const QString& path, const QByteArray& content, const QDateTime& modified)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    // The file is reopened because setFileTime needs an open file. Setting the time after the
    // write keeps the write from replacing the chosen time.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
}

QBTWebStatusLaunchReporter::Environment reporterEnvironment(std::optional<int> bitsPerSample = 8)
{
    QBTWebStatusLaunchReporter::Environment env;
    // With bitsPerSample empty the screen info carries no sample depth, and the launch report then
    // leaves screenBPS out.
    env.mainScreen = [bitsPerSample] {
        QBTWebStatusLaunchReporter::ScreenInfo screen;
        screen.size = QSizeF(1440, 900);
        screen.resolution = QSizeF(72, 72);
        screen.bitsPerSample = bitsPerSample;
        return std::optional(screen);
    };
    // Reports whose names start with "Plinthwork_" count as this program's. "Other_1.crash" does
    // not.
    env.executableName = QStringLiteral("Plinthwork");
    return env;
}

} // namespace

// The first launch sends the keys in a fixed order with a launch count of 1. A second launch from
// reloaded defaults counts 2 and adds the time since the first launch.
TEST(QBTWebStatusLaunchReporter, LaunchInformationInOrderWithCounters)
{
    ScratchFolders folders;
    RecordingLinkScope link;
    const QUuid installation = QUuid::createUuid();
    const QStringList expectedFirst = {
        QStringLiteral("installationUUID"), QStringLiteral("macModel"),      QStringLiteral("osVersion"),
        QStringLiteral("renderer"),         QStringLiteral("rendererVRAM"),  QStringLiteral("screenSize"),
        QStringLiteral("screenRes"),        QStringLiteral("screenBPS"),     QStringLiteral("systemTimeZone"),
        QStringLiteral("currentLocaleIdentifier"), QStringLiteral("appBundleVersion"), QStringLiteral("appBundleId"),
        QStringLiteral("date"),             QStringLiteral("numAppLaunches"),
    };
    {
        QBTWebStatusLaunchReporter reporter(reporterEnvironment());
        bool replied = false;
        // The recording link never calls the handler, so replied stays false and the call returns
        // false.
        EXPECT_FALSE(reporter.sendLaunchInformation(installation, [&](const std::optional<ZWError>&) { replied = true; }));
        EXPECT_FALSE(replied);
        ASSERT_EQ(link.counts->launchInfos.size(), 1);
        const auto& first = link.counts->launchInfos.first();
        EXPECT_EQ(keysOf(first), expectedFirst);
        EXPECT_EQ(valueOf(first, QStringLiteral("numAppLaunches")).toLongLong(), 1);
        // The installation UUID is sent in upper case, without braces.
        EXPECT_EQ(valueOf(first, QStringLiteral("installationUUID")).toString(),
                  installation.toString(QUuid::WithoutBraces).toUpper());
        EXPECT_EQ(valueOf(first, QStringLiteral("screenSize")).toString(), QStringLiteral("{1440, 900}"));
        EXPECT_EQ(valueOf(first, QStringLiteral("screenBPS")).toString(), QStringLiteral("8"));
    }

    // A second launch of a new process: the counter and the time since the previous launch.
    folders.reloadDefaults();
    QBTWebStatusLaunchReporter reporter(reporterEnvironment(std::nullopt));
    const auto second = reporter.buildLaunchInformation(installation);
    QStringList expectedSecond = expectedFirst;
    expectedSecond.removeOne(QStringLiteral("screenBPS"));
    // Example: the 14 keys lose screenBPS, leaving 13. Inserting at index 12 then puts
    // secsSinceLastLaunch just before numAppLaunches, which stays last.
    expectedSecond.insert(expectedSecond.size() - 1, QStringLiteral("secsSinceLastLaunch"));
    EXPECT_EQ(keysOf(second), expectedSecond);
    EXPECT_EQ(valueOf(second, QStringLiteral("numAppLaunches")).toLongLong(), 2);
    const double since = valueOf(second, QStringLiteral("secsSinceLastLaunch")).toDouble();
    EXPECT_GE(since, 0.0);
    EXPECT_LE(since, 60.0);
}

TEST(QBTWebStatusLink, BaseLogsAndEditionLinkIsSilent)
{
    int calls = 0;
    const QBTWebStatusLink::ReplyHandler handler = [&](const std::optional<ZWError>&, qint64, const QVariantMap&) { ++calls; };
    {
        QBTWebStatusLink base;
        ZWLogCapture log;
        base.sendLaunchInfo({}, handler);
        base.getUpdateInfo(handler);
        base.sendCrashLog("x", QString(), QString());
        // Each of the three base methods logs the "not implemented" line once.
        EXPECT_EQ(log.count(QStringLiteral(": not implemented for abstract base class")), 3);
        EXPECT_TRUE(log.contains(QStringLiteral("** -[QBTWebStatusLink sendLaunchInfo")));
    }
    // create() installs the new link as the shared one, which is why it is cleared at the end of
    // the test.
    QBTWebStatusLink_Gorvane* link = QBTWebStatusLink_Gorvane::create();
    EXPECT_EQ(QBTWebStatusLink::sharedWebStatusLink(), link);
    ZWLogCapture log;
    link->sendLaunchInfo({}, handler);
    link->getUpdateInfo(handler);
    link->sendCrashLog("x", QString(), QString());
    // The edition's link neither logs nor calls the handler.
    EXPECT_TRUE(log.lines().isEmpty());
    EXPECT_EQ(calls, 0);
    QBTWebStatusLink::_setSharedWebStatusLink(nullptr);
}

TEST(QBTWebStatusLaunchReporter, CollectsAndSendsCrashReports)
{
    const QDateTime lastLaunch = QDateTime::fromSecsSinceEpoch(1'700'000'000);
    // The last launch time, in the same reference-date seconds that absoluteModificationTime
    // returns.
    const double lastLaunchAbsolute = 1'700'000'000.0 - static_cast<double>(ZWPropertyList::kReferenceDateOffsetSeconds);
    const struct Row {
        const char* name;
        int newReports;       // named after the executable, modified after the last launch
        bool foreignReport;   // a new report of another program
        bool oldReport;       // a report written before the last launch
        bool atLastLaunch;    // a report modified exactly at the last launch
        bool unreadableReport;
        bool unreadableFolder;
        int expectedKept;
        int expectedSent;
    } rows[] = {
        {"twenty keep the last twelve", 20, false, false, false, false, false, 12, 12},
        {"other programs and old reports", 1, true, true, false, false, false, 1, 1},
        {"exactly at the last launch", 0, false, false, true, false, false, 1, 1},
        {"unreadable report skipped", 2, false, false, false, true, false, 3, 2},
        {"unreadable folder", 2, false, false, false, false, true, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ScratchFolders folders;
        RecordingLinkScope link;
        QTemporaryDir reports;
        ZWUserDefaults::standardUserDefaults()->setDouble(lastLaunchAbsolute, QStringLiteral("LastAppLaunchTime"));
        // An unreadable folder is a path to a subfolder that is never made. It must log the error
        // and keep nothing.
        const QString folder = row.unreadableFolder ? reports.filePath(QStringLiteral("missing")) : reports.path();
        ZWUserDefaults::standardUserDefaults()->setString(folder, QBTWebStatusLaunchReporter::kCrashReportsFolderKey);

        QStringList newPaths;
        for (int i = 0; i < row.newReports; ++i) {
            // Indices are zero-padded (Plinthwork_00 … Plinthwork_19). Report i is modified 60 + i
            // seconds after the last launch, so later indices are newer.
            const QString path = reports.filePath(QStringLiteral("Plinthwork_%1.crash").arg(i, 2, 10, QLatin1Char('0')));
            writeReport(path, QByteArray("report ") + QByteArray::number(i), lastLaunch.addSecs(60 + i));
            newPaths.append(path);
        }
        if (row.foreignReport)
            writeReport(reports.filePath(QStringLiteral("Other_1.crash")), "other", lastLaunch.addSecs(60));
        if (row.oldReport)
            writeReport(reports.filePath(QStringLiteral("Plinthwork_old.crash")), "old", lastLaunch.addSecs(-1));
        if (row.atLastLaunch) {
            const QString path = reports.filePath(QStringLiteral("Plinthwork_same.crash"));
            writeReport(path, "same", lastLaunch);
            // Whole seconds survive the conversion, so exact equality holds. A report modified at
            // exactly the last launch time is still kept.
            ASSERT_EQ(absoluteModificationTime(path), lastLaunchAbsolute);
            newPaths.append(path);
        }
        if (row.unreadableReport) {
            const QString path = reports.filePath(QStringLiteral("Plinthwork_zz.crash"));
            writeReport(path, "gone before sending", lastLaunch.addSecs(600));
            newPaths.append(path);
        }

        auto env = reporterEnvironment();
        env.pluginServices = std::make_shared<StoreServices>();
        QBTWebStatusLaunchReporter reporter(env);
        ZWLogCapture log;
        const int found = reporter.collectCrashLogs();
        EXPECT_EQ(found, row.expectedKept);
        // Only the newest reports are kept. With twenty, mid(20 − 12) = mid(8) leaves paths 08 to
        // 19. Old reports and reports from other programs are never in the list.
        EXPECT_EQ(reporter.crashLogPathsToBeReported(), newPaths.mid(newPaths.size() - row.expectedKept));
        EXPECT_EQ(log.contains(QStringLiteral("** error collecting crash logs, could not open path: ")), row.unreadableFolder);
        // A report that can no longer be read when sending is skipped.
        if (row.unreadableReport) {
            // Plinthwork_zz is deleted after collection. Three are collected, but only two reach
            // the link.
            ASSERT_TRUE(QFile::remove(newPaths.last()));
        }
        reporter.sendCrashLogs();
        ASSERT_EQ(link.counts->reports.size(), row.expectedSent);
        if (row.expectedSent > 0) {
            EXPECT_EQ(link.counts->accountIds.first(), QStringLiteral("acct-7"));
            EXPECT_EQ(link.counts->emails.first(), QStringLiteral("ana@example.test"));
        }
        if (row.newReports == 20) {
            // Reports 0 to 7 were dropped, so the oldest report sent is number 8.
            EXPECT_EQ(link.counts->reports.first(), QByteArray("report 8"));
        }
    }
}

// Without plugin services the crash report still goes out, with an empty account id and email.
TEST(QBTWebStatusLaunchReporter, NoStoreSendsEmptyAccount)
{
    ScratchFolders folders;
    RecordingLinkScope link;
    QTemporaryDir reports;
    ZWUserDefaults::standardUserDefaults()->setString(reports.path(), QBTWebStatusLaunchReporter::kCrashReportsFolderKey);
    writeReport(reports.filePath(QStringLiteral("Plinthwork_1.crash")), "one", QDateTime::currentDateTime());
    QBTWebStatusLaunchReporter reporter(reporterEnvironment());
    EXPECT_EQ(reporter.collectCrashLogs(), 1);
    reporter.sendCrashLogs();
    ASSERT_EQ(link.counts->reports.size(), 1);
    EXPECT_TRUE(link.counts->accountIds.first().isEmpty());
    EXPECT_TRUE(link.counts->emails.first().isEmpty());
}

TEST(QBTUpdateWindowController, UpdateIsPendingOnlyForANewerVersionWithAnArchive)
{
    const QString url = QStringLiteral("https://site.test/app.zip");
    const struct {
        const char* name;
        std::optional<QVariantMap> info;
        bool pending;
    } rows[] = {
        {"newer, no archive", QVariantMap{{"latestVersion", "1.5"}, {"updateZipURL", ""}}, false},
        {"newer with archive", QVariantMap{{"latestVersion", "1.5"}, {"updateZipURL", url}}, true},
        {"same version", QVariantMap{{"latestVersion", "1.4"}, {"updateZipURL", url}}, false},
        {"older version", QVariantMap{{"latestVersion", "1.3.9"}, {"updateZipURL", url}}, false},
        {"leading number only", QVariantMap{{"latestVersion", "1.5 beta"}, {"updateZipURL", url}}, true},
        {"archive not a text", QVariantMap{{"latestVersion", "1.5"}, {"updateZipURL", 3}}, false},
        {"no content", std::nullopt, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The running version is "1.4". "1.5 beta" counts as newer because only its leading number
        // is compared. A non-text archive value, or no info at all, never counts as an update.
        EXPECT_EQ(QBTUpdateWindowController::appHasUpdateBasedOnVersionInfo(row.info, QStringLiteral("1.4")), row.pending);
    }
}

TEST(QBTWebStatusLaunchReporter, LaunchSendsCrashReportsAndAsksForUpdatesOnTheTimer)
{
    for (const int reports : {1, 2}) {
        SCOPED_TRACE(reports);
        ScratchFolders folders;
        RecordingLinkScope link;
        QTemporaryDir folder;
        ZWUserDefaults::standardUserDefaults()->setString(folder.path(), QBTWebStatusLaunchReporter::kCrashReportsFolderKey);
        // Names begin with the running binary's file name, so the launch's reporter counts them as
        // this program's reports.
        const QString executable = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
        for (int i = 0; i < reports; ++i)
            writeReport(folder.filePath(executable + QString::number(i)), "r", QDateTime::currentDateTime());

        RecordingEnvironment env;
        // One report waits for singleCrashLogDelay. The short update interval gives at least two
        // update requests within the test's wait.
        env.timings.singleCrashLogDelay = 0.2;
        env.timings.updateCheckInterval = 0.05;
        QBTAppDelegate::Environment environment = env.environment();
        // This reporter does not create its own link, so the recording link installed above
        // receives everything.
        environment.launchReporter = std::make_shared<ReporterKeepingLink>();
        RecordedLaunch launch;
        launch.start(environment);
        // Two or more go at once; exactly one after the delay.
        EXPECT_EQ(link.counts->reports.size(), reports == 1 ? 0 : reports);
        EXPECT_TRUE(runUntil([&] { return link.counts->reports.size() == reports; }));
        EXPECT_TRUE(runUntil([&] { return link.counts->updateRequests >= 2; }));
        EXPECT_FALSE(link.counts->launchInfos.isEmpty());
    }
}

TEST(QBTWebStatusLaunchReporter, PendingUpdateFromTheMakersSiteSilencesTheIDEAlert)
{
    ScratchFolders folders;
    RecordingLinkScope link; // the launch replaces it with the edition's link; the scope clears it
    LocalHttpServer server;
    // The server offers version 999.0 with an archive, newer than the IDE's 1.1.0.
    server.enqueue({200, R"({"latestVersion": "999.0", "updateZipURL": "https://site.test/u.zip"})"});
    RecordingEnvironment env;
    env.ide->version = QStringLiteral("1.1.0");
    QBTAppDelegate::Environment environment = env.environment();
    environment.launchReporter = std::make_shared<QBTWebStatusLaunchReporter>();
    RecordedLaunch launch;
    launch.application.setMakerWebSiteURL(server.baseURL());
    launch.application.loadWebHelpContentAsync();
    // The web help must finish loading before the launch. Only /studiohelpcontent.json may be
    // requested.
    ASSERT_TRUE(runUntil([&] { return launch.application.webHelpContentLoadStatus() == QBTApplication::kWebHelpLoaded; }));
    EXPECT_EQ(server.requestedPaths(), QStringList{QStringLiteral("/studiohelpcontent.json")});
    launch.start(environment);
    // No prompt was recorded, so the IDE's update alert stayed silent.
    EXPECT_TRUE(folders.prompter()->records().isEmpty());
}
