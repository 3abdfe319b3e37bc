/*
 * Provides test doubles for the application launch. Recording fakes stand in for the launch
 * reporter, plug-in services, shell windows, design-transfer port and batch jobs, each logging a
 * "fake:" line that tests can match. RecordingEnvironment bundles shared pointers to these fakes,
 * together with short timings, into a QBTAppDelegate::Environment. RecordedLaunch attaches a
 * delegate to an application whose terminator records exit statuses. ScratchFolders redirects
 * folders and defaults for one test. runUntil pumps the run loop, and LocalHttpServer answers with
 * queued canned responses.
 */
#include "AppTestDoubles.h"

#include "QBTPluginController.h"
#include "QBTPluginManagerWindowController.h"
#include "QBTPluginScriptEditorWindowController.h"
#include "QBTProjectMapPresetStore.h"
#include "QBTStoreWindowController.h"
#include "ZWMainQueue.h"
#include "ZWPlatformFolders.h"
#include "ZWRunLoop.h"
#include "ZWUserDefaults.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QPointer>
#include <QTcpSocket>

// --- recording doubles

void RecordingLaunchReporter::createWebStatusLink()
{
    ZWLog(QStringLiteral("fake: web status link"));
}

bool RecordingLaunchReporter::sendLaunchInformation(const QUuid& installationUUID, Reply reply)
{
    ZWLog(QStringLiteral("fake: send launch info for %@"), installationUUID.isNull() ? "none" : "installation");
    // The reply mode decides when the reply runs. NoRequest returns false and never calls it;
    // AtOnce calls it before returning; Later calls it on a later main-queue turn; Silent keeps it
    // in pendingReply for the test to call; Error passes an error with code 5.
    switch (linkReply) {
    case LinkReply::NoRequest:
        return false;
    case LinkReply::AtOnce:
        reply(std::nullopt);
        break;
    case LinkReply::Later:
        ZWMainQueue::async([reply] { reply(std::nullopt); });
        break;
    case LinkReply::Silent:
        pendingReply = reply;
        break;
    case LinkReply::Error:
        reply(ZWError(QStringLiteral("TestDomain"), 5, QStringLiteral("the link broke")));
        break;
    }
    return true;
}

int RecordingLaunchReporter::collectCrashLogs()
{
    ZWLog(QStringLiteral("fake: collect crash logs"));
    // The posted log line shows a test whether the event loop turned after crash-log collection.
    if (markEventLoopTurns)
        ZWMainQueue::async([] { ZWLog(QStringLiteral("fake: event loop turned")); });
    return crashLogsFound;
}

void RecordingLaunchReporter::sendCrashLogs()
{
    ZWLog(QStringLiteral("fake: send crash logs"));
}

bool RecordingLaunchReporter::appHasUpdate(const std::optional<QVariantMap>&)
{
    ZWLog(QStringLiteral("fake: update check"));
    return hasUpdate;
}

void RecordingLaunchReporter::loadUpdateInformation()
{
    ZWLog(QStringLiteral("fake: load update information"));
}

void RecordingPluginServices::loadPlugins()
{
    ZWLog(QStringLiteral("fake: plug-ins"));
}

void RecordingPluginServices::setStoreSessionId(const QString& sessionId)
{
    storeSessionId = sessionId;
    ZWLog(QStringLiteral("fake: store session"));
}

void RecordingShellWindows::loadScriptConsole()
{
    ZWLog(QStringLiteral("fake: script console"));
}

void RecordingShellWindows::installCreateBlockMenu()
{
    ZWLog(QStringLiteral("fake: create block menu"));
}

void RecordingShellWindows::adjustMainMenu(const QString& appDisplayName)
{
    ZWLog(QStringLiteral("fake: main menu for %@"), appDisplayName);
}

void RecordingShellWindows::showWelcomeWindow()
{
    welcomeVisible = true;
    ZWLog(QStringLiteral("fake: welcome window"));
}

void RecordingDesignTransferPort::openPort()
{
    ZWLog(QStringLiteral("fake: open design port"));
}

void RecordingDesignTransferPort::closePort()
{
    ZWLog(QStringLiteral("fake: close design port"));
}

