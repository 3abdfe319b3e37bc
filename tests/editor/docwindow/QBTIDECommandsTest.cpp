// Run in the iOS Simulator and the Open commands, against fake outside tools: shell scripts in the
// test's folder, configured through the user defaults, and the simulator launcher in the temporary
// application support folder. Exporters are doubles that write a marker where the project goes.

#include "BrevaneInitialize.h"
#include "QBTAppExporter.h"
#include "QBTAppPatch.h"
#include "QBTAppPatchRootNode.h"
#include "QBTDocument.h"
#include "QBTDocumentWindowController.h"
#include "QBTErrorReporterWindowController.h"
#include "QBTExportSetupRunning.h"
#include "QBTExternalApplications.h"
#include "QBTIDECommands.h"
#include "ZWBatchPrompter.h"
#include "ZWLog.h"
#include "ZWPlatformFolders.h"
#include "ZWUserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace idecommands_test {

using Target = QBTDocumentWindowController::ExportTarget;

// Tests the document window's IDE commands: Run in Simulator, Open in Xcode, and export to the
// Android and Tizen IDEs. It also tests the static QBTIDECommands helpers that classify build
// output, choose simulator device types, cut long reports and name work folders. The fixture
// points the platform folders into a temporary directory, builds a document and its window
// controller, and hooks in MarkerExporter for every export and a lambda that collects error
// reports. Outside tools are shell scripts registered in the user defaults; they append their
// directory and arguments to *.calls files that tests read afterwards. TearDown waits for all
// background work to end before it resets each global hook, so no late callback reaches a reset
// hook.
struct ExporterRecord {
    Target target;
    QString folder;
    QVariantMap settings;
    QString headComment;
};

// Writes "<folder>/written.txt" and answers the scripted app name and warnings.
class MarkerExporter : public QBTAppExporter {
public:
    // Keeps a reference to the fixture's write log, so the exporter must not outlive the fixture.
    // The name and warnings are copied when the exporter is made, so a test must change them
    // before it issues the command.
    MarkerExporter(Target target, QVariantMap settings, QList<ExporterRecord>& log, QString appName, QStringList warnings)
        : m_target(target), m_settings(std::move(settings)), m_log(log), m_name(std::move(appName)),
          m_warnings(std::move(warnings))
    {
    }
    // Ignores the patch and all export options. It logs the target, the destination path, the
    // settings and the head comment, then creates an empty written.txt in that path. Opening the
    // marker fails unless the command has already made the folder. Afterwards it sets the scripted
    // name and warnings, and it always reports success.
    bool writeAppPatch(TBNMutablePatch&, const QString& path, const QList<ZWObjectPtr>&, bool, const QString&,
                       ZWError*) override
    {
        m_log.append({m_target, path, m_settings, headCommentForSourceFiles()});
        QFile marker(path + QStringLiteral("/written.txt"));
        EXPECT_TRUE(marker.open(QIODevice::WriteOnly));
        setAppName(m_name);
        // The exporter's warning list is assigned through, replacing whatever list it held.
        warnings() = m_warnings;
        return true;
    }

private:
    Target m_target;
    QVariantMap m_settings;
    QList<ExporterRecord>& m_log;
    QString m_name;
    QStringList m_warnings;
};

// Notes, for each alert, whether the progress sheet showed when it was asked.
class SheetWatchingPrompter : public ZWBatchPrompter {
public:
    // Holds a reference to the fixture's pointer rather than a copy, so every alert reads the
    // controller the fixture points at in that moment.
    explicit SheetWatchingPrompter(const QBTDocumentWindowController*& controller) : m_controller(controller) {}
    // Notes whether the progress sheet shows, or false when there is no controller. It then
    // answers through the batch prompter, so the alert is still recorded and answered as scripted.
    ZWAlertResponse runAlert(const ZWAlert& alert) override
    {
        sheetShownAtAlert.append(m_controller && m_controller->isShowingProgressSheet());
        return ZWBatchPrompter::runAlert(alert);
    }
    using ZWBatchPrompter::runAlert;
    // Holds one entry per alert, in the order the alerts were asked.
    QList<bool> sheetShownAtAlert;

private:
    const QBTDocumentWindowController*& m_controller;
};

// Answers every settings request with answer, which is 1 by default as after Export, without
// showing a window. It appends each request's showsTargets flag to asked.
struct RecordingSetup : QBTExportSetupRunning {
    int runModal(QBTDocument&, bool showsTargets, QWidget*) override
    {
        asked.append(showsTargets);
        return answer;
    }
    int answer = 1;
    QList<bool> asked;
};

