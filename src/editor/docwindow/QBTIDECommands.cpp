/*
 * Runs the project window's IDE commands: running in the iOS simulator, opening in Xcode, and
 * exporting projects for Android and Tizen. Each command checks the app properties and makes a
 * work folder under the matching WIP export path. It then writes the project through an exporter
 * while a progress sheet shows, and hands off to the external tools. The simulator launcher and
 * xcodebuild run on pool threads counted by backgroundWork. Their results come back through
 * ZWMainQueue, guarded by a weak pointer to the window controller so that a closed window drops
 * them. Process-wide state lives in function-local statics: the cached simulator SDK name, the
 * Open in Xcode time-out and the error reporter hook. The shared m_buildInProgress flag refuses a
 * second Xcode command until the build has ended.
 */
#include "QBTIDECommands.h"

#include "QBTAppDelegate.h"
#include "QBTAppExporter.h"
#include "QBTAppPatch.h"
#include "QBTAppPatchRootNode.h"
#include "QBTApplication.h"
#include "QBTDocument.h"
#include "QBTDocumentWindowController.h"
#include "QBTErrorReporterWindowController.h"
#include "QBTExportSetupRunning.h"
#include "QBTExternalApplications.h"
#include "ZWErrorText.h"
#include "ZWFontLookupPass.h"
#include "ZWLog.h"
#include "ZWMainQueue.h"
#include "ZWPathConfinement.h"
#include "ZWPlatformFolders.h"
#include "ZWPrompter.h"
#include "ZWStringFormat.h"
#include "ZWSystemInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLabel>
#include <QMutex>
#include <QMutexLocker>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QThread>
#include <QThreadPool>
#include <QUrl>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace idecommands {

// Shown by refuseWhileBuilding while m_buildInProgress is set.
const QString kInProgressMessage = QStringLiteral(
    "A previous Xcode build is still in progress in the background.\n\nPlease wait a moment and try again.");
// Returned whenever no SDK name is cached, both before _getXcodeSDKNames has run and when it found
// none.
const QString kDefaultSDKName = QStringLiteral("iphonesimulator9.2");
// Written to the log file in place of empty build output, so a log file is never empty.
const QString kNoLog = QStringLiteral("(No log from Xcode build)");

// Shared by every thread that reads or sets the simulator SDK name; name is read and written only
// while the mutex is held.
struct SDKNameState {
    QMutex mutex;
    QString name; // empty: not looked for yet
};

// A function-local static is built on first use, and C++11 makes that construction thread-safe, so
// no static-initialisation order matters.
SDKNameState& sdkNameState()
{
    static SDKNameState state;
    return state;
}

// The number of seconds openInXcode waits for xcodebuild before it hides the sheet and opens Xcode
// anyway. It is 3.0 unless setOpenInXcodeTimeout changes it, and being atomic it can be stored and
// loaded from different threads without a lock.
std::atomic<double>& openInXcodeTimeout()
{
    static std::atomic<double> seconds{3.0};
    return seconds;
}

// An empty function means _showErrorReporterWithInfo builds the reporter window itself; a set one
// receives the report instead.
QBTIDECommands::ErrorReporterPresenter& errorReporterPresenter()
{
    static QBTIDECommands::ErrorReporterPresenter presenter;
    return presenter;
}

// Counts runInBackground jobs that are queued or running; backgroundWorkCount reads it.
std::atomic<int>& backgroundWork()
{
    static std::atomic<int> count{0};
    return count;
}

// The end of a build, waited for by the time-out of Open in Xcode.
struct BuildEnd {
    std::mutex mutex;
    std::condition_variable condition;
    // Set once by signal and never cleared, so a signal that comes before waitFor still counts.
    bool ended = false;
    void signal()
    {
        {
            // The flag is set under the lock so a waiter cannot miss it between testing the
            // predicate and going to sleep; notifying after the lock is released does not wake the
            // waiter onto a held mutex.
            std::lock_guard<std::mutex> lock(mutex);
            ended = true;
        }
        condition.notify_all();
    }
    // True when the build ended within `seconds`.
    bool waitFor(double seconds)
    {
        std::unique_lock<std::mutex> lock(mutex);
        // wait_for with a predicate absorbs spurious wakeups and returns the predicate's last
        // value. Example: with a time-out of 3.0 and a build that signals after 1 s, it returns
        // true at about 1 s; with no signal it returns false after 3 s.
        return condition.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return ended; });
    }
};

// Runs `work` on a pool thread, counted while it runs.
void runInBackground(std::function<void()> work)
{
    // Incremented before start, so the count is already non-zero when this returns, even if the
    // pool has not begun the job.
    ++backgroundWork();
    QThreadPool::globalInstance()->start([work = std::move(work)] {
        work();
        // Decremented only after work returns, so the count covers the whole run, including any
        // blocking waits inside it.
        --backgroundWork();
    });
}

// The simulator launcher's process, from the application delegate (or made the same way without one).
std::unique_ptr<QProcess> makeIOSSimTask(const QStringList& arguments)
{
    // Falls back to the static factory when there is no shared application or no delegate;
    // launchIOSSim treats a null process from either as the launcher not being installed.
    const QBTApplication* application = QBTApplication::shared();
    if (const QBTAppDelegate* delegate = application ? application->appDelegate() : nullptr)
        return delegate->createIOSSimTaskWithArguments(arguments);
    return QBTAppDelegate::makeIOSSimTask(arguments);
}

void runAlert(ZWAlertStyle style, const QString& message, const QString& informative, const QStringList& buttons,
              QObject* window)
{
    // Discards the pressed button, so it is used only for alerts whose answer does not matter.
    ZWPrompter::current()->runAlert(style, message, informative, buttons, window);
}

} // namespace idecommands

// Result of writeProject. When written is false, error is always set, to a generic error if the
// exporter gave none. appName and warnings are filled whenever an exporter was made, even if the
// write failed.
struct QBTIDECommands::WriteResult {
    bool written = false;
    ZWError error;
    QString appName;
    QString warnings; // "• …\n" lines
};

// Keeps a reference, so the controller must outlive this object.
QBTIDECommands::QBTIDECommands(QBTDocumentWindowController& controller) : m_controller(controller) {}

QBTIDECommands::~QBTIDECommands() = default;

// --- pure parts

