/*
 * Application delegate that runs the launch and shutdown of the editor. The constructor fills
 * every service the caller left empty in Environment, picks a batch or an interactive document
 * controller from the arguments, and listens for the first document to load.
 * applicationWillFinishLaunching runs the numbered launch steps in order and stops at the first
 * that fails. applicationDidFinishLaunching, in interactive runs only, starts the editor, which
 * installs process-wide factories and hooks; flags record what was installed so the destructor
 * undoes only that. The welcome window and the untitled project share the flags
 * m_shouldShowWelcomeWindowAtLaunch and m_welcomeWindowDue, and the ios-sim helpers at the end run
 * the bundled launcher.
 */
#include "QBTScriptedInspectorPanel.h"
#include "QBTScriptedInspectorViewController.h"
#include "QBTAppDelegate.h"

#include "BrevaneInitialize.h"
#include "GHWSyncSiteRenderer.h"
#include "KMPlatform.h"
#include "QBTApplication.h"
#include "QBTBatchJobRunner.h"
#include "QBTDesignTransferPort.h"
#include "QBTDocument.h"
#include "QBTDocumentController.h"
#include "QBTDocumentPaneRegistry.h"
#include "QBTDocumentWindowController.h"
#include "QBTHelpPopUpController.h"
#include "QBTMainMenu.h"
#include "QBTExportSetupWindowController.h"
#include "QBTExportUserIdentity.h"
#include "QBTExternalApplications.h"
#include "QBTIDECommands.h"
#include "QBTIDELookup.h"
#include "QBTLaunchChecks.h"
#include "QBTLaunchReporter.h"
#include "QBTPluginController.h"
#include "QBTPluginManagerWindowController.h"
#include "QBTPluginScriptEditorWindowController.h"
#include "QBTPluginServices.h"
#include "QBTSheetEditorWindowController.h"
#include "QBTStoreWindowController.h"
#include "QBTShellWindows.h"
#include "ZWLog.h"
#include "ZWMainQueue.h"
#include "ZWNotificationCenter.h"
#include "ZWPlatformFolders.h"
#include "ZWPrompter.h"
#include "ZWPropertyList.h"
#include "ZWRunLoop.h"
#include "ZWSystemInfo.h"
#include "ZWUUID.h"
#include "ZWUnzip.h"
#include "ZWUserDefaults.h"

#include <QDateTime>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QTimer>
#include <QVersionNumber>
#include <mutex>

namespace {

// Posted by a project document when it has loaded.
const QString kDocumentWasLoadedNotification = QStringLiteral("QBTDocumentWasLoadedNotification");

// Keys in the user defaults. The installation UUID and the store account id are what globalUserId
// is built from.
const QString kInstallationUUIDKey = QStringLiteral("TavrinZaviraInstallationUUID");
const QString kLastAppLaunchTimeKey = QStringLiteral("LastAppLaunchTime");
const QString kWelcomeHideAtLaunchKey = QStringLiteral("QBTWelcomeWindow::hideAtLaunch");
const QString kStoreAccountIdKey = QStringLiteral("TavrinStore::accountId");
const QString kBatchOption = QStringLiteral("--batch-json");

// The session identifier, made once per process.
QUuid g_sessionUUID;

// Seconds since 1 January 2001, the platform's absolute time.
double absoluteTimeNow()
{
    return static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0
         - static_cast<double>(ZWPropertyList::kReferenceDateOffsetSeconds);
}

} // namespace

