/*
 * Runs whole application launches in-process against the recording doubles and checks what each
 * launch did. A test's log capture holds the launch's own lines and the doubles' "fake:" lines in
 * one ordered stream, and linesMatching reduces that stream to known fragments, so a comparison
 * checks both which steps ran and their order. Each launch gets its own ScratchFolders, which
 * gives it fresh defaults, standard folders and a batch prompter; the prompter records alerts and
 * returns a preset button. RecordedLaunch collects the statuses of calls that would end the
 * process, so an empty list means the launch went on.
 */
#include "AppTestDoubles.h"

#include "KMPlatform.h"
#include "QBTDocumentController.h"
#include "QBTExportSetupWindowController.h"
#include "QBTLaunchChecks.h"
#include "VivuRenderSettings.h"
#include "ZWClassRegistry.h"
#include "ZWNotificationCenter.h"
#include "ZWPropertyList.h"
#include "ZWRunLoop.h"
#include "ZWUUID.h"
#include "ZWUserDefaults.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// The launch's own lines and the doubles' calls, in the order of a full interactive launch.
const QStringList kLaunchSteps = {
    QStringLiteral("macOS version"),
    QStringLiteral("*** Vendril library is out of date"),
    QStringLiteral("Gorvane static lib version"),
    QStringLiteral("fake: web status link"),
    QStringLiteral("fake: send launch info"),
    QStringLiteral("fake: collect crash logs"),
    QStringLiteral("fake: send crash logs"),
    QStringLiteral("ios-sim zip is missing from bundle"),
    QStringLiteral("launch info loaded"),
    QStringLiteral("could not load launch info"),
    QStringLiteral("fake: plug-ins"),
    QStringLiteral("fake: script console"),
    QStringLiteral("fake: store session"),
    QStringLiteral("fake: run job"),
    QStringLiteral("fake: create block menu"),
    QStringLiteral("fake: main menu"),
    QStringLiteral("fake: open design port"),
    QStringLiteral("fake: update check"),
    QStringLiteral("fake: welcome window"),
    QStringLiteral("Xcode not found, won't try to run DevToolsSecurity"),
    QStringLiteral("fake: event loop turned"),
};

// Returns seconds since the property-list reference date, on the same scale as the stored
// "LastAppLaunchTime". For example, 1500 ms since the epoch gives 1.5 seconds, minus the reference
// offset.
double absoluteTimeNow()
{
    return QDateTime::currentMSecsSinceEpoch() / 1000.0 - ZWPropertyList::kReferenceDateOffsetSeconds;
}

} // namespace

