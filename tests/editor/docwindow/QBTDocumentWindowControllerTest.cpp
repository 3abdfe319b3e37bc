// The export command: folder scheme, checks, both targets with their errors and warnings, the old
// Android project, and what batch mode changes. Exporters are doubles that record where they wrote.

#include "BrevaneInitialize.h"
#include "QBTAppExporter.h"
#include "QBTAppPatch.h"
#include "QBTAppPatchRootNode.h"
#include "QBTDocument.h"
#include "QBTDocumentWindowController.h"
#include "QBTExportSetupRunning.h"
#include "ZWBatchPrompter.h"
#include "ZWErrorText.h"
#include "ZWLog.h"
#include "ZWPlatformFolders.h"

#include <QDir>
#include <cerrno>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using Target = QBTDocumentWindowController::ExportTarget;

// Lets gtest print a ZWError by its log text when an expectation fails, for example when run()'s
// result is compared with std::nullopt.
void PrintTo(const ZWError& error, std::ostream* out)
{
    *out << ZWErrorLogText(error).toStdString();
}

namespace {

// Scripts one exporter call. When succeeds is true the call returns true whatever error holds.
// When it is false and error is empty, the call fails without filling in the error, so the
// controller must supply its own.
struct FakeOutcome {
    bool succeeds = true;
    std::optional<ZWError> error;
    QStringList warnings;
};

// Shared by the fixture and every exporter the factory makes. Writes keep call order. Settings
// holds only the map passed to the most recent factory call.
struct ExportLog {
    QList<std::pair<Target, QString>> writes; // target and folder, in order
    QVariantMap settings;
};

class FakeExporter : public QBTAppExporter {
public:
    FakeExporter(Target target, FakeOutcome outcome, ExportLog& log) : m_target(target), m_outcome(std::move(outcome)), m_log(log) {}

    // Logs the target and folder before anything else, so a scripted failure still counts as a
    // write. Opening written.txt only succeeds if the controller created the target folder before
    // calling.
    bool writeAppPatch(TBNMutablePatch&, const QString& path, const QList<ZWObjectPtr>&, bool, const QString&,
                       ZWError* error) override
    {
        m_log.writes.append({m_target, path});
        QFile marker(path + QStringLiteral("/written.txt"));
        EXPECT_TRUE(marker.open(QIODevice::WriteOnly));
        // Warnings are replaced on every call, failing ones included, so a stale list from an
        // earlier run never carries over.
        warnings() = m_outcome.warnings;
        if (m_outcome.succeeds)
            return true;
        // With no scripted error, *error is left as the controller passed it.
        if (m_outcome.error)
            ZWError::set(error, *m_outcome.error);
        return false;
    }

private:
    Target m_target;
    FakeOutcome m_outcome;
    // A reference, so the log must outlive the exporter; the fixture's m_log does.
    ExportLog& m_log;
};

class ExportCommand : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every folder the export makes lives under this temporary root, so a root that failed to
        // be created would invalidate every later path check.
        ASSERT_TRUE(m_root.isValid());
        // Every class registered and the start-screen maker installed, as the application starts.
        BrevaneInitialize(0, 0, nullptr);
        // Redirects the platform base folder to the temporary root; exportedFolder() builds its
        // expected paths on this.
        ZWPlatformFolders::setBaseFolderOverride(m_root.path());
        m_document = std::make_shared<QBTDocument>();
        // Tests that check paths through exportedFolder() rely on this name still being set.
        m_document->appPatch()->rootNode()->setAppDisplayName(QStringLiteral("Tide Tables"));
        // Must follow creating m_document, because setTargets dereferences it.
        setTargets(true, true);
        m_controller = std::make_shared<QBTDocumentWindowController>(*m_document);
        // The lambda reads ios and android when it is called, not when it is installed. Tests can
        // therefore change the outcomes after SetUp and before each run.
        QBTDocumentWindowController::setExporterFactory([this](Target target, const QVariantMap& settings) {
            m_log.settings = settings;
            return std::make_unique<FakeExporter>(target, target == Target::IOS ? ios : android, m_log);
        });
    }

    void TearDown() override
    {
        // Clears the factory, whose lambda captures this fixture, so nothing later calls into a
        // destroyed test.
        QBTDocumentWindowController::setExporterFactory(nullptr);
        ZWPlatformFolders::setBaseFolderOverride(QString());
    }

    void setTargets(bool forIOS, bool forAndroid)
    {
        // Replaces the whole settings map, so the package name is written again on every call.
        m_document->setExportSettings({{kQBTExportSettingExportForIOS, forIOS},
                                       {kQBTExportSettingExportForAndroid, forAndroid},
                                       {kQBTExportSettingAndroidPackageName, QStringLiteral("com.example.tides")}});
    }

    // Runs the export and answers what the completion got (a run that never calls it fails the test
    // in batch mode).
    std::optional<ZWError> run(bool batchMode, bool* called = nullptr)
    {
        std::optional<ZWError> result;
        bool wasCalled = false;
        // Result and wasCalled are read as soon as _exportWithBatchMode returns, so only a
        // completion that runs during the call is seen.
        m_controller->_exportWithBatchMode(batchMode, [&](const std::optional<ZWError>& error) {
            EXPECT_FALSE(wasCalled) << "the completion ran twice";
            wasCalled = true;
            result = error;
        });
        // Only batch mode must call the completion; an interactive success ends with an alert
        // instead.
        if (batchMode) {
            EXPECT_TRUE(wasCalled);
        }
        if (called)
            *called = wasCalled;
        return result;
    }

    // For example <root>/Documents/<Tavrin folder>/Exported Projects/Tide Tables. It only matches
    // while the app's name is still "Tide Tables".
    QString exportedFolder() const
    {
        return m_root.path() + QStringLiteral("/Documents/") + QBTDocumentWindowController::tavrinDocumentsFolderName()
            + QStringLiteral("/Exported Projects/Tide Tables");
    }

    QTemporaryDir m_root;
    std::shared_ptr<QBTDocument> m_document;
    std::shared_ptr<QBTDocumentWindowController> m_controller;
    ExportLog m_log;
    // Both default to success with no warnings, and each test edits them before running.
    FakeOutcome ios, android;
};

