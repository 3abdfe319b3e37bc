#pragma once

#include "QBTIDELookup.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <optional>

// An outside application the editor hands projects to, as this machine has it.
struct QBTExternalApplicationRecord {
    QString bundleIdentifier;
    // The executable that stands for the application (for Xcode: its build tool).
    QString path;
    // An executable that opens a project in the application, given the project's path as its one
    // argument; empty when none is configured.
    QString opener;
};

// Bundle identifiers of the outside applications.
extern const QString kQBTXcodeBundleIdentifier;          // "com.apple.dt.Xcode"
extern const QString kQBTAndroidZaviraBundleIdentifier;  // "com.google.android.zavira"
extern const QString kQBTTizenIDEBundleIdentifier;       // "org.eclipse.Eclipse"
extern const QString kQBTWebBrowserBundleIdentifier;     // "com.google.Chrome"
extern const QString kQBTIOSSimulatorBundleIdentifier;   // "com.apple.iphonesimulator"

// The lookups. Nothing of these applications ships for this platform, so each is found through the
// user defaults (see QBTExternalApplications), and answers none when it is not there.
std::optional<QBTExternalApplicationRecord> QBTFindXcodeBundle();
std::optional<QBTExternalApplicationRecord> QBTFindAndroidZaviraBundle();
std::optional<QBTExternalApplicationRecord> QBTFindTizenIDEBundle();
std::optional<QBTExternalApplicationRecord> QBTFindWebBrowserBundle();

// The outside applications: where they are, whether they run, how a project is handed to them, and
// their icons.
//
// User defaults, <id> being the bundle identifier:
//   "QBTExternalApplication::com.apple.dt.Xcode::xcodebuild"  Xcode's build tool; unset: "/usr/bin/xcodebuild".
//                                                             Xcode counts as installed when it is executable.
//   "QBTExternalApplication::<id>::path"     the executable of any other application (Android Zavira,
//                                           the Tizen IDE, the browser, the simulator application);
//                                           found when it exists and is executable.
//   "QBTExternalApplication::<id>::opener"   an executable given the project path as its one argument
//                                           (any application, Xcode included).
//   "QBTExternalApplication::<id>::version"  the version Android Zavira reports.
class QBTExternalApplications : public QBTIDELookup {
public:
    static QString defaultsKey(const QString& bundleIdentifier, const QString& field);

    // The record of the application, or none when it is not installed.
    static std::optional<QBTExternalApplicationRecord> find(const QString& bundleIdentifier);

    // Xcode's build tool when it is executable, else none.
    static std::optional<QString> xcodeBuildToolPath();
    // The version in the first line of "xcodebuild -version" ("Xcode 12.4" gives "12.4"), read within
    // 5 seconds; none when Xcode is missing or tells none.
    static std::optional<QString> xcodeVersion();

    // Whether a process runs whose executable is the record's path (read from /proc; a script counts
    // by the path its interpreter was given).
    static bool isRunning(const QBTExternalApplicationRecord& record);
    // Bringing another application's window to the front cannot be done here: logged, nothing else.
    static void activate(const QBTExternalApplicationRecord& record);
    // Runs the record's opener with `projectPath` as its one argument and waits for it; false, with
    // `error` filled, when there is no opener or it fails.
    static bool openProject(const QBTExternalApplicationRecord& record, const QString& projectPath, QString* error);

    // The icons, computed once per process: our own pictures ("genericweb" for Xcode, the browser and
    // the simulator; a generic IDE picture for Android Zavira and the Tizen IDE when they are found,
    // else none). Each is registered under its name for ZWImageNamed as it is computed.
    static QImage _xcodeIcon();
    static QImage _androidZaviraIcon();
    static QImage _tizenIDEIcon();
    static QImage _webBrowserIcon();
    static QImage _xcodeIOSSimulatorIcon();
    static void registerIcons();
    // The simulator application inside Xcode: there is none on this platform (apps reach the
    // simulator through the launcher only), and no alert is shown.
    static std::optional<QString> _xcodeIOSSimulatorPath() { return std::nullopt; }
    // Forgets the icons computed (tests).
    static void resetIconsForTesting();

    // The configured "::version" of Android Zavira, when it is installed.
    std::optional<QString> androidZaviraVersion() const override;
};