TEST(QBTAppDelegate, LaunchRunsItsStepsInOrder)
{
    ScratchFolders folders;
    RecordingEnvironment env;
    env.reporter->linkReply = RecordingLaunchReporter::LinkReply::AtOnce;
    ZWLogCapture log;
    RecordedLaunch launch;
    // Taken before the launch, so the stored launch time can be bracketed, with one second of
    // slack on each side.
    const double before = absoluteTimeNow();
    // The launch link answers at once, so the launch-information wait ends with "loaded" rather
    // than a timeout.
    launch.start(env.environment());
    ASSERT_TRUE(launch.statuses.isEmpty());

    // Only the steps inside start appear here. Crash logs are not sent because none were found, no
    // job runs, and the welcome window and developer-tools step have not come yet. The update
    // check is expected twice within the launch.
    EXPECT_EQ(linesMatching(log.lines(), kLaunchSteps),
              (QStringList{QStringLiteral("macOS version"), QStringLiteral("Gorvane static lib version"),
                           QStringLiteral("fake: web status link"), QStringLiteral("fake: send launch info"),
                           QStringLiteral("fake: collect crash logs"), QStringLiteral("ios-sim zip is missing from bundle"),
                           QStringLiteral("launch info loaded"), QStringLiteral("fake: plug-ins"),
                           QStringLiteral("fake: script console"), QStringLiteral("fake: store session"),
                           QStringLiteral("fake: create block menu"), QStringLiteral("fake: main menu"),
                           QStringLiteral("fake: open design port"), QStringLiteral("fake: update check"),
                           QStringLiteral("fake: update check")}));
    EXPECT_TRUE(log.contains(QStringLiteral("macOS version 12.0.0")));
    EXPECT_TRUE(log.contains(QStringLiteral("Gorvane static lib version: 0.83")));
    EXPECT_TRUE(log.contains(QStringLiteral("fake: main menu for Gorvane Zavira")));
    EXPECT_EQ(env.plugins->storeSessionId, ZWUUIDString(QBTAppDelegate::sessionUUID()));
    // The session identifier tags the prefixed log lines.
    QBTLog(QStringLiteral("100%% %@"), QStringLiteral("tagged"));
    EXPECT_EQ(log.lines().constLast(),
              QStringLiteral("[%1]  100% tagged").arg(ZWUUIDString(QBTAppDelegate::sessionUUID())));

    // The frameworks are up: classes are registered and the render settings know the memory.
    EXPECT_TRUE(ZWClassRegistry::shared().isRegistered(QStringLiteral("QBTScreenGuide")));
    // The settings hold the hardware memory in MiB: total bytes divided by 1048576.
    EXPECT_EQ(VivuRenderSettings::applicationSettings()->vramSizeInMB(),
              KMPlatformGetHWAmountOfMemory() / 1048576.0);

    auto defaults = ZWUserDefaults::standardUserDefaults();
    EXPECT_TRUE(defaults->boolForKey(QStringLiteral("Vivu::ShowPopUpHelp")));
    EXPECT_TRUE(defaults->boolForKey(QStringLiteral("QBTEnableDevicePreviews")));
    // The key must have an explicit user value set to false, not just be missing.
    EXPECT_TRUE(defaults->hasUserValueForKey(QStringLiteral("NSConstraintBasedLayoutVisualizeMutuallyExclusiveConstraints")));
    EXPECT_FALSE(defaults->boolForKey(QStringLiteral("NSConstraintBasedLayoutVisualizeMutuallyExclusiveConstraints")));
    EXPECT_GE(defaults->doubleForKey(QStringLiteral("LastAppLaunchTime")), before - 1);
    EXPECT_LE(defaults->doubleForKey(QStringLiteral("LastAppLaunchTime")), absoluteTimeNow() + 1);

    // The welcome window comes once the event loop runs, then the developer-tools step.
    EXPECT_FALSE(launch.delegate->shouldShowWelcomeWindowAtLaunch());
    // runUntil gives up after 10 seconds, so a launch that never reaches the step fails here
    // rather than hanging.
    ASSERT_TRUE(runUntil([&] { return log.contains(QStringLiteral("DevToolsSecurity")); }));
    EXPECT_EQ(linesMatching(log.lines(), {QStringLiteral("fake: welcome window"), QStringLiteral("DevToolsSecurity")}),
              (QStringList{QStringLiteral("fake: welcome window"), QStringLiteral("DevToolsSecurity")}));
    // Asked again (the welcome window closing), it neither opens a document nor shows the window.
    EXPECT_FALSE(launch.delegate->applicationShouldOpenUntitledFile(launch.application));
    // Lets any work queued by the call run before the welcome-window count is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(log.count(QStringLiteral("fake: welcome window")), 1);

    // Shutdown.
    launch.application.notifyWillTerminate();
    EXPECT_TRUE(launch.application.isTerminating());
    EXPECT_TRUE(log.contains(QStringLiteral("fake: close design port")));
    EXPECT_TRUE(QFile::exists(defaults->filePath()));
}

