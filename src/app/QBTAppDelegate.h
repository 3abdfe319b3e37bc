#pragma once

#include "QBTExportSetupRunning.h"
#include "ZWApplicationDelegate.h"
#include "ZWNotificationToken.h"

#include <QObject>
#include <QStringList>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>

class QBTApplication;
class QBTBatchJobRunner;
class QBTDesignTransferPort;
class QBTDocumentController;
class QBTIDELookup;
class QBTLaunchReporter;
class QBTMainMenu;
class QBTPluginController;
class QBTPluginManagerWindowController;
class QBTPluginServices;
class QBTShellWindows;
class QProcess;
class QTimer;
class ZWPrompter;
class ZWUserDefaults;

// The application delegate: the launch of the application in its fixed order with its checks and
// exit statuses, the welcome window at launch, shutdown, and the simulator launcher ("ios-sim", a
// script run by a Node.js executable) kept in Application Support.
//
// Making the delegate is the application's start: the class set-up (once per process: the session
// identifier, and the registered defaults), then the batch option, the document controller and the
// welcome flag. The application object then tells it that launching will finish and did finish.
//
// Everything the launch reaches beyond the shell comes through the environment: the process
// arguments, the operating-system version, the batch job runner, the launch reporter, the plug-in
// services, the shell windows, the design-transfer port and the IDE lookup (each a small interface
// whose default does nothing), and the launch's delays. Every check that fails ends the process
// through QBTApplication::endProcess, so tests run the launch in-process with a recording terminator.
class QBTAppDelegate : public QObject, public ZWApplicationDelegate {
    Q_OBJECT
public:
    struct Timings {
        // The wait for the launch information's reply: up to `launchInfoWaitSlices` runs of the event
        // loop of `launchInfoWaitSliceSeconds` each.
        int launchInfoWaitSlices = 400;
        double launchInfoWaitSliceSeconds = 0.01;
        double singleCrashLogDelay = 5;
        double batchJobDelay = 0.5;
        double welcomeWindowDelay = 0.6;
        double developerToolsDelay = 4;
        double updateCheckInterval = 3600;
    };

    struct Environment {
        QStringList arguments;                                 // the process arguments, program first
        std::function<QString()> osVersion;                    // default: ZWGetSystemOSVersion
        std::function<QString()> osName;                       // default: ZWGetSystemOSName
        std::shared_ptr<QBTBatchJobRunner> batchJobs;          // none: batch jobs cannot run
        std::shared_ptr<QBTLaunchReporter> launchReporter;
        std::shared_ptr<QBTPluginServices> pluginServices;
        std::shared_ptr<QBTShellWindows> shellWindows;
        std::shared_ptr<QBTDesignTransferPort> designTransferPort;
        std::shared_ptr<QBTIDELookup> ideLookup;
        // The editor of an interactive run: projects open in windows (the project document, the
        // project window and the editors' panes), with the main menu and `prompter` (none: the current
        // prompter stays). Off: a launch of the shell alone.
        bool editor = false;
        std::shared_ptr<ZWPrompter> prompter;
        Timings timings;
    };

    // The application's start (see above). `application` must outlive the delegate.
    QBTAppDelegate(QBTApplication& application, Environment environment);
    ~QBTAppDelegate() override;

    // The class set-up, once per process: the session identifier (handed to the log) and the
    // registered defaults "Vivu::ShowPopUpHelp" and "QBTEnableDevicePreviews" (both true).
    static void initializeClass();

    // The random identifier of this run of the process (the prefix of QBTLog lines).
    static QUuid sessionUUID();
    // The identifier of the installation, kept in the user defaults; null before the launch read it.
    QUuid installationUUID() const { return m_installationUUID; }
    // "s" and the store account when one is stored, else "i" and the installation identifier.
    QString globalUserId() const;

    QBTApplication& application() const { return m_application; }
    QBTDocumentController* documentController() const;
    // The application's own windows (the launch's shell windows).
    std::shared_ptr<QBTShellWindows> shellWindows() const { return m_environment.shellWindows; }