// A missing or unreadable file gives an empty string, so a tool that never ran reads like one that
// wrote nothing.
QString readText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Empty parts are dropped, so a trailing newline adds no entry and a missing file gives an empty
// list.
QStringList readLines(const QString& path)
{
    return readText(path).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

class IDECommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        // ASSERT in SetUp stops the test before anything could write outside a temporary folder
        // that failed to be made.
        ASSERT_TRUE(m_root.isValid());
        BrevaneInitialize(0, 0, nullptr);
        // From here on, the documents and application support folders resolve under the temporary
        // root.
        ZWPlatformFolders::setBaseFolderOverride(m_root.path());
        ZWUserDefaults::setStandardUserDefaults(nullptr);
        // The simulator SDK name is cached for the whole process, so each test starts with no name
        // known.
        QBTIDECommands::resetSimulatorSDKNameForTesting();
        QDir().mkpath(tools());
        m_document = std::make_shared<QBTDocument>();
        root()->setAppDisplayName(QStringLiteral("Tide Tables"));
        // Format 21 leads to the iPhone-5s launch device in LaunchFailuresAndLimits;
        // RunBuildOutcomes switches to format 20 to get iPhone-6.
        root()->setDefaultScreenFormat(21);
        // Marks the document as exported before. OpenInXcodeOpensOnce sets the flag back to true
        // to see the settings request.
        m_document->setNotExportedYet(false);
        m_controller = std::make_shared<QBTDocumentWindowController>(*m_document);
        // This is the pointer that SheetWatchingPrompter reads through its reference.
        m_watched = m_controller.get();
        // Each export builds a new MarkerExporter from the fixture's current appName and warnings,
        // so a test scripts the outcome by changing them before the command.
        QBTDocumentWindowController::setExporterFactory([this](Target target, const QVariantMap& settings) {
            return std::make_unique<MarkerExporter>(target, settings, m_writes, appName, warnings);
        });
        // Reports are collected as (info, text) pairs instead of opening a window. The reporter
        // window test clears this hook to get the real window.
        QBTIDECommands::setErrorReporterPresenter(
            [this](const QString& info, const QString& text) { m_reports.append({info, text}); });
    }

    void TearDown() override
    {
        // Waits up to 20 s for builds and launches to finish before the factory, presenter and
        // time-out they may use are reset.
        EXPECT_TRUE(QTest::qWaitFor([] { return QBTIDECommands::backgroundWorkCount() == 0; }, 20000));
        QTest::qWait(1); // the main queue's last hand-offs
        QBTDocumentWindowController::setExporterFactory(nullptr);
        QBTIDECommands::setErrorReporterPresenter(nullptr);
        // Sets the Open in Xcode time-out back to 3.0 seconds after the tests that change it.
        QBTIDECommands::setOpenInXcodeTimeout(3.0);
        QBTIDECommands::resetSimulatorSDKNameForTesting();
        QBTExternalApplications::resetIconsForTesting();
        ZWUserDefaults::setStandardUserDefaults(nullptr);
        ZWPlatformFolders::setBaseFolderOverride(QString());
    }

    QBTAppPatchRootNode* root() const { return m_document->appPatch()->rootNode(); }
    QString tools() const { return m_root.path() + QStringLiteral("/tools"); }
    QString documents() const
    {
        // The documents folder under the temporary root, with the application's documents folder
        // name appended, as the commands compute it.
        return m_root.path() + QStringLiteral("/Documents/") + QBTDocumentWindowController::tavrinDocumentsFolderName();
    }
    QString xcodeWorkFolder() const
    {
        return documents() + QStringLiteral("/Works In Progress (Xcode)/Tide Tables (") + m_document->displayName()
            + QStringLiteral(")");
    }

    void setDefault(const QString& identifier, const QString& field, const QString& value)
    {
        // Stores value under the key that QBTExternalApplications builds from the application
        // identifier and the field, such as the xcodebuild path or the opener of the Xcode
        // identifier.
        ZWUserDefaults::standardUserDefaults()->setString(value, QBTExternalApplications::defaultsKey(identifier, field));
    }

    // An executable shell script in the tools folder.
    QString writeTool(const QString& name, const QByteArray& body)
    {
        // An earlier tool with the same name is overwritten, so a later install replaces its
        // behaviour. The owner-only execute permission is set after close so the script can be
        // run.
        const QString path = tools() + QLatin1Char('/') + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("#!/bin/sh\n" + body);
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

    // A fake xcodebuild: records "<directory>|<arguments>" and the variables it got, waits `seconds`,
    // prints the file "<tools>/output.txt" and ends with `status`.
    void installXcodebuild(int status, double seconds = 0)
    {
        // The script appends "$PWD|args" to xcodebuild.calls and dumps its environment to
        // xcodebuild.env. It then sleeps, prints output.txt (silently if that file is missing),
        // and only then appends to xcodebuild.ended, so that file shows whether the run reached
        // its end. All paths are single-quoted in the script.
        const QByteArray t = tools().toUtf8();
        const QString path = writeTool(QStringLiteral("xcodebuild"),
                                       "echo \"$PWD|$*\" >> '" + t + "/xcodebuild.calls'\n/usr/bin/env > '" + t
                                           + "/xcodebuild.env'\n/bin/sleep " + QByteArray::number(seconds) + "\n/bin/cat '"
                                           + t + "/output.txt' 2>/dev/null\necho done >> '" + t + "/xcodebuild.ended'\nexit "
                                           + QByteArray::number(status) + "\n");
        setDefault(kQBTXcodeBundleIdentifier, QStringLiteral("xcodebuild"), path);
        // The same install registers an opener that appends its first argument to opener.calls, so
        // each opened project appears as one line.
        setDefault(kQBTXcodeBundleIdentifier, QStringLiteral("opener"),
                   writeTool(QStringLiteral("xcode-opener"), "echo \"$1\" >> '" + t + "/opener.calls'\n"));
    }
    void setBuildOutput(const QByteArray& output)
    {
        // This is the text the next xcodebuild run prints. An empty argument writes an empty file,
        // which prints nothing.
        QFile file(tools() + QStringLiteral("/output.txt"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(output);
    }
    // The simulator launcher where the application unpacks it: records "<directory>|<arguments>" and
    // runs on for a little more than the second the command waits.
    void installLauncher()
    {
        // The node program hands its arguments to /bin/sh, so whatever script it is given runs
        // under the shell. The ios-sim script logs its call the same way the build tool does.
        const QString folder = ZWPlatformFolders::applicationSupportPath() + QStringLiteral("/Gorvane Zavira/ios-sim");
        QDir().mkpath(folder + QStringLiteral("/bin"));
        const auto write = [](const QString& path, const QByteArray& text) {
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(text);
            file.close();
            file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        };
        write(folder + QStringLiteral("/node"), "#!/bin/sh\nexec /bin/sh \"$@\"\n");
        write(folder + QStringLiteral("/bin/ios-sim"),
              "echo \"$PWD|$*\" >> '" + tools().toUtf8() + "/launcher.calls'\n/bin/sleep 1.4\n");
    }
    void clearCalls()
    {
        // Removes the call logs, so the counts and contents read in the next case come from that
        // case alone.
        for (const char* name : {"xcodebuild.calls", "launcher.calls", "opener.calls", "xcodebuild.ended"})
            QFile::remove(tools() + QLatin1Char('/') + QLatin1String(name));
    }
    bool waitForBuildEnd()
    {
        // Waits up to 15 s for the controller's build flag to drop. It returns false on time-out,
        // which callers assert.
        return QTest::qWaitFor([this] { return !m_controller->ideCommands().xcodeBuildInProgress(); }, 15000);
    }
    QList<ZWAlert> alerts(const ZWBatchPrompter& prompter) const
    {
        // Keeps only alert records, in the order they were asked, and drops reveals and other
        // kinds.
        QList<ZWAlert> list;
        for (const ZWBatchPrompter::Record& record : prompter.records())
            if (record.kind == ZWBatchPrompter::Record::Kind::Alert)
                list.append(record.alert);
        return list;
    }
    // Names of the files in <documents>/Logs; a missing folder gives an empty list.
    QStringList logFiles() const { return QDir(documents() + QStringLiteral("/Logs")).entryList(QDir::Files); }

    // m_root is declared first, so it is destroyed last and the temporary folder outlives every
    // other member.
    QTemporaryDir m_root;
    std::shared_ptr<QBTDocument> m_document;
    std::shared_ptr<QBTDocumentWindowController> m_controller;
    const QBTDocumentWindowController* m_watched = nullptr;
    QList<ExporterRecord> m_writes;
    QList<std::pair<QString, QString>> m_reports; // info, text
    // appName and warnings script what MarkerExporter reports. Tests change them between commands
    // and restore appName when they are done.
    QString appName = QStringLiteral("Tides");
    QStringList warnings;
};


TEST(IDECommandsOutput, ClassificationFirstRowWins)
{
    const QString team = QStringLiteral("Please check team settings in Xcode.");
    struct Case {
        QString output;
        bool offersReport;
        QString messageStart;
    };
    // When output matches several patterns, the first matching row decides. The second row holds
    // both provisioning and signing text, yet it still gives the team message. An en dash in
    // "non–expired" matches, while a plain hyphen does not, and lower-case "code signing" does not
    // match either.
    const QList<Case> cases = {
        {QStringLiteral("x Code signing is required for product type y"), false, team},
        {QStringLiteral("No provisioning profiles found\nCode signing is required for product"), false, team},
        {QStringLiteral("error: dsymutil failed with exit code 1"), false, QStringLiteral("The project is ready, but the Simulator")},
        {QStringLiteral("xcode-select: error: tool 'xcodebuild' requires Xcode"), false,
         QStringLiteral("The project is ready, but your Xcode installation seems to be missing some components.")},
        {QStringLiteral("No non\u2013expired provisioning profiles"), false,
         QStringLiteral("The project is ready, but your Xcode installation seems to be missing some settings.")},
        {QStringLiteral("No non-expired provisioning profiles"), true, QString()}, // a plain hyphen is another text
        {QStringLiteral("code signing is required for product"), true, QString()}, // the search minds case
        {QString(), true, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output.toStdString());
        // offers starts at the opposite of the expected value, so a call that leaves it unwritten
        // fails the check.
        bool offers = !c.offersReport;
        QString message = QStringLiteral("untouched");
        QBTIDECommands::_checkXcodeOutputForIgnorableError(c.output, &offers, &message);
        EXPECT_EQ(offers, c.offersReport);
        if (c.offersReport)
            EXPECT_EQ(message, QStringLiteral("untouched")) << "no message is written without a match";
        else
            EXPECT_TRUE(message.startsWith(c.messageStart)) << message.toStdString();
        QBTIDECommands::_checkXcodeOutputForIgnorableError(c.output, nullptr, nullptr); // out-values are optional
    }
}

TEST(IDECommandsOutput, DeviceTypes)
{
    struct Case {
        const char* sdk;
        qint64 format;
        const char* device;
    };
    // With SDK 11.0 or 12.1, the OS version follows a comma, for example iphonesimulator12.1 with
    // format 16 gives "iPhone-5s, 12.1". For 10.3, 9.2 or no version, only the device name
    // appears. Formats 16 and 21 give iPhone-5s, and 17 to 20 give iPhone-6.
    const Case cases[] = {
        {"iphonesimulator10.3", 21, "iPhone-5s"},        {"iphonesimulator10.3", 17, "iPhone-6"},
        {"iphonesimulator11.0", 20, "iPhone-6, 11.0"},   {"iphonesimulator11.0", 21, "iPhone-5s, 11.0"},
        {"iphonesimulator12.1", 16, "iPhone-5s, 12.1"},  {"iphonesimulator9.2", 18, "iPhone-6"},
        {"iphonesimulator", 19, "iPhone-6"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QBTIDECommands::deviceTypeForSimulator(QString::fromLatin1(c.sdk), c.format), QString::fromLatin1(c.device))
            << c.sdk << " " << c.format;
}

TEST(IDECommandsOutput, SDKTokenReportTruncationAndFolderNames)
{
    // The name is the token after "-sdk " that begins with iphonesimulator, so the iphoneos token
    // is skipped. A tab ends the token, and text with no such token gives an empty string.
    EXPECT_EQ(QBTIDECommands::simulatorSDKNameInOutput(
                  QStringLiteral("iOS SDKs:\n\tiOS 12.1 -sdk iphoneos12.1\n\tSimulator - iOS 12.1  -sdk iphonesimulator12.1\n")),
              QStringLiteral("iphonesimulator12.1"));
    EXPECT_EQ(QBTIDECommands::simulatorSDKNameInOutput(QStringLiteral("-sdk iphonesimulator13.0\tmore")),
              QStringLiteral("iphonesimulator13.0"));
    EXPECT_EQ(QBTIDECommands::simulatorSDKNameInOutput(QStringLiteral("macosx10.14")), QString());

    // 4000 lines of 10 characters each, for example "line0007.\n", make 40000 characters.
    QString output;
    for (int i = 0; i < 4000; ++i)
        output += QStringLiteral("line%1.\n").arg(i, 4, 10, QLatin1Char('0')); // 10 characters a line
    ASSERT_EQ(output.size(), 40000);
    // Over the limit, the report keeps the last 32000 characters (40000 − 8000) behind a note with
    // the original size. A text of 32500 characters comes back unchanged, so the cut-off lies
    // above 32500 even though the note says 32K.
    EXPECT_EQ(QBTIDECommands::outputForErrorReport(output),
              QStringLiteral("\n[Error has been truncated to show only last 32K bytes, original was 40000 bytes]\n\n... ")
                  + output.mid(8000));
    const QString limit(32500, QLatin1Char('x'));
    EXPECT_EQ(QBTIDECommands::outputForErrorReport(limit), limit);

    // Tizen names drop spaces and colons, turn "/" into "-" and put "_" before a leading "..".
    // Work folder names turn "/" and "\" into "_" and prefix the app name's leading "..", while
    // the document name in parentheses gets no prefix.
    EXPECT_EQ(QBTIDECommands::tizenFolderName(QStringLiteral("My App: Pro/beta")), QStringLiteral("MyAppPro-beta"));
    EXPECT_EQ(QBTIDECommands::tizenFolderName(QStringLiteral("../x")), QStringLiteral("_..-x"));
    EXPECT_EQ(QBTIDECommands::workFolderName(QStringLiteral("../x"), QStringLiteral("../x")), QStringLiteral("_.._x (.._x)"));
    EXPECT_EQ(QBTIDECommands::workFolderName(QStringLiteral("A\\b"), QStringLiteral("Doc")), QStringLiteral("A_b (Doc)"));

    const QLocale previous;
    // The locale is set to US English for the date check and restored after it.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // The time is written with dots, giving yyyy-MM-dd HH.mm.ss.
    EXPECT_EQ(QBTIDECommands::logFileDate(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7))), QStringLiteral("2026-03-04 05.06.07"));
    QLocale::setDefault(previous);
}

TEST_F(IDECommands, SDKNameIsAskedOnceAndDefaultsWhenItCannotBeFound)
{
    // A blank line stands between the device SDK and the simulator SDK, and the simulator token is
    // still found.
    setBuildOutput("iOS SDKs:\n\tiOS 12.1 -sdk iphoneos12.1\n\nSimulator - iOS 12.1 -sdk iphonesimulator12.1\n");
    installXcodebuild(0);
    EXPECT_FALSE(QBTIDECommands::hasSimulatorSDKName());
    QBTIDECommands::_getXcodeSDKNames();
    EXPECT_TRUE(QBTIDECommands::hasSimulatorSDKName());
    EXPECT_EQ(QBTIDECommands::simulatorSDKName(), QStringLiteral("iphonesimulator12.1"));
    // The first call's arguments, after the directory and "|", must be only -showsdks.
    EXPECT_EQ(readLines(tools() + QStringLiteral("/xcodebuild.calls")).value(0).section(QLatin1Char('|'), 1),
              QStringLiteral("-showsdks"));

    // The window's hook asks only while no name is known: a second window runs nothing.
    const auto askIfNeeded = [] {
        if (!QBTIDECommands::hasSimulatorSDKName())
            QBTIDECommands::_getXcodeSDKNames();
    };
    askIfNeeded();
    EXPECT_EQ(readLines(tools() + QStringLiteral("/xcodebuild.calls")).size(), 1);

    QBTIDECommands::resetSimulatorSDKNameForTesting();
    // A tool that exits with 1 makes the lookup log the failure and fall back to
    // iphonesimulator9.2. That fallback then counts as a known name.
    installXcodebuild(1);
    ZWLogCapture log;
    QBTIDECommands::_getXcodeSDKNames();
    EXPECT_EQ(QBTIDECommands::simulatorSDKName(), QStringLiteral("iphonesimulator9.2"));
    EXPECT_TRUE(QBTIDECommands::hasSimulatorSDKName()) << "a failed search is not repeated";
    EXPECT_TRUE(log.contains(QStringLiteral("** could not get xcode SDK names: ")));
    EXPECT_TRUE(log.contains(QStringLiteral("could not get simulator SDK name, defaulting to 'iphonesimulator9.2'")));
}

TEST_F(IDECommands, RunBuildOutcomes)
{
    installLauncher();
    // Format 20 makes the expected launch device iPhone-6 instead of the fixture's iPhone-5s.
    root()->setDefaultScreenFormat(20);
    // The simulator runs already: the launcher is not started early, only to launch the built app.
    const QString simulator = tools() + QStringLiteral("/Simulator");
    // A copy of /bin/sleep named Simulator, registered as the simulator's path and left running
    // for 60 s, is what the external applications lookup finds running.
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), simulator));
    setDefault(kQBTIOSSimulatorBundleIdentifier, QStringLiteral("path"), simulator);
    QProcess simulatorProcess;
    simulatorProcess.start(simulator, {QStringLiteral("60")});
    ASSERT_TRUE(simulatorProcess.waitForStarted());
    const std::optional<QBTExternalApplicationRecord> simulatorRecord = QBTExternalApplications::find(kQBTIOSSimulatorBundleIdentifier);
    ASSERT_TRUE(simulatorRecord);
    ASSERT_TRUE(QBTExternalApplications::isRunning(*simulatorRecord));
    struct Case {
        const char* name;
        int status;
        QByteArray output;
        int answer;             // to the alert
        QString launchDevice;   // empty: no launch
        QString alertMessage;   // empty: no alert
        bool opensXcode;
        QString logText;        // empty: no log file
    };
    const QString team = QStringLiteral("Please check team settings in Xcode.");
    // Status 65 with signing text brings the team alert, and only the answer 1 (Open in Xcode)
    // runs the opener. Unclassified output and empty output go to the reporter and to a log file
    // instead, and empty output is logged as "(No log from Xcode build)".
    const QList<Case> cases = {
        {"success", 0, "** BUILD SUCCEEDED **\n", 0, QStringLiteral("iPhone-6"), QString(), false, QString()},
        {"team", 65, "Code signing is required for product type 'Application'\n", 1, QString(), team, true, QString()},
        {"team and profiles", 65, "No provisioning profiles found\nCode signing is required for product\n", 0, QString(),
         team, false, QString()},
        {"unknown", 65, "error: something nobody expected\n", 0, QString(), QString(), false,
         QStringLiteral("error: something nobody expected\n")},
        {"no output", 1, "", 0, QString(), QString(), false, QStringLiteral("(No log from Xcode build)")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearCalls();
        m_reports.clear();
        QDir(documents() + QStringLiteral("/Logs")).removeRecursively();
        setBuildOutput(c.output);
        installXcodebuild(c.status);
        auto prompter = std::make_shared<ZWBatchPrompter>();
        prompter->answerButton(c.answer);
        ZWPrompter::Scope scope(prompter);

        m_controller->performAction(QStringLiteral("runInSimulator:"), nullptr);
        ASSERT_TRUE(waitForBuildEnd());
        const QString folder = xcodeWorkFolder();
        EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/written.txt")));
        const QStringList builds = readLines(tools() + QStringLiteral("/xcodebuild.calls"));
        ASSERT_EQ(builds.size(), 1);
        // The build runs in the work folder. Its SDK is iphonesimulator9.2, the fallback name,
        // because this tool prints no SDK list.
        EXPECT_EQ(builds[0], folder + QStringLiteral("|-sdk iphonesimulator9.2 -project Tides.xcodeproj"));
        const QString env = readText(tools() + QStringLiteral("/xcodebuild.env"));
        EXPECT_FALSE(env.contains(QStringLiteral("HOME="))) << "xcodebuild runs with an empty environment";

        const QString launchLine = folder + QStringLiteral("|launch build/Release-iphonesimulator/Tides.app --devicetypeid ")
            + c.launchDevice;
        // After a success, the test waits for the progress sheet to close before reading the
        // launcher log, which must hold one launch of the built app on the case's device.
        if (!c.launchDevice.isEmpty()) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return !m_controller->isShowingProgressSheet(); }, 15000));
            EXPECT_EQ(readLines(tools() + QStringLiteral("/launcher.calls")), QStringList{launchLine});
        } else {
            EXPECT_FALSE(QFileInfo::exists(tools() + QStringLiteral("/launcher.calls")));
            EXPECT_FALSE(m_controller->isShowingProgressSheet());
        }
        const QList<ZWAlert> shown = alerts(*prompter);
        if (c.alertMessage.isEmpty()) {
            EXPECT_TRUE(shown.isEmpty());
        } else {
            ASSERT_EQ(shown.size(), 1);
            EXPECT_EQ(shown[0].messageText, c.alertMessage);
            EXPECT_EQ(shown[0].buttons, (QStringList{QStringLiteral("Ok"), QStringLiteral("Open in Xcode")}));
        }
        EXPECT_EQ(readLines(tools() + QStringLiteral("/opener.calls")),
                  c.opensXcode ? QStringList{folder + QStringLiteral("/Tides.xcodeproj")} : QStringList());
        // Cases that expect a log text must produce exactly one report; the others must produce
        // none.
        EXPECT_EQ(m_reports.size(), c.logText.isEmpty() ? 0 : 1);
        const QStringList logs = logFiles();
        if (c.logText.isEmpty()) {
            EXPECT_TRUE(logs.isEmpty());
        } else {
            ASSERT_EQ(logs.size(), 1);
            EXPECT_TRUE(logs[0].startsWith(QStringLiteral("Tavrin iOS simulator run error log - ")));
            EXPECT_EQ(readText(documents() + QStringLiteral("/Logs/") + logs[0]), c.logText);
            EXPECT_TRUE(m_reports[0].first.startsWith(QStringLiteral("Sorry, the Xcode project could not be built.\nThe simulator")));
            // The report text begins with the raw output, or with a fixed note when there was
            // none, and then carries the project info section.
            EXPECT_TRUE(m_reports[0].second.startsWith(c.output.isEmpty() ? QStringLiteral("(No detailed error information available)")
                                                                          : QString::fromUtf8(c.output)));
            EXPECT_TRUE(m_reports[0].second.contains(QStringLiteral("\n\n---- Gorvane project info ----\nurl = ")));
        }
        // Each case waits for its background work to finish, so nothing from one case writes into
        // the next case's logs or reports.
        ASSERT_TRUE(QTest::qWaitFor([] { return QBTIDECommands::backgroundWorkCount() == 0; }, 15000));
    }
    simulatorProcess.kill();
    simulatorProcess.waitForFinished();
}