void QBTIDECommands::_checkXcodeOutputForIgnorableError(const QString& output, bool* showErrorReport, QString* message)
{
    // Maps any one of its needles to a single message for the user.
    struct Row {
        QStringList needles;
        const char* message;
    };
    // Built once; rows are checked in order and the first needle found wins, so an earlier row
    // takes precedence when the output matches several rows.
    static const QList<Row> rows = {
        {{QStringLiteral("Code signing is required for product")}, "Please check team settings in Xcode."},
        {{QStringLiteral("dsymutil failed with exit code")},
         "The project is ready, but the Simulator could not be started."},
        {{QStringLiteral("specify the Xcode that you wish to use"), QStringLiteral("requires admin privileges"),
          QStringLiteral("cannot be located"), QStringLiteral("requires Xcode"), QStringLiteral("please re-run as root"),
          QStringLiteral("no developer tools")},
         "The project is ready, but your Xcode installation seems to be missing some components. Perhaps you haven't "
         "yet launched Xcode after installing it from the App Store?\n\nPlease click 'Open in Xcode' and install all "
         "required components as suggested by Xcode.\n\nIf that doesn't help, you can contact us for assistance "
         "using the Chat window (in Zavira's Help menu).\n"},
        {{QStringLiteral("No provisioning profiles found"), QStringLiteral("No matching provisioning profiles"),
          QStringLiteral("No non\u2013expired provisioning profiles")},
         "The project is ready, but your Xcode installation seems to be missing some settings. (More technically: "
         "code signing failed due to missing provisioning profile.)\n\nPlease click 'Open in Xcode', then go to "
         "Xcode's Preferences > Accounts and check that your Apple ID is there. If the Apple ID is right, try running "
         "the project and click on any 'Fix issue' buttons that Xcode may offer.\n\nYou can also contact us for help "
         "using the Chat window in the Help menu.\n"},
    };
    for (const Row& row : rows) {
        for (const QString& needle : row.needles) {
            // A plain, case-sensitive substring search through the whole output.
            if (output.contains(needle, Qt::CaseSensitive)) {
                // A match marks the error as known: no report is offered, and the row's text is
                // given out when the caller asked for it. *message is written only on a match, so
                // callers must initialise it themselves.
                if (showErrorReport)
                    *showErrorReport = false;
                if (message)
                    *message = QString::fromUtf8(row.message);
                return;
            }
        }
    }
    // When nothing matches, *message stays untouched and a report is asked for.
    if (showErrorReport)
        *showErrorReport = true;
}

QString QBTIDECommands::simulatorSDKNameInOutput(const QString& output)
{
    // Only the first occurrence is used. Example: "... -sdk iphonesimulator11.2\n" gives
    // "iphonesimulator11.2"; output without the word gives an empty string.
    const qsizetype start = output.indexOf(QStringLiteral("iphonesimulator"));
    if (start < 0)
        return QString();
    qsizetype end = start;
    // Runs to the next whitespace character or to the end of the text.
    while (end < output.size() && !output.at(end).isSpace())
        ++end;
    return output.mid(start, end - start);
}

QString QBTIDECommands::deviceTypeForSimulator(const QString& sdkName, qint64 defaultScreenFormat)
{
    // Removes every occurrence of the prefix, so "iphonesimulator11.2" leaves "11.2" and
    // "iphonesimulator9.2" leaves "9.2".
    const QString version = QString(sdkName).remove(QStringLiteral("iphonesimulator"));
    // The numeric value of the leading number, as a scanner reads it ("11.0" gives 11, "abc" 0).
    static const QRegularExpression leadingNumber(QStringLiteral("^\\s*[+-]?(\\d+(\\.\\d*)?|\\.\\d+)"));
    const QRegularExpressionMatch match = leadingNumber.match(version);
    // Example: "11.2" matches in full and gives 11.2; "9.2" gives 9.2; an empty or non-numeric
    // version gives 0.
    const double value = match.hasMatch() ? match.captured(0).trimmed().toDouble() : 0.0;
    // The suffix carries the bare version string. Example: "iphonesimulator11.2" with format 18
    // gives "iPhone-6, 11.2", and "iphonesimulator9.2" with format 5 gives "iPhone-5s".
    const QString suffix = value >= 11 ? QStringLiteral(", ") + version : QString();
    // Formats 17 to 20 inclusive pick iPhone-6; every other value, including the 0 used when no
    // root node exists, picks iPhone-5s.
    const bool iPhone6 = defaultScreenFormat >= 17 && defaultScreenFormat <= 20;
    return (iPhone6 ? QStringLiteral("iPhone-6") : QStringLiteral("iPhone-5s")) + suffix;
}

QString QBTIDECommands::outputForErrorReport(const QString& output)
{
    // Up to 32500 characters pass unchanged. Longer output keeps only its last 32000 characters,
    // behind a note giving the full length. Example: 40000 characters give the note with 40000 and
    // then the final 32000. Both counts are QString characters.
    if (output.size() <= 32500)
        return output;
    return ZWFormat(QStringLiteral("\n[Error has been truncated to show only last 32K bytes, original was %ld bytes]\n\n... %@"),
                    qint64(output.size()), output.right(32000));
}

QString QBTIDECommands::errorReportText(const QString& output, const QString& documentURL, const QDateTime& date)
{
    // A placeholder keeps the report from starting blank when the build gave no output.
    const QString shown = output.isEmpty() ? QStringLiteral("(No detailed error information available)") : output;
    const QBTApplication* application = QBTApplication::shared();
    const QBTAppDelegate* delegate = application ? application->appDelegate() : nullptr;
    // The date as the POSIX locale describes it, in UTC.
    const QString when = QLocale::c().toString(date.toUTC(), QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" +0000");
    // The installation ID is written upper case without braces, and left empty when there is no
    // delegate.
    return ZWFormat(QStringLiteral("%@\n\n---- Gorvane project info ----\nurl = %@\nosver = %@\nhwver = %@\ndate = %@\n"
                                   "instuuid = %@\nbuildver = %@\n\n"),
                    shown, documentURL, ZWGetSystemOSVersion(), ZWGetSystemModel(), when,
                    delegate ? delegate->installationUUID().toString(QUuid::WithoutBraces).toUpper() : QString(),
                    QCoreApplication::applicationVersion());
}

QString QBTIDECommands::workFolderName(const QString& appDisplayName, const QString& documentDisplayName)
{
    // Example: "My App" and "Doc" are joined into "My App (Doc)", which exportFolderNameForAppName
    // then turns into the folder name.
    return QBTDocumentWindowController::exportFolderNameForAppName(
        ZWFormat(QStringLiteral("%@ (%@)"), appDisplayName, documentDisplayName));
}