TEST(QBTAppDelegate, RenderingLibraryVersionsBelowTheOldestAcceptedEndTheLaunch)
{
    // Versions below 1.0.86 end the launch with status 1 and those at or above it go on, whatever
    // their minor or patch part.
    const struct {
        KMLibraryVersionInfo version;
        bool accepted;
    } rows[] = {
        {{1, 0, 85}, false}, {{0, 9, 99}, false}, {{1, 0, 86}, true}, {{1, 1, 0}, true}, {{2, 0, 0}, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(ZWFormat(QStringLiteral("%d.%d.%d"), row.version.major, row.version.minor, row.version.patch)
                         .toStdString());
        // Fresh folders per row, so the absent "LastAppLaunchTime" below shows that this row's
        // launch never reached the point that stores it.
        ScratchFolders folders;
        KMPlatformSettings settings = KMPlatformGetSettings();
        settings.libraryVersion = row.version;
        // The override pins the reported library version for this row's scope only.
        KMPlatformSettingsOverride pinned(settings);
        RecordingEnvironment env;
        ZWLogCapture log;
        RecordedLaunch launch;
        launch.start(env.environment());
        if (row.accepted) {
            EXPECT_TRUE(launch.statuses.isEmpty());
            EXPECT_TRUE(log.contains(QStringLiteral("fake: main menu")));
            EXPECT_FALSE(log.contains(QStringLiteral("out of date")));
        } else {
            EXPECT_EQ(launch.statuses, QList<int>{1});
            // The failure line names the rejected version, as major.minor.patch.
            EXPECT_TRUE(log.contains(ZWFormat(QStringLiteral("*** Vendril library is out of date (%d.%d.%d)"),
                                              row.version.major, row.version.minor, row.version.patch)));
            // Nothing after the failed check ran.
            EXPECT_FALSE(log.contains(QStringLiteral("Gorvane static lib version")));
            // No double was called at all, so the check comes before every interface call.
            EXPECT_FALSE(log.contains(QStringLiteral("fake:")));
            EXPECT_FALSE(ZWUserDefaults::standardUserDefaults()->hasUserValueForKey(QStringLiteral("LastAppLaunchTime")));
        }
    }
}

TEST(QBTAppDelegate, StaticLibraryIdentifiers)
{
    // Status 0 accepts the identifier and 2 rejects it. The "::" separator and a dotted number are
    // required. "v0.80" is too old while "v0.81" passes, and a suffix such as "beta" is dropped
    // from the logged version.
    const struct {
        const char* identifier;
        int status;
        const char* line;
    } rows[] = {
        {"gorvane::v0.83", 0, "Gorvane static lib version: 0.83"},
        {"gorvane::v0.81", 0, "Gorvane static lib version: 0.81"},
        {"gorvane::v0.80", 2, "** Gorvane static lib is out of date"},
        {"gorvane::1.0", 0, "Gorvane static lib version: 1.0"},
        {"gorvane::1.0beta", 0, "Gorvane static lib version: 1.0"},
        {"gorvane:v0.83", 2, "** static lib id is not expected format for Gorvane Zavira: 'gorvane:v0.83'"},
        {"gorvane::v083", 2, "** static lib id is not expected format for Gorvane Zavira: 'gorvane::v083'"},
        {"other::v0.83", 2, "** static lib id is not expected format"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.identifier);
        ZWLogCapture log;
        EXPECT_EQ(QBTCheckStaticLibraryID(QString::fromLatin1(row.identifier)), row.status);
        EXPECT_TRUE(log.contains(QString::fromLatin1(row.line))) << log.lines().join(QLatin1Char('\n')).toStdString();
    }
    QBTApplication application;
    // The application's own static library identifier must pass the same check.
    EXPECT_EQ(QBTCheckStaticLibraryID(application.staticLibraryID()), 0);
}

TEST(QBTAppDelegate, UnsupportedOperatingSystemsWarnAndDecliningEndsTheLaunch)
{
    // The warning names macOS versions: another system of the same number is not warned about, and the
    // log names the system the program runs on.
    const struct {
        // "answer" is the index of the button the prompter presses: 0 is "Proceed" and 1 is "Exit
        // now".
        const char* system;
        const char* version;
        bool warns;
        int answer;
    } rows[] = {
        {"macOS", "10.12.0", true, 0}, {"macOS", "10.10.5", true, 0}, {"macOS", "10.12.2", true, 1},
        {"macOS", "10.12.3", false, 0}, {"macOS", "10.10.4", false, 0}, {"macOS", "12.0.0", false, 0},
        {"Debian GNU/Linux", "10.12.0", false, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.version);
        ScratchFolders folders;
        // The answer is preset before the launch, because the alert is shown synchronously during
        // start.
        folders.prompter()->answerButton(row.answer);
        RecordingEnvironment env;
        env.osVersion = QString::fromLatin1(row.version);
        env.osName = QString::fromLatin1(row.system);
        ZWLogCapture log;
        RecordedLaunch launch;
        launch.start(env.environment());
        EXPECT_TRUE(log.contains(QString::fromLatin1(row.system) + QStringLiteral(" version ") + QString::fromLatin1(row.version)));
        // Only where the simulator runs does its missing launcher matter.
        if (row.answer == 0) {
            // Only checked on rows that go on, since a declined launch stops before that step.
            EXPECT_EQ(log.contains(QStringLiteral("ios-sim zip is missing from bundle")),
                      QLatin1String(row.system) == QLatin1String("macOS"));
        }
        const auto& records = folders.prompter()->records();
        // The prompter records each alert shown, so the count is also the number of warnings.
        ASSERT_EQ(records.size(), row.warns ? 1 : 0);
        if (!row.warns)
            continue;
        EXPECT_EQ(records.first().alert.messageText, QStringLiteral("Warning: you are using an unsupported macOS version."));
        EXPECT_EQ(records.first().alert.buttons, (QStringList{QStringLiteral("Proceed"), QStringLiteral("Exit now")}));
        EXPECT_EQ(records.first().alert.style, ZWAlertStyle::Informational);
        if (row.answer == 0) {
            EXPECT_TRUE(launch.statuses.isEmpty());
            EXPECT_TRUE(log.contains(QStringLiteral("fake: main menu")));
        } else {
            // Declining ends with status 1 before the static library check, which comes next in a
            // full launch.
            EXPECT_EQ(launch.statuses, QList<int>{1});
            EXPECT_FALSE(log.contains(QStringLiteral("Gorvane static lib version")));
        }
    }
}

TEST(QBTAppDelegate, InstallationIdentifierIsKeptAcrossLaunches)
{
    // Shared by both launches, so the second one reads the defaults the first one wrote.
    ScratchFolders folders;
    QUuid first;
    for (int i = 0; i < 2; ++i) {
        RecordingEnvironment env;
        RecordedLaunch launch;
        launch.start(env.environment());
        ASSERT_FALSE(launch.delegate->installationUUID().isNull());
        if (i == 0)
            first = launch.delegate->installationUUID();
        EXPECT_EQ(launch.delegate->installationUUID(), first);
        // Without a store account, the global user id is "i" followed by the installation
        // identifier.
        EXPECT_EQ(launch.delegate->globalUserId(), QStringLiteral("i") + ZWUUIDString(first));
        launch.application.notifyWillTerminate();
        // Writes the defaults and reopens them from file, as a new process would, so the
        // identifier really comes from disk.
        folders.reloadDefaults();
    }
    auto defaults = ZWUserDefaults::standardUserDefaults();
    EXPECT_EQ(defaults->stringForKey(QStringLiteral("TavrinZaviraInstallationUUID")), ZWUUIDString(first));
    EXPECT_GT(defaults->doubleForKey(QStringLiteral("LastAppLaunchTime")), 0);

    // A store account names the user instead; a stored value that is no identifier is replaced.
    defaults->setString(QStringLiteral("not a uuid"), QStringLiteral("TavrinZaviraInstallationUUID"));
    defaults->setString(QStringLiteral("acct-42"), QStringLiteral("TavrinStore::accountId"));
    RecordingEnvironment env;
    RecordedLaunch launch;
    launch.start(env.environment());
    EXPECT_FALSE(launch.delegate->installationUUID().isNull());
    EXPECT_NE(launch.delegate->installationUUID(), first);
    EXPECT_EQ(defaults->stringForKey(QStringLiteral("TavrinZaviraInstallationUUID")),
              ZWUUIDString(launch.delegate->installationUUID()));
    // With a store account present, the user id becomes "s" followed by the account id, not the
    // installation identifier.
    EXPECT_EQ(launch.delegate->globalUserId(), QStringLiteral("sacct-42"));
}

TEST(QBTAppDelegate, LaunchInformationWaitEndsWithTheReplyAndNeverWaitsWithoutARequest)
{
    using Reply = RecordingLaunchReporter::LinkReply;
    const struct {
        Reply reply;
        // The marker is posted during crash-log collection, so its place shows whether the wait
        // turned the event loop. "Later" and "Error" still end in "loaded", and "Silent" ends by
        // timeout after the environment's short wait.
        QStringList lines; // the wait's lines, with the event-loop marker posted before it
    } rows[] = {
        // No request: the launch goes on at once; the marker only runs once the launch is over.
        {Reply::NoRequest, {QStringLiteral("could not load launch info"), QStringLiteral("fake: event loop turned")}},
        {Reply::AtOnce, {QStringLiteral("fake: event loop turned"), QStringLiteral("launch info loaded in 0.00 seconds")}},
        {Reply::Later, {QStringLiteral("fake: event loop turned"), QStringLiteral("launch info loaded in 0.00 seconds")}},
        {Reply::Error, {QStringLiteral("error sending launch info: the link broke"), QStringLiteral("fake: event loop turned"),
                        QStringLiteral("launch info loaded in 0.00 seconds")}},
        {Reply::Silent, {QStringLiteral("fake: event loop turned"), QStringLiteral("could not load launch info")}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.reply));
        ScratchFolders folders;
        RecordingEnvironment env;
        env.reporter->linkReply = row.reply;
        // Without this, no marker line is logged and the rows' orders could not be told apart.
        env.reporter->markEventLoopTurns = true;
        ZWLogCapture log;
        RecordedLaunch launch;
        launch.start(env.environment());
        // Lets the marker run in the no-request row, where the launch never turned the event loop
        // itself.
        QCoreApplication::processEvents();
        EXPECT_EQ(linesMatching(log.lines(), row.lines), row.lines);
        // The wait ends once, one way or the other.
        EXPECT_EQ(log.count(QStringLiteral("launch info loaded")) + log.count(QStringLiteral("could not load launch info")), 1);
    }
}