// Scans from the end and skips other kinds such as Reveal, returning nullptr when no alert was
// recorded. The pointer stays valid only while the prompter's records are unchanged.
const ZWBatchPrompter::Record* lastAlert(const ZWBatchPrompter& prompter)
{
    for (qsizetype i = prompter.records().size() - 1; i >= 0; --i)
        if (prompter.records().at(i).kind == ZWBatchPrompter::Record::Kind::Alert)
            return &prompter.records().at(i);
    return nullptr;
}

} // namespace

TEST_F(ExportCommand, BothTargetsWriteIntoTheirFoldersUnderTheAppsName)
{
    auto prompter = std::make_shared<ZWBatchPrompter>();
    ZWPrompter::Scope scope(prompter);
    EXPECT_EQ(run(true), std::nullopt);
    // iOS is written before Android, and each goes into its own subfolder of the app's folder.
    ASSERT_EQ(m_log.writes.size(), 2);
    EXPECT_EQ(m_log.writes[0], std::make_pair(Target::IOS, exportedFolder() + QStringLiteral("/iOS")));
    EXPECT_EQ(m_log.writes[1], std::make_pair(Target::Android, exportedFolder() + QStringLiteral("/Android")));
    // The exporter factory receives the document's export settings.
    EXPECT_EQ(m_log.settings.value(kQBTExportSettingAndroidPackageName).toString(), QStringLiteral("com.example.tides"));
    EXPECT_TRUE(prompter->records().isEmpty()) << "a batch export asks nothing";
    // After a finished export the sheet is hidden but keeps the last label it showed.
    EXPECT_FALSE(m_controller->isShowingProgressSheet());
    EXPECT_EQ(m_controller->progressSheetLabel(), QStringLiteral("Compiling app..."));
}