QString QBTIDECommands::tizenFolderName(const QString& appDisplayName)
{
    QString name = appDisplayName;
    // Example: "My App: v1/2" becomes "MyAppv1-2": slashes become hyphens, and spaces and colons
    // are removed before exportFolderNameForAppName runs.
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    name.remove(QLatin1Char(' '));
    name.remove(QLatin1Char(':'));
    return QBTDocumentWindowController::exportFolderNameForAppName(name);
}

QString QBTIDECommands::logFileDate(const QDateTime& date)
{
    // The C locale fixes the digits and separators whatever the user's locale, and the time has
    // dots in place of colons so the result can sit in a file name. It uses local time, unlike the
    // UTC in errorReportText.
    return QLocale::c().toString(date, QStringLiteral("yyyy-MM-dd HH.mm.ss"));
}

// --- the simulator SDK

QString QBTIDECommands::simulatorSDKName()
{
    idecommands::SDKNameState& state = idecommands::sdkNameState();
    QMutexLocker lock(&state.mutex);
    // The default is returned without being stored, so hasSimulatorSDKName stays false until
    // _getXcodeSDKNames has run.
    return state.name.isEmpty() ? idecommands::kDefaultSDKName : state.name;
}

bool QBTIDECommands::hasSimulatorSDKName()
{
    idecommands::SDKNameState& state = idecommands::sdkNameState();
    QMutexLocker lock(&state.mutex);
    return !state.name.isEmpty();
}

void QBTIDECommands::resetSimulatorSDKNameForTesting()
{
    idecommands::SDKNameState& state = idecommands::sdkNameState();
    QMutexLocker lock(&state.mutex);
    // An empty name means that later reads return the default and hasSimulatorSDKName reports
    // false.
    state.name.clear();
}

// Blocks the calling thread with no time-out until xcodebuild -showsdks ends.
void QBTIDECommands::_getXcodeSDKNames()
{
    QString name;
    // Without an xcodebuild tool the name falls straight to the default.
    if (const std::optional<QString> tool = QBTExternalApplications::xcodeBuildToolPath()) {
        QProcess process;
        process.setProgram(*tool);
        process.setArguments({QStringLiteral("-showsdks")});
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start();
        // -1 waits without limit; the output is used only if the process both started and
        // finished.
        const bool ran = process.waitForStarted(-1) && process.waitForFinished(-1);
        const QString output = QString::fromUtf8(process.readAll());
        // On failure it logs the output when the tool ran, or the start error when it did not.
        if (!ran || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
            QBTLog(QStringLiteral("** could not get xcode SDK names: %@"), ran ? output : process.errorString());
        } else {
            name = simulatorSDKNameInOutput(output);
            if (!name.isEmpty())
                QBTLog(QStringLiteral("got iphone simulator sdk name: '%@'"), name);
        }
    }
    // The default is stored explicitly, so after this call hasSimulatorSDKName is true even when
    // nothing was found.
    if (name.isEmpty()) {
        name = idecommands::kDefaultSDKName;
        ZWLog(QStringLiteral("** %s: could not get simulator SDK name, defaulting to '%@'"), ZW_METHOD_NAME, name);
    }
    idecommands::SDKNameState& state = idecommands::sdkNameState();
    QMutexLocker lock(&state.mutex);
    // The lock is held only for the store, not while the process runs.
    state.name = name;
}

// --- processes

bool QBTIDECommands::_runXcodeBuildAtPath(const QString& tool, const QString& folder, const QStringList& arguments,
                                         QString* output)
{
    QProcess process;
    process.setProgram(tool);
    process.setArguments(arguments);
    process.setWorkingDirectory(folder);
    process.setProcessEnvironment(QProcessEnvironment()); // no variables at all
    process.setProcessChannelMode(QProcess::MergedChannels);
    ZWLog(QStringLiteral("running xcodebuild in dir %@, args: %@"), folder, arguments.join(QLatin1Char(' ')));
    process.start();
    QByteArray data;
    // When the process cannot start, its error text takes the place of the output, so callers show
    // it as build output.
    if (!process.waitForStarted(-1)) {
        data = process.errorString().toUtf8();
    } else {
        // Polls every 200 ms and reads as it goes, so the child never stalls on a full pipe. The
        // readAll after the loop picks up whatever was left once the process exited.
        while (process.state() != QProcess::NotRunning) {
            process.waitForReadyRead(200);
            data += process.readAll();
        }
        data += process.readAll();
    }
    // Success needs a started process, a normal exit and exit code 0; a crash counts as a failure
    // whatever its code.
    const bool succeeded = process.error() != QProcess::FailedToStart && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
    const QString text = QString::fromUtf8(data);
    if (!succeeded)
        ZWLog(QStringLiteral("*** xcode build status %d ---\n%@\n-----"), process.exitCode(), text);
    if (output)
        *output = text;
    return succeeded;
}

QString QBTIDECommands::deviceTypeForProject() const
{
    const QBTAppPatch* patch = m_controller.projectDocument().appPatch();
    const QBTAppPatchRootNode* root = patch ? patch->rootNode() : nullptr;
    // A missing patch or root node passes format 0, which selects iPhone-5s.
    return deviceTypeForSimulator(simulatorSDKName(), root ? qint64(root->defaultScreenFormat()) : 0);
}

bool QBTIDECommands::_runIOSSimAtPath(const QString& folder, const QString& appName) const
{
    return launchIOSSim(folder, appName, deviceTypeForProject());
}

