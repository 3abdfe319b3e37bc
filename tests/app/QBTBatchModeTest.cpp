// Batch mode: the job file, the statuses the process ends with, and the export it runs. The program
// itself runs without a display for every way a job can end before the export writes anything; the
// export's own outcome runs in-process with exporter doubles.

#include "AppTestDoubles.h"
#include "BrevaneInitialize.h"
#include "PlinthResourceDir.h"
#include "QBTAppExporter.h"
#include "QBTAppPatch.h"
#include "QBTAppPatchRootNode.h"
#include "QBTDataSheetNode.h"
#include "QBTDataSlotNode.h"
#include "QBTGateFragment.h"
#include "QBTBatchMode.h"
#include "QBTDocument.h"
#include "QBTDocumentController.h"
#include "QBTDocumentWindowController.h"
#include "QBTInteractEventDescriptor.h"
#include "QBTMenuFragment.h"
#include "QBTProjectMapNote.h"
#include "QBTProjectMapSection.h"
#include "QBTSampleProject.h"
#include "QBTScriptedPlugin.h"
#include "QBTScriptedPluginInstanceContainer.h"
#include "QBTScriptedServiceNode.h"
#include "QBTScriptedWebServiceNode.h"
#include "QBTSwitchNode.h"
#include "ZWSystemInfo.h"
#include "ZWLog.h"
#include "ZWPropertyList.h"
#include "PlinthOracles.h"
#include "PlinthTestSupport.h"
#include "ZWPlatformFolders.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QJsonObject>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// Truncates any existing file; a failed open ends only this helper, through the ASSERT, not the
// calling test.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// A project package that opens, named "Tide Tables", with its first screen as launch target.
QString writeProject(const QString& folder, const QVariantMap& exportSettings = {})
{
    // Called before a document is built, as every test here does before making a QBTDocument.
    BrevaneInitialize(0, 0, nullptr);
    QBTDocument document;
    document.appPatch()->rootNode()->setAppDisplayName(QStringLiteral("Tide Tables"));
    document.setExportSettings(exportSettings);
    // The package is always named Tides.plinth, so a second project needs its own folder, and the
    // relative sourceProject "Tides.plinth" used by later tests points here.
    const QString path = folder + QStringLiteral("/Tides.plinth");
    ZWError error;
    EXPECT_TRUE(document.writeToPath(path, QStringLiteral("plinth"), ZWSaveOperation::SaveAs, &error))
        << error.description.toStdString();
    // The path is returned even if the save failed; the failure is reported only through the
    // expectation above.
    return path;
}

struct ProgramRun {
    // -1 stays as the status only if the run never produced an exit code.
    int status = -1;
    QString errorOutput;
};

ProgramRun runProgram(const QString& jobPath, const QString& workingFolder, const QString& foldersRoot)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With every display variable removed, a program that tried to open a display would fail and
    // print a platform-plugin message, which the failure-status test checks for.
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    // Points the program's user folders into the scratch area; later tests expect installed
    // plug-ins under <root>/Application Support and default exports under <root>/Documents.
    env.insert(QStringLiteral("PLINTH_FOLDERS_ROOT"), foldersRoot);
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(workingFolder);
    // The job path is resolved against the working folder, so tests pass plain names such as
    // job.json.
    process.start(QString::fromUtf8(PLINTHWORK_EXECUTABLE), {QStringLiteral("--batch-json"), jobPath});
    // Allows up to 120 seconds; on a timeout the expectation fails, but the exit code and standard
    // error are still read.
    EXPECT_TRUE(process.waitForFinished(120000));
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardError())};
}

// `text` as a JSON string literal.
QByteArray jsonString(const QString& text)
{
    // Wraps the text in a one-element compact JSON array and cuts off the brackets. For example,
    // a"b gives ["a\"b"], 8 characters; mid(1, 6) leaves "a\"b" with its quotes and escape.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

} // namespace