QBTAppDelegate::QBTAppDelegate(QBTApplication& application, Environment environment)
    : m_application(application), m_environment(std::move(environment))
{
    // Runs first, so the session id and the registered defaults exist before anything below reads
    // the defaults.
    initializeClass();
    Environment& env = m_environment;
    // Each service the caller left empty gets the standard one, so the rest of the delegate calls
    // them without null checks.
    if (!env.osVersion)
        env.osVersion = [] { return ZWGetSystemOSVersion(); };
    if (!env.osName)
        env.osName = [] { return ZWGetSystemOSName(); };
    if (!env.launchReporter)
        env.launchReporter = std::make_shared<QBTLaunchReporter>();
    if (!env.pluginServices)
        env.pluginServices = std::make_shared<QBTPluginServices>();
    if (!env.shellWindows)
        env.shellWindows = std::make_shared<QBTShellWindows>();
    if (!env.designTransferPort)
        env.designTransferPort = std::make_shared<QBTDesignTransferPort>();
    if (!env.ideLookup)
        env.ideLookup = std::make_shared<QBTIDELookup>();

    // Step 2: the light appearance, whatever the desktop's colour scheme.
    m_application.useLightAppearance();

    // Step 3: batch mode is "--batch-json" with a job file after it; the option alone starts the
    // application normally.
    const qsizetype option = env.arguments.indexOf(kBatchOption, 1);
    std::shared_ptr<QBTDocumentController> controller;
    // The search starts at index 1, past the program name, and the option needs an argument after
    // it. "app --batch-json job.json" runs in batch; "app --batch-json" on its own falls to the
    // normal controller.
    if (option > 0 && option + 1 < env.arguments.size()) {
        // Without a batch runner the process ends with status 70. The return comes before any
        // controller is set or document load is observed.
        if (!env.batchJobs) {
            ZWLog(QStringLiteral("** fatal: batch jobs cannot run in this build"));
            m_application.endProcess(70);
            return;
        }
        const std::optional<QBTBatchJob> job = env.batchJobs->readJob(m_application, env.arguments.at(option + 1));
        // When no job is read, the constructor returns without setting a controller or observing
        // document loads.
        if (!job)
            return;
        controller = QBTDocumentController::createInBatchMode(job->operation, job->inputDocumentPath, job->targetPath);
    } else {
        controller = std::make_shared<QBTDocumentController>();
    }
    m_application.setDocumentController(controller);

    // Steps 4 and 5: the welcome window is due at launch unless a document loads first.
    m_shouldShowWelcomeWindowAtLaunch = true;
    // The observation lasts until the first document loads; documentWasLoaded then drops it.
    m_documentLoadedObservation = ZWNotificationCenter::defaultCenter().observe(
        kDocumentWasLoadedNotification, nullptr, [this](const ZWNotification&) { documentWasLoaded(); });
}

QBTAppDelegate::~QBTAppDelegate()
{
    m_mainMenu.reset();
    // Hooks are cleared only if startEditor ran, and the prompter is restored only if one was
    // replaced, so a delegate that never started the editor leaves other installations alone.
    if (m_installedWindowFactory) {
        ZWDocument::setWindowControllerFactory({});
        QBTDocumentWindowController::setToolHooks({});
        QBTDocumentWindowController::setAndroidZaviraIconLookup({});
        QBTScriptedInspectorPanel::setFactory({});
        GHWSyncSiteRenderer::uninstall();
        QBTDocumentWindowController::setHelpPopUpFactory({});
        QBTDocumentWindowController::setStoreWindowShower({});
    }
    if (m_previousPrompter)
        ZWPrompter::setCurrent(*m_previousPrompter);
    if (m_installedUserIdSource)
        QBTSetGlobalUserIdSource({});
    // Clears the application's delegate only if it still points to this one.
    if (m_application.delegate() == this)
        m_application.setDelegate(nullptr);
}

void QBTAppDelegate::initializeClass()
{
    // The session UUID is made once per process, even if several delegates are built; the
    // registration of defaults below runs on every construction.
    static std::once_flag once;
    std::call_once(once, [] {
        g_sessionUUID = ZWCreateUUID();
        QBTLogSetSessionIdentifier(g_sessionUUID);
    });
    // Registered defaults live with the defaults object; registering them again is harmless and
    // keeps them when the standard defaults are replaced (tests do).
    ZWUserDefaults::standardUserDefaults()->registerDefaults({
        {QStringLiteral("Vivu::ShowPopUpHelp"), true},
        {QStringLiteral("QBTEnableDevicePreviews"), true},
    });
}

QUuid QBTAppDelegate::sessionUUID()
{
    return g_sessionUUID;
}

std::shared_ptr<ZWUserDefaults> QBTAppDelegate::defaults() const
{
    return ZWUserDefaults::standardUserDefaults();
}

QString QBTAppDelegate::globalUserId() const
{
    // An account id "42" gives "s42". Without an account, the answer is "i" followed by the
    // installation UUID as a string.
    const QString account = defaults()->stringForKey(kStoreAccountIdKey);
    if (!account.isEmpty())
        return QStringLiteral("s") + account;
    return QStringLiteral("i") + ZWUUIDString(m_installationUUID);
}