// Static, so background jobs can call it without the object; the caller works out deviceType
// beforehand on its own thread.
bool QBTIDECommands::launchIOSSim(const QString& folder, const QString& appName, const QString& deviceType)
{
    // An empty name would produce the path "build/Release-iphonesimulator/.app", so it is refused.
    if (appName.isEmpty()) {
        ZWLog(QStringLiteral("** %s: appname missing"), ZW_METHOD_NAME);
        return false;
    }
    // The app path is relative and resolves against the working directory, which is set to folder
    // below.
    const QStringList arguments = {QStringLiteral("launch"),
                                   ZWFormat(QStringLiteral("build/Release-iphonesimulator/%@.app"), appName),
                                   QStringLiteral("--devicetypeid"), deviceType};
    std::unique_ptr<QProcess> task = idecommands::makeIOSSimTask(arguments);
    if (!task) {
        QBTLog(QStringLiteral("** could not run ios-sim: %@"), QStringLiteral("the simulator launcher is not installed"));
        return false;
    }
    task->setWorkingDirectory(folder);
    ZWLog(QStringLiteral("launching ios sim, args: %@"), arguments.join(QLatin1Char(' ')));
    task->start();
    if (!task->waitForStarted(-1)) {
        QBTLog(QStringLiteral("** could not run ios-sim: %@"), task->errorString());
        return false;
    }
    // Gives the launcher one second; if it has already exited by then, the launch is treated as
    // failed whatever its exit code.
    task->waitForFinished(1000);
    if (task->state() == QProcess::NotRunning) {
        QBTLog(QStringLiteral("** ios-sim has terminated, status %d"), task->exitCode());
        return false;
    }
    // The launcher goes on; it is kept until it ends, on the thread that started it.
    if (QThread::currentThread() == QCoreApplication::instance()->thread()) {
        // Releasing first keeps the unique_ptr from destroying, and so killing, the running
        // process; the application object then owns it, and deleteLater frees it once finished
        // arrives.
        QProcess* running = task.release();
        QObject::connect(running, &QProcess::finished, running, &QObject::deleteLater);
        running->setParent(QCoreApplication::instance());
    } else {
        // Pool threads have no event loop to deliver finished, so this thread blocks until the
        // launcher ends, keeping backgroundWork above zero meanwhile.
        task->waitForFinished(-1);
    }
    return true;
}

void QBTIDECommands::_showErrorReporterWithInfo(const QString& info, const QString& output)
{
    // Two known signing problems get a plain alert instead of a report; the code-sign check comes
    // first when both texts appear.
    if (output.contains(QStringLiteral("code sign error"), Qt::CaseInsensitive)) {
        idecommands::runAlert(
            ZWAlertStyle::Warning,
            QStringLiteral("Warning: Xcode reports that a code signing identity is missing. You won't be able to build "
                           "the generated app. This needs to be fixed in Xcode before you can proceed with iOS "
                           "development."),
            QStringLiteral("\nThis error could mean that you had previously signed in with another Apple ID or used a "
                           "different Apple developer account.\n\nIn Xcode, go to Preferences > Accounts and ensure "
                           "that your account is correctly set.\n"),
            {QStringLiteral("Ok")}, m_controller.windowObject());
        return;
    }
    if (output.contains(QStringLiteral("requires a development team"), Qt::CaseInsensitive)) {
        idecommands::runAlert(
            ZWAlertStyle::Warning,
            QStringLiteral("Warning: an Xcode project was generated successfully but it's missing a development team. "
                           "This needs to be fixed in Xcode before you can build the generated app and proceed with "
                           "iOS development."),
            QStringLiteral("\nSelect a development team in the project navigator in Xcode.\n\nGo to the General tab in "
                           "the project navigator and choose your team from the Team pop-up menu in the Identity "
                           "settings.\n"),
            {QStringLiteral("Ok")}, m_controller.windowObject());
        return;
    }
    const QString documentURL = QUrl::fromLocalFile(m_controller.projectDocument().filePath()).toString();
    // The output is truncated before the project info is appended, so the info block always
    // survives truncation.
    const QString text = errorReportText(outputForErrorReport(output), documentURL, QDateTime::currentDateTime());
    // A set presenter receives the same header and text the window would show, and no window is
    // made.
    if (const ErrorReporterPresenter& presenter = idecommands::errorReporterPresenter()) {
        presenter(info, text);
        return;
    }
    // Owned by the window (a cancelled reporter only hides); one that sent its report goes when it is done.
    auto* reporter = new QBTErrorReporterWindowController(qobject_cast<QWidget*>(m_controller.windowObject()));
    // Only the reportFinished signal deletes the reporter; otherwise the window that parents it
    // owns it.
    QObject::connect(reporter, &QBTErrorReporterWindowController::reportFinished, reporter, &QObject::deleteLater);
    // Runs before mainText and textView are filled.
    reporter->awakeFromNib();
    reporter->mainText()->setText(info);
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    // A fixed 10-point system font for the build log.
    font.setPointSizeF(10);
    reporter->textView()->setFont(font);
    reporter->textView()->setPlainText(text);
    // Starts the modal session last, once all the text is in place.
    reporter->beginModalSession();
}

void QBTIDECommands::setOpenInXcodeTimeout(double seconds)
{
    // Not checked; openInXcode reads it once at the start of each command.
    idecommands::openInXcodeTimeout() = seconds;
}

void QBTIDECommands::setErrorReporterPresenter(ErrorReporterPresenter presenter)
{
    // Passing an empty function brings back the reporter window.
    idecommands::errorReporterPresenter() = std::move(presenter);
}

int QBTIDECommands::backgroundWorkCount()
{
    return idecommands::backgroundWork().load();
}

// --- shared steps

QBTIDECommands::WriteResult QBTIDECommands::writeProject(int target, const QString& folder, bool withSettings,
                                                         const QString& headComment)
{
    QBTDocument& document = m_controller.projectDocument();
    WriteResult result;
    {
        // The font lookup pass and the exporter live only inside this block, so both end before
        // the storypoint is reapplied and any error is shown.
        const ZWFontLookupPass fonts;
        // target is an int that carries an ExportTarget value.
        const auto kind = static_cast<QBTDocumentWindowController::ExportTarget>(target);
        std::unique_ptr<QBTAppExporter> exporter
            = QBTDocumentWindowController::makeExporter(kind, withSettings ? document.exportSettings() : QVariantMap());
        if (exporter && !headComment.isEmpty())
            exporter->setHeadCommentForSourceFiles(headComment);
        QBTAppPatch* patch = document.appPatch();
        // Short-circuits: a missing exporter or patch counts as a failure without writeAppPatch
        // being called.
        result.written = exporter && patch
            && exporter->writeAppPatch(*patch, folder, {}, false, document.filePath(), &result.error);
        // Ensures the alert below always has an error to show.
        if (!result.written && result.error.isNull())
            result.error = ZWError(kQBTAppExportErrorDomain, 96, QStringLiteral("The export failed."));
        if (exporter) {
            result.appName = exporter->appName();
            for (const QString& warning : exporter->warningsDuringWrite())
                result.warnings += ZWFormat(QStringLiteral("• %@\n"), warning);
        }
    }
    // Runs after every write, whether it succeeded or failed.
    m_controller._applyCurrentStorypointToFragmentInEditing();
    // On failure the sheet is ended and the error shown here, so callers only return; on success
    // the caller ends the sheet itself.
    if (!result.written) {
        m_controller._endProgressSheet();
        QBTLog(QStringLiteral("** exporter failed: %@"), ZWErrorLogText(result.error));
        ZWPrompter::current()->presentError(result.error, m_controller.windowObject());
    }
    return result;
}