TEST(QBTBatchMode, JobFileContents)
{
    // status 0 means the text must parse into a job with the listed fields; any other value is the
    // code parseJob must report.
    struct Case {
        QByteArray text;
        int status; // 0: a job
        QString operation, source;
        std::optional<QString> target;
    };
    // 91 is for text that is not JSON. 92 is for JSON of the wrong shape: not an object, a missing
    // or non-string operation or sourceProject, or a non-string targetPath. The operation's case
    // is kept, other keys are ignored, a missing targetPath gives nullopt, and parseJob does not
    // reject unknown operations.
    const QList<Case> cases = {
        {"not json", 91, {}, {}, {}},
        {"[1, 2]", 92, {}, {}, {}},
        {"{}", 92, {}, {}, {}},
        {R"({"operation": "export"})", 92, {}, {}, {}},
        {R"({"sourceProject": "p"})", 92, {}, {}, {}},
        {R"({"operation": 1, "sourceProject": "p"})", 92, {}, {}, {}},
        {R"({"operation": "export", "sourceProject": "p", "targetPath": false})", 92, {}, {}, {}},
        {R"({"operation": "EXPORT", "sourceProject": "a/b.plinth"})", 0, "EXPORT", "a/b.plinth", std::nullopt},
        {R"({"operation": "open", "sourceProject": "p", "targetPath": "out", "x": [1]})", 0, "open", "p", "out"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        int status = 0;
        QString line;
        // The job path is used only in the message; the parse itself works on the text alone.
        const std::optional<QBTBatchJob> job = QBTBatchMode::parseJob(c.text, QStringLiteral("/jobs/j.json"), &status, &line);
        if (c.status) {
            EXPECT_FALSE(job);
            EXPECT_EQ(status, c.status);
            // Every failure line starts with the fatal prefix and names the job file.
            EXPECT_TRUE(line.startsWith(QStringLiteral("** fatal: ")));
            EXPECT_TRUE(line.contains(QStringLiteral("/jobs/j.json")));
            continue;
        }
        ASSERT_TRUE(job);
        EXPECT_EQ(job->operation, c.operation);
        EXPECT_EQ(job->inputDocumentPath, c.source);
        EXPECT_EQ(job->targetPath, c.target);
    }
}

TEST(QBTBatchMode, ExitStatusOfAnExportError)
{
    // The system keeps 8 bits of a status; a code that would come out as 0 ends with 1.
    const QList<std::pair<int, int>> cases = {{7, 7}, {20, 20}, {256, 1}, {512, 1}, {0, 1}, {601, 89}, {603, 91}, {-1, 255}};
    for (const auto& [code, status] : cases)
        EXPECT_EQ(QBTBatchMode::exitStatusForErrorCode(code), status) << code;
}

TEST(QBTBatchMode, TheProgramEndsEachFailedJobWithItsStatus)
{
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString dir = scratch.path();
    const QString roots = dir + QStringLiteral("/folders");
    ASSERT_TRUE(QDir().mkpath(roots));
    // iOS export is enabled, so a job on this project has a target to write and reaches the export
    // step.
    const QString project = writeProject(dir, {{kQBTExportSettingExportForIOS, true}});
    writeFile(dir + QStringLiteral("/plain.txt"), "just a file");
    ASSERT_TRUE(QDir().mkpath(dir + QStringLiteral("/Damaged.plinth")));
    // A package whose archive file is not a keyed archive, so opening it fails with the read
    // error.
    writeFile(dir + QStringLiteral("/Damaged.plinth/Patch.zwnsx"), "\x01\x02 not a project");
    ASSERT_TRUE(QDir().mkpath(dir + QStringLiteral("/Empty.plinth")));
    // A package holding another file but no Patch.zwnsx.
    writeFile(dir + QStringLiteral("/Empty.plinth/HelpViews.json"), "[]");
    ASSERT_TRUE(QDir().mkpath(dir + QStringLiteral("/Newer.plinth")));
    // A well-formed XML archive whose only object is of a class name the program does not know, so
    // decoding fails on that class.
    writeFile(dir + QStringLiteral("/Newer.plinth/Patch.zwnsx"),
              ZWPropertyList::dataFromPropertyList(
                  QVariantMap{{"$archiver", "NSKeyedArchiver"},
                              {"$version", 100000},
                              {"$top", QVariantMap{{"QBTDocument::appPatch", QVariantMap{{"CF$UID", 1}}}}},
                              {"$objects", QVariantList{"$null", QVariantMap{{"$class", QVariantMap{{"CF$UID", 2}}}},
                                                        QVariantMap{{"$classname", "QBTFromTheFuture"},
                                                                    {"$classes", QStringList{"QBTFromTheFuture", "NSObject"}}}}}},
                  ZWPropertyListFormat::XML));

    struct Case {
        const char* name;
        // An empty job means no file is written at all, which gives status 90.
        QByteArray job; // empty: no job file
        int status;
        QString line;
    };
    const QByteArray projectJson = jsonString(project);
    // The statuses follow the order in which a job can fail: 90 cannot load the file, 91 cannot
    // parse it, 92 wrong format, 95 the source is not a directory, 104 the project does not open,
    // and 93 unsupported operation. The last row fails inside the export, and that error's code
    // becomes the status.
    const QList<Case> cases = {
        {"missing job file", {}, 90, QStringLiteral("** fatal: couldn't load batch-json input at ")},
        {"broken JSON", "{\"operation\": ", 91, QStringLiteral("** fatal: couldn't parse batch-json input at ")},
        {"array", "[]", 92, QStringLiteral("** fatal: batch-json input is invalid format at ")},
        {"empty object", "{}", 92, QStringLiteral("** fatal: batch-json input is invalid format at ")},
        {"no project", R"({"operation": "export"})", 92, QStringLiteral("** fatal: batch-json input is invalid format at ")},
        {"project is a file", R"({"operation": "export", "sourceProject": "plain.txt"})", 95,
         QStringLiteral("** fatal: input batch file path doesn't exist or is not a directory: plain.txt")},
        // A failed open's line says why.
        {"damaged project", R"({"operation": "export", "sourceProject": "Damaged.plinth"})", 104,
         QStringLiteral("** fatal: couldn't open batch input document at path Damaged.plinth, error: Error "
                        "Domain=NSOSStatusErrorDomain Code=-43 \"the project's archive cannot be read: the data is not a keyed archive")},
        {"project without an archive", R"({"operation": "export", "sourceProject": "Empty.plinth"})", 104,
         QStringLiteral("Code=-43 \"the package holds no Patch.zwnsx\"")},
        {"project of a newer version", R"({"operation": "export", "sourceProject": "Newer.plinth"})", 104,
         QStringLiteral("Code=-43 \"the project's archive cannot be read: cannot decode an object of the unknown class 'QBTFromTheFuture'")},
        {"other operation", "{\"operation\": \"open\", \"sourceProject\": " + projectJson + "}", 93,
         QStringLiteral("** fatal: unsupported batch operation 'open'")},
        {"target under a file",
         "{\"operation\": \"export\", \"sourceProject\": " + projectJson + ", \"targetPath\": \"plain.txt/out\"}", 20,
         QStringLiteral("** fatal: batch operation 'export' failed with: Error Domain=ZWPOSIXErrorDomain Code=20")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own job file named after it, with spaces turned into hyphens; for
        // example, "broken JSON" uses job-broken-JSON.json.
        const QString jobPath = QStringLiteral("job-%1.json").arg(QString::fromLatin1(c.name).replace(QLatin1Char(' '), QLatin1Char('-')));
        if (!c.job.isEmpty())
            writeFile(dir + QLatin1Char('/') + jobPath, c.job);
        const ProgramRun run = runProgram(jobPath, dir, roots);
        EXPECT_EQ(run.status, c.status) << run.errorOutput.toStdString();
        EXPECT_TRUE(run.errorOutput.contains(c.line)) << run.errorOutput.toStdString();
        // Each of these endings must be reached without the program needing a display.
        EXPECT_FALSE(run.errorOutput.contains(QStringLiteral("platform plugin"))) << "a batch job needed a display";
    }
}

// The job's export in-process: the window controller the batch factory makes, exporter doubles, and
// a terminator that records the status.
class BatchExport : public ::testing::Test {
protected:
    class WritingExporter : public QBTAppExporter {
    public:
        // failure empty means every write succeeds; otherwise each write reports that error.
        explicit WritingExporter(std::optional<ZWError> failure) : m_failure(std::move(failure)) {}
        bool writeAppPatch(TBNMutablePatch&, const QString& path, const QList<ZWObjectPtr>&, bool, const QString&,
                           ZWError* error) override
        {
            // The marker file is created before any failure is reported; the success test looks
            // for it in each platform's folder.
            QFile(path + QStringLiteral("/project.txt")).open(QIODevice::WriteOnly);
            if (m_failure)
                return ZWError::set(error, *m_failure);
            return true;
        }

    private:
        std::optional<ZWError> m_failure;
    };

    void SetUp() override
    {
        // The factory captures this and reads failure at each export, so a test can set failure
        // after SetUp and before runJob.
        QBTDocumentWindowController::setExporterFactory([this](QBTDocumentWindowController::ExportTarget, const QVariantMap&) {
            return std::make_unique<WritingExporter>(failure);
        });
    }
    void TearDown() override
    {
        // Both factories are reset, so tests that follow get the default exporter and window
        // controller.
        QBTDocumentWindowController::setExporterFactory(nullptr);
        ZWDocument::setWindowControllerFactory(nullptr);
    }

    // Reads the job (as the delegate's start does) and runs it; answers the statuses recorded.
    QList<int> runJob(const QByteArray& job)
    {
        writeFile(folders.root() + QStringLiteral("/job.json"), job);
        // readJob returns nothing when it refuses the job, and may record a status in
        // launch.statuses on the way.
        std::optional<QBTBatchJob> read = batch.readJob(launch.application, folders.root() + QStringLiteral("/job.json"));
        EXPECT_TRUE(read);
        if (!read)
            return launch.statuses;
        // The controller is built from the job's three fields, as the batch start would build it.
        const auto controller = QBTDocumentController::createInBatchMode(read->operation, read->inputDocumentPath, read->targetPath);
        // The status the run ends with is recorded in launch.statuses, which is returned to the
        // test.
        batch.runJob(launch.application, *controller);
        return launch.statuses;
    }

    // The scratch root; projects, job files and default exports all go under it.
    ScratchFolders folders;
    // Holds the application handed to the batch code and every status it asked to end with.
    RecordedLaunch launch;
    QBTBatchMode batch;
    // Set by a test to make every exporter write fail with this error.
    std::optional<ZWError> failure;
};

TEST_F(BatchExport, ATargetInsideTheProjectIsRefusedBeforeAnythingIsWritten)
{
    // Lands at <root>/Tides.plinth; the ".." row below depends on that name.
    const QString project = writeProject(folders.root());
    const QString link = folders.root() + QStringLiteral("/Link.plinth");
    ASSERT_TRUE(QFile::link(project, link));
    // A sorted recursive listing, including hidden entries; comparing it before and after shows
    // nothing was written inside the package.
    const auto contents = [&] {
        QStringList names;
        for (QDirIterator it(project, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
             it.hasNext();)
            names.append(it.next());
        names.sort();
        return names;
    };
    const QStringList before = contents();
    const QByteArray projectJson = jsonString(project);
    // The package, its path with a trailing slash, anything below it, a path whose ".." leads back
    // into it (elsewhere/../Tides.plinth/x), and the symlink or anything below the symlink are all
    // refused. A sibling whose name merely starts with the package name, and an unrelated folder,
    // are allowed.
    const QList<std::pair<QString, bool>> targets = {
        {project, true},
        {project + QStringLiteral("/"), true},
        {project + QStringLiteral("/Exports/new"), true},
        {folders.root() + QStringLiteral("/elsewhere/../Tides.plinth/x"), true},
        {link, true},
        {link + QStringLiteral("/out"), true},
        {project + QStringLiteral(" export"), false}, // beside it, a name that merely begins alike
        {folders.root() + QStringLiteral("/out"), false},
    };
    for (const auto& [target, refused] : targets) {
        SCOPED_TRACE(target.toStdString());
        ZWLogCapture log;
        // Cleared for each target, so a refusal shows up as exactly one recorded status.
        launch.statuses.clear();
        writeFile(folders.root() + QStringLiteral("/job.json"), "{\"operation\": \"export\", \"sourceProject\": " + projectJson
                                                               + ", \"targetPath\": " + jsonString(target) + "}");
        const std::optional<QBTBatchJob> job = batch.readJob(launch.application, folders.root() + QStringLiteral("/job.json"));
        // readJob itself refuses the target, so no job exists to run, and the listing check below
        // shows nothing was written.
        EXPECT_EQ(bool(job), !refused);
        EXPECT_EQ(launch.statuses, refused ? QList<int>{QBTBatchMode::kTargetInsideProjectStatus} : QList<int>{});
        EXPECT_EQ(log.contains(QStringLiteral("lies inside the project package")), refused);
        EXPECT_EQ(contents(), before);
    }
}

TEST_F(BatchExport, SuccessPrintsTheBannerWithTheFolderWritten)
{
    // Both platforms are enabled, so the export writes an iOS and an Android folder.
    const QString project = writeProject(folders.root(), {{kQBTExportSettingExportForIOS, true},
                                                          {kQBTExportSettingExportForAndroid, true}});
    // With a target path (relative to the current folder) the export writes there.
    {
        const QString previous = QDir::currentPath();
        // A relative targetPath is resolved against the current folder, which is restored straight
        // after the run so later code is not affected.
        QDir::setCurrent(folders.root());
        ZWLogCapture log;
        // The operation in capitals is accepted as an export.
        const QList<int> statuses = runJob("{\"operation\": \"EXPORT\", \"sourceProject\": \"Tides.plinth\", \"targetPath\": \"out\"}");
        QDir::setCurrent(previous);
        EXPECT_EQ(statuses, QList<int>{0});
        EXPECT_TRUE(QFile::exists(folders.root() + QStringLiteral("/out/iOS/project.txt")));
        EXPECT_TRUE(QFile::exists(folders.root() + QStringLiteral("/out/Android/project.txt")));
        // The banner is a rule of 79 asterisks, a blank line, the message, a blank line, the
        // absolute target folder, a blank line, and the rule again.
        const QString rule(79, QLatin1Char('*'));
        EXPECT_TRUE(log.contains(QStringLiteral("%1\n\nThe project was successfully exported to:\n\n%2/out\n\n%1")
                                     .arg(rule, folders.root())));
    }
    // Without one it writes under "Exported Projects", named after the app.
    launch.statuses.clear();
    ZWLogCapture log;
    const QList<int> statuses = runJob("{\"operation\": \"export\", \"sourceProject\": " + jsonString(project) + "}");
    EXPECT_EQ(statuses, QList<int>{0});
    // The default target is the combined export path plus the app display name that writeProject
    // set.
    const QString exported = QBTDocumentWindowController::_documentExportPath_combined() + QStringLiteral("/Tide Tables");
    // The default export path falls under the scratch root's Documents folder.
    EXPECT_TRUE(exported.startsWith(folders.root() + QStringLiteral("/Documents/")));
    EXPECT_TRUE(QFile::exists(exported + QStringLiteral("/iOS/project.txt")));
    EXPECT_TRUE(log.contains(QStringLiteral("The project was successfully exported to:\n\n") + exported));
}

TEST_F(BatchExport, AFailedExportEndsWithItsCode)
{
    const QString project = writeProject(folders.root(), {{kQBTExportSettingExportForAndroid, true}});
    // The exporter's error code 7 becomes the exit status through exitStatusForErrorCode.
    failure = ZWError(kQBTAppExportErrorDomain, 7, QStringLiteral("no fragment writer"));
    ZWLogCapture log;
    EXPECT_EQ(runJob("{\"operation\": \"export\", \"sourceProject\": " + jsonString(project) + "}"), QList<int>{7});
    EXPECT_TRUE(log.contains(QStringLiteral("** fatal: batch operation 'export' failed with: Error Domain=QBTAppExportErrorDomain Code=7")));

    // No target chosen: nothing written is a failure in batch mode.
    launch.statuses.clear();
    // A separate folder is needed because writeProject always names its package Tides.plinth.
    ASSERT_TRUE(QDir().mkpath(folders.root() + QStringLiteral("/idle")));
    const QString idle = writeProject(folders.root() + QStringLiteral("/idle"), {});
    // No platform is enabled, so nothing is written, which batch mode ends with status 94.
    EXPECT_EQ(runJob("{\"operation\": \"export\", \"sourceProject\": " + jsonString(idle) + "}"), QList<int>{94});
}

namespace {

// Paths come out in the map's key order, and each path appears once even when it matches several
// suffixes, because of the break.
QStringList pathsEndingWith(const QMap<QString, QByteArray>& files, const QStringList& suffixes)
{
    QStringList paths;
    for (const QString& path : files.keys()) {
        for (const QString& suffix : suffixes) {
            if (path.endsWith(suffix)) {
                paths.append(path);
                break;
            }
        }
    }
    return paths;
}

} // namespace

// A run whose export wrote a link that cannot work still succeeds, but says so on standard error before its
// banner: every warning once, after their count.
// A batch run makes the plug-in registry before its job: the default plug-ins are installed into the run's
// folders and loaded, so projects opened by the job find them.
TEST(QBTBatchMode, TheProgramLoadsTheDefaultPluginsBeforeItsJob)
{
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString dir = scratch.path();
    ASSERT_TRUE(QDir().mkpath(dir + QStringLiteral("/Damaged.plinth")));
    // A project that cannot open ends the run at the open step with 104, after the plug-ins are
    // loaded and before any export.
    writeFile(dir + QStringLiteral("/Damaged.plinth/Patch.zwnsx"), "\x01\x02 not a project");
    writeFile(dir + QStringLiteral("/job.json"), R"({"operation": "export", "sourceProject": "Damaged.plinth"})");
    const ProgramRun program = runProgram(QStringLiteral("job.json"), dir, dir + QStringLiteral("/folders"));
    EXPECT_EQ(program.status, 104);
    // The plug-in is loaded from its install location under the run's folders root, which shows it
    // was installed there first.
    EXPECT_TRUE(program.errorOutput.contains(QStringLiteral("Plugin 'Dial Gauge' (org.plinthwork.plugins.dialgauge): loading from ") + dir +
                                             QStringLiteral("/folders/Application Support/Gorvane Zavira/Element Plugins/Dial Gauge.plugin")))
        << program.errorOutput.toStdString();
    // The plug-in line comes before the fatal line, so the registry was ready before the job ran.
    EXPECT_LT(program.errorOutput.indexOf(QStringLiteral("Plugin 'Dial Gauge'")), program.errorOutput.indexOf(QStringLiteral("** fatal")));
}

TEST(QBTBatchMode, TheWarningsOfARunComeBeforeItsBanner)
{
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString dir = scratch.path();
    BrevaneInitialize(0, 0, nullptr);
    const std::shared_ptr<QBTDocument> document =
        QBTMakeEmptySampleDocument(QStringLiteral("Lost"), QStringLiteral("com.example.lost"));
    QBTAppPatch& graph = *document->appPatch();
    const auto home = QBTAddSampleScreen(graph, QStringLiteral("Home"), 0);
    // A switch with no data slot to choose by, so a button aimed at it cannot be written cleanly
    // on either platform.
    auto chooser = std::make_shared<QBTSwitchNode>(QStringLiteral("Chooser")); // no data slot to choose by
    graph.addNode(chooser);
    // Two buttons aimed at the switch on two platforms give the four warnings expected below.
    QBTAddSampleButton(*home, QStringLiteral("Go"), 200, QBTInteractEventActionGoToTarget, chooser);
    QBTAddSampleButton(*home, QStringLiteral("Again"), 250, QBTInteractEventActionGoToTarget, chooser);
    home->applyClipsToPatch();
    // Connecting the root to Home makes Home the first screen.
    graph.rootNode()->primeInput()->connectToOutput(home->primeOutput());
    ZWError error;
    ASSERT_TRUE(document->writeToPath(dir + QStringLiteral("/Lost.plinth"), QStringLiteral("plinth"), ZWSaveOperation::SaveAs, &error));
    writeFile(dir + QStringLiteral("/job.json"), R"({"operation": "export", "sourceProject": "Lost.plinth", "targetPath": "out"})");

    const ProgramRun run = runProgram(QStringLiteral("job.json"), dir, dir + QStringLiteral("/folders"));
    EXPECT_EQ(run.status, 0) << run.errorOutput.toStdString();
    const QString& out = run.errorOutput;
    // The warnings are announced by their count on a line of its own; the banner must come after
    // it.
    const qsizetype count = out.indexOf(QStringLiteral("\n4 warnings:\n"));
    const qsizetype banner = out.indexOf(QStringLiteral("The project was successfully exported to:"));
    ASSERT_GE(count, 0) << out.toStdString();
    EXPECT_GT(banner, count);
    // Each warning must appear exactly once, after the count and before the banner.
    for (const QString& warning : {QStringLiteral("• iOS: ** writing clip 'Go button': no class for interact target"),
                                   QStringLiteral("• iOS: ** writing clip 'Again button': no class for interact target"),
                                   QStringLiteral("• Android: ** writing clip 'Go button': the switch"),
                                   QStringLiteral("• Android: ** writing clip 'Again button': the switch")}) {
        EXPECT_EQ(out.count(warning), 1) << warning.toStdString() << "\n" << out.toStdString();
        EXPECT_GT(out.indexOf(warning), count);
        EXPECT_LT(out.indexOf(warning), banner);
    }
}

// The program's main job: the sample project exported as both projects, judged by the outside tools.
TEST(QBTBatchMode, TheSampleExportPassesTheOutsideTools)
{
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString dir = scratch.path();
    const QString sample = QStringLiteral(PLINTH_RESOURCE_DIR "/sample/HarbourGuide.plinth");
    // Two exports into the same folder give the same files, byte for byte.
    QMap<QString, QByteArray> files;
    // Two exports into the same folder; the first run's files are kept and the second must match
    // them byte for byte.
    for (int run = 0; run < 2; ++run) {
        writeFile(dir + QStringLiteral("/job.json"),
                  "{\"operation\": \"EXPORT\", \"sourceProject\": " + jsonString(sample) + ", \"targetPath\": \"out\"}");
        const ProgramRun program = runProgram(QStringLiteral("job.json"), dir, dir + QStringLiteral("/folders"));
        ASSERT_EQ(program.status, 0) << program.errorOutput.toStdString();
        EXPECT_TRUE(program.errorOutput.contains(QStringLiteral("The project was successfully exported to:\n\n") + dir + QStringLiteral("/out")));
        // Keys are paths relative to the out folder, such as
        // Android/app/src/main/AndroidManifest.xml, which the lookups below rely on.
        const QMap<QString, QByteArray> written = PlinthFilesBelow(dir + QStringLiteral("/out"));
        if (run == 0) {
            files = written;
            // Nothing went wrong, and what the run says is true of this system: the system's own name, no
            // simulator outside macOS, no empty paths.
            for (const QString& line : program.errorOutput.split(QLatin1Char('\n'))) {
                // (The banner's rules are asterisks alone.)
                EXPECT_FALSE(line.startsWith(QLatin1String("**")) && line != QString(79, QLatin1Char('*'))) << line.toStdString();
                // These patterns catch a list entry or path that came out empty.
                EXPECT_FALSE(line.contains(QLatin1String(": ,")) || line.contains(QLatin1String(", ,")) ||
                             line.endsWith(QLatin1String(" at path ")))
                    << line.toStdString();
            }
            // The run reports the name of the system it runs on, followed by " version ".
            EXPECT_TRUE(program.errorOutput.contains(ZWGetSystemOSName() + QStringLiteral(" version ")));
            if (ZWGetSystemOSName() != QLatin1String("macOS")) {
                EXPECT_FALSE(program.errorOutput.contains(QStringLiteral("macOS")));
                EXPECT_FALSE(program.errorOutput.contains(QStringLiteral("ios-sim")));
            }
            continue;
        }
        EXPECT_EQ(written.keys(), files.keys());
        for (const QString& name : files.keys())
            EXPECT_TRUE(written.value(name) == files.value(name)) << name.toStdString() << " differs between two exports";
    }
    const QString out = dir + QStringLiteral("/out");

    // Android: resources through aapt (which writes R.java), every class through javac.
    const QString android = out + QStringLiteral("/Android/app/src/main");
    QString manifest = QString::fromUtf8(files.value(QStringLiteral("Android/app/src/main/AndroidManifest.xml")));
    ASSERT_FALSE(manifest.isEmpty());
    // The copy used for packaging gets a package attribute only if the export's manifest has none.
    if (!manifest.contains(QStringLiteral(" package=\"")))
        manifest.replace(QStringLiteral("<manifest "), QStringLiteral("<manifest package=\"com.example.harbourguide\" "));
    const QString checks = dir + QStringLiteral("/checks");
    ASSERT_TRUE(QDir().mkpath(checks + QStringLiteral("/gen")));
    writeFile(checks + QStringLiteral("/AndroidManifest.xml"), manifest.toUtf8());
    EXPECT_TRUE(PlinthAaptPackages(checks + QStringLiteral("/AndroidManifest.xml"),
                                   {android + QStringLiteral("/res"), PlinthStubPath(QStringLiteral("android-res"))},
                                   {QStringLiteral("-J"), checks + QStringLiteral("/gen")}));
    QMap<QString, QString> java;
    // Java sources are taken from the captured bytes, keyed by file name; the generated R.java
    // files are added by their path relative to gen.
    for (const QString& path : pathsEndingWith(files, {QStringLiteral(".java")}))
        java.insert(QFileInfo(path).fileName(), QString::fromUtf8(files.value(path)));
    QDirIterator generated(checks + QStringLiteral("/gen"), {QStringLiteral("*.java")}, QDir::Files, QDirIterator::Subdirectories);
    while (generated.hasNext()) {
        const QString path = generated.next();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        java.insert(QDir(checks + QStringLiteral("/gen")).relativeFilePath(path), QString::fromUtf8(file.readAll()));
    }
    // At least 8 Java sources must be compiled together, the generated ones included.
    EXPECT_GE(java.size(), 8);
    EXPECT_TRUE(PlinthJavaCompiles(checks + QStringLiteral("/javac"), java));

    // iOS: every implementation through clang, the project file through the xcode parser, listing every
    // source file written.
    const QString sources = out + QStringLiteral("/iOS/Harbour Guide");
    // At least 6 implementation files are expected; each is compiled on its own, with the stub
    // headers forced in.
    const QStringList implementations = pathsEndingWith(files, {QStringLiteral(".m")});
    EXPECT_GE(implementations.size(), 6);
    for (const QString& path : implementations)
        EXPECT_TRUE(PlinthObjectiveCCompiles(QString::fromUtf8(files.value(path)),
                                             {QStringLiteral("-I"), sources, QStringLiteral("-include"),
                                              PlinthStubPath(QStringLiteral("data-binding/PlinthDataBindingUIKit.h")),
                                              QStringLiteral("-include"),
                                              PlinthStubPath(QStringLiteral("image-export/PlinthImageExportUIKit.h"))}))
            << path.toStdString();
    QJsonObject parsed;
    ASSERT_TRUE(PlinthPbxprojParses(out + QStringLiteral("/iOS/Harbour Guide.xcodeproj/project.pbxproj"), &parsed));
    QStringList listed;
    // The parser groups objects by their kind.
    const QJsonObject references = parsed.value(QStringLiteral("project")).toObject().value(QStringLiteral("objects")).toObject()
                                       .value(QStringLiteral("PBXFileReference")).toObject();
    for (const QJsonValue& reference : references)
        listed << reference.toObject().value(QStringLiteral("path")).toString().remove(QLatin1Char('"'));
    // Every header and implementation written must be named by some file reference in the project
    // file.
    for (const QString& path : pathsEndingWith(files, {QStringLiteral(".m"), QStringLiteral(".h")}))
        EXPECT_TRUE(listed.contains(QFileInfo(path).fileName())) << path.toStdString() << " is not in the project file";

    // XML and property lists.
    for (const QString& path : pathsEndingWith(files, {QStringLiteral(".xml"), QStringLiteral(".storyboard")}))
        EXPECT_TRUE(PlinthXMLIsWellFormed(files.value(path))) << path.toStdString();
    for (const QString& path : pathsEndingWith(files, {QStringLiteral(".plist")}))
        EXPECT_TRUE(PlinthPropertyListParses(out + QLatin1Char('/') + path)) << path.toStdString();

    // Without a target path the export goes to "Exported Projects", named after the app.
    writeFile(dir + QStringLiteral("/job-default.json"), "{\"operation\": \"export\", \"sourceProject\": " + jsonString(sample) + "}");
    const ProgramRun run = runProgram(QStringLiteral("job-default.json"), dir, dir + QStringLiteral("/folders"));
    ASSERT_EQ(run.status, 0) << run.errorOutput.toStdString();
    // The default export goes under the run's Documents folder, in the Exported Projects folder,
    // named after the app.
    const QString exported = dir + QStringLiteral("/folders/Documents/") + QBTDocumentWindowController::tavrinDocumentsFolderName()
        + QStringLiteral("/Exported Projects/Harbour Guide");
    EXPECT_TRUE(run.errorOutput.contains(QStringLiteral("The project was successfully exported to:\n\n") + exported));
    EXPECT_TRUE(QFileInfo(exported + QStringLiteral("/iOS/Harbour Guide.xcodeproj/project.pbxproj")).isFile());
    EXPECT_TRUE(QFileInfo(exported + QStringLiteral("/Android/app/src/main/AndroidManifest.xml")).isFile());
}

// A project holding a service block exports through the program with the plug-in's code in both
// projects: its app-delegate and Application-class lines, its permission and Gradle dependency, and the
// classes its script writes through the exporter object. Two runs give the same bytes.
TEST(QBTBatchMode, AServiceBlocksCodeIsInBothExports)
{
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString dir = scratch.path();
    // The plug-in installed where the program looks for service plug-ins.
    const QString installed = dir + QStringLiteral("/folders/Application Support/Gorvane Zavira/Service Plugins/Test Service.plugin");
    const QString fixture = PlinthFixturePath(QStringLiteral("plugins/Test Service.plugin"));
    // Only the plug-in's info list and main script are copied; the folders are created first,
    // because QFile::copy does not create them.
    for (const QString& file : {QStringLiteral("Contents/Info.plist"), QStringLiteral("Contents/Executables/Main.js")}) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(installed + QLatin1Char('/') + file).path()));
        ASSERT_TRUE(QFile::copy(fixture + QLatin1Char('/') + file, installed + QLatin1Char('/') + file)) << file.toStdString();
    }

    BrevaneInitialize(0, 0, nullptr);
    {
        const std::shared_ptr<QBTDocument> document =
            QBTMakeEmptySampleDocument(QStringLiteral("Tides"), QStringLiteral("com.example.tides"));
        QBTAppPatch& graph = *document->appPatch();
        const auto home = QBTAddSampleScreen(graph, QStringLiteral("Home"), 0);
        graph.rootNode()->primeInput()->connectToOutput(home->primeOutput());
        const QBTScriptedPluginPtr plugin = QBTScriptedPlugin::pluginWithURL(QUrl::fromLocalFile(installed));
        ASSERT_TRUE(plugin);
        auto service = QBTScriptedServiceNode::makeWithPlugin(QStringLiteral("Push"), plugin);
        // Script data telling the test plug-in which extra source file to write for each platform:
        // a file name and its contents.
        const QVariantMap switches{
            {QStringLiteral("writeIOSClasses"),
             QVariantMap{{QStringLiteral("writesSource"),
                          QVariantList{QStringLiteral("TestServiceHelper.h"), QStringLiteral("// test service helper (iOS)\n")}}}},
            {QStringLiteral("writeAndroidClasses"),
             QVariantMap{{QStringLiteral("writesSource"),
                          QVariantList{QStringLiteral("TestServiceHelper.java"), QStringLiteral("// test service helper (Android)\n")}}}}};
        service->pluginInstance()->setScriptData(QVariantMap{{QStringLiteral("switches"), switches}});
        graph.addNode(service);
        ZWError error;
        ASSERT_TRUE(document->writeToPath(dir + QStringLiteral("/Tides.plinth"), QStringLiteral("plinth"), ZWSaveOperation::SaveAs, &error))
            << error.description.toStdString();
        graph.deleteNode(service);
    }
    writeFile(dir + QStringLiteral("/job.json"), R"({"operation": "export", "sourceProject": "Tides.plinth", "targetPath": "out"})");

    QMap<QString, QByteArray> files;
    // Two runs into the same target; the second must write the same files with the same bytes.
    for (int run = 0; run < 2; ++run) {
        const ProgramRun program = runProgram(QStringLiteral("job.json"), dir, dir + QStringLiteral("/folders"));
        ASSERT_EQ(program.status, 0) << program.errorOutput.toStdString();
        const QMap<QString, QByteArray> written = PlinthFilesBelow(dir + QStringLiteral("/out"));
        if (run == 0) {
            files = written;
            continue;
        }
        EXPECT_EQ(written.keys(), files.keys());
        for (const QString& name : files.keys())
            EXPECT_TRUE(written.value(name) == files.value(name)) << name.toStdString() << " differs between two exports";
    }

    // The text of every written file whose path ends with `suffix`, one after the other.
    const auto textOf = [&files](const QString& suffix) {
        QString text;
        for (const QString& path : pathsEndingWith(files, {suffix}))
            text += QString::fromUtf8(files.value(path));
        return text;
    };
    const QString appDelegate = textOf(QStringLiteral("AppDelegate.m"));
    EXPECT_TRUE(appDelegate.contains(QStringLiteral("NSLog(@\"test service started\");"))) << appDelegate.toStdString();
    EXPECT_TRUE(textOf(QStringLiteral("AppDelegate.h")).contains(QStringLiteral("@property (nonatomic) int testServiceCount;")));
    // The leading slash makes this match only a file named exactly TestServiceHelper.h, so the
    // whole text must equal the script's contents.
    EXPECT_EQ(textOf(QStringLiteral("/TestServiceHelper.h")), QStringLiteral("// test service helper (iOS)\n"));
    const QString java = textOf(QStringLiteral(".java"));
    EXPECT_TRUE(java.contains(QStringLiteral("Log.d(\"TestService\", \"started\");"))) << java.toStdString();
    EXPECT_EQ(textOf(QStringLiteral("/TestServiceHelper.java")), QStringLiteral("// test service helper (Android)\n"));
    EXPECT_TRUE(textOf(QStringLiteral("AndroidManifest.xml")).contains(QStringLiteral("android.permission.INTERNET")));
    EXPECT_TRUE(textOf(QStringLiteral("build.gradle")).contains(QStringLiteral("org.example:testservice:1.0")));
}