TEST_F(ExportCommand, NameAndFirstLaunchChecks)
{
    struct Case {
        QString name;
        bool batch;
        std::optional<int> code; // none: the export runs
        bool writes;
    };
    const QString defaultName = QBTAppPatchRootNode::defaultAppNameForNewProject();
    // Empty and one-character names fail with 601 in both modes. Two characters are enough, and
    // the default name passes in batch mode without asking.
    const QList<Case> cases = {
        {QString(), true, 601, false},     {QStringLiteral("a"), true, 601, false},
        {QStringLiteral("a"), false, 601, false}, {QStringLiteral("ab"), true, std::nullopt, true},
        {defaultName, true, std::nullopt, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString() + (c.batch ? " batch" : " interactive"));
        m_log.writes.clear();
        m_document->appPatch()->rootNode()->setAppDisplayName(c.name);
        auto prompter = std::make_shared<ZWBatchPrompter>();
        ZWPrompter::Scope scope(prompter);
        bool called = false;
        const std::optional<ZWError> error = run(c.batch, &called);
        if (c.code) {
            ASSERT_TRUE(error);
            EXPECT_EQ(error->domain, kQBTDocumentErrorDomain);
            EXPECT_EQ(error->code, *c.code);
        } else {
            EXPECT_EQ(error, std::nullopt);
        }
        EXPECT_EQ(!m_log.writes.isEmpty(), c.writes);
        // Alerts only outside batch mode.
        EXPECT_EQ(prompter->records().isEmpty(), c.batch);
    }

    // The default name is a question outside batch mode: "No, Cancel" ends with no error and no write.
    m_log.writes.clear();
    m_document->appPatch()->rootNode()->setAppDisplayName(defaultName);
    auto prompter = std::make_shared<ZWBatchPrompter>();
    // Scripts the second button for the question about the default name.
    prompter->answerButton(1);
    ZWPrompter::Scope scope(prompter);
    bool called = false;
    // Cancelling still calls the completion, with no error.
    EXPECT_EQ(run(false, &called), std::nullopt);
    EXPECT_TRUE(called);
    EXPECT_TRUE(m_log.writes.isEmpty());
    ASSERT_TRUE(lastAlert(*prompter));
    EXPECT_EQ(lastAlert(*prompter)->alert.messageText,
              QStringLiteral("This app has the default name. Are you sure you want to export?"));

    // Without a first launch target: 603, after the target folder was made.
    m_document->appPatch()->rootNode()->setAppDisplayName(QStringLiteral("Tide Tables"));
    // Disconnecting the prime input removes the first launch target.
    m_document->appPatch()->rootNode()->primeInput()->connectToOutput(nullptr);
    const std::optional<ZWError> noStart = run(true);
    ASSERT_TRUE(noStart);
    EXPECT_EQ(noStart->code, 603);
    EXPECT_TRUE(QFileInfo(exportedFolder()).isDir());
}

TEST_F(ExportCommand, ExporterFailures)
{
    ZWPrompter::Scope scope(std::make_shared<ZWBatchPrompter>());
    // A write that fails without saying why still fails the run.
    ios.succeeds = false;
    std::optional<ZWError> error = run(true);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain, kQBTAppExportErrorDomain);
    EXPECT_EQ(error->code, 96);
    EXPECT_EQ(error->description, QStringLiteral("The iOS export failed."));

    // iOS fails with its error, Android still writes, the iOS error is reported.
    m_log.writes.clear();
    // Succeeds is still false from the case above, so iOS now fails with this error.
    ios.error = ZWError(kQBTAppExportErrorDomain, 7, QStringLiteral("no view controller writer"));
    // The capture must exist before the run to catch the lines it writes.
    ZWLogCapture log;
    error = run(true);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, 7);
    // Android is still written after iOS fails, so one target's failure does not stop the other.
    ASSERT_EQ(m_log.writes.size(), 2);
    EXPECT_TRUE(QFile::exists(exportedFolder() + QStringLiteral("/Android/written.txt")));
    EXPECT_TRUE(log.contains(QStringLiteral("** exporter failed: Error Domain=QBTAppExportErrorDomain Code=7")));
    // A failed export also logs the package id from the settings.
    EXPECT_TRUE(log.contains(QStringLiteral("-- export settings package id: 'com.example.tides'")));
}