QBTDocumentController* QBTAppDelegate::documentController() const
{
    // Null when there is no controller or it is not a QBTDocumentController, for example after the
    // batch job could not be read.
    return dynamic_cast<QBTDocumentController*>(m_application.documentController());
}

void QBTAppDelegate::documentWasLoaded()
{
    m_shouldShowWelcomeWindowAtLaunch = false;
    m_documentLoadedObservation.reset();
}

// --- launch

void QBTAppDelegate::createNewPlugin()
{
    QBTPluginScriptEditorWindowController::sharedController()->runCreatePluginDialogWithCompletionHandler(
        [](const QBTScriptedPluginPtr& plugin) {
            // Only a plugin that was actually created is opened in the script editor; a null
            // result does nothing.
            if (plugin)
                QBTPluginScriptEditorWindowController::sharedController()->inspectPlugin(plugin);
        });
}

void QBTAppDelegate::showPluginManager()
{
    QBTPluginManagerWindowController::sharedController()->showWindow();
}

void QBTAppDelegate::loadPluginStatusOnTimer()
{
    loadPluginStatus(QBTPluginController::sharedController(), QBTPluginManagerWindowController::sharedController());
}

void QBTAppDelegate::loadPluginStatus(QBTPluginController* registry, QBTPluginManagerWindowController* manager,
                                      std::function<void(bool handed)> done)
{
    // Without a registry, `done` hears false at once and no request is sent.
    if (!registry) {
        if (done)
            done(false);
        return;
    }
    // A guarded pointer, because the manager window may be gone by the time the reply comes; then
    // it is null and nothing is handed over.
    QPointer<QBTPluginManagerWindowController> target(manager);
    QBTStoreWindowController::getStatusForPluginIds(
        registry->installedPluginPackageIdentifiers(),
        [target, done](const std::optional<ZWError>& error, int, const std::optional<QBTGenericWebReturnData>& reply) {
            // The status is handed over only with no error, a reply holding "plugins" and a live
            // manager. `done` is told whether this happened.
            const bool hands = !error && reply && reply->contentDict.contains(QStringLiteral("plugins")) && target;
            if (hands)
                target->takePluginStatusFromServer(reply->contentDict.value(QStringLiteral("plugins")).toList());
            if (done)
                done(hands);
        });
}

void QBTAppDelegate::showTavrinStore()
{
    m_environment.pluginServices->showStore();
}

void QBTAppDelegate::reloadPlugins()
{
    m_environment.pluginServices->reloadPlugins();
}

void QBTAppDelegate::applicationWillFinishLaunching(ZWBaseApplication&)
{
    // The constructor may already have ended the process, for example over batch mode. Steps 1, 3
    // and 4 end the process and return when they fail, so later steps never run after one of them
    // has failed.
    if (m_application.endedWithStatus())
        return;
    if (!warnAboutUnsupportedOSVersion()) // 1
        return;
    BrevaneInitialize(0, 0, KMPlatformInitialize()); // 2
    if (!checkRenderingLibraryVersion()) // 3
        return;
    if (!checkStaticLibraryID()) // 4
        return;
    loadInstallationUUID(); // 5
    // Installed after step 5, because globalUserId reads the installation UUID loaded there.
    QBTSetGlobalUserIdSource([this] { return globalUserId(); });
    m_installedUserIdSource = true;
    m_environment.launchReporter->createWebStatusLink(); // 6
    // The flag is shared with the reply callback, which may run after this method has returned.
    // The request goes out at step 7, steps 8 to 10 run meanwhile, and step 11 waits for the flag.
    const auto replyArrived = std::make_shared<bool>(false);
    const bool requested = sendLaunchInformation(replyArrived); // 7
    handleCrashLogs(); // 8
    defaults()->setDouble(absoluteTimeNow(), kLastAppLaunchTimeKey); // 9
    installIOSSimAndNodeIfNeeded(); // 10
    waitForLaunchInformation(requested, replyArrived); // 11
    m_environment.pluginServices->loadPlugins(); // 12
    m_environment.shellWindows->loadScriptConsole(); // 13
    m_environment.pluginServices->setStoreSessionId(ZWUUIDString(sessionUUID())); // 14
    scheduleBatchJob(); // 15
    m_environment.shellWindows->installCreateBlockMenu(); // 16
    m_environment.shellWindows->adjustMainMenu(m_application.appDisplayName()); // 17
    defaults()->setBool(false, QStringLiteral("NSConstraintBasedLayoutVisualizeMutuallyExclusiveConstraints")); // 18
}