// Sticky notes and map sections are for the designer only: a project holding them exports through the
// program with success, and writes the very bytes the same project writes without them.
TEST(QBTBatchMode, NotesAndSectionsLeaveTheExportAlone)
{
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString dir = scratch.path();
    BrevaneInitialize(0, 0, nullptr);
    {
        const std::shared_ptr<QBTDocument> document =
            QBTMakeEmptySampleDocument(QStringLiteral("Tides"), QStringLiteral("com.example.tides"));
        QBTAppPatch& graph = *document->appPatch();
        const auto home = QBTAddSampleScreen(graph, QStringLiteral("Home"), 0);
        const auto details = QBTAddSampleScreen(graph, QStringLiteral("Details"), 1);
        graph.rootNode()->primeInput()->connectToOutput(home->primeOutput());
        ZWError error;
        ASSERT_TRUE(document->writeToPath(dir + QStringLiteral("/Plain.plinth"), QStringLiteral("plinth"), ZWSaveOperation::SaveAs, &error))
            << error.description.toStdString();

        auto note = std::make_shared<QBTProjectMapNote>(QStringLiteral("Note"));
        note->setUserNote(QStringLiteral("Ask about the harbour's opening hours"));
        graph.addNode(note);
        auto section = std::make_shared<QBTProjectMapSection>(QStringLiteral("Later"), &graph);
        graph.addSection(section);
        section->addProjectNode(details);
        section->addProjectNode(note);
        ASSERT_TRUE(document->writeToPath(dir + QStringLiteral("/Noted.plinth"), QStringLiteral("plinth"), ZWSaveOperation::SaveAs, &error))
            << error.description.toStdString();
    }

    QMap<QString, QMap<QString, QByteArray>> exported;
    for (const QString& name : {QStringLiteral("Plain"), QStringLiteral("Noted")}) {
        SCOPED_TRACE(name.toStdString());
        // The same folder for both: the project file's identifiers follow the folder.
        ASSERT_TRUE(QDir(dir + QStringLiteral("/out")).removeRecursively());
        writeFile(dir + QStringLiteral("/job.json"),
                  "{\"operation\": \"export\", \"sourceProject\": \"" + name.toUtf8() + ".plinth\", \"targetPath\": \"out\"}");
        const ProgramRun program = runProgram(QStringLiteral("job.json"), dir, dir + QStringLiteral("/folders"));
        ASSERT_EQ(program.status, 0) << program.errorOutput.toStdString();
        EXPECT_TRUE(program.errorOutput.contains(QStringLiteral("The project was successfully exported to:\n\n") + dir
                                                 + QStringLiteral("/out")));
        exported.insert(name, PlinthFilesBelow(dir + QStringLiteral("/out")));
    }
    const QMap<QString, QByteArray>& plain = exported.value(QStringLiteral("Plain"));
    const QMap<QString, QByteArray>& noted = exported.value(QStringLiteral("Noted"));
    EXPECT_FALSE(plain.isEmpty());
    EXPECT_EQ(noted.keys(), plain.keys());
    for (const QString& file : plain.keys())
        EXPECT_TRUE(noted.value(file) == plain.value(file)) << file.toStdString() << " differs with notes and sections";
}