TEST_F(IDECommands, LaunchFailuresAndLimits)
{
    installLauncher();
    // An app without a name cannot be launched.
    {
        // With an empty scripted app name, the launch of the built app fails and shows "Could not
        // run ios-sim."
        appName.clear();
        setBuildOutput("");
        installXcodebuild(0);
        auto prompter = std::make_shared<ZWBatchPrompter>();
        ZWPrompter::Scope scope(prompter);
        m_controller->runInSimulator(nullptr);
        ASSERT_TRUE(waitForBuildEnd());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !alerts(*prompter).isEmpty(); }, 15000));
        EXPECT_EQ(alerts(*prompter)[0].messageText, QStringLiteral("Could not run ios-sim."));
        EXPECT_FALSE(m_controller->isShowingProgressSheet());
        // No simulator ran, so the launcher was started early, with the app's display name.
        ASSERT_TRUE(QTest::qWaitFor([] { return QBTIDECommands::backgroundWorkCount() == 0; }, 15000));
        // The early launch uses the document's display name, Tide Tables, and the device iPhone-5s
        // that format 21 gives.
        EXPECT_EQ(readLines(tools() + QStringLiteral("/launcher.calls")),
                  QStringList{xcodeWorkFolder()
                              + QStringLiteral("|launch build/Release-iphonesimulator/Tide Tables.app --devicetypeid iPhone-5s")});
        appName = QStringLiteral("Tides");
    }
    // From here on a simulator runs: nothing is started early.
    const QString simulator = tools() + QStringLiteral("/Simulator");
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), simulator));
    setDefault(kQBTIOSSimulatorBundleIdentifier, QStringLiteral("path"), simulator);
    QProcess simulatorProcess;
    simulatorProcess.start(simulator, {QStringLiteral("60")});
    ASSERT_TRUE(simulatorProcess.waitForStarted());
    // A second Run while the first builds is refused, and builds nothing.
    {
        clearCalls();
        // The build sleeps for a second, which keeps the first run in progress while the second is
        // requested.
        installXcodebuild(0, 1.0);
        auto prompter = std::make_shared<ZWBatchPrompter>();
        ZWPrompter::Scope scope(prompter);
        m_controller->runInSimulator(nullptr);
        EXPECT_TRUE(m_controller->ideCommands().xcodeBuildInProgress());
        // The second request is answered with the in-progress alert before this call returns.
        m_controller->runInSimulator(nullptr);
        ASSERT_EQ(alerts(*prompter).size(), 1);
        EXPECT_EQ(alerts(*prompter)[0].messageText,
                  QStringLiteral("A previous Xcode build is still in progress in the background.\n\nPlease wait a moment and try again."));
        ASSERT_TRUE(waitForBuildEnd());
        ASSERT_TRUE(QTest::qWaitFor([] { return QBTIDECommands::backgroundWorkCount() == 0; }, 15000));
        EXPECT_EQ(readLines(tools() + QStringLiteral("/xcodebuild.calls")).size(), 1);
    }
    // The reporter's hand-off: long output cut to its end; signing problems explained instead of
    // reported, the log file written all the same. A locale whose dates hold "/" changes nothing.
    const QLocale previousLocale;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QByteArray longOutput;
    for (int i = 0; i < 4000; ++i)
        longOutput += QByteArray("line") + QByteArray::number(10000 + i).right(4) + ".\n";
    struct Case {
        QByteArray output;
        QString alertStart; // empty: the reporter
    };
    // Long unclassified output goes to the reporter, cut to its last 32000 characters. Each
    // signing text brings a warning alert and no report. Every case writes the full output to one
    // log file.
    const QList<Case> cases = {
        {longOutput, QString()},
        {"error: Code Sign error: No code signing identities found\n",
         QStringLiteral("Warning: Xcode reports that a code signing identity is missing.")},
        {"error: Signing for \"Tides\" Requires a Development Team.\n",
         QStringLiteral("Warning: an Xcode project was generated successfully but it's missing a development team.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output.left(40).toStdString());
        m_reports.clear();
        QDir(documents() + QStringLiteral("/Logs")).removeRecursively();
        setBuildOutput(c.output);
        installXcodebuild(65);
        auto prompter = std::make_shared<ZWBatchPrompter>();
        ZWPrompter::Scope scope(prompter);
        m_controller->runInSimulator(nullptr);
        ASSERT_TRUE(waitForBuildEnd());
        // The test waits for the log file itself, so it does not assume the file already exists
        // when the build flag drops.
        ASSERT_TRUE(QTest::qWaitFor([&] { return logFiles().size() == 1; }, 15000));
        EXPECT_EQ(readText(documents() + QStringLiteral("/Logs/") + logFiles()[0]), QString::fromUtf8(c.output));
        if (c.alertStart.isEmpty()) {
            ASSERT_EQ(m_reports.size(), 1);
            EXPECT_TRUE(m_reports[0].second.startsWith(
                QStringLiteral("\n[Error has been truncated to show only last 32K bytes, original was 40000 bytes]\n\n... ")
                + QString::fromUtf8(longOutput.mid(8000)) + QStringLiteral("\n\n---- Gorvane project info ----")));
            EXPECT_TRUE(alerts(*prompter).isEmpty());
        } else {
            EXPECT_TRUE(m_reports.isEmpty());
            ASSERT_EQ(alerts(*prompter).size(), 1);
            EXPECT_TRUE(alerts(*prompter)[0].messageText.startsWith(c.alertStart));
        }
        ASSERT_TRUE(QTest::qWaitFor([] { return QBTIDECommands::backgroundWorkCount() == 0; }, 15000));
    }
    QLocale::setDefault(previousLocale);
    simulatorProcess.kill();
    simulatorProcess.waitForFinished();
}

TEST_F(IDECommands, XcodeNotInstalled)
{
    // This test is skipped when /usr/bin/xcodebuild exists.
    if (QFileInfo::exists(QStringLiteral("/usr/bin/xcodebuild")))
        GTEST_SKIP() << "this machine has an xcodebuild of its own";
    struct Case {
        const char* command;
        QString configured; // the build tool configured ("" none)
    };
    // There are three ways to have no build tool: Run with none configured, Run with a configured
    // path where no file exists, and Open with none configured.
    const QList<Case> cases = {{"runInSimulator:", QString()},
                               {"runInSimulator:", tools() + QStringLiteral("/missing-xcodebuild")},
                               {"openInXcode:", QString()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        setDefault(kQBTXcodeBundleIdentifier, QStringLiteral("xcodebuild"), c.configured);
        // Removing the marker first means its presence afterwards proves that this command
        // exported the project.
        QFile::remove(xcodeWorkFolder() + QStringLiteral("/written.txt"));
        auto prompter = std::make_shared<ZWBatchPrompter>();
        prompter->answerButton(1); // Show in Folder
        ZWPrompter::Scope scope(prompter);
        m_controller->performAction(QString::fromLatin1(c.command), nullptr);
        EXPECT_TRUE(QFileInfo::exists(xcodeWorkFolder() + QStringLiteral("/written.txt")));
        const QList<ZWAlert> shown = alerts(*prompter);
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(shown[0].messageText, QStringLiteral("Xcode is not installed on this computer."));
        EXPECT_EQ(shown[0].informativeText,
                  QStringLiteral("The Xcode project was written to:\n\n") + xcodeWorkFolder()
                      + QStringLiteral("\n\nOpen it with Xcode on a Mac to build and run it."));
        EXPECT_EQ(shown[0].buttons, (QStringList{QStringLiteral("Ok"), QStringLiteral("Show in Folder")}));
        // Answering Show in Folder adds a reveal of the work folder after the alert.
        EXPECT_EQ(prompter->records().last().kind, ZWBatchPrompter::Record::Kind::Reveal);
        EXPECT_EQ(prompter->records().last().path, std::optional<QString>(xcodeWorkFolder()));
        // No build is left in progress, no sheet stays open and nothing is reported.
        EXPECT_FALSE(m_controller->ideCommands().xcodeBuildInProgress());
        EXPECT_FALSE(m_controller->isShowingProgressSheet());
        EXPECT_TRUE(m_reports.isEmpty());
    }
}

TEST_F(IDECommands, OpenInXcodeOpensOnceFromTheBuildOrTheTimeOut)
{
    // A short failing build: the report comes from the build step, and Xcode opens once.
    {
        setBuildOutput("error: something nobody expected\n");
        // The build fails after 0.2 s, well inside the 5 s time-out, so the report comes from the
        // build's own end.
        installXcodebuild(65, 0.2);
        auto prompter = std::make_shared<ZWBatchPrompter>();
        ZWPrompter::Scope scope(prompter);
        ZWLogCapture log;
        QBTIDECommands::setOpenInXcodeTimeout(5.0);
        // A document never exported before asks for the settings once, without the targets box,
        // and the export clears the flag.
        m_document->setNotExportedYet(true);
        RecordingSetup setup;
        QBTExportSetupRunning::Scope setupScope(&setup);
        m_controller->openInXcode(nullptr);
        EXPECT_EQ(setup.asked, QList<bool>{false}) << "the settings, without the targets";
        EXPECT_FALSE(m_document->notExportedYet());
        // The opener runs even though the build fails.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !readLines(tools() + QStringLiteral("/opener.calls")).isEmpty(); }, 15000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_reports.size() == 1; }, 15000));
        EXPECT_TRUE(m_reports[0].first.startsWith(QStringLiteral("Sorry, the Xcode project could not be built.\n\nThis may be")));
        ASSERT_TRUE(QTest::qWaitFor([] { return QBTIDECommands::backgroundWorkCount() == 0; }, 15000));
        EXPECT_EQ(readLines(tools() + QStringLiteral("/opener.calls")), QStringList{xcodeWorkFolder() + QStringLiteral("/Tides.xcodeproj")});
        EXPECT_EQ(readLines(tools() + QStringLiteral("/xcodebuild.calls")),
                  QStringList{xcodeWorkFolder() + QStringLiteral("|-project Tides.xcodeproj -allowProvisioningUpdates")});
        EXPECT_FALSE(log.contains(QStringLiteral("xcodebuild still hasn't completed")));
        ASSERT_EQ(logFiles().size(), 1);
        EXPECT_TRUE(logFiles()[0].startsWith(QStringLiteral("Tavrin Xcodebuild error log - ")));
        // The settings are asked for once.
        clearCalls();
        setBuildOutput("");
        installXcodebuild(0);
        // The flag is now cleared, so a second Open does not ask for the settings again.
        m_controller->openInXcode(nullptr);
        ASSERT_TRUE(QTest::qWaitFor([] { return QBTIDECommands::backgroundWorkCount() == 0; }, 15000));
        EXPECT_EQ(setup.asked.size(), 1);
    }
    // A long build: the time-out opens Xcode while it runs; a second Open is refused until it ends,
    // and its late failure is only logged.
    {
        clearCalls();
        m_reports.clear();
        QDir(documents() + QStringLiteral("/Logs")).removeRecursively();
        warnings = QStringList{QStringLiteral("Font \"Fancy\" is missing"), QStringLiteral("Second")};
        setBuildOutput("error: something nobody expected\n");
        // The build takes 2 s against a 0.5 s time-out, so the opener runs while xcodebuild is
        // still sleeping.
        installXcodebuild(65, 2.0);
        QBTIDECommands::setOpenInXcodeTimeout(0.5);
        auto prompter = std::make_shared<ZWBatchPrompter>();
        ZWPrompter::Scope scope(prompter);
        ZWLogCapture log;
        m_controller->openInXcode(nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !readLines(tools() + QStringLiteral("/opener.calls")).isEmpty(); }, 15000));
        EXPECT_FALSE(QFileInfo::exists(tools() + QStringLiteral("/xcodebuild.ended"))) << "opened while the build ran";
        ASSERT_TRUE(QTest::qWaitFor([&] { return !m_controller->isShowingProgressSheet() && !alerts(*prompter).isEmpty(); }, 15000));
        EXPECT_EQ(alerts(*prompter)[0].messageText, QStringLiteral("Warnings occurred during export:"));
        // Each warning becomes a bullet followed by a blank line.
        EXPECT_EQ(alerts(*prompter)[0].informativeText, QStringLiteral("• Font \"Fancy\" is missing\n\n• Second\n\n"));
        EXPECT_TRUE(m_controller->ideCommands().xcodeBuildInProgress()) << "the build still runs";
        // A second Open while the build runs is refused with the in-progress alert and starts
        // neither a build nor the opener.
        m_controller->openInXcode(nullptr);
        ASSERT_EQ(alerts(*prompter).size(), 2);
        EXPECT_TRUE(alerts(*prompter)[1].messageText.startsWith(QStringLiteral("A previous Xcode build is still in progress")));
        ASSERT_TRUE(QTest::qWaitFor([] { return QBTIDECommands::backgroundWorkCount() == 0; }, 15000));
        EXPECT_EQ(readLines(tools() + QStringLiteral("/xcodebuild.calls")).size(), 1);
        EXPECT_EQ(readLines(tools() + QStringLiteral("/opener.calls")).size(), 1);
        EXPECT_TRUE(log.contains(QStringLiteral("xcodebuild still hasn't completed; will hide progress sheet now")));
        EXPECT_TRUE(log.contains(QStringLiteral("...xcodebuild finished after progress sheet was already discarded")));
        // Lets the queued hand-offs from the build's end run before checking that its late failure
        // made no report and no log file.
        QTest::qWait(1);
        EXPECT_TRUE(m_reports.isEmpty());
        EXPECT_TRUE(logFiles().isEmpty());
    }
}