bool QBTAppDelegate::warnAboutUnsupportedOSVersion()
{
    // Missing parts read as 0: "14.1" gives 14, 1 and 0.
    const QVersionNumber version = QVersionNumber::fromString(m_environment.osVersion());
    const int major = version.majorVersion(), minor = version.minorVersion(), patch = version.microVersion();
    // The system's own name: the versions the warning names are macOS versions.
    const QString system = m_environment.osName();
    ZWLog(QStringLiteral("%@ version %ld.%ld.%ld"), system, major, minor, patch);
    // Only macOS versions are checked; on any other system the launch goes on.
    if (system != QLatin1String("macOS") || !QBTIsUnsupportedOSVersion(major, minor, patch))
        return true;
    const int answer = ZWPrompter::current()->runAlert(
        ZWAlertStyle::Informational, QStringLiteral("Warning: you are using an unsupported macOS version."),
        QStringLiteral("This specific version of macOS has incompatibilities in certain system frameworks. Please "
                       "update to a newer operating system version. You may encounter crashes if you proceed."),
        {QStringLiteral("Proceed"), QStringLiteral("Exit now")});
    // Answer 0 is "Proceed"; any other answer ends the process with status 1.
    if (answer == 0)
        return true;
    m_application.endProcess(1);
    return false;
}

bool QBTAppDelegate::checkRenderingLibraryVersion()
{
    const KMLibraryVersionInfo version = KMLibraryVersion();
    if (QBTIsRenderingLibraryVersionAccepted(version))
        return true;
    ZWLog(QStringLiteral("*** Vendril library is out of date (%i.%i.%i)"), version.major, version.minor, version.patch);
    m_application.endProcess(1);
    return false;
}

bool QBTAppDelegate::checkStaticLibraryID()
{
    // Any nonzero answer becomes the process's exit status.
    const int status = QBTCheckStaticLibraryID(m_application.staticLibraryID());
    if (status == 0)
        return true;
    m_application.endProcess(status);
    return false;
}

void QBTAppDelegate::loadInstallationUUID()
{
    // A stored value that is not a UUID is replaced like a missing one, so the installation always
    // has an identifier.
    const QUuid stored = ZWUUIDFromString(defaults()->stringForKey(kInstallationUUIDKey));
    // Returns once a stored value parses; otherwise a new UUID is made and stored, so later
    // launches read the same one.
    if (!stored.isNull()) {
        m_installationUUID = stored;
        return;
    }
    m_installationUUID = ZWCreateUUID();
    defaults()->setString(ZWUUIDString(m_installationUUID), kInstallationUUIDKey);
}

bool QBTAppDelegate::sendLaunchInformation(const std::shared_ptr<bool>& replyArrived)
{
    return m_environment.launchReporter->sendLaunchInformation(
        m_installationUUID, [replyArrived](const std::optional<ZWError>& error) {
            *replyArrived = true;
            if (error)
                ZWLog(QStringLiteral("error sending launch info: %@"), error->description);
        });
}

void QBTAppDelegate::handleCrashLogs()
{
    const std::shared_ptr<QBTLaunchReporter> reporter = m_environment.launchReporter;
    const int found = reporter->collectCrashLogs();
    // One crash log is sent after singleCrashLogDelay; two or more are sent at once; with none,
    // nothing is sent.
    if (found == 1)
        ZWMainQueue::after(m_environment.timings.singleCrashLogDelay, reporter, [](QBTLaunchReporter& r) { r.sendCrashLogs(); });
    else if (found >= 2)
        reporter->sendCrashLogs();
}