std::optional<QBTBatchJob> RecordingBatchJobs::readJob(QBTApplication& application, const QString& jobFileArgument)
{
    ZWLog(QStringLiteral("fake: read job %@"), jobFileArgument);
    // If no job is set, the process is ended through the application with failureStatus, which the
    // RecordedLaunch terminator records, and an empty optional is returned.
    if (!job)
        application.endProcess(failureStatus);
    return job;
}

void RecordingBatchJobs::runJob(QBTApplication&, QBTDocumentController&)
{
    ZWLog(QStringLiteral("fake: run job"));
}

bool FakeProjectDocument::readFromPath(const QString& path, const QString&, ZWError* error)
{
    // Any existing directory reads as a project; any other path fails with a document-read error.
    if (QFileInfo(path).isDir())
        return true;
    return ZWError::set(error, kZWFoundationErrorDomain, kZWDocumentReadError, QStringLiteral("no project there"));
}

// --- launches

RecordedLaunch::RecordedLaunch()
{
    // Exit statuses are appended instead of ending the test process, so several calls can
    // accumulate.
    application.setTerminator([this](int status) { statuses.append(status); });
    // No simulator launcher ships with the tests: an empty resource folder.
    application.setResourcePath(ZWPlatformFolders::temporaryPath() + QStringLiteral("/no-resources"));
}

RecordedLaunch::~RecordedLaunch()
{
    // The destructor body runs before the `delegate` member is destroyed, so the application is
    // unhooked before the delegate goes away.
    application.setDelegate(nullptr);
}

void RecordedLaunch::start(QBTAppDelegate::Environment environment, bool finishLaunching)
{
    // Each start builds a new delegate from the given environment and replaces any earlier one.
    delegate = std::make_unique<QBTAppDelegate>(application, std::move(environment));
    application.setDelegate(delegate.get());
    // With finishLaunching false, a test can inspect the delegate before the launch sequence runs.
    if (finishLaunching)
        application.finishLaunching();
}

RecordingEnvironment::RecordingEnvironment()
    : arguments{QStringLiteral("plinthwork")},
      reporter(std::make_shared<RecordingLaunchReporter>()),
      plugins(std::make_shared<RecordingPluginServices>()),
      windows(std::make_shared<RecordingShellWindows>()),
      port(std::make_shared<RecordingDesignTransferPort>()),
      ide(std::make_shared<FixedIDELookup>()),
      batchJobs(std::make_shared<RecordingBatchJobs>())
{
    // Three wait slices of 0.01 seconds and zero delays keep launches quick in tests.
    timings.launchInfoWaitSlices = 3;
    timings.launchInfoWaitSliceSeconds = 0.01;
    timings.singleCrashLogDelay = 0;
    timings.batchJobDelay = 0;
    timings.welcomeWindowDelay = 0;
    timings.developerToolsDelay = 0;
}

QBTAppDelegate::Environment RecordingEnvironment::environment() const
{
    QBTAppDelegate::Environment env;
    env.arguments = arguments;
    // The lambdas capture copies, so changing osVersion or osName later does not reach an
    // environment that is already built.
    const QString version = osVersion;
    env.osVersion = [version] { return version; };
    const QString name = osName;
    env.osName = [name] { return name; };
    env.batchJobs = batchJobs;
    env.launchReporter = reporter;
    env.pluginServices = plugins;
    env.shellWindows = windows;
    env.designTransferPort = port;
    env.ideLookup = ide;
    env.timings = timings;
    return env;
}

ScratchFolders::ScratchFolders()
    : m_previousRoot(ZWPlatformFolders::baseFolderOverride()),
      m_prompter(std::make_shared<ZWBatchPrompter>()),
      m_prompterScope(m_prompter)
{
    // Platform folders point into the temporary root for the fixture's lifetime. The previous
    // override, saved in m_previousRoot, is restored by the destructor.
    ZWPlatformFolders::setBaseFolderOverride(m_root.path());
    ZWUserDefaults::setStandardUserDefaults(nullptr);
}