TEST(QBTAppDelegate, CrashLogsAreSentAtOnceWhenSeveralAndLaterWhenOne)
{
    // "order" is the expected relative order of sending and plug-in loading. None found means
    // nothing is sent, one is sent after the plug-ins, and two or more are sent before them.
    const struct {
        int found;
        QStringList order;
    } rows[] = {
        {0, {QStringLiteral("fake: plug-ins")}},
        {1, {QStringLiteral("fake: plug-ins"), QStringLiteral("fake: send crash logs")}},
        {2, {QStringLiteral("fake: send crash logs"), QStringLiteral("fake: plug-ins")}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.found);
        ScratchFolders folders;
        RecordingEnvironment env;
        env.reporter->crashLogsFound = row.found;
        ZWLogCapture log;
        RecordedLaunch launch;
        launch.start(env.environment());
        // Waits for the last step, so a delayed send has had its chance to happen.
        ASSERT_TRUE(runUntil([&] { return log.contains(QStringLiteral("DevToolsSecurity")); }));
        EXPECT_EQ(linesMatching(log.lines(), {QStringLiteral("fake: send crash logs"), QStringLiteral("fake: plug-ins")}),
                  row.order);
    }
}

TEST(QBTAppDelegate, BatchModeSchedulesTheJobAndSkipsTheInteractiveSteps)
{
    ScratchFolders folders;
    RecordingEnvironment env;
    // Program name, the batch option, then the job file argument the runner is asked to read.
    env.arguments = {QStringLiteral("plinthwork"), QStringLiteral("--batch-json"), QStringLiteral("job.json")};
    // The operation is given in upper case, and the controller stores it in lower case, as checked
    // below.
    env.batchJobs->job = QBTBatchJob{QStringLiteral("EXPORT"), QStringLiteral("/projects/App.zvproj"),
                                     QStringLiteral("/out")};
    ZWLogCapture log;
    RecordedLaunch launch;
    launch.start(env.environment());
    ASSERT_TRUE(launch.statuses.isEmpty());
    QBTDocumentController* controller = launch.delegate->documentController();
    ASSERT_TRUE(controller);
    EXPECT_EQ(ZWDocumentController::sharedDocumentController(), controller);
    EXPECT_TRUE(controller->inBatchMode());
    EXPECT_EQ(controller->batchOp(), QStringLiteral("export"));
    EXPECT_EQ(controller->batchInputDocumentPath(), QStringLiteral("/projects/App.zvproj"));
    EXPECT_EQ(controller->batchTargetPath(), std::optional<QString>(QStringLiteral("/out")));
    // The job is read during start, while running it is deferred.
    EXPECT_TRUE(log.contains(QStringLiteral("fake: read job job.json")));
    // The job runs from the main queue, never inside the launch.
    EXPECT_FALSE(log.contains(QStringLiteral("fake: run job")));
    ASSERT_TRUE(runUntil([&] { return log.contains(QStringLiteral("fake: run job")); }));
    QCoreApplication::processEvents();
    // Compared with the interactive launch, the design port, update check, welcome window and
    // developer-tools step are missing. The default no-request reply gives "could not load launch
    // info", and the job runs last.
    EXPECT_EQ(linesMatching(log.lines(), kLaunchSteps),
              (QStringList{QStringLiteral("macOS version"), QStringLiteral("Gorvane static lib version"),
                           QStringLiteral("fake: web status link"), QStringLiteral("fake: send launch info"),
                           QStringLiteral("fake: collect crash logs"), QStringLiteral("ios-sim zip is missing from bundle"),
                           QStringLiteral("could not load launch info"), QStringLiteral("fake: plug-ins"),
                           QStringLiteral("fake: script console"), QStringLiteral("fake: store session"),
                           QStringLiteral("fake: create block menu"), QStringLiteral("fake: main menu"),
                           QStringLiteral("fake: run job")}));
    EXPECT_FALSE(launch.delegate->showsWelcomeWindow());
    // No export settings window can appear in a batch run.
    EXPECT_EQ(QBTExportSetupRunning::installed(), nullptr);

    // Restoring the last run's documents is refused in batch mode.
    bool called = false;
    // The callback is expected to have run before the call returns, with no document, "wasOpen"
    // false and no error. The refusal is a quiet one.
    controller->reopenDocumentForPath(folders.root(), folders.root(), true,
                                      [&](const ZWDocumentPtr& document, bool wasOpen, const ZWError* error) {
                                          called = true;
                                          EXPECT_FALSE(document);
                                          EXPECT_FALSE(wasOpen);
                                          EXPECT_EQ(error, nullptr);
                                      });
    EXPECT_TRUE(called);
    EXPECT_TRUE(log.contains(QStringLiteral("in batch mode, won't reopen document")));
}