void QBTAppDelegate::waitForLaunchInformation(bool requested, const std::shared_ptr<bool>& replyArrived)
{
    // Without a request no reply can come: the launch does not wait for one.
    const Timings& timings = m_environment.timings;
    // Runs at most launchInfoWaitSlices slices and returns as soon as the reply flag is set. With,
    // say, 10 slices of 0.1 s, the launch waits about 1 s at most before logging that no
    // information came.
    for (int i = 0; requested && i < timings.launchInfoWaitSlices; ++i) {
        ZWRunLoop::runFor(timings.launchInfoWaitSliceSeconds);
        if (*replyArrived) {
            ZWLog(QStringLiteral("launch info loaded in %.2f seconds"), timings.launchInfoWaitSliceSeconds * i);
            return;
        }
    }
    ZWLog(QStringLiteral("could not load launch info"));
}

void QBTAppDelegate::scheduleBatchJob()
{
    QBTDocumentController* controller = documentController();
    // Acts only in batch mode with a batch runner. The controller is looked up again when the
    // delayed job runs, so a controller removed in the meantime means no job runs.
    if (!controller || !controller->inBatchMode() || !m_environment.batchJobs)
        return;
    m_application.activateIgnoringOtherApps();
    ZWMainQueue::after(m_environment.timings.batchJobDelay, this, [this] {
        if (QBTDocumentController* c = documentController())
            m_environment.batchJobs->runJob(m_application, *c);
    });
}

void QBTAppDelegate::applicationDidFinishLaunching(ZWBaseApplication&)
{
    QBTDocumentController* controller = documentController();
    // Batch runs, and launches with no controller, skip the editor and everything after it.
    if (!controller || controller->inBatchMode())
        return;
    // Interactive exports ask for their settings in the window; batch runs install none.
    m_exportSetup.emplace(&QBTExportSetupWindowController::sharedController());
    if (m_environment.editor)
        startEditor();
    m_environment.designTransferPort->openPort();
    warnAboutOutdatedAndroidZavira();
    // The timer is made once and restarted on each call. The interval is converted from seconds to
    // milliseconds: 3600 s gives 3,600,000 ms.
    if (!m_updateTimer) {
        m_updateTimer = new QTimer(this);
        m_updateTimer->setInterval(static_cast<int>(m_environment.timings.updateCheckInterval * 1000));
        const std::shared_ptr<QBTLaunchReporter> reporter = m_environment.launchReporter;
        connect(m_updateTimer, &QTimer::timeout, this, [reporter] { reporter->loadUpdateInformation(); });
    }
    m_updateTimer->start();
}

void QBTAppDelegate::warnAboutOutdatedAndroidZavira()
{
    // When the application itself has an update, the warning about the external tool is not shown.
    if (m_environment.launchReporter->appHasUpdate(m_application.webHelpContentDictionary()))
        return;
    const std::optional<QString> version = m_environment.ideLookup->androidZaviraVersion();
    if (!QBTAndroidZaviraNeedsUpdate(version))
        return;
    ZWPrompter::current()->runAlert(
        ZWAlertStyle::Informational,
        QStringLiteral("Your version of Android Zavira is outdated. To maintain compatibility, you should update "
                       "it.\n\nWhen you open Android Zavira, it should show an update dialog. Apply the updates until "
                       "you have at least version 1.2.\n"),
        ZWFormat(QStringLiteral("You have version %@ of Android Zavira installed.\nProjects exported from Gorvane "
                                "Zavira require Android Zavira 1.2 or newer."),
                 *version),
        {QStringLiteral("Ok")});
}

// --- welcome window and shutdown

bool QBTAppDelegate::applicationShouldOpenUntitledFile(ZWBaseApplication&)
{
    // The first call shows the welcome window if it is due, then clears the flag, so later calls
    // skip it.
    if (m_shouldShowWelcomeWindowAtLaunch) {
        showWelcomeWindowIfNeeded();
        m_shouldShowWelcomeWindowAtLaunch = false;
    }
    // The welcome window, shown or about to be, is the way in: no untitled project beside it.
    QBTDocumentController* controller = documentController();
    // An untitled project opens only when the editor's menu exists, no document is open, and no
    // welcome window is pending or visible. The method answers false in every case.
    if (m_mainMenu && controller && controller->documents().isEmpty() && !m_welcomeWindowDue
        && !m_environment.shellWindows->isWelcomeWindowVisible()) {
        ZWError error;
        if (!controller->openUntitledDocumentAndDisplay(true, &error))
            ZWPrompter::current()->presentError(error);
    }
    return false;
}

