#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

class QBTAppExporter;
class QBTAppExporter_iOS7;
class QBTFragment;
class TBNMutablePatch;
struct ZWError;

// What the iOS export run asks of project nodes, element layers and writers whose classes come from
// other parts of the system (plug-in service and web-service nodes, scripted elements, the watch app
// node, the app-delegate and Xcode-project writers). Each is a small interface found with dynamic_cast
// (or, for the writers, installed on the exporter); an object without it is passed over, as the run passes
// over an object that does not answer a question. "Nothing" (std::nullopt) stays apart from empty answers.

// A service or web-service plug-in node: the property-list entries and capabilities its plug-in asks for.
// Entries are key → {"type": property-list element name, "value": text}; capabilities are id → settings.
class QBTIOSServiceExportHooks {
public:
    virtual ~QBTIOSServiceExportHooks() = default;
    virtual std::optional<QVariantMap> getIOSEntitlementsPropertiesWithExporter(QBTAppExporter* exporter) = 0;
    virtual std::optional<QVariantMap> getIOSCapabilitiesWithExporter(QBTAppExporter* exporter) = 0;
    virtual std::optional<QVariantMap> getIOSInfoPlistPropertiesWithExporter(QBTAppExporter* exporter) = 0;
};

// A node that writes classes of its own into the exported app through the exporter's services.
class QBTIOSClassesWriting {
public:
    virtual ~QBTIOSClassesWriting() = default;
    virtual void writeIOSClassesWithExporter(QBTAppExporter* exporter) = 0;
};

// The writer of a web-service node that may present the app's cloud login. Its data-sheet saving code
// comes through QBTDataSheetSaveCodeWriting when the writer implements that too.
class QBTIOSCloudLoginProviding {
public:
    virtual ~QBTIOSCloudLoginProviding() = default;
    // The login method, or an empty or null text when the service offers no login. `imports` may be null.
    virtual QString writeIOSCodeForPresentLoginWithMethodName(const QString& methodName, QBTAppExporter* exporter,
                                                              const QString& completeCode, QString* imports) = 0;
};

// A service plug-in node's part of the generated app delegate. Every answer may be nothing (a null text, an
// empty list): the node then adds nothing there.
class QBTIOSAppDelegateParticipant {
public:
    virtual ~QBTIOSAppDelegateParticipant() = default;
    // Protocols the app delegate adopts.
    virtual QStringList getIOSAppDelegateProtocolsWithExporter(QBTAppExporter* exporter) = 0;
    // Import lines of the app delegate's header.
    virtual QString getIOSAppDelegateImportsWithExporter(QBTAppExporter* exporter) = 0;
    // Declarations added to the app delegate's interface.
    virtual QString writeIOSCustomAppDelegateInterfaceCodeWithExporter(QBTAppExporter* exporter) = 0;
    // Objective-C method declarations ("- (BOOL)application:(UIApplication *)app openURL:(NSURL *)url …;")
    // whose bodies the node (and later nodes declaring the same selector) write.
    virtual QStringList getIOSCustomAppDelegateMethodDeclarationsWithExporter(QBTAppExporter* exporter) = 0;
    // The code for a method: a selector the node declared, "didFinishLaunchingWithOptions" or a lifecycle
    // name ("willResignActive", "didEnterBackground", "willEnterForeground", "didReceiveMemoryWarning",
    // "didBecomeActive", "willTerminate").
    virtual QString writeIOSCodeForAppDelegateMethod(const QString& method, QBTAppExporter* exporter) = 0;
    // Further methods of the app delegate's implementation.
    virtual QString writeIOSCustomAppDelegateImplementationCodeWithExporter(QBTAppExporter* exporter) = 0;
};

// A node that needs modules imported into the app delegate's header ("@import <name>;").
class QBTIOSModuleImporting {
public:
    virtual ~QBTIOSModuleImporting() = default;
    virtual QStringList getIOSModuleImportsWithExporter(QBTAppExporter* exporter) = 0;
};

// A web-service node that loads data sheets in the running app.
class QBTIOSDataSheetLoading {
public:
    virtual ~QBTIOSDataSheetLoading() = default;
    // The load method declared as `methodDecl` (its full text, declaration and body), filling the sheet
    // held in `targetDataSheetVarName` from the service and then running `loadCompleteCode`. Import lines
    // and private property declarations it needs are appended to `imports` and `privateProperties` (either
    // may be null). A null or empty text: the node writes no load method.
    virtual QString writeIOSCodeForDataSheetLoadWithMethodDecl(const QString& methodDecl, QBTAppExporter* exporter,
                                                               const QString& targetDataSheetVarName,
                                                               const QString& userSpecifiedQuery,
                                                               const QString& loadCompleteCode, QString* imports,
                                                               QString* privateProperties) = 0;
    // Seconds between two loads in the running app.
    virtual double dataSheetUpdateInterval_iOS() const = 0;
};

// A node or element layer of a plug-in that ships or names libraries for iOS.
class QBTIOSPluginLibraries {
public:
    virtual ~QBTIOSPluginLibraries() = default;
    // The folder of the plug-in's bundle (its libraries are in "Contents/Libraries/iOS/"); empty: the object
    // has no plug-in and is passed over.
    virtual QString iosPluginBundlePath() const = 0;
    // File names of frameworks and text-based libraries (".framework", ".tbd"); nothing: not asked.
    virtual std::optional<QStringList> iOSLibraryDependencies() const = 0;
    // File names of frameworks the app embeds; nothing: not asked.
    virtual std::optional<QStringList> iOSEmbeddedBinaries() const = 0;
};

// The project's watch app node: writes the WatchKit app and extension beside the phone app.
class QBTIOSWatchAppExporting {
public:
    virtual ~QBTIOSWatchAppExporting() = default;
    virtual bool exportWatchAppWithExporter(QBTAppExporter_iOS7& exporter, ZWError* error) = 0;
    // After the export, for the app delegate: the statements that run the watch's actions (they test a
    // variable `type`, the action's name) and the screens those actions open by URL.
    virtual QString remoteActionMethodHandlerCodeForAppDelegate() const { return QString(); }
    virtual QList<QBTFragment*> fragmentsTargetedByURLActions() const { return {}; }
    // The watch screen the node is connected to, none without one.
    virtual QBTFragment* watchFragment() const { return nullptr; }
};

// The writers of the app delegate with "main.m", and of the Xcode project file, installed on the exporter.
// Both run inside the run's guarded stretch for code 5404: a thrown exception ends the run.
class QBTIOSAppDelegateWriter {
public:
    virtual ~QBTIOSAppDelegateWriter() = default;
    virtual void writeAppDelegateAndMain(QBTAppExporter_iOS7& exporter, TBNMutablePatch& appPatch) = 0;
};

// Runs after the exporter copied the fonts (fontFilesByName) and lists every file written so far.
class QBTIOSXcodeProjectWriter {
public:
    virtual ~QBTIOSXcodeProjectWriter() = default;
    virtual void writeXcodeProject(QBTAppExporter_iOS7& exporter) = 0;
};
