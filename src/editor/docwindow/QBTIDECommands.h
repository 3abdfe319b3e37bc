#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class QBTDocumentWindowController;

// The project window's commands that hand the project to outside tools: Run (build for the iOS
// Simulator with xcodebuild and launch the app through the simulator launcher), Open in Xcode, Open in
// Android Zavira and Open in Tizen IDE. Each exports into its work-in-progress folder first.
//
// Threads: the commands start on the main thread. xcodebuild runs on a pool thread; its result comes
// back to the main queue (Run), or opens Xcode from whichever of the build and the time-out is first
// (Open in Xcode). Background work holds the controller weakly: a window closed meanwhile gets no
// alert. The in-progress flag stays set until the running build has ended, so two builds never share
// a work folder.
//
// Xcode is found through QBTExternalApplications; where it is missing (always on this platform unless
// one is configured), Run and Open in Xcode still write the project and say where it is.
class QBTIDECommands {
public:
    explicit QBTIDECommands(QBTDocumentWindowController& controller);
    ~QBTIDECommands();

    void runInSimulator();
    void openInXcode();
    void openInAndroidZavira();
    void openInTizenIDE();

    bool xcodeBuildInProgress() const { return m_buildInProgress->load(); }

    // --- what build output means. First matching row: team settings, dsymutil, missing components,
    // missing provisioning profile; none of them: a report is offered. Each out-value is written only
    // when given.
    static void _checkXcodeOutputForIgnorableError(const QString& output, bool* showErrorReport, QString* message);
    // The first "iphonesimulator…" token of "xcodebuild -showsdks" output; empty when there is none.
    static QString simulatorSDKNameInOutput(const QString& output);
    // "iPhone-6" for the iPhone 6 formats (17 to 20), else "iPhone-5s"; from SDK version 11 on,
    // followed by ", <version>".
    static QString deviceTypeForSimulator(const QString& sdkName, qint64 defaultScreenFormat);
    // The build output as the report carries it: above 32,500 characters, a line saying so and the
    // last 32,000.
    static QString outputForErrorReport(const QString& output);
    // The report's text: the output (or a placeholder) and the project information.
    static QString errorReportText(const QString& output, const QString& documentURL, const QDateTime& date);
    // "<app> (<document>)" as one folder name (see QBTDocumentWindowController::exportFolderNameForAppName).
    static QString workFolderName(const QString& appDisplayName, const QString& documentDisplayName);
    // The app's name with "/" as "-" and no blanks or colons, then made one safe folder name.
    static QString tizenFolderName(const QString& appDisplayName);
    // The date in a log file's name, the same in every locale: "yyyy-MM-dd HH.mm.ss".
    static QString logFileDate(const QDateTime& date);

    // --- the simulator SDK: found once per process ("iphonesimulator9.2" when it cannot be).
    static QString simulatorSDKName();
    static bool hasSimulatorSDKName();
    static void _getXcodeSDKNames();
    static void resetSimulatorSDKNameForTesting();

    // Runs `tool` in `folder` with `arguments`, an empty environment and the two output channels
    // merged; true when it exited with status 0. Any thread.
    static bool _runXcodeBuildAtPath(const QString& tool, const QString& folder, const QStringList& arguments,
                                     QString* output);
    // Starts the simulator launcher in `folder` for the built app; true when it still runs a second
    // later (the calling thread waits). A launcher still running is kept until it ends.
    bool _runIOSSimAtPath(const QString& folder, const QString& appName) const;
    // The same with the device type given (any thread).
    static bool launchIOSSim(const QString& folder, const QString& appName, const QString& deviceType);
    // The device type of this project with the simulator SDK found.
    QString deviceTypeForProject() const;
    // Offers the failed build to the error reporter (or explains a signing problem instead).
    void _showErrorReporterWithInfo(const QString& info, const QString& output);
    // "Warnings occurred during export:" with the "• …" lines, each line end doubled; nothing when empty.
    void showWarnings(const QString& warnings);

    // --- what tests change (process-wide)
    // How long Open in Xcode waits for the build before opening Xcode (3 s).
    static void setOpenInXcodeTimeout(double seconds);
    // Shows the error reporter with its explanation and report text (unset: the reporter window).
    using ErrorReporterPresenter = std::function<void(const QString& info, const QString& text)>;
    static void setErrorReporterPresenter(ErrorReporterPresenter presenter);
    // Background work (builds, time-outs, launcher waits) not yet ended.
    static int backgroundWorkCount();

private:
    struct WriteResult;
    WriteResult writeProject(int target, const QString& folder, bool withSettings, const QString& headComment);
    // Makes the work-in-progress folder and the work folder `name` inside it; empty after reporting.
    QString makeWorkFolder(const QString& wipFolder, const QString& name);
    bool askForSettingsIfFirstExport();
    bool refuseWhileBuilding();
    void showXcodeNotInstalled(const QString& folder);
    void writeLog(const QString& fileNamePattern, const QString& output) const;
    void runLaunchStep(const QString& folder, const QString& appName, const std::shared_ptr<std::atomic<bool>>& launched);

    QBTDocumentWindowController& m_controller;
    std::shared_ptr<std::atomic<bool>> m_buildInProgress = std::make_shared<std::atomic<bool>>(false);
};