QStringList QBTAppDelegate::projectPathsInArguments(const QStringList& arguments)
{
    QStringList paths;
    // Index 0, the program name, is skipped. "--batch-json" also skips the argument after it, and
    // other words starting with '-' are dropped: {"app", "--batch-json", "job.json", "-v",
    // "a.proj"} gives {"a.proj"}.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (argument == kBatchOption) {
            ++i;
            continue;
        }
        if (!argument.startsWith(QLatin1Char('-')))
            paths.append(argument);
    }
    return paths;
}

void QBTAppDelegate::startEditor()
{
    QBTDocumentController* controller = documentController();
    // Only the project document type can be opened for reading; any other type gives null.
    controller->setDocumentFactory([](const QString& type) -> ZWDocumentPtr {
        if (type != QBTDocumentController::projectDocumentType())
            return nullptr;
        return std::make_shared<QBTDocument>(QBTDocument::ForReading{});
    });
    controller->setUntitledDocumentFactory([] { return std::make_shared<QBTDocument>(); });
    ZWDocument::setWindowControllerFactory(&QBTDocumentWindowController::makeWindowController);
    // Plug-in panels of the panes are the scripted inspector.
    QBTScriptedInspectorPanel::setFactory([] { return std::make_unique<QBTScriptedInspectorViewController>(); });
    // Web content elements show their pages, rendered by the web engine.
    GHWSyncSiteRenderer::install();
    // Recorded so the destructor removes these process-wide installations.
    m_installedWindowFactory = true;
    if (m_environment.prompter)
        m_previousPrompter = ZWPrompter::setCurrent(m_environment.prompter);
    static std::once_flag panes;
    // Panes are registered once per process, even if the editor is started again.
    std::call_once(panes, [] { QBTEditorRegisterPanes(); });
    // The shared sheet editor installs itself as the project windows' sheet editor.
    QBTSheetEditorWindowController::sharedSheetEditor();
    m_mainMenu = std::make_unique<QBTMainMenu>(*controller);
    QBTMainMenu::install(m_mainMenu.get());
    // The outside tools' icons and the simulator's SDK, asked for as the first window is set up.
    QBTDocumentWindowController::setAndroidZaviraIconLookup([] { return QBTExternalApplications::_androidZaviraIcon(); });
    QBTDocumentWindowController::setToolHooks({[] { QBTExternalApplications::registerIcons(); },
                                               [] {
                                                   if (!QBTIDECommands::hasSimulatorSDKName())
                                                       QBTIDECommands::_getXcodeSDKNames();
                                               }});
    // Each project window gets its own help bubble.
    QBTDocumentWindowController::setHelpPopUpFactory(
        [](QBTDocumentWindowController&) -> std::unique_ptr<QObject> { return std::make_unique<QBTHelpPopUpController>(); });
    m_mainMenu->setStoreCommand([this] { showTavrinStore(); });
    QBTDocumentWindowController::setStoreWindowShower([this] { showTavrinStore(); });
    m_mainMenu->setServices(m_environment.pluginServices, m_environment.shellWindows);
    m_mainMenu->makeCreateBlockMenu();
    m_mainMenu->adjustMainMenu(m_application.appDisplayName());
    // The projects named on the command line; one that does not open shows why, and the others still do.
    for (const QString& path : projectPathsInArguments(m_environment.arguments))
        m_mainMenu->openProjectAtPath(QFileInfo(path).absoluteFilePath());
}

bool QBTAppDelegate::showsWelcomeWindow() const
{
    const QBTDocumentController* controller = documentController();
    // Batch mode never shows the welcome window; otherwise the hide-at-launch preference decides.
    if (controller && controller->inBatchMode())
        return false;
    return !defaults()->boolForKey(kWelcomeHideAtLaunchKey);
}

void QBTAppDelegate::showWelcomeWindowIfNeeded()
{
    if (!showsWelcomeWindow() || m_environment.shellWindows->isWelcomeWindowVisible())
        return;
    const std::shared_ptr<QBTShellWindows> windows = m_environment.shellWindows;
    // Stays true until the delayed show runs, so applicationShouldOpenUntitledFile opens no
    // untitled project in between.
    m_welcomeWindowDue = true;
    ZWMainQueue::after(m_environment.timings.welcomeWindowDelay, this, [this, windows] {
        m_welcomeWindowDue = false;
        windows->showWelcomeWindow();
    });
    m_environment.launchReporter->appHasUpdate(m_application.webHelpContentDictionary());
    ZWMainQueue::after(m_environment.timings.developerToolsDelay, this, [this] { runDeveloperToolsStep(); });
}