TEST(QBTAppDelegate, BatchJobsThatCannotStartEndTheProcessBeforeTheLaunch)
{
    ScratchFolders folders;
    {
        // The job reader ended the process (an unreadable job file).
        RecordingEnvironment env;
        // The double's reader ends the process with this status because no job is set, and the
        // launch proper never starts.
        env.arguments = {QStringLiteral("plinthwork"), QStringLiteral("--batch-json"), QStringLiteral("bad.json")};
        env.batchJobs->failureStatus = 91;
        ZWLogCapture log;
        RecordedLaunch launch;
        launch.start(env.environment());
        EXPECT_EQ(launch.statuses, QList<int>{91});
        EXPECT_FALSE(log.contains(QStringLiteral("macOS version")));
    }
    {
        // No job runner in this build.
        RecordingEnvironment env;
        env.arguments = {QStringLiteral("plinthwork"), QStringLiteral("--batch-json"), QStringLiteral("job.json")};
        QBTAppDelegate::Environment environment = env.environment();
        // Without a runner, the batch option is fatal with status 70, before the version line.
        environment.batchJobs = nullptr;
        ZWLogCapture log;
        RecordedLaunch launch;
        launch.start(std::move(environment));
        EXPECT_EQ(launch.statuses, QList<int>{70});
        EXPECT_TRUE(log.contains(QStringLiteral("** fatal: batch jobs cannot run in this build")));
        EXPECT_FALSE(log.contains(QStringLiteral("macOS version")));
    }
}