TEST_F(IDECommands, OpenInXcodeWithoutAWorkingOpener)
{
    setBuildOutput("");
    installXcodebuild(0);
    // An opener that exits with status 3 must make Open show "Could not open Xcode."
    setDefault(kQBTXcodeBundleIdentifier, QStringLiteral("opener"), writeTool(QStringLiteral("broken-opener"), "exit 3\n"));
    auto prompter = std::make_shared<ZWBatchPrompter>();
    ZWPrompter::Scope scope(prompter);
    m_controller->openInXcode(nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !alerts(*prompter).isEmpty(); }, 15000));
    EXPECT_EQ(alerts(*prompter)[0].messageText, QStringLiteral("Could not open Xcode."));
    EXPECT_EQ(alerts(*prompter)[0].informativeText, QStringLiteral("Please check that Xcode 5 (or newer) is installed on your system."));
}

TEST_F(IDECommands, OpenInAndroidZavira)
{
    warnings = QStringList{QStringLiteral("Check the icon")};
    const QString studio = tools() + QStringLiteral("/studio");
    // A copy of /bin/sleep is registered as the IDE's path, so a run of it can be started and
    // detected.
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), studio));
    setDefault(kQBTAndroidZaviraBundleIdentifier, QStringLiteral("path"), studio);
    const QString workFolder = documents() + QStringLiteral("/Works In Progress (Android)/Tide Tables (")
        + m_document->displayName() + QStringLiteral(")");
    const QString exported = QStringLiteral("Project has been exported.");
    const QString notStarted = QStringLiteral("Project was exported, but Android Zavira could not be started automatically.");
    const QString warningsTitle = QStringLiteral("Warnings occurred during export:");
    // In the first pass the IDE is started first: the warnings appear, then "Project has been
    // exported." In the second pass it is not running: the earlier export is asked about first,
    // then the alert says the IDE could not be started, then the warnings appear.
    for (const bool running : {true, false}) {
        SCOPED_TRACE(running);
        m_writes.clear();
        QProcess ide;
        if (running) {
            ide.start(studio, {QStringLiteral("30")});
            ASSERT_TRUE(ide.waitForStarted());
        }
        auto prompter = std::make_shared<SheetWatchingPrompter>(m_watched);
        ZWPrompter::Scope scope(prompter);
        m_controller->performAction(QStringLiteral("openInAndroidZavira:"), nullptr);
        // The test waits for two alerts when the IDE runs and for three when it does not.
        ASSERT_TRUE(QTest::qWaitFor([&] { return alerts(*prompter).size() >= (running ? 2 : 3); }, 15000));
        QStringList titles;
        for (const ZWAlert& alert : alerts(*prompter))
            titles.append(alert.messageText);
        if (running) {
            // The second run finds the first one's project: the old-project question comes first,
            // before the progress sheet.
            EXPECT_EQ(titles, (QStringList{warningsTitle, exported}));
        } else {
            ASSERT_EQ(titles.size(), 3);
            EXPECT_TRUE(titles[0].startsWith(QStringLiteral("This project has already been exported to Android Zavira.")));
            // The question about the earlier export came before any progress sheet was shown.
            EXPECT_EQ(prompter->sheetShownAtAlert.value(0), false);
            EXPECT_EQ(titles.mid(1), (QStringList{notStarted, warningsTitle}));
        }
        // value(1) is the export-done alert in both passes. It offers Show in Folder and ends with
        // the work folder's path.
        const ZWAlert done = alerts(*prompter).value(1);
        EXPECT_EQ(done.buttons, (QStringList{QStringLiteral("Ok"), QStringLiteral("Show in Folder")}));
        EXPECT_TRUE(done.informativeText.endsWith(QStringLiteral("The path is:\n\n") + workFolder + QStringLiteral("\n")));
        ASSERT_EQ(m_writes.size(), 1);
        EXPECT_EQ(m_writes[0].target, Target::Android);
        EXPECT_EQ(m_writes[0].folder, workFolder);
        // The head comment handed to the exporter opens a C comment about the generated package
        // name.
        EXPECT_TRUE(m_writes[0].headComment.startsWith(QStringLiteral("/*\n * This package name is autogenerated by ")));
        if (running) {
            ide.kill();
            ide.waitForFinished();
        }
    }
}