    // --- ZWApplicationDelegate
    void applicationWillFinishLaunching(ZWBaseApplication& application) override;
    void applicationDidFinishLaunching(ZWBaseApplication& application) override;
    // Always false; the first time it is asked at launch it shows the welcome window if needed. With
    // the editor, a launch that ends with no window open (no project opened, no welcome window) opens
    // a new untitled project: without a window there is no menu to start from.
    bool applicationShouldOpenUntitledFile(ZWBaseApplication& application) override;
    void applicationWillTerminate(ZWBaseApplication& application) override;

    // The arguments that name projects to open: every argument after the program that is not an
    // option (nor the job file of "--batch-json").
    static QStringList projectPathsInArguments(const QStringList& arguments);
    QBTMainMenu* mainMenu() const { return m_mainMenu.get(); }
    // The "reloadPlugins:" command: every kind of scripted plug-in read again, replacing the loaded ones.
    void reloadPlugins();
    // The "createNewPlugin:" command: the create-plug-in dialog, then the new plug-in in the source editor.
    static void createNewPlugin();
    // The "showTavrinStore:" command: the plug-in store window.
    void showTavrinStore();
    // The "showPluginManager:" command: the plug-in manager window.
    static void showPluginManager();
    // The plug-in status check: asks the store server about the installed plug-ins and hands the reply's
    // "plugins" to the plug-in manager (nothing on an error). Nothing schedules it yet.
    static void loadPluginStatusOnTimer();
    // The same over a given registry and manager; `done` (when given) runs after the reply was handled,
    // with whether the manager got a status.
    static void loadPluginStatus(QBTPluginController* registry, QBTPluginManagerWindowController* manager,
                                 std::function<void(bool handed)> done = {});

    // --- welcome window at launch
    bool shouldShowWelcomeWindowAtLaunch() const { return m_shouldShowWelcomeWindowAtLaunch; }
    // False in batch mode and when the user turned the welcome window off.
    bool showsWelcomeWindow() const;
    void showWelcomeWindowIfNeeded();

    // --- simulator launcher
    // "<Application Support>/Gorvane Zavira/ios-sim".
    static QString iosSimFolderPath();
    // A process (not started; the caller owns and starts it) that runs the launcher script with
    // `arguments` through the launcher's Node.js executable; none when the launcher is not installed.
    std::unique_ptr<QProcess> createIOSSimTaskWithArguments(const QStringList& arguments) const;
    // The same, without a delegate.
    static std::unique_ptr<QProcess> makeIOSSimTask(const QStringList& arguments);
    // Runs the launcher to its end: answers its exit status and gives its standard output and error,
    // merged, as UTF-8 text. -1 with `output` untouched when the launcher is not installed; -1 with a
    // null `output` when it cannot be run.
    int runIOSSimWithArguments(const QStringList& arguments, QString* output) const;
    // Makes sure a working launcher is installed: one that answers "showsdks" with status 0 stays;
    // otherwise the resource "ios-sim+nodejs.zip" is unpacked into the launcher folder.
    void installIOSSimAndNodeIfNeeded();

private:
    bool warnAboutUnsupportedOSVersion();
    bool checkRenderingLibraryVersion();
    bool checkStaticLibraryID();
    void loadInstallationUUID();
    bool sendLaunchInformation(const std::shared_ptr<bool>& replyArrived);
    void handleCrashLogs();
    void waitForLaunchInformation(bool requested, const std::shared_ptr<bool>& replyArrived);
    void scheduleBatchJob();
    void warnAboutOutdatedAndroidZavira();
    void runDeveloperToolsStep();
    void documentWasLoaded();
    std::shared_ptr<ZWUserDefaults> defaults() const;
    void startEditor();

    QBTApplication& m_application;
    Environment m_environment;
    bool m_shouldShowWelcomeWindowAtLaunch = false;
    bool m_welcomeWindowDue = false; // shown after the launch's delay, not yet
    QUuid m_installationUUID;
    bool m_installedUserIdSource = false; // the exporters ask this delegate for the user id
    std::optional<QBTExportSetupRunning::Scope> m_exportSetup; // interactive runs: the export settings window
    ZWNotificationToken m_documentLoadedObservation;
    QTimer* m_updateTimer = nullptr;
    std::unique_ptr<QBTMainMenu> m_mainMenu;
    std::optional<std::shared_ptr<ZWPrompter>> m_previousPrompter; // set while the editor's prompter is current
    bool m_installedWindowFactory = false;
};