TEST(QBTAppDelegate, BatchOptionWithoutAJobStartsNormally)
{
    ScratchFolders folders;
    RecordingEnvironment env;
    // The option has no file argument, so no job is read even though the double holds one, and the
    // launch is interactive.
    env.arguments = {QStringLiteral("plinthwork"), QStringLiteral("--batch-json")};
    env.batchJobs->job = QBTBatchJob{QStringLiteral("export"), QStringLiteral("/p"), std::nullopt};
    // A very short interval makes the repeating update timer fire soon enough to see two loads
    // within runUntil's limit.
    env.timings.updateCheckInterval = 0.001;
    ZWLogCapture log;
    RecordedLaunch launch;
    launch.start(env.environment());
    // The update information is asked for by a repeating timer, never during the launch itself.
    EXPECT_FALSE(log.contains(QStringLiteral("fake: load update information")));
    ASSERT_TRUE(runUntil([&] { return log.contains(QStringLiteral("DevToolsSecurity")); }));
    ASSERT_TRUE(runUntil([&] { return log.count(QStringLiteral("fake: load update information")) >= 2; }));
    EXPECT_FALSE(launch.delegate->documentController()->inBatchMode());
    EXPECT_FALSE(log.contains(QStringLiteral("fake: read job")));
    EXPECT_FALSE(log.contains(QStringLiteral("fake: run job")));
    EXPECT_TRUE(log.contains(QStringLiteral("fake: open design port")));
    EXPECT_TRUE(log.contains(QStringLiteral("fake: welcome window")));
    // Interactive exports ask the export settings window, until the delegate goes.
    EXPECT_EQ(QBTExportSetupRunning::installed(), &QBTExportSetupWindowController::sharedController());
    // Destroying the delegate must unregister the shared export window, so that no later test sees
    // it.
    launch.delegate.reset();
    EXPECT_EQ(QBTExportSetupRunning::installed(), nullptr);
}