QString QBTIDECommands::makeWorkFolder(const QString& wipFolder, const QString& name)
{
    // Logs and shows the error, then gives the empty string that callers treat as failure.
    const auto report = [&](const ZWError& error) {
        QBTLog(QStringLiteral("** could not export: %@"), ZWErrorLogText(error));
        ZWPrompter::current()->presentError(error, m_controller.windowObject());
        return QString();
    };
    ZWError error;
    if (!ZWPlatformFolders::createFolder(wipFolder, &error))
        return report(error);
    // An empty name asks for the base folder only.
    if (name.isEmpty())
        return wipFolder;
    // The name is one folder name already; confinement also refuses a link that leads out.
    const QString folder = ZWConfinePath(wipFolder, name, &error);
    // ZWConfinePath returns an empty path and fills error when it refuses the name.
    if (folder.isEmpty() || !ZWPlatformFolders::createFolder(folder, &error))
        return report(error);
    return folder;
}

// Returns false only when the setup dialog is cancelled, that is when it returns 0. The document
// then stays marked as not exported, so the dialog comes back on the next export. With no setup
// installed, the mark is cleared with no dialog.
bool QBTIDECommands::askForSettingsIfFirstExport()
{
    QBTDocument& document = m_controller.projectDocument();
    if (!document.notExportedYet())
        return true;
    if (QBTExportSetupRunning* setup = QBTExportSetupRunning::installed()) {
        if (setup->runModal(document, false, qobject_cast<QWidget*>(m_controller.windowObject())) == 0)
            return false;
    }
    document.setNotExportedYet(false);
    return true;
}

bool QBTIDECommands::refuseWhileBuilding()
{
    // The flag is shared with the Xcode commands' background jobs, which clear it once xcodebuild
    // ends.
    if (!m_buildInProgress->load())
        return false;
    idecommands::runAlert(ZWAlertStyle::Informational, idecommands::kInProgressMessage, QString(), {QStringLiteral("Ok")},
                          m_controller.windowObject());
    return true;
}

void QBTIDECommands::showXcodeNotInstalled(const QString& folder)
{
    // An absolute, cleaned path, so neither the alert nor the folder view gets relative or ".."
    // parts.
    const QString standardized = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    const int answer = ZWPrompter::current()->runAlert(
        ZWAlertStyle::Informational, QStringLiteral("Xcode is not installed on this computer."),
        ZWFormat(QStringLiteral("The Xcode project was written to:\n\n%@\n\nOpen it with Xcode on a Mac to build and run it."),
                 standardized),
        {QStringLiteral("Ok"), QStringLiteral("Show in Folder")}, m_controller.windowObject());
    // Button indices follow the list order, so 1 is "Show in Folder".
    if (answer == 1)
        ZWPrompter::current()->revealInFileViewer(standardized);
}

void QBTIDECommands::showWarnings(const QString& warnings)
{
    if (warnings.isEmpty())
        return;
    // Doubling each newline puts a blank line after every "• …" line in the alert.
    idecommands::runAlert(ZWAlertStyle::Informational, QStringLiteral("Warnings occurred during export:"),
                          QString(warnings).replace(QStringLiteral("\n"), QStringLiteral("\n\n")),
                          {QStringLiteral("Ok")}, m_controller.windowObject());
}

void QBTIDECommands::writeLog(const QString& fileNamePattern, const QString& output) const
{
    const QString logs = QDir(QBTDocumentWindowController::_tavrinDocumentsPath()).filePath(QStringLiteral("Logs"));
    ZWPlatformFolders::createFolder(logs);
    // fileNamePattern takes one %@ for the date. Example: "Tavrin Xcodebuild error log - %@.txt"
    // gives a name ending " - yyyy-MM-dd HH.mm.ss.txt" in local time.
    QFile file(QDir(logs).filePath(ZWFormat(fileNamePattern, logFileDate(QDateTime::currentDateTime()))));
    // If the file cannot be opened, the log is skipped without any report.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write((output.isEmpty() ? idecommands::kNoLog : output).toUtf8());
}

// --- Run