TEST_F(ExportCommand, NoTargetIsSuccessInteractivelyAndAFailureInBatch)
{
    setTargets(false, false);
    auto prompter = std::make_shared<ZWBatchPrompter>();
    ZWPrompter::Scope scope(prompter);
    bool called = false;
    // No exporter is made; the interactive run ends with the success alert and never calls the
    // completion.
    run(false, &called);
    EXPECT_FALSE(called) << "an interactive success ends with the alert, not the handler";
    ASSERT_TRUE(lastAlert(*prompter));
    EXPECT_EQ(lastAlert(*prompter)->alert.messageText, QStringLiteral("Success!"));
    EXPECT_EQ(lastAlert(*prompter)->alert.informativeText,
              QStringLiteral("This project was exported to:\n\n\"%1 / Tide Tables\"\n\nin your Documents folder.")
                  .arg(QBTDocumentWindowController::tavrinDocumentsFolderName()));
    EXPECT_TRUE(m_log.writes.isEmpty());

    // The same settings in batch mode are an error, 94 in the document domain.
    const std::optional<ZWError> error = run(true);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain, kQBTDocumentErrorDomain);
    EXPECT_EQ(error->code, 94);
}

TEST_F(ExportCommand, WarningsAndShowInFileViewer)
{
    struct Case {
        QStringList iosWarnings, androidWarnings;
        QString expected;
    };
    // Each target with warnings adds a "During … export:" line, followed by one bullet per
    // warning, each ending in a newline. A target with no warnings adds nothing, as Android in the
    // first case shows.
    const QList<Case> cases = {
        {{QStringLiteral("no icon")}, {}, QStringLiteral(" However some warnings occurred:\nDuring iOS export:• no icon\n")},
        {{QStringLiteral("a")},
         {QStringLiteral("b"), QStringLiteral("c")},
         QStringLiteral(" However some warnings occurred:\nDuring iOS export:• a\nDuring Android export:• b\n• c\n")},
    };
    for (const Case& c : cases) {
        // Otherwise the previous iteration's Android output would raise the old-project question
        // and use up the scripted answer.
        QDir(exportedFolder()).removeRecursively(); // no old Android project to ask about
        ios.warnings = c.iosWarnings;
        android.warnings = c.androidWarnings;
        auto prompter = std::make_shared<ZWBatchPrompter>();
        prompter->answerButton(1); // "Show in Folder"
        ZWPrompter::Scope scope(prompter);
        run(false);
        const ZWBatchPrompter::Record* alert = lastAlert(*prompter);
        ASSERT_TRUE(alert);
        EXPECT_TRUE(alert->alert.informativeText.endsWith(c.expected)) << alert->alert.informativeText.toStdString();
        EXPECT_EQ(alert->alert.buttons, QStringList({QStringLiteral("Ok"), QStringLiteral("Show in Folder")}));
        ASSERT_FALSE(prompter->records().isEmpty());
        // Choosing "Show in Folder" reveals the app's folder, not a target subfolder, and the
        // reveal is the last thing recorded.
        EXPECT_EQ(prompter->records().last().kind, ZWBatchPrompter::Record::Kind::Reveal);
        EXPECT_EQ(prompter->records().last().path, exportedFolder());
    }
}