ScratchFolders::~ScratchFolders()
{
    // Shared plug-in controllers are ended while the scratch folders are still in place, before
    // the previous root is restored.
    endSharedPluginController();
    ZWUserDefaults::setStandardUserDefaults(nullptr);
    ZWPlatformFolders::setBaseFolderOverride(m_previousRoot);
}

void endSharedPluginController()
{
    QBTPluginController* controller = QBTPluginController::existingSharedController();
    // If no shared plug-in controller exists, nothing is torn down, not even window controllers.
    if (!controller)
        return;
    // The window controllers and the preset store are torn down before the controller itself is
    // deleted.
    delete QBTPluginManagerWindowController::existingSharedController();
    delete QBTPluginScriptEditorWindowController::existingSharedController();
    delete QBTStoreWindowController::existingSharedController();
    QBTProjectMapPresetStore::setShared(nullptr);
    delete controller;
}

void ScratchFolders::reloadDefaults()
{
    // Synchronizes first, so that values already set are flushed before the shared defaults are
    // dropped.
    ZWUserDefaults::standardUserDefaults()->synchronize();
    ZWUserDefaults::setStandardUserDefaults(nullptr);
}

QStringList linesMatching(const QStringList& lines, const QStringList& fragments)
{
    QStringList matched;
    for (const QString& line : lines)
        for (const QString& fragment : fragments)
            if (line.contains(fragment)) {
                // Records the matching fragment, not the line, and at most one fragment per line.
                // For example, lines {"a b", "c"} with fragments {"a", "b"} give {"a"}.
                matched.append(fragment);
                break;
            }
    return matched;
}

bool runUntil(const std::function<bool()>& condition)
{
    // Polls in 5 ms run-loop slices for at most 10 seconds, then checks the condition once more so
    // the result reflects the final state.
    const QDeadlineTimer deadline(10000);
    while (!condition() && !deadline.hasExpired())
        ZWRunLoop::runFor(0.005);
    return condition();
}

// --- local HTTP server

LocalHttpServer::LocalHttpServer()
{
    // Port 0 lets the system pick a free port, which baseURL reads back.
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            // Parenting each socket to the server object ties its lifetime to the server.
            socket->setParent(this);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
        }
    });
}

QUrl LocalHttpServer::baseURL() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()));
}

void LocalHttpServer::serve(QTcpSocket* socket)
{
    QByteArray& request = m_pending[socket];
    request.append(socket->readAll());
    // Bytes are gathered per socket until the blank line that ends the headers arrives; any
    // request body is not read.
    if (!request.contains("\r\n\r\n"))
        return;
    const QList<QByteArray> requestLine = request.left(request.indexOf("\r\n")).split(' ');
    // Clearing the buffer lets a later request on the same socket start afresh.
    request.clear();
    ++m_requests;
    m_paths.append(requestLine.size() > 1 ? QString::fromLatin1(requestLine.at(1)) : QString());
    // Responses are used in queue order. When the queue is empty, a 404 with an empty body is
    // sent.
    const Response response = m_responses.isEmpty() ? Response{404, {}, -1} : m_responses.takeFirst();
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + " Status\r\n";
    head += "Content-Type: application/json\r\nConnection: close\r\nContent-Length: "
          + QByteArray::number(response.body.size()) + "\r\n\r\n";
    // For example, heldAfterBytes 4 with a 10-byte body writes the head plus 4 bytes now and keeps
    // 6 bytes for release(). Content-Length still announces all 10 bytes.
    if (response.heldAfterBytes >= 0) {
        socket->write(head + response.body.left(response.heldAfterBytes));
        socket->flush();
        QPointer<QTcpSocket> guard(socket);
        m_held.append([guard, rest = response.body.mid(response.heldAfterBytes)] {
            // The QPointer guard skips the write if the socket was deleted or disconnected in the
            // meantime.
            if (guard && guard->state() == QAbstractSocket::ConnectedState) {
                guard->write(rest);
                guard->disconnectFromHost();
            }
        });
        return;
    }
    socket->write(head + response.body);
    socket->disconnectFromHost();
}

void LocalHttpServer::release()
{
    // Swapping the list out first empties m_held, so each held sender runs once even if release()
    // is called again.
    const QList<std::function<void()>> held = std::exchange(m_held, {});
    for (const auto& send : held)
        send();
}