void QBTIDECommands::runInSimulator()
{
    // Refused while an earlier Xcode build is still running, before anything is written.
    if (refuseWhileBuilding())
        return;
    QBTDocument& document = m_controller.projectDocument();
    const QString appDisplayName = m_controller.appDisplayName();
    // completeBaseName drops only the last extension of the document name.
    const QString documentName = QFileInfo(document.displayName()).completeBaseName();
    ZWLog(QStringLiteral("%s, '%@', '%@'..."), ZW_METHOD_NAME, appDisplayName, document.displayName());

    // The base folder is made before the app-property check, so it exists even if that check
    // fails.
    const QString wip = makeWorkFolder(QBTDocumentWindowController::_documentWIPExportPath_Xcode(), QString());
    if (wip.isEmpty())
        return;
    if (!m_controller._checkForAppPropsBeforeExportWithBatchMode(false, nullptr))
        return;
    const QString folder = makeWorkFolder(wip, workFolderName(appDisplayName, documentName));
    if (folder.isEmpty())
        return;

    // Looked up once. A missing tool still lets the project be written, and the not-installed
    // alert follows.
    const std::optional<QString> tool = QBTExternalApplications::xcodeBuildToolPath();
    // The asynchronous steps hold this weak pointer, so a window that has closed drops their work.
    const std::weak_ptr<QBTDocumentWindowController> weakController = m_controller.weak_from_this();
    // The simulator comes up while the project compiles.
    const std::optional<QBTExternalApplicationRecord> simulator = QBTExternalApplications::find(kQBTIOSSimulatorBundleIdentifier);
    // The launcher starts early only when the tool exists and the simulator is not already
    // running. The device type is worked out here on the main thread, where the document is read.
    if (tool && !(simulator && QBTExternalApplications::isRunning(*simulator))) {
        ZWLog(QStringLiteral("... starting ios sim now in background"));
        idecommands::runInBackground([folder, appDisplayName, deviceType = deviceTypeForProject()] {
            launchIOSSim(folder, appDisplayName, deviceType);
        });
    }

    m_controller._clearSelection();
    m_controller._showProgressSheetWithLabel(QStringLiteral("Compiling Xcode project..."));
    // Written without the document's export settings, unlike openInXcode.
    const WriteResult written = writeProject(int(QBTDocumentWindowController::ExportTarget::IOS), folder, false, QString());
    // On failure writeProject has already ended the sheet and shown the error.
    if (!written.written)
        return;
    m_controller._endProgressSheet();
    if (!tool) {
        showXcodeNotInstalled(folder);
        return;
    }

    m_controller._showProgressSheetWithLabel(QStringLiteral("Verifying Xcode project and opening the Apple iOS Simulator..."));
    m_controller.xcodeBuildSheetFlag()->store(true);
    // Set on the main thread before any job is queued, so a second command is refused at once.
    m_buildInProgress->store(true);

    // Shared with runLaunchStep, so the launch step runs at most once per run.
    const auto launched = std::make_shared<std::atomic<bool>>(false);
    const QString appName = written.appName;
    const QString sdk = simulatorSDKName();
    // A copy of the shared_ptr keeps the flag alive for the job even if this object goes first.
    const std::shared_ptr<std::atomic<bool>> inProgress = m_buildInProgress;
    idecommands::runInBackground([this, weakController, folder, appName, sdk, toolPath = *tool, launched, inProgress] {
        QElapsedTimer timer;
        timer.start();
        QString output;
        // Blocks the pool thread until xcodebuild exits, using the SDK name read before the job
        // started.
        const bool built = _runXcodeBuildAtPath(toolPath, folder,
                                                {QStringLiteral("-sdk"), sdk, QStringLiteral("-project"),
                                                 ZWFormat(QStringLiteral("%@.xcodeproj"), appName)},
                                                &output);
        ZWLog(QStringLiteral("xcodebuild took %.3f s, did build %i"), timer.elapsed() / 1000.0, built ? 1 : 0);
        ZWMainQueue::async([this, weakController, folder, appName, launched, inProgress, built, output] {
            // Cleared even when the window has closed, so later commands are not refused.
            inProgress->store(false);
            const std::shared_ptr<QBTDocumentWindowController> controller = weakController.lock();
            if (!controller)
                return;
            if (built) {
                runLaunchStep(folder, appName, launched);
                return;
            }
            m_controller._endProgressSheet();
            bool offerReport = true;
            QString message;
            // offerReport starts true and message empty; a known error turns off the report and
            // fills message.
            _checkXcodeOutputForIgnorableError(output, &offerReport, &message);
            if (offerReport) {
                _showErrorReporterWithInfo(
                    QStringLiteral("Sorry, the Xcode project could not be built.\nThe simulator cannot be started. (You "
                                   "can use \"Open in Xcode\" to examine the build error in detail.)\n\nThis may be a bug "
                                   "in Zavira. Can we send data about this error for review?"),
                    output);
                writeLog(QStringLiteral("Tavrin iOS simulator run error log - %@.txt"), output);
            } else if (!message.isEmpty()) {
                const int answer = ZWPrompter::current()->runAlert(
                    ZWAlertStyle::Informational, message,
                    QStringLiteral("\nYou can run this project from Xcode.\n\nClick on \"Open in Xcode\", then choose the "
                                   "target device in Xcode's toolbar and press the Play button.\n"),
                    {QStringLiteral("Ok"), QStringLiteral("Open in Xcode")}, m_controller.windowObject());
                // 1 is "Open in Xcode"; if no Xcode bundle is found, nothing happens.
                if (answer == 1) {
                    QString error;
                    if (const std::optional<QBTExternalApplicationRecord> xcode = QBTFindXcodeBundle())
                        if (!QBTExternalApplications::openProject(
                                *xcode, QDir(folder).filePath(appName + QStringLiteral(".xcodeproj")), &error))
                            ZWLog(QStringLiteral("** %s: %@"), ZW_METHOD_NAME, error);
                }
            }
        });
    });
}

void QBTIDECommands::runLaunchStep(const QString& folder, const QString& appName,
                                   const std::shared_ptr<std::atomic<bool>>& launched)
{
    // exchange returns the old value, so only the first caller goes on.
    if (launched->exchange(true))
        return;
    // Runs the launcher on this, the main thread: it waits for the start and up to one more second
    // before returning.
    if (!_runIOSSimAtPath(folder, appName)) {
        m_controller._endProgressSheet();
        const QBTApplication* application = QBTApplication::shared();
        idecommands::runAlert(ZWAlertStyle::Warning, QStringLiteral("Could not run ios-sim."),
                              ZWFormat(QStringLiteral("Please check that Xcode 5 is installed on your system. Contact us "
                                                      "for help:\n\nEmail: %@"),
                                       application ? application->supportEmailAddress() : QString()),
                              {QStringLiteral("Ok")}, m_controller.windowObject());
        return;
    }
    const std::weak_ptr<QBTDocumentWindowController> weakController = m_controller.weak_from_this();
    // Looks up the simulator afresh each time it is called, and yields it only while it is
    // running.
    const auto simulatorRecord = [] {
        const std::optional<QBTExternalApplicationRecord> simulator = QBTExternalApplications::find(kQBTIOSSimulatorBundleIdentifier);
        return simulator && QBTExternalApplications::isRunning(*simulator) ? simulator : std::nullopt;
    };
    // After 1 s the sheet ends if the simulator is found; at 2.5 s it is activated again and the
    // sheet ends either way, so the sheet never outlasts the launch by more than 2.5 s.
    ZWMainQueue::after(1.0, [weakController, simulatorRecord] {
        const std::shared_ptr<QBTDocumentWindowController> controller = weakController.lock();
        if (!controller)
            return;
        if (const std::optional<QBTExternalApplicationRecord> simulator = simulatorRecord()) {
            controller->_endProgressSheet();
            QBTExternalApplications::activate(*simulator);
        } else {
            ZWLog(QStringLiteral("** sim launched, but can't find running app"));
        }
    });
    ZWMainQueue::after(2.5, [weakController, simulatorRecord] {
        const std::shared_ptr<QBTDocumentWindowController> controller = weakController.lock();
        if (!controller)
            return;
        if (const std::optional<QBTExternalApplicationRecord> simulator = simulatorRecord())
            QBTExternalApplications::activate(*simulator);
        else
            ZWLog(QStringLiteral("** sim launched, but can't find running app"));
        controller->_endProgressSheet();
    });
}