void QBTAppDelegate::runDeveloperToolsStep()
{
    // The developer tools of the other platform are never present here.
    ZWLog(QStringLiteral("Xcode not found, won't try to run DevToolsSecurity"));
}

void QBTAppDelegate::applicationWillTerminate(ZWBaseApplication&)
{
    m_application.setTerminating(true);
    m_environment.designTransferPort->closePort();
    // Writes out this run's defaults, such as the launch time, before the process ends.
    defaults()->synchronize();
}

// --- simulator launcher

QString QBTAppDelegate::iosSimFolderPath()
{
    return ZWPlatformFolders::applicationSupportPath() + QStringLiteral("/Gorvane Zavira/ios-sim");
}

std::unique_ptr<QProcess> QBTAppDelegate::createIOSSimTaskWithArguments(const QStringList& arguments) const
{
    return makeIOSSimTask(arguments);
}

std::unique_ptr<QProcess> QBTAppDelegate::makeIOSSimTask(const QStringList& arguments)
{
    const QString folder = iosSimFolderPath();
    // The launcher is a script run by the node binary in the same folder. It answers null when the
    // script is missing.
    const QString script = folder + QStringLiteral("/bin/ios-sim");
    if (!QFileInfo::exists(script))
        return nullptr;
    auto process = std::make_unique<QProcess>();
    process->setProgram(folder + QStringLiteral("/node"));
    process->setArguments(QStringList{script} + arguments);
    return process;
}

int QBTAppDelegate::runIOSSimWithArguments(const QStringList& arguments, QString* output) const
{
    std::unique_ptr<QProcess> process = createIOSSimTaskWithArguments(arguments);
    // -1 means there was no launcher, or the process failed to start or finish; otherwise the
    // answer is its exit code.
    if (!process)
        return -1;
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->start();
    // Both waits take -1, which means no time limit, so a launcher that hangs holds the launch.
    // stdout and stderr arrive merged, as set above.
    if (!process->waitForStarted(-1) || !process->waitForFinished(-1)) {
        ZWLog(QStringLiteral("** %s: ios-sim exception: %@"), ZW_METHOD_NAME, process->errorString());
        if (output)
            *output = QString();
        return -1;
    }
    const QString text = QString::fromUtf8(process->readAll());
    if (output)
        *output = text;
    return process->exitCode();
}

void QBTAppDelegate::installIOSSimAndNodeIfNeeded()
{
    // The simulator and its launcher run on macOS only: elsewhere there is nothing to install.
    if (m_environment.osName() != QLatin1String("macOS"))
        return;
    const QString folder = iosSimFolderPath();
    // An existing folder counts as installed only when "showsdks" exits with 0. Otherwise the
    // bundled archive is unpacked into it again.
    if (QFileInfo(folder).isDir()) {
        QString output;
        const int status = runIOSSimWithArguments({QStringLiteral("showsdks")}, &output);
        ZWLog(QStringLiteral("ios-sim status %d, output:\n%@"), status, output);
        if (status == 0)
            return;
    }
    const QString zipPath = m_application.pathForResource(QStringLiteral("ios-sim+nodejs"), QStringLiteral("zip"));
    if (zipPath.isEmpty()) {
        ZWLog(QStringLiteral("** %s: ios-sim zip is missing from bundle"), ZW_METHOD_NAME);
        return;
    }
    // If the folder cannot be created, nothing is unpacked and the launch goes on.
    if (!ZWPlatformFolders::createFolder(folder)) {
        ZWLog(QStringLiteral("** %s: could not create dst path: %@"), ZW_METHOD_NAME, folder);
        return;
    }
    // Entries that would leave the folder, links and special files are refused (and logged) by the
    // unpacker; what it could not write is logged and the launch goes on.
    ZWError error;
    if (!ZWUnzipToFolder(zipPath, folder, nullptr, &error))
        ZWLog(QStringLiteral("** %s: unzip error: %@, path: %@"), ZW_METHOD_NAME, error.description, zipPath);
    ZWLog(QStringLiteral("%s: unzipped into %@"), ZW_METHOD_NAME, folder);
}