namespace {

// Copies a plug-in of the fixtures to where the program looks for plug-ins of that kind.
void installFixturePlugin(const QString& bundle, const QString& folders, const QString& kindFolder)
{
    // The same two files as before, copied into the folder for the given kind of plug-in under the
    // folders root.
    const QString installed = folders + QStringLiteral("/Application Support/Gorvane Zavira/") + kindFolder + QLatin1Char('/') + bundle;
    const QString fixture = PlinthFixturePath(QStringLiteral("plugins/") + bundle);
    for (const QString& file : {QStringLiteral("Contents/Info.plist"), QStringLiteral("Contents/Executables/Main.js")}) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(installed + QLatin1Char('/') + file).path()));
        ASSERT_TRUE(QFile::copy(fixture + QLatin1Char('/') + file, installed + QLatin1Char('/') + file)) << file.toStdString();
    }
}

// Every Java source of an export (with R.java from aapt over its resources) through javac.
::testing::AssertionResult androidSourcesCompile(const QMap<QString, QByteArray>& files, const QString& out,
                                                 const QString& checks, const QString& packageId)
{
    // Returns an AssertionResult, so the caller's expectation reports which step failed: no
    // manifest, packaging, or compiling.
    QString manifest = QString::fromUtf8(files.value(QStringLiteral("Android/app/src/main/AndroidManifest.xml")));
    if (manifest.isEmpty())
        return ::testing::AssertionFailure() << "no manifest";
    // As in the sample test, a package attribute from packageId is added only when the manifest
    // lacks one.
    if (!manifest.contains(QStringLiteral(" package=\"")))
        manifest.replace(QStringLiteral("<manifest "), QStringLiteral("<manifest package=\"%1\" ").arg(packageId));
    QDir().mkpath(checks + QStringLiteral("/gen"));
    writeFile(checks + QStringLiteral("/AndroidManifest.xml"), manifest.toUtf8());
    const ::testing::AssertionResult packaged = PlinthAaptPackages(
        checks + QStringLiteral("/AndroidManifest.xml"),
        {out + QStringLiteral("/Android/app/src/main/res"), PlinthStubPath(QStringLiteral("android-res"))},
        {QStringLiteral("-J"), checks + QStringLiteral("/gen")});
    if (!packaged)
        return packaged;
    QMap<QString, QString> java;
    for (const QString& path : pathsEndingWith(files, {QStringLiteral(".java")}))
        java.insert(QFileInfo(path).fileName(), QString::fromUtf8(files.value(path)));
    QDirIterator generated(checks + QStringLiteral("/gen"), {QStringLiteral("*.java")}, QDir::Files, QDirIterator::Subdirectories);
    while (generated.hasNext()) {
        const QString path = generated.next();
        QFile file(path);
        // Generated files that cannot be opened are left out, and the compiler then reports what
        // is missing.
        if (file.open(QIODevice::ReadOnly))
            java.insert(QDir(checks + QStringLiteral("/gen")).relativeFilePath(path), QString::fromUtf8(file.readAll()));
    }
    return PlinthJavaCompiles(checks + QStringLiteral("/javac"), java);
}

} // namespace