// --- Open in Xcode

void QBTIDECommands::openInXcode()
{
    if (refuseWhileBuilding())
        return;
    // The property check runs before the settings dialog; if either fails, the command ends with
    // nothing written.
    if (!m_controller._checkForAppPropsBeforeExportWithBatchMode(false, nullptr) || !askForSettingsIfFirstExport())
        return;
    QBTDocument& document = m_controller.projectDocument();
    const QString appDisplayName = m_controller.appDisplayName();
    ZWLog(QStringLiteral("%s, '%@', '%@'..."), ZW_METHOD_NAME, appDisplayName, document.displayName());
    const QString wip = makeWorkFolder(QBTDocumentWindowController::_documentWIPExportPath_Xcode(), QString());
    if (wip.isEmpty())
        return;
    const QString folder = makeWorkFolder(wip, workFolderName(appDisplayName, QFileInfo(document.displayName()).completeBaseName()));
    if (folder.isEmpty())
        return;

    m_controller._clearSelection();
    m_controller._showProgressSheetWithLabel(QStringLiteral("Compiling Xcode project..."));
    // Written with the document's export settings.
    const WriteResult written = writeProject(int(QBTDocumentWindowController::ExportTarget::IOS), folder, true, QString());
    if (!written.written)
        return;
    m_controller._endProgressSheet();
    const std::optional<QBTExternalApplicationRecord> xcode = QBTFindXcodeBundle();
    // Without Xcode, any export warnings are shown after the not-installed alert.
    if (!xcode) {
        showXcodeNotInstalled(folder);
        showWarnings(written.warnings);
        return;
    }
    m_controller._showProgressSheetWithLabel(QStringLiteral("Verifying and opening Xcode project..."));
    // Shared by the time-out job and the build job; the time-out job clears it to take over the
    // sheet, and the build job then stays silent.
    const std::shared_ptr<std::atomic<bool>> sheetShowing = m_controller.xcodeBuildSheetFlag();
    sheetShowing->store(true);
    m_buildInProgress->store(true);

    const std::weak_ptr<QBTDocumentWindowController> weakController = m_controller.weak_from_this();
    const auto opened = std::make_shared<std::atomic<bool>>(false);
    const QString projectPath = QDir(folder).filePath(written.appName + QStringLiteral(".xcodeproj"));
    const QString warnings = written.warnings;
    // Opens Xcode once, from the first background step that gets here; the interface on the main queue.
    const auto openStep = [weakController, opened, projectPath, warnings, record = *xcode] {
        // Both background jobs call this; exchange lets only the first open Xcode, and that open
        // runs on its pool thread.
        if (opened->exchange(true))
            return;
        QString error;
        const bool ok = QBTExternalApplications::openProject(record, projectPath, &error);
        ZWMainQueue::async([weakController, ok, error, warnings] {
            const std::shared_ptr<QBTDocumentWindowController> controller = weakController.lock();
            if (!controller)
                return;
            controller->_endProgressSheet();
            if (!ok) {
                QBTLog(QStringLiteral("** %s failed: %@"), QStringLiteral("openXcodeStep"), error);
                idecommands::runAlert(ZWAlertStyle::Warning, QStringLiteral("Could not open Xcode."),
                                      QStringLiteral("Please check that Xcode 5 (or newer) is installed on your system."),
                                      {QStringLiteral("Ok")}, controller->windowObject());
            }
            // Warnings are shown after the open, whether it succeeded or not.
            controller->ideCommands().showWarnings(warnings);
        });
    };

    // Read once, so a change made during the command does not affect it.
    const double timeout = idecommands::openInXcodeTimeout().load();
    const auto buildEnded = std::make_shared<idecommands::BuildEnd>();
    idecommands::runInBackground([sheetShowing, weakController, openStep, timeout, buildEnded] {
        // A build that ended first has opened Xcode (or is about to): nothing is left to time out.
        if (buildEnded->waitFor(timeout))
            return;
        // The build goes on; the flag of the build in progress stays set until it has ended.
        if (!sheetShowing->exchange(false))
            return;
        // Reached only when the build outlasts the time-out and this job clears the flag first.
        // The sheet ends and Xcode opens while xcodebuild still runs.
        ZWLog(QStringLiteral("xcodebuild still hasn't completed; will hide progress sheet now"));
        ZWMainQueue::async([weakController] {
            if (const std::shared_ptr<QBTDocumentWindowController> controller = weakController.lock())
                controller->_endProgressSheet();
        });
        openStep();
    });

    const std::shared_ptr<std::atomic<bool>> inProgress = m_buildInProgress;
    idecommands::runInBackground([this, weakController, sheetShowing, inProgress, openStep, folder, buildEnded,
                                  appName = written.appName, tool = xcode->path] {
        QElapsedTimer timer;
        timer.start();
        QString output;
        const bool built = _runXcodeBuildAtPath(tool, folder,
                                                {QStringLiteral("-project"), ZWFormat(QStringLiteral("%@.xcodeproj"), appName),
                                                 QStringLiteral("-allowProvisioningUpdates")},
                                                &output);
        ZWLog(QStringLiteral("xcodebuild took %.3f s, did build %i"), timer.elapsed() / 1000.0, built ? 1 : 0);
        // Cleared before the signal, so by the time the time-out job wakes, new Xcode commands are
        // no longer refused.
        inProgress->store(false);
        // Wakes the time-out job so it returns at once instead of waiting out the time-out.
        buildEnded->signal();
        // A cleared flag means the time-out job has already ended the sheet and opened Xcode; the
        // build result is then only logged, with no report.
        if (!sheetShowing->load()) {
            ZWLog(QStringLiteral("...xcodebuild finished after progress sheet was already discarded"));
            return;
        }
        if (!built) {
            bool offerReport = true;
            // No message is asked for: a known error is passed over silently and Xcode still
            // opens.
            _checkXcodeOutputForIgnorableError(output, &offerReport, nullptr);
            if (offerReport) {
                ZWMainQueue::async([this, weakController, output] {
                    // Only checks that the window still exists; this object is then reached
                    // through the captured pointer.
                    if (!weakController.lock())
                        return;
                    m_controller._endProgressSheet();
                    _showErrorReporterWithInfo(QStringLiteral("Sorry, the Xcode project could not be built.\n\nThis "
                                                              "may be a bug in Zavira. Can we send data about this "
                                                              "error for review?"),
                                               output);
                    writeLog(QStringLiteral("Tavrin Xcodebuild error log - %@.txt"), output);
                });
            }
        }
        // Runs whether or not the build succeeded, so after a failed build Xcode opens alongside
        // any report.
        openStep();
    });
}