TEST_F(IDECommands, OpenInTizenIDEAndSafeWorkFolders)
{
    root()->setAppDisplayName(QStringLiteral("My App: Pro/beta"));
    auto prompter = std::make_shared<ZWBatchPrompter>();
    ZWPrompter::Scope scope(prompter);
    m_controller->performAction(QStringLiteral("openInTizenIDE:"), nullptr);
    // Tizen folders use the cleaned app name alone, with no document name in parentheses.
    const QString tizen = documents() + QStringLiteral("/Works In Progress (Tizen)/MyAppPro-beta");
    ASSERT_EQ(m_writes.size(), 1);
    EXPECT_EQ(m_writes[0].target, Target::Tizen);
    EXPECT_EQ(m_writes[0].folder, tizen);
    ASSERT_EQ(alerts(*prompter).size(), 1);
    EXPECT_EQ(alerts(*prompter)[0].messageText, QStringLiteral("Project was exported, but Tizen IDE could not be started automatically."));
    EXPECT_TRUE(alerts(*prompter)[0].informativeText.endsWith(tizen + QStringLiteral("\n")));

    // Names that climb stay inside their work-in-progress folders.
    root()->setAppDisplayName(QStringLiteral("../x"));
    m_writes.clear();
    // Each command exports once and in this order, so m_writes[i] lines up with parents[i].
    m_controller->openInTizenIDE(nullptr);
    m_controller->openInAndroidZavira(nullptr);
    m_controller->runInSimulator(nullptr);
    ASSERT_EQ(m_writes.size(), 3);
    const QStringList parents = {QStringLiteral("Works In Progress (Tizen)"), QStringLiteral("Works In Progress (Android)"),
                                 QStringLiteral("Works In Progress (Xcode)")};
    for (int i = 0; i < 3; ++i) {
        // The parent of each export folder is exactly its work-in-progress folder, so the "../x"
        // name does not climb out of it.
        EXPECT_EQ(QFileInfo(m_writes[i].folder).dir().absolutePath(), documents() + QLatin1Char('/') + parents[i])
            << m_writes[i].folder.toStdString();
    }
}