// A data sheet loaded by a web-service block (its path holding a slot), with a login gate that logs in
// through the block and no update interval declared: both exports carry the plug-in's load method, the
// launch load of the sheet's path with the one-second reload, the plug-in's saving and login code, and
// pass clang and javac.
TEST(QBTBatchMode, AWebServiceBlockLoadsItsSheetInBothExports)
{
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString dir = scratch.path();
    const QString folders = dir + QStringLiteral("/folders");
    // Installed under the run's folders root, so both this test and the program can load it.
    installFixturePlugin(QStringLiteral("Test Web Service.plugin"), folders, QStringLiteral("Web Service Plugins"));

    BrevaneInitialize(0, 0, nullptr);
    {
        const std::shared_ptr<QBTDocument> document =
            QBTMakeEmptySampleDocument(QStringLiteral("Feeds"), QStringLiteral("com.example.feeds"));
        QBTAppPatch& graph = *document->appPatch();
        const QBTScriptedPluginPtr plugin = QBTScriptedPlugin::pluginWithURL(QUrl::fromLocalFile(
            folders + QStringLiteral("/Application Support/Gorvane Zavira/Web Service Plugins/Test Web Service.plugin")));
        ASSERT_TRUE(plugin);
        auto service = QBTScriptedWebServiceNode::makeWithPlugin(QStringLiteral("News Feed"), plugin);
        graph.addNode(service);
        auto uid = std::make_shared<QBTDataSlotNode>(QStringLiteral("uid"));
        // The slot's value is 7, but the exports below are expected to keep the sheet's path with
        // $slot(uid) as written.
        uid->setObjectValue(7);
        graph.addNode(uid);
        auto sheet = std::make_shared<QBTDataSheetNode>(QStringLiteral("Posts"));
        sheet->setWebServicePath(QStringLiteral("feeds/$slot(uid)"));
        // One row, so the sheet is not empty.
        sheet->parseRowsFromJSONArray({QVariantMap{{QStringLiteral("title"), QStringLiteral("First")}}});
        graph.addNode(sheet);
        // Linked to the service after both nodes are in the graph.
        sheet->setWebServiceNode(service);

        const auto home = QBTAddSampleScreen(graph, QStringLiteral("Home"), 1);
        auto gate = std::make_shared<QBTGateFragment>(QStringLiteral("Members"));
        graph.addNode(gate);
        gate->makeDefaultClipContainers();
        // A web-service gate logs in through the linked block and goes on to Home on success.
        gate->setGateType(QBTGateTypeWebService);
        gate->setWebServiceInProject(service);
        gate->setTargetInProject_onSuccess(home);
        gate->applyClipsToPatch();
        // The gate is the launch target, so the login runs before the first screen.
        graph.rootNode()->primeInput()->connectToOutput(gate->primeOutput());
        ZWError error;
        ASSERT_TRUE(document->writeToPath(dir + QStringLiteral("/Feeds.plinth"), QStringLiteral("plinth"), ZWSaveOperation::SaveAs, &error))
            << error.description.toStdString();
        graph.deleteNode(service);
    }
    writeFile(dir + QStringLiteral("/job.json"), R"({"operation": "export", "sourceProject": "Feeds.plinth", "targetPath": "out"})");
    const ProgramRun program = runProgram(QStringLiteral("job.json"), dir, folders);
    ASSERT_EQ(program.status, 0) << program.errorOutput.toStdString();
    // The program reports that it found the block to handle the cloud login.
    EXPECT_TRUE(program.errorOutput.contains(QStringLiteral("Found web service to handle cloud login: 'News Feed'")))
        << program.errorOutput.toStdString();
    const QString out = dir + QStringLiteral("/out");
    const QMap<QString, QByteArray> files = PlinthFilesBelow(out);
    const auto textOf = [&files](const QString& suffix) {
        QString text;
        for (const QString& path : pathsEndingWith(files, {suffix}))
            text += QString::fromUtf8(files.value(path));
        return text;
    };

    // iOS: the load method in the interface and the implementation, the launch load with the sheet's
    // path as written, and the reload every second.
    const QString delegateHeader = textOf(QStringLiteral("AppDelegate.h"));
    const QString delegate = textOf(QStringLiteral("AppDelegate.m"));
    const QString declaration = QStringLiteral("- (void)loadData_newsFeed:(NSString *)servicePath intoDataSheet:(id)dataSheet");
    EXPECT_TRUE(delegateHeader.contains(declaration + QLatin1Char(';'))) << delegateHeader.toStdString();
    EXPECT_TRUE(delegate.contains(declaration + QStringLiteral("\n{\n    NSURL *url = [NSURL URLWithString:[@\"https://feeds.example.org/\"")))
        << delegate.toStdString();
    // Captures the sheet's property name from the launch load, so the timer check can find the
    // matching update selector.
    static const QRegularExpression launch(QStringLiteral("\\[self loadData_newsFeed:@\"feeds/\\$slot\\(uid\\)\" intoDataSheet:self\\.(\\w+)\\];"));
    const QRegularExpressionMatch launched = launch.match(delegate);
    ASSERT_TRUE(launched.hasMatch()) << delegate.toStdString();
    // No update interval was declared, and the reload is expected every 1.0 second.
    EXPECT_TRUE(delegate.contains(QStringLiteral("[NSTimer scheduledTimerWithTimeInterval:1.0 target:self selector:@selector(_updateTimer_") +
                                  launched.captured(1)));
    // The cloud login runs at launch, and its completion goes on to the first screen.
    EXPECT_TRUE(delegate.contains(QStringLiteral("[self presentLogin_newsFeed:launchOptions];")));
    EXPECT_TRUE(delegate.contains(QStringLiteral("- (void)presentLogin_newsFeed:(NSDictionary *)launchOptions\n")));
    // The sheet's class and the shared base class carry the saving code: the sheet's own path, and none.
    EXPECT_TRUE(textOf(QStringLiteral("Posts.m")).contains(QStringLiteral("@\"https://feeds.example.org/feeds/$slot(uid)\"")));
    EXPECT_TRUE(textOf(QStringLiteral("/FEEDataSheet.m")).contains(QStringLiteral("- (void)saveRowsToService\n")));
    // The gate checks a stored login with the plug-in's code.
    EXPECT_TRUE(textOf(QStringLiteral("ViewController.m")).contains(QStringLiteral("    applyValuesToUI(stored);\n")));

    // (The empty localization sheet's class declares a row variable it does not use.)
    const QString sources = out + QStringLiteral("/iOS/Feeds");
    for (const QString& path : pathsEndingWith(files, {QStringLiteral(".m")}))
        EXPECT_TRUE(PlinthObjectiveCCompiles(QString::fromUtf8(files.value(path)),
                                             {QStringLiteral("-Wno-unused-variable"), QStringLiteral("-I"), sources, QStringLiteral("-include"),
                                              PlinthStubPath(QStringLiteral("data-binding/PlinthDataBindingUIKit.h")),
                                              QStringLiteral("-include"),
                                              PlinthStubPath(QStringLiteral("image-export/PlinthImageExportUIKit.h"))}))
            << path.toStdString();

    // Android: AppData's load method, the Application's load at start and every second, the sheet's
    // saving code and the screens' resume and pause code; everything compiles.
    const QString java = textOf(QStringLiteral(".java"));
    EXPECT_TRUE(java.contains(QStringLiteral("public static void loadData_NewsFeed(String servicePath, final DataSheet dataSheet) {\n")))
        << java.toStdString();
    static const QRegularExpression load(QStringLiteral("AppData\\.loadData_NewsFeed\\(\"feeds/\\$slot\\(uid\\)\", AppData\\.\\w+\\);"));
    // At least two loads are expected: one at start and one in the periodic reload.
    EXPECT_GE(java.count(load), 2);
    // The same one-second period, written in milliseconds as both the delay and the period.
    EXPECT_TRUE(java.contains(QStringLiteral("}, (long)(1.0*1000), (long)(1.0*1000));")));
    EXPECT_TRUE(java.contains(QStringLiteral("System.out.println(\"saving to https://feeds.example.org/feeds/$slot(uid)\");")));
    EXPECT_TRUE(java.contains(QStringLiteral("feedsActive = true;")));
    EXPECT_TRUE(java.contains(QStringLiteral("System.out.println(\"stored login check for applyValuesToUI\");"))) << java.toStdString();
    // The package id matches the one given to the sample document, and is used only if the
    // manifest has none.
    EXPECT_TRUE(androidSourcesCompile(files, out, dir + QStringLiteral("/checks"), QStringLiteral("com.example.feeds")));
}