// --- Open in Android Zavira and in the Tizen IDE

void QBTIDECommands::openInAndroidZavira()
{
    // No build-in-progress check: this export does not run xcodebuild.
    if (!m_controller._checkForAppPropsBeforeExportWithBatchMode(false, nullptr) || !askForSettingsIfFirstExport())
        return;
    QBTDocument& document = m_controller.projectDocument();
    const QString appDisplayName = m_controller.appDisplayName();
    ZWLog(QStringLiteral("%s, '%@', '%@'..."), ZW_METHOD_NAME, appDisplayName, document.displayName());
    // Prepended to the generated source files through setHeadCommentForSourceFiles.
    const QString headComment = ZWFormat(
        QStringLiteral("/*\n * This package name is autogenerated by %@\n * when using 'Open in Android Zavira'.\n * \n "
                       "* To change the package name, use 'Export' instead.\n */\n"),
        QBTApplication::displayName());
    const QString wip = makeWorkFolder(QBTDocumentWindowController::_documentWIPExportPath_AndroidZavira(), QString());
    if (wip.isEmpty())
        return;
    const QString name = workFolderName(appDisplayName, QFileInfo(document.displayName()).completeBaseName());
    ZWError confinement;
    // The confined path is worked out first only so an old project there can be found before
    // makeWorkFolder creates the folder; makeWorkFolder confines the same name again.
    const QString target = ZWConfinePath(wip, name, &confinement);
    if (target.isEmpty()) {
        QBTLog(QStringLiteral("** could not export: %@"), ZWErrorLogText(confinement));
        ZWPrompter::current()->presentError(confinement, m_controller.windowObject());
        return;
    }
    m_controller._checkAndShowAlertForDeletingOldAndroidProjectInDirectory(target, name);
    const QString folder = makeWorkFolder(wip, name);
    if (folder.isEmpty())
        return;

    m_controller._clearSelection();
    m_controller._showProgressSheetWithLabel(QStringLiteral("Compiling app..."));
    const WriteResult written = writeProject(int(QBTDocumentWindowController::ExportTarget::Android), folder, true, headComment);
    if (!written.written)
        return;
    m_controller._endProgressSheet();
    ZWLog(QStringLiteral("--- %s progress sheet done---"), ZW_METHOD_NAME);

    const QString standardized = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    const std::optional<QBTExternalApplicationRecord> studio = QBTFindAndroidZaviraBundle();
    // informative must hold exactly one %@, which receives the standardized path.
    const auto exportedAlert = [standardized](QBTDocumentWindowController& controller, const QString& message,
                                              const QString& informative) {
        const int answer = ZWPrompter::current()->runAlert(ZWAlertStyle::Informational, message,
                                                           ZWFormat(informative, standardized),
                                                           {QStringLiteral("Ok"), QStringLiteral("Show in Folder")},
                                                           controller.windowObject());
        if (answer == 1)
            ZWPrompter::current()->revealInFileViewer(standardized);
    };
    // When the Android IDE is already running, it is brought forward and the alert waits 0.4 s,
    // behind a weak pointer; otherwise the alert comes at once.
    if (studio && QBTExternalApplications::isRunning(*studio)) {
        QBTExternalApplications::activate(*studio);
        const std::weak_ptr<QBTDocumentWindowController> weakController = m_controller.weak_from_this();
        ZWMainQueue::after(0.4, [weakController, exportedAlert] {
            if (const std::shared_ptr<QBTDocumentWindowController> controller = weakController.lock())
                exportedAlert(*controller, QStringLiteral("Project has been exported."),
                              QStringLiteral("If you haven't yet imported the project into Android Zavira, please do "
                                             "so now.\n\nIn Android Zavira, choose \"Open...\" from the File menu.\n\nThe "
                                             "project file you just exported is located under your Documents folder. "
                                             "The path is:\n\n%@\n"));
        });
    } else {
        exportedAlert(m_controller, QStringLiteral("Project was exported, but Android Zavira could not be started automatically."),
                      QStringLiteral("Please open Android Zavira and choose \"Open...\" from the File menu.\n\nThe project "
                                     "file you just exported is located under your Documents folder. The path is:\n\n%@\n"));
    }
    // Shown right away, so when the IDE is running the warnings alert comes before the delayed
    // export alert.
    showWarnings(written.warnings);
}

void QBTIDECommands::openInTizenIDE()
{
    // Unlike the other commands, the WIP folder is made before the property check, and there is no
    // settings dialog and no build-in-progress check.
    const QString wip = makeWorkFolder(QBTDocumentWindowController::_documentWIPExportPath_Tizen(), QString());
    if (wip.isEmpty())
        return;
    if (!m_controller._checkForAppPropsBeforeExportWithBatchMode(false, nullptr))
        return;
    const QString folder = makeWorkFolder(wip, tizenFolderName(m_controller.appDisplayName()));
    if (folder.isEmpty())
        return;
    m_controller._clearSelection();
    m_controller._showProgressSheetWithLabel(QStringLiteral("Compiling app..."));
    const WriteResult written = writeProject(int(QBTDocumentWindowController::ExportTarget::Tizen), folder, false, QString());
    if (!written.written)
        return;
    m_controller._endProgressSheet();
    const QString standardized = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    // No IDE launch is attempted, so the alert always tells the user to open the Tizen IDE by
    // hand.
    const int answer = ZWPrompter::current()->runAlert(
        ZWAlertStyle::Informational, QStringLiteral("Project was exported, but Tizen IDE could not be started automatically."),
        ZWFormat(QStringLiteral("Please open Tizen IDE and choose \"Import\" from the File menu.\n\nThe project file you "
                                "just exported is located under your Documents folder. The path is:\n\n%@\n"),
                 standardized),
        {QStringLiteral("Ok"), QStringLiteral("Show in Folder")}, m_controller.windowObject());
    if (answer == 1)
        ZWPrompter::current()->revealInFileViewer(standardized);
}
