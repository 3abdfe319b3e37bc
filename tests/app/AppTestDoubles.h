#pragma once

#include "QBTAppDelegate.h"
#include "QBTApplication.h"
#include "QBTBatchJobRunner.h"
#include "QBTDesignTransferPort.h"
#include "QBTIDELookup.h"
#include "QBTLaunchReporter.h"
#include "QBTPluginServices.h"
#include "QBTShellWindows.h"
#include "ZWBatchPrompter.h"
#include "ZWDocument.h"
#include "ZWLog.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QTcpServer>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <optional>

// Recording doubles of the interfaces the launch reaches. Each call logs a line "fake: …", so the log
// capture of a test holds the launch's own lines and these calls in one ordered stream.

class RecordingLaunchReporter : public QBTLaunchReporter {
public:
    enum class LinkReply { NoRequest, AtOnce, Later, Silent, Error };
    LinkReply linkReply = LinkReply::NoRequest;
    int crashLogsFound = 0;
    bool hasUpdate = false;
    // Posted to the main queue while crash logs are collected: it shows whether the launch ran the
    // event loop before going on.
    bool markEventLoopTurns = false;
    Reply pendingReply;

    void createWebStatusLink() override;
    bool sendLaunchInformation(const QUuid& installationUUID, Reply reply) override;
    int collectCrashLogs() override;
    void sendCrashLogs() override;
    bool appHasUpdate(const std::optional<QVariantMap>& webHelpContent) override;
    void loadUpdateInformation() override;
};

class RecordingPluginServices : public QBTPluginServices {
public:
    void loadPlugins() override;
    void setStoreSessionId(const QString& sessionId) override;
    void showStore() override { ++storeShown; }
    // The plug-in manager window is the real one.
    void showPluginManager() override { QBTAppDelegate::showPluginManager(); }
    QString storeSessionId;
    int storeShown = 0;
};

class RecordingShellWindows : public QBTShellWindows {
public:
    void loadScriptConsole() override;
    void installCreateBlockMenu() override;
    void adjustMainMenu(const QString& appDisplayName) override;
    bool isWelcomeWindowVisible() const override { return welcomeVisible; }
    void showWelcomeWindow() override;
    bool welcomeVisible = false;
};

class RecordingDesignTransferPort : public QBTDesignTransferPort {
public:
    void openPort() override;
    void closePort() override;
};

class FixedIDELookup : public QBTIDELookup {
public:
    std::optional<QString> androidZaviraVersion() const override { return version; }
    std::optional<QString> version;
};

class RecordingBatchJobs : public QBTBatchJobRunner {
public:
    std::optional<QBTBatchJob> job; // none: reading ends the process with `failureStatus`
    int failureStatus = 90;
    std::optional<QBTBatchJob> readJob(QBTApplication& application, const QString& jobFileArgument) override;
    void runJob(QBTApplication& application, QBTDocumentController& documentController) override;
};

// A project document that reads any folder.
class FakeProjectDocument : public ZWDocument {
public:
    bool readFromPath(const QString& path, const QString& type, ZWError* error) override;
};

// One application launch, in-process: the application object, its delegate made from the
// environment, and a terminator that records the statuses instead of ending the process.
struct RecordedLaunch {
    RecordedLaunch();
    ~RecordedLaunch();
    // Makes the delegate (the application's start) and, unless the start ended the process, runs the
    // launch up to the event loop.
    void start(QBTAppDelegate::Environment environment, bool finishLaunching = true);

    QBTApplication application;
    std::unique_ptr<QBTAppDelegate> delegate;
    QList<int> statuses;
};

// An environment with every recording double, no delays and a short launch-information wait.
struct RecordingEnvironment {
    RecordingEnvironment();
    QBTAppDelegate::Environment environment() const;

    QStringList arguments;
    QString osVersion = QStringLiteral("12.0.0");
    QString osName = QStringLiteral("macOS");
    std::shared_ptr<RecordingLaunchReporter> reporter;
    std::shared_ptr<RecordingPluginServices> plugins;
    std::shared_ptr<RecordingShellWindows> windows;
    std::shared_ptr<RecordingDesignTransferPort> port;
    std::shared_ptr<FixedIDELookup> ide;
    std::shared_ptr<RecordingBatchJobs> batchJobs;
    QBTAppDelegate::Timings timings;
};

// Standard folders and user defaults under a fresh temporary folder, and a batch prompter, for the
// life of the object.
class ScratchFolders {
public:
    ScratchFolders();
    ~ScratchFolders();
    QString root() const { return m_root.path(); }
    // Writes the defaults and makes a new defaults object over the same file (a new process would).
    void reloadDefaults();
    std::shared_ptr<ZWBatchPrompter> prompter() const { return m_prompter; }

private:
    QTemporaryDir m_root;
    QString m_previousRoot;
    std::shared_ptr<ZWBatchPrompter> m_prompter;
    ZWPrompter::Scope m_prompterScope;
};

// Ends the shared plug-in controller a launch made (it reads the plug-in folders under the scratch root
// of its time) and the shared windows and preset store over it, so the next test starts without plug-ins.
void endSharedPluginController();

// The lines of `lines` that contain one of `fragments`, in order (each reduced to the fragment).
QStringList linesMatching(const QStringList& lines, const QStringList& fragments);

// Runs the event loop until `condition` holds or 10 seconds pass; answers the condition.
bool runUntil(const std::function<bool()>& condition);

// A tiny HTTP server on 127.0.0.1: it answers the requests it receives, in order, with the responses
// queued. A held response sends its head and the first part of its body and waits for release().
class LocalHttpServer : public QObject {
    Q_OBJECT
public:
    struct Response {
        int status = 200;
        QByteArray body;
        int heldAfterBytes = -1; // ≥ 0: send this many body bytes, then wait for release()
    };

    LocalHttpServer();
    QUrl baseURL() const;
    void enqueue(const Response& response) { m_responses.append(response); }
    int requestCount() const { return m_requests; }
    QStringList requestedPaths() const { return m_paths; }
    void release();

private:
    void serve(class QTcpSocket* socket);

    QTcpServer m_server;
    QList<Response> m_responses;
    int m_requests = 0;
    QStringList m_paths;
    QList<std::function<void()>> m_held;
    QHash<class QTcpSocket*, QByteArray> m_pending;
};