TEST(QBTAppDelegate, WelcomeWindowStaysAwayWhenTurnedOffOrWhenADocumentLoadedFirst)
{
    // Row 0 turns the window off in defaults, row 1 has a document load before launching finishes,
    // and row 2 has the window already visible.
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        ScratchFolders folders;
        RecordingEnvironment env;
        if (row == 0)
            ZWUserDefaults::standardUserDefaults()->setBool(true, QStringLiteral("QBTWelcomeWindow::hideAtLaunch"));
        if (row == 2)
            env.windows->welcomeVisible = true;
        ZWLogCapture log;
        RecordedLaunch launch;
        // Stops before finishLaunching, so the notification can be posted in between, as when
        // opening a project starts the application.
        launch.start(env.environment(), false);
        if (row == 1) // the application was started by opening a project
            ZWNotificationCenter::defaultCenter().post(QStringLiteral("QBTDocumentWasLoadedNotification"));
        launch.application.finishLaunching();
        // Gives queued work a short time to run. Neither the window nor the developer-tools step
        // may appear.
        ZWRunLoop::runFor(0.02);
        EXPECT_FALSE(log.contains(QStringLiteral("fake: welcome window")));
        EXPECT_FALSE(log.contains(QStringLiteral("DevToolsSecurity")));
        EXPECT_FALSE(launch.delegate->shouldShowWelcomeWindowAtLaunch());
    }
}

TEST(QBTAppDelegate, OutdatedAndroidZaviraIsPointedOut)
{
    const struct {
        std::optional<QString> version;
        bool alerts;
    } rows[] = {
        {QStringLiteral("1.1.0"), true}, {QStringLiteral("0.9"), true},   {QStringLiteral("1.2"), false},
        {QStringLiteral("2.3.1"), false}, {std::nullopt, false},          {QStringLiteral("beta"), false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.version.value_or(QStringLiteral("(none)")).toStdString());
        EXPECT_EQ(QBTAndroidZaviraNeedsUpdate(row.version), row.alerts);
    }

    // The same outdated version alerts only when the reporter has no application update pending.
    for (const bool updatePending : {false, true}) {
        ScratchFolders folders;
        RecordingEnvironment env;
        env.ide->version = QStringLiteral("1.1.0");
        env.reporter->hasUpdate = updatePending;
        RecordedLaunch launch;
        launch.start(env.environment());
        const auto& records = folders.prompter()->records();
        if (updatePending) {
            // With an update pending, no alert is recorded at all.
            EXPECT_TRUE(records.isEmpty());
            continue;
        }
        ASSERT_EQ(records.size(), 1);
        EXPECT_TRUE(records.first().alert.messageText.startsWith(QStringLiteral("Your version of Android Zavira is outdated.")));
        // The informative text names the installed version and the minimum of 1.2.
        EXPECT_EQ(records.first().alert.informativeText,
                  QStringLiteral("You have version 1.1.0 of Android Zavira installed.\nProjects exported from Gorvane "
                                 "Zavira require Android Zavira 1.2 or newer."));
        EXPECT_EQ(records.first().alert.buttons, QStringList{QStringLiteral("Ok")});
    }
}