TEST_F(ExportCommand, OldAndroidProjectQuestion)
{
    const QString androidFolder = exportedFolder() + QStringLiteral("/Android");
    // A file under Android/app makes the folder look like an earlier Android export.
    ASSERT_TRUE(QDir().mkpath(androidFolder + QStringLiteral("/app")));
    QFile old(androidFolder + QStringLiteral("/app/Old.java"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.close();

    // Interactively "No" keeps the old files; the question comes after the iOS write.
    {
        auto prompter = std::make_shared<ZWBatchPrompter>();
        prompter->answerButton(1);
        ZWPrompter::Scope scope(prompter);
        run(false);
        ASSERT_GE(prompter->records().size(), 1);
        // Since the iOS write asks nothing, the old-project question is the first record.
        EXPECT_TRUE(prompter->records().first().alert.messageText.startsWith(
            QStringLiteral("This project has already been exported to Android Zavira.")));
        EXPECT_TRUE(QFile::exists(old.fileName()));
    }
    // A batch export asks too and takes the first answer: the old files go, the new ones are written.
    {
        // No answer is scripted, so the prompter gives the first button and the old project is
        // deleted.
        auto prompter = std::make_shared<ZWBatchPrompter>();
        ZWPrompter::Scope scope(prompter);
        ZWLogCapture log;
        EXPECT_EQ(run(true), std::nullopt);
        EXPECT_FALSE(QFile::exists(old.fileName()));
        EXPECT_TRUE(QFile::exists(androidFolder + QStringLiteral("/written.txt")));
        // The deletion is logged with the full Android folder path.
        EXPECT_TRUE(log.contains(QStringLiteral("deleting path: ") + androidFolder));
    }
}

TEST_F(ExportCommand, DeletingTheOldProjectNeverFollowsALink)
{
    QTemporaryDir elsewhere;
    const QString precious = elsewhere.path() + QStringLiteral("/precious.txt");
    QFile file(precious);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QString androidFolder = exportedFolder() + QStringLiteral("/Android");
    ZWPrompter::Scope scope(std::make_shared<ZWBatchPrompter>());

    // A link inside a real "Android" folder is removed, not followed.
    ASSERT_TRUE(QDir().mkpath(androidFolder));
    // The link points outside the export tree, at the folder that holds precious.txt.
    ASSERT_TRUE(QFile::link(elsewhere.path(), androidFolder + QStringLiteral("/linked")));
    // The existing Android folder counts as an old project, and batch mode deletes it.
    EXPECT_EQ(run(true), std::nullopt);
    EXPECT_TRUE(QFile::exists(precious));
    // The link itself is gone even though its target survives.
    EXPECT_FALSE(QFileInfo(androidFolder + QStringLiteral("/linked")).isSymLink());

    // "Android" itself a link: nothing is deleted through it.
    QDir(androidFolder).removeRecursively();
    // "Android" is now a link to the outside folder rather than a real folder.
    ASSERT_TRUE(QFile::link(elsewhere.path(), androidFolder));
    ZWLogCapture log;
    EXPECT_EQ(run(true), std::nullopt);
    EXPECT_TRUE(QFile::exists(precious));
    // The run still succeeds, but no deletion is logged at all.
    EXPECT_FALSE(log.contains(QStringLiteral("deleting path:")));
}

TEST_F(ExportCommand, TheAppsNameStaysOneFolderInsideExportedProjects)
{
    struct Case {
        QString name, folder;
    };
    // Slashes and backslashes become underscores, and a leading dot gets an underscore in front.
    // For example, "../../x" becomes ".._.._x" and then "_.._.._x".
    const QList<Case> cases = {
        {QStringLiteral("../../x"), QStringLiteral("_.._.._x")},
        {QStringLiteral(".hidden"), QStringLiteral("_.hidden")},
        {QStringLiteral("a/b\\c"), QStringLiteral("a_b_c")},
        {QStringLiteral("Tide Tables"), QStringLiteral("Tide Tables")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(QBTDocumentWindowController::exportFolderNameForAppName(c.name), c.folder);
        m_log.writes.clear();
        m_document->appPatch()->rootNode()->setAppDisplayName(c.name);
        ZWPrompter::Scope scope(std::make_shared<ZWBatchPrompter>());
        EXPECT_EQ(run(true), std::nullopt);
        ASSERT_EQ(m_log.writes.size(), 2);
        // The iOS folder's parent is exactly the combined export path plus one sanitized name, so
        // no name can climb out or nest deeper.
        EXPECT_EQ(QFileInfo(m_log.writes[0].second).absolutePath(),
                  QBTDocumentWindowController::_documentExportPath_combined() + QLatin1Char('/') + c.folder);
    }
}

TEST_F(ExportCommand, AFolderThatCannotBeMadeGivesTheSystemsReason)
{
    // The Documents folder is a plain file: nothing can be made below it.
    QFile blocker(m_root.path() + QStringLiteral("/Documents"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    auto prompter = std::make_shared<ZWBatchPrompter>();
    ZWPrompter::Scope scope(prompter);
    ZWLogCapture log;
    bool called = false;
    // Interactively the failure is shown as an Error record, and the completion still runs.
    run(false, &called);
    EXPECT_TRUE(called);
    ASSERT_FALSE(prompter->records().isEmpty());
    const ZWBatchPrompter::Record& shown = prompter->records().last();
    EXPECT_EQ(shown.kind, ZWBatchPrompter::Record::Kind::Error);
    EXPECT_EQ(shown.error.domain, kZWPOSIXErrorDomain);
    EXPECT_EQ(shown.error.code, ENOTDIR);
    // The system's reason names the path that could not be made.
    EXPECT_TRUE(shown.error.description.contains(m_root.path() + QStringLiteral("/Documents")));
    EXPECT_TRUE(log.contains(QStringLiteral("** could not export: ")));
    EXPECT_TRUE(m_log.writes.isEmpty());
}

namespace {

// Stands in for the export settings window: records what it was asked and answers as scripted; on
// Export it stores its settings in the document, as the window does.
struct ScriptedExportSetup : QBTExportSetupRunning {
    // Records each call. Only answer 1 (Export) stores the scripted settings; any other answer
    // leaves the document unchanged.
    int runModal(QBTDocument& document, bool showsTargets, QWidget*) override
    {
        asked.append({&document, showsTargets});
        if (answer == 1)
            document.setExportSettings(stored);
        return answer;
    }

    // Defaults to Export.
    int answer = 1;
    QVariantMap stored;
    QList<std::pair<QBTDocument*, bool>> asked;
};

} // namespace

TEST_F(ExportCommand, ExportCommandAsksForTheSettingsBeforeItExports)
{
    struct Case {
        bool installed;
        int answer;
        QList<Target> written;
    };
    const QList<Case> cases = {
        {true, 1, {Target::IOS}}, // the settings the window stored choose iOS alone
        {true, 0, {}},            // Cancel ends the command
        {false, 0, {Target::IOS, Target::Android}}, // nobody to ask: the stored settings
    };
    for (const Case& c : cases) {
        // The trace shows the answer, or -1 when no settings window is installed.
        SCOPED_TRACE(c.installed ? c.answer : -1);
        // Restores both targets, because the first case's window stores iOS alone.
        setTargets(true, true);
        m_log.writes.clear();
        auto prompter = std::make_shared<ZWBatchPrompter>();
        ZWPrompter::Scope promptScope(prompter);
        ScriptedExportSetup setup;
        setup.answer = c.answer;
        // Targets are stored as 1 and 0 rather than bools, and no package name is included.
        setup.stored = {{kQBTExportSettingExportForIOS, 1}, {kQBTExportSettingExportForAndroid, 0}};
        // A null scope means no settings window, so exportProject goes straight to the stored
        // settings.
        QBTExportSetupRunning::Scope setupScope(c.installed ? &setup : nullptr);

        m_controller->exportProject();
        if (c.installed) {
            ASSERT_EQ(setup.asked.size(), 1);
            EXPECT_EQ(setup.asked[0].first, m_document.get());
            EXPECT_TRUE(setup.asked[0].second) << "the export command shows the targets";
        }
        QList<Target> written;
        for (const auto& write : std::as_const(m_log.writes))
            written.append(write.first);
        EXPECT_EQ(written, c.written);
        // Cancelling and exporting nothing both end without an alert.
        EXPECT_EQ(lastAlert(*prompter) != nullptr, !c.written.isEmpty()) << "only an export ends with an alert";
    }
}

TEST_F(ExportCommand, BatchExportsNeverAskForTheSettings)
{
    ZWPrompter::Scope promptScope(std::make_shared<ZWBatchPrompter>());
    ScriptedExportSetup setup;
    // The settings window is installed, yet batch mode must bypass it.
    QBTExportSetupRunning::Scope setupScope(&setup);
    EXPECT_EQ(run(true), std::nullopt);
    EXPECT_EQ(m_log.writes.size(), 2);
    EXPECT_TRUE(setup.asked.isEmpty());
}