TEST_F(IDECommands, TheReporterWindowCarriesTheExplanationAndTheReport)
{
    // Clearing the collecting hook makes the call open the real reporter window.
    QBTIDECommands::setErrorReporterPresenter(nullptr);
    m_controller->ideCommands()._showErrorReporterWithInfo(QStringLiteral("Sorry, it broke."), QStringLiteral("ld: fatal"));
    QBTErrorReporterWindowController* reporter = nullptr;
    // The reporter is found among the top-level widgets; if there are several, the last one found
    // is used.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<QBTErrorReporterWindowController*>(widget))
            reporter = found;
    ASSERT_NE(reporter, nullptr);
    EXPECT_TRUE(reporter->isVisible());
    EXPECT_TRUE(reporter->modalSession());
    EXPECT_EQ(reporter->mainText()->text(), QStringLiteral("Sorry, it broke."));
    const QString text = reporter->textView()->toPlainText();
    EXPECT_TRUE(text.startsWith(QStringLiteral("ld: fatal\n\n---- Gorvane project info ----\nurl = ")));
    // The date as the POSIX locale writes it, in UTC.
    const QString date = text.section(QStringLiteral("date = "), 1).section(QLatin1Char('\n'), 0, 0);
    // The date line must parse with the fixed "+0000" offset.
    EXPECT_TRUE(QDateTime::fromString(date, QStringLiteral("yyyy-MM-dd HH:mm:ss +0000")).isValid()) << date.toStdString();
    EXPECT_EQ(reporter->textView()->font().pointSizeF(), 10.0);
    // Cancel hides the window but leaves it in place, so it is deleted below.
    reporter->cancelAction();
    EXPECT_FALSE(reporter->isVisible());
    delete reporter; // a windowless controller has no window to own it
}

} // namespace idecommands_test
